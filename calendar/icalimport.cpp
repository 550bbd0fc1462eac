/*
 * Turns iCalendar data into holiday rules and merges them into a calendar. ReadIcsFile loads the
 * bytes for ReadIcsData, which checks the structure, lets libical parse, groups the events by UID
 * and gives each group to a TEventReader. The reader maps simple yearly and weekly repetitions to
 * lasting rules and writes other occurrences as rules of a single year, all into one shared
 * TIcsRead. A set Error refuses the whole file, while a skipped event is only noted.
 * ApplyIcsImport then replaces rules by UID, and IcsImportReport words the outcome.
 */
#include "calendar/icalimport.h"

#include "platform/safefile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>

#include <libical/ical.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace {

using namespace holiday_day;

// Freeing the root frees the tree below it, so only the root is held in a TComponent. Calendars
// and events found in it are plain pointers that are valid only while the root lives.
struct TComponentFree {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using TComponent = std::unique_ptr<icalcomponent, TComponentFree>;

// Frees the iterator on every way out of Expand's loop, the early return at the time limit
// included.
struct TIteratorFree {
    void operator()(icalrecur_iterator *i) const { icalrecur_iterator_free(i); }
};

QString Thousands(qint64 n)
{
    return QLocale(QLocale::German).toString(n);
}

// A first look at the lines before libical sees them: whether the text is UTF-8, whether its
// components nest properly, not too deep, and end, and how many events it holds. libical
// takes a truncated file without a word and frees nested components recursively.
QString CheckStructure(const QByteArray &bytes, int &lines, int &events)
{
    lines = 0;
    events = 0;
    // Stateless because each call gets a complete text: a character cut off at the end is then an
    // error and not a beginning that waits for more data.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    const bool validUtf8 = !utf8.hasError();
    // open is the stack of components begun and not yet ended. begun stays true after the first
    // calendar is closed, so a second VCALENDAR may follow.
    QVector<QByteArray> open;
    bool begun = false;
    // One content line, unfolded as libical will see it; only its start matters here.
    constexpr qsizetype Prefix = 256;
    QByteArray logical;
    int logicalLine = 0;
    // Judges the content line gathered in logical and empties it; an empty result means no
    // objection. It can run only when the next line turns out not to be a continuation, so it
    // always lags one content line behind the loop, and logicalLine keeps the number for the
    // message.
    const auto judge = [&]() -> QString {
        const QByteArray line = logical.trimmed();
        logical.clear();
        if (line.isEmpty())
            return QString();
        const QByteArray head = line.left(6).toUpper();
        const bool isBegin = head == "BEGIN:";
        // head has six characters, the length of "BEGIN:" but two more than "END:", hence the
        // prefix test. name is used only for these two kinds of line.
        const bool isEnd = head.startsWith("END:");
        const QByteArray name = line.mid(isBegin ? 6 : 4).trimmed().toUpper();
        if (!begun) {
            if (!isBegin || name != "VCALENDAR")
                return QStringLiteral("Sie beginnt nicht mit „BEGIN:VCALENDAR“ (Zeile %1).").arg(logicalLine);
            begun = true;
        }
        if (isBegin) {
            if (open.isEmpty() && name != "VCALENDAR")
                return QStringLiteral("In Zeile %1 steht „BEGIN:%2“ außerhalb eines Kalenders.")
                    .arg(logicalLine)
                    .arg(QString::fromUtf8(name.left(40)));
            // Tested before the push, so open never holds more than MaxDepth names.
            if (open.size() >= icslimit::MaxDepth)
                return QStringLiteral("Die Bestandteile sind in Zeile %1 tiefer als %2 Ebenen geschachtelt.")
                    .arg(logicalLine)
                    .arg(icslimit::MaxDepth);
            if (name == "VEVENT" && ++events > icslimit::MaxEvents)
                return QStringLiteral("Sie enthält mehr als %1 Termine.").arg(Thousands(icslimit::MaxEvents));
            open.push_back(name);
        } else if (isEnd) {
            if (open.isEmpty() || open.last() != name)
                return QStringLiteral("Zeile %1 schließt „%2“, das dort nicht offen ist.")
                    .arg(logicalLine)
                    .arg(QString::fromUtf8(name.left(40)));
            open.pop_back();
        }
        return QString();
    };
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        // A last line without a line feed ends with the data; pos then passes the size and the
        // loop stops.
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line(bytes.constData() + pos, end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        ++lines;
        pos = end + 1;
        // Decoding line by line is spent only on a text already known to be bad, to name the line
        // at fault.
        if (!validUtf8) {
            QStringDecoder lineDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString lineText = lineDecoder.decode(line);
            if (lineDecoder.hasError())
                return QStringLiteral("Zeile %1 ist kein gültiger UTF-8-Text.").arg(lines);
        }
        // A leading space or tab marks a continuation, and only that one character is dropped:
        // "BEG" followed by " IN:VEVENT" is judged as "BEGIN:VEVENT". Since a piece is added only
        // below 256 bytes and brings at most 256, logical stays within 511 bytes however long the
        // folded line is.
        if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
            if (logical.size() < Prefix)
                logical += line.sliced(1).first(std::min(line.size() - 1, Prefix)).toByteArray();
            continue;
        }
        if (const QString why = judge(); !why.isEmpty())
            return why;
        logical = line.first(std::min(line.size(), Prefix)).toByteArray();
        logicalLine = lines;
    }
    // The last content line has no successor to trigger its check. Without this call a final
    // "END:VCALENDAR" would not be seen and the calendar would count as cut off.
    if (const QString why = judge(); !why.isEmpty())
        return why;
    if (!begun)
        return QStringLiteral("Sie ist leer.");
    if (!open.isEmpty())
        return QStringLiteral("Sie bricht nach Zeile %1 ab, „END:%2“ fehlt.")
            .arg(lines)
            .arg(QString::fromUtf8(open.last().left(40)));
    return QString();
}

