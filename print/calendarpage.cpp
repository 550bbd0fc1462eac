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
// The smallest height a name is set in (cm of the font's size: 0.18 cm is 5.1 pt, still
// legible on paper), the gap before a name and between two texts of a row.
constexpr double NameFloor = 0.18;
constexpr double NameGap = 0.05;
// The space kept between a day number and the column rule on its left (cm, from the rule's
// middle: half of its 0.5 mm width and 0.3 mm of paper).
constexpr double RuleClearance = 0.055;
// Lines of a wrapped name, as multiples of the text height.
constexpr double LinePitch = 1.1;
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
    // Layout 2 sets its names as large as its weekly names were, in the room its wide
    // columns have: one size for both.
    static constexpr double Names[LayoutCount] = {0.2, 0.25, 0.3, 0.35};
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

// The entry whose group colours the day on paper: as in the window, except that a moon phase
// colours nothing there, so a hidden entry of the day decides before it.
const TDayEntry *PaperDecidingEntry(const TDayEntries &entries)
{
    const TDayEntry *deciding = TDateTable::DecidingEntry(entries);
    if (!deciding || deciding->Rule->HView != hvMoon)
        return deciding;
    const TDayEntry *hidden = nullptr;
    for (const TDayEntry &e : entries) {
        const int v = e.Rule->HView;
        if (v == hvHoliday || v == hvOther || v == hvPrivate)
            return &e;
        if (v == hvHidden && !hidden)
            hidden = &e;
    }
    return hidden ? hidden : deciding;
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
    // A day's texts between `from` and `to`: `leftText` from the left, `rightText` up to the
    // right, both in one height and on one line grid centred on the row. They are wrapped at
    // words where the row has room for more lines, then made smaller down to NameFloor, then
    // cut at a word with "…".
    void FittedTexts(double from, double to, double middle, const QString &leftText, const QString &rightText);
    // The measured sizes of the page's day texts, once a page: each measure at another text
    // height builds the font anew.
    void MeasureDayTexts();
    double WeekdayRight(double left, int weekday) const;
    double MoonLeft(double left) const;

    TPlot &P;
    const int Year;
    const THolidayCalendar &Cal;
    const TCalendarSettings &S;
    const int Layout;
    const TGeometry G;
    THolidayViews Views = AllHolidayViews;
    // The short weekday names' widths in the day text (1 = Sunday) and the widest of them.
    double WeekdayWidth[8] = {};
    double WidestWeekday = 0;
    // The right edge of the day numbers from the column's left.
    double DayEdge = 0;
};

