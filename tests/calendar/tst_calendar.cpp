#include "calendar/autoentries.h"
#include "calendar/federalstates.h"
#include "calendar/shippedmerge.h"
#include "calendar/holidaycalendar.h"
#include "calendar/rulefile.h"
#include "calendar/yearlist.h"
#include "platform/inifile.h"
#include "../common/rule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <array>
#include <memory>
#include <random>

Q_DECLARE_METATYPE(TPosInfo)

namespace {

TDateTime D(int y, int m, int d)
{
    return dt::EncodeDate(y, m, d);
}

THolidayCalendar Calendar(int year, const THolidayList &rules)
{
    THolidayCalendar c(TPosInfo{}, year, QString());
    c.AssignHolidayList(rules);
    return c;
}

// Anonymous Gregorian algorithm (Meeus/Jones/Butcher), independent of the program's form.
QDate EasterReference(int y)
{
    const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(y, month, day);
}

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Rules of every kind, many of each, some on the same days, so that the order of a day's entries
// and of the table's rows is put to the test.
THolidayList RulesOfEveryKind()
{
    using namespace holiday_day;
    THolidayList rules;
    std::mt19937 random(29);
    const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    for (int i = 0; i < 600; ++i) {
        const QString name = QString("R%1").arg(i);
        const int view = std::array{hvHoliday, hvOther, hvPrivate, hvHidden, hvNone}[size_t(pick(5))];
        TRule r = Rule(name).View(view);
        switch (i % 9) {
        case 0: r.Fix(1 + pick(31), 1 + pick(12)); break;  // 31 February and the like have no date
        case 1: r.Fix(20 + pick(12), 12).Mult(1 + pick(15)); break;  // over New Year
        case 2: r.Fix(1 + pick(5), 1).Mult(-1 - pick(6)); break;     // backward, into December
        case 3: r.Kind(htEaster).Offset(pick(120) - 60).Mult(pick(3)); break;
        case 4: r.Kind(htAdvent).Offset(pick(60) - 30).Mult(pick(2)); break;
        case 5: r.Kind(htMonth).Day(Month(pick(7), pick(4), 1 + pick(12))).Mult(pick(3) - 1); break;
        case 6: r.Kind(htWeek).Day(Week(pick(7), 1 + pick(4), 1 + pick(53))).Mult(pick(3)); break;
        case 7: r.Fix(29, 2).Years(2022 + pick(4), 0); break;
        default: r.Fix(1 + pick(28), 1 + pick(12)).Mult(pick(4)).Years(0, 2023 + pick(4)); break;
        }
        if (i % 11 == 0)
            r.Active(false);
        rules << r.Build();
    }
    return rules;
}

// The table of one calendar against that of another, row for row and day for day.
void CompareTables(const THolidayCalendar &got, const THolidayCalendar &fresh)
{
    const TDateTable &a = got.Days();
    const TDateTable &b = fresh.Days();
    QCOMPARE(a.Year(), b.Year());
    QCOMPARE(a.Dates().size(), b.Dates().size());
    for (int i = 0; i < a.Dates().size(); ++i) {
        QCOMPARE(a.Dates()[i].Date, b.Dates()[i].Date);
        QCOMPARE(a.Dates()[i].Index, b.Dates()[i].Index);
    }
    QCOMPARE(a.AutoEntries(), b.AutoEntries());
    const int64_t first = dt::DaySerial(a.Year(), 1, 1);
    const int64_t end = dt::DaySerial(a.Year() + 1, 12, 31);
    for (int64_t day = first - 1; day <= end + 1; ++day) {
        const TDayEntries x = a.EntriesOnDay(day, AnyHolidayView);
        const TDayEntries y = b.EntriesOnDay(day, AnyHolidayView);
        QCOMPARE(x.size(), y.size());
        for (int k = 0; k < x.size(); ++k) {
            QCOMPARE(*x[k].Rule, *y[k].Rule);
            QCOMPARE(x[k].Index, y[k].Index);
            QCOMPARE(x[k].Row, y[k].Row);
            QCOMPARE(x[k].Year, y[k].Year);
            QCOMPARE(x[k].First, y[k].First);
            QCOMPARE(x[k].Last, y[k].Last);
            QCOMPARE(x[k].Source, y[k].Source);
        }
        QCOMPARE(a.GetHolidayView(double(day)), b.GetHolidayView(double(day)));
    }
}

THolidayCalendar FreshCalendar(const TPosInfo &place, int year, const THolidayList &rules, bool seasons, bool moon)
{
    THolidayCalendar c(place, year, QString());
    c.SetOptions(seasons, moon);
    c.AssignHolidayList(rules);
    return c;
}

}  // namespace

Q_DECLARE_METATYPE(THoliday)

class TestCalendar : public QObject {
    Q_OBJECT
private slots:
    void rareTextsOfARule();
    void yearsOfARule_data();
    void yearsOfARule();
    void yearsInFiles();
    void lawYears_data();
    void lawYears();
    void mergeIntoRulesOfTheOldVersion();
    void mergeLaterVersions();
    void mergeLeavesAnOwnListAlone();
    void mergeRetiresTheSummerTimeRules();
    void mergeLeavesOwnRulesOfShippedDays();
    void mergeKeepsARenameWithoutOrigin();
    void readShipped();
    void adoptUnkeyedRules_data();
    void adoptUnkeyedRules();
    void takesNewRules_data();
    void takesNewRules();
    void updateKeptRules_data();
    void updateKeptRules();
    void addNewRules_data();
    void addNewRules();
    void federalStateChoosesMostOfAState();
    void mergeKeepsBavariasAssumptionDay();
    void importAustriaBesideGermany();
    void moonPhaseEntries_data();
    void moonPhaseEntries();
    void easterAndAdvent_data();
    void easterAndAdvent();
    void easterMatchesIndependentAlgorithm();
    void adventIsFourthSundayBeforeChristmas();
    void ruleDates_data();
    void ruleDates();
    void weeklyRuleOccurrences_data();
    void weeklyRuleOccurrences();
    void coverage_data();
    void coverage();
    void viewPriority();
    void rangeAcrossNewYear_data();
    void rangeAcrossNewYear();
    void namesAndSeparators();
    void findNextAndIndexQueries();
    void rebuildOnlyWhenAsked();
    void dayLookUpsFollowChangedRules();
    void dayLookUpsAmongManyRules();
    void yearStepsGiveAFreshTable_data();
    void yearStepsGiveAFreshTable();
    void yearStepAfterChangesRecomputes();
    void ruleSectionNames_data();
    void ruleSectionNames();
    void dayMonthText();
    void copyAndAssign();

    void readerDefaultsAndDuplicates();
    void initDataReplacesShippedRules();
    void initDataCountZeroKeepsShipped();
    void exportOntoNoFile_data();
    void exportOntoNoFile();
    void initDataDamagedCountKeepsRules_data();
    void initDataDamagedCountKeepsRules();
    void importSkipsDuplicates();
    void refusedRuleFilesKeepTheRules();
    void yearListAgreesWithTheDayByDayWalk();
    void saveLeavesOldSectionsAndSkipsAuto();
    void saveFailureReported();
    void exportKeepsOtherContent();
    void hostileValues();
    void deleteByGroupAndKind();
    void umlautRoundTrip();

    void seasonsAndMoonPhasesAsAutoEntries();
    void summerTimeEntriesFromTheZone_data();
    void summerTimeEntriesFromTheZone();
    void yearListTexts();
    void yearListRangeCutAtNewYear();
    void shownNamesWithoutStateCodes_data();
    void shownNamesWithoutStateCodes();
    void stateCodesLeaveListAndNames();
    void shippedRuleDates_data();
    void shippedRuleDates();
    void shippedRuleGroups();
};

void TestCalendar::rareTextsOfARule()
{
    // Key, origin, UID and subscription behave as texts of their own in every copy.
    THoliday a;
    QVERIFY(a.Key.isEmpty());
    QCOMPARE(QString(a.Uid), QString());
    a.Key = QStringLiteral("neujahr");
    a.Uid = QStringLiteral("ereignis@example.org");
    THoliday b = a;
    QCOMPARE(b, a);
    b.Key = QStringLiteral("ostern");
    QCOMPARE(QString(a.Key), QString("neujahr"));
    QVERIFY(b != a);
    b.Key = a.Key;
    QCOMPARE(b, a);
    b.Uid.clear();
    QVERIFY(b.Uid.isEmpty() && !a.Uid.isEmpty());
    b.Uid = QString();
    QVERIFY(b.Uid.isEmpty());
    THoliday moved = std::move(a);
    QCOMPARE(QString(moved.Uid), QString("ereignis@example.org"));
    a = moved;
    QCOMPARE(a, moved);
    a = std::move(b);
    QVERIFY(a.Uid.isEmpty());
    QCOMPARE(QString(a.Key), QString("neujahr"));
    // An empty text set is no text: isEmpty() says so as for a QString.
    a.Feed = QString("");
    QVERIFY(a.Feed.isEmpty());
    QVERIFY(a.Key == QStringLiteral("neujahr") && QStringLiteral("neujahr") == a.Key);
    QVERIFY(a.Key.startsWith(QStringLiteral("neu")) && a.Key.compare(QStringLiteral("NEUJAHR"), Qt::CaseInsensitive) == 0);
}

void TestCalendar::easterAndAdvent_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("easter");
    QTest::addColumn<QDate>("advent");
    QTest::addRow("2024") << 2024 << QDate(2024, 3, 31) << QDate(2024, 12, 1);
    QTest::addRow("2025") << 2025 << QDate(2025, 4, 20) << QDate(2025, 11, 30);
    QTest::addRow("2023 Christmas Eve on Sunday") << 2023 << QDate(2023, 4, 9) << QDate(2023, 12, 3);
    QTest::addRow("2022") << 2022 << QDate(2022, 4, 17) << QDate(2022, 11, 27);
    QTest::addRow("1981") << 1981 << QDate(1981, 4, 19) << QDate(1981, 11, 29);
    QTest::addRow("1954") << 1954 << QDate(1954, 4, 18) << QDate(1954, 11, 28);
    QTest::addRow("2285 earliest") << 2285 << QDate(2285, 3, 22) << QDate(2285, 11, 29);
}

void TestCalendar::easterAndAdvent()
{
    QFETCH(int, year);
    QFETCH(QDate, easter);
    QFETCH(QDate, advent);
    QCOMPARE(EasterSunday(year), D(easter.year(), easter.month(), easter.day()));
    QCOMPARE(FirstAdvent(year), D(advent.year(), advent.month(), advent.day()));
}

void TestCalendar::easterMatchesIndependentAlgorithm()
{
    for (int y = 1583; y <= 9999; ++y) {
        const QDate e = EasterReference(y);
        if (EasterSunday(y) != D(y, e.month(), e.day()))
            QFAIL(qPrintable(QStringLiteral("Easter %1").arg(y)));
    }
}

void TestCalendar::adventIsFourthSundayBeforeChristmas()
{
    for (int y = 1; y <= 9999; ++y) {
        const TDateTime a = FirstAdvent(y);
        const TDateTime christmas = D(y, 12, 25);
        if (dt::DayOfWeek(a) != 1 || christmas - a < 22 || christmas - a > 28)
            QFAIL(qPrintable(QStringLiteral("Advent %1").arg(y)));
    }
}

void TestCalendar::ruleDates_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("expected");  // invalid: no row in that year
    QTest::addRow("fixed 24 Dec") << int(htFix) << holiday_day::Fix(24, 12) << 0 << 2024 << QDate(2024, 12, 24);
    QTest::addRow("fixed 29 Feb in leap year") << int(htFix) << holiday_day::Fix(29, 2) << 0 << 2024 << QDate(2024, 2, 29);
    QTest::addRow("fixed 29 Feb in common year") << int(htFix) << holiday_day::Fix(29, 2) << 0 << 2025 << QDate();
    QTest::addRow("fixed 31 April") << int(htFix) << holiday_day::Fix(31, 4) << 0 << 2024 << QDate();
    QTest::addRow("fixed month 13") << int(htFix) << holiday_day::Fix(1, 13) << 0 << 2024 << QDate();
    QTest::addRow("Good Friday") << int(htEaster) << 257 << -2 << 2024 << QDate(2024, 3, 29);
    QTest::addRow("Ascension Day") << int(htEaster) << 257 << 39 << 2024 << QDate(2024, 5, 9);
    QTest::addRow("Whit Sunday") << int(htEaster) << 257 << 49 << 2024 << QDate(2024, 5, 19);
    QTest::addRow("Advent - 11 Wednesday") << int(htAdvent) << 257 << -11 << 2024 << QDate(2024, 11, 20);
    QTest::addRow("first Monday September") << int(htMonth) << holiday_day::Month(0, 0, 9) << 0 << 2024 << QDate(2024, 9, 2);
    QTest::addRow("last Monday May") << int(htMonth) << holiday_day::Month(0, 1, 5) << 0 << 2024 << QDate(2024, 5, 27);
    QTest::addRow("second Sunday May") << int(htMonth) << holiday_day::Month(6, 2, 5) << 0 << 2024 << QDate(2024, 5, 12);
    QTest::addRow("second-to-last Friday Feb") << int(htMonth) << holiday_day::Month(4, 3, 2) << 0 << 2024 << QDate(2024, 2, 16);
    QTest::addRow("last Sunday March on the 31st") << int(htMonth) << holiday_day::Month(6, 1, 3) << 0 << 2024 << QDate(2024, 3, 31);
    QTest::addRow("weekday 7 is no weekday") << int(htMonth) << holiday_day::Month(7, 0, 3) << 0 << 2024 << QDate();
    QTest::addRow("weekly week 53 in 53-week year") << int(htWeek) << holiday_day::Week(0, 1, 53) << 0 << 2020 << QDate(2020, 12, 28);
    QTest::addRow("weekly week 53 in 52-week year") << int(htWeek) << holiday_day::Week(0, 1, 53) << 0 << 2021 << QDate();
    QTest::addRow("weekly period 0") << int(htWeek) << holiday_day::Week(2, 0, 1) << 0 << 2025 << QDate();
    QTest::addRow("unknown kind 9") << 9 << 257 << 0 << 2024 << QDate();
}

void TestCalendar::ruleDates()
{
    QFETCH(int, type);
    QFETCH(int, day);
    QFETCH(int, offset);
    QFETCH(int, year);
    QFETCH(QDate, expected);
    const THolidayCalendar c = Calendar(year, {Rule("R").Kind(type).Day(day).Offset(offset)});
    if (!expected.isValid()) {
        for (const THolidayRef &r : c.Days().Dates())
            QVERIFY2(dt::YearOf(r.Date) != year, "a row for a day that does not exist");
        QCOMPARE(c.Days().GetHolidayNames(D(year, 6, 1), AllHolidayTypes), QString());
        return;
    }
    const TDateTime e = D(expected.year(), expected.month(), expected.day());
    QVERIFY(!c.Days().Dates().isEmpty());
    QCOMPARE(c.Days().Dates().first().Date, e);
    QCOMPARE(c.Days().GetHolidayDate(0), e);
    QCOMPARE(c.Days().GetHolidayView(e + 0.7), hvHoliday);
    QCOMPARE(c.Days().GetHolidayView(e + 1), hvNone);
}

