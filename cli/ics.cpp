#include "cli/ics.h"

#include "platform/germanlocale.h"
#include "platform/version.h"

#include <QCryptographicHash>
#include <QHash>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

struct TIcsEvent {
    int64_t First;  // whole days, inclusive
    int64_t Last;   // inclusive
    THoliday Rule;
};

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
    return IcsDateValue(first) + '-' + hash + "@tarnevik";
}

// The entries of one year, chosen as the year list chooses them: every single day, a range
// once, and every repetition of a weekly rule in its year, in the order of the year list.
QVector<TIcsEvent> YearEvents(THolidayCalendar &calendar, int year)
{
    calendar.ChangeYear(year);
    struct TFound {
        TIcsEvent Event;
        int64_t Listed;
        int Row;
    };
    QVector<TFound> found;
    QHash<int, int> rangeAt;  // rule index -> its range's place in found
    const int64_t yearFirst = dt::DaySerial(calendar.Year(), 1, 1);
    const int64_t minDay = dt::DaySerial(dt::MinYear, 1, 1);
    calendar.Days().VisitYearEntries(ListedViews, [&](const TDayEntry &e) {
        const THoliday &h = *e.Rule;
        const TFound f{{std::max(e.First, minDay), e.Last, h}, std::max(e.First, yearFirst), e.Row};
        if (h.HType != htWeek && h.Mult != 0) {
            // A range that two rows bring into the year comes once, where the list shows it.
            const int index = calendar.Days().Dates()[e.Row].Index;
            if (const auto it = rangeAt.constFind(index); it != rangeAt.constEnd()) {
                if (f.Listed < found[*it].Listed)
                    found[*it] = f;
                return true;
            }
            rangeAt.insert(index, found.size());
        }
        found.push_back(f);
        return true;
    });
    std::stable_sort(found.begin(), found.end(), [](const TFound &a, const TFound &b) {
        return a.Listed != b.Listed ? a.Listed < b.Listed : a.Row < b.Row;
    });
    QVector<TIcsEvent> events;
    events.reserve(found.size());
    for (const TFound &f : found)
        events.push_back(f.Event);
    return events;
}

}  // namespace

QByteArray IcsDateValue(int64_t day)
{
    return loc::FormatDateTime(QStringLiteral("yyyymmdd"), double(day)).toLatin1();
}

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

void WriteIcsCalendar(QTextStream &out, THolidayCalendar &calendar, int from, int to, const QDateTime &stamp)
{
    const int64_t maxDay = dt::DaySerial(dt::MaxYear, 12, 31);
    const QByteArray dtstamp = stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    // UTF-8 back and forth leaves the bytes and the CRLF line ends as they are.
    const auto line = [&out](const QByteArray &text) { out << QString::fromUtf8(IcsFoldLine(text)); };
    line("BEGIN:VCALENDAR");
    line("VERSION:2.0");
    line("PRODID:-//Tarnevik//Tarnevik " TARNEVIK_VERSION "//DE");
    line("CALSCALE:GREGORIAN");
    line("X-WR-CALNAME:Tarnevik");
    // Identifier -> last day of the events written. A year lists only events that reach into
    // it, so those that ended before it can never come again: forgetting them keeps the memory
    // to about one year's events, however many years are written.
    QHash<QByteArray, int64_t> written;
    for (int year = from; year <= to; ++year) {
        const int64_t yearFirst = dt::DaySerial(year, 1, 1);
        written.removeIf([yearFirst](const QHash<QByteArray, int64_t>::iterator it) { return it.value() < yearFirst; });
        for (const TIcsEvent &e : YearEvents(calendar, year)) {
            const QByteArray uid = Uid(e.Rule, e.First);
            const int64_t last = std::min(e.Last, maxDay);
            if (written.contains(uid))
                continue;
            written.insert(uid, e.Last);
            line("BEGIN:VEVENT");
            line("UID:" + uid);
            line("DTSTAMP:" + dtstamp);
            line("DTSTART;VALUE=DATE:" + IcsDateValue(e.First));
            // The last day of year 9999 has no following day to end on.
            if (last < maxDay)
                line("DTEND;VALUE=DATE:" + IcsDateValue(last + 1));
            else
                line("DURATION:P" + QByteArray::number(qint64(last - e.First + 1)) + 'D');
            line("SUMMARY:" + IcsEscapeText(TDateTable::ShownName(e.Rule)).toUtf8());
            line("CATEGORIES:" + IcsEscapeText(HolidayViewCaption(e.Rule.HView)).toUtf8());
            line("TRANSP:TRANSPARENT");
            line("END:VEVENT");
        }
    }
    line("END:VCALENDAR");
}
