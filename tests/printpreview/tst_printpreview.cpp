#include "previewfixture.h"

#include "app/mainwindow.h"
#include "controls/numedit.h"
#include "controls/numupdown.h"
#include "dialogs/randdialog.h"
#include "platform/datetime.h"
#include "platform/inifile.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QMessageBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>

#include <sys/stat.h>

namespace {

void Wheel(QWidget *target, int delta)
{
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent e(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

void TypeInto(TCustomNumEdit *edit, const QString &text)
{
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void ChooseLayout(TPrintPreviewDialog &d, int layout)
{
    Control<QButtonGroup>(d, "rgLayoutButtons")->button(layout)->click();
}

// Accepts the margin dialog with the four margins typed in.
[[nodiscard]] TWhenModal<TRandDialog> AnswerMargins(const QString &top, const QString &bottom, const QString &left,
                                                   const QString &right, TFRect *shown = nullptr)
{
    return WhenModal<TRandDialog>([=](TRandDialog *r) {
        if (shown)
            *shown = {double(Control<TFloatEdit>(*r, "LinksEdit")->Value()), double(Control<TFloatEdit>(*r, "ObenEdit")->Value()), double(Control<TFloatEdit>(*r, "RechtsEdit")->Value()),
                      double(Control<TFloatEdit>(*r, "UntenEdit")->Value())};
        TypeInto(Control<TFloatEdit>(*r, "ObenEdit"), top);
        TypeInto(Control<TFloatEdit>(*r, "UntenEdit"), bottom);
        TypeInto(Control<TFloatEdit>(*r, "LinksEdit"), left);
        TypeInto(Control<TFloatEdit>(*r, "RechtsEdit"), right);
        QTest::mouseClick(Control<QPushButton>(*r, "OKBtn"), Qt::LeftButton);
    });
}

bool Near(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

QColor PanelFill(QLabel *panel)
{
    return panel->palette().color(QPalette::Window);
}

}  // namespace

class TestPrintPreview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void switchToOneMonthAndBack();
    void pageFieldAndWholeFrameInSight_data();
    void pageFieldAndWholeFrameInSight();
    void fitsSmallWorkAreas_data();
    void fitsSmallWorkAreas();
    void manualWidth();
    void wheelStaysWithinPages_data();
    void wheelStaysWithinPages();
    void marginsGoToTheLayoutsSection();
    void colourCancelAndOk();
    void settingsSavedWithoutEarlierFile();
    void settingsReadFromIni();
    void marginsTooLarge_data();
    void marginsTooLarge();
    void savePdf_data();
    void savePdf();
    void savePdfCancelledOrUnwritable();
    void savePdfRefusesFifo();
    void mainWindowPrintButton();

private:
    std::unique_ptr<THolidayCalendar> FCalendar;
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestPrintPreview::initTestCase()
{
    // No printer at all: a server that does not exist. The CUPS test has printers.
    qputenv("CUPS_SERVER", QByteArrayLiteral("/nonexistent/tarnevik-test/cups.sock"));
    FCalendar = MakeCalendar(2027);
}

void TestPrintPreview::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestPrintPreview::cleanup()
{
    FDir.reset();
}

void TestPrintPreview::switchToOneMonthAndBack()
{
    TPrintPreviewDialog dialog;
    InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
        QVERIFY(d.HasNoPrinter());
        QCOMPARE(d.StatusText(), QStringLiteral("kein Drucker verfügbar!"));
        QVERIFY(!Control<QPushButton>(d, "btnPrint")->isEnabled());
        QVERIFY(!Control<QPushButton>(d, "btnPrinterSelect")->isEnabled());
        QVERIFY(Control<QPushButton>(d, "btnPdf")->isEnabled());
        QCOMPARE(d.windowTitle(), QStringLiteral("Jahreskalender"));
        QVERIFY(!Control<TRangeEdit>(d, "rePage")->isVisible());
        QVERIFY(!Control<QGroupBox>(d, "pnlWidth")->isVisible());
        QVERIFY(Near(d.PaperSize().X, 29.6) && Near(d.PaperSize().Y, 21.0));

        ChooseLayout(d, 3);
        QVERIFY(Control<TRangeEdit>(d, "rePage")->isVisible() && Control<QLabel>(d, "laPage")->isVisible());
        QCOMPARE(Control<TRangeEdit>(d, "rePage")->MaxValue(), 12);
        QCOMPARE(Control<TRangeEdit>(d, "rePage")->StoredValue(), 1);
        QVERIFY(Control<QGroupBox>(d, "pnlWidth")->isVisible());
        QVERIFY(Control<QRadioButton>(d, "rbFull")->isChecked());
        QVERIFY(!Control<TFloatRangeEdit>(d, "reWidth")->isEnabled());
        QVERIFY(Near(d.PaperSize().X, 21.0) && Near(d.PaperSize().Y, 29.6));
        QVERIFY(Near(d.Margins().Left, 1.5) && Near(d.Margins().Right, 0.5) && Near(d.Margins().Top, 1.0)
                && Near(d.Margins().Bottom, 1.0));
        // A portrait preview: higher than wide.
        QVERIFY(d.PreviewSize().height() > d.PreviewSize().width());

        // The manual width is given up on leaving the layout.
        QTest::mouseClick(Control<QRadioButton>(d, "rbManual"), Qt::LeftButton);
        QVERIFY(Control<TFloatRangeEdit>(d, "reWidth")->isEnabled());
        ChooseLayout(d, 1);
        QVERIFY(!Control<QGroupBox>(d, "pnlWidth")->isVisible());
        QCOMPARE(Control<TRangeEdit>(d, "rePage")->MaxValue(), 2);
        QVERIFY(Near(d.Margins().Left, 0.5) && Near(d.Margins().Right, 0.5) && Near(d.Margins().Top, 1.0)
                && Near(d.Margins().Bottom, 0.5));
        QVERIFY(d.PreviewSize().width() > d.PreviewSize().height());
        ChooseLayout(d, 3);
        QVERIFY(Control<QRadioButton>(d, "rbFull")->isChecked());
        QVERIFY(!Control<TFloatRangeEdit>(d, "reWidth")->isEnabled());
        ChooseLayout(d, 0);
        QVERIFY(!Control<TRangeEdit>(d, "rePage")->isVisible());
    });
}

void TestPrintPreview::pageFieldAndWholeFrameInSight_data()
{
    QTest::addColumn<int>("layout");
    for (int layout = 1; layout < LayoutCount; ++layout)
        QTest::addRow("layout %d", layout) << layout;
}

void TestPrintPreview::pageFieldAndWholeFrameInSight()
{
    // At the dialog's first size the page field and its up/down buttons are in the visible
    // part of the settings column, the buttons beside the field; the preview shows the
    // page's frame on all four sides.
    QFETCH(int, layout);
    TPrintPreviewDialog dialog;
    InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
        QCOMPARE(d.size(), QSize(TPrintPreviewDialog::DesignWidth, TPrintPreviewDialog::DesignHeight));
        ChooseLayout(d, layout);
        QApplication::processEvents();
        auto *edit = Control<TRangeEdit>(d, "rePage");
        auto *buttons = Control<TNumUpDown>(d, "udPage");
        QVERIFY(edit->isVisible() && buttons->isVisible());
        QCOMPARE(buttons->parentWidget(), edit->parentWidget());
        const QRect e = edit->geometry(), b = buttons->geometry();
        QVERIFY2(b.left() == e.right() + 1 && b.top() == e.top() && b.height() == e.height(),
                 qPrintable(QStringLiteral("edit %1,%2 %3×%4, buttons %5,%6 %7×%8")
                                .arg(e.x()).arg(e.y()).arg(e.width()).arg(e.height())
                                .arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())));
        QWidget *viewport = Control<QScrollArea>(d, "saControls")->viewport();
        for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(buttons)}) {
            const QRect inView(w->mapTo(viewport, QPoint(0, 0)), w->size());
            QVERIFY2(viewport->rect().contains(inView), qPrintable(w->objectName()));
        }
        // Each edge of the page has a dark frame line of its own, inside the paint box.
        const QImage picture = Control<QWidget>(d, "pbxCal")->grab().toImage();
        const QSize page = d.PreviewSize();
        QVERIFY(!page.isEmpty());
        const auto darkIn = [&](QRect r) {
            int n = 0;
            r = r.intersected(picture.rect());
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    n += qGray(picture.pixel(x, y)) < 100;
            return n;
        };
        const int o = TPrintPreviewDialog::PreviewEdge / 2;
        const int w = page.width(), h = page.height();
        const int titleBand = int(h * 1.2 / (d.PaperSize().Y - d.Margins().Top - d.Margins().Bottom)) + 2;
        QVERIFY2(darkIn(QRect(o + w / 4, o + h - 2, w / 2, 5)) > w / 3, "bottom");
        QVERIFY2(darkIn(QRect(o + w - 2, o + titleBand, 5, h / 2)) > h / 3, "right");
        QVERIFY2(darkIn(QRect(o - 2, o + titleBand, 4, h / 2)) > h / 3, "left");
    });
}

