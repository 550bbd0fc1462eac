// The printed year calendar: the plot surface on images, the pages of the four layouts
// checked by pixels at computed cell centres, the PDF output and the command-line tool.

#include "calendar/federalstates.h"
#include "calendar/holidaycalendar.h"
#include "controls/pictures.h"
#include "platform/inifile.h"
#include "platform/safefile.h"
#include "print/calendarpage.h"
#include "print/calendarprint.h"
#include "print/plot.h"

#include <QBuffer>
#include <QPrinter>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "../common/programs.h"
#include "../common/rule.h"
#include "../common/smalldisk.h"

#include <cmath>
#include <functional>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// ---- Images ----

constexpr QRgb Grey = 0xFFB0C4DE;  // what the image holds before drawing: light, not ink

QImage Canvas(int w, int h, double pxPerCm = 0)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Grey);
    if (pxPerCm > 0) {
        image.setDotsPerMeterX(qRound(pxPerCm * 100));
        image.setDotsPerMeterY(qRound(pxPerCm * 100));
    }
    return image;
}

// Paper of 10 × 10 cm on 1000 × 1000 grey pixels (100 per cm) with the same margin in cm on
// every side, plotting started.
struct TPlotSheet {
    QImage Image;
    QPainter Painter;
    TPlot Plot;
    explicit TPlotSheet(double margin) : Image(Canvas(1000, 1000)), Painter(&Image), Plot(&Painter)
    {
        Plot.SetPlotField({10, 10}, {margin, margin, margin, margin});
        Plot.SetScreenWindow(shMargin, {1000, 1000});
        Plot.StartPlot(true, 15);
    }
};

bool Dark(QRgb c)
{
    return qGray(c) < 110;
}