void TestCalendar::weeklyRuleOccurrences_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("tableYear");  // the calendar's first year
    QTest::addColumn<int>("year");       // the year searched
    QTest::addColumn<QList<QDate>>("firstDates");
    QTest::addRow("every 2 weeks Wednesday 2025")
        << holiday_day::Week(2, 2, 1) << 2025 << 2025 << QList<QDate>{{2025, 1, 1}, {2025, 1, 15}, {2025, 1, 29}};
    QTest::addRow("every 2 weeks Monday 2026 starts after New Year")
        << holiday_day::Week(0, 2, 1) << 2026 << 2026 << QList<QDate>{{2026, 1, 12}, {2026, 1, 26}};
    QTest::addRow("start week 0 counts as 1")
        << holiday_day::Week(2, 2, 0) << 2025 << 2025 << QList<QDate>{{2025, 1, 1}, {2025, 1, 15}};
    QTest::addRow("weekly from week 10")
        << holiday_day::Week(4, 1, 10) << 2024 << 2024 << QList<QDate>{{2024, 3, 8}, {2024, 3, 15}};
    // 2024's Mondays 1.1. + 21k would go on with 13.1.2025; the pattern restarts at week 1 of
    // 2025 instead (Monday 30.12.2024 lies in 2024, so one period later).
    QTest::addRow("every 3 weeks restarts in the second year")
        << holiday_day::Week(0, 3, 1) << 2024 << 2025 << QList<QDate>{{2025, 1, 20}, {2025, 2, 10}};
    QTest::addRow("second year of the table")
        << holiday_day::Week(0, 2, 1) << 2025 << 2026 << QList<QDate>{{2026, 1, 12}, {2026, 1, 26}};
    // Saturday of week 52 of 2027 is 1.1.2028: 2027's pattern must not colour 2028, whose own
    // pattern starts in its week 52, whichever year the table starts with.
    QTest::addRow("start day in the next year, table from 2027")
        << holiday_day::Week(5, 2, 52) << 2027 << 2028 << QList<QDate>{{2028, 12, 30}};
    QTest::addRow("start day in the next year, table from 2028")
        << holiday_day::Week(5, 2, 52) << 2028 << 2028 << QList<QDate>{{2028, 12, 30}};
    QTest::addRow("start day in the next year has no day in its own year")
        << holiday_day::Week(5, 2, 52) << 2027 << 2027 << QList<QDate>{};
}

void TestCalendar::weeklyRuleOccurrences()
{
    QFETCH(int, day);
    QFETCH(int, tableYear);
    QFETCH(int, year);
    QFETCH(QList<QDate>, firstDates);
    const THolidayCalendar c = Calendar(tableYear, {Rule("W").Kind(htWeek).Day(day).View(hvPrivate)});
    QList<QDate> found;
    for (QDate q(year, 1, 1); q.year() == year && found.size() < firstDates.size(); q = q.addDays(1))
        if (c.Days().GetHolidayView(D(q.year(), q.month(), q.day())) == hvPrivate)
            found << q;
    QCOMPARE(found, firstDates);
}

void TestCalendar::coverage_data()
{
    QTest::addColumn<THoliday>("rule");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("covered");
    const THoliday r0 = Rule("A").Fix(10, 6);
    const THoliday r2 = Rule("A").Fix(10, 6).Mult(2);
    const THoliday rm2 = Rule("A").Fix(10, 6).Mult(-2);
    const THoliday silvester = Rule("A").Fix(31, 12).Mult(2);
    const THoliday weekly1 = Rule("W").Kind(htWeek).Day(holiday_day::Week(2, 2, 1)).Mult(1);
    const THoliday weeklyNeg = Rule("W").Kind(htWeek).Day(holiday_day::Week(2, 2, 1)).Mult(-1);
    QTest::addRow("single day itself") << r0 << QDate(2025, 6, 10) << true;
    QTest::addRow("single day next") << r0 << QDate(2025, 6, 11) << false;
    QTest::addRow("+2 last day") << r2 << QDate(2025, 6, 12) << true;
    QTest::addRow("+2 past") << r2 << QDate(2025, 6, 13) << false;
    QTest::addRow("+2 before") << r2 << QDate(2025, 6, 9) << false;
    QTest::addRow("-2 first day") << rm2 << QDate(2025, 6, 8) << true;
    QTest::addRow("-2 after") << rm2 << QDate(2025, 6, 11) << false;
    QTest::addRow("31 Dec +2 covers 2 Jan next year") << silvester << QDate(2026, 1, 2) << true;
    QTest::addRow("31 Dec +2 not 3 Jan") << silvester << QDate(2026, 1, 3) << false;
    QTest::addRow("weekly +1 occurrence") << weekly1 << QDate(2025, 1, 15) << true;
    QTest::addRow("weekly +1 day after") << weekly1 << QDate(2025, 1, 16) << true;
    QTest::addRow("weekly +1 two days after") << weekly1 << QDate(2025, 1, 17) << false;
    QTest::addRow("weekly off week") << weekly1 << QDate(2025, 1, 8) << false;
    QTest::addRow("weekly negative covers nothing") << weeklyNeg << QDate(2025, 1, 15) << false;
}

void TestCalendar::coverage()
{
    QFETCH(THoliday, rule);
    QFETCH(QDate, day);
    QFETCH(bool, covered);
    const THolidayCalendar c = Calendar(2025, {rule});
    QCOMPARE(c.Days().GetHolidayView(D(day.year(), day.month(), day.day()) + 0.5) != hvNone, covered);
}

void TestCalendar::viewPriority()
{
    const int day = holiday_day::Fix(5, 3);
    THolidayCalendar c = Calendar(2024, {Rule("versteckt").Day(day).View(hvHidden),
                                         Rule("privat").Day(day).View(hvPrivate),
                                         Rule("nur versteckt").Fix(6, 3).View(hvHidden),
                                         Rule("aus").Fix(7, 3).Active(false),
                                         Rule("Feiertag").Fix(8, 3),
                                         Rule("privat später").Fix(8, 3).View(hvPrivate),
                                         Rule("versteckt 9.").Fix(9, 3).View(hvHidden),
                                         Rule("ohne Gruppe 9.").Fix(9, 3).View(hvNone),
                                         Rule("ohne Gruppe 10.").Fix(10, 3).View(hvNone),
                                         Rule("versteckt 10.").Fix(10, 3).View(hvHidden)});
    QCOMPARE(c.Days().GetHolidayView(D(2024, 3, 5)), hvPrivate);
    QCOMPARE(c.Days().GetHolidayView(D(2024, 3, 6)), hvHidden);
    QCOMPARE(c.Days().GetHolidayView(D(2024, 3, 7)), hvNone);
    QCOMPARE(c.Days().GetHolidayView(D(2024, 3, 8)), hvHoliday);
    QCOMPARE(c.Days().GetHolidayView(D(2025, 3, 8)), hvHoliday);
    QCOMPARE(c.Days().GetHolidayView(D(2026, 3, 8)), hvNone);
    QCOMPARE(c.Days().GetHolidayView(D(2023, 3, 8)), hvNone);
    // Without a real colour, the last hidden or group-less rule decides.
    QCOMPARE(c.Days().GetHolidayView(D(2024, 3, 9)), hvNone);
    QCOMPARE(c.Days().GetHolidayView(D(2024, 3, 10)), hvHidden);
}

void TestCalendar::rangeAcrossNewYear_data()
{
    // The window's calendar holds the year of the first shown month: 2026 for October 2026 to
    // March 2027, 2027 for January to June 2027.
    QTest::addColumn<int>("year");
    QTest::addRow("October to March view") << 2026;
    QTest::addRow("January to June view") << 2027;
}

void TestCalendar::rangeAcrossNewYear()
{
    QFETCH(int, year);
    const THolidayCalendar c = Calendar(year, {Rule("Neujahr").Fix(1, 1),
                                               Rule("Urlaub").Fix(30, 12).Mult(4).View(hvPrivate)});
    // Urlaub of 2026 runs from 30 December to 3 January; the holiday of the year itself wins.
    QCOMPARE(c.Days().GetHolidayView(D(2027, 1, 1)), hvHoliday);
    QCOMPARE(c.Days().GetHolidayView(D(2027, 1, 2)), hvPrivate);
    QCOMPARE(c.Days().GetHolidayView(D(2027, 1, 3)), hvPrivate);
    QCOMPARE(c.Days().GetHolidayView(D(2027, 1, 4)), hvNone);
    QCOMPARE(c.Days().GetHolidayNames(D(2027, 1, 1), AllHolidayTypes), QString(" Neujahr, Urlaub"));
    QCOMPARE(c.Days().GetHolidayIndex(D(2027, 1, 1), ListedViews), 0);
    QCOMPARE(c.Days().GetHolidayIndex(D(2027, 1, 2), ListedViews), 1);
    // The entry of a day is a row of the table only where the range starts in a year it holds.
    const int row = c.Days().FindDayEntry(D(2027, 1, 2), ListedViews);
    if (year == 2026) {
        QVERIFY(row >= 0);
        QCOMPARE(c.Days().Dates()[row].Date, D(2026, 12, 30));
    } else {
        QCOMPARE(row, -1);
        // The next range is this year's own, from 30 December 2027.
        QCOMPARE(c.Days().GetHolidayView(D(2027, 12, 30)), hvPrivate);
        QCOMPARE(c.Days().GetHolidayView(D(2028, 1, 1)), hvHoliday);
        QCOMPARE(c.Days().GetHolidayView(D(2028, 1, 2)), hvPrivate);
    }
    // The year's list knows only the range that starts in it.
    THolidayCalendar copy = c;
    QStringList texts;
    for (const TYearListItem &item : BuildYearList(copy, year))
        texts << item.Text;
    QVERIFY2(!texts.contains("Urlaub:  1.1.-5.1."), qPrintable(texts.join('|')));
    QVERIFY(texts.contains("Urlaub:  30.12.-3.1."));
}

void TestCalendar::namesAndSeparators()
{
    const int day = holiday_day::Fix(1, 5);
    const THolidayCalendar c = Calendar(2024, {Rule("Tag der Arbeit").Day(day),
                                               Rule("Geheim").Day(day).View(hvHidden),
                                               Rule("Maifeier").Day(day).View(hvOther),
                                               Rule("#4").Day(day).View(hvOther),
                                               Rule("").Day(day).View(hvOther),
                                               Rule("Chor").Kind(htWeek).Day(holiday_day::Week(2, 1, 1)).View(hvPrivate),
                                               Rule("Turnen").Kind(htWeek).Day(holiday_day::Week(2, 1, 1)).View(hvPrivate),
                                               Rule("Einheit").Fix(3, 10),
                                               Rule("Zweiter Feiertag").Fix(3, 10),
                                               Rule("Ferien").Fix(4, 10).Mult(-1).View(hvPrivate)});
    // 1 May 2024 is a Wednesday. Every name is set off by ", ", weekly ones too.
    QCOMPARE(c.Days().GetHolidayNames(D(2024, 5, 1), AllHolidayTypes),
             QString(" Tag der Arbeit, Maifeier, Chor, Turnen, Geheim"));
    QCOMPARE(c.Days().GetHolidayNames(D(2024, 5, 8), AllHolidayTypes), QString(" Chor, Turnen"));
    QCOMPARE(c.Days().GetHolidayNames(D(2024, 5, 1), AllButWeekly, SetOf(hvHoliday)), QString(" Tag der Arbeit"));
    QCOMPARE(c.Days().GetHolidayNames(D(2024, 5, 1), WeeklyOnly), QString(" Chor, Turnen"));
    QCOMPARE(c.Days().GetHolidayNames(D(2024, 5, 2), AllHolidayTypes), QString());
    QCOMPARE(c.Days().GetHolidayNames(D(2030, 5, 1), AllHolidayTypes), QString());
    // Two public holidays in list order; a range is named even on its extra day. 3 October 2024
    // is a Thursday, so no weekly rule.
    QCOMPARE(c.Days().GetHolidayNames(D(2024, 10, 3), AllHolidayTypes), QString(" Einheit, Zweiter Feiertag, Ferien"));
}

void TestCalendar::findNextAndIndexQueries()
{
    const int day = holiday_day::Fix(24, 12);
    const THolidayCalendar c = Calendar(2024, {Rule("A").Fix(1, 1),
                                               Rule("B").Day(day).View(hvOther),
                                               Rule("C").Day(day).View(hvPrivate)});
    const TDateTime x = D(2024, 12, 24);
    const int first = c.Days().FindNextMatchingHoliday(x, 0, AllHolidayViews);
    QCOMPARE(c.Days().GetHolidayIndex(first), 1);
    const int second = c.Days().FindNextMatchingHoliday(x, first + 1, AllHolidayViews);
    QCOMPARE(c.Days().GetHolidayIndex(second), 2);
    QCOMPARE(c.Days().FindNextMatchingHoliday(x, second + 1, AllHolidayViews), -1);
    QCOMPARE(c.Days().FindNextMatchingHoliday(x, 1000, AllHolidayViews), -1);
    QCOMPARE(c.Days().GetHolidayIndex(x, SetOf(hvPrivate)), 2);
    QCOMPARE(c.Days().GetHolidayIndex(-1), -1);
    QCOMPARE(c.Days().GetHolidayIndex(D(2024, 12, 25), AllHolidayViews), -1);
    QCOMPARE(c.Days().GetHolidayDate(7), 0.0);
    // Rows are ordered by year block, then rule index.
    QCOMPARE(c.Days().Dates().size(), 6);
    QCOMPARE(c.Days().Dates()[3].Date, D(2025, 1, 1));
}

void TestCalendar::rebuildOnlyWhenAsked()
{
    THolidayCalendar c = Calendar(2024, {Rule("A").Fix(1, 1)});
    c.SetHoliday(0, Rule("A").Fix(2, 1));
    c.ChangeYear(2024);
    QCOMPARE(c.Days().GetHolidayView(D(2024, 1, 1)), hvHoliday);  // stale until a rebuild
    c.Update();
    QCOMPARE(c.Days().GetHolidayView(D(2024, 1, 1)), hvNone);
    QCOMPARE(c.Days().GetHolidayView(D(2024, 1, 2)), hvHoliday);
    c.SetHoliday(5, Rule("ignored").Day(257));
    QCOMPARE(c.HolidayCount(), 1);
    QCOMPARE(c.Holiday(5).Name, QString());
    c.SetHolidayCount(3);
    QCOMPARE(c.Holiday(2), THoliday{});
    c.ChangeYear(0);
    QCOMPARE(c.Year(), 1);
    c.ChangeYear(20000);
    QCOMPARE(c.Year(), 9999);
    QCOMPARE(c.Days().GetHolidayView(D(9999, 1, 2)), hvHoliday);
}

void TestCalendar::dayLookUpsFollowChangedRules()
{
    // A rule changed in place answers at once, without a rebuild: the dialogs switch rules on
    // and off that way.
    THolidayCalendar c = Calendar(2024, {Rule("A").Fix(1, 3), Rule("B").Fix(2, 3).View(hvPrivate)});
    QCOMPARE(c.Days().GetHolidayView(D(2024, 3, 1)), hvHoliday);
    c.SetHoliday(0, Rule("A").Fix(1, 3).Active(false));
    QCOMPARE(c.Days().GetHolidayView(D(2024, 3, 1)), hvNone);
    QVERIFY(c.Days().EntriesOn(D(2024, 3, 1), AnyHolidayView).isEmpty());
    c.SetHoliday(1, Rule("B").Fix(2, 3).View(hvOther));
    QCOMPARE(c.Days().GetHolidayView(D(2025, 3, 2)), hvOther);
    QCOMPARE(c.Days().GetHolidayNames(D(2024, 3, 2), AllHolidayTypes, SetOf(hvPrivate)), QString());
    c.SetHolidayCount(1);
    QCOMPARE(c.Days().GetHolidayView(D(2024, 3, 2)), hvNone);
    QCOMPARE(c.Days().GetHolidayDate(1), 0.0);
    // A new year is looked up in its own days; the old ones have none.
    c.SetHoliday(0, Rule("A").Fix(1, 3));
    c.ChangeYear(2030);
    QCOMPARE(c.Days().GetHolidayView(D(2031, 3, 1)), hvHoliday);
    QCOMPARE(c.Days().GetHolidayView(D(2024, 3, 1)), hvNone);
    QCOMPARE(c.Days().GetHolidayDate(0), D(2030, 3, 1));
    QCOMPARE(c.Days().EntriesOnDay(dt::DaySerial(2030, 3, 1), ListedViews).size(), 1);
}

