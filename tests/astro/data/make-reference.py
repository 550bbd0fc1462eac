#!/usr/bin/python3
"""Writes reference.txt, the astronomy reference table of the tests, from PyEphem.

Run from anywhere with Debian's python3-ephem installed:
    /usr/bin/python3 tests/astro/data/make-reference.py > tests/astro/data/reference.txt

Every time in the table is rounded to the second. Lines:
    season YEAR INDEX YYYY-MM-DD HH:MM:SS     zone +1 standard time; INDEX 0 spring ... 3 winter
    farseason YEAR INDEX YYYY-MM-DD HH:MM:SS  UT, for years far from ours
    phase INDEX YYYY-MM-DD HH:MM:SS           zone +1 standard time; INDEX 0 new, 2 first quarter,
                                              4 full, 6 last quarter
    place NAME LAT LON ZONE                   degrees, east positive; zone in hours
    moon NAME YYYY-MM-DD GRAZE RISES SETS TRANSITS
                                              local standard time of the place: RISES, SETS
                                              and TRANSITS (upper culminations) are
                                              comma-separated HH:MM:SS lists or "-";
                                              GRAZE is 1 when the moon's highest or lowest
                                              point of the day lies within 8 degrees of the
                                              horizon
    sun LAT LON ZONE YYYY-MM-DD RISE TRANSIT SET  the sun's rise, transit and set (upper limb,
                                              as for the moon) on a few days, local time of
                                              ZONE, HH:MM:SS
"""

import datetime
import math

import ephem

SEASON_ZONE = 1
FIRST_YEAR, LAST_YEAR = 1900, 2100
# The moon's upper limb on the horizon with 34' of refraction and no refraction model of
# ephem's own: the same altitude as the program's rise and set of the moon.
HORIZON = math.radians(-34 / 60)
GRAZE = math.radians(8)
STEP = 10 / 1440  # days between altitude samples
EPHEM_EPOCH = datetime.datetime(1899, 12, 31, 12)  # ephem's day 0, UT

PLACES = [
    # name, latitude, longitude, zone, years
    ("Tromsoe", 69.65, 18.96, 1, [2025]),
    ("Reykjavik", 64.15, -21.94, 0, [2025]),
    ("Anchorage", 61.22, -149.90, -9, [2024, 2025]),
    ("Ushuaia", -54.80, -68.30, -3, [2024, 2025]),
    ("Flensburg", 54.78, 9.43, 1, [2024, 2025]),
    ("Berlin", 52.52, 13.40, 1, [2024]),
]


def local_text(d, zone):
    """An ephem date (UT) as local date and time of the zone, rounded to the second."""
    # From the day count rather than ephem's own calendar, which is Julian before 1582: the
    # program's dates are proleptic Gregorian.
    seconds = round((float(d) + zone / 24) * 86400)
    t = EPHEM_EPOCH + datetime.timedelta(seconds=seconds)
    return "%04d-%02d-%02d %02d:%02d:%02d" % (t.year, t.month, t.day, t.hour, t.minute, t.second)


def gregorian(year, month, day):
    """0h UT of a proleptic Gregorian date as an ephem date."""
    return ephem.Date((datetime.datetime(year, month, day) - EPHEM_EPOCH).total_seconds() / 86400)


def clock_text(d, zone):
    return local_text(d, zone).split()[1]


def seasons():
    finders = [ephem.next_vernal_equinox, ephem.next_summer_solstice,
               ephem.next_autumnal_equinox, ephem.next_winter_solstice]
    for year in range(FIRST_YEAR, LAST_YEAR + 1):
        for i, find in enumerate(finders):
            print("season %d %d %s" % (year, i, local_text(find(gregorian(year, 1, 1)), SEASON_ZONE)))
    for year in (15, 2024, 8000, 9000, 9999):
        for i, find in enumerate(finders):
            d = find(gregorian(year, 1, 1))
            print("farseason %d %d %s" % (year, i, local_text(d, 0)))