// Pixels in the rectangle (clipped to the image) that satisfy the test.
int Count(const QImage &image, QRect r, const std::function<bool(QRgb)> &test)
{
    r = r.intersected(image.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

QRgb Dominant(const QImage &image, QRect r)
{
    QHash<QRgb, int> hist;
    r = r.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++hist[image.pixel(x, y) | 0xFF000000];
    QRgb best = 0;
    int most = -1;
    for (auto it = hist.cbegin(); it != hist.cend(); ++it)
        if (it.value() > most)
            best = it.key(), most = it.value();
    return best;
}

QRgb Rgb(TColor c)
{
    return ColorFromTColor(c).rgb();
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Left-most and right-most columns holding a dark pixel inside r; (-1, -1) when none.
QPair<int, int> InkColumns(const QImage &image, QRect r)
{
    int lo = -1, hi = -1;
    r = r.intersected(image.rect());
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (Dark(image.pixel(x, y))) {
                if (lo < 0)
                    lo = x;
                hi = x;
                break;
            }
    return {lo, hi};
}

// Top-most row holding a dark pixel inside r; -1 when none.
int InkTop(const QImage &image, QRect r)
{
    r = r.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Dark(image.pixel(x, y)))
                return y;
    return -1;
}

// ---- Calendar fixture ----

constexpr int Year = 2027;  // Easter Sunday 28 March; 7 and 14 February are Sundays, 6 February a Saturday

TDateTime Date(int month, int day)
{
    return dt::EncodeDate(Year, month, day);
}

struct TFixture {
    THolidayCalendar Calendar{TPosInfo{QStringLiteral("Berlin"), 52.52, 13.40, 1, true}, Year,
                              QStringLiteral("/nonexistent/Holidays.ini")};
    TDateTime MoonHoliday = 0;  // a moon phase and a holiday
    TDateTime MoonOnly = 0;     // a weekday whose only entry is a moon phase
    TDateTime Weekly = 0;       // a Wednesday of the weekly rule, nothing else

    TFixture()
    {
        Calendar.SetOptions(false, true);
        Calendar.Update();
        // Moon phases on weekdays other than the weekly rule's Wednesday, away from the
        // February and March rules.
        QVector<TDateTime> moons;
        for (TDateTime d = Date(1, 1); d <= Date(12, 31); d += 1) {
            const int wd = dt::DayOfWeek(d), m = dt::MonthOf(d);
            if (Calendar.Days().GetMoonPhase(d) >= 0 && wd >= 2 && wd <= 6 && wd != 4 && m != 2 && m != 3)
                moons << d;
        }
        if (moons.size() < 2)
            return;
        MoonHoliday = moons[0];
        MoonOnly = moons[1];
        // A Wednesday without a moon phase.
        for (Weekly = Date(1, 6); Calendar.Days().GetMoonPhase(Weekly) >= 0; Weekly += 7) {
        }
        const dt::TYmd m = dt::DecodeDate(MoonHoliday);
        Calendar.AssignHolidayList({
            Rule(QStringLiteral("Ostermontag")).Kind(htEaster).Day(0).Offset(1),
            Rule(QStringLiteral("Sonntagsfest")).Fix(7, 2),
            Rule(QStringLiteral("Sonntagstermin")).Fix(14, 2).View(hvPrivate),
            Rule(QStringLiteral("Sondertag")).Fix(6, 2).View(hvOther),
            Rule(QStringLiteral("Mondfest")).Fix(m.Day, m.Month),
            Rule(QStringLiteral("Chorprobe")).Kind(htWeek).Day(holiday_day::Week(2, 1, 1)).View(hvOther),
            Rule(QStringLiteral("Geheimtermin")).Fix(9, 2).View(hvHidden),
        });
    }
};

// Distinct colours, so that every rule shows which one drew a row.
TCalendarSettings Settings(int layout)
{
    TCalendarSettings s;
    s.Layout = layout;
    s.SuCol = 0x0000FF, s.SuFCol = 0x000080;
    s.SaCol = 0xFF0000, s.SaFCol = 0x800000;
    s.HoCol = 0x00FF00, s.HoFCol = 0x006000;
    s.DtCol = 0xFFFF00, s.DtFCol = 0x808000;
    s.PrCol = 0xFF00FF, s.PrFCol = 0x800080;
    s.HdCol = 0x80FFFF, s.HdFCol = 0x008080;
    return s;
}

// A plot surface that notes every text with its box and every picture, in plot coordinates.
struct TPlacedText {
    double Left, Right, Y, Height;
    unsigned Align;
    QString Text;
};
struct TPlacedPicture {
    double X, Y, W;
};
class TRecordingPlot : public TPlot {
public:
    using TPlot::TPlot;
    QVector<TPlacedText> Texts;
    QVector<TPlacedPicture> Pictures;
    void PlotColStr(double X, double Y, const QString &S, bool Format, unsigned Align, TColor Farbe) override
    {
        if (!S.isEmpty()) {
            const double w = GetTextWidth(S);
            const unsigned a = Align % 10;
            const double left = a >= 7 ? X - w : a >= 4 ? X - w / 2 : X;
            Texts.push_back({left, left + w, Y, GetTextHeight(), Align, S});
        }
        TPlot::PlotColStr(X, Y, S, Format, Align, Farbe);
    }
    void PlotBitmap(double x, double y, double w, double h, TColor BCol, TColor RCol, const QImage &bitmap) override
    {
        Pictures.push_back({x, y, w});
        TPlot::PlotBitmap(x, y, w, h, BCol, RCol, bitmap);
    }
};

// A page on an image of the plot field at 50 pixels per centimetre, with the geometry the
// layout's table gives, for finding cells.
struct TPage {
    static constexpr double Ppc = 50;
    int Layout = 0;
    double W = 0, F = 0;   // plot field width and height
    double A = 0, A0 = 0, H = 0, L = 0;
    QImage Image;
    QVector<TPlacedText> Texts;
    QVector<TPlacedPicture> Pictures;

    TPage(const THolidayCalendar &cal, const TCalendarSettings &s, int page, int year = Year)
    {
        Layout = s.Layout;
        const TFPoint paper = DefaultPaperSize(IsPortraitLayout(Layout));
        const TFRect r = CurrentRand(s, paper);
        W = paper.X - r.Left - r.Right;
        F = paper.Y - r.Top - r.Bottom;
        L = r.Left;
        A = F - 1.2;
        A0 = Layout <= 1 ? A - 0.75 : A;
        H = A0 / 31;
        Image = Canvas(qRound(W * Ppc), qRound(F * Ppc));
        QPainter painter(&Image);
        TRecordingPlot plot(&painter);
        plot.SetPlotField(paper, r);
        plot.SetScreenWindow(shNoMargin, QPoint(Image.width(), Image.height()));
        Drawn = DrawPage(plot, page, year, cal, s) == psDrawn;
        Texts = plot.Texts;
        Pictures = plot.Pictures;
        QVERIFY2(Drawn, "the page was not drawn");
    }
    bool Drawn = false;

    // The column (1-based) and day row that a point in plot coordinates lies in; 0 for none.
    int ColumnAt(double x) const
    {
        for (int k = 1; k <= (Layout == 0 ? 12 : Layout == 1 ? 6 : Layout == 2 ? 2 : 1); ++k)
            if (x >= ColumnLeft(k) - 1e-6 && x <= ColumnLeft(k) + ColumnWidth() + 1e-6)
                return k;
        return 0;
    }
    int DayAt(double y) const
    {
        const int d = int(std::ceil((A0 - y) / H - 1e-9));
        return d >= 1 && d <= 31 && y < A0 ? d : 0;
    }
    // The texts drawn inside day row d of column k, left to right.
    QVector<TPlacedText> TextsIn(int k, int d) const
    {
        QVector<TPlacedText> in;
        for (const TPlacedText &t : Texts)
            if (DayAt(t.Y) == d && ColumnAt((t.Left + t.Right) / 2) == k)
                in << t;
        std::sort(in.begin(), in.end(), [](const TPlacedText &a, const TPlacedText &b) { return a.Left < b.Left; });
        return in;
    }

    double ColumnLeft(int k) const
    {
        switch (Layout) {
        case 0: return (k - 1) * W / 12;
        case 1: return (k - 1) * W / 6;
        case 2: return (k - 1) * (W / 2 + L);
        default: return 0;
        }
    }
    double ColumnWidth() const
    {
        static const double Parts[] = {12, 6, 0, 1};
        return Layout == 2 ? W / 2 - L : W / Parts[Layout];
    }
    QPoint Px(double x, double y) const { return QPoint(qRound(x * Ppc), qRound((F - y) * Ppc)); }
    // Pixels of the part [x1, x2] (cm from the column's left) of day row d in column k,
    // 3 pixels inside the rules.
    QRect Row(int k, int d, double x1 = 0, double x2 = -1) const
    {
        if (x2 < 0)
            x2 = ColumnWidth();
        const double bottom = A0 - d * H;
        const QPoint a = Px(ColumnLeft(k) + x1, bottom + H), b = Px(ColumnLeft(k) + x2, bottom);
        return QRect(a, b).adjusted(3, 3, -3, -3);
    }
    // The moon picture's square in row d of column k, 1 pixel inside, where the page placed
    // it (right of the measured weekdays); empty without a picture.
    QRect Moon(int k, int d) const
    {
        for (const TPlacedPicture &pic : Pictures)
            if (ColumnAt(pic.X) == k && DayAt(pic.Y) == d)
                return QRect(Px(pic.X, pic.Y + pic.W), Px(pic.X + pic.W, pic.Y)).adjusted(1, 1, -1, -1);
        return QRect();
    }
    QRgb Fill(int k, int d) const { return Dominant(Image, Row(k, d)); }
};

// The column and page showing a date in a layout.
struct TCell {
    int Page, Column, Day;
};
TCell CellOf(int layout, TDateTime date)
{
    const int m = dt::MonthOf(date), d = dt::DayOf(date);
    switch (layout) {
    case 0: return {1, m, d};
    case 1: return {(m - 1) / 6 + 1, (m - 1) % 6 + 1, d};
    case 2: return {(m + 1) / 2, (m + 1) % 2 + 1, d};
    default: return {m, 1, d};
    }
}

// ---- PDF tools ----

QString Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PdfPages(const QString &file)
{
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const QRegularExpressionMatch m = pages.match(Run(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PdfText(const QString &file, int page)
{
    const QString n = QString::number(page);
    return Run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, file, QStringLiteral("-")});
}

}  // namespace

Q_DECLARE_METATYPE(TFRect)

class TestPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void colourTable();
    void startPlotBackground_data();
    void startPlotBackground();
    void mappings();
    void linesClampedOntoField();
    void textReferencePointClamped();
    void textCodes_data();
    void textCodes();
    void textAlignment_data();
    void textAlignment();
    void textFontCaseRule();
    void bitmapRules();
    void paperSizeWithoutPrinter();

    void februaryEmptyRows();
    void dayColours_data();
    void dayColours();
    void moonPhaseOnHoliday_data();
    void moonPhaseOnHoliday();
    void moonOnlyDayAndShowHidden_data();
    void moonOnlyDayAndShowHidden();
    void moonDayKeepsHiddenColour_data();
    void moonDayKeepsHiddenColour();
    void namesOffAndWeeklyNames_data();
    void namesOffAndWeeklyNames();
    void easterMondayWeekNumber_data();
    void easterMondayWeekNumber();
    void titlesInTheirBand_data();
    void titlesInTheirBand();
    void marginsTooLarge_data();
    void marginsTooLarge();
    void rangeOfTheYearBeforeOnPaper_data();
    void rangeOfTheYearBeforeOnPaper();
    void moonPhasesOnPaperAsTheCliLists_data();
    void moonPhasesOnPaperAsTheCliLists();
    void namesStayInTheirCells_data();
    void namesStayInTheirCells();

    void pdfPagesTitlesAndNames_data();
    void pdfPagesTitlesAndNames();
    void pdfMarginsTooLargeWritesNothing();
    void pdfPageMatchesImage();
    void printerPathWritesAllPages();
    void printSettingsInIni();

    void cliWritesPdf();
    void cliUsesIniSettings();
    void cliRejectsBadInput_data();
    void cliRejectsBadInput();
    void cliWriteFailureExitsOne();
    void cliPdfTargets_data();
    void cliPdfTargets();
    void pdfWriteErrorKeepsOldFile_data();
    void pdfWriteErrorKeepsOldFile();

private:
    TFixture *FFix = nullptr;
    QTemporaryDir FTemp;
    QProcessEnvironment CliEnv() const;
    int Cli(const QStringList &args, QString *err = nullptr, QString *out = nullptr) const;
};

void TestPrint::initTestCase()
{
    static TFixture fixture;
    FFix = &fixture;
    QVERIFY(FFix->MoonHoliday > 0 && FFix->MoonOnly > 0);
    QVERIFY(FTemp.isValid());
}

// ---- Plot surface ----

void TestPrint::colourTable()
{
    QCOMPARE(PlotColor(0), TColor(0x000000));
    QCOMPARE(PlotColor(4), TColor(0x0000FF));
    QCOMPARE(PlotColor(9), TColor(0xFF7575));
    QCOMPARE(PlotColor(15), TColor(0xFFFFFF));
    QCOMPARE(PlotColor(20), TColor(0xFFFFFF));
    // $00BBGGRR: the low byte is red.
    QCOMPARE(ColorFromTColor(0x0080FF), QColor(255, 128, 0));
    QCOMPARE(TColorFromColor(QColor(255, 128, 0)), TColor(0x0080FF));
}

void TestPrint::startPlotBackground_data()
{
    QTest::addColumn<unsigned>("index");
    QTest::addColumn<TColor>("background");
    QTest::addRow("index 15 white") << 15u << TColor(0xFFFFFF);
    QTest::addRow("index 20 counts as 15") << 20u << TColor(0xFFFFFF);
    QTest::addRow("index 4 red") << 4u << TColor(0x0000FF);
    QTest::addRow("index 0 black") << 0u << TColor(0x000000);
}

void TestPrint::startPlotBackground()
{
    QFETCH(unsigned, index);
    QFETCH(TColor, background);
    QImage image = Canvas(1000, 1000);
    QPainter painter(&image);
    TPlot plot(&painter);
    plot.SetPlotField({10, 10}, {1, 1, 1, 1});
    plot.SetScreenWindow(shMargin, {1000, 1000});
    plot.SetTextHeight(2);
    plot.SetTextStyle(3);
    plot.CPlot(2, 2, -3);
    plot.StartPlot(true, index);
    painter.end();
    QCOMPARE(plot.ActBgTPFarbe(), std::min(index, 15u));
    QCOMPARE(plot.ActBgColor(), background);
    QCOMPARE(plot.PenColor(), background ^ 0xFFFFFF);
    QCOMPARE(plot.GetTextHeight(), 0.5);
    QCOMPARE(plot.TextStyle(), 0u);
    QCOMPARE(plot.UserOrigin().X, 0.0);
    QCOMPARE(plot.PenPos(), QPoint(100, 100));
    // The plot field is filled, the margins are not.
    QCOMPARE(image.pixel(500, 500), Rgb(background));
    QCOMPARE(image.pixel(50, 500), Grey);
    QCOMPARE(image.pixel(500, 950), Grey);
}

void TestPrint::mappings()
{
    // Paper 10 × 8 cm, margins left 1, top 2, right 3, bottom 1: field (1, 6, 7, 1).
    const TFPoint paper{10, 8};
    const TFRect rand{1, 2, 3, 1};
    const auto rectAt = [&](const std::function<void(TPlot &)> &map, QImage image) {
        QPainter painter(&image);
        TPlot plot(&painter);
        plot.SetPlotField(paper, rand);
        map(plot);
        plot.PlotRect(4, 3, 5, 4, 0x0000FF);  // 1 cm square, absolute coordinates
        painter.end();
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == 0xFFFF0000)
                    r = r.isNull() ? QRect(x, y, 1, 1) : r.united(QRect(x, y, 1, 1));
        return r;
    };
    TPlot probe;
    probe.SetPlotField(paper, rand);
    QCOMPARE(probe.PlotField().Left, 1.0);
    QCOMPARE(probe.PlotField().Top, 6.0);
    QCOMPARE(probe.PlotField().Right, 7.0);
    QCOMPARE(probe.PlotField().Bottom, 1.0);
    QCOMPARE(probe.WindField().Top, 600);
    QCOMPARE(probe.PaperField().Right, 1000);

    // Printer mapping at 40 pixels per cm: x cm right of, (paper height - y) cm below the corner.
    QCOMPARE(rectAt([](TPlot &p) { p.SetPrintWindow(shMargin); }, Canvas(400, 320, 40)), QRect(160, 160, 40, 40));
    QCOMPARE(rectAt([](TPlot &p) { p.SetPrintWindow(shNoMargin); }, Canvas(400, 320, 40)), QRect(120, 80, 40, 40));
    // Screen mapping: the field (6 × 5 cm) onto 600 × 250 pixels, 100 px/cm across, 50 down.
    QCOMPARE(rectAt([](TPlot &p) { p.SetScreenWindow(shNoMargin, {600, 250}); }, Canvas(600, 250)), QRect(300, 100, 100, 50));
    // The paper (10 × 8 cm) onto 500 × 800 pixels.
    QCOMPARE(rectAt([](TPlot &p) { p.SetScreenWindow(shMargin, {500, 800}); }, Canvas(500, 800)), QRect(200, 400, 50, 100));
}

