/*
 * Turns the calendar's entries for a span of years into iCalendar objects. One pass walks the
 * years, filters by group and subscription and drops doubles; after sorting, a second pass writes
 * the objects. A rule's identity plus the first day decides both what is a double and what the
 * resource is called. The calendar passed in is moved through the years and stays on the last one.
 */
#include "publish/caldavresources.h"

#include "cli/ics.h"
#include "platform/version.h"

#include <QCryptographicHash>
#include <QSet>

#include <algorithm>

namespace {

// A shipped rule keeps its key through renames; the user's own rules are known by their name,
// so that changing a rule's group or extent updates its resources in place.
QByteArray Identity(const THoliday &h)
{
    // The prefixes keep a rule named "x" apart from a shipped rule whose key is "x".
    const QString id = h.Key.isEmpty() ? QStringLiteral("n:") + h.Name : QStringLiteral("k:") + h.Key;
    return QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
}

struct TEvent {
    int64_t First;
    int64_t Last;
    THoliday Rule;
};

}  // namespace

QVector<TCalDavResource> BuildCalDavResources(THolidayCalendar &calendar, int from, int to, THolidayViews groups,
                                              bool subscriptions, const QDateTime &stamp)
{
    const int64_t minDay = dt::DaySerial(dt::MinYear, 1, 1);
    const int64_t maxDay = dt::DaySerial(dt::MaxYear, 12, 31);
    from = std::max(from, int(dt::MinYear));
    to = std::min(to, int(dt::MaxYear));
    QVector<TEvent> events;
    QSet<QByteArray> seen;
    // Subscribed entries come whatever their group, so their groups are visited too; the callback
    // then drops the other rules of those added groups.
    THolidayViews visited = groups;
    if (subscriptions)
        for (const THoliday &h : calendar.Holidays())
            if (!h.Feed.isEmpty())
                visited |= SetOf(h.HView);
    for (int year = from; year <= to; ++year) {
        calendar.ChangeYear(year);
        calendar.Days().VisitYearEntries(visited, [&](const TDayEntry &e) {
            if (e.Rule->Feed.isEmpty() ? !InSet(groups, e.Rule->HView) : !subscriptions)
                return true;
            const int64_t first = std::max(e.First, minDay);
            // An entry from 30 December to 2 January is met in both years with the same first day,
            // so the second meeting is dropped. Two keyless rules with one name and one first day
            // fall together here as well.
            const QByteArray key = IcsDateValue(first) + Identity(*e.Rule);
            if (!seen.contains(key)) {
                seen.insert(key);
                events.push_back({first, std::min(e.Last, maxDay), *e.Rule});
            }
            return true;
        });
    }
    std::stable_sort(events.begin(), events.end(), [](const TEvent &a, const TEvent &b) { return a.First < b.First; });

    const QByteArray dtstamp = "DTSTAMP:" + stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    QVector<TCalDavResource> resources;
    resources.reserve(events.size());
    for (const TEvent &e : events) {
        TCalDavResource r;
        const QByteArray id = IcsDateValue(e.First) + '-' + Identity(e.Rule);
        r.Name = QStringLiteral("tarnevik-%1.ics").arg(QString::fromLatin1(id));
        r.Uid = id + "@tarnevik";
        QByteArray content;
        const auto line = [&content](const QByteArray &text) { content += IcsFoldLine(text); };
        line("UID:" + r.Uid);
        // DTEND is the day after the last one: an event from 24 to 26 December ends on the 27th.
        line("DTSTART;VALUE=DATE:" + IcsDateValue(e.First));
        // The last day of year 9999 has no following day to end on.
        if (e.Last < maxDay)
            line("DTEND;VALUE=DATE:" + IcsDateValue(e.Last + 1));
        else
            line("DURATION:P" + QByteArray::number(qint64(e.Last - e.First + 1)) + 'D');
        line("SUMMARY:" + IcsEscapeText(TDateTable::ShownName(e.Rule)).toUtf8());
        line("CATEGORIES:" + IcsEscapeText(HolidayViewCaption(e.Rule.HView)).toUtf8());
        line("TRANSP:TRANSPARENT");
        // DTSTAMP and the PRODID with the program's version stay out of the hash; otherwise a
        // later run or an update would make unchanged entries look changed.
        r.Hash = QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex();
        r.Body = IcsFoldLine("BEGIN:VCALENDAR") + IcsFoldLine("VERSION:2.0")
            + IcsFoldLine("PRODID:-//Tarnevik//Tarnevik " TARNEVIK_VERSION "//DE") + IcsFoldLine("CALSCALE:GREGORIAN")
            + IcsFoldLine("BEGIN:VEVENT") + IcsFoldLine(dtstamp) + content + IcsFoldLine("END:VEVENT")
            + IcsFoldLine("END:VCALENDAR");
        resources.push_back(std::move(r));
    }
    return resources;
}