void TestPrintPreview::manualWidth()
{
    TPrintPreviewDialog dialog;
    InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
        ChooseLayout(d, 3);
        QTest::mouseClick(Control<QRadioButton>(d, "rbManual"), Qt::LeftButton);
        TypeInto(Control<TFloatRangeEdit>(d, "reWidth"), QStringLiteral("10"));
        Control<TRangeEdit>(d, "rePage")->setFocus(Qt::TabFocusReason);  // leaving the edit applies the width
        QVERIFY(Near(d.Margins().Right, 9.5));
        QVERIFY(Near(d.Margins().Left, 1.5));
        // The preview shows a column 10 cm wide on 27,6 cm of height.
        const double ratio = double(d.PreviewSize().width()) / d.PreviewSize().height();
        QVERIFY2(std::abs(ratio - 10.0 / 27.6) < 0.01, qPrintable(QString::number(ratio)));
        // The margin dialog shows the right margin that follows from the width, and it is stored.
        TFRect shown;
        const auto modal = AnswerMargins(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1,5"), QStringLiteral("9,5"), &shown);
        Control<QPushButton>(d, "bbMargin")->click();
        QVERIFY(modal.Ran());
        QVERIFY(Near(shown.Right, 9.5));
        QVERIFY(Near(d.PortraitMargins().Right, 9.5));
        // "voll" takes the stored portrait margins again.
        QTest::mouseClick(Control<QRadioButton>(d, "rbFull"), Qt::LeftButton);
        QVERIFY(!Control<TFloatRangeEdit>(d, "reWidth")->isEnabled());
        QVERIFY(Near(d.Margins().Right, 9.5));
    });
}