void TestPrint::linesClampedOntoField()
{
    // 100 pixels per cm on paper 10 × 10 with 1 cm margins: field 1 ... 9 both ways.
    TPlotSheet sheet(1);
    auto &[image, painter, plot] = sheet;
    QCOMPARE(plot.Scale(-5, 5), QPoint(100, 500));
    QCOMPARE(plot.Scale(20, 20), QPoint(900, 900));
    QCOMPARE(plot.Scale(2.125, 3.375), QPoint(212, 338));  // halves to even
    // A diagonal out of the field: both coordinates clamp, so it ends at the corner (9, 1).
    plot.CPlot(5, 5, 3);
    plot.CPlot(20, -3, 2);
    QCOMPARE(plot.PenPos(), QPoint(900, 100));
    // Out through the top: the line runs along the top border.
    plot.CPlot(2, 20, 3);
    plot.CPlot(8, 20, 2);
    painter.end();
    QVERIFY(Dark(image.pixel(700, 700)));  // (7, 3) is on the line from (5, 5) to (9, 1)
    QCOMPARE(image.pixel(950, 50), Grey);  // nothing drawn on the margins
    QVERIFY(Dark(image.pixel(500, 100)));  // the top border at y = 9
    QCOMPARE(Count(image, QRect(0, 0, 1000, 95), [](QRgb c) { return c != Grey; }), 0);
    // The origin moves with a negative pen mode and is added to later points.
    plot.CPlot(3, 2, -3);
    QCOMPARE(plot.UserOrigin().X, 3.0);
    QCOMPARE(plot.CScale(1, 1), QPoint(400, 300));
}

void TestPrint::textReferencePointClamped()
{
    TPlotSheet sheet(1);
    auto &[image, painter, plot] = sheet;
    plot.SetTextHeight(1);
    plot.PlotColStr(-3, 6, QStringLiteral("HH"), false, 0, 0);  // left of the field
    plot.PlotColStr(8.5, 3, QStringLiteral("HHHH"), false, 0, 0);  // runs past the right edge
    plot.PlotColStr(5, 5, QString(), false, 0, 0);
    painter.end();
    const auto [left, right] = InkColumns(image, QRect(0, 400, 1000, 100));
    QVERIFY2(left >= 100 && left < 120, qPrintable(QString::number(left)));
    // Only the reference point is clamped: the text itself goes on onto the margin.
    const auto [l2, r2] = InkColumns(image, QRect(0, 700, 1000, 100));
    QVERIFY2(l2 >= 850 && l2 < 870, qPrintable(QString::number(l2)));
    QVERIFY2(r2 > 950, qPrintable(QString::number(r2)));
    Q_UNUSED(right);
}

void TestPrint::textCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("format");
    QTest::addColumn<QList<int>>("levels");  // raise of each "H" in steps of 0.4 e
    QTest::addRow("raise then back") << "H^H_H" << true << QList<int>{0, 1, 0};
    QTest::addRow("lower") << "H_H" << true << QList<int>{0, -1};
    QTest::addRow("levels add up") << "H^H^H" << true << QList<int>{0, 1, 2};
    QTest::addRow("code first") << "^HH" << true << QList<int>{1, 1};
    QTest::addRow("plain") << "HHH" << true << QList<int>{0, 0, 0};
}

void TestPrint::textCodes()
{
    QFETCH(QString, text);
    QFETCH(bool, format);
    QFETCH(QList<int>, levels);
    TPlotSheet sheet(0);
    auto &[image, painter, plot] = sheet;
    plot.SetTextFont(QStringLiteral("Tahoma"));
    plot.SetTextHeight(1);
    QCOMPARE(plot.GetTextWidth(text), plot.GetTextWidth(QString(text).remove(u'^').remove(u'_')));
    plot.PlotColStr(1, 6, text, format, 0, 0);
    painter.end();
    const double wH = plot.GetTextWidth(QStringLiteral("H"));
    const double shift = 0.4 * 0.9 * 1 * 100;  // pixels
    int base = -1;
    for (int i = 0; i < levels.size(); ++i) {
        // Each "H" starts where the one before ended, plus 0.02 cm.
        const int x = qRound((1 + i * (wH + 0.02)) * 100);
        // The crossbar in the middle of the letter.
        const int top = InkTop(image, QRect(x + qRound(wH * 40), 0, qRound(wH * 20), 1000));
        QVERIFY(top >= 0);
        if (i == 0)
            base = top + qRound(levels[0] * shift);
        QVERIFY2(std::abs(top - (base - qRound(levels[i] * shift))) <= 2,
                 qPrintable(QStringLiteral("H %1 at %2, expected %3").arg(i).arg(top).arg(base - levels[i] * shift)));
    }
}

void TestPrint::textAlignment_data()
{
    QTest::addColumn<unsigned>("align");
    QTest::addColumn<double>("dx");  // × text width
    QTest::addColumn<double>("dy");  // × 0.9 × text height, upwards
    QTest::addRow("0 top-left") << 0u << 0.0 << 0.0;
    QTest::addRow("1 left bottom") << 1u << 0.0 << 1.0;
    QTest::addRow("5 centre middle") << 5u << -0.5 << 0.55;
    QTest::addRow("9 right top") << 9u << -1.0 << 0.1;
    QTest::addRow("18 counts as 8") << 18u << -1.0 << 0.55;
}

void TestPrint::textAlignment()
{
    QFETCH(unsigned, align);
    QFETCH(double, dx);
    QFETCH(double, dy);
    const auto draw = [](unsigned a, double x, double y) {
        TPlotSheet sheet(0);
        auto &[image, painter, plot] = sheet;
        plot.SetTextHeight(1);
        plot.PlotColStr(x, y, QStringLiteral("HIH"), false, a, 0);
        painter.end();
        return std::make_pair(InkColumns(image, image.rect()).first, InkTop(image, image.rect()));
    };
    TPlot probe;
    probe.SetTextHeight(1);
    const double w = probe.GetTextWidth(QStringLiteral("HIH"));
    // Where alignment 0 puts the text at the shifted point.
    const auto expected = draw(0, 5 + dx * w, 5 + dy * 0.9);
    const auto got = draw(align, 5, 5);
    QVERIFY2(std::abs(got.first - expected.first) <= 1, qPrintable(QStringLiteral("%1 vs %2").arg(got.first).arg(expected.first)));
    QVERIFY2(std::abs(got.second - expected.second) <= 1, qPrintable(QStringLiteral("%1 vs %2").arg(got.second).arg(expected.second)));
}

void TestPrint::textFontCaseRule()
{
    TPlot plot;
    QCOMPARE(plot.FontName(), QStringLiteral("Arial"));
    plot.SetTextFont(QStringLiteral("Tahoma"));
    QCOMPARE(plot.FontName(), QStringLiteral("Tahoma"));
    plot.SetTextFont(QStringLiteral("TAHOMA"));
    QCOMPARE(plot.FontName(), QStringLiteral("Tahoma"));
    plot.SetTextFont(QStringLiteral("Verdana"));
    QCOMPARE(plot.FontName(), QStringLiteral("Verdana"));
    plot.SetTextStyle(7);
    QCOMPARE(plot.TextStyle(), 0u);
    plot.SetTextStyle(3);
    QCOMPARE(plot.TextStyle(), 3u);
}

void TestPrint::bitmapRules()
{
    // A 20 × 10 picture: red with a blue 4 × 4 square in its middle.
    QImage bitmap(20, 10, QImage::Format_RGB32);
    bitmap.fill(0xFFFF0000);
    for (int y = 3; y < 7; ++y)
        for (int x = 8; x < 12; ++x)
            bitmap.setPixel(x, y, 0xFF0000FF);
    const auto draw = [&](double w, double h) {
        TPlotSheet sheet(0);  // 10 pixels per millimetre
        auto &[image, painter, plot] = sheet;
        plot.PlotBitmap(2, 2, w, h, 0x00FF00, 0x0000FF, bitmap);  // red becomes green
        painter.end();
        return image;
    };
    const auto extent = [](const QImage &image) {
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != 0xFFFFFFFF)
                    r = r.isNull() ? QRect(x, y, 1, 1) : r.united(QRect(x, y, 1, 1));
        return r;
    };
    // Below 0.1 cm wide: one logical unit (0.1 mm = 1 pixel here) per bitmap pixel, up and
    // right from the corner (2, 2).
    const QImage small = draw(0.05, 5);
    QCOMPARE(extent(small), QRect(200, 790, 20, 10));
    // Height below 0.1: proportional to the width.
    const QImage wide = draw(4, 0);
    QCOMPARE(extent(wide), QRect(200, 600, 400, 200));
    QCOMPARE(wide.pixel(210, 610), 0xFF00FF00u);  // the replaced colour
    QCOMPARE(wide.pixel(400, 700), 0xFF0000FFu);  // the other one stays
    // Both given: stretched into that rectangle.
    QCOMPARE(extent(draw(1, 3)), QRect(200, 500, 100, 300));
}

void TestPrint::paperSizeWithoutPrinter()
{
    double w = 0, h = 0;
    TPlot::GetPaperSize(nullptr, w, h);
    QCOMPARE(w, 29.48);
    QCOMPARE(h, 21.0);
    const TPaper a4 = TPaper::Default();
    QCOMPARE(a4.PrintableSize(0).X, 29.6);
    QCOMPARE(a4.PrintableSize(0).Y, 21.0);
    QCOMPARE(a4.PrintableSize(3).X, 21.0);
    QCOMPARE(a4.PrintableSize(3).Y, 29.6);
    QCOMPARE(DefaultPaperSize(false).X, 29.6);
    QCOMPARE(DefaultPaperSize(true).Y, 29.6);
}

