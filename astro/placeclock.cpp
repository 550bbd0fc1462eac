#include "astro/placeclock.h"

#include "astro/yearevents.h"

#include <QDateTime>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace astro {

namespace {

constexpr double UnixEpoch = 25569.0;  // 1 January 1970 as a date-time

qint64 MSecsOf(TDateTime utc)
{
    return qint64(std::llround((utc - UnixEpoch) * dt::MSecsPerDay));
}

TDateTime DateTimeOf(qint64 msecs)
{
    return UnixEpoch + double(msecs) / dt::MSecsPerDay;
}

// The day summary looks the zone up several times a day; opening it by id each time would
// cost more than the lookups.
struct TZoneCache {
    QByteArray Id;
    QTimeZone Zone;
};

const QTimeZone &CachedZone(const QByteArray &id)
{
    thread_local TZoneCache cache;
    if (cache.Id != id || (id.isEmpty() && cache.Zone.isValid())) {
        cache.Zone = id.isEmpty() ? QTimeZone() : QTimeZone(id);
        cache.Id = id;
    }
    return cache.Zone;
}

int OffsetSecs(const QTimeZone &zone, qint64 msecs)
{
    return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC));
}

double LegacyOffset(const TPosInfo &pos, TDateTime utc)
{
    const TDateTime standard = utc + pos.TimeZone / 24.0;
    return pos.TimeZone + (pos.UseDaylightSaving && IsSummerTime(standard) ? 1 : 0);
}

}  // namespace

QTimeZone PlaceZone(const TPosInfo &PosInfo)
{
    return CachedZone(PosInfo.ZoneId);
}

bool HasPlaceZone(const TPosInfo &PosInfo)
{
    return !PosInfo.ZoneId.isEmpty() && CachedZone(PosInfo.ZoneId).isValid();
}

namespace {

// The offset holds from the moment last looked up to the zone's next transition: the days and
// the moon phases of a year ask in time order and mostly meet it there, without asking Qt.
struct TOffsetSpan {
    QByteArray Id;
    qint64 From = 0;
    qint64 To = 0;
    int Offset = 0;
};

int SpanOffset(const QByteArray &id, const QTimeZone &zone, qint64 msecs)
{
    thread_local TOffsetSpan span;
    if (span.Id == id && msecs >= span.From && msecs < span.To)
        return span.Offset;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    const QTimeZone::OffsetData next = zone.nextTransition(at);
    span.Id = id;
    span.From = msecs;
    span.To = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    span.Offset = zone.offsetFromUtc(at);
    return span.Offset;
}

}  // namespace

double ClockOffsetAt(const TPosInfo &PosInfo, TDateTime Utc)
{
    if (PosInfo.ZoneId.isEmpty())
        return LegacyOffset(PosInfo, Utc);
    const QTimeZone &zone = CachedZone(PosInfo.ZoneId);
    if (!zone.isValid())
        return LegacyOffset(PosInfo, Utc);
    return SpanOffset(PosInfo.ZoneId, zone, MSecsOf(Utc)) / 3600.0;
}

TDateTime LocalFromUtc(const TPosInfo &PosInfo, TDateTime Utc)
{
    return Utc + ClockOffsetAt(PosInfo, Utc) / 24;
}

TDayClock DayClockOf(const TPosInfo &PosInfo, TDateTime Date)
{
    const TDateTime day = dt::DateOf(Date);
    TDayClock c;
    if (!HasPlaceZone(PosInfo)) {
        c.Offset = DayZone(PosInfo, day);
        if (PosInfo.UseDaylightSaving) {
            const uint16_t year = uint16_t(dt::YearOf(day));
            c.Changes = day == dt::DateOf(SummerTimeChange(year, true)) || day == dt::DateOf(SummerTimeChange(year, false));
        }
        return c;
    }
    // First a moment before the day begins anywhere on this clock, so that the lookups after
    // it meet the same span; then local noon in UT, guessed from that offset and found once
    // more (no clock changes twice within half a day).
    double offset = ClockOffsetAt(PosInfo, day - (PosInfo.TimeZone + 3) / 24.0);
    offset = ClockOffsetAt(PosInfo, day + 0.5 - offset / 24);
    offset = ClockOffsetAt(PosInfo, day + 0.5 - offset / 24);
    c.Offset = offset;
    c.Changes = ClockOffsetAt(PosInfo, day - offset / 24) != offset || ClockOffsetAt(PosInfo, day + 1 - offset / 24) != offset;
    return c;
}

double WallHours(const TDayClock &Clock, const TPosInfo &PosInfo, TDateTime Date, double Hours)
{
    if (std::isnan(Hours) || !Clock.Changes)
        return Hours;
    if (!HasPlaceZone(PosInfo))
        return SummerTimeDayFix(Hours, PosInfo, Date);
    const TDateTime utc = dt::DateOf(Date) + (Hours - Clock.Offset) / 24;
    return Hours + ClockOffsetAt(PosInfo, utc) - Clock.Offset;
}

