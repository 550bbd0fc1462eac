// Starts the real programs: the command-line tool, and the window under a private X server.

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "../common/programs.h"
#include "../common/xserver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cliLists2026();
    void cliShowsControlCharactersVisibly();
    void cliAstronomy();
    void cliRejectsBadInput_data();
    void cliRejectsBadInput();
    void cliChecksPlaceFromIniFile();
    void cliRefusesIniFileThatIsNoRegularFile();
    void cliZoneOutsideItsRangeTakesDefault();
    void cliLoadsQtCoreOnly();
    void cliPrintsThroughItsHelper();
    void cliIniFileNamedMustBeReadable_data();
    void cliIniFileNamedMustBeReadable();
    void cliMessagesHaveGermanReasons();
    void helpAndVersion_data();
    void helpAndVersion();
    void windowWithoutDisplay_data();
    void windowWithoutDisplay();
    void windowSecondInstanceAndExit();
    void firstStartTakesTheSystemZone_data();
    void firstStartTakesTheSystemZone();
    void olderIniKeepsItsTimes_data();
    void olderIniKeepsItsTimes();
    void terminationSaves();
    void terminationWithFailingSaveKeepsRecovery();
    void terminationSavesWhileDialogIsOpen_data();
    void terminationSavesWhileDialogIsOpen();
    void keyboardWalksFromToday();

private:
    QProcessEnvironment Env(const QTemporaryDir &home) const;
    QString WaitForWindow(QProcess &app);

    TPrivateXServer FX;
};

namespace {

// The number of rules the shipped file holds.
int ShippedCount()
{
    const QString text = ReadText(qEnvironmentVariable("TARNEVIK_BIN_DIR") + "/Holidays.ini");
    const QRegularExpression count("\\[Holidays\\]\\nCount=(\\d+)");
    return count.match(text).captured(1).toInt();
}

}  // namespace

void TestStartup::initTestCase()
{
    FX.Start();
}

void TestStartup::cleanupTestCase()
{
    FX.Stop();
}

QProcessEnvironment TestStartup::Env(const QTemporaryDir &home) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.remove("XDG_CONFIG_HOME");
    QDir(home.path()).mkpath("run");
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    env.insert("DISPLAY", FX.Display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

QString TestStartup::WaitForWindow(QProcess &app)
{
    app.waitForStarted(10000);
    // Generous: a loaded machine or a sanitizer build starts the window slowly.
    return FX.WaitForWindow("^Tarnevik$", app, 90000);
}

void TestStartup::cliLists2026()
{
    QTemporaryDir home;
    QProcess p;
    p.setProcessEnvironment(Env(home));
    p.start(Bin("tarnevik-cli"), {"termine", "2026"});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.contains("Neujahr:  1.1."));
    QVERIFY(lines.contains("Karfreitag:  3.4."));
    QVERIFY(lines.contains(QString::fromUtf8("Gründonnerstag:  2.4.")));
    QVERIFY(lines.contains("Heiligabend:  24.12."));
    QVERIFY(lines.indexOf("Karfreitag:  3.4.") < lines.indexOf("Heiligabend:  24.12."));
    // Switched-off holidays of single states are not listed.
    QVERIFY(!lines.join(u'\n').contains("Fronleichnam"));

    // One state's holidays switched on, the other states' off; other rules as read.
    const auto withState = [&](const QString &code) {
        p.start(Bin("tarnevik-cli"), {"termine", "2026", "--land", code});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    };
    const QStringList bavaria = withState("BY");
    QCOMPARE(p.exitCode(), 0);
    // The list names them without the state codes, which only the settings dialog shows.
    // 15 August is kept by most of Bavaria's communities, and named as theirs.
    for (const char *line : {"Heilige Drei Könige:  6.1.", "Fronleichnam:  4.6.", "Allerheiligen:  1.11.",
                             "Mariä Himmelfahrt (Orte in BY):  15.8."})
        QVERIFY2(bavaria.contains(QString::fromUtf8(line)), line);
    const QString bavariaText = bavaria.join(u'\n');
    QCOMPARE(bavariaText.count(QString::fromUtf8("Mariä Himmelfahrt")), 1);
    QVERIFY(!bavariaText.contains("Reformationstag") && !bavariaText.contains("Frauentag"));
    QVERIFY(!bavariaText.contains("Augsburger Friedensfest"));  // a town's holiday, no state's
    QVERIFY(bavaria.contains("Neujahr:  1.1."));
    const QStringList saxony = withState("sn");
    QVERIFY(saxony.contains(QString::fromUtf8("Buß- und Bettag:  18.11.")));
    QVERIFY(!saxony.join(u'\n').contains("Fronleichnam"));

    // The user's rules replace the shipped ones.
    const QString ini = home.filePath("eigen.ini");
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Holidays]\nCount=1\n[Holiday000]\nName=Ferien\nActive=1\nView=3\nType=0\nMult=2\nDay=3096\n");
    f.close();
    p.start(Bin("tarnevik-cli"), {"termine", "2026", "--ini", ini});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), QString("Ferien:  24.12.-26.12.\n"));
}

