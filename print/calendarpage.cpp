#include "print/calendarpage.h"

#include "calendar/autoentries.h"
#include "calendar/holidaycalendar.h"
#include "controls/pictures.h"
#include "platform/germanlocale.h"

#include <QHash>
#include <QMutex>

#include <algorithm>

namespace {

constexpr TColor Black = 0x000000;
constexpr TColor White = 0xFFFFFF;
// The smallest name height of layouts 0 and 1 (cm, about 5.5 pt), the gap before a name.
constexpr double NameFloor = 0.15;
constexpr double NameGap = 0.05;
const QString Ellipsis = QStringLiteral("\u2026");

// The sizes of one layout, cm (see DrawPage).
struct TGeometry {
    double W = 0;       // plot field width
    double A = 0;       // height of the calendar area below the title band
    double A0 = 0;      // top of the day rows
    double H = 0;       // row height
    double L = 0;       // left margin (the gap between the columns of layout 2 is 2 L)
    double DayEdge = 0; // right edge of the day number from the column's left
    double BaseText = 0;
    double NameText = 0;
};

TGeometry Geometry(int layout, const TPlot &plot)
{
    const TFRect &f = plot.PlotField();
    TGeometry g;
    g.W = f.Right - f.Left;
    g.A = f.Top - f.Bottom - TitleBand;
    g.L = f.Left;
    g.A0 = layout <= 1 ? g.A - 0.75 : g.A;
    g.H = g.A0 / 31;
    g.DayEdge = layout == 3 ? 0.7 : 0.4;
    g.BaseText = layout == 3 ? 0.5 : 0.3;
    static constexpr double Names[LayoutCount] = {0.2, 0.25, 0.2, 0.35};
    g.NameText = Names[layout];
    return g;
}

double ColumnLeft(int layout, const TGeometry &g, int k)
{
    switch (layout) {
    case 0: return (k - 1) * g.W / 12;
    case 1: return (k - 1) * g.W / 6;
    case 2: return (k - 1) * (g.W / 2 + g.L);
    default: return 0;
    }
}

double ColumnWidth(int layout, const TGeometry &g)
{
    switch (layout) {
    case 0: return g.W / 12;
    case 1: return g.W / 6;
    case 2: return g.W / 2 - g.L;
    default: return g.W;
    }
}

// The moon drawn at the device's resolution on the row's fill, so that its rim blends into
// the fill; a handful of pictures serve a whole year.
QImage MoonImage(int phase, int px, TColor fill)
{
    static QMutex lock;
    static QHash<quint64, QImage> cache;
    px = std::clamp(px, 8, 160);
    const quint64 key = quint64(fill) << 32 | quint64(px) << 8 | quint64(phase);
    QMutexLocker locked(&lock);
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() > 256)
            cache.clear();
        it = cache.insert(key, MoonPhaseImage(phase, px, ColorFromTColor(fill).rgb()));
    }
    return *it;
}

QString YearTitle(const QString &text, int year)
{
    return text + u' ' + QString::number(year);
}

class TPageDrawer {
public:
    TPageDrawer(TPlot &plot, int year, const THolidayCalendar &cal, const TCalendarSettings &s)
        : P(plot), Year(year), Cal(cal), S(s), Layout(s.Layout >= 0 && s.Layout < LayoutCount ? s.Layout : 0),
          G(Geometry(Layout, plot))
    {
        if (!S.ShowPriv)
            Views &= ~SetOf(hvPrivate);
        if (!S.ShowDates)
            Views &= ~SetOf(hvOther);
        if (!S.ShowHidden)
            Views &= ~SetOf(hvHidden);
    }

    void Draw(int page);

private:
    void Title(double x, const QString &text);
    void Month(int month, int column);
    void Day(int month, int day, double left, double width);
    void Lines();
    void RightText(double right, double y, const QString &text, double height);
    // A day's names in layouts 0 and 1, right-aligned at the cell's edge, made smaller and
    // then shortened until they fit between the weekday and that edge.
    void FittedName(double left, double right, int weekday, double moonWidth, double y, const QString &text);