void TestCalendar::dayLookUpsAmongManyRules()
{
    // Thousands of rules on other days must not disturb a day's entries, their order or the
    // table order of FindNextMatchingHoliday, which differs from it in the second year.
    THolidayList rules;
    rules << Rule("Urlaub").Fix(30, 12).Mult(3).View(hvPrivate);
    for (int i = 0; i < 3000; ++i)
        rules << Rule(QString("R%1").arg(i)).Fix(1 + i % 28, 2 + i % 10).View(hvOther);
    rules << Rule("versteckt").Fix(1, 1).View(hvHidden) << Rule("Woche").Kind(htWeek).Day(holiday_day::Week(2, 2, 1))
          << Rule("Neujahr").Fix(1, 1);
    const THolidayCalendar c = Calendar(2024, rules);
    const TDayEntries entries = c.Days().EntriesOn(D(2025, 1, 1) + 0.75, AnyHolidayView);
    QStringList names;
    for (const TDayEntry &e : entries)
        names << QString("%1/%2").arg(e.Rule->Name).arg(e.Year);
    // 1 January 2025 is a Wednesday: the weekly rule of 2025 meets it.
    QCOMPARE(names.join(' '), QString("versteckt/2025 Woche/2025 Neujahr/2025 Urlaub/2024"));
    QCOMPARE(entries.back().Source, esYearBefore);
    QCOMPARE(entries.back().First, dt::DaySerial(2024, 12, 30));
    QCOMPARE(entries.back().Last, dt::DaySerial(2025, 1, 2));
    QCOMPARE(c.Days().GetHolidayView(D(2025, 1, 1)), hvHoliday);
    // In the table the range of 2024 comes first.
    const int row = c.Days().FindNextMatchingHoliday(D(2025, 1, 1), 0, AllHolidayViews);
    QCOMPARE(c.Days().Dates()[row].Date, D(2024, 12, 30));
    const int next = c.Days().FindNextMatchingHoliday(D(2025, 1, 1), row + 1, ListedViews);
    QCOMPARE(c.Holiday(c.Days().GetHolidayIndex(next)).Name, QString("Woche"));  // the hidden one is filtered out
    QCOMPARE(c.Days().GetHolidayView(D(2025, 1, 3)), hvNone);
    QCOMPARE(c.Days().GetHolidayView(D(2025, 1, 8)), hvNone);  // every second Wednesday
    QCOMPARE(c.Days().GetHolidayView(D(2025, 1, 15)), hvHoliday);
    // 1 February: the rules whose index is a multiple of both 28 and 10, in list order.
    QStringList february;
    for (int i = 0; i < 3000; i += 140)
        february << QString("R%1").arg(i);
    QCOMPARE(c.Days().GetHolidayNames(D(2024, 2, 1), AllHolidayTypes), " " + february.join(", "));
    QCOMPARE(c.Days().GetHolidayDate(3003), D(2024, 1, 1));
}

void TestCalendar::yearStepsGiveAFreshTable_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("years");
    QTest::addColumn<bool>("astro");
    QTest::addRow("forward over leap years") << 2021 << QList<int>{2022, 2023, 2024, 2025} << false;
    QTest::addRow("backward over leap years") << 2026 << QList<int>{2025, 2024, 2023, 2022} << false;
    QTest::addRow("to and fro, with jumps") << 2024 << QList<int>{2025, 2024, 2023, 2025, 2024, 2022, 2023} << false;
    QTest::addRow("seasons and moon phases") << 2023 << QList<int>{2024, 2025, 2024, 2023} << true;
    QTest::addRow("first years") << 3 << QList<int>{2, 1, 0, 2, 3} << false;
    QTest::addRow("last years") << 9997 << QList<int>{9998, 9999, 10000, 9998} << true;
}

void TestCalendar::yearStepsGiveAFreshTable()
{
    // A step of one year keeps the rows of the shared year: what it gives must not differ in
    // any row or day from a table computed anew.
    QFETCH(int, start);
    QFETCH(QList<int>, years);
    QFETCH(bool, astro);
    const TPosInfo berlin{"Berlin", 52.52, 13.40, 1, true};
    const THolidayList rules = RulesOfEveryKind();
    THolidayCalendar c = FreshCalendar(berlin, start, rules, astro, astro);
    for (int year : years) {
        c.ChangeYear(year);
        CompareTables(c, FreshCalendar(berlin, year, rules, astro, astro));
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QString("after the step to %1").arg(year)));
    }
}

void TestCalendar::yearStepAfterChangesRecomputes()
{
    // A rule, the list, the place or the options changed between two steps: nothing of the old
    // table may be kept that they change.
    const TPosInfo berlin{"Berlin", 52.52, 13.40, 1, true};
    const TPosInfo sydney{"Sydney", -33.87, 151.21, 10, false};
    THolidayList rules = RulesOfEveryKind();
    THolidayCalendar c = FreshCalendar(berlin, 2024, rules, false, false);
    const auto check = [&](const TPosInfo &place, int year, bool astro) {
        CompareTables(c, FreshCalendar(place, year, rules, astro, astro));
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QString("at %1 in %2").arg(place.LocName).arg(year)));
    };
    rules[1] = Rule("neu").Fix(31, 12).Mult(2);
    c.SetHoliday(1, rules[1]);
    c.ChangeYear(2025);
    check(berlin, 2025, false);
    rules.resize(rules.size() - 7);
    c.SetHolidayCount(rules.size());
    c.ChangeYear(2024);
    check(berlin, 2024, false);
    // Another list of the same length, by assignment from a calendar one year on.
    for (THoliday &h : rules)
        h.Mult = h.HType == htWeek ? h.Mult : h.Mult + 1;
    c = FreshCalendar(berlin, 2025, rules, false, false);
    check(berlin, 2025, false);
    c.SetOptions(true, true);
    c.SetPosInfo(sydney);
    c.ChangeYear(2026);
    check(sydney, 2026, true);
    // An automatic kind slipped into the list is taken out, and the rows follow.
    c.SetHoliday(0, Rule("auto").Fix(1, 1).Kind(htAuto).Offset(2027));
    rules.removeFirst();
    c.ChangeYear(2027);
    check(sydney, 2027, true);
}

void TestCalendar::ruleSectionNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addRow("three digits") << "Holiday000" << 0;
    QTest::addRow("any case") << "hOLIDAY042" << 42;
    QTest::addRow("more digits") << "Holiday1234" << 1234;
    QTest::addRow("two digits") << "Holiday12" << -1;
    QTest::addRow("a zero too many") << "Holiday0007" << -1;
    QTest::addRow("a sign") << "Holiday+12" << -1;
    QTest::addRow("a space") << "Holiday 123" << -1;
    QTest::addRow("the list's section") << "Holidays" << -1;
    QTest::addRow("another section") << "Printer123" << -1;
    QTest::addRow("past int") << "Holiday99999999999" << -1;
}

void TestCalendar::ruleSectionNames()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(rulefile::SectionIndex(name), index);
    if (index >= 0)
        QCOMPARE(rulefile::SectionName(index).compare(name, Qt::CaseInsensitive), 0);
}

void TestCalendar::dayMonthText()
{
    QCOMPARE(DayMonthText(D(2024, 3, 5) + 0.9), QString("5.3."));
    QCOMPARE(DayMonthText(D(2024, 12, 24)), QString("24.12."));
}

void TestCalendar::copyAndAssign()
{
    THolidayCalendar a = Calendar(2024, {Rule("A").Fix(1, 1)});
    a.SetPosInfo("Berlin", 52.52, 13.4, 1, true);
    rulefile::InitData(a, "/nonexistent/x.ini", false, false, hvHoliday);
    THolidayCalendar b(a);
    b.SetHoliday(0, Rule("B").Fix(2, 1));
    b.Update();
    QCOMPARE(a.Holiday(0).Name, QString("A"));
    QCOMPARE(b.PosInfo().LocName, QString("Berlin"));
    QCOMPARE(b.IniName(), QString("/nonexistent/x.ini"));
    // Each calendar's date table reads its own rules, also once the one copied from is gone.
    QCOMPARE(a.Days().GetHolidayNames(D(2024, 1, 1), AllHolidayTypes).trimmed(), QString("A"));
    QCOMPARE(b.Days().GetHolidayNames(D(2024, 1, 2), AllHolidayTypes).trimmed(), QString("B"));
    QCOMPARE(b.Days().GetHolidayView(D(2024, 1, 1)), hvNone);
    auto source = std::make_unique<THolidayCalendar>(b);
    THolidayCalendar copied(*source);
    THolidayCalendar assigned = Calendar(2030, {Rule("C").Fix(3, 1)});
    assigned = *source;
    source.reset();
    for (const THolidayCalendar *c : {&copied, &assigned}) {
        QCOMPARE(c->Year(), 2024);
        QCOMPARE(c->Days().GetHolidayNames(D(2024, 1, 2), AllHolidayTypes).trimmed(), QString("B"));
        QCOMPARE(c->Days().EntriesOn(D(2024, 1, 2), AnyHolidayView).front().Rule, &c->Holidays()[0]);
    }
    a.Assign(b);
    QCOMPARE(a.Days().GetHolidayView(D(2024, 1, 2)), hvHoliday);
}

void TestCalendar::readerDefaultsAndDuplicates()
{
    QTemporaryDir tmp;
    const QString f = WriteFile(tmp, "h.ini",
        "[Holidays]\nCount=8\n"
        "[Holiday000]\nName=Fest\nActive=1\nType=0\n"              // Day missing: 1 January
        "[Holiday001]\nName=Woche\nActive=1\nType=4\nView=3\n"     // Monday every 4 weeks from week 1
        "[Holiday002]\nName=Ostern\nActive=1\nType=1\n"            // offset 0
        "[Holiday003]\nActive=1\nType=0\nDay=600\n"                 // no name: skipped
        "[Holiday004]\nName=FEST\nActive=0\nType=0\nDay=257\n"  // duplicate of 000
        "[Holiday005]\nName=Fest\nActive=1\nType=0\nMult=1\nDay=257\n"  // other extent: kept
        "[Holiday006]\nName=Zahl\nActive=x\nType=0\nDay=abc\n"      // unparsable values
        "[Holiday007]\nName=Advent\nActive=1\nType=2\nView=2\n"     // offset 0
        "[Holiday008]\nName=Jenseits\nActive=1\n");                 // beyond Count
    const THolidayCalendar c(TPosInfo{}, 2024, f);
    QCOMPARE(c.HolidayCount(), 6);
    QCOMPARE(c.Holiday(0), Rule("Fest").Day(257).Build());
    QCOMPARE(c.Holiday(1), Rule("Woche").Kind(htWeek).Day(1040).View(hvPrivate).Build());
    QCOMPARE(c.Holiday(2), Rule("Ostern").Kind(htEaster).Day(257).Build());
    QCOMPARE(c.Holiday(3).Mult, 1);
    QCOMPARE(c.Holiday(4), Rule("Zahl").Day(257).Active(false).Build());
    QCOMPARE(c.Holiday(5), Rule("Advent").Kind(htAdvent).Day(257).View(hvOther).Build());
    QCOMPARE(c.Days().GetHolidayDate(5), D(2024, 12, 1));
    QCOMPARE(c.Days().GetHolidayView(D(2024, 1, 29)), hvPrivate);  // Monday of week 5
    QCOMPARE(c.Days().GetHolidayView(D(2024, 3, 31)), hvHoliday);
}

void TestCalendar::initDataReplacesShippedRules()
{
    QTemporaryDir tmp;
    const QString shipped = WriteFile(tmp, "Holidays.ini",
        "[Holidays]\nCount=2\n[Holiday000]\nName=A\nActive=1\nView=1\nType=0\nMult=0\nDay=257\n"
        "[Holiday001]\nName=S\nActive=1\nView=1\nType=0\nMult=0\nDay=258\n");
    // The second B of the private group is a duplicate; the B of the public holidays is not.
    const QString user = WriteFile(tmp, "user.ini",
        "[Holidays]\nCount=4\n[Holiday000]\nName=B\nActive=1\nView=3\nType=0\nMult=0\nDay=600\n"
        "[Holiday001]\nName=a\nActive=0\nView=2\nType=0\nMult=0\nDay=257\n"
        "[Holiday002]\nName=B\nActive=0\nView=3\nType=0\nMult=0\nDay=600\n"
        "[Holiday003]\nName=B\nActive=0\nView=1\nType=0\nMult=0\nDay=600\n");
    THolidayCalendar c(TPosInfo{}, 2024, shipped);
    QCOMPARE(c.HolidayCount(), 2);
    rulefile::InitData(c, user, false, false, hvHoliday);
    QCOMPARE(c.HolidayCount(), 3);
    QCOMPARE(c.Holiday(0), Rule("B").Day(600).View(hvPrivate).Build());
    QCOMPARE(c.Holiday(1), Rule("a").Day(257).View(hvOther).Active(false).Build());
    QCOMPARE(c.Holiday(2), Rule("B").Day(600).Active(false).Build());
    QCOMPARE(c.IniName(), user);
}

void TestCalendar::initDataCountZeroKeepsShipped()
{
    QTemporaryDir tmp;
    const QString shipped = WriteFile(tmp, "Holidays.ini",
        "[Holidays]\nCount=1\n[Holiday000]\nName=A\nActive=1\nView=1\nType=0\nMult=0\nDay=257\n");
    const QString user = WriteFile(tmp, "user.ini",
        "[Config]\nTop=1\n[Holidays]\nCount=0\n[Holiday000]\nName=Alt\nActive=1\n");
    THolidayCalendar c(TPosInfo{}, 2024, shipped);
    rulefile::InitData(c, user, false, false, hvHoliday);
    QCOMPARE(c.HolidayCount(), 1);
    QCOMPARE(c.Holiday(0).Name, QString("A"));
    rulefile::InitData(c, tmp.filePath("missing.ini"), false, false, hvHoliday);
    QCOMPARE(c.HolidayCount(), 1);
}

void TestCalendar::initDataDamagedCountKeepsRules_data()
{
    QTest::addColumn<QByteArray>("count");  // the whole "Count" line, or none
    QTest::addRow("letter after the number") << QByteArray("Count=2x\n");
    QTest::addRow("hexadecimal") << QByteArray("Count=0x2\n");
    QTest::addRow("beyond 32 bits") << QByteArray("Count=99999999999\n");
    QTest::addRow("negative") << QByteArray("Count=-1\n");
    QTest::addRow("NUL after the number") << QByteArray("Count=2\0\n", 9);
    QTest::addRow("empty") << QByteArray("Count=\n");
    QTest::addRow("missing") << QByteArray();
}

void TestCalendar::initDataDamagedCountKeepsRules()
{
    // Read as 0, the user's rules gave way to the shipped ones and were overwritten at close.
    QFETCH(QByteArray, count);
    QTemporaryDir tmp;
    const QString shipped = WriteFile(tmp, "Holidays.ini",
        "[Holidays]\nCount=1\n[Holiday000]\nName=Neujahr\nActive=1\nView=1\nType=0\nMult=0\nDay=257\n");
    const QString user = WriteFile(tmp, "user.ini",
        "[Config]\nTop=1\n[Holidays]\n" + count
            + "[Holiday000]\nName=Mein Termin\nActive=1\nView=3\nType=0\nMult=0\nDay=1030\n"
              "[Holiday001]\nName=Zweiter\nActive=0\nView=3\nType=0\nMult=0\nDay=1031\n");
    THolidayCalendar c(TPosInfo{}, 2024, shipped);
    QString error;
    QVERIFY(rulefile::InitData(c, user, false, false, hvHoliday, &error));
    QCOMPARE(error, QString());
    QCOMPARE(c.HolidayCount(), 2);
    QCOMPARE(c.Holiday(0).Name, QString("Mein Termin"));
    QCOMPARE(c.Holiday(1).Name, QString("Zweiter"));
    QVERIFY(rulefile::SaveData(c, &error));
    const TIniFile saved(user);
    QCOMPARE(saved.ReadString("Holidays", "Count", ""), QString("2"));
    QCOMPARE(saved.ReadString("Holiday000", "Name", ""), QString("Mein Termin"));
    QCOMPARE(saved.ReadString("Holiday001", "Name", ""), QString("Zweiter"));
    QCOMPARE(saved.ReadString("Config", "Top", ""), QString("1"));
}

