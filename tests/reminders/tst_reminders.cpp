// Reminders: the rule's and the group's settings in the program INI file, which entries come
// due on a day and are handed out once, their German words, and `tarnevik-cli erinnerungen`.

#include "calendar/holidaycalendar.h"
#include "calendar/rulefile.h"
#include "cli/cliargs.h"
#include "cli/commands.h"
#include "core/reminders.h"
#include "core/settings.h"
#include "platform/inifile.h"

#include "../common/rule.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

int64_t Day(int y, int m, int d)
{
    return dt::DaySerial(y, m, d);
}

THolidayCalendar Calendar(int year, const THolidayList &rules)
{
    THolidayCalendar c(TPosInfo{}, year, QString());
    c.AssignHolidayList(rules);
    return c;
}

// A small year of every kind of entry, each named after what it shows.
THolidayList Fixture()
{
    return {
        Rule("Neujahr").Fix(1, 1),                                        // a holiday: off by default
        Rule("Geburtstag Anna").Fix(5, 1).View(hvPrivate),                // private: on the day
        Rule("Zahnarzt").Fix(5, 1).View(hvPrivate).Remind(2),             // its own two days before
        Rule("Heilige Drei Könige").Fix(6, 1).Remind(1),                  // a holiday told the day before
        Rule("Abgesagt").Fix(7, 1).View(hvPrivate).Remind(RemindOff),     // private, switched off
        Rule("Ruhend").Fix(7, 1).View(hvPrivate).Active(false),           // inactive: never
        Rule("Urlaub").Fix(11, 1).Mult(4).View(hvPrivate),                // a range: once, on its first day
        Rule("Chor").Kind(htWeek).Day(holiday_day::Week(0, 1, 1)).View(hvPrivate),  // every Monday
        Rule("Geheim").Fix(8, 1).View(hvHidden).Remind(0),
        Rule("Tag der Arbeit").Fix(1, 5),
    };
}

QStringList Texts(const TReminders &due)
{
    QStringList texts;
    for (const TReminder &r : due)
        texts << ReminderText(r);
    return texts;
}

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

}  // namespace

class TestReminders : public QObject {
    Q_OBJECT
private slots:
    void ruleFileRemind_data();
    void ruleFileRemind();
    void ruleFileWritesOnlyAChoice();
    void groupSettings_data();
    void groupSettings();
    void dueReminders_data();
    void dueReminders();
    void dueAcrossTheYearEnd();
    void handedOutOnce();
    void words_data();
    void words();
    void todayTomorrow();
    void cliErinnerungen_data();
    void cliErinnerungen();
    void cliRefusesBadDays_data();
    void cliRefusesBadDays();
};

void TestReminders::ruleFileRemind_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("remind");
    QTest::addRow("older file without the key follows the group") << QString() << int(RemindGroup);
    QTest::addRow("off") << "Remind=-1" << int(RemindOff);
    QTest::addRow("on the day") << "Remind=0" << 0;
    QTest::addRow("three days before") << "Remind=3" << 3;
    QTest::addRow("a year before") << "Remind=365" << 365;
    QTest::addRow("more than a year: the group") << "Remind=366" << int(RemindGroup);
    QTest::addRow("no version writes -2") << "Remind=-2" << int(RemindGroup);
    QTest::addRow("below off: the group") << "Remind=-7" << int(RemindGroup);
    QTest::addRow("not a number: the group") << "Remind=bald" << int(RemindGroup);
}

void TestReminders::ruleFileRemind()
{
    QFETCH(QString, line);
    QFETCH(int, remind);
    QTemporaryDir dir;
    const QString ini = WriteFile(dir, "t.ini",
                                  ("[Holidays]\nCount=1\n[Holiday000]\nName=Geburtstag Anna\nActive=1\nView=3\n"
                                   "Type=0\nMult=0\nDay=261\n" + line + "\n").toUtf8());
    THolidayCalendar c(TPosInfo{}, 2027, QString());
    QVERIFY(rulefile::InitData(c, ini, false, false, hvHoliday));
    QCOMPARE(c.HolidayCount(), 1);
    QCOMPARE(c.Holiday(0).Remind, remind);

    // What was read is written back the same way and reads the same again, in the program
    // file and in an exported appointment file alike.
    QVERIFY(rulefile::SaveData(c));
    THolidayCalendar again(TPosInfo{}, 2027, QString());
    QVERIFY(rulefile::InitData(again, ini, false, false, hvHoliday));
    QCOMPARE(again.Holiday(0).Remind, remind);
    const QString trv = dir.filePath("privat.trv");
    QVERIFY(rulefile::ExportData(c.Holidays(), trv, hvPrivate));
    THolidayCalendar imported(TPosInfo{}, 2027, QString());
    imported.AssignHolidayList({});
    QVERIFY(rulefile::ImportData(imported, trv, hvHoliday));
    QCOMPARE(imported.HolidayCount(), 1);
    QCOMPARE(imported.Holiday(0).Remind, remind);
}

