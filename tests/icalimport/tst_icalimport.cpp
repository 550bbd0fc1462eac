// The iCalendar reader: what rules an event becomes (checked by the days the date table then
// covers, so that the rule kinds chosen must agree with the events), what is skipped or cut
// off, what refuses a whole file, and the replacement by UID on a second import. Expected
// days are worked out by hand from RFC 5545's rules, in each row.

#include "calendar/icalimport.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

QByteArray Calendar(const QByteArray &events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//DE\r\n" + events + "END:VCALENDAR\r\n";
}

// Takes finished content lines, each with its own CRLF. UID and DTSTART are left to the caller, so
// a row can leave one out, as "no DTSTART" does.
QByteArray Event(const QByteArray &lines)
{
    return "BEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\n";
}

// Fixes the zone, so that the days and clock times expected in the rows do not depend on the
// machine's own zone.
TIcsOptions Berlin()
{
    TIcsOptions o;
    o.View = hvOther;
    o.Zone = QTimeZone("Europe/Berlin");
    return o;
}

// Every day of the years from ... to that the rules cover, as "d.m.yyyy name".
QStringList CoveredDays(const THolidayList &rules, int from, int to)
{
    // The rules go through a real THolidayCalendar instead of being read field by field, so the
    // result is the same however an event was split into rules. The days come out in date order,
    // and the rows must list theirs that way because whole lists are compared.
    THolidayCalendar c(TPosInfo{}, from, QString());
    c.AssignHolidayList(rules);
    QStringList days;
    for (int y = from; y <= to; ++y) {
        c.ChangeYear(y);
        for (int64_t d = dt::DaySerial(y, 1, 1); d <= dt::DaySerial(y, 12, 31); ++d)
            for (const TDayEntry &e : c.Days().EntriesOn(double(d), AllHolidayViews))
                days << QStringLiteral("%1.%2.%3 %4")
                            .arg(dt::DayOf(double(d)))
                            .arg(dt::MonthOf(double(d)))
                            .arg(y)
                            .arg(e.Rule->Name);
    }
    // Two rules that give the same name on the same day count once. Different names on one day
    // stay apart, which schoolHolidays needs for 7 April 2026.
    days.removeDuplicates();
    return days;
}

}  // namespace

// Qt Test runs the private slots in the order declared here, and calls a slot once for each row
// that its _data partner adds. A failed QVERIFY or QCOMPARE returns from the slot, so the rest of
// that row is skipped while later rows still run.
class TestIcalImport : public QObject {
    Q_OBJECT
private slots:
    void schoolHolidays();
    void events_data();
    void events();
    void ruleKinds_data();
    void ruleKinds();
    void skipped_data();
    void skipped();
    void refused_data();
    void refused();
    void slowFileRefused();
    void replacesByUid();
    void fileErrors();
};

// The shape the states publish: LF line ends, a folded UID, exclusive DTEND, a single day
// inside a range, one RRULE.
void TestIcalImport::schoolHolidays()
{
    const TIcsRead r = ReadIcsFile(QStringLiteral(TARNEVIK_TEST_DATA "/schulferien.ics"), Berlin());
    QVERIFY2(r.Error.isEmpty(), qPrintable(r.Error));
    QCOMPARE(r.Events, 5);
    QVERIFY(r.Skipped.isEmpty());
    // The expected UID is one unbroken string: unfolding has to drop the line break together with
    // the blank that starts the continuation line.
    QCOMPARE(r.Uids.first(), QStringLiteral("herbstferien-2025-musterland-schulferien-kultusministerium-20251027@ferien.musterland.example"));
    for (const THoliday &h : r.Rules) {
        QCOMPARE(h.HView, int(hvOther));
        QVERIFY(h.Active);
    }
    const QStringList days = CoveredDays(r.Rules, 2025, 2027);
    // DTEND is exclusive: the autumn holidays end on Friday 31 October.
    QVERIFY(days.contains(QStringLiteral("27.10.2025 Herbstferien")));
    QVERIFY(days.contains(QStringLiteral("31.10.2025 Herbstferien")));
    QVERIFY(!days.contains(QStringLiteral("1.11.2025 Herbstferien")));
    // Across New Year, up to 5 January.
    QVERIFY(days.contains(QStringLiteral("5.1.2026 Weihnachtsferien")));
    QVERIFY(!days.contains(QStringLiteral("6.1.2026 Weihnachtsferien")));
    // The single day inside the Easter range has an entry of its own.
    QVERIFY(days.contains(QStringLiteral("7.4.2026 Osterferien")));
    QVERIFY(days.contains(QStringLiteral("7.4.2026 Beweglicher Ferientag")));
    QVERIFY(!days.contains(QStringLiteral("11.4.2026 Osterferien")));
    // COUNT=3 from 2025: three years, the escaped comma unescaped.
    const QString z = QStringLiteral("Zeugnisausgabe, letzter Schultag");
    QCOMPARE(days.filter(z).size(), 3);
    QVERIFY(days.contains(QStringLiteral("25.7.2027 ") + z));
    // The total catches days that no line above asks about: 5 in autumn (27 to 31 October), 15 at
    // Christmas up to 5 January, 12 at Easter up to 10 April, the single day and 3 report days, 36
    // in all. 7 April counts twice, once under each name.
    QCOMPARE(days.size(), 5 + 15 + 12 + 1 + 3);
}