// ---- Page layout ----

void TestPrint::februaryEmptyRows()
{
    const TPage p(FFix->Calendar, Settings(3), 2);
    for (int d = 29; d <= 31; ++d) {
        QCOMPARE(p.Fill(1, d), 0xFFFFFFFFu);
        QCOMPARE(Count(p.Image, p.Row(1, d), Dark), 0);  // no day number, no weekday
    }
    QVERIFY(Count(p.Image, p.Row(1, 28, 0, 2), Dark) > 20);  // 28 So
    // Still ruled: the lines between rows 28 ... 31 and the frame below row 31.
    const int x = p.Px(p.W / 2, 0).x();
    for (int i = 0; i <= 3; ++i) {
        const int y = p.Px(0, i * p.H).y();
        QVERIFY2(Count(p.Image, QRect(x, y - 2, 1, 5), Dark) > 0, qPrintable(QString::number(i)));
    }
}

void TestPrint::dayColours_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("showSat");
    QTest::addColumn<bool>("showHidden");
    QTest::addColumn<bool>("showPrivate");
    QTest::addColumn<TColor>("fill");
    QTest::addColumn<TColor>("text");
    const TCalendarSettings s = Settings(0);
    for (int layout = 0; layout < LayoutCount; ++layout) {
        const auto row = [&](const char *what, int m, int d, bool sat, TColor fill, TColor text, bool hidden = false,
                             bool priv = true) {
            QTest::addRow("layout %d: %s", layout, what) << layout << m << d << sat << hidden << priv << fill << text;
        };
        row("holiday on a Sunday", 2, 7, true, s.HoCol, s.HoFCol);
        row("private on a Sunday", 2, 14, true, s.PrCol, s.PrFCol);
        row("special day on a Saturday", 2, 6, true, s.SaCol, s.SaFCol);
        row("special day on a Saturday, Saturdays plain", 2, 6, false, s.DtCol, s.DtFCol);
        row("Saturday", 2, 13, true, s.SaCol, s.SaFCol);
        row("Saturday, Saturdays plain", 2, 13, false, 0xFFFFFF, 0x000000);
        row("Sunday", 2, 21, true, s.SuCol, s.SuFCol);
        row("weekday", 2, 11, true, 0xFFFFFF, 0x000000);
        row("Easter Monday", 3, 29, true, s.HoCol, s.HoFCol);
        // "versteckte Termine anzeigen" on and off
        row("hidden entry, hidden shown", 2, 9, true, s.HdCol, s.HdFCol, true);
        row("hidden entry, hidden not shown", 2, 9, true, 0xFFFFFF, 0x000000, false);
        // Private entries switched off: the Sunday under it shows.
        row("private on a Sunday, private not shown", 2, 14, true, s.SuCol, s.SuFCol, false, false);
    }
}

void TestPrint::dayColours()
{
    QFETCH(int, layout);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(bool, showSat);
    QFETCH(bool, showHidden);
    QFETCH(bool, showPrivate);
    QFETCH(TColor, fill);
    QFETCH(TColor, text);
    TCalendarSettings s = Settings(layout);
    s.ShowSat = showSat;
    s.ShowHidden = showHidden;
    s.ShowPriv = showPrivate;
    const TCell c = CellOf(layout, Date(month, day));
    const TPage p(FFix->Calendar, s, c.Page);
    QCOMPARE(p.Fill(c.Column, c.Day), Rgb(fill));
    // The day number and weekday in the text colour.
    const double edge = layout == 3 ? 0.7 : 0.4;
    const QRect number = p.Row(c.Column, c.Day, 0, edge + 0.6);
    const int inText = Count(p.Image, number, [&](QRgb px) { return Near(px, Rgb(text), 24); });
    QVERIFY2(inText >= 8, qPrintable(QStringLiteral("%1 pixels of the text colour").arg(inText)));
}

void TestPrint::moonPhaseOnHoliday_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("image");
    QTest::addRow("layout 0 has no moon pictures") << 0 << false;
    QTest::addRow("layout 1") << 1 << true;
    QTest::addRow("layout 2") << 2 << true;
    QTest::addRow("layout 3") << 3 << true;
}

void TestPrint::moonPhaseOnHoliday()
{
    QFETCH(int, layout);
    QFETCH(bool, image);
    TCalendarSettings s = Settings(layout);
    s.ShowNames = false;  // nothing else in the picture's square
    const TCell c = CellOf(layout, FFix->MoonHoliday);
    const TPage p(FFix->Calendar, s, c.Page);
    QCOMPARE(p.Fill(c.Column, c.Day), Rgb(s.HoCol));
    const QRect moon = p.Moon(c.Column, c.Day);
    QCOMPARE(moon.isEmpty(), !image);
    QVERIFY(image || p.Pictures.isEmpty());
    const int ink = Count(p.Image, moon, Dark);
    QVERIFY2(image ? ink > 10 : ink == 0, qPrintable(QString::number(ink)));
    if (image) {
        // The picture's yellow background became the row's fill.
        QCOMPARE(Count(p.Image, moon, [](QRgb px) { return Near(px, MoonPhaseBackground, 40); }), 0);
        QCOMPARE(p.Image.pixel(moon.topLeft()), Rgb(s.HoCol));
    }
}

void TestPrint::moonOnlyDayAndShowHidden_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("showHidden");
    QTest::addColumn<bool>("image");
    for (int layout = 1; layout < LayoutCount; ++layout) {
        // "Mondphasen ausdrucken" prints the phase whether or not hidden entries are shown.
        QTest::addRow("layout %d, hidden off", layout) << layout << false << true;
        QTest::addRow("layout %d, hidden on", layout) << layout << true << true;
    }
}

void TestPrint::moonOnlyDayAndShowHidden()
{
    QFETCH(int, layout);
    QFETCH(bool, showHidden);
    QFETCH(bool, image);
    TCalendarSettings s = Settings(layout);
    s.ShowHidden = showHidden;
    const TCell c = CellOf(layout, FFix->MoonOnly);
    const TPage p(FFix->Calendar, s, c.Page);
    // Filled white or not filled at all: white either way, and nothing to tell them apart.
    QCOMPARE(p.Fill(c.Column, c.Day), 0xFFFFFFFFu);
    QCOMPARE(p.Moon(c.Column, c.Day).isEmpty(), !image);
    const int ink = Count(p.Image, p.Moon(c.Column, c.Day), Dark);
    QVERIFY2(image ? ink > 10 : ink == 0, qPrintable(QString::number(ink)));
}

void TestPrint::moonDayKeepsHiddenColour_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    for (int layout = 0; layout < LayoutCount; ++layout) {
        // A full moon with a hidden appointment; two Saturdays of a weekly hidden one with
        // a moon phase, Saturdays not marked.
        QTest::addRow("layout %d: 22.1.", layout) << layout << 1 << 22;
        QTest::addRow("layout %d: 19.6.", layout) << layout << 6 << 19;
        QTest::addRow("layout %d: 6.11.", layout) << layout << 11 << 6;
    }
}

void TestPrint::moonDayKeepsHiddenColour()
{
    // The moon phase colours nothing on paper: the hidden entry's fill stays, and the
    // picture is still printed where the layout has one.
    QFETCH(int, layout);
    QFETCH(int, month);
    QFETCH(int, day);
    THolidayCalendar cal(TPosInfo{QStringLiteral("Berlin"), 52.52, 13.40, 1, true}, Year,
                         QStringLiteral("/nonexistent/Holidays.ini"));
    cal.SetOptions(false, true);
    cal.AssignHolidayList({
        Rule(QStringLiteral("Geheimtermin")).Fix(22, 1).View(hvHidden),
        Rule(QStringLiteral("Geheime Runde")).Kind(htWeek).Day(holiday_day::Week(5, 1, 1)).View(hvHidden),
    });
    QVERIFY(cal.Days().GetMoonPhase(Date(month, day)) >= 0);
    TCalendarSettings s = Settings(layout);
    s.ShowHidden = true;
    s.ShowSat = false;
    const TCell c = CellOf(layout, Date(month, day));
    const TPage p(cal, s, c.Page);
    QCOMPARE(p.Fill(c.Column, c.Day), Rgb(s.HdCol));
    QCOMPARE(p.Moon(c.Column, c.Day).isEmpty(), layout == 0);
}

void TestPrint::namesOffAndWeeklyNames_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("showNames");
    QTest::addColumn<bool>("holidayName");
    QTest::addColumn<bool>("weeklyName");
    for (int layout = 0; layout < LayoutCount; ++layout) {
        QTest::addRow("layout %d, names on", layout) << layout << true << true << true;
        QTest::addRow("layout %d, names off", layout) << layout << false << false << (layout <= 1);
    }
}

void TestPrint::namesOffAndWeeklyNames()
{
    QFETCH(int, layout);
    QFETCH(bool, showNames);
    QFETCH(bool, holidayName);
    QFETCH(bool, weeklyName);
    TCalendarSettings s = Settings(layout);
    s.ShowNames = showNames;
    s.ShowWeeks = false;
    // Right of the weekday: where names go in every layout.
    const double from = layout == 3 ? 1.7 : layout == 1 ? 1.3 : 1.0;
    const auto ink = [&](TDateTime date) {
        const TCell c = CellOf(layout, date);
        const TPage p(FFix->Calendar, s, c.Page);
        return Count(p.Image, p.Row(c.Column, c.Day, from), Dark);
    };
    const int holiday = ink(Date(2, 7));        // "Sonntagsfest"
    const int weekly = ink(FFix->Weekly);        // "Chorprobe"
    QVERIFY2(holidayName ? holiday > 10 : holiday == 0, qPrintable(QString::number(holiday)));
    QVERIFY2(weeklyName ? weekly > 10 : weekly == 0, qPrintable(QString::number(weekly)));
}

