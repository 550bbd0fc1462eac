#include "print/calendarsettings.h"

#include <cmath>

int PageCount(int layout)
{
    static constexpr int Pages[LayoutCount] = {1, 2, 6, 12};
    return layout >= 0 && layout < LayoutCount ? Pages[layout] : 1;
}

bool IsPortraitLayout(int layout)
{
    return layout == 3;
}

TFPoint DefaultPaperSize(bool portrait)
{
    return portrait ? TFPoint{21.0, 29.6} : TFPoint{29.6, 21.0};
}

bool MarginsFit(const TFPoint &paper, const TFRect &rand, int layout)
{
    for (const double m : {rand.Left, rand.Top, rand.Right, rand.Bottom})
        if (!std::isfinite(m) || m < 0)
            return false;
    const double width = paper.X - rand.Left - rand.Right;
    if (!(width > 0 && paper.Y - rand.Top - rand.Bottom > TitleBand))
        return false;
    // Layout 2 keeps a gap of twice the left margin between its columns.
    return layout != 2 || width / 2 - rand.Left > 0;
}

QString MarginsTooLargeText()
{
    return QStringLiteral("Ränder zu groß für das Papier");
}

TFRect CurrentRand(const TCalendarSettings &s, const TFPoint &paper)
{
    if (!IsPortraitLayout(s.Layout))
        return s.LandscapeRand;
    TFRect r = s.PortraitRand;
    if (s.ManualWidth)
        r.Right = paper.X - s.PrintWidth - r.Left;
    return r;
}
