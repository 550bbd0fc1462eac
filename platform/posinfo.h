#pragma once

// The observer's location, shared by the astronomy and the calendar.

#include <QByteArray>
#include <QString>
#include <cstdint>

struct TPosInfo {
    QString LocName;                // may be empty
    double Latitude = 50.0;         // degrees, north positive
    double Longitude = 15.0;        // degrees, east positive
    int32_t TimeZone = 1;           // hours east of UTC
    bool UseDaylightSaving = false; // European summer time applies at the place
    // The IANA zone of the place's clock ("Europe/Berlin"). When set, it alone gives the
    // offsets of every date; TimeZone and UseDaylightSaving are then only kept in line for
    // older readers. Empty: TimeZone and UseDaylightSaving as they are.
    QByteArray ZoneId{};
};