// A summary as one line of a rule's name: control characters and line breaks as spaces.
QString CleanName(const char *text)
{
    // A null text gives an empty name. ReadIcsData sends UIDs through here as well, so a change to
    // these steps also changes the UIDs by which a later import finds its earlier rules.
    QString s = QString::fromUtf8(text ? text : "");
    for (QChar &c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    // Runs after the replacement, so that a line break with a tab behind it shrinks to one space.
    s = s.simplified();
    constexpr int MaxName = 2000;
    // 1999 characters and the ellipsis make exactly MaxName.
    if (s.size() > MaxName)
        s = s.left(MaxName - 1) + u'…';
    return s;
}

// The times an event names, as the user's zone shows them.
struct TLocal {
    QDate Day;
    QTime Time;  // invalid for an all-day event
};

// False for dates and for floating times; ToLocal takes the fields of both over as they stand.
bool IsUtcOrZoned(const icaltimetype &t)
{
    return !t.is_date && (t.zone != nullptr || icaltime_is_utc(t));
}

// Seconds since 1970 of a time with a zone; a floating time counts as UTC (only differences
// of such times are used).
qint64 Seconds(const icaltimetype &t)
{
    return qint64(icaltime_as_timet_with_zone(t, t.zone ? static_cast<const icaltimezone *>(t.zone)
                                                        : icaltimezone_get_utc_timezone()));
}

TLocal ToLocal(const icaltimetype &t, const QTimeZone &zone)
{
    if (t.is_date)
        return {QDate(t.year, t.month, t.day), QTime()};
    if (IsUtcOrZoned(t)) {
        // The shift into the user's zone can change the day: 23:30 UTC becomes 00:30 of the next
        // day in a zone one hour ahead. Callers therefore take day, month and year from the result
        // and not from the icaltimetype.
        const QDateTime local = QDateTime::fromSecsSinceEpoch(Seconds(t), zone);
        return {local.date(), local.time()};
    }
    return {QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second)};
}

int64_t Serial(const QDate &d)
{
    return dt::DaySerial(d.year(), d.month(), d.day());
}

// Keys to compare occurrences with EXDATEs and RECURRENCE-IDs: a moment for timed values, the
// day where either side is a date.
qint64 MomentKey(const icaltimetype &t)
{
    // A date has no moment. The 0 is a filler that is not looked up, as Add and Excludes use
    // moments for timed values only.
    return t.is_date ? 0 : Seconds(t);
}
qint64 DayKey(const icaltimetype &t)
{
    // Packs the fields as written, without a shift of zone: 5 March 2024 gives 20240305.
    return qint64(t.year) * 10000 + t.month * 100 + t.day;
}

// The occurrences to leave out of a series. An entry given as a date removes the timed occurrences
// of that day too, whereas a timed entry removes only the occurrence at the same moment and never
// an all-day one.
struct TExclusions {
    QSet<qint64> Moments;
    QSet<qint64> Days;  // EXDATEs given as dates exclude the whole day
    bool Excludes(const icaltimetype &t) const
    {
        return Days.contains(DayKey(t)) || (!t.is_date && Moments.contains(MomentKey(t)));
    }
    void Add(const icaltimetype &t)
    {
        if (t.is_date)
            Days.insert(DayKey(t));
        else
            Moments.insert(MomentKey(t));
    }
    bool IsEmpty() const { return Moments.isEmpty() && Days.isEmpty(); }
};

