#include "platform/datetime.h"
#include "platform/germanlocale.h"
#include "platform/inifile.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/resource.h>

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void encodeDecodeRoundTripAllYears();
    void knownSerials_data();
    void knownSerials();
    void decodeTimeRoundsToMilliseconds_data();
    void decodeTimeRoundsToMilliseconds();
    void isoWeeks_data();
    void isoWeeks();
    void incMonthClamps_data();
    void incMonthClamps();
    void invalidDatesRefused();
    void formatDateTime_data();
    void formatDateTime();
    void floatTexts_data();
    void floatTexts();
    void iniCaseInsensitiveAndKeepsOtherContent();
    void iniNamesWithoutCase_data();
    void iniNamesWithoutCase();
    void iniValuesOfErasedAndRewrittenSectionsStayApart();
    void iniRepeatedKeysAndValuesStayApart();
    void iniValuesAndDefaults();
    void iniCp1252Fallback();
    void iniUmlautRoundTrip();
    void iniValuesRoundTrip_data();
    void iniValuesRoundTrip();
    void iniFailedWriteKeepsOldFile();
    void iniKeysAndValuesRoundTrip_data();
    void iniKeysAndValuesRoundTrip();
    void iniLineEnds_data();
    void iniLineEnds();
    void iniNulMakesNumberUnreadable();
    void iniRefusesFilesThatAreNotRegularOrTooLarge_data();
    void iniRefusesFilesThatAreNotRegularOrTooLarge();
};

void TestPlatform::encodeDecodeRoundTripAllYears()
{
    // Every day of years 1 ... 9999 against Qt's own calendar arithmetic.
    const QDate epoch(1899, 12, 30);
    int64_t expected = dt::DaySerial(1, 1, 1);
    QCOMPARE(expected, epoch.daysTo(QDate(1, 1, 1)));
    for (int y = 1; y <= 9999; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= dt::DaysInMonth(y, m); ++d) {
                const TDateTime v = dt::EncodeDate(y, m, d);
                if (int64_t(v) != expected)
                    QFAIL(qPrintable(QStringLiteral("serial of %1-%2-%3").arg(y).arg(m).arg(d)));
                const dt::TYmd r = dt::DecodeDate(v + 0.75);
                if (r.Year != y || r.Month != m || r.Day != d)
                    QFAIL(qPrintable(QStringLiteral("decode of %1-%2-%3").arg(y).arg(m).arg(d)));
                ++expected;
            }
    QCOMPARE(expected - 1, epoch.daysTo(QDate(9999, 12, 31)));
}

void TestPlatform::knownSerials_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("serial");
    QTest::addColumn<int>("dow");  // 1 = Sunday
    QTest::addColumn<int>("iso");  // 0 = Monday
    QTest::addRow("epoch Saturday") << 1899 << 12 << 30 << 0 << 7 << 5;
    QTest::addRow("1 Jan 1900 Monday") << 1900 << 1 << 1 << 2 << 2 << 0;
    QTest::addRow("24 Dec 2024 Tuesday") << 2024 << 12 << 24 << 45650 << 3 << 1;
    QTest::addRow("before epoch") << 1899 << 12 << 29 << -1 << 6 << 4;
    QTest::addRow("year 1 Monday") << 1 << 1 << 1 << -693593 << 2 << 0;
}

void TestPlatform::knownSerials()
{
    QFETCH(int, y);
    QFETCH(int, m);
    QFETCH(int, d);
    QFETCH(int, serial);
    QFETCH(int, dow);
    QFETCH(int, iso);
    const TDateTime v = dt::EncodeDate(y, m, d);
    QCOMPARE(v, double(serial));
    QCOMPARE(dt::DayOfWeek(v + 0.5), dow);
    QCOMPARE(dt::IsoWeekday(v + 0.5), iso);
}

void TestPlatform::decodeTimeRoundsToMilliseconds_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("s");
    QTest::addRow("quarter past midnight sample") << 45650.0 + 15.0 / 1440.0 << 24 << 0 << 15 << 0;
    QTest::addRow("just below midnight") << 45650.0 + 0.999999999 << 25 << 0 << 0 << 0;
    QTest::addRow("noon") << 45650.5 << 24 << 12 << 0 << 0;
    QTest::addRow("before epoch quarter day") << -0.75 << 29 << 6 << 0 << 0;
}