void TestStartup::cliAstronomy()
{
    QTemporaryDir home;
    const auto run = [&](const QStringList &args) {
        QProcess p;
        p.setProcessEnvironment(Env(home));
        p.start(Bin("tarnevik-cli"), args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    };
    const QStringList berlin = {"--breite", "52.52", "--laenge", "13.40", "--zone", "1", "--sommerzeit", "ja"};
    const QStringList tag = run(QStringList{"tag", "21.06.2024"} + berlin);
    QCOMPARE(tag.size(), 4);
    QCOMPARE(tag[0], QString("Sonne: A: 04:43 - H: 13:08 - U: 21:33"));
    QVERIFY(tag[1].startsWith("Mond: "));
    QVERIFY(tag[2].startsWith("Mondphase: "));
    QCOMPARE(tag[3], QString("Sternzeichen: Krebs"));
    QCOMPARE(run(QStringList{"tag", "2024-06-21"} + berlin), tag);

    const QStringList all = run(QStringList{"tag", "21.06.2024", "--alle"} + berlin);
    QVERIFY(all.contains("Sonnenaufgang=04:43"));
    QVERIFY(all.contains("Zone=2 h"));
    QVERIFY(all.contains("Breite=52.52°"));
    QVERIFY(all.contains("Zeitpunkt=21.06.2024 12:00"));
    QVERIFY(all.contains("SonneSternzeichen=Krebs"));
    QVERIFY(all.contains("Mondphase=Vollmond"));
    // The age in days since the new moon of 6 June 2024, 12:38 UT (PyEphem, Debian's
    // python3-ephem: 14.89 days at 10:00 UT), not the elongation in degrees.
    QVERIFY(all.contains("MondAlter=14.9 d"));
    QCOMPARE(all.size(), 43);
    // Each kind of value in one form, with its unit.
    const QList<QPair<QRegularExpression, QStringList>> kinds = {
        {QRegularExpression("^-?\\d+\\.\\d\\d°$"), {"Breite", "Laenge", "SonneLaenge", "SonneDeklination", "SonneAzimut",
                                                "SonneHoehe", "MondLaenge", "MondBreite", "MondDeklination", "MondAzimut",
                                                "MondHoehe"}},
        {QRegularExpression("^\\d+\\.\\d\\d′$"), {"SonneDurchmesser", "MondDurchmesser"}},
        {QRegularExpression("^\\d+ km$"), {"SonneAbstand", "SonneAbstandOrt", "MondAbstand", "MondAbstandOrt"}},
        {QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$"), {"SternzeitGreenwich", "SternzeitOrt", "SonneRektaszension",
                                                    "MondRektaszension"}},
        {QRegularExpression("^(\\d\\d:\\d\\d|--:--)$"), {"Sonnenaufgang", "Sonnenuntergang", "Mondaufgang", "Monduntergang",
                                                     "AstronomischeDaemmerungMorgens", "NautischeDaemmerungAbends"}},
        {QRegularExpression("^-?\\d+\\.\\d s$"), {"DeltaT"}},
        {QRegularExpression("^-?\\d+\\.\\d\\d min$"), {"Zeitgleichung"}},
        {QRegularExpression("^\\d+\\.\\d %$"), {"MondBeleuchtung"}},
        {QRegularExpression("^\\d+\\.\\d{5}$"), {"JulianischesDatum"}},
    };
    QHash<QString, QString> values;
    for (const QString &l : all)
        values.insert(l.section(u'=', 0, 0), l.section(u'=', 1));
    for (const auto &[form, keys] : kinds)
        for (const QString &key : keys)
            QVERIFY2(form.match(values.value(key)).hasMatch(), qPrintable(key + u'=' + values.value(key)));
    // German keys only: none of the astronomy's English field names.
    const QRegularExpression english("^(Sun|Moon|Civil|Nautical|Astro(Dawn|Dusk)|Latitude|Longitude|DateTime|JD|GMST|LMST|Equation)");
    for (const QString &l : all)
        QVERIFY2(!english.match(l).hasMatch(), qPrintable(l));

    const QStringList phases = run({"mondphasen", "2024"});
    QCOMPARE(phases.size(), 50);
    const QRegularExpression phaseLine("^\\d\\d\\.\\d\\d\\.2024 \\d\\d:\\d\\d (Neumond|Zunehmender Halbmond|Vollmond|Abnehmender Halbmond)$");
    for (const QString &l : phases)
        QVERIFY2(phaseLine.match(l).hasMatch(), qPrintable(l));

    const QStringList seasons = run(QStringList{"jahreszeiten", "2024"} + berlin);
    QCOMPARE(seasons.size(), 4);
    QVERIFY(seasons[0].startsWith(QString::fromUtf8("Frühlingsanfang: 20.03.2024 ")));
    QVERIFY(seasons[3].startsWith("Winteranfang: 21.12.2024 "));

    const QStringList almanac = run(QStringList{"almanach", "2024"} + berlin);
    QCOMPARE(almanac.size(), 366);
    const QRegularExpression dayLine("^\\d\\d\\.\\d\\d\\.2024( (\\d\\d:\\d\\d|--:--)){6} \\S.*$");
    for (const QString &l : almanac)
        QVERIFY2(dayLine.match(l).hasMatch(), qPrintable(l));
    QVERIFY(almanac[172].startsWith("21.06.2024 04:43 13:08 21:33 "));
}

void TestStartup::cliRejectsBadInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addRow("no command") << QStringList{};
    QTest::addRow("unknown command") << QStringList{"kalender"};
    QTest::addRow("year 0") << QStringList{"termine", "0"};
    QTest::addRow("year 10000") << QStringList{"termine", "10000"};
    QTest::addRow("year text") << QStringList{"termine", "zwei"};
    QTest::addRow("unknown option") << QStringList{"termine", "2026", "--farbe", "rot"};
    QTest::addRow("option without value") << QStringList{"termine", "2026", "--ini"};
    QTest::addRow("missing year") << QStringList{"termine"};
    QTest::addRow("bad date") << QStringList{"tag", "31.4.2024"};
    QTest::addRow("date text") << QStringList{"tag", "morgen"};
    QTest::addRow("latitude 91") << QStringList{"tag", "1.1.2024", "--breite", "91"};
    QTest::addRow("longitude -181") << QStringList{"tag", "1.1.2024", "--laenge", "-181"};
    QTest::addRow("zone 15") << QStringList{"almanach", "2024", "--zone", "15"};
    QTest::addRow("zone -13") << QStringList{"jahreszeiten", "2024", "--zone", "-13"};
    QTest::addRow("summer time maybe") << QStringList{"mondphasen", "2024", "--sommerzeit", "vielleicht"};
    QTest::addRow("moon year 0") << QStringList{"mondphasen", "0"};
    QTest::addRow("unknown state") << QStringList{"termine", "2026", "--land", "XX"};
    QTest::addRow("state name instead of code") << QStringList{"termine", "2026", "--land", "Bayern"};
    QTest::addRow("state without value") << QStringList{"termine", "2026", "--land"};
    QTest::addRow("missing INI file") << QStringList{"tag", "1.1.2026", "--ini", "/nonexistent/tarnevik.ini"};
    QTest::addRow("missing INI file first") << QStringList{"termine", "--ini", "/nonexistent/tarnevik.ini", "2026"};
}