// Events as the days they cover in the zone Europe/Berlin.
void TestIcalImport::events_data()
{
    QTest::addColumn<QByteArray>("ics");
    // The years searched, both included. The days column must name all covered days in them, so a
    // stray extra day fails the row as well.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("days");

    // "Mitteleuropa" is no Olson name, so its offset has to come from the VTIMEZONE. On 12 June
    // the daylight part gives +0200, the same as Berlin, and 10:00 stays 10:00.
    QTest::addRow("timed, zone of the file's VTIMEZONE, shown with its start time")
        << Calendar("BEGIN:VTIMEZONE\r\nTZID:Mitteleuropa\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
                    "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
                    "END:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\nTZOFFSETFROM:+0100\r\n"
                    "TZOFFSETTO:+0200\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
                    + Event("UID:z1\r\nDTSTART;TZID=Mitteleuropa:20250612T100000\r\nDTEND;TZID=Mitteleuropa:20250612T110000\r\n"
                            "SUMMARY:Zahnarzt\r\n"))
        << 2025 << 2025 << QStringList{QStringLiteral("12.6.2025 10:00 Zahnarzt")};
    // 23:30 UTC plus one hour of winter time is 00:30 on 1 January 2026. Both years are searched,
    // so a day left behind on 31 December would show.
    QTest::addRow("timed in UTC, moved into the local zone and onto the next day")
        << Calendar(Event("UID:u1\r\nDTSTART:20251231T233000Z\r\nSUMMARY:Neujahr in Berlin\r\n"))
        << 2025 << 2026 << QStringList{QStringLiteral("1.1.2026 00:30 Neujahr in Berlin")};
    // 20:00 in New York in July (UTC-4) is midnight UTC, which is 02:00 in Berlin (UTC+2) on the
    // next day.
    QTest::addRow("timed with an Olson TZID not in the file")
        << Calendar(Event("UID:n1\r\nDTSTART;TZID=America/New_York:20250701T200000\r\nSUMMARY:Anruf\r\n"))
        << 2025 << 2025 << QStringList{QStringLiteral("2.7.2025 02:00 Anruf")};
    QTest::addRow("floating time stays as written")
        << Calendar(Event("UID:f1\r\nDTSTART:20250301T083000\r\nSUMMARY:Frühstück\r\n"))
        << 2025 << 2025 << QStringList{QStringLiteral("1.3.2025 08:30 Frühstück")};
    // The second day of the night event still carries the start time 22:00. An end is exclusive
    // for times as it is for dates, so 6 March 00:00 leaves 5 March as the last day.
    QTest::addRow("timed over midnight covers both days; an end at midnight does not")
        << Calendar(Event("UID:t1\r\nDTSTART:20250301T220000\r\nDTEND:20250302T020000\r\nSUMMARY:Nacht\r\n")
                    + Event("UID:t2\r\nDTSTART:20250305T200000\r\nDTEND:20250306T000000\r\nSUMMARY:Abend\r\n"))
        << 2025 << 2025
        << QStringList{QStringLiteral("1.3.2025 22:00 Nacht"), QStringLiteral("2.3.2025 22:00 Nacht"),
                       QStringLiteral("5.3.2025 20:00 Abend")};
    QTest::addRow("all-day with DURATION")
        << Calendar(Event("UID:d1\r\nDTSTART;VALUE=DATE:20250228\r\nDURATION:P2D\r\nSUMMARY:Messe\r\n"))
        << 2025 << 2025 << QStringList{QStringLiteral("28.2.2025 Messe"), QStringLiteral("1.3.2025 Messe")};
    // COUNT counts only dates that exist. February, April and June have no 31st and use up none of
    // the four, so the series runs on to 31 July.
    QTest::addRow("monthly: expanded, the 31st only where a month has one")
        << Calendar(Event("UID:m1\r\nDTSTART;VALUE=DATE:20250131\r\nRRULE:FREQ=MONTHLY;COUNT=4\r\nSUMMARY:Ultimo\r\n"))
        << 2025 << 2025
        << QStringList{QStringLiteral("31.1.2025 Ultimo"), QStringLiteral("31.3.2025 Ultimo"),
                       QStringLiteral("31.5.2025 Ultimo"), QStringLiteral("31.7.2025 Ultimo")};
    // COUNT=4 gives 6, 13, 20 and 27 January. EXDATE drops the 13th; the second event has the same
    // UID, and its RECURRENCE-ID names the 20th, which it replaces by the 22nd with a new summary.
    // Neither makes the series longer: there is no 3 February.
    QTest::addRow("weekly with an EXDATE and a moved instance (RECURRENCE-ID)")
        << Calendar(Event("UID:w1\r\nDTSTART;VALUE=DATE:20250106\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n"
                          "EXDATE;VALUE=DATE:20250113\r\nSUMMARY:Chor\r\n")
                    + Event("UID:w1\r\nRECURRENCE-ID;VALUE=DATE:20250120\r\nDTSTART;VALUE=DATE:20250122\r\n"
                            "SUMMARY:Chor (verlegt)\r\n"))
        << 2025 << 2025
        << QStringList{QStringLiteral("6.1.2025 Chor"), QStringLiteral("22.1.2025 Chor (verlegt)"),
                       QStringLiteral("27.1.2025 Chor")};
    QTest::addRow("RDATE beside the start")
        << Calendar(Event("UID:r1\r\nDTSTART;VALUE=DATE:20250102\r\nRDATE;VALUE=DATE:20250110,20250220\r\nSUMMARY:Kurs\r\n"))
        << 2025 << 2025
        << QStringList{QStringLiteral("2.1.2025 Kurs"), QStringLiteral("10.1.2025 Kurs"), QStringLiteral("20.2.2025 Kurs")};
    // The years between the leap years are searched too, so neither 28 February nor 1 March may
    // stand in for the missing day.
    QTest::addRow("yearly on 29 February: in leap years only")
        << Calendar(Event("UID:l1\r\nDTSTART;VALUE=DATE:20240229\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Schalttag\r\n"))
        << 2024 << 2028 << QStringList{QStringLiteral("29.2.2024 Schalttag"), QStringLiteral("29.2.2028 Schalttag")};
    // Steps of 14 days from 17 December give 31 December, 14 January and 28 January; the next one,
    // 11 February, is past UNTIL. A count begun afresh in January could land on the 7th and 21st
    // instead.
    QTest::addRow("every second week across New Year, pattern kept (not restarted)")
        << Calendar(Event("UID:b1\r\nDTSTART;VALUE=DATE:20251217\r\nRRULE:FREQ=WEEKLY;INTERVAL=2;UNTIL=20260130\r\n"
                          "SUMMARY:Müll\r\n"))
        << 2025 << 2026
        << QStringList{QStringLiteral("17.12.2025 Müll"), QStringLiteral("31.12.2025 Müll"),
                       QStringLiteral("14.1.2026 Müll"), QStringLiteral("28.1.2026 Müll")};
    // In the C++ source \\n is a backslash and an n, which iCalendar reads as an escaped line
    // break, while \t is a real tab. Each becomes one space.
    QTest::addRow("control characters and line breaks of a summary become spaces")
        << Calendar(Event("UID:c1\r\nDTSTART;VALUE=DATE:20250404\r\nSUMMARY:Zwei\\nZeilen\ttab\r\n"))
        << 2025 << 2025 << QStringList{QStringLiteral("4.4.2025 Zwei Zeilen tab")};
}