void TestPrintPreview::wheelStaysWithinPages_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("pages");
    QTest::addRow("6 Monate") << 1 << 2;
    QTest::addRow("2 Monate") << 2 << 6;
    QTest::addRow("1 Monat") << 3 << 12;
}

void TestPrintPreview::wheelStaysWithinPages()
{
    QFETCH(int, layout);
    QFETCH(int, pages);
    TPrintPreviewDialog dialog;
    InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
        ChooseLayout(d, layout);
        Wheel(Control<QWidget>(d, "pbxCal"), 120);  // up on page 1
        QCOMPARE(Control<TRangeEdit>(d, "rePage")->StoredValue(), 1);
        Wheel(Control<QWidget>(d, "pbxCal"), -120);
        QCOMPARE(Control<TRangeEdit>(d, "rePage")->StoredValue(), 2);
        Wheel(Control<QCheckBox>(d, "cbShowNames"), 120);  // over a control as well
        QCOMPARE(Control<TRangeEdit>(d, "rePage")->StoredValue(), 1);
        for (int i = 0; i < pages + 3; ++i)
            Wheel(Control<QWidget>(d, "pbxCal"), -120);
        QCOMPARE(Control<TRangeEdit>(d, "rePage")->StoredValue(), pages);
        // Half notches add up to one page.
        Wheel(Control<QWidget>(d, "pbxCal"), 60);
        QCOMPARE(Control<TRangeEdit>(d, "rePage")->StoredValue(), pages);
        Wheel(Control<QWidget>(d, "pbxCal"), 60);
        QCOMPARE(Control<TRangeEdit>(d, "rePage")->StoredValue(), pages - 1);
    });
}

