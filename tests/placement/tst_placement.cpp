// Where each window and box of the program opens on the screens users have, at 100, 150 and
// 200 %: Qt's own placement on a private X server with QT_SCALE_FACTOR, a panel's 40 pixels
// less in the work area. Every one must open inside the work area with its frame, or, where
// its least size is larger, with its title bar and left edge on the screen; the main window,
// the print preview and the update box scroll or shrink, so they always fit.

#include "app/mainwindow.h"
#include "dialogs/editholidaydialog.h"
#include "dialogs/localitydialog.h"
#include "dialogs/randdialog.h"
#include "messages/messagedialogs.h"
#include "platform/datetime.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "../common/xserver.h"

#include <cstdio>

namespace {

// The frame a window manager draws around a window, in logical pixels: the program assumes
// the same where it is not told (the private server has no window manager).
const QMargins Frame(4, 30, 4, 4);

const char *const Windows[] = {"Hauptfenster", "Einstellungen", "Termin", "Weltzeit", "Datumsrechner", "Ränder",
                               "Orte", "Druckvorschau", "Über", "Feiertage aktualisiert"};

void Report(const QString &name, const QWidget *w)
{
    const QRect g = w->geometry();
    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
    const QRect work = w->screen()->availableGeometry();
    std::printf("%s\t%d %d %d %d\t%d %d\t%d %d %d %d\n", name.toUtf8().constData(), g.x(), g.y(), g.width(), g.height(),
                least.width(), least.height(), work.x(), work.y(), work.width(), work.height());
    std::fflush(stdout);
}

// Runs open(), which shows a modal window; once it has been up for a while its place is
// reported and it is closed.
void WhileModal(const QString &name, const std::function<void()> &open)
{
    int ticks = 0;
    QTimer timer;
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || ++ticks < 4)
            return;
        Report(name, modal);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
    timer.start();
    open();
}

// The program's windows opened one after the other, as the user opens them.
int Place()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("tarnevik.ini");
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write("[Config]\nOptions=28\nLocation=Berlin\nLatitidue=52,52\nLongitude=13,4\nTimeZone=1\nDaylightSaving=1\n");
    f.close();
    dt::SetClock([] { return dt::EncodeDate(2026, 5, 15) + 0.5; });
    TfrmTarnevik window({"-ini:" + ini});
    window.ShowForm();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QTest::qWait(300);
    Report("Hauptfenster", &window);
    WhileModal("Einstellungen", [&] { window.btnSettingsClick(); });
    WhileModal("Termin", [&] {
        TEditHolidayDialog d(&window);
        QString name;
        d.Execute(window.HolidayCalendar(), name);
    });
    WhileModal("Weltzeit", [&] { window.btnTimeClick(); });
    WhileModal("Datumsrechner", [&] { window.btnCalcClick(); });
    WhileModal("Ränder", [&] {
        TRandDialog d(&window);
        QRect r(100, 100, 100, 100);
        d.Execute(NoPosition, QString(), r);
    });
    WhileModal("Orte", [&] {
        TLocalityDialog d(&window);
        QString name = "Berlin";
        double lat = 52.52, lon = 13.4;
        d.Execute("Ort", "Ort wählen", name, lat, lon);
    });
    WhileModal("Druckvorschau", [&] { window.btnPrintClick(); });
    WhileModal("Über", [&] { window.btnInfoClick(); });
    // The box after an update of the shipped rules, with a long list of changes.
    QStringList changes;
    for (int i = 1; i <= 90; ++i)
        changes << QStringLiteral("Neuer Feiertag Nummer %1 (BY, BW)").arg(i);
    WhileModal("Feiertage aktualisiert", [&] { InfoDialog("Feiertage aktualisiert", changes.join(u'\n')); });
    dt::SetClock({});
    return 0;
}

struct TPlaced {
    QRect Geometry;
    QSize Least;
    QRect Work;
};

}  // namespace

class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void insideWorkArea_data();
    void insideWorkArea();

private:
    // One run of the program's windows per screen and scale.
    QHash<QString, QHash<QString, TPlaced>> FRuns;
    QHash<QString, QString> FFailure;
    void Run(QSize screen, double scale);
};