    TPlot &P;
    const int Year;
    const THolidayCalendar &Cal;
    const TCalendarSettings &S;
    const int Layout;
    const TGeometry G;
    THolidayViews Views = AllHolidayViews;
    // The short weekday names' widths in the day text (1 = Sunday), measured once a page: each
    // measure at another text height builds the font anew.
    double WeekdayWidth[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

void TPageDrawer::Title(double x, const QString &text)
{
    P.SetTextHeight(0.8);
    P.SetTextStyle(2);
    P.PlotColStr(x, G.A + 0.5, text, false, 1, Black);
}

void TPageDrawer::RightText(double right, double y, const QString &text, double height)
{
    if (text.isEmpty())
        return;
    P.SetTextHeight(height);
    P.SetTextStyle(0);
    P.PlotColStr(right, y, text, true, 8, Black);
}

void TPageDrawer::FittedName(double left, double right, int weekday, double moonWidth, double y, const QString &text)
{
    if (text.isEmpty())
        return;
    // The room right of the weekday (and of a moon picture), so that a name never covers the
    // day's own text nor runs into the next month.
    P.SetTextStyle(0);
    double &weekdayWidth = WeekdayWidth[weekday];
    if (weekdayWidth < 0) {
        P.SetTextHeight(G.BaseText);
        weekdayWidth = P.GetTextWidth(loc::ShortDayName(weekday));
    }
    const double weekdayRight = left + G.DayEdge + 0.1 + weekdayWidth;
    const double from = std::max(weekdayRight, moonWidth > 0 ? left + 0.9 + moonWidth : 0.0) + NameGap;
    const double to = right - 0.1;
    const double room = to - from;
    if (room <= 0)
        return;
    double height = G.NameText;
    P.SetTextHeight(height);
    while (P.GetTextWidth(text) > room && height - 0.01 >= NameFloor - 1e-9) {
        height -= 0.01;
        P.SetTextHeight(height);
    }
    QString shown = text;
    if (P.GetTextWidth(shown) > room) {
        // Shortened from the end; a shorter text never gets wider.
        int lo = 0, hi = int(text.size());
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (P.GetTextWidth(text.left(mid).trimmed() + Ellipsis) <= room)
                lo = mid;
            else
                hi = mid - 1;
        }
        shown = lo > 0 ? text.left(lo).trimmed() + Ellipsis : QString();
        if (shown.isEmpty())
            return;
    }
    P.PlotColStr(to, y, shown, true, 8, Black);
}

void TPageDrawer::Draw(int page)
{
    page = std::clamp(page, 1, PageCount(Layout));
    P.StartPlot(true, 15);
    P.CPlot(P.Rand().Left, P.Rand().Bottom, -3, 0);
    P.SetTextFont(QStringLiteral("Tahoma"));
    P.SetTransparent(true);

    switch (Layout) {
    case 0:
        Title(0, YearTitle(QStringLiteral("Jahreskalender"), Year));
        for (int m = 1; m <= 12; ++m)
            Month(m, m);
        break;
    case 1:
        Title(0, YearTitle(page == 1 ? QStringLiteral("1. Halbjahr") : QStringLiteral("2. Halbjahr"), Year));
        for (int k = 1; k <= 6; ++k)
            Month((page == 1 ? 0 : 6) + k, k);
        break;
    case 2:
        Title(0, YearTitle(loc::LongMonthName(2 * page - 1), Year));
        Title(G.W / 2 + G.L, YearTitle(loc::LongMonthName(2 * page), Year));
        Month(2 * page - 1, 1);
        Month(2 * page, 2);
        break;
    default:
        Title(0, YearTitle(loc::LongMonthName(page), Year));
        Month(page, 1);
        break;
    }
    Lines();
}

void TPageDrawer::Month(int month, int column)
{
    const double left = ColumnLeft(Layout, G, column);
    const double width = ColumnWidth(Layout, G);
    if (Layout <= 1) {
        P.SetTextHeight(Layout == 0 ? 0.3 : 0.4);
        P.SetTextStyle(2);
        P.PlotColStr(left + 0.1, G.A - 0.375, loc::LongMonthName(month), false, 2, Black);
    }
    const int days = dt::DaysInMonth(Year, month);
    for (int d = 1; d <= days; ++d)
        Day(month, d, left, width);
}

void TPageDrawer::Day(int month, int day, double left, double width)
{
    TDateTime date = 0;
    if (!dt::TryEncodeDate(Year, month, day, date))
        return;
    const double right = left + width;
    const double bottom = G.A0 - day * G.H;
    const double middle = G.A0 - (day - 0.5) * G.H;
    const int weekday = dt::DayOfWeek(date);  // 1 = Sunday
    const bool sunday = weekday == 1, monday = weekday == 2, saturday = weekday == 7;
    const QString weekNumber = QString::number(dt::IsoWeekOf(date));
    const double weekRight = right - (Layout == 3 ? 0.2 : 0.1);
    TColor textColor = Black;

    // One question to the calendar gives colour, names and moon, as in the window.
    const TDayEntries entries = Cal.EntriesOn(date, Views);
    const TDayEntry *deciding = THolidayCalendar::DecidingEntry(entries);
    bool hasEntry = deciding != nullptr;
    bool weekly = false;
    int phase = -1;
    for (const TDayEntry &e : entries) {
        weekly = weekly || e.Rule->HType == htWeek;
        if (const int p = MoonPhaseOfEntry(*e.Rule); p >= 0)
            phase = p;
    }
    const int view = hasEntry ? deciding->Rule->HView : hvNone;
    if (Layout != 3 && (view == hvHidden || view == hvMoon) && !S.ShowHidden)
        hasEntry = false;

    TColor fill = White;
    if (hasEntry) {
        if (view == hvHoliday) {
            fill = S.HoCol, textColor = S.HoFCol;
        } else if (view == hvPrivate) {
            fill = S.PrCol, textColor = S.PrFCol;
        } else if (sunday) {
            fill = S.SuCol, textColor = S.SuFCol;
        } else if (saturday && S.ShowSat) {
            fill = S.SaCol, textColor = S.SaFCol;
        } else if (view == hvOther) {
            fill = S.DtCol, textColor = S.DtFCol;
        } else if (view == hvHidden) {
            fill = S.HdCol, textColor = S.HdFCol;
        }
        P.PlotRect(left, bottom, right, bottom + G.H, fill);
    } else if (sunday) {
        fill = S.SuCol;
        P.PlotRect(left, bottom, right, bottom + G.H, fill);
        textColor = S.SuFCol;
    } else if (monday && S.ShowWeeks) {
        RightText(weekRight, middle, weekNumber, G.BaseText);
    } else if (saturday && S.ShowSat) {
        fill = S.SaCol;
        P.PlotRect(left, bottom, right, bottom + G.H, fill);
        textColor = S.SaFCol;
    }

    // "Mondphasen ausdrucken" prints every phase where the layout has room for a picture,
    // whether or not hidden entries are shown.
    double nameShift = 0;
    if (phase >= 0 && Cal.ShowMoonCycles() && Layout >= 1) {
        const double x = Layout == 3 ? 1.75 : left + (Layout == 2 ? 1.0 : 0.9);
        const double y = Layout == 3 ? bottom + 0.15 : bottom + 0.2 * G.H;
        const double w = 0.5 * G.H;
        const int px = int(w * P.DeviceUnitsPerCm() + 0.5);
        P.PlotBitmap(x, y, w, 0, fill, TColorFromColor(QColor::fromRgb(MoonPhaseBackground)),
                     MoonImage(phase, px, fill));
        nameShift = w;
    }

    if (hasEntry) {
        const QString names = S.ShowNames ? THolidayCalendar::NamesOf(entries, AllButWeekly) : QString();
        const QString weeklyNames = weekly ? THolidayCalendar::NamesOf(entries, WeeklyOnly).trimmed() : QString();
        if (Layout >= 2) {
            if (!names.isEmpty()) {
                P.SetTextHeight(G.NameText);
                P.SetTextStyle(0);
                P.PlotColStr((Layout == 3 ? 1.75 : left + 1.0) + nameShift,
                             bottom + (Layout == 3 ? 0.2 : 0.15), names, true, 1, Black);
            }
            QString text = S.ShowNames && weekly ? weeklyNames : QString();
            if (monday && S.ShowWeeks)
                text += u' ' + weekNumber;
            RightText(weekRight, middle, text, G.BaseText);
        } else {
            QString text = names;
            if (weekly) {
                if (!text.isEmpty())
                    text += QStringLiteral(", ");
                text += weeklyNames;
            }
            FittedName(left, right, weekday, nameShift, middle, text.trimmed());
        }
    }

    P.SetTextHeight(G.BaseText);
    P.SetTextStyle(0);
    P.PlotColStr(left + G.DayEdge, middle, QString::number(day), false, 8, textColor);
    P.PlotColStr(left + G.DayEdge + (Layout == 3 ? 0.2 : 0.1), middle, loc::ShortDayName(weekday), false, 2, textColor);
}

void TPageDrawer::Lines()
{
    const auto line = [&](double x1, double y1, double x2, double y2) {
        P.CPlot(x1, y1, 3);
        P.CPlot(x2, y2, 2);
    };
    const auto frame = [&](double l, double r) {
        P.CPlot(l, 0, 3);
        P.CPlot(l, G.A, 2);
        P.CPlot(r, G.A, 2);
        P.CPlot(r, 0, 2);
        P.CPlot(l, 0, 2);
    };
    const int columns = Layout == 2 ? 2 : 1;
    const double width = Layout == 2 ? ColumnWidth(Layout, G) : G.W;
    P.SetLineWidth(2);
    for (int k = 1; k <= columns; ++k) {
        const double left = Layout == 2 ? ColumnLeft(Layout, G, k) : 0;
        for (int i = 0; i <= 30; ++i)
            line(left, i * G.H, left + width, i * G.H);
    }
    P.SetLineWidth(5);
    for (int k = 1; k <= columns; ++k) {
        const double left = Layout == 2 ? ColumnLeft(Layout, G, k) : 0;
        frame(left, left + width);
    }
    if (Layout <= 1) {
        line(0, G.A - 0.75, G.W, G.A - 0.75);
        const int n = Layout == 0 ? 12 : 6;
        for (int k = 1; k < n; ++k)
            line(k * G.W / n, 0, k * G.W / n, G.A);
    }
}

}  // namespace

TPageStatus DrawPage(TPlot &plot, int page, int year, const THolidayCalendar &calendar,
                     const TCalendarSettings &settings)
{
    if (!MarginsFit(plot.PaperSize(), plot.Rand(), settings.Layout))
        return psMarginsTooLarge;
    TPageDrawer(plot, year, calendar, settings).Draw(page);
    return psDrawn;
}