bool ArrayEmpty(const short *a)
{
    // libical ends its BY lists with this marker, so a marker in first place means that the part
    // is absent.
    return a[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

// A BY list of exactly one value.
bool ArrayIs(const short *a, int value)
{
    return a[0] == value && a[1] == ICAL_RECURRENCE_ARRAY_MAX;
}

// True when the rule has no BY part other than the allowed ones and no RSCALE. The values of an
// allowed part are not looked at; Read has to check them itself before it maps the rule.
bool NoByParts(const icalrecurrencetype &r, bool allowMonth, bool allowMonthDay, bool allowDay)
{
    return ArrayEmpty(r.by_second) && ArrayEmpty(r.by_minute) && ArrayEmpty(r.by_hour)
        && (allowDay || ArrayEmpty(r.by_day)) && (allowMonthDay || ArrayEmpty(r.by_month_day))
        && ArrayEmpty(r.by_year_day) && ArrayEmpty(r.by_week_no) && (allowMonth || ArrayEmpty(r.by_month))
        && ArrayEmpty(r.by_set_pos) && (r.rscale == nullptr || r.rscale[0] == 0);
}

// One event (with the instances that override some of its occurrences) made into rules.
class TEventReader {
public:
    TEventReader(const TIcsOptions &options, TIcsRead &result, QElapsedTimer &clock)
        : FOptions(options), FResult(result), FClock(clock)
    {
    }

    // False when the file as a whole is to be refused (Error set).
    bool Read(icalcomponent *master, const QVector<icalcomponent *> &overrides, const QString &uid);

private:
    struct TOccurrence {
        icaltimetype Start;
    };

    // False (and Error set) once the file's recurrences have taken longer than allowed.
    bool InTime()
    {
        // One clock runs for the whole file, so many events that are quick by themselves can use
        // up the time together.
        if (FClock.elapsed() <= qint64(FOptions.MaxSeconds) * 1000)
            return true;
        FResult.Error = QStringLiteral("Ihre Wiederholungen auszurechnen dauert länger als %1 Sekunden.")
                            .arg(FOptions.MaxSeconds);
        return false;
    }
    // cut marks an event that was shortened but kept; IcsImportReport lists it without counting it
    // as skipped.
    void Skip(const QString &what, const QString &reason, bool cut = false)
    {
        FResult.Skipped.push_back({what, reason, cut});
    }
    // The rule of one occurrence: a fixed day with the event's extent in its year.
    bool AddDated(const icaltimetype &start, qint64 durationSecs, int durationDays);
    bool AddRule(THoliday h);
    int ExtentDays(const TLocal &first, const icaltimetype &start, qint64 durationSecs, int durationDays) const;
    QString NameAt(const TLocal &l) const;
    // Every occurrence of the master's RRULEs and RDATEs, EXDATEs and overridden ones left
    // out, in order; false when the file is to be refused. cut: an RRULE was cut off at
    // MaxOccurrences.
    bool Expand(icalcomponent *master, const icaltimetype &start, const TExclusions &excluded,
                QVector<icaltimetype> &out, bool &cut);
    bool MapYearly(const icalrecurrencetype &r, const icaltimetype &start, const TLocal &first,
                   qint64 durationSecs, int durationDays);
    bool MapWeekly(const QVector<icaltimetype> &occurrences, int interval, const icaltimetype &start,
                   qint64 durationSecs, int durationDays, bool unbounded);

    // Only references: the options, the result and the clock must outlive the reader, and all
    // readers of a file share the same result and clock.
    const TIcsOptions &FOptions;
    TIcsRead &FResult;
    QElapsedTimer &FClock;
    QString FUid;
    QString FName;
    QSet<QString> FMade;  // the rules of this event, to drop the same entry made twice
};

// The one way into FResult.Rules, where the fields common to an event's rules are set. A repeated
// entry is dropped and still gives true; false comes only from the limit, with Error set, and
// callers pass it up until the file is refused.
bool TEventReader::AddRule(THoliday h)
{
    h.Active = true;
    h.HView = FOptions.View;
    h.Uid = FUid;
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6").arg(h.Name).arg(h.HType).arg(h.Day).arg(h.Mult)
                            .arg(h.FromYear).arg(h.ToYear);
    if (FMade.contains(key))
        return true;
    FMade.insert(key);
    // Checked after the search for a repeat and before the push, so exactly MaxRules rules are
    // still accepted.
    if (FResult.Rules.size() >= icslimit::MaxRules) {
        FResult.Error = QStringLiteral("Sie ergibt mehr als %1 Kalendereinträge.").arg(Thousands(icslimit::MaxRules));
        return false;
    }
    FResult.Rules.push_back(std::move(h));
    return true;
}

QString TEventReader::NameAt(const TLocal &l) const
{
    // A rule has no field for the time of day, so a timed event carries its local start in the
    // name, as in "09:30 Team". Occurrences at different local times therefore have different
    // names, which MapWeekly has to watch.
    return l.Time.isValid() ? l.Time.toString(QStringLiteral("HH:mm")) + u' ' + FName : FName;
}

int TEventReader::ExtentDays(const TLocal &first, const icaltimetype &start, qint64 durationSecs,
                             int durationDays) const
{
    // Mult counts the days after the first: an all-day event of 3 days gives 2.
    if (start.is_date)
        return std::max(0, durationDays - 1);
    if (durationSecs <= 0)
        return 0;
    // The day the event ends on; an end at midnight belongs to the day before.
    const QDateTime begin(first.Day, first.Time);
    const QDateTime end = begin.addSecs(durationSecs);
    QDate last = end.date();
    // From 22:00, 7200 seconds end at 00:00 and give 0 further days, while 10800 seconds end at
    // 01:00 and give 1.
    if (end.time() == QTime(0, 0) && last > first.Day)
        last = last.addDays(-1);
    return int(first.Day.daysTo(last));
}

bool TEventReader::AddDated(const icaltimetype &start, qint64 durationSecs, int durationDays)
{
    const TLocal l = ToLocal(start, FOptions.Zone);
    // An occurrence outside the supported years is dropped without a note. The result is true
    // because false would refuse the whole file.
    if (!l.Day.isValid() || l.Day.year() < dt::MinYear || l.Day.year() > dt::MaxYear)
        return true;
    THoliday h;
    h.Name = NameAt(l);
    h.HType = htFix;
    h.Day = Fix(l.Day.day(), l.Day.month());
    h.Mult = ExtentDays(l, start, durationSecs, durationDays);
    // Equal first and last years make the fixed day a single date.
    h.FromYear = h.ToYear = l.Day.year();
    return AddRule(std::move(h));
}

bool TEventReader::Expand(icalcomponent *master, const icaltimetype &start, const TExclusions &excluded,
                          QVector<icaltimetype> &out, bool &cut)
{
    QVector<icaltimetype> found;
    QSet<qint64> seen;
    // Collects an occurrence unless it is excluded or already there, as when two RRULEs or an
    // RDATE name the same one.
    const auto take = [&](const icaltimetype &t) {
        if (excluded.Excludes(t))
            return;
        const qint64 key = t.is_date ? DayKey(t) : Seconds(t) * 2 + 1;
        if (seen.contains(key))
            return;
        seen.insert(key);
        found.push_back(t);
    };
    for (icalproperty *p = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype r = icalproperty_get_rrule(p);
        if (r.freq == ICAL_NO_RECURRENCE)
            continue;
        // The iterator's own work is bounded by an end: a rule that matches nothing (the
        // 30th of February every minute) would otherwise run for minutes.
        icaltimetype bound = start;
        // The start year counts as the first of MaxYears. MapWeekly uses the same formula to
        // recognise a series that ended only at this bound, so both have to change together.
        bound.year = std::min(start.year + icslimit::MaxYears - 1, dt::MaxYear);
        bound.month = 12;
        bound.day = 31;
        if (!bound.is_date) {
            bound.hour = 23;
            bound.minute = 59;
            bound.second = 59;
        }
        const int interval = std::max<int>(1, r.interval);
        // Moves the bound closer for rules that repeat daily or more often: MaxOccurrences steps
        // of the interval after the start, whether or not each step yields an occurrence. An
        // hourly rule with interval 2 has steps of 7200 seconds.
        const auto limitBy = [&](int seconds) {
            icaltimetype t = start;
            const qint64 span = qint64(seconds) * interval * icslimit::MaxOccurrences;
            const qint64 days = span / 86400;
            // Days and remaining seconds are passed apart because the whole span may not fit an
            // int: 200000 seconds become 2 days and 27200 seconds.
            icaltime_adjust(&t, int(std::min<qint64>(days, 400000)), 0, 0, int(span % 86400));
            if (icaltime_compare(t, bound) < 0)
                bound = t;
        };
        switch (r.freq) {
        case ICAL_SECONDLY_RECURRENCE: limitBy(1); break;
        case ICAL_MINUTELY_RECURRENCE: limitBy(60); break;
        case ICAL_HOURLY_RECURRENCE: limitBy(3600); break;
        case ICAL_DAILY_RECURRENCE: limitBy(86400); break;
        default: break;
        }
        // An UNTIL of the file that comes before the bound stays; a missing or later one gives way
        // to the bound.
        if (icaltime_is_null_time(r.until) || icaltime_compare(r.until, bound) > 0) {
            r.until = bound;
            if (start.is_date)
                r.until.is_date = 1;
        }
        std::unique_ptr<icalrecur_iterator, TIteratorFree> it(icalrecur_iterator_new(r, start));
        // Time is also checked here and after the loop, because libical may search long without
        // returning an occurrence, and the check inside the loop is reached only when there is
        // one.
        if (!InTime())
            return false;
        // A rule without an iterator adds nothing. If the event ends up with no occurrence and no
        // override, Read notes it as skipped.
        if (!it)
            continue;
        int n = 0;
        for (icaltimetype t = icalrecur_iterator_next(it.get()); !icaltime_is_null_time(t);
             t = icalrecur_iterator_next(it.get())) {
            // Counts what the rule yields before take sorts out exclusions, so excluded
            // occurrences use up the limit as well. Exactly MaxOccurrences of them pass without
            // cut being set.
            if (++n > icslimit::MaxOccurrences) {
                cut = true;
                break;
            }
            take(t);
            if (!InTime())
                return false;
        }
        if (!InTime())
            return false;
    }
    for (icalproperty *p = icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype d = icalproperty_get_rdate(p);
        // An RDATE holds either a time or a period. Of a period only the start is used; the length
        // is that of the event.
        icaltimetype t = icaltime_is_null_time(d.time) ? d.period.start : d.time;
        if (icaltime_is_null_time(t))
            continue;
        // A time without a zone of its own is read in the zone of DTSTART, so that it meets the
        // moments of the series.
        if (!t.zone && !icaltime_is_utc(t) && !t.is_date)
            t.zone = start.zone;
        take(t);
    }
    // No RRULE at all: the start itself is the one occurrence besides the RDATEs.
    if (!icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY))
        take(start);
    // Several RRULEs and RDATEs arrive one after the other, not by time. MapWeekly takes the first
    // entry of a year as its earliest day.
    std::sort(found.begin(), found.end(), [](const icaltimetype &a, const icaltimetype &b) {
        return icaltime_compare(a, b) < 0;
    });
    out = std::move(found);
    return true;
}

// Read calls this only for a plain rule with interval 1 whose month and day are those of the
// start. The result is one fixed-day rule with a span of years.
bool TEventReader::MapYearly(const icalrecurrencetype &r, const icaltimetype &start, const TLocal &first,
                             qint64 durationSecs, int durationDays)
{
    THoliday h;
    h.Name = NameAt(first);
    h.HType = htFix;
    h.Day = Fix(first.Day.day(), first.Day.month());
    h.Mult = ExtentDays(first, start, durationSecs, durationDays);
    h.FromYear = first.Day.year();
    // 0 stands for no end and goes into ToYear as it is, where it means no limit.
    int last = 0;
    if (r.count > 0) {
        // The start is the first of the count: 5 times from 2020 ends in 2024. The sum is formed
        // in 64 bits so that a large count cannot overflow before the cap.
        last = int(std::min<qint64>(qint64(h.FromYear) + r.count - 1, dt::MaxYear));
    } else if (!icaltime_is_null_time(r.until)) {
        const TLocal until = ToLocal(r.until, FOptions.Zone);
        if (!until.Day.isValid())
            return false;
        last = until.Day.year();
        // The year of UNTIL counts only if the day is still reached in it: for 24 December and an
        // UNTIL of 1 March 2025 the last year is 2024. 29 February is no valid date in a common
        // year and steps back too. On the same day the times decide, if both have one.
        const QDate inLast(last, first.Day.month(), first.Day.day());
        if (!inLast.isValid() || inLast > until.Day
            || (inLast == until.Day && first.Time.isValid() && until.Time.isValid() && first.Time > until.Time))
            --last;
        last = std::min(last, dt::MaxYear);
    }
    if (last != 0 && last < h.FromYear) {
        Skip(FName, QStringLiteral("Die Wiederholung endet vor ihrem ersten Termin."));
        return true;
    }
    h.ToYear = last;
    // A one-year rule is the same as a dated one.
    return AddRule(std::move(h));
}

// Whether the weekly kind with these fields gives exactly these days of its year, as the
// date table computes it (see TDateTable::RuleDateIn).
bool WeeklyGives(int year, int weekday, int period, int startWeek, const QVector<int64_t> &days)
{
    if (startWeek > dt::IsoWeeksInYear(year))
        return false;
    int64_t d = int64_t(dt::MondayOfIsoWeek(year, startWeek)) + weekday;
    // Week 1 may begin in the old year, and then the first date is one period later. For 2020,
    // Monday of week 1 is 30 December 2019; with a period of 2 weeks the rule starts on 13 January
    // 2020.
    if (dt::YearOf(double(d)) == year - 1)
        d += int64_t(period) * 7;
    // The weekly kind runs on to 31 December, so a series that stops in June does not match, nor
    // does one with a gap. Days left over at the end fail in the return.
    const int64_t end = dt::DaySerial(year, 12, 31);
    int i = 0;
    for (; d <= end; d += int64_t(period) * 7, ++i)
        if (i >= days.size() || days[i] != d)
            return false;
    return i == days.size();
}

// Sorts the occurrences by local year and tests for each year whether one weekly rule gives
// exactly its days. Neighbouring years with the same rule are joined into one; a year that does
// not fit is written as dated entries.
bool TEventReader::MapWeekly(const QVector<icaltimetype> &occurrences, int interval, const icaltimetype &start,
                             qint64 durationSecs, int durationDays, bool unbounded)
{
    // The occurrences as local days and names, year by year.
    struct TYear {
        QVector<int64_t> Days;
        QVector<icaltimetype> Starts;
        QString Name;
        // Turns false when the local time in the name changes within the year. A series fixed in
        // UTC does that in a zone with summer time, and one rule could not carry both names.
        bool OneName = true;
        int Extent = -1;
        bool OneExtent = true;
    };
    // Ordered by year: the joining below compares each year with the one before, and rbegin gives
    // the last.
    std::map<int, TYear> years;
    for (const icaltimetype &t : occurrences) {
        const TLocal l = ToLocal(t, FOptions.Zone);
        if (!l.Day.isValid() || l.Day.year() < dt::MinYear || l.Day.year() > dt::MaxYear)
            continue;
        TYear &y = years[l.Day.year()];
        const QString name = NameAt(l);
        const int extent = ExtentDays(l, t, durationSecs, durationDays);
        if (y.Days.isEmpty()) {
            y.Name = name;
            y.Extent = extent;
        }
        y.OneName = y.OneName && y.Name == name;
        y.OneExtent = y.OneExtent && y.Extent == extent;
        y.Days.push_back(Serial(l.Day));
        y.Starts.push_back(t);
    }
    const int lastYear = years.empty() ? 0 : years.rbegin()->first;
    THoliday open;  // the weekly rule being extended over the following years
    bool isOpen = false;
    // Hands the pending rule to AddRule and does nothing when there is none; false only at the
    // limit of rules.
    const auto flush = [&]() {
        if (isOpen && !AddRule(open))
            return false;
        isOpen = false;
        return true;
    };
    for (auto &[year, y] : years) {
        const int64_t firstDay = y.Days.first();
        int isoYear = 0;
        const int week = dt::IsoWeekOf(double(firstDay), &isoYear);
        const int weekday = dt::IsoWeekday(double(firstDay));
        // A start week one period earlier whose day lies in the year before gives the same
        // days; the earlier one first, so that alike years get the same rule.
        int start = 0;
        // The first day must belong to an ISO week of its own year. 1 January 2021 lies in week 53
        // of 2020, so a series with that day is written as dated entries for 2021.
        if (y.OneName && y.OneExtent && isoYear == year && interval <= 52) {
            // For Mondays in 2020 the first day is 6 January in week 2. Week 1 is tried first and
            // fits, because its Monday in 2019 is moved on by one week to the same day.
            for (const int s : {week - interval, week})
                if (s >= 1 && WeeklyGives(year, weekday, interval, s, y.Days)) {
                    start = s;
                    break;
                }
        }
        if (start == 0) {
            // The pending rule goes out before the dated entries, which keeps the rules in order
            // of years.
            if (!flush())
                return false;
            for (const icaltimetype &t : y.Starts)
                if (!AddDated(t, durationSecs, durationDays))
                    return false;
            continue;
        }
        THoliday h;
        h.Name = y.Name;
        h.HType = htWeek;
        h.Day = Week(weekday, interval, start);
        h.Mult = y.Extent;
        h.FromYear = h.ToYear = year;
        // Only the year directly after the pending rule may extend it; after a gap a new rule
        // begins.
        if (isOpen && open.Name == h.Name && open.Day == h.Day && open.Mult == h.Mult && open.ToYear == year - 1) {
            open.ToYear = year;
        } else {
            if (!flush())
                return false;
            open = h;
            isOpen = true;
        }
    }
    // A pattern without end that the bound of years cut off goes on for ever.
    if (isOpen && unbounded && open.ToYear == lastYear && open.FromYear < lastYear
        && lastYear == std::min(start.year + icslimit::MaxYears - 1, dt::MaxYear))
        open.ToYear = 0;
    // Hands out the last pending rule, which no later year has replaced.
    return flush();
}

bool TEventReader::Read(icalcomponent *master, const QVector<icalcomponent *> &overrides, const QString &uid)
{
    FUid = uid;
    FName = CleanName(icalcomponent_get_summary(master));
    if (FName.isEmpty())
        FName = QStringLiteral("(ohne Titel)");
    const QString what = FName;
    if (icalcomponent_get_status(master) == ICAL_STATUS_CANCELLED) {
        Skip(what, QStringLiteral("abgesagt"));
        return true;
    }
    if (!icalcomponent_get_first_property(master, ICAL_DTSTART_PROPERTY)) {
        Skip(what, QStringLiteral("kein Beginn (DTSTART)"));
        return true;
    }
    const icaltimetype start = icalcomponent_get_dtstart(master);
    if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start) || start.year < dt::MinYear
        || start.year > dt::MaxYear) {
        Skip(what, QStringLiteral("kein gültiger Beginn (DTSTART)"));
        return true;
    }
    // The year is checked again after the shift of zone: a start late on 31 December 9999 in UTC
    // can fall into the year 10000 for the user.
    const TLocal first = ToLocal(start, FOptions.Zone);
    if (!first.Day.isValid() || first.Day.year() < dt::MinYear || first.Day.year() > dt::MaxYear) {
        Skip(what, QStringLiteral("Beginn außerhalb der Jahre 1 bis 9999"));
        return true;
    }
    // The length: DTEND (exclusive) or DURATION; an all-day event without either is one day.
    qint64 durationSecs = 0;
    int durationDays = 1;
    const bool hasEnd = icalcomponent_get_first_property(master, ICAL_DTEND_PROPERTY)
        || icalcomponent_get_first_property(master, ICAL_DURATION_PROPERTY);
    if (hasEnd) {
        // libical works out the end from DTSTART and DURATION when there is no DTEND, so this one
        // call serves both.
        const icaltimetype end = icalcomponent_get_dtend(master);
        if (!icaltime_is_null_time(end) && icaltime_is_valid_time(end)) {
            if (start.is_date) {
                const QDate e(end.year, end.month, end.day);
                // DTEND is the first day after the event: 8 to 10 March makes 2 days. An end on or
                // before the start still leaves 1.
                durationDays = std::max<qint64>(1, first.Day.daysTo(e));
            } else if (!end.is_date) {
                durationSecs = std::max<qint64>(0, Seconds(end) - Seconds(start));
            }
        }
    }
    constexpr int MaxExtent = 3660;
    if (durationDays > MaxExtent || durationSecs > qint64(MaxExtent) * 86400) {
        Skip(what, QStringLiteral("dauert länger als %1 Tage").arg(Thousands(MaxExtent)));
        return true;
    }

    TExclusions excluded;
    for (icalproperty *p = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY)) {
        icaltimetype t = icalproperty_get_exdate(p);
        if (icaltime_is_null_time(t))
            continue;
        // As with RDATE, the zone of DTSTART is assumed; otherwise the moment would differ from
        // that of the occurrence it should remove.
        if (!t.zone && !icaltime_is_utc(t) && !t.is_date)
            t.zone = start.zone;
        excluded.Add(t);
    }
    // The replaced occurrence leaves the series here, and the loop at the end of Read adds the new
    // one. A cancelled instance is passed over there, so its occurrence simply disappears.
    for (icalcomponent *o : overrides) {
        icaltimetype t = icalcomponent_get_recurrenceid(o);
        if (!icaltime_is_null_time(t))
            excluded.Add(t);
    }

    // rule keeps the last RRULE read and is relied on only when plain is true, that is, when there
    // was exactly one.
    int rrules = 0;
    icalrecurrencetype rule{};
    for (icalproperty *p = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_RRULE_PROPERTY)) {
        rule = icalproperty_get_rrule(p);
        ++rrules;
    }
    // A repeating rule has no place for exceptions or extra dates, so an event with either is
    // written out occurrence by occurrence.
    const bool plain = rrules == 1 && excluded.IsEmpty() && !icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY);
    const int interval = std::max<int>(1, rule.interval);

    bool ok = true;
    // The fixed rule is built from the start alone, so BYMONTH and BYMONTHDAY are accepted only
    // where they repeat it, as month 5 and day 8 do for a start on 8 May.
    if (plain && rule.freq == ICAL_YEARLY_RECURRENCE && interval == 1
        && NoByParts(rule, true, true, false)
        && (ArrayEmpty(rule.by_month) || ArrayIs(rule.by_month, start.month))
        && (ArrayEmpty(rule.by_month_day) || ArrayIs(rule.by_month_day, start.day))
        // Counted in leap years only: no fixed rule counts so.
        && !(start.month == 2 && start.day == 29 && rule.count > 0)) {
        ok = MapYearly(rule, start, first, durationSecs, durationDays);
    } else {
        QVector<icaltimetype> occurrences;
        bool cut = false;
        // At most one weekday is allowed, without a position and equal to that of the start;
        // "MO,WE" gives two days a week and becomes dated entries. Both libical calls number
        // Sunday as 1, so they can be compared directly.
        const bool weekly = plain && rule.freq == ICAL_WEEKLY_RECURRENCE && NoByParts(rule, false, false, true)
            && (ArrayEmpty(rule.by_day)
                || (rule.by_day[1] == ICAL_RECURRENCE_ARRAY_MAX
                    && icalrecurrencetype_day_position(rule.by_day[0]) == 0
                    && int(icalrecurrencetype_day_day_of_week(rule.by_day[0])) == icaltime_day_of_week(start)));
        // A weekly series is expanded as well, because MapWeekly accepts a rule only after
        // comparing it with the real days.
        if (!Expand(master, start, excluded, occurrences, cut))
            return false;
        if (cut)
            Skip(what, QStringLiteral("nach %1 Wiederholungen abgeschnitten").arg(Thousands(icslimit::MaxOccurrences)), true);
        // With overrides present the event goes on, as they may still give entries of their own.
        if (occurrences.isEmpty() && overrides.isEmpty()) {
            Skip(what, QStringLiteral("kein einziger Termin"));
            return true;
        }
        if (weekly) {
            const bool unbounded = rule.count <= 0 && icaltime_is_null_time(rule.until);
            ok = MapWeekly(occurrences, interval, start, durationSecs, durationDays, unbounded);
        } else {
            for (const icaltimetype &t : occurrences)
                if (!(ok = AddDated(t, durationSecs, durationDays)))
                    break;
        }
    }
    if (!ok)
        return false;

    // Instances that replace an occurrence: each a dated entry of its own.
    for (icalcomponent *o : overrides) {
        if (icalcomponent_get_status(o) == ICAL_STATUS_CANCELLED)
            continue;
        const icaltimetype s = icalcomponent_get_dtstart(o);
        if (icaltime_is_null_time(s) || !icaltime_is_valid_time(s))
            continue;
        const QString name = CleanName(icalcomponent_get_summary(o));
        if (!name.isEmpty())
            FName = name;
        qint64 secs = 0;
        int days = 1;
        const icaltimetype e = icalcomponent_get_dtend(o);
        if (!icaltime_is_null_time(e) && icaltime_is_valid_time(e)) {
            // An override that is too long is clamped to MaxExtent, whereas a master of that
            // length is skipped.
            if (s.is_date)
                days = int(std::clamp<qint64>(QDate(s.year, s.month, s.day).daysTo(QDate(e.year, e.month, e.day)), 1, MaxExtent));
            else if (!e.is_date)
                secs = std::clamp<qint64>(Seconds(e) - Seconds(s), 0, qint64(MaxExtent) * 86400);
        }
        if (!AddDated(s, secs, days))
            return false;
    }
    return true;
}