void TestCalendar::exportOntoNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::addRow("FIFO") << "fifo" << QString::fromUtf8("Das Ziel ist keine gewöhnliche Datei.");
    QTest::addRow("link to /dev/full") << "full" << QString::fromUtf8("Das Ziel ist keine gewöhnliche Datei.");
    QTest::addRow("link loop") << "loop" << QString::fromUtf8("Zu viele symbolische Verknüpfungen.");
    QTest::addRow("folder") << "folder" << QString::fromUtf8("Das Ziel ist ein Ordner.");
}

void TestCalendar::exportOntoNoFile()
{
    // The reason follows "… konnte nicht geschrieben werden:"; it must speak of writing.
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QTemporaryDir tmp;
    const QString name = tmp.filePath("termine.trv");
    const QByteArray path = QFile::encodeName(name);
    if (kind == "fifo")
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else if (kind == "full")
        QVERIFY(QFile::link("/dev/full", name));
    else if (kind == "loop")
        QVERIFY(QFile::link(name, name));
    else
        QVERIFY(QDir().mkdir(name));
    const THolidayCalendar c = Calendar(2024, {Rule("Mein Termin").Day(1030).View(hvPrivate).Build()});
    QString why;
    QVERIFY(!rulefile::ExportData(c.Holidays(), name, hvPrivate, &why));
    QCOMPARE(why, error);
}

void TestCalendar::importSkipsDuplicates()
{
    QTemporaryDir tmp;
    THolidayCalendar c = Calendar(2024, {Rule("Geburtstag").Fix(3, 4).View(hvPrivate),
                                         Rule("Ostern").Kind(htEaster).Day(257).View(hvOther)});
    const QString f = WriteFile(tmp, "t.trv",
        "[Holidays]\nCount=4\n"
        "[Holiday000]\nName=GEBURTSTAG\nActive=0\nView=3\nType=0\nMult=0\nDay=1027\n"  // in the list: skipped
        "[Holiday001]\nName=ostern\nActive=1\nView=1\nType=1\nMult=0\nDay=0\n"  // the same day as a public holiday
        "[Holiday002]\nName=Neu\nActive=1\nType=0\nMult=0\nDay=1028\n"
        "[Holiday003]\nName=neu\nActive=1\nType=0\nMult=0\nDay=1028\n");  // twice in the file
    QStringList skipped;
    QVERIFY(rulefile::ImportData(c, f, hvPrivate, nullptr, &skipped));
    QCOMPARE(skipped, QStringList({"GEBURTSTAG", "neu"}));
    QCOMPARE(c.HolidayCount(), 4);
    QCOMPARE(c.Holiday(2), Rule("ostern").Kind(htEaster).Day(257).Build());
    QCOMPARE(c.Holiday(3).Name, QString("Neu"));
    QCOMPARE(c.Holiday(3).HView, int(hvPrivate));
    QCOMPARE(c.Days().GetHolidayView(D(2024, 4, 4)), hvPrivate);
    QCOMPARE(c.Holiday(c.Days().GetHolidayIndex(D(2024, 3, 31), SetOf(hvHoliday))).Name, QString("ostern"));
    rulefile::ImportData(c, tmp.filePath("none.trv"), hvPrivate);
    QCOMPARE(c.HolidayCount(), 4);

    // Σ and final ς are one letter ignoring case (lower-casing keeps them apart); the reader and
    // IsDuplicate agree.
    const QString sigma = WriteFile(tmp, "s.trv",
        "[Holidays]\nCount=2\n[Holiday000]\nName=ΟΔΟΣ\nType=0\nDay=1028\n"
        "[Holiday001]\nName=οδος\nType=0\nDay=1028\n");
    rulefile::ImportData(c, sigma, hvPrivate);
    QCOMPARE(c.HolidayCount(), 5);
    QVERIFY(rulefile::IsDuplicate(Rule(QString::fromUtf8("ΟΔΟΣ")).Day(1028).Build(), Rule(QString::fromUtf8("οδος")).Day(1028)));
    QVERIFY(!rulefile::IsDuplicate(Rule("A").Kind(htEaster).Day(257).Offset(1).Build(), Rule("A").Kind(htEaster).Day(257).Offset(2)));
    QVERIFY(rulefile::IsDuplicate(Rule("A").Kind(htEaster).Day(1).Offset(2).Active(false).Build(), Rule("a").Kind(htEaster).Day(2).Offset(2)));
    QVERIFY(!rulefile::IsDuplicate(Rule("A").Kind(htEaster).Offset(2).View(hvOther).Build(), Rule("A").Kind(htEaster).Offset(2)));
    QVERIFY(!rulefile::IsDuplicate(Rule("A").Day(257).Mult(1).Build(), Rule("A").Day(257).Build()));
}

void TestCalendar::saveLeavesOldSectionsAndSkipsAuto()
{
    QTemporaryDir tmp;
    const QString ini = tmp.filePath("p.ini");
    THolidayList rules;
    for (int i = 0; i < 12; ++i)
        rules << Rule(QString("R%1").arg(i)).Fix(i + 1, 1).Build();
    rules << Rule("Frühlingsanfang").Kind(htAuto).Day(holiday_day::Fix(20, 3)).Offset(2024).View(hvOther).Build();
    THolidayCalendar c = Calendar(2024, rules);
    rulefile::InitData(c, ini, false, false, hvHoliday);
    QVERIFY(rulefile::SaveData(c));
    rules.remove(10, 3);
    c.AssignHolidayList(rules);
    QVERIFY(rulefile::SaveData(c));
    const TIniFile f(ini);
    QCOMPARE(f.ReadInteger("Holidays", "Count", -1), 10);
    QVERIFY(f.SectionExists("Holiday010"));
    QVERIFY(f.SectionExists("Holiday011"));
    QVERIFY(!f.SectionExists("Holiday012"));
    QCOMPARE(f.ReadSection("Holiday003"), QStringList({"Name", "Active", "View", "Type", "Mult", "Day"}));
    QCOMPARE(f.ReadString("Holiday003", "Day", ""), QString("260"));
    QVERIFY(!ReadBytes(ini).contains("Frühlingsanfang"));
}

void TestCalendar::saveFailureReported()
{
    QTemporaryDir tmp;
    const QString blocker = WriteFile(tmp, "file", "x");
    THolidayCalendar c = Calendar(2024, {Rule("A").Day(257)});
    rulefile::InitData(c, blocker + "/p.ini", false, false, hvHoliday);  // a folder that cannot exist
    QString error;
    QVERIFY(!rulefile::SaveData(c, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!rulefile::ExportData(c.Holidays(), blocker + "/e.trv", hvHoliday, &error));
}

void TestCalendar::exportKeepsOtherContent()
{
    QTemporaryDir tmp;
    const QString ini = WriteFile(tmp, "p.ini", "[Config]\nTop=5\n[Holidays]\nCount=9\n");
    const THolidayCalendar c = Calendar(2024, {Rule("A").Day(257).View(hvPrivate),
                                               Rule("B").Day(258),
                                               Rule("C").Kind(htEaster).Day(257).Offset(3).View(hvPrivate)});
    QVERIFY(rulefile::ExportData(c.Holidays(), ini, hvPrivate));
    const TIniFile f(ini);
    QCOMPARE(f.ReadInteger("Config", "Top", 0), 5);
    QCOMPARE(f.ReadInteger("Holidays", "Count", 0), 2);
    QCOMPARE(f.ReadString("Holiday001", "Name", ""), QString("C"));
    QCOMPARE(f.ReadInteger("Holiday001", "Day", 0), 3);

    const QByteArray before = ReadBytes(ini);
    QVERIFY(rulefile::ExportData(c.Holidays(), ini, hvHidden));
    QCOMPARE(ReadBytes(ini), before);
    QVERIFY(rulefile::ExportData(c.Holidays(), tmp.filePath("none.trv"), hvOther));
    QVERIFY(!QFile::exists(tmp.filePath("none.trv")));
}

void TestCalendar::hostileValues()
{
    QTemporaryDir tmp;
    const QString f = WriteFile(tmp, "h.ini",
        "[Holidays]\nCount=2000000000\n"
        "[Holiday000]\nName=Riesig\nActive=1\nType=1\nMult=2147483647\nDay=2147483647\n"
        "[Holiday001]\nName=Negativ\nActive=1\nType=2\nMult=-2147483648\nDay=-2147483648\n"
        "[Holiday002]\nName=Typ\nActive=1\nType=77\nDay=5\n"
        "[Holiday003]\nName=Tag\nActive=1\nType=0\nDay=-5\nView=3\n"
        "[Holiday005]\nName=Gruppe\nActive=1\nType=0\nDay=258\nView=200\n"
        "[Holiday004]\nName=Woche\nActive=1\nType=4\nDay=4128767\nMult=2147483647\n"
        "[Holiday2000000001]\nName=Weit\nActive=1\n");
    THolidayCalendar c(TPosInfo{}, 2024, f);
    QCOMPARE(c.HolidayCount(), 6);  // the section past "Count" is not read
    QCOMPARE(c.Holiday(2).HType, 77);
    QCOMPARE(c.Holiday(3).Day, 257);
    for (int y : {1, 2024, 9999}) {
        c.ChangeYear(y);
        for (const THolidayRef &r : c.Days().Dates())
            QVERIFY(r.Index != 2);
        // Only the rule whose bad day fell back to 1 January is listable.
        const QVector<TYearListItem> list = BuildYearList(c, y);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].Text, QString("Tag:  1.1."));
        QCOMPARE(c.Days().GetHolidayNames(D(y, 1, 2), AllHolidayTypes), QString());  // no known group
        QCOMPARE(c.Days().GetHolidayView(D(y, 1, 2)), hvNone);  // group 200 colours nothing
    }
}

void TestCalendar::deleteByGroupAndKind()
{
    THolidayCalendar c = Calendar(2024, {Rule("A").Day(257).View(hvPrivate),
                                         Rule("B").Kind(htEaster).Day(257),
                                         Rule("C").Day(258).View(hvPrivate),
                                         Rule("D").Kind(htEaster).Day(257).Offset(1).View(hvOther)});
    rulefile::DeleteData(c, hvPrivate);
    QCOMPARE(c.HolidayCount(), 2);
    QCOMPARE(c.Holiday(0).Name, QString("B"));
    QCOMPARE(c.Days().GetHolidayView(D(2024, 1, 1)), hvNone);
    rulefile::DeleteData(c, htEaster);
    QCOMPARE(c.HolidayCount(), 0);
    QVERIFY(c.Days().Dates().isEmpty());
}

void TestCalendar::umlautRoundTrip()
{
    QTemporaryDir tmp;
    const QString ini = tmp.filePath("u.ini");
    const QString name = QString::fromUtf8("Mariä Himmelfahrt – Grüße");
    THolidayCalendar c = Calendar(2024, {Rule(name).Fix(15, 8)});
    rulefile::InitData(c, ini, false, false, hvHoliday);
    QVERIFY(rulefile::SaveData(c));
    THolidayCalendar d = Calendar(2024, {});
    rulefile::InitData(d, ini, false, false, hvHoliday);
    QCOMPARE(d.Holiday(0).Name, name);
}

void TestCalendar::seasonsAndMoonPhasesAsAutoEntries()
{
    const TPosInfo berlin{"Berlin", 52.52, 13.40, 1, true};
    THolidayCalendar c(berlin, 2024, QString());
    c.AssignHolidayList({Rule("Neujahr").Day(257)});
    c.SetOptions(true, true);
    QCOMPARE(c.HolidayCount(), 1);  // nothing until the next rebuild
    c.Update();
    // Computed entries beside the rules: the list of rules stays the user's.
    QCOMPARE(c.HolidayCount(), 1);
    int seasons = 0, phases = 0, clock = 0;
    for (const THoliday &h : c.Days().AutoEntries()) {
        QCOMPARE(h.HType, int(htAuto));
        QVERIFY(h.Active);
        h.HView == hvMoon ? ++phases : h.Name.contains("Sommerzeit") ? ++clock : ++seasons;
    }
    QCOMPARE(seasons, 8);
    QCOMPARE(clock, 4);  // the summer time of both years, whatever the options
    QCOMPARE(phases, 50 + 49);
    QCOMPARE(c.Days().AutoEntries().front().Name, QString::fromUtf8("Frühlingsanfang"));
    QCOMPARE(c.Days().GetHolidayDate(c.HolidayCount()), D(2024, 3, 20));
    QCOMPARE(c.Days().GetHolidayView(D(2024, 6, 20)), hvOther);
    QCOMPARE(c.Days().GetHolidayNames(D(2024, 12, 21), AllHolidayTypes), QString(" Winteranfang"));

    // Moon phases colour as hvMoon but never show a name.
    QCOMPARE(c.Days().GetMoonPhase(D(2024, 1, 25)), 4);
    QCOMPARE(c.Days().GetMoonPhase(D(2024, 1, 11)), 0);
    QCOMPARE(c.Days().GetMoonPhase(D(2024, 1, 12)), -1);
    QCOMPARE(c.Days().GetHolidayNames(D(2024, 1, 25), AllHolidayTypes), QString());
    QCOMPARE(c.Days().GetHolidayView(D(2024, 1, 25)), hvMoon);
    QCOMPARE(c.Days().GetMoonPhase(D(2023, 12, 27)), -1);  // full, but before the table's years

    // The list shows the seasons; a rebuild for another year replaces the entries.
    QStringList listed;
    for (const TYearListItem &i : BuildYearList(c, 2025))
        listed << i.Text;
    QCOMPARE(listed, QStringList({"Neujahr:  1.1.", QString::fromUtf8("Frühlingsanfang:  20.3."), "Beginn der Sommerzeit:  30.3.",
                                  "Sommeranfang:  21.6.", "Herbstanfang:  22.9.", "Ende der Sommerzeit:  26.10.",
                                  "Winteranfang:  21.12."}));
    QCOMPARE(c.Days().GetMoonPhase(D(2024, 1, 25)), -1);

    // Automatic entries are never written.
    QTemporaryDir tmp;
    rulefile::InitData(c, tmp.filePath("p.ini"), true, true, hvHoliday);
    QVERIFY(rulefile::SaveData(c));
    const TIniFile f(tmp.filePath("p.ini"));
    QCOMPARE(f.ReadInteger("Holidays", "Count", 0), 1);
    QVERIFY(!ReadBytes(tmp.filePath("p.ini")).contains("#"));
    QVERIFY(!ReadBytes(tmp.filePath("p.ini")).contains("anfang"));
    // Nor into an exported file: the seasons' group exports only its stored rules, the moon's
    // group has none.
    c.AssignHolidayList({Rule("Neujahr").Day(257), Rule("Markt").Day(258).View(hvOther)});
    QCOMPARE(c.HolidayCount(), 2);
    QVERIFY(!c.Days().AutoEntries().isEmpty());
    QVERIFY(rulefile::ExportData(c.Holidays(), tmp.filePath("o.trv"), hvOther));
    const TIniFile o(tmp.filePath("o.trv"));
    QCOMPARE(o.ReadInteger("Holidays", "Count", 0), 1);
    QCOMPARE(o.ReadString("Holiday000", "Name", ""), QString("Markt"));
    QVERIFY(!ReadBytes(tmp.filePath("o.trv")).contains("anfang"));
    QVERIFY(rulefile::ExportData(c.Holidays(), tmp.filePath("m.trv"), hvMoon));
    QVERIFY(!QFile::exists(tmp.filePath("m.trv")));
}