void TestPlatform::decodeTimeRoundsToMilliseconds()
{
    QFETCH(double, value);
    QFETCH(int, day);
    QFETCH(int, h);
    QFETCH(int, n);
    QFETCH(int, s);
    const dt::THmsm t = dt::DecodeTime(value);
    QCOMPARE(dt::DecodeDate(value).Day, day);
    QCOMPARE(t.Hour, h);
    QCOMPARE(t.Minute, n);
    QCOMPARE(t.Second, s);
    QCOMPARE(t.MSec, 0);
}

void TestPlatform::isoWeeks_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addRow("2021-01-01 in week 53 of 2020") << QDate(2021, 1, 1);
    QTest::addRow("2024-12-30 in week 1 of 2025") << QDate(2024, 12, 30);
    QTest::addRow("2026-01-01") << QDate(2026, 1, 1);
    QTest::addRow("2015-12-31") << QDate(2015, 12, 31);
    QTest::addRow("2008-12-29") << QDate(2008, 12, 29);
}

void TestPlatform::isoWeeks()
{
    QFETCH(QDate, date);
    // Qt's own ISO week as the independent reference, over a week of days around each date.
    for (int i = -3; i <= 3; ++i) {
        const QDate q = date.addDays(i);
        int qy = 0;
        const int qw = q.weekNumber(&qy);
        int y = 0;
        QCOMPARE(dt::IsoWeekOf(dt::EncodeDate(q.year(), q.month(), q.day()), &y), qw);
        QCOMPARE(y, qy);
        const TDateTime monday = dt::MondayOfIsoWeek(qy, qw);
        QCOMPARE(dt::IsoWeekday(monday), 0);
        QVERIFY(dt::EncodeDate(q.year(), q.month(), q.day()) - monday < 7);
    }
    QCOMPARE(dt::IsoWeeksInYear(2020), 53);
    QCOMPARE(dt::IsoWeeksInYear(2021), 52);
}

void TestPlatform::incMonthClamps_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("months");
    QTest::addColumn<QDate>("to");
    QTest::addRow("31 Jan + 1 in a leap year") << QDate(2024, 1, 31) << 1 << QDate(2024, 2, 29);
    QTest::addRow("31 Mar - 1") << QDate(2023, 3, 31) << -1 << QDate(2023, 2, 28);
    QTest::addRow("across years") << QDate(2024, 11, 15) << 3 << QDate(2025, 2, 15);
    QTest::addRow("past 9999 clamps") << QDate(9999, 6, 1) << 24 << QDate(9999, 12, 1);
    QTest::addRow("before year 1 clamps") << QDate(1, 3, 1) << -5 << QDate(1, 1, 1);
}

void TestPlatform::incMonthClamps()
{
    QFETCH(QDate, from);
    QFETCH(int, months);
    QFETCH(QDate, to);
    const TDateTime r = dt::IncMonth(dt::EncodeDate(from.year(), from.month(), from.day()) + 0.25, months);
    QCOMPARE(r, dt::EncodeDate(to.year(), to.month(), to.day()) + 0.25);
}

void TestPlatform::invalidDatesRefused()
{
    TDateTime v = 0;
    QVERIFY(!dt::TryEncodeDate(2023, 2, 29, v));
    QVERIFY(!dt::TryEncodeDate(0, 1, 1, v));
    QVERIFY(!dt::TryEncodeDate(10000, 1, 1, v));
    QVERIFY(!dt::TryEncodeDate(2024, 13, 1, v));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, dt::EncodeDate(2024, 4, 31));
    QVERIFY(!dt::TryEncodeTime(24, 0, 0, 0, v));
}

void TestPlatform::formatDateTime_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    QTest::addRow("short date") << "dd/mm/yyyy" << "05.03.2024";
    QTest::addRow("long time") << "hh:nn:ss" << "08:05:09";
    QTest::addRow("names") << "dddd, d. mmmm yyyy" << "Dienstag, 5. März 2024";
    QTest::addRow("minute after hour") << "h:mm" << "8:05";
    QTest::addRow("quoted text") << "'Jahr' yy" << "Jahr 24";
    QTest::addRow("short day") << "ddd" << "Di";
}

void TestPlatform::formatDateTime()
{
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    const TDateTime v = dt::EncodeDate(2024, 3, 5) + dt::EncodeTime(8, 5, 9);
    QCOMPARE(loc::FormatDateTime(pattern, v), expected);
}

