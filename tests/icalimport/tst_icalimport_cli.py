#!/usr/bin/env python3
"""tarnevik-cli importieren: the way round through `ics` gives the same year lists, a refused
file leaves the INI file as it was, and a running window keeps the command off its file."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from e2e import wait_for  # noqa: E402
from yearlist import entries  # noqa: E402

BIN_DIR = os.environ["TARNEVIK_BIN_DIR"]
CLI = os.path.join(BIN_DIR, "tarnevik-cli")
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")

# A file with one inactive rule: it replaces the shipped rules, so the list shows only what
# comes in.
EMPTY_INI = "[Holidays]\nCount=1\nDataVersion=999\n[Holiday000]\nName=Platzhalter\nActive=0\nView=3\nType=0\nMult=0\nDay=257\n"


class ImportTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="tarnevik-icalimport-")
        self.addCleanup(shutil.rmtree, self.home)
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                        XDG_RUNTIME_DIR=self.home, TZ="UTC", LC_ALL="C.UTF-8", SOURCE_DATE_EPOCH="1767225600")

    def cli(self, *args):
        return subprocess.run([CLI, *args], capture_output=True, env=self.env, timeout=120)

    def cli_ok(self, *args):
        p = self.cli(*args)
        self.assertEqual(p.returncode, 0, p.stderr.decode())
        return p.stdout.decode("utf-8")

    def empty_ini(self, name="ziel.ini"):
        path = os.path.join(self.home, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(EMPTY_INI)
        return path

    def test_round_trip(self):
        """ics of a rich INI, imported into an empty one, gives the same year lists."""
        for source in ("rich.ini", "../../ics/data/awkward.ini"):
            ini = os.path.join(DATA, source)
            ics = os.path.join(self.home, "export.ics")
            with open(ics, "wb") as f:
                f.write(self.cli_ok("ics", "2024", "--bis", "2028", "--ini", ini).encode("utf-8"))
            target = self.empty_ini()
            report = self.cli_ok("importieren", ics, "--ini", target, "--gruppe", "Privater Termin")
            self.assertIn("übernommen", report)
            for year in (2025, 2026, 2027):
                with self.subTest(source=source, year=year):
                    want = entries(self.cli_ok("termine", str(year), "--ini", ini), year)
                    got = entries(self.cli_ok("termine", str(year), "--ini", target), year)
                    self.assertEqual(got, want)
            # Once more: replaced, not added.
            again = self.cli_ok("importieren", ics, "--ini", target)
            self.assertRegex(again, r": 0 neu, [1-9][0-9.]* ersetzt")
            self.assertEqual(entries(self.cli_ok("termine", "2026", "--ini", target), 2026),
                             entries(self.cli_ok("termine", "2026", "--ini", ini), 2026))

    def test_school_holidays_group(self):
        target = self.empty_ini()
        report = self.cli_ok("importieren", os.path.join(DATA, "schulferien.ics"), "--ini", target)
        self.assertTrue(report.startswith("5 Termine übernommen (5 Kalendereinträge): 5 neu, 0 ersetzt."), report)
        with open(target, encoding="utf-8") as f:
            text = f.read()
        # The default group is "Sonstiger Termin" (2); every rule keeps its event's UID.
        self.assertEqual(text.count("View=2"), 5)
        self.assertIn("Uid=herbstferien-2025-musterland-schulferien-kultusministerium-20251027@ferien.musterland.example", text)
        self.assertIn("Herbstferien:  27.10.-31.10.", self.cli_ok("termine", "2025", "--ini", target))

    def test_refused_file_changes_nothing(self):
        target = self.empty_ini()
        with open(target, "rb") as f:
            before = f.read()
        cases = {
            "abgeschnitten.ics": (b"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20250101\r\n", "bricht nach Zeile 4 ab"),
            "kaputt.ics": (b"BEGIN:VCALENDAR\r\nSUMMARY:\xff\xfe\r\nEND:VCALENDAR\r\n", "Zeile 2 ist kein gültiger UTF-8-Text"),
            "gross.ics": (b"BEGIN:VCALENDAR\r\nX-A:" + b"x" * (10 * 1024 * 1024) + b"\r\nEND:VCALENDAR\r\n", "10 MB"),
        }
        for name, (content, message) in cases.items():
            with self.subTest(name):
                path = os.path.join(self.home, name)
                with open(path, "wb") as f:
                    f.write(content)
                p = self.cli("importieren", path, "--ini", target)
                self.assertEqual(p.returncode, 2)
                err = p.stderr.decode("utf-8")
                self.assertIn(message, err)
                self.assertIn("Es wurde nichts übernommen.", err)
                with open(target, "rb") as f:
                    self.assertEqual(f.read(), before)
        p = self.cli("importieren", os.path.join(DATA, "schulferien.ics"), "--ini", target, "--gruppe", "Urlaub")
        self.assertEqual(p.returncode, 2)
        self.assertIn("Unbekannte Gruppe: Urlaub", p.stderr.decode("utf-8"))

    def test_subscribe(self):
        """abonnieren against Python's http.server on 127.0.0.1: loaded at once, shown by termine,
        kept in a cache file of its own and never among the INI file's rules."""
        served = os.path.join(self.home, "www")
        os.mkdir(served)
        shutil.copy(os.path.join(DATA, "schulferien.ics"), served)
        server = subprocess.Popen([sys.executable, "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", served],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(server.wait)
        self.addCleanup(server.terminate)
        port = re.search(r"port (\d+)", server.stdout.readline())[1]
        target = self.empty_ini()
        url = "http://127.0.0.1:%s/schulferien.ics" % port
        self.assertEqual(self.cli_ok("abonnieren", url, "--name", "Ferien", "--ini", target),
                         "Abonniert: „Ferien“: 5 Termine geladen.\n")
        self.assertIn("Herbstferien:  27.10.-31.10.", self.cli_ok("termine", "2025", "--ini", target))
        with open(target, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("Url=" + url, text)
        self.assertNotIn("Herbstferien", text)
        self.assertTrue(os.listdir(os.path.join(self.home, ".cache", "tarnevik", "abos")))
        with open(target, "rb") as f:
            before = f.read()
        for bad, message in ((url.replace("schulferien", "fehlt"), "HTTP 404"),
                             ("https://anna:geheim@127.0.0.1:%s/x.ics" % port, "enthält ein Kennwort"),
                             ("ftp://127.0.0.1/x.ics", "nur Adressen mit https://")):
            with self.subTest(bad):
                p = self.cli("abonnieren", bad, "--ini", target)
                self.assertEqual(p.returncode, 2)
                self.assertIn(message, p.stderr.decode("utf-8"))
                with open(target, "rb") as f:
                    self.assertEqual(f.read(), before)
        # The export includes the subscription's events.
        self.assertIn("SUMMARY:Herbstferien", self.cli_ok("ics", "2025", "--ini", target))
        # Removed again, by a name that is not there (nothing changes), then by its own.
        p = self.cli("abonnieren", "--entfernen", "Ferien2", "--ini", target)
        self.assertEqual(p.returncode, 2)
        self.assertIn("kein Abonnement „Ferien2“", p.stderr.decode("utf-8"))
        with open(target, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertEqual(self.cli_ok("abonnieren", "--entfernen", "Ferien", "--ini", target),
                         "Abonnement „Ferien“ entfernt.\n")
        with open(target, encoding="utf-8") as f:
            self.assertNotIn(url, f.read())
        self.assertEqual(os.listdir(os.path.join(self.home, ".cache", "tarnevik", "abos")), [])
        self.assertNotIn("Herbstferien", self.cli_ok("termine", "2025", "--ini", target))

    def test_running_window_keeps_the_file(self):
        target = self.empty_ini()
        with open(target, "rb") as f:
            before = f.read()
        env = dict(self.env, QT_QPA_PLATFORM="offscreen")
        window = subprocess.Popen([os.path.join(BIN_DIR, "tarnevik"), "/ini:" + target], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self.assertTrue(wait_for(lambda: os.path.exists(target + ".lock")), "the window holds the file")
            p = self.cli("importieren", os.path.join(DATA, "schulferien.ics"), "--ini", target)
            self.assertEqual(p.returncode, 2)
            self.assertIn("läuft gerade das Tarnevik-Fenster", p.stderr.decode("utf-8"))
            with open(target, "rb") as f:
                self.assertEqual(f.read(), before)
        finally:
            window.terminate()
            window.wait(60)
        # Closed: the file is free again.
        self.cli_ok("importieren", os.path.join(DATA, "schulferien.ics"), "--ini", target)


if __name__ == "__main__":
    unittest.main()