void TestCalendar::yearListTexts()
{
    THolidayCalendar c = Calendar(2023, {Rule("Heiligabend").Fix(24, 12).View(hvOther),
                                         Rule("Weihnachtsferien").Fix(24, 12).Mult(2).View(hvPrivate),
                                         Rule("Zwei").Fix(1, 5).Mult(1).View(hvPrivate),
                                         Rule("Rückwärts").Fix(10, 5).Mult(-3).View(hvPrivate),
                                         Rule("Kurz zurück").Fix(10, 5).Mult(-2).View(hvPrivate),
                                         Rule("Chor").Kind(htWeek).Day(holiday_day::Week(2, 2, 1)).View(hvPrivate),
                                         Rule("Versteckt").Fix(2, 1).View(hvHidden),
                                         Rule("Aus").Fix(3, 1).Active(false),
                                         Rule("Neujahr").Fix(1, 1),
                                         Rule("Vorabend").Fix(1, 6).Mult(-1).View(hvOther),
                                         Rule("Kurs").Kind(htWeek).Day(holiday_day::Week(0, 3, 40)).Mult(1).View(hvPrivate)});
    const QVector<TYearListItem> items = BuildYearList(c, 2024);
    QCOMPARE(c.Year(), 2024);
    QStringList texts;
    for (const TYearListItem &i : items)
        texts << i.Text;
    QCOMPARE(texts, QStringList({"Neujahr:  1.1.", "Chor:  3.1. (2 W)", "Zwei:  1.5./2.5.",
                                 "Rückwärts:  7.5.-10.5.", "Kurz zurück:  8.5.-10.5.", "Vorabend:  31.5./1.6.", "Kurs:  30.9./1.10. (3 W)",
                                 "Heiligabend:  24.12.", "Weihnachtsferien:  24.12.-26.12."}));
    QCOMPARE(items[1].DaySerial, int64_t(D(2024, 1, 3)));
    QCOMPARE(items[3].DaySerial, int64_t(D(2024, 5, 7)));
}

void TestCalendar::yearListRangeCutAtNewYear()
{
    // From 30 December to 3 January: this year's list shows the part in it, ending on 3 January.
    THolidayCalendar c = Calendar(2024, {Rule("Jahreswechsel").Fix(3, 1).Mult(-4).View(hvPrivate)});
    const QVector<TYearListItem> items = BuildYearList(c, 2024);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].Text, QString("Jahreswechsel:  1.1.-3.1."));
    QCOMPARE(items[0].DaySerial, int64_t(D(2024, 1, 1)));
    QCOMPARE(items[0].Rule, 0);
}

void TestCalendar::shownNamesWithoutStateCodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("shown");
    QTest::addRow("six states") << "Fronleichnam (BW, BY, HE, NW, RP, SL)" << int(hvHoliday) << "Fronleichnam";
    QTest::addRow("one state") << QString::fromUtf8("Buß- und Bettag (SN)") << int(hvHoliday) << QString::fromUtf8("Buß- und Bettag");
    QTest::addRow("blank before the end") << "Reformationstag (BB, MV) " << int(hvHoliday) << "Reformationstag";
    QTest::addRow("a town") << "Augsburger Friedensfest (Augsburg)" << int(hvHoliday) << "Augsburger Friedensfest (Augsburg)";
    QTest::addRow("communities of a state") << QString::fromUtf8("Mariä Himmelfahrt (Orte in BY)") << int(hvHoliday)
                                            << QString::fromUtf8("Mariä Himmelfahrt (Orte in BY)");
    QTest::addRow("small letters") << "Fest (by)" << int(hvHoliday) << "Fest (by)";
    QTest::addRow("no state holiday group") << "Treffen (BW)" << int(hvPrivate) << "Treffen (BW)";
    QTest::addRow("codes inside the name") << "Tag (BY) der Einheit" << int(hvHoliday) << "Tag (BY) der Einheit";
    QTest::addRow("plain") << "Neujahr" << int(hvHoliday) << "Neujahr";
}

void TestCalendar::shownNamesWithoutStateCodes()
{
    QFETCH(QString, name);
    QFETCH(int, view);
    QFETCH(QString, shown);
    QCOMPARE(TDateTable::ShownName(Rule(name).View(view)), shown);
}

void TestCalendar::stateCodesLeaveListAndNames()
{
    // The list and the day's names show the holiday's name; the rule keeps its state codes
    // for the Bundesland chooser and the settings dialog.
    THolidayCalendar c = Calendar(2026, {Rule("Fronleichnam (BW, BY, HE, NW, RP, SL)").Kind(htEaster).Offset(60),
                                         Rule("Sommerfest (BY)").Fix(4, 6).View(hvPrivate)});
    QStringList texts;
    for (const TYearListItem &i : BuildYearList(c, 2026))
        texts << i.Text;
    QCOMPARE(texts, QStringList({"Fronleichnam:  4.6.", "Sommerfest (BY):  4.6."}));
    QCOMPARE(c.Days().GetHolidayNames(D(2026, 6, 4), AllHolidayTypes), QString(" Fronleichnam, Sommerfest (BY)"));
    QCOMPARE(c.Holiday(0).Name, QString("Fronleichnam (BW, BY, HE, NW, RP, SL)"));
    QCOMPARE(StateCodesOf(c.Holiday(0)), QStringList({"BW", "BY", "HE", "NW", "RP", "SL"}));
}

void TestCalendar::shippedRuleDates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("date");
    // Worked out by hand: Easter 31.3.2024, 20.4.2025, 5.4.2026; 1st Advent 1.12.2024,
    // 30.11.2025, 29.11.2026.
    const struct {
        const char *name;
        QDate d2024, d2025, d2026;
    } rows[] = {
        {"Neujahr", {2024, 1, 1}, {2025, 1, 1}, {2026, 1, 1}},
        {"Karfreitag", {2024, 3, 29}, {2025, 4, 18}, {2026, 4, 3}},
        {"Ostersonntag", {2024, 3, 31}, {2025, 4, 20}, {2026, 4, 5}},
        {"Ostermontag", {2024, 4, 1}, {2025, 4, 21}, {2026, 4, 6}},
        {"Tag der Arbeit", {2024, 5, 1}, {2025, 5, 1}, {2026, 5, 1}},
        {"Christi Himmelfahrt", {2024, 5, 9}, {2025, 5, 29}, {2026, 5, 14}},
        {"Pfingstsonntag", {2024, 5, 19}, {2025, 6, 8}, {2026, 5, 24}},
        {"Pfingstmontag", {2024, 5, 20}, {2025, 6, 9}, {2026, 5, 25}},
        {"Tag der Deutschen Einheit", {2024, 10, 3}, {2025, 10, 3}, {2026, 10, 3}},
        {"1. Weihnachtstag", {2024, 12, 25}, {2025, 12, 25}, {2026, 12, 25}},
        {"2. Weihnachtstag", {2024, 12, 26}, {2025, 12, 26}, {2026, 12, 26}},
        {"Fronleichnam (BW, BY, HE, NW, RP, SL)", {2024, 5, 30}, {2025, 6, 19}, {2026, 6, 4}},
        {"Buß- und Bettag (SN)", {2024, 11, 20}, {2025, 11, 19}, {2026, 11, 18}},
        {"Weiberfastnacht", {2024, 2, 8}, {2025, 2, 27}, {2026, 2, 12}},
        {"Rosenmontag", {2024, 2, 12}, {2025, 3, 3}, {2026, 2, 16}},
        {"Aschermittwoch", {2024, 2, 14}, {2025, 3, 5}, {2026, 2, 18}},
        {"Gründonnerstag", {2024, 3, 28}, {2025, 4, 17}, {2026, 4, 2}},
        {"Muttertag", {2024, 5, 12}, {2025, 5, 11}, {2026, 5, 10}},
        {"Erntedankfest", {2024, 10, 6}, {2025, 10, 5}, {2026, 10, 4}},
        {"Volkstrauertag", {2024, 11, 17}, {2025, 11, 16}, {2026, 11, 15}},
        {"Totensonntag", {2024, 11, 24}, {2025, 11, 23}, {2026, 11, 22}},
        {"1. Advent", {2024, 12, 1}, {2025, 11, 30}, {2026, 11, 29}},
        {"4. Advent", {2024, 12, 22}, {2025, 12, 21}, {2026, 12, 20}},
    };
    for (const auto &r : rows)
        for (const QDate &d : {r.d2024, r.d2025, r.d2026})
            QTest::addRow("%s %d", r.name, d.year()) << QString::fromUtf8(r.name) << d;
}

void TestCalendar::shippedRuleDates()
{
    QFETCH(QString, name);
    QFETCH(QDate, date);
    const THolidayCalendar c(TPosInfo{}, date.year(), QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini"));
    int index = -1;
    for (int i = 0; i < c.HolidayCount(); ++i)
        if (c.Holiday(i).Name == name)
            index = i;
    QVERIFY(index >= 0);
    QCOMPARE(c.Days().GetHolidayDate(index), D(date.year(), date.month(), date.day()));
}

void TestCalendar::shippedRuleGroups()
{
    const THolidayCalendar c(TPosInfo{}, 2026, QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini"));
    QVERIFY(c.HolidayCount() > 30);
    // Active public holidays are exactly the nationwide ones.
    QStringList nationwide;
    for (const THoliday &h : c.Holidays()) {
        QVERIFY2(h.HType >= htFix && h.HType <= htWeek, qPrintable(h.Name));
        if (h.Active && h.HView == hvHoliday)
            nationwide << h.Name;
        else if (!h.Active)  // a holiday of some states only, the states in the name
            QVERIFY2(h.HView == hvHoliday && h.Name.endsWith(u')'), qPrintable(h.Name));
        else
            QVERIFY2(h.HView == hvOther, qPrintable(h.Name));
    }
    QCOMPARE(nationwide, QStringList({"Neujahr", "Karfreitag", "Ostermontag", "Tag der Arbeit", "Christi Himmelfahrt",
                                      "Pfingstmontag", "Tag der Deutschen Einheit", "1. Weihnachtstag",
                                      "2. Weihnachtstag", "Reformationstag", "Buß- und Bettag"}));
    // The last two are nationwide in their years only: 2017, and until 1994.
    QCOMPARE(c.Days().GetHolidayNames(D(2026, 10, 31), AllHolidayTypes), QString());
    QCOMPARE(c.Days().GetHolidayNames(D(2026, 11, 18), AllHolidayTypes), QString());
    QCOMPARE(c.Days().GetHolidayNames(D(2026, 6, 4), AllHolidayTypes), QString());  // Fronleichnam is off
}

void TestCalendar::yearListAgreesWithTheDayByDayWalk()
{
    // The year list as the day-by-day walk over the queries defines it; BuildYearList must give
    // the same items in the same order without walking every day over every rule.
    const auto reference = [](THolidayCalendar &c, int year) {
        c.ChangeYear(year);
        QVector<TYearListItem> items;
        QSet<int> listedOnce;
        const double first = double(dt::DaySerial(c.Year(), 1, 1));
        for (int i = 0; i < dt::DaysInYear(c.Year()); ++i) {
            const double day = first + i;
            for (int row = c.Days().FindNextMatchingHoliday(day, 0, AllHolidayViews); row >= 0;
                 row = c.Days().FindNextMatchingHoliday(day, row + 1, AllHolidayViews)) {
                const int index = c.Days().GetHolidayIndex(row);
                const THoliday h = c.Holiday(index);
                if (!h.Active || !InSet(ListedViews, h.HView))
                    continue;
                if (h.Mult != 0 || h.HType == htWeek) {
                    if (listedOnce.contains(index))
                        continue;
                    listedOnce.insert(index);
                }
                items.push_back(TYearListItem{h.Name, int64_t(day)});
            }
        }
        return items;
    };
    std::mt19937 random(12);
    int listed = 0;
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 20; ++round) {
        THolidayList rules;
        for (int i = 0; i < 40; ++i) {
            const int type = pick(0, 5);
            int32_t day = holiday_day::Fix(pick(1, 31), pick(1, 12));
            if (type == htMonth)
                day = holiday_day::Month(pick(0, 6), pick(0, 3), pick(1, 12));
            else if (type == htWeek)
                day = holiday_day::Week(pick(0, 6), pick(0, 5), pick(0, 53));
            const int32_t mult = pick(0, 3) == 0 ? pick(-400, 400) : pick(-3, 3);
            rules << Rule(QString("R%1").arg(i)).Kind(type).Day(day).Mult(mult).Offset(type == htAuto ? pick(2023, 2026) : pick(-30, 30)).View(pick(0, 5) == 0 ? pick(0, 6) : pick(1, 3)).Active(pick(0, 4) != 0).Build();
        }
        THolidayCalendar c = Calendar(2024, rules);
        for (int year : {2023, 2024, 2025}) {
            const QVector<TYearListItem> want = reference(c, year);
            const QVector<TYearListItem> got = BuildYearList(c, year);
            QCOMPARE(got.size(), want.size());
            listed += got.size();
            for (int i = 0; i < got.size(); ++i) {
                QCOMPARE(got[i].DaySerial, want[i].DaySerial);
                QVERIFY2(got[i].Text.startsWith(want[i].Text + ":  "), qPrintable(got[i].Text));
            }
        }
    }
    QVERIFY2(listed > 1000, qPrintable(QString::number(listed)));
}

void TestCalendar::refusedRuleFilesKeepTheRules()
{
    // A FIFO, a link to /dev/zero: neither blocks nor is read, and the rules stay.
    QTemporaryDir tmp;
    const QString fifo = tmp.filePath("fifo.trv");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = tmp.filePath("zero.ini");
    QVERIFY(QFile::link("/dev/zero", zero));
    THolidayCalendar c = Calendar(2024, {Rule("Geburtstag").Fix(3, 4).View(hvPrivate)});
    for (const QString &name : {fifo, zero}) {
        QString error;
        QVERIFY(!rulefile::ImportData(c, name, hvPrivate, &error));
        QVERIFY2(error.contains(QString::fromUtf8("„%1“").arg(name)), qPrintable(error));
        QVERIFY(!rulefile::InitData(c, name, false, false, hvHoliday, &error));
        QVERIFY2(error.contains(QString::fromUtf8("„%1“").arg(name)), qPrintable(error));
        QCOMPARE(c.HolidayCount(), 1);
        QCOMPARE(c.Days().GetHolidayView(D(2024, 4, 3)), hvPrivate);
        QVERIFY(!rulefile::SaveData(c, &error));
    }
    QVERIFY(!QFileInfo(fifo).isFile());
    QVERIFY(QFileInfo(zero).isSymLink());
}

void TestCalendar::moonPhaseEntries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("expected");
    QTest::addRow("full moon") << "#4" << true << int(htAuto) << int(hvMoon) << 4;
    QTest::addRow("new moon") << "#0" << true << int(htAuto) << int(hvMoon) << 0;
    QTest::addRow("inactive") << "#4" << false << int(htAuto) << int(hvMoon) << -1;
    QTest::addRow("not automatic") << "#4" << true << int(htFix) << int(hvMoon) << -1;
    QTest::addRow("other group") << "#4" << true << int(htAuto) << int(hvOther) << -1;
    QTest::addRow("season name") << "Sommeranfang" << true << int(htAuto) << int(hvMoon) << -1;
    QTest::addRow("hash alone") << "#" << true << int(htAuto) << int(hvMoon) << -1;
    QTest::addRow("no digit") << "#x" << true << int(htAuto) << int(hvMoon) << -1;
    QTest::addRow("only the first digit") << "#67" << true << int(htAuto) << int(hvMoon) << 6;
}

void TestCalendar::moonPhaseEntries()
{
    QFETCH(QString, name);
    QFETCH(bool, active);
    QFETCH(int, type);
    QFETCH(int, view);
    QFETCH(int, expected);
    THoliday rule;
    rule.Name = name;
    rule.Active = active;
    rule.HType = type;
    rule.HView = view;
    QCOMPARE(MoonPhaseOfEntry(rule), expected);
    for (astro::TLunarPhase p : {astro::lpNewMoon, astro::lpFirstQuarterMoon, astro::lpFullMoon, astro::lpLastQuarterMoon}) {
        rule = THoliday{MoonPhaseEntryName(p), true, hvMoon, htAuto, 0, 0, 2024};
        QCOMPARE(MoonPhaseOfEntry(rule), int(p));
    }
}

QTEST_GUILESS_MAIN(TestCalendar)
#include "tst_calendar.moc"

// ---------------------------------------------------------------- years of rules