void TestPlatform::floatTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addRow("latitude") << 52.52 << "52,52";
    QTest::addRow("whole") << 50.0 << "50";
    QTest::addRow("negative") << -13.4 << "-13,4";
    QTest::addRow("small") << 1e-7 << "1E-7";
    QTest::addRow("large") << 1e15 << "1E15";
    QTest::addRow("15 digits") << 0.1 + 0.2 << "0,3";
}

void TestPlatform::floatTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(loc::FloatToStr(value), text);
    double back = 0;
    QVERIFY(loc::TryStrToFloat(text, back));
    QVERIFY(qAbs(back - value) <= 1e-14 * qMax(1.0, qAbs(value)));
}

void TestPlatform::iniCaseInsensitiveAndKeepsOtherContent()
{
    QTemporaryDir tmp;
    const QString name = tmp.filePath("a.ini");
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("; Kommentar\n[Config]\nTop=10\n\n[Other]\nx = y\n; bleibt\n");
    f.close();

    TIniFile ini(name);
    QCOMPARE(ini.ReadInteger("CONFIG", "top", 0), 10);
    QCOMPARE(ini.ReadString("other", "X", ""), QString("y"));
    ini.WriteInteger("config", "TOP", 20);
    ini.WriteString("Config", "Left", "5");
    ini.WriteString("New", "k", "v");
    QVERIFY(ini.UpdateFile());

    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QCOMPARE(text, QString("; Kommentar\n[Config]\nTop=20\nLeft=5\n\n[Other]\nx=y\n; bleibt\n[New]\nk=v\n"));

    TIniFile again(name);
    again.EraseSection("OTHER");
    QVERIFY(!again.SectionExists("Other"));
    QCOMPARE(again.ReadSections(), QStringList({"Config", "New"}));
    QCOMPARE(again.ReadInteger("new", "k", -3), -3);
}

void TestPlatform::iniNamesWithoutCase_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");
    QTest::addRow("ASCII") << "Holiday007" << "HOLIDAY007" << true;
    QTest::addRow("umlaut") << "Übersicht" << "übersicht" << true;
    QTest::addRow("umlaut against ASCII") << "Übersicht" << "Ubersicht" << false;
    // U+212A KELVIN SIGN is an upper-case k.
    QTest::addRow("Kelvin sign") << QString::fromUtf8("\u212Aelvin") << "kelvin" << true;
    QTest::addRow("sharp s is no ss") << "Straße" << "STRASSE" << false;
    QTest::addRow("other name") << "Holiday007" << "Holiday070" << false;
}

void TestPlatform::iniNamesWithoutCase()
{
    // Section and key alike, read from a file and written to one; the file keeps the spelling
    // it was read with.
    QFETCH(QString, written);
    QFETCH(QString, asked);
    QFETCH(bool, found);
    TIniFile ini;
    const QString text = QStringLiteral("[%1]\n%1=x\n[%1 2]\nName=1\n").arg(written);
    ini.LoadFromText(text);
    QCOMPARE(ini.SectionExists(asked), found);
    QCOMPARE(ini.ReadString(written, asked, QString()), found ? QString("x") : QString());
    QCOMPARE(ini.ReadString(asked + " 2", "NAME", QString()), found ? QString("1") : QString());
    ini.WriteString(asked, asked, QStringLiteral("y"));
    QCOMPARE(ini.ReadSections().size(), found ? 2 : 3);
    QCOMPARE(ini.ReadString(written, written, QString()), found ? QString("y") : QString("x"));
    ini.EraseSection(asked);
    QCOMPARE(ini.SectionExists(written), !found);
    // A repeated header continues its section under its first spelling.
    TIniFile twice;
    twice.LoadFromText(QStringLiteral("[%1]\na=1\n[%2]\nb=2\n").arg(written, asked));
    QCOMPARE(twice.ToText(), found ? QStringLiteral("[%1]\na=1\nb=2\n").arg(written)
                                   : QStringLiteral("[%1]\na=1\n[%2]\nb=2\n").arg(written, asked));
}

