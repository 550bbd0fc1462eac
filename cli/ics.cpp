#include "cli/ics.h"

#include "platform/germanlocale.h"
#include "platform/version.h"

#include <QCryptographicHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

struct TIcsEvent {
    int64_t First;  // whole days, inclusive
    int64_t Last;   // inclusive
    THoliday Rule;
};

QString GroupName(int view)
{
    switch (view) {
    case hvHoliday:
        return QStringLiteral("Feiertag");
    case hvOther:
        return QStringLiteral("Sonstiger Termin");
    default:
        return QStringLiteral("Privater Termin");
    }
}

QByteArray DateValue(int64_t day)
{
    return loc::FormatDateTime(QStringLiteral("yyyymmdd"), double(day)).toLatin1();
}

// The same rule gives the same identifier on every run, whatever its place in the list.
QByteArray Uid(const THoliday &h, int64_t first)
{
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(h.Name)
                            .arg(h.HView)
                            .arg(h.HType)
                            .arg(h.Day)
                            .arg(h.Mult)
                            .arg(h.Offset);
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    return DateValue(first) + '-' + hash + "@tarnevik";
}

// The entries of one year, chosen as the year list chooses them: every single day, a range
// and a weekly rule once, from the table row that covers the day where it is first listed.
QVector<TIcsEvent> YearEvents(THolidayCalendar &calendar, int year)
{
    calendar.ChangeYear(year);
    QVector<TIcsEvent> events;
    QSet<int> listedOnce;
    const int64_t yearFirst = dt::DaySerial(year, 1, 1);
    const int64_t yearLast = yearFirst + dt::DaysInYear(year) - 1;
    const int64_t minDay = dt::DaySerial(dt::MinYear, 1, 1);
    for (int64_t day = yearFirst; day <= yearLast; ++day) {
        for (int row = calendar.FindNextMatchingHoliday(double(day), 0, AllHolidayViews); row >= 0;
             row = calendar.FindNextMatchingHoliday(double(day), row + 1, AllHolidayViews)) {
            const int index = calendar.GetHolidayIndex(row);
            const THoliday h = calendar.Holiday(index);
            if (!h.Active || !InSet(ListedViews, h.HView))
                continue;
            if (h.Mult == 0 && h.HType != htWeek) {
                events.push_back({day, day, h});
                continue;
            }
            if (listedOnce.contains(index))
                continue;
            listedOnce.insert(index);
            const int64_t t = dt::WholeDays(calendar.Dates()[row].Date);
            if (h.HType == htWeek) {
                // Every occurrence in the rule's year, each with its following days.
                const int64_t step = int64_t(holiday_day::Period(h.Day)) * 7;
                const int64_t ruleYearLast = dt::DaySerial(dt::YearOf(double(t)), 12, 31);
                for (int64_t x = t; step > 0 && x <= ruleYearLast; x += step)
                    events.push_back({x, std::min(x + h.Mult, ruleYearLast), h});
            } else {
                const int64_t first = h.Mult > 0 ? t : t + h.Mult;
                events.push_back({std::max(first, minDay), first + std::abs(int64_t(h.Mult)), h});
            }
        }
    }
    return events;
}

void Line(QByteArray &out, const QByteArray &line)
{
    out += IcsFoldLine(line);
}

}  // namespace

QString IcsEscapeText(const QString &text)
{
    QString r;
    r.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' || c == u';' || c == u',') {
            r += u'\\';
            r += c;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            r += QStringLiteral("\\n");
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            if (c == u'\t')
                r += c;
        } else {
            r += c;
        }
    }
    return r;
}

QByteArray IcsFoldLine(const QByteArray &line)
{
    constexpr int Limit = 75;
    QByteArray out;
    int pos = 0;
    int room = Limit;
    while (line.size() - pos > room) {
        int cut = pos + room;
        // Back up to the start of a UTF-8 sequence.
        while (cut > pos && (uchar(line[cut]) & 0xC0) == 0x80)
            --cut;
        out += line.mid(pos, cut - pos);
        out += "\r\n ";
        pos = cut;
        room = Limit - 1;
    }
    out += line.mid(pos);
    out += "\r\n";
    return out;
}

QByteArray IcsCalendar(THolidayCalendar &calendar, int from, int to, const QDateTime &stamp)
{
    const int64_t maxDay = dt::DaySerial(dt::MaxYear, 12, 31);
    const QByteArray dtstamp = stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    QByteArray out;
    Line(out, "BEGIN:VCALENDAR");
    Line(out, "VERSION:2.0");
    Line(out, "PRODID:-//Tarnevik//Tarnevik " TARNEVIK_VERSION "//DE");
    Line(out, "CALSCALE:GREGORIAN");
    Line(out, "METHOD:PUBLISH");
    Line(out, "X-WR-CALNAME:Tarnevik");
    QSet<QByteArray> written;
    for (int year = from; year <= to; ++year) {
        for (const TIcsEvent &e : YearEvents(calendar, year)) {
            const QByteArray uid = Uid(e.Rule, e.First);
            const int64_t last = std::min(e.Last, maxDay);
            if (written.contains(uid))
                continue;
            written.insert(uid);
            Line(out, "BEGIN:VEVENT");
            Line(out, "UID:" + uid);
            Line(out, "DTSTAMP:" + dtstamp);
            Line(out, "DTSTART;VALUE=DATE:" + DateValue(e.First));
            // The last day of year 9999 has no following day to end on.
            if (last < maxDay)
                Line(out, "DTEND;VALUE=DATE:" + DateValue(last + 1));
            else
                Line(out, "DURATION:P" + QByteArray::number(qint64(last - e.First + 1)) + 'D');
            Line(out, "SUMMARY:" + IcsEscapeText(e.Rule.Name).toUtf8());
            Line(out, "CATEGORIES:" + IcsEscapeText(GroupName(e.Rule.HView)).toUtf8());
            Line(out, "TRANSP:TRANSPARENT");
            Line(out, "END:VEVENT");
        }
    }
    Line(out, "END:VCALENDAR");
    return out;
}
