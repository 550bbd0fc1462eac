// The settings dialog as a user drives it: the real program under a private X server, keys
// and clicks from xdotool, the screen read back as a picture.

#include <QDate>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "../common/programs.h"
#include "../common/xserver.h"

namespace {

// Places on the main window, which sits at the screen's corner (no window manager runs).
const QPoint SettingsButton(583, 383);
const QPoint ExitButton(583, 483);
const QPoint QuarterBack(583, 118);
const QPoint QuarterForward(583, 188);
// The middle column's grids; August is one of them once the view starts in April or July.
const QRect UpperMiddleGrid(192, 86, 180, 145);
const QRect LowerMiddleGrid(192, 256, 180, 145);
// The cell colour of a public holiday in the grids.
const QRgb HolidayBack = qRgb(255, 208, 135);
// Today for the program: in the last quarter, so that August is one step back.
const QDate Today(2026, 11, 20);

}  // namespace

class TestSettingsFlow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void federalStateColoursAugust();
    void placeFromList();
    void icsHandedToRunningWindow();
    void addressHandedToRunningWindowSubscribes();

private:
    // With args a second start that hands them on; false (the test failed) when the program
    // does not start or the main window does not come.
    bool Start(QProcess &app, const QStringList &args = {});
    QString WaitFor(const QString &title);
    void WaitGone(const QString &title);
    // Until the window's picture differs from before and has settled.
    bool WaitChanged(const QString &window, const QImage &before);
    void Click(const QPoint &p);
    void Keys(const QStringList &keys);
    QImage Screen();
    // Shows a half year holding August; returns August's grid.
    QRect ShowAugust();
    int HolidayPixels(const QRect &r);
    void Exit(QProcess &app);

    TPrivateXServer FX;
    std::unique_ptr<QTemporaryDir> FHome;
    const QProcess *FApp = nullptr;  // the program the waits watch
};

void TestSettingsFlow::initTestCase()
{
    FX.Start();
}

void TestSettingsFlow::cleanupTestCase()
{
    FX.Stop();
}