void TestCalendar::yearsOfARule_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("applies");
    QTest::addColumn<QString>("text");
    QTest::addRow("no limit") << 0 << 0 << 1 << true << "";
    QTest::addRow("year before the first") << 2019 << 0 << 2018 << false << "ab 2019";
    QTest::addRow("first year") << 2019 << 0 << 2019 << true << "ab 2019";
    QTest::addRow("last year") << 0 << 1994 << 1994 << true << "bis 1994";
    QTest::addRow("year after the last") << 0 << 1994 << 1995 << false << "bis 1994";
    QTest::addRow("one-off day") << 2017 << 2017 << 2017 << true << "2017";
    QTest::addRow("one-off day, next year") << 2017 << 2017 << 2018 << false << "2017";
    QTest::addRow("range") << 1995 << 2030 << 2030 << true << "1995–2030";
}

void TestCalendar::yearsOfARule()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, year);
    QFETCH(bool, applies);
    QFETCH(QString, text);
    THoliday h = Rule("Tag").Fix(8, 3);
    h.FromYear = from;
    h.ToYear = to;
    QCOMPARE(RuleYearsText(h), text);
    // Every query sees the rule in the years it applies in only.
    THolidayCalendar c = Calendar(year, {h});
    QCOMPARE(c.Days().GetHolidayView(D(year, 3, 8)), applies ? hvHoliday : hvNone);
    QCOMPARE(c.Days().GetHolidayNames(D(year, 3, 8), AllHolidayTypes), applies ? QString(" Tag") : QString());
    QCOMPARE(c.Days().GetHolidayIndex(D(year, 3, 8), AllHolidayViews), applies ? 0 : -1);
    QCOMPARE(BuildYearList(c, year).size(), applies ? 1 : 0);
    QCOMPARE(TDateTable::RuleDateIn(h, year), applies ? D(year, 3, 8) : 0.0);
}

void TestCalendar::yearsInFiles()
{
    QTemporaryDir dir;
    // A range that starts in its last year still covers the first days of the next one.
    THoliday range = Rule("Ferien").Fix(30, 12).Mult(3).View(hvPrivate);
    range.FromYear = range.ToYear = 2024;
    THoliday once = Rule("Jubiläum").Fix(31, 10);
    once.FromYear = once.ToYear = 2017;
    THoliday again = once;
    again.FromYear = again.ToYear = 2025;
    THoliday plain = Rule("Neujahr").Day(257);
    plain.Key = QStringLiteral("neujahr");
    plain.Origin = rulefile::ShippedOrigin(plain);
    THolidayCalendar c = Calendar(2025, {range, once, again, plain});
    QCOMPARE(c.Days().GetHolidayView(D(2025, 1, 2)), hvPrivate);
    QCOMPARE(c.Days().GetHolidayView(D(2025, 12, 31)), hvNone);
    QVERIFY(!rulefile::IsDuplicate(once, again));

    // Years are written only when set; the key and origin only into the program INI file.
    const QString iniName = dir.filePath("user.ini");
    QVERIFY(rulefile::InitData(c, iniName, false, false, hvHoliday));
    QVERIFY(rulefile::SaveData(c));
    const QByteArray saved = ReadBytes(iniName);
    QVERIFY(saved.contains("Day=3102\nFromYear=2024\nToYear=2024\n"));
    QVERIFY(saved.contains("Name=Neujahr\nActive=1\nView=1\nType=0\nMult=0\nDay=257\nKey=neujahr\nOrigin="));
    THolidayCalendar back(TPosInfo{}, 2025, QString());
    QVERIFY(rulefile::InitData(back, iniName, false, false, hvHoliday));
    QCOMPARE(back.Holidays(), c.Holidays());

    const QString exported = dir.filePath("export.trv");
    QVERIFY(rulefile::ExportData(c.Holidays(), exported, hvHoliday));
    const QByteArray text = ReadBytes(exported);
    QVERIFY(!text.contains("Key=") && !text.contains("Origin="));
    QVERIFY(text.contains("FromYear=2017\nToYear=2017\n") && text.contains("FromYear=2025\nToYear=2025\n"));
    // Importing into a list that has the 2017 day adds the 2025 one only; imported rules are the
    // user's own, without a key.
    THolidayCalendar target = Calendar(2025, {once});
    QVERIFY(rulefile::ImportData(target, exported, hvPrivate));
    QCOMPARE(target.HolidayCount(), 3);
    QCOMPARE(target.Holiday(1).FromYear, 2025);
    QVERIFY(target.Holiday(2).Key.isEmpty());

    // An older file without years reads as before; years outside 1 ... 9999 mean no limit.
    const QString odd = WriteFile(dir, "odd.ini", "[Holidays]\nCount=2\n[Holiday000]\nName=A\nActive=1\nView=1\nDay=257\n"
                                                  "[Holiday001]\nName=B\nActive=1\nView=1\nDay=258\nFromYear=-5\nToYear=12000\n");
    THolidayCalendar o(TPosInfo{}, 2025, odd);
    QCOMPARE(o.HolidayCount(), 2);
    for (const THoliday &h : o.Holidays())
        QVERIFY(h.FromYear == 0 && h.ToYear == 0);
}

namespace {

// The shipped rules with a Bundesland chosen, asked as the window and termine ask them.
bool ShippedHoliday(const QString &state, TDateTime day)
{
    THolidayCalendar c(TPosInfo{}, dt::YearOf(day), QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini"));
    THolidayList list = c.Holidays();
    if (!ApplyFederalState(list, state))
        return false;
    c.AssignHolidayList(list);
    if (c.Days().FindNextMatchingHoliday(day, 0, SetOf(hvHoliday)) < 0)
        return false;
    // The year list, which termine prints, agrees.
    for (const TYearListItem &item : BuildYearList(c, dt::YearOf(day)))
        if (item.DaySerial == dt::WholeDays(day) && c.Days().GetHolidayView(day) == hvHoliday)
            return true;
    return false;
}

}  // namespace

void TestCalendar::lawYears_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("holiday");
    const auto row = [](const char *state, int y, int m, int d, bool holiday, const char *law) {
        QTest::addRow("%s %04d-%02d-%02d %s", state, y, m, d, law) << QString::fromLatin1(state) << QDate(y, m, d) << holiday;
    };
    // Einigungsvertrag Art. 2 Abs. 2: 3 October from 1990 on.
    row("BY", 1989, 10, 3, false, "Einheit");
    row("BY", 1990, 10, 3, true, "Einheit");
    // Berlin's holiday act: Frauentag from 2019; Mecklenburg-Vorpommern's from 2023.
    row("BE", 2015, 3, 8, false, "Frauentag");
    row("BE", 2018, 3, 8, false, "Frauentag");
    row("BE", 2019, 3, 8, true, "Frauentag");
    row("BE", 2026, 3, 8, true, "Frauentag");
    row("MV", 2022, 3, 8, false, "Frauentag");
    row("MV", 2023, 3, 8, true, "Frauentag");
    row("MV", 2019, 3, 8, false, "Frauentag nur BE");
    // Berlin's one-off days of liberation.
    row("BE", 2019, 5, 8, false, "Befreiung");
    row("BE", 2020, 5, 8, true, "Befreiung");
    row("BE", 2021, 5, 8, false, "Befreiung");
    row("BE", 2024, 5, 8, false, "Befreiung");
    row("BE", 2025, 5, 8, true, "Befreiung");
    row("BE", 2026, 5, 8, false, "Befreiung");
    row("BB", 2020, 5, 8, false, "Befreiung nur BE");
    // Reformationstag: the five eastern states since 1990, nationwide in 2017 only, the four
    // northern states from 2018.
    row("SN", 1990, 10, 31, true, "Reformationstag");
    row("TH", 2016, 10, 31, true, "Reformationstag");
    row("ST", 2018, 10, 31, true, "Reformationstag");
    row("NI", 2015, 10, 31, false, "Reformationstag");
    row("NI", 2016, 10, 31, false, "Reformationstag");
    row("BY", 2016, 10, 31, false, "Reformationstag");
    row("BY", 2017, 10, 31, true, "Reformationstag 500 Jahre");
    row("BE", 2017, 10, 31, true, "Reformationstag 500 Jahre");
    row("HE", 2018, 10, 31, false, "Reformationstag");
    row("HB", 2017, 10, 31, true, "Reformationstag 500 Jahre");
    row("HH", 2018, 10, 31, true, "Reformationstag");
    row("SH", 2018, 10, 31, true, "Reformationstag");
    row("NI", 2100, 10, 31, true, "Reformationstag");
    // Thuringia's Weltkindertag from 2019.
    row("TH", 2010, 9, 20, false, "Weltkindertag");
    row("TH", 2018, 9, 20, false, "Weltkindertag");
    row("TH", 2019, 9, 20, true, "Weltkindertag");
    // Buss- und Bettag: every state until 1994, Saxony alone from 1995.
    row("BY", 1990, 11, 21, true, "Buss- und Bettag");
    row("NW", 1994, 11, 16, true, "Buss- und Bettag");
    row("NW", 1995, 11, 22, false, "Buss- und Bettag");
    row("SN", 1994, 11, 16, true, "Buss- und Bettag");
    row("SN", 1995, 11, 22, true, "Buss- und Bettag");
    row("SN", 2026, 11, 18, true, "Buss- und Bettag");
    // Sachsen-Anhalt: Heilige Drei Koenige from 1993.
    row("ST", 1992, 1, 6, false, "Drei Koenige");
    row("ST", 1993, 1, 6, true, "Drei Koenige");
    row("BW", 1991, 1, 6, true, "Drei Koenige");
    // Brandenburg's act lists Easter and Whit Sunday, since 1991.
    row("BB", 1990, 4, 15, false, "Ostersonntag");
    row("BB", 1991, 3, 31, true, "Ostersonntag");
    row("BB", 2026, 5, 24, true, "Pfingstsonntag");
    row("BE", 2026, 5, 24, false, "Pfingstsonntag nur BB");
    // 15 August in Bavaria's mainly Catholic communities, where most Bavarians live (Art. 1
    // FTG); Augsburg's 8 August is the town's alone.
    row("BY", 2026, 8, 15, true, "Mariae Himmelfahrt in den meisten Orten");
    row("BW", 2026, 8, 15, false, "Mariae Himmelfahrt nur BY und SL");
    row("SL", 2026, 8, 15, true, "Mariae Himmelfahrt");
    row("BY", 2026, 8, 8, false, "Friedensfest Augsburg");
}

void TestCalendar::lawYears()
{
    QFETCH(QString, state);
    QFETCH(QDate, day);
    QFETCH(bool, holiday);
    QCOMPARE(ShippedHoliday(state, D(day.year(), day.month(), day.day())), holiday);
}

namespace {

int IndexOf(const THolidayList &list, const QString &name, int year = 0)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].Name == name && (year == 0 || AppliesInYear(list[i], year)))
            return i;
    return -1;
}

const QString Shipped = QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini");

}  // namespace

void TestCalendar::mergeIntoRulesOfTheOldVersion()
{
    // The program INI file of a Berlin user of the version before years: the old shipped rules,
    // Frauentag checked, an own rule, Valentinstag deleted, Tag der Arbeit renamed.
    QTemporaryDir dir;
    const QString iniName = dir.filePath("tarnevik.ini");
    {
        THolidayCalendar old(TPosInfo{}, 2026, QStringLiteral(TARNEVIK_TEST_DATA "/Holidays-before-years.ini"));
        THolidayList list = old.Holidays();
        QVERIFY(ApplyFederalState(list, QStringLiteral("BE")));
        list.removeAt(IndexOf(list, QStringLiteral("Valentinstag")));
        list[IndexOf(list, QStringLiteral("Tag der Arbeit"))].Name = QStringLiteral("Maifeiertag");
        list.push_back(Rule(QStringLiteral("Geburtstag Oma")).Fix(12, 4).View(hvPrivate).Build());
        old.AssignHolidayList(list);
        QVERIFY(rulefile::InitData(old, iniName, false, false, hvHoliday));
        QVERIFY(rulefile::SaveData(old));
        TIniFile ini(iniName);
        ini.DeleteKey(QStringLiteral("Holidays"), QStringLiteral("DataVersion"));  // the old version wrote none
        QVERIFY(ini.UpdateFile());
        QVERIFY(!ReadBytes(iniName).contains("Key="));
    }
    const auto start = [&](int year, QStringList *changes) {
        auto c = std::make_unique<THolidayCalendar>(TPosInfo{}, year, Shipped);
        rulefile::InitData(*c, iniName, false, false, hvHoliday);
        *changes = MergeShippedRules(*c, Shipped);
        return c;
    };
    QStringList changes;
    auto c = start(2015, &changes);
    QVERIFY(!changes.isEmpty());
    QVERIFY2(changes.join('\n').contains(QString::fromUtf8("„Internationaler Frauentag (BE, MV)“ heißt jetzt „Internationaler Frauentag (BE)“")),
             qPrintable(changes.join('\n')));
    QCOMPARE(c->DataVersion(), TIniFile(Shipped).ReadInteger("Holidays", "DataVersion", 0));
    // A lone year reads as that year only, and a name's state codes get no second bracket.
    QVERIFY2(changes.contains(QStringLiteral("Neu: Tag der Befreiung (BE), nur 2025, eingeschaltet")), qPrintable(changes.join('\n')));
    for (const QString &line : changes)
        QVERIFY2(!line.contains(QStringLiteral(") (")), qPrintable(line));
    const THolidayList &rules = c->Holidays();
    // Frauentag in Berlin from 2019 on: not in 2015, in 2026.
    QCOMPARE(c->Days().GetHolidayNames(D(2015, 3, 8), AllHolidayTypes), QString());
    c->ChangeYear(2026);
    QCOMPARE(c->Days().GetHolidayNames(D(2026, 3, 8), AllHolidayTypes), QString(" Internationaler Frauentag"));
    // The Bundesland stays Berlin: the new days of Berlin on, those of other states off.
    QCOMPARE(MatchingFederalState(rules), QString("BE"));
    QVERIFY(rules[IndexOf(rules, "Tag der Befreiung (BE)", 2025)].Active);
    QVERIFY(!rules[IndexOf(rules, "Internationaler Frauentag (MV)")].Active);
    QVERIFY(!rules[IndexOf(rules, "Reformationstag (BB, MV, SN, ST, TH)")].Active);
    QVERIFY(rules[IndexOf(rules, "Reformationstag", 2017)].Active);
    // Own rule, deletion and rename stay.
    QCOMPARE(IndexOf(rules, "Valentinstag"), -1);
    QVERIFY(IndexOf(rules, "Geburtstag Oma") >= 0);
    QVERIFY(IndexOf(rules, "Tag der Arbeit") < 0);
    QCOMPARE(rules[IndexOf(rules, "Maifeiertag")].Day, holiday_day::Fix(1, 5));
    QVERIFY(rules[IndexOf(rules, "Maifeiertag")].Key == "tag-der-arbeit");
    // Year limits of kept rules taken over.
    QCOMPARE(rules[IndexOf(rules, "Buß- und Bettag (SN)")].FromYear, 1995);
    c->ChangeYear(1994);
    QCOMPARE(c->Days().GetHolidayNames(D(1994, 11, 16), AllHolidayTypes), QString::fromUtf8(" Buß- und Bettag"));
    QVERIFY(rulefile::SaveData(*c));

    // The next start has nothing to tell and changes nothing.
    const THolidayList merged = c->Holidays();
    auto again = start(2026, &changes);
    QCOMPARE(changes, QStringList());
    QCOMPARE(again->Holidays(), merged);
}