// A UID for an event without one, the same for the same summary and start.
QString MadeUid(icalcomponent *event)
{
    // The key must stay as it is, since the UIDs are stored with the rules. An event whose summary
    // or start has changed gets another UID and is added as new.
    QByteArray key = QByteArray(icalcomponent_get_summary(event) ? icalcomponent_get_summary(event) : "");
    // Copied at once into the key, as libical reuses the memory of the returned string.
    if (icalproperty *p = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY))
        key += '|' + QByteArray(icalproperty_as_ical_string(p));
    return QStringLiteral("tarnevik-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24));
}

}  // namespace

TIcsRead ReadIcsData(const QByteArray &bytes, const TIcsOptions &options)
{
    TIcsRead result;
    // Empties the lists, so that a refused file leaves no partial result. The message is put
    // together before it is assigned, which lets why refer to result.Error itself, as in the call
    // after the event loop.
    const auto refuse = [&result](const QString &why) {
        result.Error = QStringLiteral("Die Datei ist keine lesbare iCalendar-Datei. %1").arg(why);
        result.Rules.clear();
        result.Uids.clear();
        result.Skipped.clear();
        return result;
    };
    if (bytes.size() > icslimit::MaxBytes)
        return refuse(QStringLiteral("Sie ist größer als %1 MB.").arg(icslimit::MaxBytes / (1024 * 1024)));
    // libical takes a C string and would stop at the first null character, although CheckStructure
    // had judged all of the bytes.
    if (bytes.contains('\0'))
        return refuse(QStringLiteral("Sie enthält ein Nullzeichen und ist wohl keine Textdatei."));
    int lines = 0;
    int events = 0;
    if (const QString why = CheckStructure(bytes, lines, events); !why.isEmpty())
        return refuse(why);

    static std::once_flag setup;
    // The setting holds for the whole library and is made before the first parse; with fatal
    // errors libical could end the program over a faulty file.
    std::call_once(setup, [] { icalerror_set_errors_are_fatal(0); });
    TComponent root(icalparser_parse_string(bytes.constData()));
    if (!root)
        return refuse(QStringLiteral("libical konnte in %1 Zeilen keinen Kalender finden.").arg(Thousands(lines)));
    QVector<icalcomponent *> calendars;
    // Several calendars in one file come back below a root of another kind, so they are collected
    // as its children.
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT)
        calendars.push_back(root.get());
    else
        for (icalcomponent *c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(c);

    // The events by UID in file order: the master and the instances that override it.
    struct TGroup {
        icalcomponent *Master = nullptr;
        QVector<icalcomponent *> Overrides;
    };
    // Maps a UID to its place in groups. An index stays valid while groups grows, and the vector
    // keeps the file order, which the hash does not.
    QHash<QString, int> groupOf;
    QVector<QPair<QString, TGroup>> groups;
    for (icalcomponent *cal : calendars)
        for (icalcomponent *e = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); e;
             e = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
            const char *rawUid = icalcomponent_get_uid(e);
            QString uid = CleanName(rawUid);
            if (uid.isEmpty())
                uid = MadeUid(e);
            auto it = groupOf.find(uid);
            if (it == groupOf.end()) {
                it = groupOf.insert(uid, groups.size());
                groups.push_back({uid, TGroup{}});
            }
            TGroup &g = groups[*it].second;
            // An event without RECURRENCE-ID is a master. Of several with one UID the highest
            // SEQUENCE wins, and among equal ones the last in the file.
            if (icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY)) {
                g.Overrides.push_back(e);
            } else if (!g.Master || icalcomponent_get_sequence(e) >= icalcomponent_get_sequence(g.Master)) {
                // The same event twice: the later revision counts.
                g.Master = e;
            }
        }

    // Started after parsing, so the time allowed covers the events only.
    QElapsedTimer clock;
    clock.start();
    for (const auto &[uid, g] : groups) {
        TEventReader reader(options, result, clock);
        bool ok = true;
        if (g.Master) {
            ++result.Events;
            ok = reader.Read(g.Master, g.Overrides, uid);
        } else {
            // Only changed instances of an event not in the file: each stands alone.
            for (icalcomponent *o : g.Overrides) {
                ++result.Events;
                // A reader of its own gives each instance a fresh set of rules already made.
                TEventReader single(options, result, clock);
                if (!(ok = single.Read(o, {}, uid)))
                    break;
            }
        }
        if (!ok)
            return refuse(result.Error);
        // Also an event that is now cancelled or unreadable: what it brought before goes.
        result.Uids.push_back(uid);
    }
    return result;
}