void TestPrint::easterMondayWeekNumber_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("number");
    for (int layout = 0; layout < LayoutCount; ++layout)
        QTest::addRow("layout %d", layout) << layout << (layout >= 2);
}

void TestPrint::easterMondayWeekNumber()
{
    QFETCH(int, layout);
    QFETCH(bool, number);
    TCalendarSettings s = Settings(layout);
    s.ShowWeeks = true;
    s.ShowNames = false;  // the right end of the row holds nothing but the week number
    const auto rightInk = [&](TDateTime date) {
        const TCell c = CellOf(layout, date);
        const TPage p(FFix->Calendar, s, c.Page);
        return Count(p.Image, p.Row(c.Column, c.Day, p.ColumnWidth() - (layout == 3 ? 1.2 : 0.7)), Dark);
    };
    const int easter = rightInk(Date(3, 29));
    const int nextMonday = rightInk(Date(4, 5));  // no entry: always numbered
    QVERIFY2(nextMonday > 10, qPrintable(QString::number(nextMonday)));
    QVERIFY2(number ? easter > 10 : easter == 0, qPrintable(QString::number(easter)));
    QVERIFY(rightInk(Date(3, 30)) == 0);  // a Tuesday
}

void TestPrint::titlesInTheirBand_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("page");
    QTest::addRow("layout 0") << 0 << 1;
    QTest::addRow("layout 1, page 2") << 1 << 2;
    QTest::addRow("layout 2, page 6") << 2 << 6;
    QTest::addRow("layout 3, page 12") << 3 << 12;
}

void TestPrint::titlesInTheirBand()
{
    QFETCH(int, layout);
    QFETCH(int, page);
    const TPage p(FFix->Calendar, Settings(layout), page);
    // Bold black text from x = 0 in the band above the frame; layout 2 has a second title
    // over its right column, and nothing over the gap.
    const QRect band(p.Px(0, p.F), p.Px(p.W, p.A + 0.05));
    const auto [left, right] = InkColumns(p.Image, band);
    QVERIFY2(left >= 0 && left < 10, qPrintable(QString::number(left)));
    if (layout == 2) {
        const int second = p.Px(p.W / 2 + p.L, 0).x();
        QVERIFY(Count(p.Image, QRect(QPoint(second, band.top()), QPoint(second + 30, band.bottom())), Dark) > 20);
        QCOMPARE(Count(p.Image, QRect(QPoint(second - 30, band.top()), QPoint(second - 2, band.bottom())), Dark), 0);
    }
    if (layout != 2)
        QVERIFY(right < p.Image.width() / 2);
}

void TestPrint::marginsTooLarge_data()
{
    QTest::addColumn<TFRect>("rand");
    QTest::addRow("wider than the paper") << TFRect{15, 1, 15, 1};
    QTest::addRow("higher than the paper") << TFRect{1, 12, 1, 12};
    QTest::addRow("no room below the title") << TFRect{1, 10, 1, 9.9};
    QTest::addRow("negative") << TFRect{-1, 1, 1, 1};
    QTest::addRow("not a number") << TFRect{qQNaN(), 1, 1, 1};
}

void TestPrint::marginsTooLarge()
{
    QFETCH(TFRect, rand);
    const TFPoint paper{29.6, 21.0};
    QVERIFY(!MarginsFit(paper, rand));
    QVERIFY(MarginsFit(paper, TFRect{0.5, 1, 0.5, 0.5}));
    // Two months a page need a left margin below half the field: it is half their gap.
    QVERIFY(MarginsFit(paper, TFRect{9, 1, 0.5, 0.5}, 0));
    QVERIFY(!MarginsFit(paper, TFRect{10, 1, 0.5, 0.5}, 2));
    {
        QImage image = Canvas(600, 400);
        QPainter painter(&image);
        TPlot plot(&painter);
        plot.SetPlotField(paper, TFRect{10, 1, 0.5, 0.5});
        plot.SetScreenWindow(shNoMargin, {600, 400});
        QCOMPARE(DrawPage(plot, 1, Year, FFix->Calendar, Settings(2)), psMarginsTooLarge);
        QCOMPARE(DrawPage(plot, 1, Year, FFix->Calendar, Settings(1)), psDrawn);
    }
    for (const TShowMargin show : {shNoMargin, shMargin}) {
        QImage image = Canvas(600, 400);
        QPainter painter(&image);
        TPlot plot(&painter);
        plot.SetPlotField(paper, rand);
        plot.SetScreenWindow(show, {600, 400});
        QCOMPARE(DrawPage(plot, 1, Year, FFix->Calendar, Settings(0)), psMarginsTooLarge);
        painter.end();
        QCOMPARE(Count(image, image.rect(), [](QRgb c) { return c != Grey; }), 0);
        // The primitives on such a field neither divide by zero nor fail.
        painter.begin(&image);
        plot.StartPlot(true, 15);
        plot.PlotRect(0, 0, 10, 10, 0);
        plot.PlotColStr(1, 1, QStringLiteral("x"), false, 1, 0);
        plot.CPlot(5, 5, 2);
        painter.end();
        // A finite scale and a pen within the paper's logical units (100 a centimetre).
        QVERIFY2(std::isfinite(plot.DeviceUnitsPerCm()), qPrintable(QString::number(plot.DeviceUnitsPerCm())));
        const QPoint pen = plot.PenPos();
        QVERIFY2(pen == plot.Scale(5, 5) && std::abs(pen.x()) <= 3000 && std::abs(pen.y()) <= 3000,
                 qPrintable(QStringLiteral("%1, %2").arg(pen.x()).arg(pen.y())));
    }
    QCOMPARE(MarginsTooLargeText(), QStringLiteral("Ränder zu groß für das Papier"));
}

void TestPrint::rangeOfTheYearBeforeOnPaper_data()
{
    QTest::addColumn<int>("layout");
    QTest::addRow("12 Monate pro Seite") << 0;
    QTest::addRow("1 Monat pro Seite") << 3;
}

void TestPrint::rangeOfTheYearBeforeOnPaper()
{
    // A private range from 28 December with 9 following days reaches 6 January: the printed
    // January shows it as the window does, and Neujahr still decides 1 January.
    QFETCH(int, layout);
    THolidayCalendar cal(TPosInfo{QStringLiteral("Berlin"), 52.52, 13.40, 1, true}, 2026,
                         QStringLiteral("/nonexistent/Holidays.ini"));
    const THoliday urlaub = Rule(QStringLiteral("Urlaub")).View(hvPrivate).Fix(28, 12).Mult(9);
    cal.AssignHolidayList({Rule(QStringLiteral("Neujahr")).Fix(1, 1).Build(), urlaub});
    const TCalendarSettings s = Settings(layout);
    const TPage p(cal, s, 1, 2026);
    QVERIFY(p.Drawn);
    const auto texts = [&](int column, int day) {
        QStringList t;
        for (const TPlacedText &x : p.TextsIn(column, day))
            t << x.Text;
        return t.join(u'|');
    };
    QCOMPARE(p.Fill(1, 1), Rgb(s.HoCol));
    QVERIFY2(texts(1, 1).contains(QStringLiteral("Neujahr")), qPrintable(texts(1, 1)));
    for (int d = 2; d <= 6; ++d) {
        QVERIFY2(p.Fill(1, d) == Rgb(s.PrCol), qPrintable(QStringLiteral("%1 January").arg(d)));
        QVERIFY2(texts(1, d).contains(QStringLiteral("Urlaub")), qPrintable(texts(1, d)));
    }
    QVERIFY(p.Fill(1, 7) != Rgb(s.PrCol));
    QVERIFY2(!texts(1, 7).contains(QStringLiteral("Urlaub")), qPrintable(texts(1, 7)));
    if (layout == 0) {
        // The year's own range begins on 28 December of the same page.
        QCOMPARE(p.Fill(12, 28), Rgb(s.PrCol));
        QVERIFY(p.Fill(12, 27) != Rgb(s.PrCol));
    }
}

void TestPrint::moonPhasesOnPaperAsTheCliLists_data()
{
    QTest::addColumn<int>("layout");
    for (int layout = 1; layout < LayoutCount; ++layout)
        QTest::addRow("layout %d", layout) << layout;
}