std::vector<TClockChange> SummerTimeChanges(const TPosInfo &PosInfo, int Year)
{
    std::vector<TClockChange> changes;
    if (Year < dt::MinYear || Year > dt::MaxYear)
        return changes;
    if (!HasPlaceZone(PosInfo)) {
        if (PosInfo.UseDaylightSaving)
            changes = {{SummerTimeChange(uint16_t(Year), true), true}, {SummerTimeChange(uint16_t(Year), false), false}};
        return changes;
    }
    const QTimeZone &zone = CachedZone(PosInfo.ZoneId);
    // A day either side, so that a change near midnight of New Year's Eve is met in local time.
    const qint64 from = MSecsOf(double(dt::DaySerial(Year, 1, 1)) - 1);
    const qint64 to = MSecsOf(double(dt::DaySerial(Year, 12, 31)) + 2);
    const QTimeZone::OffsetDataList list =
        zone.transitions(QDateTime::fromMSecsSinceEpoch(from, Qt::UTC), QDateTime::fromMSecsSinceEpoch(to, Qt::UTC));
    if (list.isEmpty())
        return changes;
    // The year's lowest offset is its winter time; a double summer time (Berlin 1945, 1947)
    // steps from summer to summer and is neither a start nor an end.
    int lowest = OffsetSecs(zone, from);
    for (const QTimeZone::OffsetData &t : list)
        lowest = std::min(lowest, t.offsetFromUtc);
    for (const QTimeZone::OffsetData &t : list) {
        const qint64 at = t.atUtc.toMSecsSinceEpoch();
        const int before = OffsetSecs(zone, at - 1);
        const bool start = before == lowest && t.offsetFromUtc > lowest;
        const bool end = before > lowest && t.offsetFromUtc == lowest;
        if (!start && !end)
            continue;
        const TDateTime local = DateTimeOf(at) + before / 86400.0;
        if (dt::YearOf(local) == Year)
            changes.push_back({local, start});
    }
    return changes;
}

bool SetPlaceZone(TPosInfo &PosInfo, const QByteArray &ZoneId)
{
    // An empty id would open UTC.
    const QTimeZone zone = ZoneId.isEmpty() ? QTimeZone() : QTimeZone(ZoneId);
    if (!zone.isValid())
        return false;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    PosInfo.ZoneId = ZoneId;
    PosInfo.TimeZone = std::clamp(zone.standardTimeOffset(now) / 3600, -12, 14);
    // Summer time in use these years, not once in the zone's history (Tokyo had it until 1951).
    const int year = now.date().year();
    const auto offset = [&](int month) {
        return zone.offsetFromUtc(QDateTime(QDate(year, month, 15), QTime(12, 0), Qt::UTC));
    };
    PosInfo.UseDaylightSaving = offset(1) != offset(7);
    return true;
}

QString TzDataDir()
{
    const QString dir = qEnvironmentVariable("TZDIR");
    return dir.isEmpty() ? QStringLiteral("/usr/share/zoneinfo") : dir;
}

namespace {

// "+4030-07400" or "+404251-0740023": degrees, minutes and maybe seconds of both.
bool ReadIsoCoordinates(const QByteArray &text, double &lat, double &lon)
{
    const qsizetype split = std::max(text.lastIndexOf('+'), text.lastIndexOf('-'));
    if (split <= 0)
        return false;
    const auto angle = [](const QByteArray &part, int degreeDigits, double &value) {
        const QByteArray digits = part.mid(1);
        if ((part[0] != '+' && part[0] != '-') || (digits.size() != degreeDigits + 2 && digits.size() != degreeDigits + 4))
            return false;
        for (char c : digits)
            if (c < '0' || c > '9')
                return false;
        value = digits.left(degreeDigits).toInt() + digits.mid(degreeDigits, 2).toInt() / 60.0
            + (digits.size() > degreeDigits + 2 ? digits.mid(degreeDigits + 2).toInt() / 3600.0 : 0);
        if (part[0] == '-')
            value = -value;
        return true;
    };
    return angle(text.left(split), 2, lat) && angle(text.mid(split), 3, lon);
}

bool FindInTab(const QString &file, const QByteArray &id, double &lat, double &lon)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 3 && fields[2] == id)
            return ReadIsoCoordinates(fields[1], lat, lon);
    }
    return false;
}

QByteArray LinkTarget(const QString &dir, const QByteArray &id)
{
    QFile f(dir + QStringLiteral("/tzdata.zi"));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (!line.startsWith("L "))
            continue;
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3 && fields[2] == id)
            return fields[1];
    }
    return QByteArray();
}

}  // namespace

bool PrincipalCityOf(const QByteArray &ZoneId, TZoneCity &City, const QString &TzDir)
{
    const QString dir = TzDir.isEmpty() ? TzDataDir() : TzDir;
    QByteArray id = ZoneId;
    for (int hop = 0; hop < 3 && !id.isEmpty(); ++hop) {
        double lat = 0, lon = 0;
        if (FindInTab(dir + QStringLiteral("/zone1970.tab"), id, lat, lon)
            || FindInTab(dir + QStringLiteral("/zone.tab"), id, lat, lon)) {
            const QByteArray city = id.mid(id.lastIndexOf('/') + 1);
            City.Name = QString::fromUtf8(city).replace(u'_', u' ');
            City.Latitude = lat;
            City.Longitude = lon;
            return true;
        }
        id = LinkTarget(dir, id);
    }
    return false;
}

}  // namespace astro