void TestPlatform::iniValuesOfErasedAndRewrittenSectionsStayApart()
{
    // Long values have room of their own that a gone line gives to the next: no line may
    // then show another's value. Short ones are shared by all lines that have them.
    TIniFile ini;
    ini.LoadFromText("[A]\nName=Erster langer Name\nDay=257\n[B]\nName=Zweiter langer Name\nDay=257\n; Kommentar ganz lang\n");
    ini.EraseSection("A");
    ini.WriteString("C", "Name", "Dritter langer Name");
    QCOMPARE(ini.ReadString("B", "Day", ""), QString("257"));
    QCOMPARE(ini.ReadString("B", "Name", ""), QString("Zweiter langer Name"));
    ini.WriteString("B", "Day", "Ein langer Tag statt 257");
    ini.WriteString("A", "Name", "Vierter langer Name");
    ini.WriteString("A", "Day", "258");
    ini.DeleteKey("C", "Name");
    ini.WriteString("D", "Name", "Fünfter langer Name");
    ini.WriteString("B", "Name", "kurz");
    ini.WriteString("D", "Day", "Noch ein langer Wert");
    QCOMPARE(ini.ToText(), QString("[A]\nName=Vierter langer Name\nDay=258\n[B]\nName=kurz\nDay=Ein langer Tag statt 257\n"
                                   "; Kommentar ganz lang\n[C]\n[D]\nName=Fünfter langer Name\nDay=Noch ein langer Wert\n"));
    // Squeezed, the same text; what is written after that finds its values as before.
    const QString text = ini.ToText();
    ini.Squeeze();
    QCOMPARE(ini.ToText(), text);
    ini.WriteString("C", "Day", "258");
    ini.WriteString("C", "Name", "Sechster langer Name");
    ini.EraseSection("B");
    ini.Squeeze();
    ini.WriteString("E", "Name", "Siebter langer Name");
    QCOMPARE(ini.ToText(), QString("[A]\nName=Vierter langer Name\nDay=258\n[C]\nDay=258\nName=Sechster langer Name\n"
                                   "[D]\nName=Fünfter langer Name\nDay=Noch ein langer Wert\n[E]\nName=Siebter langer Name\n"));
    TIniFile copy = ini;
    copy.WriteString("D", "Name", "In der Kopie geändert");
    ini.WriteString("A", "Name", "Im Original geändert");
    QCOMPARE(copy.ReadString("D", "Name", ""), QString("In der Kopie geändert"));
    QCOMPARE(copy.ReadString("A", "Name", ""), QString("Vierter langer Name"));
    QCOMPARE(ini.ReadString("D", "Name", ""), QString("Fünfter langer Name"));
    QCOMPARE(ini.ReadString("A", "Name", ""), QString("Im Original geändert"));
}

void TestPlatform::iniRepeatedKeysAndValuesStayApart()
{
    // The reader keeps one copy of a key or short value that many sections repeat; a write
    // into one section must change that section only, and quotes still come off.
    QTemporaryDir tmp;
    const QString name = tmp.filePath("r.ini");
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[A]\nActive=1\nDay=257\nName=\" 1 \"\n[B]\nActive=1\nDay=257\nName=1\n[C]\nACTIVE=1\n");
    f.close();
    TIniFile ini(name);
    ini.WriteString("A", "Active", "0");
    ini.WriteString("B", "Day", "258");
    QCOMPARE(ini.ReadString("A", "Active", ""), QString("0"));
    QCOMPARE(ini.ReadString("B", "Active", ""), QString("1"));
    QCOMPARE(ini.ReadString("C", "active", ""), QString("1"));
    QCOMPARE(ini.ReadString("A", "Day", ""), QString("257"));
    QCOMPARE(ini.ReadString("B", "Day", ""), QString("258"));
    QCOMPARE(ini.ReadString("A", "Name", ""), QString(" 1 "));
    QCOMPARE(ini.ReadString("B", "Name", ""), QString("1"));
    QCOMPARE(ini.ReadSection("C"), QStringList({"ACTIVE"}));
    QVERIFY(ini.UpdateFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()),
             QString("[A]\nActive=0\nDay=257\nName=\" 1 \"\n[B]\nActive=1\nDay=258\nName=1\n[C]\nACTIVE=1\n"));
}

void TestPlatform::iniValuesAndDefaults()
{
    TIniFile ini;
    ini.LoadFromText("[S]\nI=42\nBad=4x\nHuge=99999999999\nB=7\nF1=52,52\nF2=13.4\nF3=abc\n");
    QCOMPARE(ini.ReadInteger("S", "I", 0), 42);
    QCOMPARE(ini.ReadInteger("S", "Bad", -1), -1);
    QCOMPARE(ini.ReadInteger("S", "Huge", -1), -1);
    QCOMPARE(ini.ReadInteger("S", "Missing", 9), 9);
    QCOMPARE(ini.ReadBool("S", "B", false), true);
    QCOMPARE(ini.ReadFloat("S", "F1", 0), 52.52);
    QCOMPARE(ini.ReadFloat("S", "F2", 0), 13.4);
    QCOMPARE(ini.ReadFloat("S", "F3", 50.0), 50.0);
    ini.WriteFloat("S", "F1", 52.5);
    QCOMPARE(ini.ReadString("S", "F1", ""), QString("52,5"));
}

