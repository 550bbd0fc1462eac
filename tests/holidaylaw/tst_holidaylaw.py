#!/usr/bin/env python3
"""`tarnevik-cli termine YEAR --land XX` for all 16 states, 1990-2100, against Debian's
python3-holidays (holidays.DE with prov=XX).

Where the shipped data follows the state laws and the source does not, the difference is listed
in KNOWN below with its reason; every other difference fails the test, and so does a listed one
that no longer occurs (so the list cannot go stale)."""

import concurrent.futures
import datetime
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import holidays

BIN = os.path.join(os.environ["TARNEVIK_BIN_DIR"], "tarnevik-cli")
RESOURCES = os.path.join(os.environ["TARNEVIK_SOURCE_DIR"], "resources")
SHIPPED = os.path.join(RESOURCES, "Holidays.ini")
STATES = ["BW", "BY", "BE", "BB", "HB", "HH", "HE", "MV", "NI", "NW", "RP", "SL", "SN", "ST", "SH", "TH"]
YEARS = range(1990, 2101)
UNITY = datetime.date(1990, 10, 3)

# (state, date) -> why. "ours" = a holiday of the shipped data that the source lacks, "source" =
# the reverse.
KNOWN = {}


def known(states, years, month, day, side, why):
    for s in states:
        for y in years:
            KNOWN[(s, datetime.date(y, month, day))] = (side, why)


# Bavaria's holiday act makes 15 August a holiday in the communities with a mainly Catholic
# population (Art. 1 Abs. 1 Nr. 2 FTG), where most Bavarians live; choosing Bayern switches the
# local rule on, as the source counts it for the state.
# Sachsen-Anhalt added 6 January in its act of 1992, first kept in 1993; the source has it from
# 1991 on.
known(["ST"], [1991, 1992], 1, 6, "source", "Heilige Drei Könige: in Sachsen-Anhalt erst ab 1993")
# Changes after the source's release (0.10.1, 2020): Mecklenburg-Vorpommern's Frauentag since
# 2023, Berlin's one-off 8 May 2025.
known(["MV"], range(2023, 2101), 3, 8, "ours", "Internationaler Frauentag: in MV seit 2023")
known(["BE"], [2025], 5, 8, "ours", "Tag der Befreiung 2025: Berliner Gesetz nach der Quelle")


def shown(name):
    """The name as the program shows it: without a trailing list of state codes."""
    return re.sub(r" \((?:[A-Z]{2}(?:, )?)+\)$", "", name)


def holiday_names(path=SHIPPED):
    """The shown names of a rule file's rules of the group "Feiertag" (View=1)."""
    names, name, view = set(), None, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                if name is not None and view == "1":
                    names.add(shown(name))
                name, view = None, None
            elif line.startswith("Name="):
                name = line[5:]
            elif line.startswith("View="):
                view = line[5:]
    if name is not None and view == "1":
        names.add(shown(name))
    return names


class HolidayLawTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="tarnevik-law-")
        self.addCleanup(shutil.rmtree, self.home)
        # A new user: no program INI file, the shipped rules.
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"))
        self.names = holiday_names()

    def ours(self, state, year, names=None, options=None):
        p = subprocess.run([BIN, "termine", str(year)] + (options or ["--land", state]), capture_output=True,
                           env=self.env, timeout=120)
        self.assertEqual(p.returncode, 0, p.stderr.decode())
        days = set()
        for line in p.stdout.decode("utf-8").splitlines():
            name, when = line.rsplit(":  ", 1)
            if name not in (names or self.names):
                continue
            m = re.fullmatch(r"(\d+)\.(\d+)\.", when)
            self.assertIsNotNone(m, line)
            days.add(datetime.date(year, int(m[2]), int(m[1])))
        return days

    def test_every_state_and_year(self):
        jobs = [(s, y) for s in STATES for y in YEARS]
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = dict(zip(jobs, pool.map(lambda j: self.ours(*j), jobs)))
        unexplained, seen = [], set()
        for (state, year), ours in results.items():
            source = set(holidays.DE(prov=state, years=year).keys())
            if year == 1990:
                # The source lists nothing before unity.
                ours = {d for d in ours if d >= UNITY}
            for day in sorted(ours ^ source):
                side = "ours" if day in ours else "source"
                k = KNOWN.get((state, day))
                if k and k[0] == side:
                    seen.add((state, day))
                else:
                    unexplained.append(f"{state} {day}: nur {'Tarnevik' if side == 'ours' else 'python3-holidays'}")
        self.assertEqual(unexplained, [], "\n".join(unexplained[:60]))
        self.assertEqual(sorted(set(KNOWN) - seen), [], "erklärte Abweichungen, die nicht mehr auftreten")

    def test_austria_imported(self):
        """The Austrian rule file as a user's rules against holidays.AT, 2026-2030."""
        austria = os.path.join(RESOURCES, "Feiertage Österreich.trv")
        with open(austria, encoding="utf-8") as f:
            rules = f.read()
        shipped_version = re.search(r"^DataVersion=(\d+)", open(SHIPPED, encoding="utf-8").read(), re.M)[1]
        # Marked as merged with the shipped data already, so that only the imported rules count.
        ini = os.path.join(self.home, "austria.ini")
        with open(ini, "w", encoding="utf-8") as f:
            f.write(rules.replace("[Holidays]\n", "[Holidays]\nDataVersion=%s\n" % shipped_version, 1))
        names = holiday_names(austria)
        for year in range(2026, 2031):
            with self.subTest(year=year):
                ours = self.ours(None, year, names, ["--ini", ini])
                source = set(holidays.AT(years=year).keys())
                # The Feiertagsruhegesetz lists Easter and Whit Sunday; the source leaves out Sundays.
                sundays = {d for d in ours - source if d.weekday() == 6}
                self.assertEqual(len(sundays), 2)
                self.assertEqual(ours - sundays, source)


if __name__ == "__main__":
    unittest.main(verbosity=2)