void TestIcalImport::events()
{
    QFETCH(QByteArray, ics);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, days);
    const TIcsRead r = ReadIcsData(ics, Berlin());
    QVERIFY2(r.Error.isEmpty(), qPrintable(r.Error));
    QCOMPARE(CoveredDays(r.Rules, from, to), days);
}

// Recurrences the rule kinds can hold become those kinds, checked by the rules made and by
// the days they cover.
void TestIcalImport::ruleKinds_data()
{
    QTest::addColumn<QByteArray>("ics");
    QTest::addColumn<QStringList>("rules");  // "kind day mult from to name"

    // Day holds the date as month * 256 + day: 3 May is 5 * 256 + 3 = 1283. A ToYear of 0 means
    // that the rule has no last year.
    QTest::addRow("yearly for ever: one fixed rule from its first year")
        << Calendar(Event("UID:y1\r\nDTSTART;VALUE=DATE:20200503\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Hochzeitstag\r\n"))
        << QStringList{QStringLiteral("0 1283 0 2020 0 Hochzeitstag")};
    // The event starts at 18:00 summer time, which is 16:00 UTC. UNTIL is 15:00 UTC on 3 May 2023,
    // an hour before that year's start, so 2022 is the last year. Mult 1 is the one further day
    // the event reaches into.
    QTest::addRow("yearly until, timed, with its extent")
        << Calendar(Event("UID:y2\r\nDTSTART:20200503T180000\r\nDTEND:20200504T120000\r\n"
                          "RRULE:FREQ=YEARLY;UNTIL=20230503T150000Z\r\nSUMMARY:Fest\r\n"))
        << QStringList{QStringLiteral("0 1283 1 2020 2022 18:00 Fest")};
    // BYMONTH=1 only repeats the month of DTSTART, so one fixed rule still holds the event.
    // COUNT=5 from 2021 ends in 2025.
    QTest::addRow("yearly with BYMONTH of its own month")
        << Calendar(Event("UID:y3\r\nDTSTART;VALUE=DATE:20210101\r\nRRULE:FREQ=YEARLY;BYMONTH=1;COUNT=5\r\nSUMMARY:Neujahr\r\n"))
        << QStringList{QStringLiteral("0 257 0 2021 2025 Neujahr")};
    // For the weekly kind Day is week * 65536 + interval * 256 + weekday, with Monday as 0. 5
    // March 2025 is the Wednesday of week 10: 10 * 65536 + 1 * 256 + 2 = 655618. Later years start
    // at week 1, 65536 + 256 + 2 = 65794, so they need a second rule.
    QTest::addRow("weekly for ever: the weekly kind, the first year from its week, then from week 1")
        << Calendar(Event("UID:k1\r\nDTSTART;VALUE=DATE:20250305\r\nRRULE:FREQ=WEEKLY;BYDAY=WE\r\nSUMMARY:Sport\r\n"))
        << QStringList{QStringLiteral("4 655618 0 2025 2025 Sport"), QStringLiteral("4 65794 0 2026 0 Sport")};
    // 6 January 2025 is the Monday of week 2: 2 * 65536 + 4 * 256 + 0 = 132096. The series ends in
    // the year it begins, so one rule is enough and the step of four weeks need not be carried
    // across New Year.
    QTest::addRow("every four weeks in one year")
        << Calendar(Event("UID:k2\r\nDTSTART;VALUE=DATE:20250106\r\nRRULE:FREQ=WEEKLY;INTERVAL=4;UNTIL=20251231\r\n"
                          "SUMMARY:Stammtisch\r\n"))
        << QStringList{QStringLiteral("4 132096 0 2025 2025 Stammtisch")};
}