void TestCalendar::mergeLaterVersions()
{
    // Shipped data of a later version corrects Neujahr's day, gives Karfreitag a last year and
    // Ostermontag a first one, and adds a rule. The user had changed Neujahr's day and
    // Ostermontag's years himself, left Karfreitag as shipped and deleted a rule.
    QTemporaryDir dir;
    const auto shippedFile = [&](int version, const QString &rules) {
        return WriteFile(dir, QString("shipped%1.ini").arg(version),
                         QString("[Holidays]\nCount=4\nDataVersion=%1\n").arg(version).toUtf8() + rules.toUtf8());
    };
    const QString v1 = shippedFile(1, "[Holiday000]\nName=Neujahr\nActive=1\nView=1\nDay=257\nKey=neujahr\n"
                                      "[Holiday001]\nName=Karfreitag\nActive=1\nView=1\nType=1\nDay=-2\nKey=karfreitag\n"
                                      "[Holiday002]\nName=Ostermontag\nActive=1\nView=1\nType=1\nDay=1\nKey=ostermontag\n"
                                      "[Holiday003]\nName=Weg (BY)\nActive=0\nView=1\nDay=770\nKey=weg\n");
    const QString v2 = shippedFile(2, "[Holiday000]\nName=Neujahr\nActive=1\nView=1\nDay=258\nKey=neujahr\n"
                                      "[Holiday001]\nName=Karfreitag\nActive=1\nView=1\nType=1\nDay=-2\nToYear=2030\nKey=karfreitag\n"
                                      "[Holiday002]\nName=Ostermontag\nActive=1\nView=1\nType=1\nDay=1\nFromYear=2000\nKey=ostermontag\n"
                                      "[Holiday003]\nName=Neu (BY)\nActive=0\nView=1\nDay=771\nKey=neu\nAdded=2\n");
    THolidayCalendar user(TPosInfo{}, 2026, v1);
    THolidayList list = user.Holidays();
    QCOMPARE(list[0].Key, QString("neujahr"));
    list[0].Day = holiday_day::Fix(2, 1);  // the user's own correction
    list[2].FromYear = 1990;                // the user's own years
    list.removeAt(3);                       // deleted
    user.AssignHolidayList(list);
    QCOMPARE(MergeShippedRules(user, v1), QStringList());  // same version: nothing
    const QStringList changes = MergeShippedRules(user, v2);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(user.DataVersion(), 2);
    const THolidayList &r = user.Holidays();
    QCOMPARE(r.size(), 4);
    QCOMPARE(r[0].Day, holiday_day::Fix(2, 1));  // the user's change stays...
    QCOMPARE(r[1].ToYear, 2030);                 // ...the shipped one reaches an unchanged rule
    QCOMPARE(r[2].FromYear, 1990);
    QCOMPARE(r[3].Name, QString("Neu (BY)"));
    QVERIFY(!r[3].Active);  // a state rule and no Bundesland chosen
    QVERIFY(IndexOf(r, "Weg (BY)") < 0);
}

// The shipped summer-time rules knew only Germany; a newer file drops them, and the merge
// takes them from a user who kept them as shipped. What the user changed or made stays.
void TestCalendar::mergeRetiresTheSummerTimeRules()
{
    const QString shipped = QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini");
    THolidayCalendar user(TPosInfo{}, 2026, QStringLiteral(TARNEVIK_TEST_DATA "/Holidays-v1.ini"));
    QCOMPARE(user.DataVersion(), 1);
    THolidayList list = user.Holidays();
    const int end = IndexOf(list, QStringLiteral("Ende der Sommerzeit"));
    QCOMPARE(list[end].Key, QString("sommerzeit-ende-september"));
    list[end].Name = QStringLiteral("Uhren zurück");  // the user's own name
    list.push_back(Rule(QStringLiteral("Beginn der Sommerzeit")).Fix(30, 3).View(hvPrivate).Build());  // an own copy
    user.AssignHolidayList(list);
    const int before = user.HolidayCount();
    const QStringList changes = MergeShippedRules(user, shipped);
    QCOMPARE(changes.filter(QString::fromUtf8("Entfällt: ")).size(), 3);
    QVERIFY2(changes.contains(QStringLiteral("Bleibt als eigene Regel: Uhren zurück")), qPrintable(changes.join('\n')));
    QCOMPARE(user.HolidayCount(), before - 3);
    QCOMPARE(user.DataVersion(), 2);
    const THolidayList &r = user.Holidays();
    const int renamed = IndexOf(r, QStringLiteral("Uhren zurück"));
    QVERIFY(renamed >= 0);
    QVERIFY(r[renamed].Key.isEmpty());
    const int own = IndexOf(r, QStringLiteral("Beginn der Sommerzeit"));
    QVERIFY(own >= 0);
    QCOMPARE(r[own].HView, int(hvPrivate));
    for (const THoliday &h : r)
        QVERIFY2(!h.Key.startsWith("sommerzeit"), qPrintable(h.Key));
    QCOMPARE(MergeShippedRules(user, shipped), QStringList());

    // A user of the version before keys: the rules are known by their definition.
    THolidayCalendar old(TPosInfo{}, 2026, QStringLiteral(TARNEVIK_TEST_DATA "/Holidays-before-years.ini"));
    THolidayList oldList = old.Holidays();
    for (THoliday &h : oldList)
        h.Key.clear();
    old.AssignHolidayList(oldList);
    old.SetDataVersion(0);
    QVERIFY(IndexOf(old.Holidays(), QStringLiteral("Beginn der Sommerzeit")) >= 0);
    const QStringList oldChanges = MergeShippedRules(old, shipped);
    QCOMPARE(oldChanges.filter(QString::fromUtf8("Entfällt: ")).size(), 2);
    QCOMPARE(IndexOf(old.Holidays(), QStringLiteral("Beginn der Sommerzeit")), -1);
    QCOMPARE(IndexOf(old.Holidays(), QStringLiteral("Ende der Sommerzeit")), -1);
}

void TestCalendar::summerTimeEntriesFromTheZone_data()
{
    QTest::addColumn<TPosInfo>("pos");
    QTest::addColumn<int>("year");
    QTest::addColumn<QStringList>("entries");
    // The days of the zone's changes as Python's zoneinfo has them from the same tzdata.
    TPosInfo berlin{"Berlin", 52.52, 13.40, 1, true};
    berlin.ZoneId = "Europe/Berlin";
    TPosInfo newYork{"New York", 40.71, -74.01, -5, true};
    newYork.ZoneId = "America/New_York";
    TPosInfo sydney{"Sydney", -33.87, 151.21, 10, true};
    sydney.ZoneId = "Australia/Sydney";
    QTest::addRow("Berlin 1979, none") << berlin << 1979 << QStringList{};
    QTest::addRow("Berlin 1980, in April and September") << berlin << 1980
                                                         << QStringList{"Beginn der Sommerzeit 6.4.", "Ende der Sommerzeit 28.9."};
    QTest::addRow("Berlin 1995") << berlin << 1995 << QStringList{"Beginn der Sommerzeit 26.3.", "Ende der Sommerzeit 24.9."};
    QTest::addRow("Berlin 1947") << berlin << 1947 << QStringList{"Beginn der Sommerzeit 6.4.", "Ende der Sommerzeit 5.10."};
    QTest::addRow("Berlin 2026") << berlin << 2026 << QStringList{"Beginn der Sommerzeit 29.3.", "Ende der Sommerzeit 25.10."};
    QTest::addRow("New York 2027") << newYork << 2027 << QStringList{"Beginn der Sommerzeit 14.3.", "Ende der Sommerzeit 7.11."};
    QTest::addRow("Sydney 2027, the end first") << sydney << 2027
                                                << QStringList{"Ende der Sommerzeit 4.4.", "Beginn der Sommerzeit 3.10."};
    QTest::addRow("no zone, European rule") << TPosInfo{"", 50, 10, 1, true} << 2024
                                            << QStringList{"Beginn der Sommerzeit 31.3.", "Ende der Sommerzeit 27.10."};
    QTest::addRow("no zone, no summer time") << TPosInfo{"", 50, 10, 1, false} << 2024 << QStringList{};
}

void TestCalendar::summerTimeEntriesFromTheZone()
{
    QFETCH(TPosInfo, pos);
    QFETCH(int, year);
    QFETCH(QStringList, entries);
    THolidayCalendar c(pos, year, QString());
    c.AssignHolidayList({});
    QStringList ours;
    for (const THoliday &h : c.Days().AutoEntries())
        if (h.Offset == year) {
            QCOMPARE(h.HView, int(hvOther));
            ours << h.Name + u' ' + DayMonthText(c.Days().GetHolidayDate(c.HolidayCount() + int(&h - c.Days().AutoEntries().data())));
        }
    QCOMPARE(ours, entries);
    for (const QString &e : entries) {
        const QStringList dm = e.section(u' ', -1).split(u'.');
        QVERIFY(c.Days().GetHolidayNames(D(year, dm[1].toInt(), dm[0].toInt()), AllHolidayTypes).contains(e.section(u' ', 0, -2)));
    }
}

void TestCalendar::mergeLeavesAnOwnListAlone()
{
    // A user of the old version who kept only Neujahr of the shipped holidays made his own list:
    // nothing is added, nothing told, and the version is recorded.
    QTemporaryDir dir;
    const QString iniName = WriteFile(dir, "tarnevik.ini", "[Holidays]\nCount=2\n"
                                                           "[Holiday000]\nName=Neujahr\nActive=1\nView=1\nType=0\nMult=0\nDay=257\n"
                                                           "[Holiday001]\nName=Urlaub\nActive=1\nView=3\nType=0\nMult=4\nDay=3102\n");
    const QString shipped = QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini");
    THolidayCalendar c(TPosInfo{}, 2026, shipped);
    QVERIFY(rulefile::InitData(c, iniName, false, false, hvHoliday));
    QCOMPARE(c.DataVersion(), 0);
    QCOMPARE(MergeShippedRules(c, shipped), QStringList());
    QCOMPARE(c.HolidayCount(), 2);
    QCOMPARE(c.DataVersion(), TIniFile(shipped).ReadInteger("Holidays", "DataVersion", 0));
}

void TestCalendar::mergeLeavesOwnRulesOfShippedDays()
{
    // A list of the user's own, kept before keys: one of them falls on the Reformationstag. It
    // is no shipped rule and keeps every year.
    QTemporaryDir dir;
    QByteArray text = "[Holidays]\nCount=8\n";
    const char *const names[] = {"Hochzeitstag", "Zahnarzt", "Grillfest", "Sommerfest", "Herbstmarkt", "Kirmes", "Lesung"};
    for (int i = 0; i < 7; ++i)
        text += "[Holiday00" + QByteArray::number(i) + "]\nName=" + names[i] + "\nActive=1\nView=3\nType=0\nMult=0\nDay="
            + QByteArray::number(holiday_day::Fix(i + 1, i + 2)) + "\n";
    text += "[Holiday007]\nName=Feier 31\nActive=1\nView=1\nType=0\nMult=0\nDay=2591\n";
    const QString iniName = WriteFile(dir, "that.ini", text);
    THolidayCalendar c(TPosInfo{}, 1912, Shipped);
    QVERIFY(rulefile::InitData(c, iniName, false, false, hvHoliday));
    const THolidayList before = c.Holidays();
    QCOMPARE(MergeShippedRules(c, Shipped), QStringList());
    QCOMPARE(c.Holidays(), before);
    QCOMPARE(c.Days().GetHolidayNames(D(1912, 10, 31), AllHolidayTypes), QString(" Feier 31"));
}

void TestCalendar::mergeKeepsARenameWithoutOrigin()
{
    // The shipped file copied as the user's, without its data version, Martinstag renamed by
    // hand: keys, but no origin. The rename stays and the box does not claim otherwise.
    QTemporaryDir dir;
    QString text = QString::fromUtf8(ReadBytes(Shipped));
    text.remove(QRegularExpression(QStringLiteral("^DataVersion=.*\\n"), QRegularExpression::MultilineOption));
    QVERIFY(text.contains(QStringLiteral("\nName=Martinstag\n")));
    text.replace(QStringLiteral("\nName=Martinstag\n"), QStringLiteral("\nName=St. Martin\n"));
    const QString iniName = WriteFile(dir, "m.ini", text.toUtf8());
    THolidayCalendar c(TPosInfo{}, 2026, Shipped);
    QVERIFY(rulefile::InitData(c, iniName, false, false, hvHoliday));
    QCOMPARE(c.DataVersion(), 0);
    const QStringList changes = MergeShippedRules(c, Shipped);
    QVERIFY2(!changes.join(u'\n').contains(QStringLiteral("Martin")), qPrintable(changes.join(u'\n')));
    QVERIFY(IndexOf(c.Holidays(), "St. Martin") >= 0);
    QCOMPARE(IndexOf(c.Holidays(), "Martinstag"), -1);
    QCOMPARE(c.Days().GetHolidayNames(D(2026, 11, 11), AllHolidayTypes), QString(" St. Martin"));
    // Saved and read again, the next start has nothing to change.
    QVERIFY(rulefile::SaveData(c));
    THolidayCalendar again(TPosInfo{}, 2026, Shipped);
    QVERIFY(rulefile::InitData(again, iniName, false, false, hvHoliday));
    QCOMPARE(MergeShippedRules(again, Shipped), QStringList());
    QCOMPARE(again.Holidays(), c.Holidays());
}

namespace {

// Shipped data of version 2 for the steps of a merge; "Reformationstag (NI)" is the name it
// had before, "Neu (BY)" came with version 2.
shipped_merge::TShippedData ShippedV2()
{
    TIniFile ini;
    ini.LoadFromText(QString::fromUtf8(
        "[Holidays]\nCount=5\nDataVersion=2\n"
        "[Holiday000]\nName=Neujahr\nActive=1\nView=1\nType=0\nDay=257\nKey=neujahr\n"
        "[Holiday001]\nName=Martinstag\nActive=1\nView=2\nType=0\nDay=2827\nKey=martinstag\n"
        "[Holiday002]\nName=Reformationstag (HB, NI)\nActive=0\nView=1\nType=0\nDay=2591\nFromYear=2018\nKey=ref\n"
        "FormerName=Reformationstag (NI)\n"
        "[Holiday003]\nName=Neu (BY)\nActive=0\nView=1\nType=0\nDay=771\nKey=neu\nAdded=2\n"
        "[Holiday004]\nName=Tag der Einheit\nActive=1\nView=1\nType=0\nDay=2563\nFromYear=1990\nKey=einheit\n"));
    return shipped_merge::ReadShipped(ini);
}

THoliday Keyed(THoliday h, const QString &key)
{
    h.Key = key;
    h.Origin = rulefile::ShippedOrigin(h);
    return h;
}

QStringList KeysOf(const THolidayList &rules)
{
    QStringList keys;
    for (const THoliday &h : rules)
        keys << h.Key;
    return keys;
}

QStringList NamesOf(const THolidayList &rules)
{
    QStringList names;
    for (const THoliday &h : rules)
        names << h.Name;
    return names;
}

}  // namespace

void TestCalendar::readShipped()
{
    const shipped_merge::TShippedData d = ShippedV2();
    QCOMPARE(d.Version, 2);
    QCOMPARE(KeysOf(d.Rules), QStringList({"neujahr", "martinstag", "ref", "neu", "einheit"}));
    QCOMPARE(d.Rules[2].FromYear, 2018);
    QCOMPARE(d.Info.value("ref").FormerName, QString("Reformationstag (NI)"));
    QCOMPARE(d.Info.value("ref").Added, 0);
    QCOMPARE(d.Info.value("neu").Added, 2);
    // The shipped rules are their own origin.
    QCOMPARE(d.Rules[1].Origin, rulefile::ShippedOrigin(d.Rules[1]));
}