void TestPrintPreview::marginsGoToTheLayoutsSection()
{
    const QString ini = FDir->filePath(QStringLiteral("tarnevik.ini"));
    {
        TPrintPreviewDialog dialog;
        LoadPreviewSettings(dialog, ini);
        InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
            const QSize before = d.PreviewSize();
            const auto modal = AnswerMargins(QStringLiteral("2"), QStringLiteral("1,5"), QStringLiteral("1,2"), QStringLiteral("0,8"));
            Control<QPushButton>(d, "bbMargin")->click();
            QVERIFY(modal.Ran());
            QVERIFY(Near(d.Margins().Top, 2.0) && Near(d.Margins().Left, 1.2));
            QVERIFY(Near(d.LandscapeMargins().Bottom, 1.5) && Near(d.LandscapeMargins().Right, 0.8));
            QVERIFY(d.PreviewSize() != before);  // used by the preview at once
            ChooseLayout(d, 3);
            const auto modal2 = AnswerMargins(QStringLiteral("0,7"), QStringLiteral("0,6"), QStringLiteral("2,5"), QStringLiteral("0,4"));
            Control<QPushButton>(d, "bbMargin")->click();
            QVERIFY(modal2.Ran());
            QVERIFY(Near(d.PortraitMargins().Left, 2.5));
            QVERIFY(Near(d.LandscapeMargins().Left, 1.2));  // the other set stays
        });
        QVERIFY(StorePreviewSettings(dialog, ini));
    }
    const TIniFile file(ini);
    QCOMPARE(file.ReadInteger("PrintLandscape", "Top", -1), 20);
    QCOMPARE(file.ReadInteger("PrintLandscape", "Bottom", -1), 15);
    QCOMPARE(file.ReadInteger("PrintLandscape", "Left", -1), 12);
    QCOMPARE(file.ReadInteger("PrintLandscape", "Right", -1), 8);
    QCOMPARE(file.ReadInteger("PrintPortrait", "Top", -1), 7);
    QCOMPARE(file.ReadInteger("PrintPortrait", "Bottom", -1), 6);
    QCOMPARE(file.ReadInteger("PrintPortrait", "Left", -1), 25);
    QCOMPARE(file.ReadInteger("PrintPortrait", "Right", -1), 4);
    QCOMPARE(file.ReadInteger("Printer", "Layout", -1), 3);
}

void TestPrintPreview::colourCancelAndOk()
{
    TPrintPreviewDialog dialog;
    InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
        const TCalendarSettings before = d.Settings();
        const QColor fillBefore = PanelFill(Control<QLabel>(d, "pnlSuCol"));
        QCOMPARE(fillBefore, QColor(0xFF, 0xD0, 0x87));  // $87D0FF
        const QImage pictureBefore = Control<QWidget>(d, "pbxCal")->grab().toImage();
        QColor offered;
        const auto modal = WhenModal<QColorDialog>([&](QColorDialog *c) {
            offered = c->currentColor();
            c->setCurrentColor(Qt::red);
            c->reject();
        });
        QTest::mouseClick(Control<QLabel>(d, "pnlSuCol"), Qt::LeftButton);
        QVERIFY(modal.Ran());
        QCOMPARE(offered, fillBefore);
        QCOMPARE(d.Settings().SuCol, before.SuCol);
        QCOMPARE(PanelFill(Control<QLabel>(d, "pnlSuCol")), fillBefore);
        QCOMPARE(Control<QWidget>(d, "pbxCal")->grab().toImage(), pictureBefore);

        // OK on the text colour button: the panel's font follows, the fill stays.
        const auto modal2 = WhenModal<QColorDialog>([&](QColorDialog *c) {
            c->setCurrentColor(QColor(0x12, 0x34, 0x56));
            c->accept();
        });
        Control<QToolButton>(d, "btnHoCol")->click();
        QVERIFY(modal2.Ran());
        QCOMPARE(d.Settings().HoFCol, TColor(0x563412));
        QCOMPARE(Control<QLabel>(d, "pnlHoCol")->palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
        QCOMPARE(d.Settings().HoCol, before.HoCol);
    });
}

// A new installation: the INI file does not exist when the window is first shown, yet the
// first session's choices are kept, and written with the rest (the preview writes nothing
// itself).
void TestPrintPreview::settingsSavedWithoutEarlierFile()
{
    const QString ini = FDir->filePath(QStringLiteral("neu/tarnevik.ini"));
    {
        TPrintPreviewDialog dialog;
        LoadPreviewSettings(dialog, ini);
        InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
            ChooseLayout(d, 2);
            Control<QCheckBox>(d, "cbShowWeeks")->setChecked(true);
            Control<QCheckBox>(d, "cbShowNames")->setChecked(false);
        });
        QVERIFY(!QFileInfo::exists(ini));
        QVERIFY(StorePreviewSettings(dialog, ini));
        QCOMPARE(TIniFile(ini).ReadInteger("Printer", "Layout", -1), 2);
    }
    const TIniFile file(ini);
    QCOMPARE(file.ReadBool("Printer", "ShowWeeks", false), true);
    QCOMPARE(file.ReadBool("Printer", "ShowHolidayNames", true), false);
    QCOMPARE(file.ReadInteger("Printer", "PrintWidth", -1), 120);
    QCOMPARE(file.ReadInteger("Printer", "HiddenColor", -1), 0xEEE1C8);
    QCOMPARE(file.ReadInteger("PrintPortrait", "Left", -1), 15);
    QVERIFY(file.ValueExists("Printer", "Width") && file.ValueExists("Printer", "Height"));

    // The size written is the preview's own, and it comes back.
    TPrintPreviewDialog again;
    LoadPreviewSettings(again, ini);
    QCOMPARE(again.size(), QSize(file.ReadInteger("Printer", "Width", -1), file.ReadInteger("Printer", "Height", -1)));
}