void TestIcalImport::ruleKinds()
{
    QFETCH(QByteArray, ics);
    QFETCH(QStringList, rules);
    const TIcsRead r = ReadIcsData(ics, Berlin());
    QVERIFY2(r.Error.isEmpty(), qPrintable(r.Error));
    QStringList made;
    for (const THoliday &h : r.Rules)
        made << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(h.HType).arg(h.Day).arg(h.Mult).arg(h.FromYear).arg(h.ToYear).arg(h.Name);
    QCOMPARE(made, rules);

    // The weekly rules must give what libical's expansion of the same event gives.
    TIcsRead expanded = ReadIcsData(QByteArray(ics).replace("FREQ=WEEKLY", "FREQ=WEEKLY;BYSETPOS=1"), Berlin());
    // BYSETPOS=1 picks the first date of each week's set. These events have one date a week, so no
    // day changes, but the event is expanded instead of becoming the weekly kind. The loop checks
    // that this happened; otherwise the weekly rules would be compared with themselves.
    if (expanded.Error.isEmpty() && ics.contains("FREQ=WEEKLY")) {
        for (const THoliday &h : expanded.Rules)
            QCOMPARE(h.HType, int(htFix));
        QCOMPARE(CoveredDays(r.Rules, 2025, 2027), CoveredDays(expanded.Rules, 2025, 2027));
    }
}

