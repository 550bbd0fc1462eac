#include "calendar/holidaycalendar.h"
#include "calendar/rulefile.h"
#include "core/options.h"
#include "core/settings.h"
#include "platform/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void matchOption_data();
    void matchOption();
    void commandLine_data();
    void commandLine();
    void commandLineOpen_data();
    void commandLineOpen();
    void addDefaultExt_data();
    void addDefaultExt();
    void defaultIniName();
    void configDefaults();
    void configValuesOutsideTheirRanges_data();
    void configValuesOutsideTheirRanges();
    void configRoundTripKeepsOtherSections();
    void droppedRuleSectionsComeBackWithTheRules();
    void configZone_data();
    void configZone();
    void versionTexts();
};

void TestOptions::matchOption_data()
{
    QTest::addColumn<QString>("rest");
    QTest::addColumn<bool>("matches");
    QTest::addRow("empty") << "" << true;
    QTest::addRow("a") << "a" << true;
    QTest::addRow("Au") << "Au" << true;
    QTest::addRow("AUTO") << "AUTO" << true;
    QTest::addRow("autox") << "autox" << false;
    QTest::addRow("x") << "x" << false;
}

void TestOptions::matchOption()
{
    QFETCH(QString, rest);
    QFETCH(bool, matches);
    QCOMPARE(MatchOption(rest, "auto"), matches);
}

void TestOptions::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("inAuto");
    QTest::addColumn<QString>("iniName");
    QTest::addRow("nothing") << QStringList{} << false << "";
    QTest::addRow("slash alone") << QStringList{"/"} << true << "";
    QTest::addRow("dash alone") << QStringList{"-"} << true << "";
    QTest::addRow("/auto") << QStringList{"/auto"} << true << "";
    QTest::addRow("-I:mycal") << QStringList{"-I:mycal"} << false << "/opt/tv/mycal.ini";
    QTest::addRow("absolute .INI unchanged") << QStringList{"/ini:/home/u/Kal.INI"} << false << "/home/u/Kal.INI";
    QTest::addRow("other extension") << QStringList{"-ini:my.cfg"} << false << "/opt/tv/my.cfg.ini";
    QTest::addRow("trailing dot") << QStringList{"-ini:my."} << false << "/opt/tv/my.ini";
    QTest::addRow("relative with ..") << QStringList{"-in:../etc/./k"} << false << "/opt/etc/k.ini";
    QTest::addRow("ini without colon ignored") << QStringList{"-ini"} << false << "";
    QTest::addRow("later wins") << QStringList{"-i:a", "-i:b"} << false << "/opt/tv/b.ini";
    QTest::addRow("plain argument ignored") << QStringList{"auto", "x.ini"} << false << "";
    QTest::addRow("unknown option ignored") << QStringList{"-zz:1", "-au"} << true << "";
}

void TestOptions::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(bool, inAuto);
    QFETCH(QString, iniName);
    const TCommandLine c = ParseCommandLine(args, "/opt/tv/");
    QCOMPARE(c.InAuto, inAuto);
    QCOMPARE(c.IniName, iniName);
}

// What the menu entry (Exec=tarnevik %U) and a file manager hand over, and what stays an option.
void TestOptions::commandLineOpen_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("open");
    QTest::addRow("relative file") << QStringList{"ferien.ics"} << QStringList{"/opt/tv/ferien.ics"};
    QTest::addRow("absolute file beside options") << QStringList{"/auto", "/home/u/Ferien 2026.ics", "-i:k"}
                                                  << QStringList{"/home/u/Ferien 2026.ics"};
    QTest::addRow("file address, percent-encoded") << QStringList{"file:///home/u/Sch%C3%BCler.ics"}
                                                   << QStringList{QString::fromUtf8("/home/u/Schüler.ics")};
    QTest::addRow("webcal and https as given") << QStringList{"webcal://example.org/a.ics", "https://example.org/b.ics"}
                                               << QStringList{"webcal://example.org/a.ics", "https://example.org/b.ics"};
    QTest::addRow("an option-like word of one slash is no file") << QStringList{"/xyz", "-foo"} << QStringList{};
}