void TestReminders::ruleFileWritesOnlyAChoice()
{
    // A rule that follows its group writes no key, so the file stays as older versions wrote it.
    THolidayCalendar c = Calendar(2027, {Rule("A").Fix(1, 1), Rule("B").Fix(2, 1).Remind(RemindOff),
                                         Rule("C").Fix(3, 1).Remind(4)});
    TIniFile ini;
    rulefile::WriteRules(ini, c.Holidays(), c.DataVersion());
    QVERIFY(!ini.ValueExists("Holiday000", "Remind"));
    QCOMPARE(ini.ReadString("Holiday001", "Remind", QString()), QString("-1"));
    QCOMPARE(ini.ReadString("Holiday002", "Remind", QString()), QString("4"));
}

void TestReminders::groupSettings_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QList<int>>("groups");  // Feiertage, Sonstige, Private, Versteckte
    QTest::addColumn<int64_t>("shown");
    QTest::addRow("no section: the defaults") << QString() << QList<int>{-1, -1, 0, -1} << int64_t(0);
    QTest::addRow("every group set")
        << "Holiday=1\nOther=7\nPrivate=-1\nHidden=0\nShown=2027-01-03\n" << QList<int>{1, 7, -1, 0}
        << Day(2027, 1, 3);
    QTest::addRow("unusable values: the defaults")
        << "Holiday=400\nOther=x\nPrivate=-3\nHidden=\nShown=3.1.2027\n" << QList<int>{-1, -1, 0, -1} << int64_t(0);
    QTest::addRow("no such day") << "Shown=2027-02-30\n" << QList<int>{-1, -1, 0, -1} << int64_t(0);
}

void TestReminders::groupSettings()
{
    QFETCH(QString, section);
    QFETCH(QList<int>, groups);
    QFETCH(int64_t, shown);
    QTemporaryDir dir;
    const QString name = WriteFile(dir, "t.ini", ("[Reminders]\n" + section).toUtf8());
    const TSettings read = TSettingsFile(name).Read(dir.path());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(read.Reminders.Group[ReminderGroups[i]], groups[i]);
    QCOMPARE(read.Reminders.Group[hvMoon], int(RemindOff));
    QCOMPARE(read.Reminders.Shown, shown);

    // Written with the rest of the settings and read back the same.
    TSettingsFile file(name);
    TSettings changed = read;
    changed.Reminders.Group[hvOther] = 2;
    changed.Reminders.Shown = Day(2027, 3, 28);
    QVERIFY(file.Write(changed, nullptr));
    QCOMPARE(TSettingsFile(name).Read(dir.path()).Reminders, changed.Reminders);
}