void TestCalendar::adoptUnkeyedRules_data()
{
    QTest::addColumn<THolidayList>("rules");
    QTest::addColumn<QStringList>("keys");
    const THoliday neujahr = Rule("Neujahr").Fix(1, 1);
    const THoliday martin = Rule("Martinstag").Fix(11, 11).View(hvOther);
    const THoliday renamed = Rule("St. Martin").Fix(11, 11).View(hvOther);
    const THoliday lantern = Rule("Laternenfest").Fix(11, 11).View(hvOther);
    const THoliday ref = Rule("Reformationstag (NI)").Fix(31, 10);
    const THoliday unity = Rule("Tag der Einheit").Fix(3, 10);
    QTest::addRow("by the old names") << THolidayList{neujahr, martin, ref, unity}
                                      << QStringList{"neujahr", "martinstag", "ref", "einheit"};
    QTest::addRow("by the name, ignoring case") << THolidayList{Rule("NEUJAHR").Fix(1, 1), martin, ref, unity}
                                                << QStringList{"neujahr", "martinstag", "ref", "einheit"};
    QTest::addRow("other days are another rule") << THolidayList{neujahr, Rule("Martinstag").Fix(12, 11).View(hvOther), ref, unity}
                                                 << QStringList{"neujahr", "", "ref", "einheit"};
    QTest::addRow("renamed, in its place") << THolidayList{neujahr, renamed, ref, unity}
                                           << QStringList{"neujahr", "martinstag", "ref", "einheit"};
    QTest::addRow("own rule of its days elsewhere") << THolidayList{neujahr, ref, unity, lantern}
                                                    << QStringList{"neujahr", "ref", "einheit", ""};
    QTest::addRow("two rules could be meant") << THolidayList{neujahr, renamed, lantern, ref, unity}
                                              << QStringList{"neujahr", "", "", "ref", "einheit"};
    QTest::addRow("in another group") << THolidayList{neujahr, Rule("St. Martin").Fix(11, 11).View(hvPrivate), ref, unity}
                                      << QStringList{"neujahr", "", "ref", "einheit"};
    QTest::addRow("a list of one's own") << THolidayList{Rule("Feier 31").Fix(31, 10), lantern, neujahr}
                                         << QStringList{"", "", "neujahr"};
    QTest::addRow("keyed rules stay and anchor") << THolidayList{Keyed(neujahr, "neujahr"), renamed, Keyed(ref, "ref"), unity}
                                                 << QStringList{"neujahr", "martinstag", "ref", "einheit"};
}

void TestCalendar::adoptUnkeyedRules()
{
    QFETCH(THolidayList, rules);
    QFETCH(QStringList, keys);
    THolidayList adopted = rules;
    shipped_merge::AdoptUnkeyedRules(adopted, ShippedV2());
    QCOMPARE(KeysOf(adopted), keys);
    for (int i = 0; i < rules.size(); ++i) {
        // Nothing but the tie to the shipped data changes.
        THoliday h = adopted[i];
        if (rules[i].Key.isEmpty())
            h.Key = h.Origin = QString();
        QCOMPARE(h, rules[i]);
    }
    // The origin is the old shipped rule: its old name, without years.
    const int ref = int(keys.indexOf("ref"));
    if (ref >= 0 && rules[ref].Key.isEmpty())
        QCOMPARE(adopted[ref].Origin, rulefile::ShippedOrigin(Rule("Reformationstag (NI)").Fix(31, 10)));
}

void TestCalendar::takesNewRules_data()
{
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<int>("dataVersion");
    QTest::addColumn<bool>("takes");
    // Three shipped public holidays of version 1 (Martinstag is none, "Neu (BY)" newer).
    QTest::addRow("all kept") << QStringList{"neujahr", "ref", "einheit"} << 1 << true;
    QTest::addRow("two of three") << QStringList{"neujahr", "einheit"} << 1 << true;
    QTest::addRow("one of three") << QStringList{"neujahr", "martinstag"} << 1 << false;
    QTest::addRow("none") << QStringList{} << 1 << false;
    QTest::addRow("a newer one counts once known") << QStringList{"neujahr", "neu"} << 2 << true;
    QTest::addRow("a newer one does not count before") << QStringList{"neujahr", "neu"} << 1 << false;
}

void TestCalendar::takesNewRules()
{
    QFETCH(QStringList, kept);
    QFETCH(int, dataVersion);
    QFETCH(bool, takes);
    const shipped_merge::TShippedData shipped = ShippedV2();
    THolidayList rules{Rule("Eigener Termin").Fix(5, 5).View(hvPrivate)};
    for (const THoliday &s : shipped.Rules)
        if (kept.contains(s.Key))
            rules << s;
    QCOMPARE(shipped_merge::TakesNewRules(rules, shipped, dataVersion), takes);
}

void TestCalendar::updateKeptRules_data()
{
    QTest::addColumn<THoliday>("user");
    QTest::addColumn<THoliday>("shipped");
    QTest::addColumn<QString>("state");
    QTest::addColumn<THoliday>("expected");
    QTest::addColumn<QStringList>("lines");
    // The user's rules were taken from this definition.
    const THoliday was = Keyed(Rule("Martinstag").Fix(11, 11).View(hvOther), "k");
    const auto with = [](THoliday h, const std::function<void(THoliday &)> &change) {
        change(h);
        return h;
    };
    const THoliday renamed = with(was, [](THoliday &h) { h.Name = "St. Martin"; });
    const THoliday ownName = with(was, [](THoliday &h) { h.Name = "Laternenfest"; });
    const THoliday newDay = with(was, [](THoliday &h) { h.Day = holiday_day::Fix(12, 11); });
    const THoliday ownDay = with(was, [](THoliday &h) { h.Day = holiday_day::Fix(10, 11); });
    const THoliday from2000 = with(was, [](THoliday &h) { h.FromYear = 2000; });
    const THoliday only1980 = with(was, [](THoliday &h) { h.FromYear = h.ToYear = 1980; });
    const THoliday ownYears = with(was, [](THoliday &h) { h.FromYear = 1995; });
    const THoliday off = with(was, [](THoliday &h) { h.Active = false; });
    const THoliday noOrigin = with(renamed, [](THoliday &h) { h.Origin.clear(); });
    QTest::addRow("shipped rename reaches the shipped name") << was << renamed << QString() << renamed
                                                             << QStringList{"Umbenannt: „Martinstag“ heißt jetzt „St. Martin“"};
    QTest::addRow("own rename stays, the shipped one unchanged") << ownName << was << QString() << ownName << QStringList{};
    QTest::addRow("own rename stays, the shipped one renamed too") << ownName << renamed << QString() << ownName << QStringList{};
    QTest::addRow("new day reaches the shipped day") << was << newDay << QString() << newDay
                                                     << QStringList{"Neuer Tag: Martinstag"};
    QTest::addRow("own day stays") << ownDay << newDay << QString() << ownDay << QStringList{};
    QTest::addRow("new years reach the shipped years") << was << from2000 << QString() << from2000
                                                       << QStringList{"Gilt jetzt ab 2000: Martinstag"};
    QTest::addRow("one year only") << was << only1980 << QString() << only1980
                                   << QStringList{"Gilt jetzt nur 1980: Martinstag"};
    QTest::addRow("own years stay") << ownYears << from2000 << QString() << ownYears << QStringList{};
    QTest::addRow("switched off stays off") << off << newDay << QString()
                                            << with(newDay, [](THoliday &h) { h.Active = false; })
                                            << QStringList{"Neuer Tag: Martinstag"};
    QTest::addRow("unknown origin: every difference is the user's") << noOrigin << was << QString() << renamed << QStringList{};
    const THoliday both = Keyed(Rule("Frauentag (BE, MV)").Fix(8, 3), "k");
    const THoliday be = with(both, [](THoliday &h) { h.Name = "Frauentag (BE)"; });
    QTest::addRow("state codes change for the Bundesland") << both << be << QString("MV")
                                                           << with(be, [](THoliday &h) { h.Active = false; })
                                                           << QStringList{"Umbenannt: „Frauentag (BE, MV)“ heißt jetzt „Frauentag (BE)“, ausgeschaltet"};
    QTest::addRow("state codes change, the state stays") << both << be << QString("BE") << be
                                                         << QStringList{"Umbenannt: „Frauentag (BE, MV)“ heißt jetzt „Frauentag (BE)“"};
}

void TestCalendar::updateKeptRules()
{
    QFETCH(THoliday, user);
    QFETCH(THoliday, shipped);
    QFETCH(QString, state);
    QFETCH(THoliday, expected);
    QFETCH(QStringList, lines);
    shipped_merge::TShippedData data;
    data.Version = 2;
    data.Rules = {Keyed(shipped, "k")};
    const THoliday own = Rule("Eigener Termin").Fix(11, 11).View(hvOther);
    THolidayList rules{own, user};
    QCOMPARE(shipped_merge::UpdateKeptRules(rules, data, state), lines);
    QCOMPARE(rules.size(), 2);
    QCOMPARE(rules[0], own);
    THoliday got = rules[1];
    got.Origin = expected.Origin;
    QCOMPARE(got, expected);
    // Now in line with the shipped data: the same data again changes nothing.
    const THolidayList merged = rules;
    QCOMPARE(shipped_merge::UpdateKeptRules(rules, data, state), QStringList());
    QCOMPARE(rules, merged);
}

void TestCalendar::addNewRules_data()
{
    QTest::addColumn<THolidayList>("rules");
    QTest::addColumn<int>("dataVersion");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("lines");
    const shipped_merge::TShippedData s = ShippedV2();
    const THoliday own = Rule("Geburtstag").Fix(2, 2).View(hvPrivate);
    QTest::addRow("in the shipped order") << THolidayList{s.Rules[0], s.Rules[1], s.Rules[4], own} << 1 << QString()
                                          << QStringList{"Neujahr", "Martinstag", "Neu (BY)", "Tag der Einheit", "Geburtstag"}
                                          << QStringList{"Neu: Neu (BY), in jedem Jahr, ausgeschaltet"};
    QTest::addRow("for the user's Bundesland") << THolidayList{s.Rules[0], s.Rules[4]} << 1 << QString("BY")
                                               << QStringList{"Neujahr", "Neu (BY)", "Tag der Einheit"}
                                               << QStringList{"Neu: Neu (BY), in jedem Jahr, eingeschaltet"};
    QTest::addRow("deleted rules stay away, new ones come last") << THolidayList{s.Rules[0], own} << 1 << QString()
                                                                 << QStringList{"Neujahr", "Geburtstag", "Neu (BY)"}
                                                                 << QStringList{"Neu: Neu (BY), in jedem Jahr, ausgeschaltet"};
    QTest::addRow("made alike by the user") << THolidayList{s.Rules[0], Rule("neu (by)").Fix(3, 3).Active(false).Build()} << 1
                                            << QString() << QStringList{"Neujahr", "neu (by)"} << QStringList{};
    QTest::addRow("nothing new") << THolidayList{s.Rules[0]} << 2 << QString() << QStringList{"Neujahr"} << QStringList{};
}

void TestCalendar::addNewRules()
{
    QFETCH(THolidayList, rules);
    QFETCH(int, dataVersion);
    QFETCH(QString, state);
    QFETCH(QStringList, names);
    QFETCH(QStringList, lines);
    const shipped_merge::TShippedData shipped = ShippedV2();
    THolidayList merged = rules;
    QCOMPARE(shipped_merge::AddNewRules(merged, shipped, dataVersion, state), lines);
    QCOMPARE(NamesOf(merged), names);
    // Every rule of the list is there as it was, apart from the tie of the one made alike.
    for (const THoliday &h : rules) {
        const auto it = std::find_if(merged.begin(), merged.end(), [&](const THoliday &m) { return m.Name == h.Name; });
        QVERIFY(it != merged.end());
        THoliday m = *it;
        if (h.Key.isEmpty() && m.Key == "neu")
            m.Key = m.Origin = QString();
        QCOMPARE(m, h);
    }
    // What came is tied to the shipped rule, so that it is not added twice.
    for (const THoliday &m : merged)
        if (m.Name.compare("neu (by)", Qt::CaseInsensitive) == 0)
            QCOMPARE(m.Key, QString("neu"));
    QCOMPARE(shipped_merge::AddNewRules(merged, shipped, dataVersion, state), QStringList());
}

void TestCalendar::federalStateChoosesMostOfAState()
{
    THolidayCalendar c(TPosInfo{}, 2026, Shipped);
    THolidayList list = c.Holidays();
    const int local = IndexOf(list, QString::fromUtf8("Mariä Himmelfahrt (Orte in BY)"));
    QVERIFY(local >= 0);
    QVERIFY(!list[local].Active);
    QVERIFY(ApplyFederalState(list, "BY"));
    QVERIFY(list[local].Active);
    // Baden-Württemberg has Bavaria's state holidays, but not this one.
    QCOMPARE(MatchingFederalState(list), QString("BY"));
    QCOMPARE(MatchingFederalState(list, "BW"), QString("BY"));
    // Switched off by a user whose community does not keep it: still Bavaria for him.
    list[local].Active = false;
    QCOMPARE(MatchingFederalState(list, "BY"), QString("BY"));
    QVERIFY(ApplyFederalState(list, "BY"));
    QVERIFY(ApplyFederalState(list, "SL"));
    QVERIFY(!list[local].Active);
    QVERIFY(list[IndexOf(list, QString::fromUtf8("Mariä Himmelfahrt (SL)"))].Active);
    // Only the shipped rule: the user's own rule of that name is his to check.
    THoliday own = list[local];
    own.Key.clear();
    bool active = false;
    QVERIFY(!ChosenWithState(own, "BY", &active));
    // The local holidays of a few communities are no state's choice.
    QVERIFY(ApplyFederalState(list, "SN"));
    QVERIFY(!list[IndexOf(list, QString::fromUtf8("Fronleichnam (Orte in SN und TH)"))].Active);
}

void TestCalendar::importAustriaBesideGermany()
{
    // Austria's Easter and Whit Sunday are public holidays; the German rules of those days are
    // of the group "Sonstiger Termin". Both stay, each in its group.
    THolidayCalendar c(TPosInfo{}, 2026, Shipped);
    const int before = c.HolidayCount();
    QStringList skipped;
    QVERIFY(rulefile::ImportData(c, QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Feiertage Österreich.trv"), hvPrivate, nullptr, &skipped));
    QVERIFY2(!skipped.contains("Ostersonntag") && !skipped.contains("Pfingstsonntag"), qPrintable(skipped.join(", ")));
    const THolidayList added = c.Holidays().mid(before);
    QCOMPARE(added.size() + skipped.size(), 15);
    for (const char *name : {"Ostersonntag", "Pfingstsonntag"}) {
        const auto it = std::find_if(added.begin(), added.end(), [&](const THoliday &h) { return h.Name == name; });
        QVERIFY2(it != added.end(), name);
        QCOMPARE(it->HView, int(hvHoliday));
    }
    QCOMPARE(c.Holiday(c.Days().GetHolidayIndex(D(2026, 4, 5), SetOf(hvHoliday))).Name, QString("Ostersonntag"));
    QCOMPARE(c.Holiday(c.Days().GetHolidayIndex(D(2026, 5, 24), SetOf(hvHoliday))).Name, QString("Pfingstsonntag"));
    // What was skipped is the same rule in the same group.
    for (const QString &name : skipped)
        QVERIFY2(IndexOf(c.Holidays().mid(0, before), name) >= 0, qPrintable(name));
}

void TestCalendar::mergeKeepsBavariasAssumptionDay()
{
    // A Bavarian of the version before years had "Mariä Himmelfahrt (BY, SL)" on. It becomes
    // Saarland's rule, off for him, and the rule of Bavaria's communities comes on: his
    // 15 August stays a holiday.
    THolidayCalendar old(TPosInfo{}, 2026, QStringLiteral(TARNEVIK_TEST_DATA "/Holidays-before-years.ini"));
    THolidayList rules = old.Holidays();
    QVERIFY(ApplyFederalState(rules, "BY"));
    int version = 0;
    const QStringList changes = MergeShippedRules(rules, version, TIniFile(Shipped));
    const QString told = changes.join(u'\n');
    QVERIFY2(told.contains(QString::fromUtf8("„Mariä Himmelfahrt (BY, SL)“ heißt jetzt „Mariä Himmelfahrt (SL)“, ausgeschaltet")),
             qPrintable(told));
    QVERIFY2(told.contains(QString::fromUtf8("Neu: Mariä Himmelfahrt (Orte in BY), in jedem Jahr, eingeschaltet")), qPrintable(told));
    THolidayCalendar c = Calendar(2026, rules);
    QCOMPARE(c.Days().GetHolidayNames(D(2026, 8, 15), SetOf(htFix)), QString::fromUtf8(" Mariä Himmelfahrt (Orte in BY)"));
    QCOMPARE(MatchingFederalState(rules), QString("BY"));
}