// Events that are not taken, or cut off, each with a reason; the rest of the file is taken.
void TestIcalImport::skipped_data()
{
    QTest::addColumn<QByteArray>("ics");
    QTest::addColumn<QString>("reason");
    // The most rules the bad event itself may leave: 0 where it is skipped, more where it is cut
    // off and earlier occurrences may stay.
    QTest::addColumn<int>("maxRules");

    QTest::addRow("cancelled") << Calendar(Event("UID:s1\r\nSTATUS:CANCELLED\r\nDTSTART;VALUE=DATE:20250101\r\nSUMMARY:X\r\n"))
                               << QStringLiteral("abgesagt") << 0;
    QTest::addRow("no DTSTART") << Calendar(Event("UID:s2\r\nSUMMARY:X\r\n")) << QStringLiteral("kein Beginn") << 0;
    QTest::addRow("unreadable DTSTART") << Calendar(Event("UID:s3\r\nDTSTART:gestern\r\nSUMMARY:X\r\n"))
                                        << QStringLiteral("kein Beginn") << 0;
    // 24 * 60 = 1440 is the number of different hh:mm start times that one day can show in front
    // of a name.
    QTest::addRow("every second, a billion times: cut, a day's minutes at most")
        << Calendar(Event("UID:s4\r\nDTSTART:20250101T100000\r\nRRULE:FREQ=SECONDLY;COUNT=1000000000\r\nSUMMARY:X\r\n"))
        << QStringLiteral("abgeschnitten") << 24 * 60;
    QTest::addRow("daily a billion times: cut at 10.000")
        << Calendar(Event("UID:s5\r\nDTSTART;VALUE=DATE:20250101\r\nRRULE:FREQ=DAILY;COUNT=1000000000\r\nSUMMARY:X\r\n"))
        << QStringLiteral("abgeschnitten") << icslimit::MaxOccurrences;
    // The recurrence matches no date and has neither COUNT nor UNTIL, so a search by minutes
    // without a limit would not end. The clock in skipped() guards against that.
    QTest::addRow("every minute on 30 February: nothing, and quickly")
        << Calendar(Event("UID:s6\r\nDTSTART:20250101T100000\r\nRRULE:FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30\r\nSUMMARY:X\r\n"))
        << QStringLiteral("kein einziger Termin") << 0;
    QTest::addRow("longer than ten years")
        << Calendar(Event("UID:s7\r\nDTSTART;VALUE=DATE:20000101\r\nDTEND;VALUE=DATE:20200101\r\nSUMMARY:X\r\n"))
        << QStringLiteral("länger als") << 0;
}

void TestIcalImport::skipped()
{
    QFETCH(QByteArray, ics);
    QFETCH(QString, reason);
    QFETCH(int, maxRules);
    // A good event after the bad one is taken all the same.
    ics.replace("END:VCALENDAR", Event("UID:ok\r\nDTSTART;VALUE=DATE:20250505\r\nSUMMARY:Gut\r\n") + "END:VCALENDAR");
    QElapsedTimer clock;
    clock.start();
    const TIcsRead r = ReadIcsData(ics, Berlin());
    QVERIFY2(clock.elapsed() < 10000, "bounded work");
    QVERIFY2(r.Error.isEmpty(), qPrintable(r.Error));
    // Checked before Skipped[0] is read. Exactly one entry also means that the good event is not
    // reported.
    QCOMPARE(r.Skipped.size(), 1);
    QVERIFY2(r.Skipped[0].Reason.contains(reason), qPrintable(r.Skipped[0].Reason));
    QVERIFY(r.Rules.size() >= 1);
    // The one on top is the good event's rule. With maxRules 0, this and the line above leave
    // exactly one rule.
    QVERIFY(r.Rules.size() <= maxRules + 1);
    QCOMPARE(r.Rules.last().Name, QStringLiteral("Gut"));
    const QString report = IcsImportReport(r, TIcsImportCount{});
    QVERIFY2(report.contains(reason), qPrintable(report));
}