void TestReminders::dueReminders_data()
{
    QTest::addColumn<int64_t>("today");
    QTest::addColumn<int64_t>("shown");  // 0: never
    QTest::addColumn<int>("holidayGroup");
    QTest::addColumn<QStringList>("texts");
    const int64_t never = 0;
    const int off = RemindOff;
    QTest::addRow("first start: today's only")
        << Day(2027, 1, 3) << never << off << QStringList{"Übermorgen: Zahnarzt"};
    QTest::addRow("a weekly rule on the day") << Day(2027, 1, 4) << Day(2027, 1, 3) << off << QStringList{"Heute: Chor"};
    QTest::addRow("on the day, and a holiday the day before")
        << Day(2027, 1, 5) << Day(2027, 1, 4) << off
        << QStringList{"Heute: Geburtstag Anna", "Morgen: Heilige Drei Könige"};
    QTest::addRow("days missed: what is still to come")
        << Day(2027, 1, 5) << Day(2027, 1, 1) << off
        << QStringList{"Heute: Geburtstag Anna, Zahnarzt", "Morgen: Heilige Drei Könige"};
    QTest::addRow("already handed out") << Day(2027, 1, 5) << Day(2027, 1, 5) << off << QStringList{};
    QTest::addRow("switched off and inactive") << Day(2027, 1, 7) << Day(2027, 1, 6) << off << QStringList{};
    QTest::addRow("hidden, its own on the day") << Day(2027, 1, 8) << Day(2027, 1, 7) << off
                                                << QStringList{"Heute: Geheim"};
    QTest::addRow("a range on its first day")
        << Day(2027, 1, 11) << Day(2027, 1, 10) << off << QStringList{"Heute: Urlaub, Chor"};
    QTest::addRow("a range not on its next days") << Day(2027, 1, 12) << Day(2027, 1, 11) << off << QStringList{};
    QTest::addRow("holidays off by default") << Day(2027, 4, 28) << Day(2027, 4, 27) << off << QStringList{};
    QTest::addRow("the group's days before")
        << Day(2027, 4, 28) << Day(2027, 4, 27) << 3 << QStringList{"In 3 Tagen, am Samstag, 1.5.: Tag der Arbeit"};
    QTest::addRow("the group's days, already told") << Day(2027, 4, 29) << Day(2027, 4, 28) << 3 << QStringList{};
    QTest::addRow("the clock far ahead before: today's")
        << Day(2027, 1, 5) << Day(2029, 1, 1) << off
        << QStringList{"Heute: Geburtstag Anna", "Morgen: Heilige Drei Könige"};
}

void TestReminders::dueReminders()
{
    QFETCH(int64_t, today);
    QFETCH(int64_t, shown);
    QFETCH(int, holidayGroup);
    QFETCH(QStringList, texts);
    const THolidayCalendar c = Calendar(2027, Fixture());
    TReminderSettings s;
    s.Shown = shown;
    s.Group[hvHoliday] = holidayGroup;
    QCOMPARE(Texts(DueToday(c, s, today)), texts);
}

void TestReminders::dueAcrossTheYearEnd()
{
    // New Year is told on 31 December, whichever year the window shows.
    TReminderSettings s;
    s.Group[hvHoliday] = 1;
    s.Group[hvOther] = 6;
    const THolidayList rules = {Rule("Neujahr").Fix(1, 1), Rule("Dreikönig").Fix(6, 1).View(hvOther),
                                Rule("Silvester").Fix(31, 12).View(hvPrivate)};
    for (const int shownYear : {2026, 2027, 2030, 1990}) {
        const THolidayCalendar c = Calendar(shownYear, rules);
        QCOMPARE(Texts(DueToday(c, s, Day(2026, 12, 31))),
                 QStringList({"Heute: Silvester", "Morgen: Neujahr", "In 6 Tagen, am Mittwoch, 6.1.: Dreikönig"}));
        QCOMPARE(c.Year(), shownYear);  // asked, not changed
    }
    // The last day there is reminds of nothing beyond it.
    QCOMPARE(Texts(DueToday(Calendar(9999, rules), s, Day(9999, 12, 31))), QStringList{"Heute: Silvester"});
}

void TestReminders::handedOutOnce()
{
    // Day after day, every due entry comes exactly once, whatever the longest reminder.
    THolidayList rules = Fixture();
    rules.push_back(Rule("Steuer").Fix(31, 5).View(hvOther).Remind(100));
    const THolidayCalendar c = Calendar(2027, rules);
    TReminderSettings s;
    s.Group[hvHoliday] = 0;
    QMap<QString, int> count;
    for (int64_t day = Day(2027, 1, 1); day <= Day(2027, 12, 31); ++day) {
        for (const TReminder &r : DueToday(c, s, day))
            for (const QString &name : r.Names)
                ++count[name + u'@' + QString::number(r.Day)];
        s.Shown = day;
    }
    const auto key = [](const char *name, int m, int d) { return name + QStringLiteral("@%1").arg(Day(2027, m, d)); };
    QCOMPARE(count.value(key("Neujahr", 1, 1)), 1);
    QCOMPARE(count.value(key("Steuer", 5, 31)), 1);
    QCOMPARE(count.value(key("Chor", 12, 27)), 1);
    QCOMPARE(count.value(key("Urlaub", 1, 11)), 1);
    QCOMPARE(count.value(key("Tag der Arbeit", 5, 1)), 1);
    QVERIFY(!count.contains(key("Urlaub", 1, 12)));
    QVERIFY(!count.contains(key("Abgesagt", 1, 7)));
    QVERIFY(!count.contains(key("Ruhend", 1, 7)));
    QCOMPARE(std::count_if(count.keyBegin(), count.keyEnd(), [](const QString &k) { return k.startsWith("Chor"); }), 52);
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key()));
}