void TestOptions::commandLineOpen()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, open);
    QCOMPARE(ParseCommandLine(args, "/opt/tv/").Open, open);
}

void TestOptions::addDefaultExt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::addRow("no extension") << "a/b" << "a/b.ini";
    QTest::addRow("ini upper") << "a/b.INI" << "a/b.INI";
    QTest::addRow("dot in folder only") << "a.d/b" << "a.d/b.ini";
    QTest::addRow("other extension") << "my.cfg" << "my.cfg.ini";
}

void TestOptions::addDefaultExt()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(AddDefaultExt(name, "ini"), expected);
}

void TestOptions::defaultIniName()
{
    QCOMPARE(DefaultIniName("/home/u/.config", "tarnevik"), QString("/home/u/.config/tarnevik.ini"));
    QCOMPARE(DefaultIniName("", "tarnevik"), QString("tarnevik.ini"));
}

void TestOptions::configDefaults()
{
    QTemporaryDir tmp;
    for (const QByteArray &content : {QByteArray(), QByteArray("[Config]\nTop=x\nLatitidue=abc\nTimeZone=1.5\n")}) {
        const QString name = tmp.filePath("c.ini");
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        f.close();
        const TConfig c = ReadConfig(name, "/opt/tv/");
        QCOMPARE(c.Top, 126);
        QCOMPARE(c.Left, 469);
        QCOMPARE(c.Options, 0u);
        QCOMPARE(c.DataPath, QString("/opt/tv/"));
        QCOMPARE(c.Pos.LocName, QString());
        QCOMPARE(c.Pos.Latitude, 50.0);
        QCOMPARE(c.Pos.Longitude, 15.0);
        QCOMPARE(c.Pos.TimeZone, 1);
        QCOMPARE(c.Pos.UseDaylightSaving, false);
    }
    QCOMPARE(ReadConfig(tmp.filePath("missing.ini"), "/x/").Top, 126);
}

void TestOptions::configValuesOutsideTheirRanges_data()
{
    // Values within the ranges are kept, others fall back to their defaults.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("zone");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<int>("top");
    QTest::addRow("zone at the int limit") << QByteArray("TimeZone=-2147483648") << 1 << 50.0 << 15.0 << 126;
    QTest::addRow("zone 15") << QByteArray("TimeZone=15") << 1 << 50.0 << 15.0 << 126;
    QTest::addRow("zone -13") << QByteArray("TimeZone=-13") << 1 << 50.0 << 15.0 << 126;
    QTest::addRow("zone 14") << QByteArray("TimeZone=14") << 14 << 50.0 << 15.0 << 126;
    QTest::addRow("zone -12") << QByteArray("TimeZone=-12") << -12 << 50.0 << 15.0 << 126;
    QTest::addRow("latitude 90,5") << QByteArray("Latitidue=90,5") << 1 << 50.0 << 15.0 << 126;
    QTest::addRow("latitude -90") << QByteArray("Latitidue=-90") << 1 << -90.0 << 15.0 << 126;
    QTest::addRow("latitude 1e300") << QByteArray("Latitidue=1e300") << 1 << 50.0 << 15.0 << 126;
    QTest::addRow("longitude -181") << QByteArray("Longitude=-181") << 1 << 50.0 << 15.0 << 126;
    QTest::addRow("longitude 180") << QByteArray("Longitude=180") << 1 << 50.0 << 180.0 << 126;
    QTest::addRow("top at the int limit") << QByteArray("Top=-2147483648") << 1 << 50.0 << 15.0 << 126;
    QTest::addRow("top -50") << QByteArray("Top=-50") << 1 << 50.0 << 15.0 << -50;
}

void TestOptions::configValuesOutsideTheirRanges()
{
    QFETCH(QByteArray, line);
    QFETCH(int, zone);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(int, top);
    QTemporaryDir tmp;
    const QString name = tmp.filePath("c.ini");
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Config]\n" + line + "\n");
    f.close();
    const TConfig c = ReadConfig(name, "/x/");
    QCOMPARE(c.Pos.TimeZone, zone);
    QCOMPARE(c.Pos.Latitude, lat);
    QCOMPARE(c.Pos.Longitude, lon);
    QCOMPARE(c.Top, top);
    QVERIFY(c.FileError.isEmpty());
    // The command-line tool takes them as stored, to refuse them with their value.
    const TConfig stored = ReadConfig(name, "/x/", pvAsStored);
    if (line.startsWith("TimeZone"))
        QCOMPARE(stored.Pos.TimeZone, line.mid(9).toInt());
}