void TestPrintPreview::settingsReadFromIni()
{
    const QString ini = FDir->filePath(QStringLiteral("tarnevik.ini"));
    {
        TIniFile file(ini);
        file.WriteString("Config", "Keep", "ja");
        file.WriteInteger("Printer", "Layout", 3);
        file.WriteInteger("Printer", "Width", 900);
        file.WriteInteger("Printer", "Height", 700);
        file.WriteInteger("Printer", "SundayColor", 0x123456);
        file.WriteInteger("Printer", "PrintWidth", 105);
        file.WriteBool("Printer", "ShowHidden", true);
        file.WriteInteger("PrintPortrait", "Left", 20);
        QVERIFY(file.UpdateFile());
    }
    TPrintPreviewDialog dialog;
    LoadPreviewSettings(dialog, ini);
    QCOMPARE(dialog.LayoutIndex(), 3);
    QCOMPARE(dialog.size(), QSize(900, 700));
    QCOMPARE(PanelFill(Control<QLabel>(dialog, "pnlSuCol")), QColor(0x56, 0x34, 0x12));
    // Missing keys take the INI defaults, which differ from those of creation.
    QCOMPARE(PanelFill(Control<QLabel>(dialog, "pnlHdCol")), QColor(Qt::white));
    QCOMPARE(Control<QLabel>(dialog, "pnlSuCol")->palette().color(QPalette::WindowText), QColor(Qt::red));
    QVERIFY(Control<QCheckBox>(dialog, "cbShowHidden")->isChecked());
    QVERIFY(!Control<QCheckBox>(dialog, "cbShowWeeks")->isChecked());
    QCOMPARE(double(Control<TFloatRangeEdit>(dialog, "reWidth")->StoredValue()), 10.5);
    QVERIFY(Near(dialog.PortraitMargins().Left, 2.0));
    QVERIFY(Near(dialog.PortraitMargins().Right, 0.5));  // a missing key keeps the margin
    InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
        QCOMPARE(Control<TRangeEdit>(d, "rePage")->MaxValue(), 12);
        QVERIFY(Near(d.Margins().Left, 2.0));
    });
    QCOMPARE(TIniFile(ini).ReadString("Config", "Keep", QString()), QStringLiteral("ja"));
}

void TestPrintPreview::marginsTooLarge_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("millimetres");
    QTest::addColumn<int>("layout");
    QTest::addRow("left beyond the paper") << "PrintLandscape" << "Left" << 300 << 0;
    QTest::addRow("left and right meet") << "PrintLandscape" << "Right" << 291 << 1;
    QTest::addRow("top beyond the paper") << "PrintPortrait" << "Top" << 290 << 3;
    QTest::addRow("negative bottom") << "PrintLandscape" << "Bottom" << -5 << 2;
}