void TestPrint::moonPhasesOnPaperAsTheCliLists()
{
    // With "Mondphasen ausdrucken" on and hidden entries off, every day of a principal phase
    // carries exactly one picture, on plain days too; no other day has one.
    QFETCH(int, layout);
    QString out, err;
    QCOMPARE(Cli({"mondphasen", QString::number(Year), "--breite", "52.52", "--laenge", "13.40", "--zone", "1",
                  "--sommerzeit", "ja"},
                 &err, &out),
             0);
    QHash<int, QSet<int>> phaseDays;  // month -> days
    int phases = 0;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
        const QDate d = QDate::fromString(line.left(10), QStringLiteral("dd.MM.yyyy"));
        QVERIFY2(d.isValid() && d.year() == Year, qPrintable(line));
        phaseDays[d.month()] << d.day();
        ++phases;
    }
    QVERIFY2(phases >= 48, qPrintable(out + err));
    TCalendarSettings s = Settings(layout);
    s.ShowHidden = false;
    int pictures = 0;
    for (int page = 1; page <= PageCount(layout); ++page) {
        const TPage p(FFix->Calendar, s, page);
        QHash<QPair<int, int>, int> inCell;
        for (const TPlacedPicture &pic : p.Pictures) {
            ++inCell[{p.ColumnAt(pic.X), p.DayAt(pic.Y)}];
            ++pictures;
        }
        const int columns = layout == 1 ? 6 : layout == 2 ? 2 : 1;
        for (int k = 1; k <= columns; ++k) {
            const int month = layout == 1 ? (page - 1) * 6 + k : layout == 2 ? 2 * page - 2 + k : page;
            for (int d = 1; d <= dt::DaysInMonth(Year, month); ++d)
                QVERIFY2(inCell.value({k, d}) == (phaseDays[month].contains(d) ? 1 : 0),
                         qPrintable(QStringLiteral("%1.%2.: %3 pictures").arg(d).arg(month).arg(inCell.value({k, d}))));
        }
    }
    QCOMPARE(pictures, phases);
}

void TestPrint::namesStayInTheirCells_data()
{
    QTest::addColumn<int>("layout");
    for (int layout = 0; layout < LayoutCount; ++layout)
        QTest::addRow("layout %d", layout) << layout;
}

void TestPrint::namesStayInTheirCells()
{
    // The shipped holidays with Bavaria's on, the seasons, the moon phases and long names of
    // one's own, several on one day, weekly ones beside them. In every layout each text of a
    // row lies inside its cell, right of the weekday and of the moon picture, and none covers
    // another; the names of a row share one height, from the layout's name height down to a
    // legible floor, and one line grid; they are wrapped where the row holds two lines, and
    // what still does not fit ends in "…" after a whole word, so that no name is lost unseen.
    THolidayCalendar cal(TPosInfo{QStringLiteral("Berlin"), 52.52, 13.40, 1, true}, Year,
                         QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini"));
    THolidayList rules = cal.Holidays();
    QVERIFY(rules.size() > 20);
    QVERIFY(ApplyFederalState(rules, QStringLiteral("BY")));
    rules << Rule(QStringLiteral("Jahreshauptversammlung des Kleingartenvereins Sonnenschein e. V.")).View(hvPrivate).Fix(3, 10).Build()
          << Rule(QStringLiteral("Erntedankfest mit Gottesdienst und Umzug")).View(hvOther).Fix(3, 10).Build()
          << Rule(QStringLiteral("Hochzeitstag")).View(hvPrivate).Fix(3, 10).Build()
          << Rule(QStringLiteral("Neujahrsempfang der Freiwilligen Feuerwehr und des Gemeinderats")).View(hvOther).Fix(1, 1).Build()
          << Rule(QStringLiteral("Silvesterfeier im Gemeindehaus mit Feuerwerk")).View(hvOther).Fix(31, 12).Build()
          << Rule(QStringLiteral("Familienfrühstück bei den Großeltern")).View(hvOther).Kind(htWeek).Day(holiday_day::Week(6, 1, 1)).Build()
          << Rule(QStringLiteral("Chorprobe der Kantorei St. Marien")).View(hvOther).Kind(htWeek).Day(holiday_day::Week(4, 1, 1)).Build();
    cal.SetOptions(true, true);
    cal.AssignHolidayList(rules);
    QFETCH(int, layout);
    TCalendarSettings s = Settings(layout);
    s.ShowWeeks = true;
    const double floor = 0.18, nameHeights[LayoutCount] = {0.2, 0.25, 0.3, 0.35};
    const double base = layout == 3 ? 0.5 : 0.3;
    // Half the 0.5 mm column rule and 0.3 mm of paper.
    const double ruleClearance = 0.025 + 0.03;
    int names = 0, shortened = 0, smaller = 0, wrapped = 0;
    QString october3;
    for (int page = 1; page <= PageCount(layout); ++page) {
        const TPage p(cal, s, page);
        QVERIFY(p.Drawn);
        const int columns = layout == 0 ? 12 : layout == 1 ? 6 : layout == 2 ? 2 : 1;
        for (int k = 1; k <= columns; ++k) {
            const int month = layout == 0 ? k : layout == 1 ? (page - 1) * 6 + k : layout == 2 ? 2 * page - 2 + k : page;
            const double left = p.ColumnLeft(k), right = left + p.ColumnWidth();
            double numberEdge = -1;
            for (int d = 1; d <= dt::DaysInMonth(Year, month); ++d) {
                const QString where = QStringLiteral("%1.%2.").arg(d).arg(month);
                const QVector<TPlacedText> texts = p.TextsIn(k, d);
                // Day number, weekday, then what the calendar names.
                QVERIFY2(texts.size() >= 2, qPrintable(where));
                QCOMPARE(texts[0].Text, QString::number(d));
                if (numberEdge < 0)
                    numberEdge = texts[0].Right;
                QVERIFY2(std::abs(texts[0].Right - numberEdge) < 1e-6, qPrintable(where));
                QVERIFY2(texts[0].Left >= left + ruleClearance - 1e-6, qPrintable(where));
                QCOMPARE(texts[1].Align, 2u);
                const double weekdayRight = texts[1].Right;
                double pictureRight = -1;
                for (const TPlacedPicture &pic : p.Pictures)
                    if (p.ColumnAt(pic.X) == k && p.DayAt(pic.Y) == d) {
                        QVERIFY2(pic.X >= weekdayRight + 0.05, qPrintable(where));
                        pictureRight = pic.X + pic.W;
                    }
                const double bottom = p.A0 - d * p.H;
                QVector<TPlacedText> named;
                for (int i = 2; i < texts.size(); ++i) {
                    const TPlacedText &t = texts[i];
                    const QString info = where + u' ' + t.Text;
                    QVERIFY2(t.Left >= weekdayRight - 1e-6, qPrintable(info));
                    QVERIFY2(t.Left >= pictureRight - 1e-6, qPrintable(info));
                    QVERIFY2(t.Right <= right - 0.1 + 1e-6, qPrintable(info));
                    QVERIFY2(t.Y - 0.6 * t.Height >= bottom && t.Y + 0.6 * t.Height <= bottom + p.H, qPrintable(info));
                    for (int j = 2; j < i; ++j) {
                        const TPlacedText &o = texts[j];
                        const bool apart = t.Left >= o.Right || o.Left >= t.Right
                            || std::abs(t.Y - o.Y) >= 0.5 * (t.Height + o.Height);
                        QVERIFY2(apart, qPrintable(info + QStringLiteral(" covers ") + o.Text));
                    }
                    // The week number of a Monday stands as on the days without entries.
                    if (t.Text == QString::number(dt::IsoWeekOf(Date(month, d))) && std::abs(t.Height - base) < 1e-6)
                        continue;
                    named << t;
                }
                // In reading order: the names from the left, then the right-hand text, each
                // line by line from the top.
                std::sort(named.begin(), named.end(), [](const TPlacedText &a, const TPlacedText &b) {
                    return a.Align != b.Align ? a.Align < b.Align : a.Y > b.Y;
                });
                QStringList lines, ys;
                for (const TPlacedText &t : named) {
                    const QString info = where + u' ' + t.Text;
                    ++names;
                    QVERIFY2(t.Height >= floor - 1e-6 && t.Height <= nameHeights[layout] + 1e-6, qPrintable(info));
                    QVERIFY2(std::abs(t.Height - named[0].Height) < 1e-6, qPrintable(info));
                    smaller += t.Height < nameHeights[layout] - 1e-6;
                    if (!ys.contains(QString::number(t.Y, 'f', 4)))
                        ys << QString::number(t.Y, 'f', 4);
                    lines << t.Text;
                    if (t.Text.endsWith(QChar(0x2026))) {
                        ++shortened;
                        QVERIFY2(std::abs(t.Height - floor) < 1e-6, qPrintable(info));
                        const QChar before = t.Text.size() > 1 ? t.Text[t.Text.size() - 2] : QChar(u'x');
                        QVERIFY2(!before.isSpace() && before != u',', qPrintable(info));
                    }
                }
                // Both texts of a row on one grid: a line of the right-hand text on a line of
                // the names.
                QVERIFY2(ys.size() <= 2, qPrintable(where + u' ' + lines.join(u'|')));
                wrapped += ys.size() > 1;
                const QString shown = lines.join(u' ');
                if (!shown.contains(QChar(0x2026))) {
                    const TDayEntries entries = cal.Days().EntriesOn(Date(month, d), AllHolidayViews & ~SetOf(hvHidden));
                    for (const TDayEntry &e : entries) {
                        const QString name = TDateTable::ShownName(*e.Rule);
                        if (!name.isEmpty() && e.Rule->HView != hvMoon)
                            QVERIFY2(QString(shown).remove(u' ').contains(QString(name).remove(u' ')),
                                     qPrintable(where + u' ' + name + QStringLiteral(" in ") + shown));
                    }
                }
                if (month == 10 && d == 3)
                    october3 = shown;
            }
        }
    }
    QVERIFY(october3.contains(QStringLiteral("Tag der")));
    if (layout >= 2)
        QVERIFY2(october3.contains(QStringLiteral("Hochzeitstag")), qPrintable(october3));
    QVERIFY2(names > 40, qPrintable(QString::number(names)));
    QVERIFY(wrapped > 0);
    if (layout <= 1) {
        QVERIFY(smaller > 0);
        QVERIFY(shortened > 0);
    }
}

// ---- PDF ----

void TestPrint::pdfPagesTitlesAndNames_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("easterPage");
    QTest::addColumn<QStringList>("firstTitles");
    QTest::addColumn<QStringList>("lastTitles");
    QTest::addRow("12 months a page") << 0 << 1 << 1 << QStringList{"Jahreskalender 2027", "Januar", "Dezember"} << QStringList{};
    QTest::addRow("6 months a page") << 1 << 2 << 1 << QStringList{"1. Halbjahr 2027", "Januar", "Juni"}
                                     << QStringList{"2. Halbjahr 2027", "Juli", "Dezember"};
    QTest::addRow("2 months a page") << 2 << 6 << 2 << QStringList{"Januar 2027", "Februar 2027"}
                                     << QStringList{"November 2027", "Dezember 2027"};
    QTest::addRow("1 month a page") << 3 << 12 << 3 << QStringList{"Januar 2027"} << QStringList{"Dezember 2027"};
}