void TestSettingsFlow::init()
{
    FHome = std::make_unique<QTemporaryDir>();
    QDir home(FHome->path());
    home.mkpath("run");
    home.mkpath("config");
    QFile::setPermissions(home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // At the screen's corner, with the sun and moon panel.
    QFile ini(home.filePath("config/tarnevik.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Config]\nTop=0\nLeft=0\nOptions=16\n");
}

bool TestSettingsFlow::Start(QProcess &app, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", FHome->path());
    env.insert("XDG_CONFIG_HOME", FHome->filePath("config"));
    env.insert("XDG_RUNTIME_DIR", FHome->filePath("run"));
    env.insert("XDG_CACHE_HOME", FHome->filePath("cache"));
    env.insert("DISPLAY", FX.Display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("QT_SCALE_FACTOR");
    PinToday(env, Today);
    app.setProcessEnvironment(env);
    app.start(Bin("tarnevik"), args);
    if (!app.waitForStarted(10000)) {
        QTest::qFail("the program did not start", __FILE__, __LINE__);
        return false;
    }
    if (!args.isEmpty())
        return true;
    FApp = &app;
    if (WaitFor("^Tarnevik$").isEmpty()) {
        Screen().save(QDir::temp().filePath("tarnevik-settingsflow-start.png"));
        QTest::qFail(app.state() == QProcess::Running ? "no main window, and the program sits idle"
                                                      : "the program ended without a main window",
                     __FILE__, __LINE__);
        return false;
    }
    return true;
}

QString TestSettingsFlow::WaitFor(const QString &title)
{
    QString id;
    // As long as the program works on it: a first start among the other window tests can take
    // a minute on a loaded machine, a program that hangs or has ended fails at once.
    if (!FX.WaitWhileBusy([&] { return !(id = FX.FindWindow(title)).isEmpty(); }, *FApp))
        return id;
    FX.Xdotool({"windowfocus", "--sync", id});
    if (!FX.WaitSettled(id))
        qWarning("%s keeps repainting", qPrintable(title));
    return id;
}

// Until the window is gone and what it uncovers has been painted.
void TestSettingsFlow::WaitGone(const QString &title)
{
    if (!FX.WaitWhileBusy([&] { return FX.FindWindow(title).isEmpty(); }, *FApp))
        qWarning("%s is still open", qPrintable(title));
    if (!FX.WaitSettled("root"))
        qWarning("the screen keeps repainting");
}

bool TestSettingsFlow::WaitChanged(const QString &window, const QImage &before)
{
    const bool changed = FX.WaitWhileBusy(
        [&] {
            const QImage now = FX.Grab(window);
            return !now.isNull() && now != before;
        },
        *FApp);
    return changed && FX.WaitSettled(window);
}

// What a click brings is waited for by the caller: a window, a repaint, the program's end.
void TestSettingsFlow::Click(const QPoint &p)
{
    FX.Xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
}

// The keys go to the focused window in order, each handled before the next; the caller
// waits for what the last one brings.
void TestSettingsFlow::Keys(const QStringList &keys)
{
    FX.Xdotool(QStringList{"key", "--delay", "80"} + keys);
}

QImage TestSettingsFlow::Screen()
{
    const QString file = FHome->filePath("screen.png");
    QFile::remove(file);
    FX.Run({"import", "-window", "root", file});
    return QImage(file);
}

QRect TestSettingsFlow::ShowAugust()
{
    // The window opens on today's quarter; from there one step at most.
    const int quarterStart = (Today.month() - 1) / 3 * 3 + 1;
    if (quarterStart == 10 || quarterStart == 1) {
        const QImage before = Screen();
        Click(quarterStart == 10 ? QuarterBack : QuarterForward);
        if (!WaitChanged("root", before))
            qWarning("the quarter step did not show");
    }
    const int shown = quarterStart == 10 ? 7 : quarterStart == 1 ? 4 : quarterStart;
    return shown == 7 ? UpperMiddleGrid : LowerMiddleGrid;
}

int TestSettingsFlow::HolidayPixels(const QRect &r)
{
    const QImage img = Screen();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (HolidayBack & 0xFFFFFF))
                ++n;
    return n;
}

void TestSettingsFlow::Exit(QProcess &app)
{
    Click(ExitButton);
    // Saving may take long on a loaded machine; a program that sits idle will not end.
    FX.WaitWhileBusy([&] { return app.state() == QProcess::NotRunning; }, app);
    if (app.state() != QProcess::NotRunning && !app.waitForFinished(1000)) {
        Screen().save(QDir::temp().filePath("tarnevik-settingsflow-exit.png"));
        app.kill();
        app.waitForFinished(5000);
        QFAIL("the exit button did not end the program");
    }
    QCOMPARE(app.exitCode(), 0);
}

void TestSettingsFlow::federalStateColoursAugust()
{
    QProcess app;
    if (!Start(app))
        return;
    QCOMPARE(HolidayPixels(ShowAugust()), 0);  // no holiday in August without a state

    Click(SettingsButton);
    QVERIFY(!WaitFor("^Kalender-Einstellungen$").isEmpty());
    // Saarland keeps 15 August statewide (Bavaria in its mainly Catholic communities).
    Keys({"alt+b", "S", "a", "a", "r", "Return"});
    WaitGone("^Kalender-Einstellungen$");
    const QRect august = ShowAugust();
    const int coloured = HolidayPixels(august);
    // One day cell: Mariä Himmelfahrt, 15 August.
    QVERIFY2(coloured > 100, qPrintable(QString::number(coloured)));
    Exit(app);
    QVERIFY(ReadText(FHome->filePath("config/tarnevik.ini")).contains(QString::fromUtf8("Name=Mariä Himmelfahrt (SL)\nActive=1")));

    QProcess again;
    if (!Start(again))
        return;
    QCOMPARE(HolidayPixels(ShowAugust()), coloured);
    Exit(again);
}

void TestSettingsFlow::placeFromList()
{
    QProcess app;
    if (!Start(app))
        return;
    Click(SettingsButton);
    QVERIFY(!WaitFor("^Kalender-Einstellungen$").isEmpty());
    Keys({"alt+g"});      // the page "Grundeinstellungen"
    Keys({"alt+o"});      // "Ort auswählen"
    QVERIFY(!WaitFor(QString::fromUtf8("^Verfügbare Orte$")).isEmpty());
    const QString places = FX.FindWindow(QString::fromUtf8("^Verfügbare Orte$"));
    const QImage untyped = FX.Grab(places);
    FX.Xdotool({"type", "--delay", "60", "Flensburg"});
    QVERIFY2(WaitChanged(places, untyped), "the typed name did not show in the place list");
    Keys({"Return"});
    WaitGone(QString::fromUtf8("^Verfügbare Orte$"));
    Keys({"Return"});
    WaitGone("^Kalender-Einstellungen$");
    Exit(app);

    const QString ini = ReadText(FHome->filePath("config/tarnevik.ini"));
    QVERIFY2(ini.contains("Location=Flensburg\n"), qPrintable(ini));
    // Flensburg's line of the shipped place list.
    const QString list = ReadText(QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/D-Orte.dat"));
    const QString line = list.section(u'\n', list.left(list.indexOf("\nFlensburg,")).count(u'\n') + 1).section(u'\n', 0, 0);
    QVERIFY2(line.startsWith("Flensburg,"), qPrintable(line));
    const double lat = line.section(u',', 1, 1).toDouble();
    const double lon = line.section(u',', 2, 2).toDouble();
    const auto iniValue = [&](const QString &key) {
        const int at = ini.indexOf(u'\n' + key + u'=');
        return ini.mid(at + key.size() + 2).section(u'\n', 0, 0).replace(u',', u'.').toDouble();
    };
    QCOMPARE(iniValue("Latitidue"), lat);
    QCOMPARE(iniValue("Longitude"), lon);
}

// A file manager's "open with" starts the program a second time with the file: the running
// window asks the group, imports, tells what came, and shows the entries.
void TestSettingsFlow::icsHandedToRunningWindow()
{
    QProcess app;
    if (!Start(app))
        return;
    const QString file = QStringLiteral(TARNEVIK_SOURCE_DIR "/tests/icalimport/data/schulferien.ics");
    QProcess second;
    QVERIFY(Start(second, {file}));
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 0);
    const QString ask = WaitFor("^iCalendar-Datei importieren$");
    QVERIFY(!ask.isEmpty());
    FX.Grab(ask).save(QDir::temp().filePath("tarnevik-ics-group.png"));
    FX.Xdotool({"windowactivate", "--sync", ask});
    Keys({"Down", "Return"});  // "Privater Termin", the one after the preset "Sonstiger Termin"
    const QString told = WaitFor("^iCalendar-Datei importiert$");
    QVERIFY(!told.isEmpty());
    FX.Grab(told).save(QDir::temp().filePath("tarnevik-ics-report.png"));
    FX.Xdotool({"windowactivate", "--sync", told});
    Keys({"Return"});
    WaitGone("^iCalendar-Datei importiert$");
    Exit(app);
    const QString ini = ReadText(FHome->filePath("config/tarnevik.ini"));
    QVERIFY2(ini.contains("Name=Herbstferien\nActive=1\nView=3\nType=0\nMult=4\nDay=2587\nFromYear=2025\nToYear=2025\n"),
             qPrintable(ini));
    QCOMPARE(ini.count("Uid="), 5);
}

// A link opened from a browser starts the program with the address: the running window asks
// the subscription's name, loads it from the server (Python's http.server on 127.0.0.1) and
// keeps it in the INI file, its events in the cache.
void TestSettingsFlow::addressHandedToRunningWindowSubscribes()
{
    QProcess server;
    server.setProgram("/usr/bin/python3");
    server.setArguments({"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory",
                         QStringLiteral(TARNEVIK_SOURCE_DIR "/tests/icalimport/data")});
    server.start();
    QVERIFY(server.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 20000);
    const QString port = QString::fromLatin1(server.readLine()).section(QStringLiteral("port "), 1).section(u' ', 0, 0);
    QVERIFY(!port.isEmpty());
    const QString url = QStringLiteral("http://127.0.0.1:%1/schulferien.ics").arg(port);
    QProcess app;
    Start(app);
    QProcess second;
    Start(second, {url});
    QVERIFY(second.waitForFinished(20000));
    const QString ask = WaitFor("^Kalender abonnieren$");
    QVERIFY(!ask.isEmpty());
    FX.Xdotool({"windowactivate", "--sync", ask});
    Keys({"ctrl+a"});
    FX.Xdotool({"type", "--delay", "40", "Ferien"});
    Keys({"Return"});
    const QString told = WaitFor("^Kalender abonniert$");
    QVERIFY(!told.isEmpty());
    FX.Xdotool({"windowactivate", "--sync", told});
    Keys({"Return"});
    WaitGone("^Kalender abonniert$");
    Exit(app);
    server.terminate();
    server.waitForFinished(5000);
    const QString ini = ReadText(FHome->filePath("config/tarnevik.ini"));
    QVERIFY2(ini.contains("[Subscription000]\nName=Ferien\nUrl=" + url + "\nActive=1\n"), qPrintable(ini));
    QVERIFY2(!ini.contains("Herbstferien"), "the subscription's events are not among the rules");
    QVERIFY(!QDir(FHome->filePath("cache/tarnevik/abos")).entryList({"*.ics"}).isEmpty());
}

QTEST_MAIN(TestSettingsFlow)
#include "tst_settingsflow.moc"