// The words of a text; a separator stays with the word before it.
QStringList Words(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

// The words wrapped into lines no wider than `width`; false when they need more than
// `maxLines` lines or a word is wider than a line.
template <class TWidth> bool Wrap(const QStringList &words, double width, int maxLines, const TWidth &measure,
                                  QStringList &lines)
{
    lines.clear();
    QString line;
    for (const QString &w : words) {
        const QString longer = line.isEmpty() ? w : line + u' ' + w;
        if (measure(longer) <= width) {
            line = longer;
            continue;
        }
        if (line.isEmpty() || measure(w) > width)
            return false;
        lines << line;
        line = w;
    }
    if (!line.isEmpty())
        lines << line;
    return lines.size() <= maxLines;
}

// The text cut to end with "…" and fit `width`: after the last whole word that leaves room
// (without the separator before the cut), inside the first word only when no word fits.
template <class TWidth> QString CutAtWord(const QStringList &words, double width, const TWidth &measure)
{
    const auto withEllipsis = [](QString t) {
        while (!t.isEmpty() && (t.back().isSpace() || QStringLiteral(",;:/-–").contains(t.back())))
            t.chop(1);
        return t + Ellipsis;
    };
    QString best;
    QString line;
    for (const QString &w : words) {
        line = line.isEmpty() ? w : line + u' ' + w;
        const QString candidate = withEllipsis(line);
        if (measure(candidate) > width)
            break;
        best = candidate;
    }
    if (!best.isEmpty() || words.isEmpty())
        return best.isEmpty() ? Ellipsis : best;
    const QString &first = words.front();
    int lo = 0, hi = int(first.size());
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (measure(withEllipsis(first.left(mid))) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    // Nothing of the name fits: the ellipsis alone still says that something is there.
    return lo > 0 ? withEllipsis(first.left(lo)) : Ellipsis;
}

// As Wrap, but the last line takes the rest of the words, cut with "…" where they do not fit.
template <class TWidth> QStringList WrapAndCut(const QStringList &words, double width, int maxLines, const TWidth &measure)
{
    QStringList lines;
    if (Wrap(words, width, maxLines, measure, lines))
        return lines;
    lines.clear();
    int next = 0;
    while (lines.size() < maxLines - 1 && next < words.size()) {
        QString line;
        int used = next;
        while (used < words.size()) {
            const QString longer = line.isEmpty() ? words[used] : line + u' ' + words[used];
            if (measure(longer) > width)
                break;
            line = longer;
            ++used;
        }
        if (used == next)
            break;  // a word wider than the line: cut it on the last line
        lines << line;
        next = used;
    }
    lines << CutAtWord(words.mid(next), width, measure);
    return lines;
}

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

void TPageDrawer::MeasureDayTexts()
{
    P.SetTextStyle(0);
    P.SetTextHeight(G.BaseText);
    WidestWeekday = 0;
    for (int wd = 1; wd <= 7; ++wd) {
        WeekdayWidth[wd] = P.GetTextWidth(loc::ShortDayName(wd));
        WidestWeekday = std::max(WidestWeekday, WeekdayWidth[wd]);
    }
    // Two-digit day numbers must keep clear of the rule on their left, whatever the font.
    double widestNumber = 0;
    for (int d = 10; d <= 31; ++d)
        widestNumber = std::max(widestNumber, P.GetTextWidth(QString::number(d)));
    DayEdge = std::max(G.DayEdge, widestNumber + RuleClearance);
}

double TPageDrawer::WeekdayRight(double left, int weekday) const
{
    return left + DayEdge + (Layout == 3 ? 0.2 : 0.1) + WeekdayWidth[weekday];
}

double TPageDrawer::MoonLeft(double left) const
{
    // The table's place, or right of the widest weekday where the font needs more room.
    const double table = Layout == 3 ? 1.75 : left + (Layout == 2 ? 1.0 : 0.9);
    return std::max(table, left + DayEdge + (Layout == 3 ? 0.2 : 0.1) + WidestWeekday + 2 * NameGap);
}

void TPageDrawer::FittedTexts(double from, double to, double middle, const QString &leftText, const QString &rightText)
{
    const QStringList leftWords = Words(leftText), rightWords = Words(rightText);
    const double room = to - from;
    if ((leftWords.isEmpty() && rightWords.isEmpty()) || room <= 0)
        return;
    P.SetTextStyle(0);
    const auto measure = [this](const QString &t) { return P.GetTextWidth(t); };
    // As many lines as the row holds with their ascenders and descenders, and a little air.
    const auto maxLines = [this](double h) { return std::max(1, int((G.H - 0.02 - 1.2 * h) / (LinePitch * h)) + 1); };
    const auto blockWidth = [&](const QStringList &lines) {
        double w = 0;
        for (const QString &l : lines)
            w = std::max(w, measure(l));
        return w;
    };
    // Where both texts share the row, the right one gets at most half of it.
    const bool both = !leftWords.isEmpty() && !rightWords.isEmpty();
    const double rightRoom = both ? room / 2 : room;
    QStringList left, right;
    double height = G.NameText;
    bool fitted = false;
    for (; !fitted; height -= 0.01) {
        if (height < NameFloor - 1e-9) {
            height = NameFloor;
            break;
        }
        P.SetTextHeight(height);
        for (int n = 1; n <= maxLines(height) && !fitted; ++n) {
            if (!Wrap(rightWords, rightRoom, n, measure, right))
                continue;
            const double rest = room - (right.isEmpty() ? 0 : blockWidth(right) + NameGap);
            fitted = Wrap(leftWords, rest, n, measure, left);
        }
        if (fitted)
            break;
    }
    if (!fitted) {
        P.SetTextHeight(height);
        const int n = maxLines(height);
        right = rightWords.isEmpty() ? QStringList() : WrapAndCut(rightWords, rightRoom, n, measure);
        const double rest = room - (right.isEmpty() ? 0 : blockWidth(right) + NameGap);
        left = leftWords.isEmpty() ? QStringList() : WrapAndCut(leftWords, rest, n, measure);
    }
    const int lines = int(std::max(left.size(), right.size()));
    const double pitch = LinePitch * height;
    const auto lineY = [&](int i) { return middle + ((lines - 1) / 2.0 - i) * pitch; };
    for (int i = 0; i < left.size(); ++i)
        P.PlotColStr(from, lineY(i), left[i], true, 2, Black);
    for (int i = 0; i < right.size(); ++i)
        P.PlotColStr(to, lineY(i), right[i], true, 8, Black);
}

void TPageDrawer::Draw(int page)
{
    page = std::clamp(page, 1, PageCount(Layout));
    P.StartPlot(true, 15);
    P.CPlot(P.Rand().Left, P.Rand().Bottom, -3, 0);
    P.SetTextFont(QStringLiteral("Tahoma"));
    P.SetTransparent(true);
    MeasureDayTexts();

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
    const TDayEntries entries = Cal.Days().EntriesOn(date, Views);
    const TDayEntry *deciding = PaperDecidingEntry(entries);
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
    double moonRight = 0;
    if (phase >= 0 && Cal.ShowMoonCycles() && Layout >= 1) {
        const double x = MoonLeft(left);
        const double y = Layout == 3 ? bottom + 0.15 : bottom + 0.2 * G.H;
        const double w = 0.5 * G.H;
        const int px = int(w * P.DeviceUnitsPerCm() + 0.5);
        P.PlotBitmap(x, y, w, 0, fill, TColorFromColor(QColor::fromRgb(MoonPhaseBackground)),
                     MoonImage(phase, px, fill));
        moonRight = x + w;
    }

    if (hasEntry) {
        const QString names = S.ShowNames ? TDateTable::NamesOf(entries, AllButWeekly) : QString();
        const QString weeklyNames = weekly ? TDateTable::NamesOf(entries, WeeklyOnly).trimmed() : QString();
        if (Layout >= 2) {
            // The week number as on the days without entries; the names in the room left of it.
            double to = weekRight;
            if (monday && S.ShowWeeks) {
                RightText(weekRight, middle, weekNumber, G.BaseText);
                to -= P.GetTextWidth(weekNumber) + 2 * NameGap;
            }
            const double from = std::max(Layout == 3 ? 1.75 : left + 1.0, moonRight + NameGap);
            FittedTexts(std::max(from, WeekdayRight(left, weekday) + NameGap), to, middle, names.trimmed(),
                        S.ShowNames && weekly ? weeklyNames : QString());
        } else {
            QString text = names;
            if (weekly) {
                if (!text.isEmpty())
                    text += QStringLiteral(", ");
                text += weeklyNames;
            }
            // Right of the weekday (and of a moon picture), so that a name never covers the
            // day's own text nor runs into the next month.
            const double from = std::max(WeekdayRight(left, weekday), moonRight) + NameGap;
            FittedTexts(from, right - 0.1, middle, QString(), text.trimmed());
        }
    }

    P.SetTextHeight(G.BaseText);
    P.SetTextStyle(0);
    P.PlotColStr(left + DayEdge, middle, QString::number(day), false, 8, textColor);
    P.PlotColStr(left + DayEdge + (Layout == 3 ? 0.2 : 0.1), middle, loc::ShortDayName(weekday), false, 2, textColor);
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
