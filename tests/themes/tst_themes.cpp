// The colours the window sets itself against the desktop's: Qt's light palette, a dark Fusion
// palette, and GTK's Adwaita:dark through the GTK platform theme under a private X server.
// Each part must reach a contrast of 4.5 : 1 (WCAG 2) between its text and its background,
// read from grabbed pixels.

#include "app/holidaylistbox.h"
#include "app/mainwindow.h"
#include "controls/clock.h"
#include "controls/monthgrid.h"
#include "platform/datetime.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QtTest>

#include "../common/xserver.h"

#include <cmath>
#include <cstdio>

namespace {

// WCAG 2 relative luminance and contrast ratio, from their definitions.
double Luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The background is the commonest colour of the picture, the text the colour most unlike it
// that covers a few pixels at least (the cores of the glyphs; their edges are blends).
double TextContrast(const QImage &picture)
{
    QHash<QRgb, int> count;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++count[picture.pixel(x, y) | 0xFF000000u];
    QRgb back = 0;
    int most = 0;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            back = it.key();
        }
    double best = 1;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() >= 3)
            best = std::max(best, Contrast(back, it.key()));
    return best;
}

QImage Grab(QWidget *w, const QRect &part = QRect())
{
    const QImage all = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (part.isNull())
        return all;
    const qreal s = all.devicePixelRatio();
    return all.copy(QRect((part.topLeft() * s), part.size() * s));
}

// The window with a holiday, a private day and a plain list entry, today pinned; each part
// with colours of its own and the least contrast of its text. Empty when the window did not
// come up.
QList<std::pair<QString, double>> MeasureWindow()
{
    QList<std::pair<QString, double>> parts;
    QTemporaryDir dir;
    const QString ini = dir.filePath("tarnevik.ini");
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly))
        return parts;
    f.write("[Holidays]\nCount=3\n"
            "[Holiday000]\nName=Neujahr\nActive=1\nView=1\nType=0\nMult=0\nDay=257\n"
            "[Holiday001]\nName=Zahnarzt\nActive=1\nView=3\nType=0\nMult=0\nDay=1290\n"
            "[Holiday002]\nName=Vereinsfest\nActive=1\nView=2\nType=0\nMult=0\nDay=1295\n");
    f.close();
    dt::SetClock([] { return dt::EncodeDate(2024, 5, 15) + 0.5; });
    TfrmTarnevik window({"-ini:" + ini});
    window.ShowForm();
    if (!QTest::qWaitForWindowExposed(&window))
        return parts;
    QTest::qWait(50);
    parts.append({"Jahresfeld", TextContrast(Grab(window.findChild<QLineEdit *>("edJahr")))});
    parts.append({"Monatsname", TextContrast(Grab(window.findChild<QLabel *>("panMonth1")))});
    auto *list = window.findChild<THolidayListBox *>("lbxHolidays");
    parts.append({"Liste", TextContrast(Grab(list, list->ItemRect(0)))});
    list->SetItemIndex(1);
    parts.append({"Liste, gewählter Eintrag", TextContrast(Grab(list, list->ItemRect(1)))});
    auto *clock = window.findChild<TClock *>("Clock");
    parts.append({"Uhr", TextContrast(Grab(clock))});
    // Every cell of May: weekdays, Sundays, the holiday, today, the private and other days.
    auto *grid = window.findChild<TQorCalendar *>("QorCalendar2");
    double cells = 100;
    for (int r = 0; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            cells = std::min(cells, TextContrast(Grab(grid, grid->CellRect(c, r))));
    parts.append({"Monatsblatt", cells});
    dt::SetClock({});
    return parts;
}

QPalette DarkFusion()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, QColor(238, 238, 236));
    p.setColor(QPalette::Base, QColor(36, 36, 36));
    p.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
    p.setColor(QPalette::Text, QColor(238, 238, 236));
    p.setColor(QPalette::Button, QColor(53, 53, 53));
    p.setColor(QPalette::ButtonText, QColor(238, 238, 236));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(100, 170, 255));
    p.setColor(QPalette::ToolTipBase, QColor(30, 30, 30));
    p.setColor(QPalette::ToolTipText, QColor(238, 238, 236));
    return p;
}

}  // namespace

class TestThemes : public QObject {
    Q_OBJECT
private slots:
    void contrast_data();
    void contrast();

private:
    // Measured once per palette, the cases then read from it.
    QHash<QString, QList<std::pair<QString, double>>> FMeasured;
    QHash<QString, QString> FFailure;
    void Measure(const QString &palette);
};

void TestThemes::Measure(const QString &palette)
{
    if (FMeasured.contains(palette) || FFailure.contains(palette))
        return;
    if (palette == "Adwaita:dark") {
        // Only a real display loads the GTK platform theme: this program once more, there.
        TPrivateXServer x;
        x.Start();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", x.Display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_QPA_PLATFORMTHEME", "gtk3");
        env.insert("GTK_THEME", "Adwaita:dark");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_STYLE_OVERRIDE");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--measure"});
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished();
            FFailure[palette] = "the window under the GTK theme did not finish";
            return;
        }
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QList<std::pair<QString, double>> parts;
        bool dark = false;
        for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
            const QString name = line.section(u'\t', 0, 0);
            const double value = line.section(u'\t', 1).toDouble();
            if (name == "Fensterfarbe")
                dark = value < 128;
            else
                parts.append({name, value});
        }
        // A theme that did not load would pass on the light palette and prove nothing.
        if (!dark)
            FFailure[palette] = "the GTK theme gave no dark palette: " + out + QString::fromUtf8(child.readAllStandardError());
        else
            FMeasured[palette] = parts;
        return;
    }
    const QPalette before = QApplication::palette();
    QStyle *style = nullptr;
    if (palette == "dunkles Fusion") {
        style = QStyleFactory::create("Fusion");
        QApplication::setStyle(style);
        QApplication::setPalette(DarkFusion());
    }
    FMeasured[palette] = MeasureWindow();
    if (style) {
        QApplication::setPalette(before);
        QApplication::setStyle(QStyleFactory::create("Fusion"));
    }
}

void TestThemes::contrast_data()
{
    QTest::addColumn<QString>("palette");
    QTest::addColumn<QString>("part");
    for (const char *palette : {"hell", "dunkles Fusion", "Adwaita:dark"})
        for (const char *part : {"Jahresfeld", "Monatsname", "Liste", "Liste, gewählter Eintrag", "Uhr", "Monatsblatt"})
            QTest::addRow("%s: %s", palette, part) << QString::fromUtf8(palette) << QString::fromUtf8(part);
}

void TestThemes::contrast()
{
    QFETCH(QString, palette);
    QFETCH(QString, part);
    Measure(palette);
    QVERIFY2(!FFailure.contains(palette), qPrintable(FFailure.value(palette)));
    double ratio = 0;
    bool found = false;
    for (const auto &[name, value] : FMeasured.value(palette))
        if (name == part) {
            ratio = value;
            found = true;
        }
    QVERIFY2(found, "the part was not measured");
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 : 1").arg(ratio, 0, 'f', 2)));
}

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--measure") == 0) {
        QApplication app(argc, argv);
        std::printf("Fensterfarbe\t%d\n", QApplication::palette().color(QPalette::Window).lightness());
        for (const auto &[name, value] : MeasureWindow())
            std::printf("%s\t%.3f\n", name.toUtf8().constData(), value);
        return 0;
    }
    QApplication app(argc, argv);
    TestThemes test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_themes.moc"