void TestPrint::pdfPagesTitlesAndNames()
{
    QFETCH(int, layout);
    QFETCH(int, pages);
    QFETCH(int, easterPage);
    QFETCH(QStringList, firstTitles);
    QFETCH(QStringList, lastTitles);
    const QString file = FTemp.filePath(QStringLiteral("layout%1.pdf").arg(layout));
    QString error;
    QCOMPARE(WriteCalendarPdf(file, Year, FFix->Calendar, Settings(layout), TPaper::Default(), &error), psDrawn);
    QCOMPARE(PdfPages(file), pages);
    const QString info = Run(QStringLiteral("pdfinfo"), {file});
    QVERIFY2(info.contains(QStringLiteral("Jahreskalender 2027")), qPrintable(info));
    QVERIFY2(info.contains(layout == 3 ? QStringLiteral("595 x 842 pts (A4)") : QStringLiteral("842 x 595 pts (A4)")), qPrintable(info));
    const QString first = PdfText(file, 1);
    for (const QString &t : firstTitles)
        QVERIFY2(first.contains(t), qPrintable(t + u'\n' + first));
    const QString last = PdfText(file, pages);
    for (const QString &t : lastTitles)
        QVERIFY2(last.contains(t), qPrintable(t + u'\n' + last));
    if (layout == 1)
        QVERIFY(!first.contains(QStringLiteral("Juli")));
    for (int page = 1; page <= pages; ++page) {
        const QString text = PdfText(file, page);
        QCOMPARE(text.contains(QStringLiteral("Ostermontag")), page == easterPage);
        QCOMPARE(text.contains(QStringLiteral("Sonntagsfest")), page == CellOf(layout, Date(2, 7)).Page);
    }
}

void TestPrint::pdfMarginsTooLargeWritesNothing()
{
    TCalendarSettings s = Settings(3);
    s.PortraitRand = {12, 1, 12, 1};
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QCOMPARE(WriteCalendarPdf(buffer, Year, FFix->Calendar, s, TPaper::Default()), psMarginsTooLarge);
    QCOMPARE(buffer.size(), 0);
    const QString file = FTemp.filePath(QStringLiteral("too-large.pdf"));
    QString error;
    QCOMPARE(WriteCalendarPdf(file, Year, FFix->Calendar, s, TPaper::Default(), &error), psMarginsTooLarge);
    QCOMPARE(error, QStringLiteral("Ränder zu groß für das Papier"));
    QVERIFY(!QFile::exists(file));
    // The manual width of the one-month layout counts: 20 cm on 21 cm paper is too wide.
    s.PortraitRand = {1.5, 1, 0.5, 1};
    s.ManualWidth = true;
    s.PrintWidth = 20;
    QCOMPARE(WriteCalendarPdf(buffer, Year, FFix->Calendar, s, TPaper::Default()), psMarginsTooLarge);
    s.PrintWidth = 10;
    QCOMPARE(CurrentRand(s, DefaultPaperSize(true)).Right, 9.5);
    QCOMPARE(WriteCalendarPdf(buffer, Year, FFix->Calendar, s, TPaper::Default()), psDrawn);
    QVERIFY(buffer.data().startsWith("%PDF"));
}

void TestPrint::pdfPageMatchesImage()
{
    // The same page as pixels and as a PDF rendered at the same 50 pixels per centimetre:
    // the rows have the same fills at the same places.
    const TCalendarSettings s = Settings(3);
    const TPage image(FFix->Calendar, s, 2);
    const QString file = FTemp.filePath(QStringLiteral("match.pdf"));
    QCOMPARE(WriteCalendarPdf(file, Year, FFix->Calendar, s, TPaper::Default()), psDrawn);
    const QString prefix = FTemp.filePath(QStringLiteral("match"));
    QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"), {"-r", "127", "-f", "2", "-l", "2", "-singlefile", "-png", file, prefix}), 0);
    const QImage pdf(prefix + QStringLiteral(".png"));
    QVERIFY(std::abs(pdf.width() - 1050) <= 1 && std::abs(pdf.height() - 1485) <= 1);  // 21.0 × 29.7 cm
    // The printable area begins 0.5 mm below the sheet's top; then come the margins.
    const QPoint offset = QPoint(qRound(1.5 * TPage::Ppc), qRound((0.05 + 1.0) * TPage::Ppc));
    for (const int d : {6, 7, 10, 14, 28, 30}) {
        const QRect r = image.Row(1, d);
        QVERIFY2(Near(Dominant(pdf, r.translated(offset)), Dominant(image.Image, r), 2), qPrintable(QString::number(d)));
    }
}