void TestStartup::cliRejectsBadInput()
{
    QFETCH(QStringList, args);
    QTemporaryDir home;
    QProcess p;
    p.setProcessEnvironment(Env(home));
    p.start(Bin("tarnevik-cli"), args);
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(p.readAllStandardOutput().isEmpty());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The message and one line pointing to --help, not the whole usage under it.
    const QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[1].startsWith("Aufruf: tarnevik-cli") && lines[1].contains("tarnevik-cli --help"), qPrintable(err));
}

void TestStartup::cliShowsControlCharactersVisibly()
{
    // Names of an imported file that would set the terminal's title, clear it, ring its bell or
    // start a C1 control sequence.
    QTemporaryDir home;
    const QString ini = home.filePath("steuer.ini");
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Holidays]\nCount=3\n"
                "[Holiday000]\nName=Titel\x1b]0;gehackt\x07" "Ende\nActive=1\nView=3\nType=0\nDay=257\n"
                "[Holiday001]\nName=Leer\x1b[2J\x7f\nActive=1\nView=3\nType=0\nDay=258\n"
                "[Holiday002]\nName=C1\xc2\x9b" "6n\nActive=1\nView=3\nType=0\nDay=259\n");
    }
    QProcess p;
    p.setProcessEnvironment(Env(home));
    const auto run = [&](const QStringList &args) {
        p.start(Bin("tarnevik-cli"), args);
        p.waitForFinished(20000);
        return p.readAllStandardOutput() + p.readAllStandardError();
    };
    const auto controls = [](const QByteArray &bytes) {
        QStringList found;
        for (const QChar c : QString::fromUtf8(bytes))
            if ((c < u' ' && c != u'\n') || (c >= QChar(0x7f) && c <= QChar(0x9f)))
                found << QString::number(c.unicode(), 16);
        return found;
    };
    const QByteArray listed = run({"termine", "2026", "--ini", ini});
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(controls(listed), QStringList());
    const QStringList lines = QString::fromUtf8(listed).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.contains(QString::fromUtf8("Titel␛]0;gehackt␇Ende:  1.1.")), qPrintable(lines.join(u'|')));
    QVERIFY2(lines.contains(QString::fromUtf8("Leer␛[2J␡:  2.1.")), qPrintable(lines.join(u'|')));
    QVERIFY2(lines.contains(QString::fromUtf8("C1\uFFFD6n:  3.1.")), qPrintable(lines.join(u'|')));
    // An error message quoting what it was given, too.
    const QByteArray refused = run({"termine", "2026", "--ini", ini, "--land", "\x1b[2J"});
    QCOMPARE(p.exitCode(), 2);
    QCOMPARE(controls(refused), QStringList());
    QVERIFY2(QString::fromUtf8(refused).contains(QString::fromUtf8("Unbekanntes Bundesland: ␛[2J")), refused.constData());
}

void TestStartup::cliChecksPlaceFromIniFile()
{
    QTemporaryDir home;
    const QString ini = home.filePath("ort.ini");
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Config]\nLatitidue=1000\nLongitude=13,4\nTimeZone=99\n");
    f.close();
    const auto run = [&](const QStringList &args, QString *err = nullptr) {
        QProcess p;
        p.setProcessEnvironment(Env(home));
        p.start(Bin("tarnevik-cli"), args + QStringList{"--ini", ini});
        p.waitForFinished(60000);
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    QString err;
    QCOMPARE(run({"jahreszeiten", "2024"}, &err), 2);
    QVERIFY2(err.contains("Die Breite aus der INI-Datei muss eine Zahl von -90 bis 90 sein: 1000"), qPrintable(err));
    QCOMPARE(run({"jahreszeiten", "2024", "--breite", "50"}, &err), 2);
    QVERIFY2(err.contains("Die Zeitzone aus der INI-Datei"), qPrintable(err));
    // Options replace the file's values; the holiday list needs no place.
    QCOMPARE(run({"jahreszeiten", "2024", "--breite", "50", "--zone", "1"}), 0);
    QCOMPARE(run({"termine", "2024"}), 0);
}

void TestStartup::cliRefusesIniFileThatIsNoRegularFile()
{
    QTemporaryDir home;
    const QString fifo = home.filePath("fifo.ini");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QStringList &args : {QStringList{"termine", "2024"}, QStringList{"jahreszeiten", "2024"}}) {
        QProcess p;
        p.setProcessEnvironment(Env(home));
        p.start(Bin("tarnevik-cli"), args + QStringList{"--ini", fifo});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(QString::fromUtf8("Die Datei „%1“ ist keine gewöhnliche Datei").arg(fifo)), qPrintable(err));
    }
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
}

void TestStartup::cliZoneOutsideItsRangeTakesDefault()
{
    // Seasons shown (option 4): a zone at the int limit gives the season dates of zone 1.
    QTemporaryDir home;
    const auto run = [&](const QByteArray &zone) {
        const QString ini = home.filePath("z.ini");
        QFile f(ini);
        f.open(QIODevice::WriteOnly);
        f.write("[Config]\nOptions=4\nTimeZone=" + zone + "\n");
        f.close();
        QProcess p;
        p.setProcessEnvironment(Env(home));
        p.start(Bin("tarnevik-cli"), {"termine", "2024", "--ini", ini});
        p.waitForFinished(60000);
        return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString("exit %1").arg(p.exitCode());
    };
    const QString standard = run("1");
    QVERIFY2(standard.contains(QString::fromUtf8("Frühlingsanfang:  20.3.")), qPrintable(standard));
    QCOMPARE(run("-2147483648"), standard);
    QCOMPARE(run("2147483647"), standard);
}