TIcsRead ReadIcsFile(const QString &fileName, const TIcsOptions &options)
{
    QByteArray bytes;
    QString error;
    switch (files::ReadRegularFile(fileName, icslimit::MaxBytes, bytes, error)) {
    case files::rrRead:
        break;
    case files::rrMissing: {
        TIcsRead r;
        r.Error = QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(fileName);
        return r;
    }
    case files::rrFailed: {
        TIcsRead r;
        r.Error = error;
        return r;
    }
    }
    TIcsRead r = ReadIcsData(bytes, options);
    // Only errors found in the data get the file name in front; the failures above have returned
    // with their own texts.
    if (!r.Error.isEmpty())
        r.Error = QStringLiteral("„%1“: %2").arg(QFileInfo(fileName).fileName(), r.Error);
    return r;
}

TIcsImportCount ApplyIcsImport(THolidayCalendar &calendar, const TIcsRead &read)
{
    TIcsImportCount count;
    // After an error the calendar is left untouched and all counts are 0.
    if (!read.Error.isEmpty())
        return count;
    const QSet<QString> uids(read.Uids.begin(), read.Uids.end());
    QSet<QString> present;
    THolidayList list;
    list.reserve(calendar.HolidayCount() + read.Rules.size());
    for (const THoliday &h : calendar.Holidays()) {
        // A subscription's rules stay even when the UID matches. The user's earlier rules go as
        // soon as the event is in the file, even if it gives no rule this time.
        if (h.Feed.isEmpty() && !h.Uid.isEmpty() && uids.contains(h.Uid)) {
            present.insert(h.Uid);
            continue;
        }
        list.push_back(h);
    }
    list.append(read.Rules);
    QSet<QString> made;
    for (const THoliday &h : read.Rules)
        made.insert(h.Uid);
    count.Taken = int(made.size());
    count.Replaced = int(present.size());
    // intersect changes made, so Taken has to be read first. With made a, b, c and present b, d
    // this gives 3 taken, 2 replaced and 3 - 1 = 2 added.
    count.Added = count.Taken - int(made.intersect(present).size());
    // Assigned once as a whole, which means a single rebuild of the date table.
    calendar.AssignHolidayList(list);
    return count;
}

