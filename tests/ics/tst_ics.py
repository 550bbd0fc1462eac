#!/usr/bin/env python3
"""tarnevik-cli ics read back by a real iCalendar parser and checked against `termine`."""

import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import icalendar

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import yearlist  # noqa: E402

BIN = os.path.join(os.environ["TARNEVIK_BIN_DIR"], "tarnevik-cli")
ICALCHECK = os.environ["TARNEVIK_ICALCHECK"]
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")


class IcsTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="tarnevik-ics-")
        self.addCleanup(shutil.rmtree, self.home)
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        TZ="UTC", LC_ALL="C.UTF-8")
        self.env.pop("SOURCE_DATE_EPOCH", None)

    def run_cli(self, *args, env=None):
        return subprocess.run([BIN, *args], capture_output=True, env=env or self.env, timeout=120)

    def cli_ok(self, *args, env=None):
        p = self.run_cli(*args, env=env)
        self.assertEqual(p.returncode, 0, p.stderr.decode())
        return p.stdout

    def expected_from_termine(self, year, *options):
        """(name, first day, last day inclusive, group unknown) from the year list's texts."""
        return yearlist.entries(self.cli_ok("termine", str(year), *options).decode("utf-8"), year)

    def parse(self, raw):
        # Wire format first: CRLF everywhere, no line over 75 octets, no split UTF-8 sequence.
        self.assertTrue(raw.endswith(b"\r\n"))
        lines = raw.split(b"\r\n")[:-1]
        for line in lines:
            self.assertNotIn(b"\n", line)
            self.assertLessEqual(len(line), 75, line)
            line.decode("utf-8")  # raises on a cut sequence
        # A file kept on a CalDAV server may not carry METHOD (RFC 4791), and METHOD:PUBLISH
        # would need an ORGANIZER in every event (RFC 5546).
        self.assertFalse([line for line in lines if line.upper().startswith(b"METHOD")])
        libical_count = self.libical_check(raw)
        cal = icalendar.Calendar.from_ical(raw)
        self.assertEqual(str(cal["VERSION"]), "2.0")
        self.assertTrue(str(cal["PRODID"]))
        events = []
        for ev in cal.walk("VEVENT"):
            start = ev.decoded("DTSTART")
            # The last day of year 9999 has no following day: a duration stands for the end.
            one = datetime.timedelta(days=1)
            last = ev.decoded("DTEND") - one if "DTEND" in ev else start + (ev.decoded("DURATION") - one)
            self.assertIsInstance(start, datetime.date)
            self.assertNotIsInstance(start, datetime.datetime)  # all-day
            self.assertGreaterEqual(last, start)
            self.assertIsNotNone(ev.get("DTSTAMP"))
            cats = ev.get("CATEGORIES").cats
            events.append({"name": str(ev["SUMMARY"]), "first": start, "last": last,
                           "uid": str(ev["UID"]), "cats": [str(c) for c in cats]})
        self.assertEqual(len(events), libical_count)
        return events

    def libical_check(self, raw):
        """libical reads the file and finds nothing against RFC 5545/5546; its event count."""
        path = os.path.join(self.home, "export.ics")
        with open(path, "wb") as f:
            f.write(raw)
        p = subprocess.run([ICALCHECK, path], capture_output=True, timeout=120)
        self.assertEqual(p.returncode, 0, p.stderr.decode(errors="replace"))
        return int(p.stdout)

    def test_libical_check_finds_faults(self):
        # The checker itself: the faults an export could have are reported, a clean file is not.
        good = self.cli_ok("ics", "2026")
        head, body = good.split(b"BEGIN:VEVENT", 1)
        cases = {
            "METHOD without ORGANIZER": head + b"METHOD:PUBLISH\r\nBEGIN:VEVENT" + body,
            "TRANSP twice": good.replace(b"TRANSP:TRANSPARENT\r\n", b"TRANSP:TRANSPARENT\r\nTRANSP:OPAQUE\r\n", 1),
            "broken date": good.replace(b"DTSTART;VALUE=DATE:2026", b"DTSTART;VALUE=DATE:x026", 1),
        }
        for name, raw in cases.items():
            with self.subTest(name):
                path = os.path.join(self.home, "bad.ics")
                with open(path, "wb") as f:
                    f.write(raw)
                p = subprocess.run([ICALCHECK, path], capture_output=True, timeout=60)
                self.assertEqual(p.returncode, 1, p.stderr)
                self.assertTrue(p.stderr)
        self.assertGreater(self.libical_check(good), 5)

    def check_against_termine(self, year, *options):
        events = self.parse(self.cli_ok("ics", str(year), *options))
        got = sorted((e["name"], e["first"], e["last"]) for e in events)
        self.assertEqual(got, self.expected_from_termine(year, *options))
        uids = [e["uid"] for e in events]
        self.assertEqual(len(uids), len(set(uids)))
        return events

    def bavarian_rules(self):
        """The shipped rules as a user's file with Bavaria's holidays on, the other states' off."""
        with open(os.path.join(os.environ["TARNEVIK_BIN_DIR"], "Holidays.ini"), encoding="utf-8") as f:
            shipped = f.read()
        out = []
        name = ""
        for line in shipped.splitlines():
            if line.lower().startswith("name="):
                name = line[5:]
            if line.lower().startswith("active="):
                m = re.search(r"\(([A-Z]{2}(?:, [A-Z]{2})*)\)$", name)
                if m:
                    line = "Active=%d" % ("BY" in m[1].split(", "))
                elif name == "Mariä Himmelfahrt (Orte in BY)":
                    line = "Active=1"  # kept by most Bavarian communities; the state chooser checks it
            out.append(line)
        path = os.path.join(self.home, "bayern.ini")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(out) + "\n")
        return path

    def test_2026_bavaria(self):
        events = self.parse(self.cli_ok("ics", "2026", "--land", "BY"))
        got = sorted((e["name"], e["first"], e["last"]) for e in events)
        self.assertEqual(got, self.expected_from_termine(2026, "--ini", self.bavarian_rules()))
        self.assertEqual(got, self.expected_from_termine(2026, "--land", "BY"))
        by_name = {e["name"]: e for e in events}
        self.assertEqual(by_name["Neujahr"]["first"], datetime.date(2026, 1, 1))
        self.assertEqual(by_name["Karfreitag"]["first"], datetime.date(2026, 4, 3))
        # SUMMARY names the holiday, without the list of state codes the rule carries.
        self.assertFalse([e["name"] for e in events if re.search(r"\([A-Z]{2}(, [A-Z]{2})*\)$", e["name"])])
        self.assertIn("Fronleichnam", by_name)
        fronleichnam = [e for e in events if e["name"].startswith("Fronleichnam")]
        self.assertEqual([e["first"] for e in fronleichnam], [datetime.date(2026, 6, 4)])
        self.assertEqual(fronleichnam[0]["cats"], ["Feiertag"])
        # 15 August in Bavaria: a holiday of the mainly Catholic communities, where most live.
        assumption = [e for e in events if e["name"].startswith("Mariä Himmelfahrt")]
        self.assertEqual([(e["name"], e["first"]) for e in assumption],
                         [("Mariä Himmelfahrt (Orte in BY)", datetime.date(2026, 8, 15))])
        self.assertTrue(any(e["name"].startswith("Allerheiligen") for e in events))
        self.assertFalse(any(e["name"].startswith("Reformationstag") for e in events))
        # Without the state, no state holiday of Bavaria's is switched on by the shipped rules.
        plain = self.check_against_termine(2026)
        self.assertFalse(any(e["name"].startswith("Fronleichnam") for e in plain))

    def test_awkward_names(self):
        ini = os.path.join(self.home, "awkward.ini")
        shutil.copy(os.path.join(DATA, "awkward.ini"), ini)
        events = self.check_against_termine(2026, "--ini", ini)
        names = {e["name"] for e in events}
        self.assertIn("Tag der Einheit, Freiheit; und Recht", names)
        self.assertIn("Pfad C:\\Kalender\\Termine\\", names)
        self.assertIn("Grüße an Öl- und Straßenbäckerei ÄÖÜäöüß €", names)
        long_names = [n for n in names if n.startswith("Überlanger Name")]
        self.assertEqual(len(long_names), 1)
        self.assertTrue(long_names[0].endswith("€𝄞 Ende"))
        self.assertGreater(len(long_names[0].encode()), 200)
        self.assertNotIn("Ausgeschaltet", names)
        self.assertNotIn("Versteckt", names)
        groups = {e["name"]: e["cats"] for e in events}
        self.assertEqual(groups["Tag der Einheit, Freiheit; und Recht"], ["Feiertag"])
        self.assertEqual(groups["Jahreswechsel-Feier"], ["Sonstiger Termin"])
        self.assertEqual(groups["Weihnachtsferien, lang"], ["Privater Termin"])
        span = [e for e in events if e["name"] == "Jahreswechsel-Feier"][0]
        self.assertEqual((span["first"], span["last"]), (datetime.date(2026, 12, 30), datetime.date(2027, 1, 2)))
        sport = [e["first"] for e in events if e["name"] == "Sport; Halle 3"]
        self.assertEqual(len(sport), 26)
        self.assertTrue(all((b - a).days == 14 for a, b in zip(sport, sport[1:])))
        # Escaped on the wire, not only read back.
        raw = self.cli_ok("ics", "2026", "--ini", ini).decode("utf-8").replace("\r\n ", "")
        self.assertIn("SUMMARY:Tag der Einheit\\, Freiheit\\; und Recht\r\n", raw)
        self.assertIn("SUMMARY:Pfad C:\\\\Kalender\\\\Termine\\\\\r\n", raw)

    def test_folding_at_every_offset(self):
        # Multi-byte characters at each position around the fold points.
        names = ["a" * k + "ä€𝄞" * 3 + "," + "b" * k for k in range(50, 90)]
        lines = ["[Holidays]", f"Count={len(names)}"]
        for i, name in enumerate(names):
            lines += [f"[Holiday{i:03d}]", f"Name={name}", "Active=1", "View=3", "Type=0", "Mult=0",
                      f"Day={(i % 12 + 1) * 256 + i // 12 + 1}"]
        ini = os.path.join(self.home, "lang.ini")
        with open(ini, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        events = self.parse(self.cli_ok("ics", "2026", "--ini", ini))
        self.assertEqual(sorted(e["name"] for e in events), sorted(names))

    def test_several_years_and_stable_uids(self):
        ini = os.path.join(self.home, "awkward.ini")
        shutil.copy(os.path.join(DATA, "awkward.ini"), ini)
        env = dict(self.env, SOURCE_DATE_EPOCH="1798761600")
        once = self.cli_ok("ics", "2026", "--bis", "2028", "--ini", ini, env=env)
        self.assertEqual(once, self.cli_ok("ics", "2026", "--bis", "2028", "--ini", ini, env=env))
        self.assertIn(b"DTSTAMP:20270101T000000Z\r\n", once)
        several = self.parse(once)
        singles = []
        for year in (2026, 2027, 2028):
            singles += self.parse(self.cli_ok("ics", str(year), "--ini", ini))
        self.assertEqual(sorted(e["uid"] for e in several), sorted(e["uid"] for e in singles))
        self.assertEqual({e["first"].year for e in several}, {2026, 2027, 2028})
        # The identifiers do not depend on the time of the run.
        later = self.parse(self.cli_ok("ics", "2027", "--ini", ini))
        self.assertTrue({e["uid"] for e in later} <= {e["uid"] for e in several})
        # A hundred years is the most.
        hundred = self.cli_ok("ics", "1900", "--bis", "1999")
        self.assertIn(b"DTSTART;VALUE=DATE:19991225\r\n", hundred)
        self.assertIn(b"DTSTART;VALUE=DATE:19000101\r\n", hundred)

    def test_long_ranges_come_once_over_many_years(self):
        # Only events that reach into a year can come again there; one longer than a year
        # reaches into several, and must still be written once.
        ini = os.path.join(self.home, "lang-feier.ini")
        with open(ini, "w", encoding="utf-8") as f:
            f.write("[Holidays]\nCount=2\n"
                    "[Holiday000]\nName=Lange Feier\nActive=1\nView=3\nType=0\nMult=400\nDay=3102\n"
                    "[Holiday001]\nName=Jahreswechsel\nActive=1\nView=3\nType=0\nMult=-3\nDay=258\n")
        events = self.parse(self.cli_ok("ics", "2026", "--bis", "2032", "--ini", ini))
        uids = [e["uid"] for e in events]
        self.assertEqual(len(uids), len(set(uids)))
        long = sorted(e["first"] for e in events if e["name"] == "Lange Feier")
        self.assertEqual(long, [datetime.date(y, 12, 30) for y in range(2026, 2033)])
        # Three days before 2 January: listed in the year of its start and in the next.
        turns = sorted(e["first"] for e in events if e["name"] == "Jahreswechsel")
        self.assertEqual(turns, [datetime.date(y, 12, 30) for y in range(2025, 2032)])

    def test_edges_of_the_year_range(self):
        ini = os.path.join(self.home, "awkward.ini")
        shutil.copy(os.path.join(DATA, "awkward.ini"), ini)
        for year in ("1", "9999"):
            events = self.parse(self.cli_ok("ics", year, "--ini", ini))
            self.assertTrue(events)
            self.assertTrue(all(1 <= e["first"].year <= 9999 for e in events))
            if year == "9999":
                # The range from 30 December ends with the year, the last day there is.
                span = [e for e in events if e["name"] == "Jahreswechsel-Feier"]
                self.assertEqual([(e["first"], e["last"]) for e in span],
                                 [(datetime.date(9999, 12, 30), datetime.date(9999, 12, 31))])

    def test_bad_input(self):
        cases = [
            (["ics", "0"], "Jahr"),
            (["ics", "10000"], "Jahr"),
            (["ics", "zwei"], "Jahr"),
            (["ics"], "Anzahl"),
            (["ics", "2026", "--bis", "2025"], "--bis"),
            (["ics", "2026", "--bis", "2126"], "100 Jahre"),
            (["ics", "2026", "--bis", "10000"], "Jahr"),
            (["ics", "2026", "--land", "XX"], "Bundesland"),
            (["ics", "2026", "--land"], "Wert"),
            (["ics", "2026", "--laender", "BY"], "Option"),
        ]
        for args, word in cases:
            with self.subTest(args=args):
                p = self.run_cli(*args)
                self.assertEqual(p.returncode, 2)
                self.assertEqual(p.stdout, b"")
                self.assertIn(word, p.stderr.decode("utf-8"))
        self.assertEqual(self.run_cli("ics", "2026", "--land", "by").returncode, 0)

    def test_failed_write_is_no_success(self):
        for command in ("ics", "termine"):
            with self.subTest(command=command), open("/dev/full", "wb") as full:
                p = subprocess.run([BIN, command, "2026"], stdout=full, stderr=subprocess.PIPE, env=self.env, timeout=60)
                self.assertNotEqual(p.returncode, 0)
                self.assertIn("nicht vollständig geschrieben", p.stderr.decode("utf-8"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