void TestPrint::printerPathWritesAllPages()
{
    // The print button's job on a printer that writes PDF: title, orientation, all pages once.
    const QString file = FTemp.filePath(QStringLiteral("printer.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QCOMPARE(PrintCalendar(printer, Year, FFix->Calendar, Settings(2)), psDrawn);
    QCOMPARE(printer.docName(), QStringLiteral("Jahreskalender 2027"));
    QCOMPARE(PdfPages(file), 6);
    QVERIFY(Run(QStringLiteral("pdfinfo"), {file}).contains(QStringLiteral("842 x 595 pts (A4)")));
    QVERIFY(PdfText(file, 2).contains(QStringLiteral("Ostermontag")));
    double w = 0, h = 0;
    TPlot::GetPaperSize(&printer, w, h);
    QVERIFY2(w > 25 && w <= 29.7 && h > 17 && h <= 21.0, qPrintable(QStringLiteral("%1 × %2").arg(w).arg(h)));
    TCalendarSettings tooLarge = Settings(3);
    tooLarge.PortraitRand = {1, 20, 1, 20};
    QCOMPARE(PrintCalendar(printer, Year, FFix->Calendar, tooLarge), psMarginsTooLarge);
}

void TestPrint::printSettingsInIni()
{
    // Missing keys take the INI defaults, which differ from a dialog's own in three colours.
    TIniFile empty;
    TCalendarSettings s;
    s.LandscapeRand = {0.7, 0.7, 0.7, 0.7};
    ReadPrintSettings(empty, s);
    QCOMPARE(s.HdCol, TColor(0xFFFFFF));
    QCOMPARE(s.SuFCol, TColor(0x0000FF));
    QCOMPARE(s.HoFCol, TColor(0x0000FF));
    QCOMPARE(s.PrintWidth, 12.0);
    QCOMPARE(s.LandscapeRand.Left, 0.7);  // a missing margin keeps its value
    QVERIFY(s.ShowNames && !s.ShowHidden && !s.ShowWeeks);

    TIniFile ini;
    ini.LoadFromText(QStringLiteral("[Other]\nKey=1\n[Printer]\nLayout=9\nSundayColor=255\nShowWeeks=1\n"
                                    "[PrintPortrait]\nLeft=25\nBottom=-3\n"));
    ReadPrintSettings(ini, s);
    QCOMPARE(s.Layout, 0);
    QCOMPARE(s.SuCol, TColor(255));
    QVERIFY(s.ShowWeeks);
    QCOMPARE(s.PortraitRand.Left, 2.5);
    QCOMPARE(s.PortraitRand.Bottom, -0.3);  // as it stands; the drawing refuses it
    QCOMPARE(s.PortraitRand.Top, 1.0);

    s.Layout = 2;
    s.LandscapeRand = {0.55, 1.04, 0.5, 0.5};
    s.PrintWidth = 10.26;
    WritePrintSettings(ini, s);
    QCOMPARE(ini.ReadInteger("Printer", "Layout", -1), 2);
    QCOMPARE(ini.ReadInteger("Printer", "SundayColor", -1), 255);
    QCOMPARE(ini.ReadInteger("Printer", "PrintWidth", -1), 103);
    QCOMPARE(ini.ReadInteger("PrintLandscape", "Left", -1), 6);  // 5.5 mm: halves to even
    QCOMPARE(ini.ReadInteger("PrintLandscape", "Top", -1), 10);
    QCOMPARE(ini.ReadInteger("Other", "Key", -1), 1);
    TCalendarSettings back;
    ReadPrintSettings(ini, back);
    QCOMPARE(back.Layout, 2);
    QCOMPARE(back.PortraitRand.Left, 2.5);
    QCOMPARE(back.LandscapeRand.Left, 0.6);
}

// ---- Command-line tool ----

QProcessEnvironment TestPrint::CliEnv() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = FTemp.filePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    // No printer: the paper is A4 whatever this machine has installed.
    env.insert(QStringLiteral("CUPS_SERVER"), home + QStringLiteral("/no-cups.sock"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

int TestPrint::Cli(const QStringList &args, QString *err, QString *out) const
{
    QProcess p;
    p.setProcessEnvironment(CliEnv());
    p.start(Bin("tarnevik-cli"), args);
    if (!p.waitForFinished(60000))
        return -1;
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void TestPrint::cliWritesPdf()
{
    const QString file = FTemp.filePath(QStringLiteral("cli.pdf"));
    QString err;
    QCOMPARE(Cli({"drucken", "2027", "--pdf", file, "--layout", "2"}, &err), 0);
    QCOMPARE(PdfPages(file), 6);
    // The shipped holidays beside the executable.
    QVERIFY(PdfText(file, 2).contains(QStringLiteral("Ostermontag")));
    QVERIFY(PdfText(file, 1).contains(QStringLiteral("Neujahr")));
    QCOMPARE(Cli({"drucken", "2027", "--pdf", file}, &err), 0);
    QCOMPARE(PdfPages(file), 1);
}

void TestPrint::cliUsesIniSettings()
{
    const QString ini = FTemp.filePath(QStringLiteral("print.ini"));
    const auto write = [&](const QByteArray &text) {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    const QString file = FTemp.filePath(QStringLiteral("ini.pdf"));
    write("[Printer]\nLayout=3\n");
    QCOMPARE(Cli({"drucken", "2027", "--pdf", file, "--ini", ini}), 0);
    QCOMPARE(PdfPages(file), 12);
    QVERIFY(PdfText(file, 3).contains(QStringLiteral("Ostermontag")));
    write("[Printer]\nLayout=3\nShowHolidayNames=0\n");
    QCOMPARE(Cli({"drucken", "2027", "--pdf", file, "--ini", ini}), 0);
    QVERIFY(!PdfText(file, 3).contains(QStringLiteral("Ostermontag")));
    QCOMPARE(Cli({"drucken", "2027", "--pdf", file, "--ini", ini, "--layout", "1"}), 0);
    QCOMPARE(PdfPages(file), 2);

    write("[PrintLandscape]\nLeft=200\nRight=200\n");
    QFile::remove(file);
    QString err;
    QCOMPARE(Cli({"drucken", "2027", "--pdf", file, "--ini", ini}, &err), 2);
    QVERIFY2(err.contains(QStringLiteral("Ränder zu groß für das Papier")), qPrintable(err));
    QVERIFY(!QFile::exists(file));
}

void TestPrint::cliRejectsBadInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::addRow("layout 4") << QStringList{"drucken", "2027", "--pdf", "x.pdf", "--layout", "4"} << "Das Layout muss 0, 1, 2 oder 3 sein: 4";
    QTest::addRow("layout text") << QStringList{"drucken", "2027", "--pdf", "x.pdf", "--layout", "eins"} << "Das Layout muss";
    QTest::addRow("no pdf") << QStringList{"drucken", "2027"} << "braucht --pdf DATEI";
    QTest::addRow("pdf without value") << QStringList{"drucken", "2027", "--pdf"} << "braucht einen Wert";
    QTest::addRow("year 0") << QStringList{"drucken", "0", "--pdf", "x.pdf"} << "Das Jahr muss eine Zahl von 1 bis 9999 sein: 0";
    QTest::addRow("no year") << QStringList{"drucken", "--pdf", "x.pdf"} << "Falsche Anzahl";
    QTest::addRow("unknown option") << QStringList{"drucken", "2027", "--pdf", "x.pdf", "--farbe", "rot"} << "Unbekannte Option";
}

void TestPrint::cliRejectsBadInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QString err;
    QCOMPARE(Cli(args, &err), 2);
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("Aufruf: tarnevik-cli")), qPrintable(err));
}

// A file that cannot be written is no fault of the call: exit 1, the reason, no usage text.
void TestPrint::cliWriteFailureExitsOne()
{
    QString err;
    QCOMPARE(Cli({"drucken", "2027", "--pdf", "/nonexistent/dir/x.pdf"}, &err), 1);
    QVERIFY2(err.contains(QStringLiteral("konnte nicht geschrieben werden")), qPrintable(err));
    QVERIFY2(!err.contains(QStringLiteral("Aufruf: tarnevik-cli")), qPrintable(err));
}

namespace {

// What a path is, to see that a refused write left it as it was.
QString Kind(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link");
    if (S_ISCHR(st.st_mode))
        return QStringLiteral("device");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder");
    return QStringLiteral("file");
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Only a new file or a regular one (also through a link) becomes a PDF; anything else, and a
// write that does not get through, ends with exit 1, a German reason and the old state kept.
void TestPrint::cliPdfTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addRow("missing folder") << "missing-folder" << 1 << "Datei oder Ordner nicht vorhanden.";
    QTest::addRow("device like /dev/full") << "device" << 1 << "Das Ziel ist keine gewöhnliche Datei.";
    QTest::addRow("FIFO") << "fifo" << 1 << "Das Ziel ist keine gewöhnliche Datei.";
    QTest::addRow("folder") << "folder" << 1 << "Das Ziel ist ein Ordner.";
    QTest::addRow("full disk") << "full" << 1 << "Der Datenträger ist voll.";
    QTest::addRow("write-protected PDF") << "protected" << 1 << "Die Datei ist schreibgeschützt.";
    QTest::addRow("link to an old PDF") << "link" << 0 << "";
}

void TestPrint::cliPdfTargets()
{
    QFETCH(QString, target);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("alt.pdf"));
    QCOMPARE(Cli({"drucken", "2026", "--pdf", old}), 0);
    const QByteArray oldBytes = FileBytes(old);
    QVERIFY(oldBytes.startsWith("%PDF"));
    QString path = dir.filePath(QStringLiteral("ziel.pdf"));
    std::unique_ptr<TSmallDisk> disk;
    if (target == "missing-folder") {
        path = dir.filePath(QStringLiteral("fehlt/ziel.pdf"));
    } else if (target == "device") {
        // A device of the same kind as /dev/full; the real one is not put at risk.
        if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
            QSKIP("no device node can be made here");
    } else if (target == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (target == "folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (target == "full") {
        disk = std::make_unique<TSmallDisk>(256 * 1024);
        if (!disk->Mounted())
            QSKIP(qPrintable(disk->Why()));
        path = disk->FilePath(QStringLiteral("ziel.pdf"));
        QVERIFY(QFile::copy(old, path));
        QVERIFY(disk->Fill());
    } else if (target == "link") {
        QVERIFY(QFile::link(old, path));
    } else if (target == "protected") {
        // Mode 0444 stops anyone but root; chattr +i stops root as well.
        QVERIFY(QFile::copy(old, path));
        if (::geteuid() != 0)
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        else if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) != 0)
            QSKIP("chattr +i needs a file system that has the flag");
    }
    const auto unprotect = qScopeGuard([&] {
        if (target == "protected" && ::geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
    });
    struct stat was {};
    ::lstat(QFile::encodeName(path).constData(), &was);
    const QString before = Kind(path);
    QString err;
    QCOMPARE(Cli({"drucken", "2027", "--pdf", path}, &err), exitCode);
    QCOMPARE(Kind(path), before);
    if (exitCode != 0) {
        QVERIFY2(err.contains(QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden: %2").arg(path, message)),
                 qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("Aufruf:")), qPrintable(err));  // no usage error
        if (target == "full" || target == "protected")
            QCOMPARE(FileBytes(path), oldBytes);
        struct stat now {};
        ::lstat(QFile::encodeName(path).constData(), &now);
        QCOMPARE(now.st_ino, was.st_ino);  // not replaced by a new file either
    } else {
        // The link stays and leads to the new calendar.
        QVERIFY(PdfText(old, 1).contains(QStringLiteral("2027")));
    }
    QCOMPARE(FileBytes(old).isEmpty(), false);
    // No half-written file is left beside it.
    const QString folder = QFileInfo(path).absolutePath();
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        QVERIFY2(!name.endsWith(QStringLiteral(".tmp")), qPrintable(name));
}

namespace {

int FailAfter = 0;  // bytes the injected write still takes before it fails
int FailErrno = 0;

ssize_t FailingWrite(int fd, const void *data, size_t size)
{
    if (FailAfter <= 0) {
        errno = FailErrno;
        return FailErrno == 0 ? 0 : -1;
    }
    const size_t n = std::min(size, size_t(FailAfter));
    FailAfter -= int(n);
    return ::write(fd, data, n);
}

}  // namespace

void TestPrint::pdfWriteErrorKeepsOldFile_data()
{
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    QTest::addRow("first write fails") << 0 << int(EIO) << "Ein-/Ausgabefehler des Datenträgers.";
    QTest::addRow("disk full in the middle") << 20000 << int(ENOSPC) << "Der Datenträger ist voll.";
    QTest::addRow("nothing taken, no error") << 100 << 0 << "Der Datenträger ist voll.";
    QTest::addRow("quota at the last byte") << 1 << int(EDQUOT) << "Der zugeteilte Speicherplatz ist erschöpft.";
}

void TestPrint::pdfWriteErrorKeepsOldFile()
{
    QFETCH(int, after);
    QFETCH(int, error);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kalender.pdf"));
    const TCalendarSettings settings = Settings(0);
    const THolidayCalendar &cal = FFix->Calendar;
    QString why;
    QCOMPARE(WriteCalendarPdf(file, 2026, cal, settings, TPaper::Default(), &why), psDrawn);
    const QByteArray old = FileBytes(file);
    FailAfter = after;
    FailErrno = error;
    files::SetWriteCallForTest(FailingWrite);
    const auto restore = qScopeGuard([] { files::SetWriteCallForTest(nullptr); });
    QCOMPARE(WriteCalendarPdf(file, 2027, cal, settings, TPaper::Default(), &why), psOutputFailed);
    QCOMPARE(why, QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden: %2").arg(file, message));
    QCOMPARE(FileBytes(file), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kalender.pdf")});
}

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