void TestStartup::cliLoadsQtCoreOnly()
{
    const auto libraries = [](const QString &program) {
        QProcess p;
        p.start("ldd", {Bin(program)});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString cli = libraries("tarnevik-cli");
    QVERIFY2(cli.contains("libQt6Core.so"), qPrintable(cli));
    for (const char *lib : {"libQt6Gui", "libQt6Widgets", "libQt6PrintSupport", "libQt6Network"})
        QVERIFY2(!cli.contains(lib), lib);
    // The printing helper is the one that needs them.
    QVERIFY(libraries("tarnevik-drucken").contains("libQt6Gui.so"));
}

void TestStartup::cliPrintsThroughItsHelper()
{
    QTemporaryDir home;
    const auto run = [&](const QString &program, const QStringList &args, QString *err) {
        QProcess p;
        p.setProcessEnvironment(Env(home));
        p.start(program, args);
        p.waitForFinished(60000);
        *err = QString::fromUtf8(p.readAllStandardError());
        return std::pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()));
    };
    QString err;
    const QString pdf = home.filePath("k.pdf");
    // Output and exit code pass through the helper, for success and for bad input.
    auto [rc, out] = run(Bin("tarnevik-cli"), {"drucken", "2026", "--pdf", pdf, "--layout", "3"}, &err);
    QCOMPARE(rc, 0);
    QCOMPARE(out, QString::fromUtf8("Jahreskalender 2026: 12 Seiten in „%1“\n").arg(pdf));
    QVERIFY(QFileInfo(pdf).size() > 1000);
    std::tie(rc, out) = run(Bin("tarnevik-cli"), {"drucken", "2026", "--pdf", pdf, "--layout", "7"}, &err);
    QCOMPARE(rc, 2);
    QVERIFY(out.isEmpty());
    QVERIFY2(err.contains("Das Layout muss 0, 1, 2 oder 3 sein: 7") && err.contains("Aufruf: tarnevik-cli"), qPrintable(err));

    // A tool without its helper says so, in German, and fails.
    const QString alone = home.filePath("allein");
    QVERIFY(QDir().mkpath(alone));
    QVERIFY(QFile::copy(Bin("tarnevik-cli"), alone + "/tarnevik-cli"));
    std::tie(rc, out) = run(alone + "/tarnevik-cli", {"drucken", "2026", "--pdf", pdf}, &err);
    QCOMPARE(rc, 1);
    QVERIFY2(err.contains(QString::fromUtf8("Das Druckprogramm „tarnevik-drucken“ fehlt")), qPrintable(err));
    std::tie(rc, out) = run(alone + "/tarnevik-cli", {"jahreszeiten", "2026"}, &err);
    QCOMPARE(rc, 0);
}

void TestStartup::cliIniFileNamedMustBeReadable_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("ini");  // relative to the temporary home; "" for the empty name
    QTest::addColumn<QString>("message");
    for (const QStringList &command : {QStringList{"termine", "2026"}, QStringList{"tag", "1.1.2026"},
                                       QStringList{"drucken", "2026", "--pdf", "k.pdf"}}) {
        QTest::addRow("%s empty name", qPrintable(command[0])) << command << "" << "--ini braucht einen Dateinamen";
        QTest::addRow("%s missing", qPrintable(command[0])) << command << "fehlt.ini"
                                                           << QString::fromUtf8("Die INI-Datei „%1/fehlt.ini“ gibt es nicht.");
        QTest::addRow("%s folder", qPrintable(command[0])) << command << "ordner.ini"
                                                          << QString::fromUtf8("„%1/ordner.ini“ ist ein Ordner");
        if (::geteuid() != 0)  // root reads every file
            QTest::addRow("%s unreadable", qPrintable(command[0])) << command << "gesperrt.ini"
                                                                  << QString::fromUtf8("„%1/gesperrt.ini“ kann nicht gelesen werden");
    }
}

void TestStartup::cliIniFileNamedMustBeReadable()
{
    QFETCH(QStringList, args);
    QFETCH(QString, ini);
    QFETCH(QString, message);
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir("ordner.ini"));
    QFile locked(home.filePath("gesperrt.ini"));
    QVERIFY(locked.open(QIODevice::WriteOnly));
    locked.write("[Config]\n");
    locked.close();
    QVERIFY(locked.setPermissions(QFileDevice::WriteOwner));
    QProcess p;
    p.setProcessEnvironment(Env(home));
    p.setWorkingDirectory(home.path());
    p.start(Bin("tarnevik-cli"), args + QStringList{"--ini", ini});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(p.readAllStandardOutput().isEmpty());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(message.contains("%1") ? message.arg(home.path()) : message), qPrintable(err));
    QVERIFY(!QFileInfo::exists(home.filePath("k.pdf")));
    // The file the user meant is left as it was.
    QVERIFY(!QFileInfo::exists(home.filePath("fehlt.ini")) && !QFileInfo::exists(home.path() + ".ini"));
}

void TestStartup::cliMessagesHaveGermanReasons()
{
    // The reasons of a failed write come from Qt; in the C locale they must not be English.
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir("ordner"));
    QProcess p;
    QProcessEnvironment env = Env(home);
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("LANG", "C.UTF-8");
    p.setProcessEnvironment(env);
    for (const QString &target : {home.filePath("ordner"), home.filePath("nirgends/k.pdf")}) {
        p.start(Bin("tarnevik-cli"), {"drucken", "2026", "--pdf", target});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY(p.exitCode() != 0);
        QString err;
        for (const QString &line : QString::fromUtf8(p.readAllStandardError()).split(u'\n'))
            if (line.startsWith("Die Datei"))
                err = line;
        QVERIFY2(err.startsWith(QString::fromUtf8("Die Datei „%1“").arg(target)), qPrintable(err));
        for (const char *english : {"directory", "No such", "denied", "Filename", "Permission", "file"})
            QVERIFY2(!err.contains(english), qPrintable(err));
    }
}

void TestStartup::helpAndVersion_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");  // "help" or "version"
    for (const char *program : {"tarnevik", "tarnevik-cli"}) {
        QTest::addRow("%s --help", program) << program << QStringList{"--help"} << "help";
        QTest::addRow("%s -h", program) << program << QStringList{"-h"} << "help";
        QTest::addRow("%s --version", program) << program << QStringList{"--version"} << "version";
    }
    QTest::addRow("window with its own options") << "tarnevik" << QStringList{"/auto", "--help"} << "help";
    QTest::addRow("command's help") << "tarnevik-cli" << QStringList{"termine", "2026", "--help"} << "help";
    QTest::addRow("command's short help") << "tarnevik-cli" << QStringList{"tag", "-h"} << "help";
}