void TestPlacement::Run(QSize screen, double scale)
{
    const QString key = QStringLiteral("%1x%2@%3").arg(screen.width()).arg(screen.height()).arg(scale);
    if (FRuns.contains(key) || FFailure.contains(key))
        return;
    TPrivateXServer x;
    x.Start(screen, true);
    // The work area as a panel at the bottom leaves it, where Qt reads it (a window manager
    // that names it among what it supports).
    x.Run({"xprop", "-root", "-format", "_NET_SUPPORTED", "32a", "-set", "_NET_SUPPORTED", "_NET_WORKAREA"});
    x.Run({"xprop", "-root", "-format", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
           QStringLiteral("0, 0, %1, %2").arg(screen.width()).arg(screen.height() - 40)});
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x.Display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QT_SCALE_FACTOR", QString::number(scale));
    env.insert("HOME", QDir::tempPath());
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORMTHEME");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--place"});
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        FFailure[key] = "the windows did not all open and close in time";
        return;
    }
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QHash<QString, TPlaced> placed;
    const auto numbers = [](const QString &s) {
        QList<int> r;
        for (const QString &n : s.split(u' ', Qt::SkipEmptyParts))
            r << n.toInt();
        return r;
    };
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        if (f.size() != 4)
            continue;
        const QList<int> g = numbers(f[1]), l = numbers(f[2]), w = numbers(f[3]);
        if (g.size() == 4 && l.size() == 2 && w.size() == 4)
            placed[f[0]] = {QRect(g[0], g[1], g[2], g[3]), QSize(l[0], l[1]), QRect(w[0], w[1], w[2], w[3])};
    }
    FRuns[key] = placed;
    if (placed.size() != int(std::size(Windows)))
        FFailure[key] = "not every window opened: " + out + QString::fromUtf8(child.readAllStandardError());
}

void TestPlacement::insideWorkArea_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("window");
    for (const QSize screen : {QSize(1920, 1080), QSize(1280, 1024)})
        for (const double scale : {1.0, 1.5, 2.0})
            for (const char *window : Windows)
                QTest::addRow("%dx%d at %d %%: %s", screen.width(), screen.height(), int(scale * 100), window)
                    << screen << scale << QString::fromUtf8(window);
}

void TestPlacement::insideWorkArea()
{
    QFETCH(QSize, screen);
    QFETCH(double, scale);
    QFETCH(QString, window);
    Run(screen, scale);
    const QString key = QStringLiteral("%1x%2@%3").arg(screen.width()).arg(screen.height()).arg(scale);
    QVERIFY2(FRuns.value(key).contains(window), qPrintable(FFailure.value(key, "not opened")));
    const TPlaced p = FRuns.value(key).value(window);
    // The work area: the screen in logical pixels less the panel.
    QCOMPARE(p.Work, QRect(0, 0, qRound(screen.width() / scale), qRound((screen.height() - 40) / scale)));
    // A window manager puts the frame where the program placed the window; here, without
    // one, the window itself is there.
    const QRect outer(p.Geometry.topLeft(), p.Geometry.size().grownBy(Frame));
    const QString where = QStringLiteral("%1,%2 %3x%4 (least %5x%6) in %7x%8")
                              .arg(outer.x()).arg(outer.y()).arg(outer.width()).arg(outer.height())
                              .arg(p.Least.width() + Frame.left() + Frame.right())
                              .arg(p.Least.height() + Frame.top() + Frame.bottom())
                              .arg(p.Work.width()).arg(p.Work.height());
    const QSize least = p.Least.grownBy(Frame);
    // These scroll or shrink: they fit at every scale.
    const bool shrinks = window == "Hauptfenster" || window == "Druckvorschau" || window == "Feiertage aktualisiert";
    if (shrinks || (least.width() <= p.Work.width() && least.height() <= p.Work.height())) {
        QVERIFY2(p.Work.contains(outer), qPrintable(where));
    } else {
        // Too large even at its least: the title bar and the left edge stay reachable.
        QVERIFY2(outer.top() >= p.Work.top() && outer.left() >= p.Work.left(), qPrintable(where));
    }
}

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--place") == 0) {
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return Place();
    }
    QApplication app(argc, argv);
    TestPlacement test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_placement.moc"