void TestPlatform::iniCp1252Fallback()
{
    QTemporaryDir tmp;
    const QString name = tmp.filePath("old.ini");
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Holiday000]\nName=Gr\xfcndonnerstag \x80\n");
    f.close();
    TIniFile ini(name);
    QCOMPARE(ini.ReadString("Holiday000", "Name", ""), QString::fromUtf8("Gründonnerstag €"));

    // One line from a Windows-1252 editor in a UTF-8 file spoils none of the others.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Holiday000]\r\nName=Bu\xc3\x9f- und Bettag\r\n[Holiday001]\r\nName=Gr\xfcndonnerstag\r\n");
    f.close();
    TIniFile mixed(name);
    QCOMPARE(mixed.ReadString("Holiday000", "Name", ""), QString::fromUtf8("Buß- und Bettag"));
    QCOMPARE(mixed.ReadString("Holiday001", "Name", ""), QString::fromUtf8("Gründonnerstag"));
}

void TestPlatform::iniUmlautRoundTrip()
{
    QTemporaryDir tmp;
    const QString name = tmp.filePath("u.ini");
    const QString text = QString::fromUtf8("Frühlingsanfang – Maß äöüÄÖÜß");
    TIniFile ini(name);
    ini.WriteString("Holiday000", "Name", text);
    QVERIFY(ini.UpdateFile());
    QCOMPARE(TIniFile(name).ReadString("holiday000", "name", ""), text);
}

void TestPlatform::iniValuesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::addRow("leading spaces") << "  vorn";
    QTest::addRow("trailing spaces") << "hinten  ";
    QTest::addRow("tab") << "\tTab";
    QTest::addRow("no-break space") << QString::fromUtf8("x\u00a0");
    QTest::addRow("spaces only") << "   ";
    QTest::addRow("in quotes") << "\"zitiert\"";
    QTest::addRow("one quote") << "\"";
    QTest::addRow("inner quotes") << "a \"b\" c";
    QTest::addRow("separators") << "a=b; [c] #d";
    QTest::addRow("empty") << "";
}

void TestPlatform::iniValuesRoundTrip()
{
    QFETCH(QString, value);
    QTemporaryDir tmp;
    const QString name = tmp.filePath("v.ini");
    TIniFile ini(name);
    ini.WriteString("Holiday000", "Name", value);
    ini.WriteString("Holiday000", "Next", "bleibt");
    QVERIFY(ini.UpdateFile());
    const TIniFile again(name);
    QCOMPARE(again.ReadString("Holiday000", "Name", "?"), value);
    QCOMPARE(again.ReadString("Holiday000", "Next", "?"), QString("bleibt"));
}

void TestPlatform::iniFailedWriteKeepsOldFile()
{
    // A file-size limit makes the write fail even for root, as a full disk would.
    QTemporaryDir tmp;
    const QString name = tmp.filePath("keep.ini");
    {
        TIniFile ini(name);
        ini.WriteString("A", "k", "alt");
        QVERIFY(ini.UpdateFile());
    }
    TIniFile ini(name);
    ini.WriteString("A", "k", QString(4096, u'n'));
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool ok = ini.UpdateFile();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    QVERIFY(!ok);
    QVERIFY(!ini.ErrorString().isEmpty());
    QCOMPARE(TIniFile(name).ReadString("A", "k", ""), QString("alt"));
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files), QStringList({"keep.ini"}));
}

void TestPlatform::iniKeysAndValuesRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("key begins with a bracket") << "[S]\n[a=\"b]\"\nnext=1\n";
    QTest::addRow("bracket key, bracket value") << "[S]\n[=\"]\"\n";
    QTest::addRow("bracketed key") << "[S]\n[a]=]\"\n";
    QTest::addRow("quoted value with spaces") << "[S]\nk=\" x \"\n";
    QTest::addRow("value in two pairs of quotes") << "[S]\nk=\"\"x\"\"\n";
}