// Files refused as a whole: a German message that says what was read, and no rule.
void TestIcalImport::refused_data()
{
    QTest::addColumn<QByteArray>("ics");
    QTest::addColumn<QString>("message");

    const QByteArray good = Event("UID:a\r\nDTSTART;VALUE=DATE:20250101\r\nSUMMARY:A\r\n");
    QTest::addRow("truncated") << Calendar(good).left(Calendar(good).size() - 30) << QStringLiteral("bricht nach Zeile 7 ab");
    QTest::addRow("not iCalendar") << QByteArray("Name;Datum\nA;1.1.2025\n") << QStringLiteral("beginnt nicht mit");
    QTest::addRow("empty") << QByteArray("\r\n\r\n") << QStringLiteral("leer");
    QTest::addRow("invalid UTF-8") << Calendar(good + Event("UID:b\r\nDTSTART;VALUE=DATE:20250102\r\nSUMMARY:M\xFC" "ll\r\n"))
                                   << QStringLiteral("Zeile 12 ist kein gültiger UTF-8-Text");
    QByteArray nested = "BEGIN:VCALENDAR\r\n";
    for (int i = 0; i < 10000; ++i)
        nested += "BEGIN:VEVENT\r\n";
    QTest::addRow("nested components") << nested << QStringLiteral("tiefer als 8 Ebenen");
    QByteArray folded = "BEGIN:VCALENDAR\r\n";
    // Even rounds fold the word BEGIN itself over two lines, odd rounds write it in mixed case.
    // Both are valid iCalendar, so a depth count over raw lines or with exact case would miss
    // them.
    for (int i = 0; i < 10000; ++i)
        folded += i % 2 ? "Begin:vevent\r\n" : "BEG\r\n IN:VEVENT\r\n";
    QTest::addRow("nested components, folded and in lower case") << folded << QStringLiteral("tiefer als 8 Ebenen");
    QTest::addRow("an END that closes nothing") << Calendar(good + "END:VEVENT\r\n") << QStringLiteral("nicht offen");
    QByteArray many;
    // The <= makes one event more than MaxEvents, the smallest number that is refused.
    for (int i = 0; i <= icslimit::MaxEvents; ++i)
        many += "BEGIN:VEVENT\r\nEND:VEVENT\r\n";
    QTest::addRow("more than 100.000 events") << Calendar(many) << QStringLiteral("mehr als 100.000 Termine");
    QTest::addRow("a line over 10 MB")
        << Calendar(Event("UID:x\r\nDTSTART;VALUE=DATE:20250101\r\nSUMMARY:" + QByteArray(10 * 1024 * 1024, 'x') + "\r\n"))
        << QStringLiteral("größer als 10 MB");
    // The length 7 must be given: without it QByteArray stops at the null byte, and the row would
    // not contain one.
    QTest::addRow("a null byte") << Calendar(good + QByteArray("X-A:\0\r\n", 7)) << QStringLiteral("Nullzeichen");
}

void TestIcalImport::refused()
{
    QFETCH(QByteArray, ics);
    QFETCH(QString, message);
    QElapsedTimer clock;
    clock.start();
    const TIcsRead r = ReadIcsData(ics, Berlin());
    QVERIFY2(clock.elapsed() < 10000, "bounded work");
    QVERIFY2(r.Error.contains(message), qPrintable(r.Error));
    QVERIFY(r.Rules.isEmpty());
    THolidayCalendar c(TPosInfo{}, 2025, QString());
    c.AssignHolidayList({THoliday{QStringLiteral("Eigener"), true, hvPrivate, htFix, 257}});
    // A refused result is applied all the same, to show that it changes nothing: the user's rule
    // is still the only one and the counts stay 0.
    const TIcsImportCount n = ApplyIcsImport(c, r);
    QCOMPARE(c.HolidayCount(), 1);
    QCOMPARE(n.Taken + n.Replaced, 0);
    QVERIFY(IcsImportReport(r, n).contains(QStringLiteral("nichts übernommen")));
}