QString IcsImportReport(const TIcsRead &read, const TIcsImportCount &count)
{
    if (!read.Error.isEmpty())
        return read.Error + QStringLiteral("\nEs wurde nichts übernommen.");
    const auto events = [](int n) {
        return n == 1 ? QStringLiteral("1 Termin") : QStringLiteral("%1 Termine").arg(Thousands(n));
    };
    QString text = QStringLiteral("%1 übernommen (%2 Kalendereinträge): %3 neu, %4 ersetzt.")
                       .arg(events(count.Taken))
                       .arg(Thousands(read.Rules.size()))
                       .arg(Thousands(count.Added))
                       .arg(Thousands(count.Replaced));
    // Events that were cut off did bring entries, so they are listed below but not counted as
    // skipped.
    const int skipped = int(std::count_if(read.Skipped.begin(), read.Skipped.end(),
                                          [](const TIcsSkipped &s) { return !s.Cut; }));
    if (skipped > 0)
        text += QStringLiteral("\n%1 übersprungen.").arg(events(skipped));
    constexpr int Shown = 20;
    int shown = 0;
    for (const TIcsSkipped &s : read.Skipped) {
        // Of 25 notes 20 are shown, followed by a line for the other 5; with exactly 20 the loop
        // ends before this test.
        if (shown == Shown) {
            text += QStringLiteral("\n… und %1 weitere.").arg(Thousands(read.Skipped.size() - Shown));
            break;
        }
        text += QStringLiteral("\n„%1“: %2").arg(s.What, s.Reason);
        ++shown;
    }
    return text;
}