void TestOptions::configZone_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QByteArray>("zone");
    const QByteArray koeln = "Location=K\xc3\xb6ln\nLatitidue=50,9375\nLongitude=6,96\n";
    QTest::addRow("older file, German place, zone 1 with summer time")
        << koeln + "TimeZone=1\nDaylightSaving=1\n" << QByteArray("Europe/Berlin");
    QTest::addRow("older file, German place without summer time") << koeln + "TimeZone=1\nDaylightSaving=0\n" << QByteArray();
    QTest::addRow("older file, German place, zone 2") << koeln + "TimeZone=2\nDaylightSaving=1\n" << QByteArray();
    QTest::addRow("older file, place typed by hand")
        << QByteArray("Location=Heimatdorf\nTimeZone=1\nDaylightSaving=1\n") << QByteArray();
    QTest::addRow("older file, a world place of the list")
        << QByteArray("Location=Wien (\xc3\x96sterreich)\nTimeZone=1\nDaylightSaving=1\n") << QByteArray();
    QTest::addRow("zone id") << QByteArray("TimeZone=-5\nDaylightSaving=1\nTimeZoneId=America/New_York\n")
                             << QByteArray("America/New_York");
    QTest::addRow("zone id wins over the German place") << koeln + "TimeZone=1\nDaylightSaving=1\nTimeZoneId=Europe/Paris\n"
                                                        << QByteArray("Europe/Paris");
    QTest::addRow("no path as a zone") << QByteArray("TimeZoneId=../../../etc/passwd\n") << QByteArray();
    QTest::addRow("no zone chosen, German place: stays without") << koeln + "TimeZone=1\nDaylightSaving=1\nTimeZoneId=\n"
                                                                 << QByteArray();
}

// The zone id read beside the older keys, and the one older case that means Germany's clock.
void TestOptions::configZone()
{
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, zone);
    QTemporaryDir tmp;
    const QString name = tmp.filePath("z.ini");
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Config]\n" + config);
    f.close();
    const TConfig c = ReadConfig(name, "/x/");
    QCOMPARE(c.Pos.ZoneId, zone);
    // Written back, the older keys stay for older versions, the zone beside them.
    TIniFile out(tmp.filePath("w.ini"));
    WriteConfig(out, c);
    QCOMPARE(out.ReadString("Config", "TimeZoneId", "-"), QString::fromLatin1(zone));
    QCOMPARE(out.ReadInteger("Config", "TimeZone", 99), c.Pos.TimeZone);
}

void TestOptions::configRoundTripKeepsOtherSections()
{
    QTemporaryDir tmp;
    const QString name = tmp.filePath("p.ini");
    {
        TIniFile ini(name);
        ini.WriteInteger("Holidays", "Count", 3);
        ini.WriteString("Printer", "Name", "Drucker");
        QVERIFY(ini.UpdateFile());
    }
    TConfig c;
    c.Top = 10;
    c.Left = -20;
    c.Options = (1u << toSunMoon) | (1u << toSeasons);
    c.DataPath = "/home/u/Termine/";
    c.Pos = TPosInfo{QString::fromUtf8("Köln"), 50.9375, 6.96, 1, true};
    TSettingsFile file(name);
    TSettings settings = file.Read("/x/");
    settings.Config = c;
    QVERIFY(file.Write(settings, nullptr));
    const TIniFile ini(name);
    QCOMPARE(ini.ReadSection("Config"), QStringList({"Top", "Left", "Options", "DataPath", "Location", "Latitidue",
                                                     "Longitude", "TimeZone", "DaylightSaving", "TimeZoneId"}));
    QCOMPARE(ini.ReadString("Config", "Latitidue", ""), QString("50,9375"));
    QCOMPARE(ini.ReadString("Config", "DaylightSaving", ""), QString("1"));
    QCOMPARE(ini.ReadInteger("Config", "Options", 0), 20);
    QCOMPARE(ini.ReadInteger("Holidays", "Count", 0), 3);
    QCOMPARE(ini.ReadString("Printer", "Name", ""), QString("Drucker"));
    const TConfig back = ReadConfig(name, "/x/");
    QCOMPARE(back.Pos.LocName, QString::fromUtf8("Köln"));
    QCOMPARE(back.Pos.Longitude, 6.96);
    QCOMPARE(back.Left, -20);
    QVERIFY(HasOption(back.Options, toSunMoon) && !HasOption(back.Options, toSystray));
}