// Margins from the INI file that leave no plot field: a clear status text, nothing drawn,
// nothing printed, and the preview comes back once the margins fit.
void TestPrintPreview::marginsTooLarge()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, millimetres);
    QFETCH(int, layout);
    const QString ini = FDir->filePath(QStringLiteral("tarnevik.ini"));
    {
        TIniFile file(ini);
        file.WriteInteger("Printer", "Layout", layout);
        file.WriteInteger(section, key, millimetres);
        QVERIFY(file.UpdateFile());
    }
    TPrintPreviewDialog dialog;
    LoadPreviewSettings(dialog, ini);
    QString pdfAsked;
    dialog.AskPdfFileName = [&](QWidget *, const QString &s) {
        pdfAsked = s;
        return FDir->filePath(QStringLiteral("x.pdf"));
    };
    InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
        QCOMPARE(d.StatusText(), QStringLiteral("Ränder zu groß für das Papier"));
        QVERIFY(!d.MarginsFit());
        QVERIFY(d.PreviewSize().isEmpty());
        QVERIFY(!Control<QPushButton>(d, "btnPdf")->isEnabled());
        QVERIFY(!Control<QPushButton>(d, "btnPrint")->isEnabled());
        // Painting, paging and resizing draw nothing and do not fail.
        const QImage picture = Control<QWidget>(d, "pbxCal")->grab().toImage();
        const QColor background = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        QCOMPARE(picture.pixelColor(5, 5), background);
        QVERIFY(background != QColor(Qt::white));
        Wheel(Control<QWidget>(d, "pbxCal"), -120);
        d.resize(d.width() + 30, d.height() + 20);
        QApplication::processEvents();
        QVERIFY(!d.SaveCalendarPdf(FDir->filePath(QStringLiteral("y.pdf"))));
        QVERIFY(!QFileInfo::exists(FDir->filePath(QStringLiteral("y.pdf"))));
        QVERIFY(!d.PrintCalendar());

        const auto modal = AnswerMargins(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
        Control<QPushButton>(d, "bbMargin")->click();
        QVERIFY(modal.Ran());
        QCOMPARE(d.StatusText(), QStringLiteral("kein Drucker verfügbar!"));
        QVERIFY(!d.PreviewSize().isEmpty());
        QVERIFY(Control<QPushButton>(d, "btnPdf")->isEnabled());
    });
}

void TestPrintPreview::savePdf_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("pageSize");
    QTest::addRow("12 Monate") << 0 << 1 << "842 x 595 pts (A4)";
    QTest::addRow("6 Monate") << 1 << 2 << "842 x 595 pts (A4)";
    QTest::addRow("2 Monate") << 2 << 6 << "842 x 595 pts (A4)";
    QTest::addRow("1 Monat") << 3 << 12 << "595 x 842 pts (A4)";
}

// "Als PDF speichern …" without any printer: the layout's pages on A4.
void TestPrintPreview::savePdf()
{
    QFETCH(int, layout);
    QFETCH(int, pages);
    QFETCH(QString, pageSize);
    qputenv("HOME", FDir->path().toLocal8Bit());
    const QString target = FDir->filePath(QStringLiteral("kalender.pdf"));
    TPrintPreviewDialog dialog;
    QString suggested;
    dialog.AskPdfFileName = [&](QWidget *parent, const QString &s) {
        suggested = s;
        return parent == &dialog ? target : QString();
    };
    InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
        ChooseLayout(d, layout);
        QVERIFY(Control<QPushButton>(d, "btnPdf")->isEnabled());
        QTest::mouseClick(Control<QPushButton>(d, "btnPdf"), Qt::LeftButton);
    });
    QVERIFY2(suggested.endsWith(QStringLiteral("/Jahreskalender 2027.pdf")), qPrintable(suggested));
    QVERIFY2(suggested.startsWith(FDir->path()), qPrintable(suggested));
    QString size;
    QCOMPARE(PdfPages(target, &size), pages);
    QCOMPARE(size, pageSize);
}

void TestPrintPreview::savePdfCancelledOrUnwritable()
{
    TPrintPreviewDialog dialog;
    const QString unwritable = FDir->filePath(QStringLiteral("fehlt/kalender.pdf"));
    int asked = 0;
    dialog.AskPdfFileName = [&](QWidget *, const QString &) { return ++asked == 1 ? QString() : unwritable; };
    QString error;
    InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
        QTest::mouseClick(Control<QPushButton>(d, "btnPdf"), Qt::LeftButton);  // cancelled: nothing happens
        QCOMPARE(d.StatusText(), QStringLiteral("kein Drucker verfügbar!"));
        const auto modal = WhenModal<QMessageBox>([&](QMessageBox *box) {
            error = box->text();
            box->accept();
        });
        QTest::mouseClick(Control<QPushButton>(d, "btnPdf"), Qt::LeftButton);
        QVERIFY(modal.Ran());
    });
    QCOMPARE(asked, 2);
    QVERIFY2(error.contains(QStringLiteral("fehlt/kalender.pdf")), qPrintable(error));
    QVERIFY(!QFileInfo::exists(unwritable));
}