void TestReminders::words_data()
{
    QTest::addColumn<int64_t>("day");
    QTest::addColumn<int>("ahead");
    QTest::addColumn<QString>("words");
    QTest::addRow("today") << Day(2027, 1, 3) << 0 << "Heute";
    QTest::addRow("tomorrow") << Day(2027, 1, 4) << 1 << "Morgen";
    QTest::addRow("the day after") << Day(2027, 1, 5) << 2 << "Übermorgen";
    QTest::addRow("five days") << Day(2027, 1, 8) << 5 << "In 5 Tagen, am Freitag, 8.1.";
    QTest::addRow("a year") << Day(2028, 1, 3) << 365 << "In 365 Tagen, am Montag, 3.1.";
}

void TestReminders::words()
{
    QFETCH(int64_t, day);
    QFETCH(int, ahead);
    QFETCH(QString, words);
    QCOMPARE(ReminderDayWords(day, ahead), words);
    QCOMPARE(ReminderText(TReminder{day, ahead, {"Geburtstag Anna", "Neujahr"}}),
             words + ": Geburtstag Anna, Neujahr");
}

void TestReminders::todayTomorrow()
{
    const THolidayCalendar c = Calendar(2030, Fixture());
    QCOMPARE(TodayTomorrowText(c, Day(2027, 1, 4)), QString("Heute: Chor\nMorgen: Geburtstag Anna, Zahnarzt"));
    QCOMPARE(TodayTomorrowText(c, Day(2027, 1, 2)), QString("Heute: keine Termine\nMorgen: keine Termine"));
    QCOMPARE(TodayTomorrowText(c, Day(2026, 12, 31)), QString("Heute: keine Termine\nMorgen: Neujahr"));
}

void TestReminders::cliErinnerungen_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("output");
    QTest::addRow("today") << QStringList{} << "Übermorgen: Zahnarzt\n";
    QTest::addRow("zero days: today's") << QStringList{"--tage", "0"} << "Übermorgen: Zahnarzt\n";
    QTest::addRow("a week")
        << QStringList{"--tage", "7"}
        << "Morgen: Chor\nÜbermorgen: Geburtstag Anna, Zahnarzt\n"
           "In 3 Tagen, am Mittwoch, 6.1.: Heilige Drei Könige\nIn 5 Tagen, am Freitag, 8.1.: Geheim\n";
}

void TestReminders::cliErinnerungen()
{
    QFETCH(QStringList, options);
    QFETCH(QString, output);
    QTemporaryDir dir;
    THolidayCalendar rules = Calendar(2027, Fixture());
    TIniFile ini(dir.filePath("tarnevik.ini"));
    rulefile::WriteRules(ini, rules.Holidays(), rules.DataVersion());
    // What the window handed out already is no matter to a script.
    ini.WriteString("Reminders", "Shown", "2027-01-10");
    QVERIFY(ini.UpdateFile());
    dt::SetClock([] { return double(Day(2027, 1, 3)) + 0.5; });
    QString text;
    QTextStream out(&text);
    QCOMPARE(RunCliCommand(QStringList{"erinnerungen", "--ini", ini.FileName()} + options, out), 0);
    dt::SetClock(nullptr);
    out.flush();
    QCOMPARE(text, output);
}

void TestReminders::cliRefusesBadDays_data()
{
    QTest::addColumn<QString>("days");
    QTest::addRow("negative") << "-1";
    QTest::addRow("more than a year") << "366";
    QTest::addRow("a word") << "sieben";
    QTest::addRow("empty") << "";
}

void TestReminders::cliRefusesBadDays()
{
    QFETCH(QString, days);
    QString text;
    QTextStream out(&text);
    try {
        RunCliCommand({"erinnerungen", "--tage", days, "--ini", "/nonexistent/tarnevik.ini"}, out);
        QFAIL("accepted");
    } catch (const ECliError &e) {
        QCOMPARE(QString::fromStdString(e.what()), "--tage erwartet eine Zahl von 0 bis 365: " + days);
    }
}

QTEST_GUILESS_MAIN(TestReminders)
#include "tst_reminders.moc"