void TestOptions::droppedRuleSectionsComeBackWithTheRules()
{
    // The window lets go of the rule sections once it has read them; every write brings them
    // back from its rules, in their place, and leaves the other sections as they were.
    QTemporaryDir tmp;
    const QString name = tmp.filePath("p.ini");
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Config]\nOptions=0\n[Holidays]\nCount=2\n[Holiday000]\nName=Eins\nActive=1\nView=3\nType=0\nMult=0\nDay=257\n"
                "[Holiday001]\nName=Zwei\nActive=0\nView=2\nType=0\nMult=1\nDay=258\n[Printer]\nName=Drucker\n"
                "[Holiday002]\nName=alt\n");
    }
    TSettingsFile file(name);
    THolidayCalendar calendar(TPosInfo{}, 2024, QString());
    QVERIFY(rulefile::InitData(calendar, file.Ini(), false, false, hvHoliday));
    file.DropRuleSections();
    QVERIFY(!file.Ini().SectionExists("Holiday000"));
    QCOMPARE(file.Ini().ReadString("Holiday002", "Name", ""), QString("alt"));  // past Count: not the reader's
    QVERIFY(file.Write(file.Read("/x/"), &calendar));
    // Written, they are let go again; the next write still brings them back.
    QVERIFY(!file.Ini().SectionExists("Holiday001"));
    QVERIFY(file.Write(file.Read("/x/"), &calendar));
    const TIniFile ini(name);
    QStringList order = ini.ReadSections();
    order.removeIf([](const QString &s) { return !s.startsWith("Holiday") && s != "Printer"; });
    QCOMPARE(order, QStringList({"Holidays", "Holiday000", "Holiday001", "Printer", "Holiday002"}));
    QCOMPARE(ini.ReadString("Holiday000", "Name", ""), QString("Eins"));
    QCOMPARE(ini.ReadInteger("Holiday001", "Mult", 0), 1);
    QCOMPARE(ini.ReadInteger("Holiday001", "View", 0), 2);
    QCOMPARE(ini.ReadString("Printer", "Name", ""), QString("Drucker"));
    THolidayCalendar back(TPosInfo{}, 2024, QString());
    QVERIFY(rulefile::InitData(back, ini, false, false, hvHoliday));
    QCOMPARE(back.Holidays(), calendar.Holidays());

    // A write that fails keeps them, for the copy written instead.
    const TSettingsFile::TCommit oldCommit = TSettingsFile::Commit;
    TSettingsFile::Commit = [](TIniFile &, QString &error) {
        error = QStringLiteral("voll");
        return false;
    };
    const bool failed = !file.Write(file.Read("/x/"), &calendar);
    TSettingsFile::Commit = oldCommit;
    QVERIFY(failed);
    const QString copy = tmp.filePath("kopie.ini");
    QVERIFY(file.WriteCopy(copy));
    THolidayCalendar fromCopy(TPosInfo{}, 2024, QString());
    QVERIFY(rulefile::InitData(fromCopy, TIniFile(copy), false, false, hvHoliday));
    QCOMPARE(fromCopy.Holidays(), calendar.Holidays());
}

void TestOptions::versionTexts()
{
    const TFileVersionInfo v = ReadVersionInfo();
    QCOMPARE(ProgVersName(v), QString("Tarnevik (Vers. 4.5.3)"));
    QCOMPARE(v.Version, QString("4.5.3.0"));
}

QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