void TestPlatform::iniKeysAndValuesRoundTrip()
{
    // Every key and value read comes back unchanged after a write and a read.
    QFETCH(QString, text);
    TIniFile first;
    first.LoadFromText(text);
    TIniFile second;
    second.LoadFromText(first.ToText());
    QCOMPARE(second.ReadSections(), first.ReadSections());
    for (const QString &section : first.ReadSections()) {
        QCOMPARE(second.ReadSection(section), first.ReadSection(section));
        for (const QString &key : first.ReadSection(section))
            QCOMPARE(second.ReadString(section, key, "?"), first.ReadString(section, key, "!"));
    }
    QVERIFY(!first.ReadSections().isEmpty());
    QVERIFY(!first.ReadSection("S").isEmpty());
}

void TestPlatform::iniLineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("LF") << QByteArray("[A]\nk=1\n[B]\nk=2\n");
    QTest::addRow("CR LF") << QByteArray("[A]\r\nk=1\r\n[B]\r\nk=2\r\n");
    QTest::addRow("CR alone") << QByteArray("[A]\rk=1\r[B]\rk=2\r");
    QTest::addRow("mixed, no final break") << QByteArray("[A]\rk=1\r\n[B]\nk=2");
    QTest::addRow("CR alone, Windows-1252") << QByteArray("[A]\rk=1\r[B]\rk=2\r; \xfc\r");
}

void TestPlatform::iniLineEnds()
{
    QFETCH(QByteArray, bytes);
    TIniFile ini;
    ini.LoadFromText(TIniFile::DecodeFileBytes(bytes));
    QCOMPARE(ini.ReadSections(), QStringList({"A", "B"}));
    QCOMPARE(ini.ReadInteger("A", "k", 0), 1);
    QCOMPARE(ini.ReadInteger("B", "k", 0), 2);
    QVERIFY(!ini.ToText().contains(u'\r'));

    // A rule file from an old Mac editor, one line of it in Windows-1252.
    const TIniFile mac(QStringLiteral(TARNEVIK_TEST_DATA "/cr-line-ends.ini"));
    QCOMPARE(mac.ReadInteger("Holidays", "Count", 0), 2);
    QCOMPARE(mac.ReadString("Holiday000", "Name", ""), QString("Urlaub"));
    QCOMPARE(mac.ReadString("Holiday001", "Name", ""), QString::fromUtf8("Gründonnerstag"));
    QCOMPARE(mac.ReadInteger("Holiday001", "Day", 0), 1025);
}

void TestPlatform::iniNulMakesNumberUnreadable()
{
    const QChar nul(0);
    TIniFile ini;
    ini.LoadFromText(QString("[S]\nDay=26") + nul + "0\nF=1,5" + nul + "x\nEnd=26" + nul + "\n");
    QCOMPARE(ini.ReadString("S", "Day", ""), QString("26") + nul + "0");
    QCOMPARE(ini.ReadInteger("S", "Day", -1), -1);
    QCOMPARE(ini.ReadInteger("S", "End", -1), -1);
    QCOMPARE(ini.ReadFloat("S", "F", -1), -1.0);
}

void TestPlatform::iniRefusesFilesThatAreNotRegularOrTooLarge_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addRow("FIFO") << "fifo" << "ist keine gewöhnliche Datei";
    QTest::addRow("link to /dev/zero") << "zero" << "ist keine gewöhnliche Datei";
    QTest::addRow("folder") << "folder" << "ist keine gewöhnliche Datei";
    QTest::addRow("over 64 MB") << "large" << "ist größer als 64 MB";
}

void TestPlatform::iniRefusesFilesThatAreNotRegularOrTooLarge()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir tmp;
    const QString name = tmp.filePath("tarnevik.ini");
    if (kind == "fifo") {
        QCOMPARE(mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else if (kind == "zero") {
        QVERIFY(QFile::link("/dev/zero", name));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(name));
    } else {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Config]\nTop=1\n");
        QVERIFY(f.resize(TIniFile::MaxFileSize + 1));  // sparse: no real 64 MB on the disk
    }
    const QFileInfo before(name);
    TIniFile ini(name);
    QVERIFY2(ini.LoadError().contains(message), qPrintable(ini.LoadError()));
    QVERIFY2(ini.LoadError().contains(QString::fromUtf8("„") + name + QString::fromUtf8("“")), qPrintable(ini.LoadError()));
    QVERIFY(ini.ReadSections().isEmpty());
    ini.WriteInteger("Config", "Top", 5);
    QVERIFY(!ini.UpdateFile());
    QCOMPARE(ini.ErrorString(), ini.LoadError());
    const QFileInfo after(name);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isFile(), before.isFile());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList({"tarnevik.ini"}));
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