void TestPrintPreview::savePdfRefusesFifo()
{
    // Replaced by a PDF, a pipe another program reads from would be gone.
    const QString fifo = FDir->filePath(QStringLiteral("rohr.pdf"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TPrintPreviewDialog dialog;
    dialog.AskPdfFileName = [&](QWidget *, const QString &) { return fifo; };
    QString error;
    InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
        const auto answer = WhenModal<QMessageBox>([&](QMessageBox *box) {
            error = box->windowTitle() + u'|' + box->text();
            box->accept();
        });
        QTest::mouseClick(Control<QPushButton>(d, "btnPdf"), Qt::LeftButton);
        QVERIFY(answer.Ran());
    });
    QCOMPARE(error, QStringLiteral("Fehler|Die Datei „%1“ konnte nicht geschrieben werden: Das Ziel ist keine gewöhnliche Datei.").arg(fifo));
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
}

// The print button opens the preview for the shown year; what is chosen there goes back to the
// window's settings and into the program's INI file at close, though the file did not exist.
void TestPrintPreview::mainWindowPrintButton()
{
    qputenv("XDG_CONFIG_HOME", FDir->path().toLocal8Bit());
    const QString ini = FDir->filePath(QStringLiteral("erststart.ini"));
    dt::SetClock([] { return dt::EncodeDate(2031, 5, 15) + 0.5; });
    {
        TfrmTarnevik window(QStringList{QStringLiteral("-ini:") + ini});
        window.ShowForm();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.PrintPreview());
        QCOMPARE(window.IniName(), ini);
        int year = 0;
        QString title;
        const auto modal = WhenModal<TPrintPreviewDialog>([&](TPrintPreviewDialog *d) {
            year = d->Year();
            title = d->windowTitle();
            Control<QButtonGroup>(*d, "rgLayoutButtons")->button(1)->click();
            Control<QPushButton>(*d, "btnClose")->click();
        });
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("btnPrint")), Qt::LeftButton);
        QVERIFY(modal.Ran());
        QCOMPARE(year, 2031);
        QCOMPARE(title, QStringLiteral("Jahreskalender"));
        QCOMPARE(window.Settings().Print.Layout, 1);
        QVERIFY(!QFileInfo::exists(ini));
        QVERIFY(window.close());
        QCOMPARE(TIniFile(ini).ReadInteger("Printer", "Layout", -1), 1);
    }
    dt::SetClock({});
}

QTEST_MAIN(TestPrintPreview)
void TestPrintPreview::fitsSmallWorkAreas_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QSize>("workArea");  // in device pixels
    QTest::addColumn<double>("scale");
    for (int layout = 0; layout < 4; ++layout) {
        QTest::addRow("layout %d, 1280x1024 at 150 %%", layout) << layout << QSize(1280, 1024 - 40) << 1.5;
        QTest::addRow("layout %d, 1920x1080 at 200 %%", layout) << layout << QSize(1920, 1080 - 40) << 2.0;
    }
}

void TestPrintPreview::fitsSmallWorkAreas()
{
    // The dialog's least size in logical pixels, with its frame and title bar, must fit the work
    // area (a 40 px panel) at the scale, so that buttons and status line stay on the screen.
    QFETCH(int, layout);
    QFETCH(QSize, workArea);
    QFETCH(double, scale);
    TPrintPreviewDialog dialog;
    InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
        ChooseLayout(d, layout);
        QApplication::processEvents();
        const QSize least = d.minimumSizeHint().expandedTo(d.minimumSize()) + QSize(2 * 4, 30 + 4);
        const QSize room(int(workArea.width() / scale), int(workArea.height() / scale));
        QVERIFY2(least.width() <= room.width() && least.height() <= room.height(),
                 qPrintable(QStringLiteral("%1x%2 > %3x%4").arg(least.width()).arg(least.height())
                                .arg(room.width()).arg(room.height())));
        // Shrunk to that room, the buttons and the status line are inside the dialog.
        d.resize(room - QSize(2 * 4, 30 + 4));
        QApplication::processEvents();
        for (QWidget *w : {static_cast<QWidget *>(Control<QPushButton>(d, "btnClose")),
                           static_cast<QWidget *>(Control<QPushButton>(d, "btnPdf")), d.findChild<QWidget *>("StatusBar")})
            QVERIFY(d.rect().contains(QRect(w->mapTo(&d, QPoint(0, 0)), w->size())));
    });
}

#include "tst_printpreview.moc"
