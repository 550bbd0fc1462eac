#!/usr/bin/python3
"""Writes zone-reference.txt, the reference of the place clock tests, from PyEphem and zoneinfo.

Run from anywhere with Debian's python3-ephem and tzdata installed:
    /usr/bin/python3 tests/astro/data/make-zone-reference.py > tests/astro/data/zone-reference.txt

Every time is the wall clock of the place's IANA zone as Python's zoneinfo reads it from the
system's tzdata, with every summer time of the zone's history. Lines:
    place NAME LAT LON ZONE YEAR          degrees, east positive; the lines below belong to it
    sun YYYY-MM-DD RISES SETS             the sun's upper limb 34' below the horizon (pressure 0):
                                          comma-separated HH:MM:SS lists (a day at 64° N in June
                                          may have two sets, just after midnight and just before
                                          the next), "-" when the local day has none
    season INDEX YYYY-MM-DD               local day of the season start, 0 spring ... 3 winter
    phase INDEX YYYY-MM-DD                local day of a principal moon phase, 0 new, 2 first
                                          quarter, 4 full, 6 last quarter, in time order
"""

import datetime
import zoneinfo

import ephem

PLACES = [
    ("Berlin", 52.52, 13.40, "Europe/Berlin", [1947, 1979, 1980, 1995, 1996, 2026]),
    ("NewYork", 40.714, -74.006, "America/New_York", [2027]),
    ("Sydney", -33.868, 151.207, "Australia/Sydney", [2027]),
    ("Reykjavik", 64.135, -21.895, "Atlantic/Reykjavik", [2027]),
    ("Tokyo", 35.69, 139.692, "Asia/Tokyo", [2027]),
    ("London", 51.509, -0.126, "Europe/London", [2027]),
]
UTC = datetime.timezone.utc


def to_ephem(moment):
    return ephem.Date(moment.astimezone(UTC).replace(tzinfo=None))


def local(date, zone):
    return ephem.Date(date).datetime().replace(tzinfo=UTC).astimezone(zone)


def day_events(observer, sun, start, end, rising):
    events = []
    observer.date = to_ephem(start)
    while True:
        try:
            t = observer.next_rising(sun) if rising else observer.next_setting(sun)
        except (ephem.AlwaysUpError, ephem.NeverUpError):
            return events
        if t >= to_ephem(end):
            return events
        events.append(t)
        observer.date = ephem.Date(t + 1 / 1440)


def main():
    for name, lat, lon, zone_id, years in PLACES:
        zone = zoneinfo.ZoneInfo(zone_id)
        for year in years:
            print(f"place {name} {lat} {lon} {zone_id} {year}")
            observer = ephem.Observer()
            observer.lat, observer.lon = str(lat), str(lon)
            observer.pressure = 0
            observer.horizon = "-0:34"
            sun = ephem.Sun()
            day = datetime.date(year, 1, 1)
            while day.year == year:
                start = datetime.datetime.combine(day, datetime.time(), zone)
                end = datetime.datetime.combine(day + datetime.timedelta(days=1), datetime.time(), zone)
                texts = []
                for rising in (True, False):
                    events = day_events(observer, sun, start, end, rising)
                    texts.append(",".join(local(t, zone).strftime("%H:%M:%S") for t in events) or "-")
                print(f"sun {day.isoformat()} {texts[0]} {texts[1]}")
                day += datetime.timedelta(days=1)
            first = to_ephem(datetime.datetime(year, 1, 1, tzinfo=zone))
            for index, find in enumerate((ephem.next_vernal_equinox, ephem.next_summer_solstice,
                                          ephem.next_autumnal_equinox, ephem.next_winter_solstice)):
                print(f"season {index} {local(find(first), zone).date().isoformat()}")
            phases = []
            for index, find in ((0, ephem.next_new_moon), (2, ephem.next_first_quarter_moon),
                                (4, ephem.next_full_moon), (6, ephem.next_last_quarter_moon)):
                t = find(ephem.Date(first - 40))
                while local(t, zone).year <= year:
                    if local(t, zone).year == year:
                        phases.append((t, index))
                    t = find(ephem.Date(t + 1))
            for t, index in sorted(phases):
                print(f"phase {index} {local(t, zone).date().isoformat()}")


if __name__ == "__main__":
    main()