// A file whose recurrences take longer than allowed is refused as a whole.
void TestIcalImport::slowFileRefused()
{
    TIcsOptions o = Berlin();
    o.MaxSeconds = -1;  // no time at all: the first recurrence runs over
    // The second event looks for 30 February without an end, so its search finds nothing before
    // the time check stops it. The first event is good and has no recurrence, yet its rule is
    // dropped too.
    const QByteArray ics = Calendar(Event("UID:a\r\nDTSTART;VALUE=DATE:20250101\r\nSUMMARY:A\r\n")
                                    + Event("UID:s\r\nDTSTART;VALUE=DATE:20250101\r\n"
                                            "RRULE:FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30\r\nSUMMARY:Nie\r\n"));
    const TIcsRead r = ReadIcsData(ics, o);
    QVERIFY2(r.Error.contains(QStringLiteral("dauert länger als -1 Sekunden")), qPrintable(r.Error));
    QVERIFY(r.Rules.isEmpty());
}

// The same events again replace what they brought; a cancelled one takes its rules away;
// the user's own rules and a subscription's stay.
void TestIcalImport::replacesByUid()
{
    THolidayCalendar c(TPosInfo{}, 2025, QString());
    THoliday own{QStringLiteral("Eigener"), true, hvPrivate, htFix, 257};
    own.Uid = QStringLiteral("b");  // the same UID in a subscription's rule and an own one
    THoliday feed{QStringLiteral("Abo"), true, hvOther, htFix, 258};
    feed.Uid = QStringLiteral("a");
    // The UID "a" also occurs in both files below. The rule stays because it has a Feed value,
    // although its UID matches.
    feed.Feed = QStringLiteral("abo1");
    c.AssignHolidayList({own, feed});
    const QByteArray first = Calendar(Event("UID:a\r\nDTSTART;VALUE=DATE:20250301\r\nSUMMARY:Eins\r\n")
                                      + Event("UID:c\r\nDTSTART;VALUE=DATE:20250302\r\nSUMMARY:Zwei\r\n"));
    // The events a and c are both counted as new, despite the subscription's rule with UID a: 2
    // rules before and 2 added make 4.
    TIcsImportCount n = ApplyIcsImport(c, ReadIcsData(first, Berlin()));
    QCOMPARE(n.Added, 2);
    QCOMPARE(n.Replaced, 0);
    QCOMPARE(c.HolidayCount(), 4);
    n = ApplyIcsImport(c, ReadIcsData(first, Berlin()));
    QCOMPARE(n.Added, 0);
    QCOMPARE(n.Replaced, 2);
    QCOMPARE(c.HolidayCount(), 4);
    const QByteArray second = Calendar(Event("UID:a\r\nDTSTART;VALUE=DATE:20250310\r\nSUMMARY:Eins neu\r\n")
                                       + Event("UID:c\r\nSTATUS:CANCELLED\r\nDTSTART;VALUE=DATE:20250302\r\nSUMMARY:Zwei\r\n"));
    const TIcsRead read = ReadIcsData(second, Berlin());
    n = ApplyIcsImport(c, read);
    // Taken counts a alone. Replaced is 2 because the cancelled c counts as well, although it only
    // removes its rule, which leaves 3 of the 4.
    QCOMPARE(n.Taken, 1);
    QCOMPARE(n.Added, 0);
    QCOMPARE(n.Replaced, 2);
    QStringList names;
    for (const THoliday &h : c.Holidays())
        names << h.Name;
    QCOMPARE(names, (QStringList{QStringLiteral("Eigener"), QStringLiteral("Abo"), QStringLiteral("Eins neu")}));
    const QString report = IcsImportReport(read, n);
    QVERIFY2(report.startsWith(QStringLiteral("1 Termin übernommen (1 Kalendereinträge): 0 neu, 2 ersetzt.")), qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("„Zwei“: abgesagt")), qPrintable(report));
}

void TestIcalImport::fileErrors()
{
    QVERIFY(ReadIcsFile(QStringLiteral("/nonexistent/x.ics"), Berlin()).Error.contains(QStringLiteral("gibt es nicht")));
    // /dev/zero has no end, so the reader must not wait for one. The next line passes a folder,
    // which exists but is no file.
    QVERIFY(!ReadIcsFile(QStringLiteral("/dev/zero"), Berlin()).Error.isEmpty());
    QVERIFY(!ReadIcsFile(QStringLiteral(TARNEVIK_TEST_DATA), Berlin()).Error.isEmpty());
}

// Needs no display, since it sets up a QCoreApplication only. The .moc include has to follow in
// this file because the Q_OBJECT class is defined here and not in a header.
QTEST_GUILESS_MAIN(TestIcalImport)
#include "tst_icalimport.moc"