def phases():
    finders = [(0, ephem.next_new_moon), (2, ephem.next_first_quarter_moon),
               (4, ephem.next_full_moon), (6, ephem.next_last_quarter_moon)]
    start = gregorian(FIRST_YEAR, 1, 1) - SEASON_ZONE * ephem.hour
    end = gregorian(LAST_YEAR + 1, 1, 1) - SEASON_ZONE * ephem.hour
    events = []
    for index, find in finders:
        d = find(start)
        while d < end:
            events.append((d, index))
            d = find(d + ephem.hour)
    for d, index in sorted(events):
        print("phase %d %s" % (index, local_text(d, SEASON_ZONE)))


def moon_days(name, lat, lon, zone, years):
    obs = ephem.Observer()
    obs.lat = str(lat)
    obs.lon = str(lon)
    obs.elevation = 0
    obs.pressure = 0  # no refraction: the 34' are in HORIZON
    moon = ephem.Moon()

    def limb(d):
        obs.date = d
        moon.compute(obs)
        return float(moon.alt) + float(moon.radius) - HORIZON

    def root(a, fa, b):
        for _ in range(40):
            m = (a + b) / 2
            fm = limb(m)
            if (fm > 0) == (fa > 0):
                a, fa = m, fm
            else:
                b = m
        return (a + b) / 2

    print("place %s %.2f %.2f %d" % (name, lat, lon, zone))
    for year in years:
        day = datetime.date(year, 1, 1)
        while day.year == year:
            begin = gregorian(day.year, day.month, day.day) - zone * ephem.hour
            n = round(1 / STEP)
            times = [begin + k * STEP for k in range(n + 1)]
            values = [limb(t) for t in times]
            rises, sets = [], []
            for k in range(n):
                if (values[k] > 0) != (values[k + 1] > 0):
                    t = root(times[k], values[k], times[k + 1])
                    (rises if values[k + 1] > 0 else sets).append(clock_text(t, zone))
            low, high = min(values) + HORIZON, max(values) + HORIZON
            graze = int(abs(low) < GRAZE or abs(high) < GRAZE)
            transits = []
            t = obs.next_transit(moon, start=begin)
            while t < begin + 1:
                transits.append(clock_text(t, zone))
                t = obs.next_transit(moon, start=t + ephem.hour)
            print("moon %s %s %d %s %s %s" % (name, day.isoformat(), graze, ",".join(rises) or "-",
                                              ",".join(sets) or "-", ",".join(transits) or "-"))
            day += datetime.timedelta(days=1)


SUN_DAYS = [
    # latitude, longitude, zone, date
    (52.52, 13.40, 2, (2024, 6, 21)),
    (52.52, 13.40, 1, (2024, 12, 21)),
    (50.0, 13.40, 2, (2024, 6, 21)),
    (34.05, -118.25, -8, (2024, 8, 15)),
    (61.22, -149.90, -9, (2024, 9, 15)),
]


def sun_days():
    sun = ephem.Sun()
    for lat, lon, zone, (y, m, d) in SUN_DAYS:
        obs = ephem.Observer()
        obs.lat, obs.lon, obs.elevation, obs.pressure = str(lat), str(lon), 0, 0
        obs.horizon = "-0:34"
        begin = gregorian(y, m, d) - zone * ephem.hour
        times = [obs.next_rising(sun, start=begin), obs.next_transit(sun, start=begin),
                 obs.next_setting(sun, start=begin)]
        print("sun %.2f %.2f %d %04d-%02d-%02d %s" % (lat, lon, zone, y, m, d,
                                                      " ".join(clock_text(t, zone) for t in times)))


def main():
    print("# Astronomy reference table of the tests, written by make-reference.py from PyEphem %s." % ephem.__version__)
    print("# Do not edit: run the script again.")
    seasons()
    phases()
    sun_days()
    for place in PLACES:
        moon_days(*place)


main()