void TestStartup::windowWithoutDisplay_data()
{
    QTest::addColumn<QString>("display");  // empty: none set
    QTest::addRow("none set") << QString();
    QTest::addRow("one that is not there") << ":4242";
}

void TestStartup::windowWithoutDisplay()
{
    // Started from a text console or a broken session: a German reason and exit code 1, not
    // Qt's English text and an abort.
    QFETCH(QString, display);
    QTemporaryDir home;
    QProcess p;
    QProcessEnvironment env = Env(home);
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start(Bin("tarnevik"), {});
    QVERIFY(p.waitForFinished(20000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(err.startsWith("tarnevik: Keine grafische Sitzung erreichbar"), qPrintable(err));
    QVERIFY2(!err.contains("platform plugin") && !err.contains("could not connect"), qPrintable(err));
    QVERIFY(!QFile::exists(home.filePath(".config/tarnevik.ini")));
}

void TestStartup::helpAndVersion()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    QTemporaryDir home;
    QProcess p;
    QProcessEnvironment env = Env(home);
    // No display: the window must answer without opening one.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.start(Bin(program), args);
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
    if (expected == "version") {
        QVERIFY2(out.startsWith(program + " (Tarnevik) 4.5.3\n"), qPrintable(out));
        QVERIFY2(out.contains("GNU General Public License, Version 3 oder neuer"), qPrintable(out));
        return;
    }
    // Every option and command of the help is in the manual page and the other way round.
    QString page = ReadText(QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/desktop/%1.1").arg(program));
    QVERIFY(!page.isEmpty());
    page.replace("\\-", "-").replace("\\fB", "").replace("\\fR", "").replace("\\fI", "");
    const QRegularExpression option("(?<![\\w-])(--[a-z]+(?![\\w-])|-h(?![\\w-])|/auto(?![\\w-])|/ini:)");
    const auto options = [&](const QString &text) {
        QSet<QString> r;
        for (const auto &m : option.globalMatch(text))
            r.insert(m.captured(1));
        return r;
    };
    QCOMPARE(options(out), options(page));
    QVERIFY(options(out).contains("--help") && options(out).contains("--version") && options(out).contains("-h"));
    if (program == "tarnevik-cli") {
        const QRegularExpression command("^  ([a-z]+) ", QRegularExpression::MultilineOption);
        int n = 0;
        for (const auto &m : command.globalMatch(out)) {
            QVERIFY2(page.contains(".TP\n" + m.captured(1) + " "), qPrintable(m.captured(1)));
            ++n;
        }
        // And the other way round: every command of the page is in the help.
        const qsizetype from = page.indexOf(".SH BEFEHLE");
        const QString section = page.mid(from, page.indexOf("\n.SH ", from + 1) - from);
        const QRegularExpression pageCommand("^\\.TP\n([a-z]+) ", QRegularExpression::MultilineOption);
        int inPage = 0;
        for (const auto &m : pageCommand.globalMatch(section)) {
            QVERIFY2(out.contains("\n  " + m.captured(1) + " "), qPrintable(m.captured(1)));
            ++inPage;
        }
        QCOMPARE(n, inPage);
        QVERIFY(n >= 11);
        // The same word for the star sign as the manual and the output of `tag`.
        QVERIFY2(out.contains("Mondphase und Sternzeichen eines Tages") && !out.contains("Sternbild"), qPrintable(out));
        QVERIFY(page.contains("Mondphase und Sternzeichen eines Tages"));
    }
}

void TestStartup::windowSecondInstanceAndExit()
{
    QTemporaryDir home;
    QProcess app;
    // A German system: the first start takes Berlin with summer time.
    QProcessEnvironment german = Env(home);
    german.insert("TZ", "Europe/Berlin");
    app.setProcessEnvironment(german);
    app.start(Bin("tarnevik"));
    QVERIFY(app.waitForStarted(10000));
    const QString window = WaitForWindow(app);
    QVERIFY2(!window.isEmpty(), "the window did not appear");

    // A second start hands over to the first and ends without a window of its own.
    QProcess second;
    second.setProcessEnvironment(Env(home));
    second.start(Bin("tarnevik"));
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(app.state(), QProcess::Running);
    // The second start has ended, so no window of its own can come later.
    QCOMPARE(FX.Xdotool({"search", "--onlyvisible", "--name", "^Tarnevik$"}).split(u'\n', Qt::SkipEmptyParts),
             QStringList{window});

    // The exit button sits at 560, 460 (46 x 46) in the window.
    FX.Xdotool({"mousemove", "--window", window, "583", "483", "click", "1"});
    QVERIFY(app.waitForFinished(15000));
    QCOMPARE(app.exitCode(), 0);

    const QString ini = ReadText(home.filePath(".config/tarnevik.ini"));
    QVERIFY2(ini.contains("[Config]\nTop=126\nLeft=469\nOptions=0\n"), qPrintable(ini));
    QVERIFY2(ini.contains("Location=Berlin\nLatitidue=52,524\nLongitude=13,411\nTimeZone=1\nDaylightSaving=1\nTimeZoneId=Europe/Berlin\n"), qPrintable(ini));
    QVERIFY(ini.contains("[Holiday000]\nName=Neujahr\nActive=1\nView=1\nType=0\nMult=0\nDay=257\n"));
    QVERIFY(ini.contains(QString::fromUtf8("Name=Buß- und Bettag (SN)")));
    // Every shipped rule, and the data version they come from.
    QVERIFY2(ini.contains(QString("[Holidays]\nCount=%1\nDataVersion=2\n").arg(ShippedCount())), qPrintable(ini.left(200)));
}

void TestStartup::firstStartTakesTheSystemZone_data()
{
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<double>("lat");  // the place taken: the zone's principal city
    QTest::addColumn<double>("lon");
    QTest::addColumn<QString>("rise");  // sunrise and sunset on 3 January 2027 on the zone's
    QTest::addColumn<QString>("set");   // clock: PyEphem 4.1.4 (python3-ephem), 34' horizon, zoneinfo
    // The place list's coordinates where it has the city, else tzdata's zone1970.tab/zone.tab.
    QTest::addRow("Berlin") << QByteArray("Europe/Berlin") << 52.524 << 13.411 << "08:16:50" << "16:04:49";
    QTest::addRow("New York") << QByteArray("America/New_York") << 40.714 << -74.006 << "07:20:11" << "16:40:58";
    QTest::addRow("Tokyo") << QByteArray("Asia/Tokyo") << 35.69 << 139.692 << "06:51:13" << "16:39:46";
    QTest::addRow("London") << QByteArray("Europe/London") << 51.509 << -0.126 << "08:05:52" << "16:04:06";
    QTest::addRow("Vienna") << QByteArray("Europe/Vienna") << 48.208 << 16.372 << "07:45:05" << "16:12:50";
    QTest::addRow("Zurich, not in the list") << QByteArray("Europe/Zurich") << 47.383 << 8.533 << "08:13:06" << "16:47:33";
    QTest::addRow("Sydney, summer time") << QByteArray("Australia/Sydney") << -33.868 << 151.207 << "05:48:49" << "20:09:41";
    QTest::addRow("Reykjavik, far north") << QByteArray("Atlantic/Reykjavik") << 64.15 << -21.85 << "11:17:01" << "15:46:53";
    QTest::addRow("Kolkata, half an hour") << QByteArray("Asia/Kolkata") << 22.563 << 88.363 << "06:17:04" << "17:04:37";
    QTest::addRow("Calcutta, a link") << QByteArray("Asia/Calcutta") << 22.533 << 88.367 << "06:17:00" << "17:04:40";
    QTest::addRow("Los Angeles") << QByteArray("America/Los_Angeles") << 34.052 << -118.244 << "06:58:53" << "16:56:15";
    QTest::addRow("Sao Paulo") << QByteArray("America/Sao_Paulo") << -23.547 << -46.636 << "05:24:32" << "18:57:18";
    QTest::addRow("Cairo") << QByteArray("Africa/Cairo") << 30.063 << 31.25 << "06:51:22" << "17:07:24";
    QTest::addRow("Busingen, a German place on Zurich's clock") << QByteArray("Europe/Busingen") << 47.7 << 8.683
                                                                << "08:13:46" << "16:45:41";
    QTest::addRow("UTC, no city: on its meridian") << QByteArray("UTC") << 50.0 << 0.0 << "07:58:17" << "16:10:40";
}

// Without an INI file the place is the system zone's own city on that zone's clock, so that a
// new user's sunrise is one the place has; with a file, its values (or the stored defaults) hold.
void TestStartup::firstStartTakesTheSystemZone()
{
    QFETCH(QByteArray, tz);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(QString, rise);
    QFETCH(QString, set);
    QTemporaryDir home;
    const auto run = [&](const QStringList &args) {
        QProcess p;
        QProcessEnvironment env = Env(home);
        env.insert("TZ", QString::fromLatin1(tz));
        p.setProcessEnvironment(env);
        p.start(Bin("tarnevik-cli"), args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    QMap<QString, QString> all;
    for (const QString &line : run({"tag", "03.01.2027", "--alle"}).split(u'\n', Qt::SkipEmptyParts))
        all.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    // "52.52°": degrees to two decimals.
    const auto degrees = [&](const char *key) { return all.value(key).remove(u'°').replace(u',', u'.').toDouble(); };
    QVERIFY2(std::abs(degrees("Breite") - lat) < 0.006, qPrintable(all.value("Breite")));
    QVERIFY2(std::abs(degrees("Laenge") - lon) < 0.006, qPrintable(all.value("Laenge")));
    const QString sun = run({"tag", "03.01.2027"}).section(u'\n', 0, 0);
    static const QRegularExpression times(QStringLiteral("^Sonne: A: (\\d\\d:\\d\\d) - H: \\d\\d:\\d\\d - U: (\\d\\d:\\d\\d)$"));
    const QRegularExpressionMatch m = times.match(sun);
    QVERIFY2(m.hasMatch(), qPrintable(sun));
    const auto minutes = [](const QString &hhmm) { return QTime::fromString(hhmm.left(5), "hh:mm").msecsSinceStartOfDay() / 60000.0; };
    const auto seconds = [](const QString &t) { return QTime::fromString(t, "hh:mm:ss").msecsSinceStartOfDay() / 60000.0; };
    QVERIFY2(std::abs(minutes(m.captured(1)) - seconds(rise)) <= 2, qPrintable(sun + " / " + rise));
    QVERIFY2(std::abs(minutes(m.captured(2)) - seconds(set)) <= 2, qPrintable(sun + " / " + set));
    // The same as that place and zone given by hand.
    QCOMPARE(run({"tag", "03.01.2027"}), run({"tag", "03.01.2027", "--breite", QString::number(lat, 'f', 3), "--laenge",
                                              QString::number(lon, 'f', 3), "--zeitzone", QString::fromLatin1(tz)}));

    // An INI file without place keys keeps the stored defaults: 50 N, 15 E, zone 1, no summer time.
    const QString ini = home.filePath("vorhanden.ini");
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Config]\nOptions=0\n");
    f.close();
    QCOMPARE(run({"tag", "21.06.2026", "--ini", ini}),
             run({"tag", "21.06.2026", "--breite", "50", "--laenge", "15", "--zone", "1", "--sommerzeit", "nein"}));
}

void TestStartup::terminationSaves()
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(".config");
    QFile f(home.filePath(".config/tarnevik.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Config]\nTop=100\nLeft=50\nLocation=Berlin\n[Holidays]\nCount=1\n"
            "[Holiday000]\nName=Eigener Tag\nActive=1\nView=3\nType=0\nMult=0\nDay=1290\n[Fremd]\nx=1\n");
    f.close();
    QProcess app;
    app.setProcessEnvironment(Env(home));
    app.start(Bin("tarnevik"));
    QVERIFY(!WaitForWindow(app).isEmpty());
    app.terminate();
    QVERIFY(app.waitForFinished(15000));
    const QString ini = ReadText(home.filePath(".config/tarnevik.ini"));
    QVERIFY2(ini.contains("[Config]\nTop=100\nLeft=50\n"), qPrintable(ini));
    QVERIFY(ini.contains("Location=Berlin\n"));
    QVERIFY(ini.contains("[Holidays]\nCount=1\n"));
    QVERIFY(ini.contains("[Holiday000]\nName=Eigener Tag\nActive=1\nView=3\n"));
    QVERIFY(!ini.contains("Neujahr"));
    QVERIFY(ini.contains("[Fremd]\nx=1\n"));
}

void TestStartup::terminationWithFailingSaveKeepsRecovery()
{
    // A logout whose save fails (here: the file is immutable) cannot wait for an answer: the old
    // file stays, the state of the run goes into a recovery file, and the next start offers it.
    QTemporaryDir home;
    QDir(home.path()).mkpath(".config");
    const QString name = home.filePath(".config/tarnevik.ini");
    const QByteArray old = "[Config]\nTop=100\nLeft=50\nLocation=Berlin\n[Holidays]\nCount=1\n"
                           "[Holiday000]\nName=Eigener Tag\nActive=1\nView=3\nType=0\nMult=0\nDay=1290\n";
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    if (::geteuid() != 0 || QProcess::execute("chattr", {"+i", name}) != 0)
        QSKIP("chattr +i needs root and a file system that has the flag");
    auto unlock = qScopeGuard([&] { QProcess::execute("chattr", {"-i", name}); });
    QProcessEnvironment env = Env(home);
    env.insert("XDG_STATE_HOME", home.filePath("state"));
    QProcess app;
    app.setProcessEnvironment(env);
    const auto stop = qScopeGuard([&] {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    });
    app.start(Bin("tarnevik"));
    QVERIFY(!WaitForWindow(app).isEmpty());
    app.terminate();
    QVERIFY2(app.waitForFinished(15000), "the program did not end on SIGTERM");
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    unlock.dismiss();
    QCOMPARE(QProcess::execute("chattr", {"-i", name}), 0);
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
    }
    const QDir folder(home.filePath("state/tarnevik"));
    const QStringList kept = folder.entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept[0].startsWith("wiederherstellung-"));
    QCOMPARE(QFileInfo(folder.path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    const QString recovered = ReadText(folder.filePath(kept[0]));
    // The run's state: the defaults of the keys the file lacked are there too.
    QVERIFY2(recovered.contains("[Config]\nTop=100\nLeft=50\nLocation=Berlin\nOptions=0\n"), qPrintable(recovered));
    QVERIFY(recovered.contains("[Holiday000]\nName=Eigener Tag\nActive=1\nView=3\n"));

    // The next start asks first; "Ja" (the default) takes the state over.
    app.start(Bin("tarnevik"));
    app.waitForStarted(10000);
    const QString ask = FX.WaitForWindow("^Bestätigen$", app, 60000);
    QVERIFY2(!ask.isEmpty(), "the recovery was not offered");
    FX.Grab(ask).save(QDir::temp().filePath("tarnevik-recovery-offer.png"));
    FX.Xdotool({"windowactivate", "--sync", ask});
    FX.Xdotool({"key", "--clearmodifiers", "Return"});
    QVERIFY(!WaitForWindow(app).isEmpty());
    QCOMPARE(ReadText(name), recovered);
    QVERIFY(folder.entryList(QDir::Files | QDir::Hidden).isEmpty());
    app.terminate();
    QVERIFY(app.waitForFinished(15000));
    QVERIFY(ReadText(name).contains("[Holiday000]\nName=Eigener Tag\n"));
}

void TestStartup::terminationSavesWhileDialogIsOpen_data()
{
    QTest::addColumn<QString>("button");  // centre of the button in the window; empty: none
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("fifo");       // the INI file is a FIFO: a box comes at the start
    QTest::addRow("settings dialog") << "583,383" << QString::fromUtf8("^Kalender-Einstellungen$") << false;
    QTest::addRow("about box") << "583,433" << QString::fromUtf8("^Informationen$") << false;
    QTest::addRow("box at the start") << "" << QString::fromUtf8("^Fehler") << true;
}

void TestStartup::terminationSavesWhileDialogIsOpen()
{
    // Logging out sends SIGTERM whatever the window is doing; a modal dialog's own event loop
    // must not keep the program from saving and ending.
    QFETCH(QString, button);
    QFETCH(QString, title);
    QFETCH(bool, fifo);
    QTemporaryDir home;
    QDir(home.path()).mkpath(".config");
    const QString name = home.filePath(".config/tarnevik.ini");
    if (fifo) {
        QCOMPARE(mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Config]\nTop=100\nLeft=50\nLocation=Berlin\n[Holidays]\nCount=1\n"
                "[Holiday000]\nName=Eigener Tag\nActive=1\nView=3\nType=0\nMult=0\nDay=1290\n");
    }
    QProcess app;
    app.setProcessEnvironment(Env(home));
    app.start(Bin("tarnevik"));
    const auto stop = qScopeGuard([&] {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    });
    if (!button.isEmpty()) {
        const QString window = WaitForWindow(app);
        QVERIFY2(!window.isEmpty(), "the window did not appear");
        const QStringList at = button.split(u',');
        FX.Xdotool({"mousemove", "--window", window, at[0], at[1], "click", "1"});
    }
    app.waitForStarted(10000);
    QVERIFY2(!FX.WaitForWindow(title, app, 60000).isEmpty(), "the dialog did not open");
    app.terminate();
    QVERIFY2(app.waitForFinished(15000), "the program did not end on SIGTERM");
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    if (fifo) {
        QVERIFY(QFileInfo(name).exists() && !QFileInfo(name).isFile());
        return;
    }
    const QString ini = ReadText(name);
    // Written anew: the defaults of the keys the file lacked are there now.
    QVERIFY2(ini.contains("[Config]\nTop=100\nLeft=50\nLocation=Berlin\nOptions=0\n"), qPrintable(ini));
    QVERIFY(ini.contains("[Holiday000]\nName=Eigener Tag\nActive=1\nView=3\n"));
}

// The centre of a day's cell in the window, from the designed layout: six grids of 180 × 145
// at 12 / 192 / 372, 86 / 256, eight columns and seven rows inside a 2-pixel bevel, weeks from
// Monday, a month starting on a Monday starts in the second row.
static QPoint DayCell(const QDate &firstShown, const QDate &day)
{
    const int grid = (day.year() - firstShown.year()) * 12 + day.month() - firstShown.month();
    const int left = 12 + grid % 3 * 180, top = (grid < 3 ? 66 : 236) + 20;
    int offset = 2 - QDate(day.year(), day.month(), 1).dayOfWeek();
    if (offset == 1)
        offset = -6;
    const int n = day.day() - offset;
    return QPoint(left + 2 + (1 + n % 7) * 22 + 11, top + 2 + (1 + n / 7) * 20 + 10);
}

void TestStartup::keyboardWalksFromToday()
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(".config");
    QFile f(home.filePath(".config/tarnevik.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Config]\nOptions=16\n");  // the sun and moon panel, whose title names the day
    f.close();
    const QDate today(2026, 5, 12);
    QProcessEnvironment env = Env(home);
    PinToday(env, today);
    env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(Bin("tarnevik"));
    const auto end = qScopeGuard([&app] {
        app.terminate();
        app.waitForFinished(15000);
    });
    const QString window = WaitForWindow(app);
    QVERIFY2(!window.isEmpty(), "the window did not appear");
    QVERIFY2(FX.WaitSettled(window), "the window did not finish its first paint");
    // The bottom panel's pixels, raw.
    const auto panel = [&] {
        QProcess import;
        import.setProcessEnvironment(env);
        import.start("import", {"-window", window, "-crop", "611x51+0+510", "+repage", "-depth", "8", "rgb:-"});
        import.waitForFinished(20000);
        return import.readAllStandardOutput();
    };
    // Until the panel shows something else than before and then stays as it is.
    const auto changedFrom = [&](const QByteArray &before) {
        QByteArray now;
        const bool changed = QTest::qWaitFor([&] { return (now = panel()) != before && !now.isEmpty(); }, 15000);
        const bool settled = QTest::qWaitFor([&] {
            QTest::qWait(100);
            const QByteArray again = panel();
            const bool same = again == now;
            now = again;
            return same;
        }, 15000);
        return changed && settled ? now : QByteArray();
    };
    const QByteArray atStart = panel();
    FX.Xdotool({"windowfocus", "--sync", window});
    FX.Xdotool({"key", "--clearmodifiers", "--delay", "100", "ctrl+Home", "Right", "Right", "Right"});
    const QByteArray walked = changedFrom(atStart);
    QCOMPARE(walked.size(), 611 * 51 * 3);

    // The same panel as after a click on the day three days on; a click on today differs.
    // The two clicks hit different cells, so they make no double click however close.
    const QDate target = today.addDays(3);
    QDate first(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
    if (target >= first.addMonths(6))
        first = first.addMonths(3);  // walking past the half year turns it a quarter on
    const auto click = [&](const QDate &day, const QByteArray &before) {
        const QPoint at = DayCell(first, day);
        FX.Xdotool({"mousemove", "--window", window, QString::number(at.x()), QString::number(at.y()), "click", "1"});
        return changedFrom(before);
    };
    const QByteArray atOther = click(target.day() > 1 ? target.addDays(-1) : target.addDays(1), walked);
    QVERIFY2(!atOther.isEmpty(), "a click on the day before did not change the panel");
    const QByteArray atTarget = click(target, atOther);
    QVERIFY2(!atTarget.isEmpty(), "a click on the day three days on did not change the panel");
    QVERIFY2(walked == atTarget, "after Ctrl+Home and Right x 3 the panel does not show the day three days after today");
}

QTEST_GUILESS_MAIN(TestStartup)
void TestStartup::olderIniKeepsItsTimes_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QStringList>("place");  // the same clock by hand: hours and the European rule
    QTest::addRow("German place of the list, now Europe/Berlin")
        << QByteArray("Location=K\xc3\xb6ln\nLatitidue=50,9375\nLongitude=6,96\nTimeZone=1\nDaylightSaving=1\n")
        << QStringList{"--breite", "50.9375", "--laenge", "6.96", "--zone", "1", "--sommerzeit", "ja"};
    QTest::addRow("world place of an older list")
        << QByteArray("Location=Tokyo (JP)\nLatitidue=35,69\nLongitude=139,692\nTimeZone=9\nDaylightSaving=0\n")
        << QStringList{"--breite", "35.69", "--laenge", "139.692", "--zone", "9", "--sommerzeit", "nein"};
    QTest::addRow("place typed by hand with summer time")
        << QByteArray("Location=Hof am Meer\nLatitidue=40,7\nLongitude=-74\nTimeZone=-5\nDaylightSaving=1\n")
        << QStringList{"--breite", "40.7", "--laenge", "-74", "--zone", "-5", "--sommerzeit", "ja"};
}

// An INI file of an older version gives this year's and next year's times as it always did.
void TestStartup::olderIniKeepsItsTimes()
{
    QFETCH(QByteArray, config);
    QFETCH(QStringList, place);
    QTemporaryDir home;
    const QString ini = home.filePath("alt.ini");
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Config]\nOptions=0\n" + config);
    f.close();
    const auto run = [&](const QStringList &args) {
        QProcess p;
        p.setProcessEnvironment(Env(home));
        p.start(Bin("tarnevik-cli"), args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // Only the changeover days differ: the zone knows that a moonrise at 02:42 by the noon
    // offset was at 01:42, before the clocks went forward, where the fixed rule kept 02:42.
    const auto otherDays = [](const QString &text) {
        QStringList lines = text.split(u'\n');
        lines.removeIf([](const QString &l) {
            return l.startsWith("29.03.2026") || l.startsWith("25.10.2026") || l.startsWith("28.03.2027")
                || l.startsWith("31.10.2027");
        });
        return lines;
    };
    for (const char *year : {"2026", "2027"}) {
        const QString almanac = run({"almanach", year, "--ini", ini});
        QCOMPARE(almanac.count(u'\n'), 365);
        QCOMPARE(otherDays(almanac), otherDays(run(QStringList{"almanach", year} + place)));
        QCOMPARE(run({"mondphasen", year, "--ini", ini}), run(QStringList{"mondphasen", year} + place));
    }
}

#include "tst_startup.moc"
