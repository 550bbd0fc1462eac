#!/usr/bin/env python3
"""Reminders of the real window through a real notification server: dunst on a private
session bus under Xvfb, the Notify calls read with dbus-monitor, the date and the clock moved
with libfaketime. Exactly one notification per due day, none again after a restart, the
notification's action opens the window on its day (read through AT-SPI), midnight and the
night of the change to summer time bring the next day's; with no service on the bus the
reminder comes in a box."""

import os
import re
import subprocess
import sys
import time
import unittest
import warnings

sys.dont_write_bytecode = True  # no cache folder in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from e2e import LATE, private_home, start_session_bus, start_xvfb, stays_away, stop_processes, wait_for  # noqa: E402

warnings.filterwarnings("ignore", category=DeprecationWarning)

BIN = os.path.join(os.environ["TARNEVIK_BIN_DIR"], "tarnevik")
FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


def rule(index, name, day, month, view=3, remind=None, kind=0):
    """A rule section as the program writes it; view 3 private, 1 holiday."""
    text = (f"[Holiday{index:03d}]\nName={name}\nActive=1\nView={view}\nType={kind}\nMult=0\n"
            f"Day={month * 256 + day}\n")
    if remind is not None:
        text += f"Remind={remind}\n"
    return text


class NotifyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb, cls.display = start_xvfb()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.terminate()
        cls.xvfb.wait(10)

    def setUp(self):
        self.home, run, self.config, self.ini = private_home(self, "tarnevik-notify-")
        self.env = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=self.config,
                        DISPLAY=self.display, QT_QPA_PLATFORM="xcb", TZ="Europe/Berlin", LC_ALL="C.UTF-8")
        for key in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_SCALE_FACTOR", "AT_SPI_BUS_ADDRESS",
                    "FAKETIME", "LD_PRELOAD"):
            self.env.pop(key, None)
        self.procs = []
        self.addCleanup(self.stop_all)

    def stop_all(self):
        stop_processes(self.procs)

    def start(self, args, env=None, **kw):
        p = subprocess.Popen(args, env=env or self.env, stdout=kw.pop("stdout", subprocess.DEVNULL),
                             stderr=subprocess.DEVNULL, **kw)
        self.procs.append(p)
        return p

    def bus(self):
        bus, address = start_session_bus(self.env)
        self.procs.append(bus)
        self.addCleanup(bus.stdout.close)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def has_owner(self, name):
        out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                              "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
                             env=self.env, capture_output=True, timeout=20).stdout.decode()
        return "boolean true" in out

    def dunst(self):
        rc = os.path.join(self.home, "dunstrc")
        with open(rc, "w", encoding="utf-8") as f:
            # Nothing ends by itself while the test looks at it.
            f.write("[global]\n    timeout = 0\n    idle_threshold = 0\n")
        self.start(["dunst", "-config", rc])
        self.assertTrue(wait_for(lambda: self.has_owner("org.freedesktop.Notifications"), 30), "dunst did not start")

    def monitor(self):
        self.monitor_log = os.path.join(self.home, "monitor.log")
        log = open(self.monitor_log, "wb")
        self.addCleanup(log.close)
        self.start(["dbus-monitor", "--session", "type='method_call',interface='org.freedesktop.Notifications',"
                    "member='Notify'"], stdout=log)
        time.sleep(0.5)  # the match rule is in place before anything is sent

    def notify_calls(self):
        """The Notify calls seen so far: (app_name, app_icon, summary, body, actions, hints text)."""
        with open(self.monitor_log, encoding="utf-8", errors="replace") as f:
            text = f.read()
        calls = []
        for block in re.split(r"\n(?=method call )", text):
            if "member=Notify" not in block:
                continue
            strings = re.findall(r'^\s*string "(.*)"$', block, re.MULTILINE)
            # app_name, app_icon, summary, body, then the actions' strings and the hints' keys
            calls.append({"app": strings[0], "icon": strings[1], "summary": strings[2], "body": strings[3],
                          "rest": strings[4:], "block": block})
        return calls

    def write_ini(self, options, rules, extra=""):
        with open(self.ini, "w", encoding="utf-8") as f:
            f.write(f"[Config]\nOptions={options}\nLeft=20\nTop=20\nLocation=Berlin\nLatitidue=52,52\n"
                    f"Longitude=13,405\nTimeZone=1\nDaylightSaving=1\n[Holidays]\nCount={len(rules)}\n")
            f.write("".join(rules))
            f.write(extra)

    def read_ini(self):
        with open(self.ini, encoding="utf-8") as f:
            return f.read()

    def app(self, fake, *args, speed=""):
        env = dict(self.env, FAKETIME=f"@{fake}{speed}", LD_PRELOAD=FAKETIME, FAKETIME_DONT_RESET="1")
        if "ASAN_OPTIONS" in env:  # the sanitizer's runtime cannot come first with a preload
            env["ASAN_OPTIONS"] += ":verify_asan_link_order=0"
        return self.start([BIN, *args], env=env)

    def summaries(self):
        return [c["summary"] for c in self.notify_calls()]

    def visible(self, name):
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=self.env,
                              capture_output=True, timeout=20).stdout.split()

    def end(self, app):
        app.terminate()
        self.assertEqual(app.wait(60), 0)

    def test_1_once_per_day_restart_and_action(self):
        self.bus()
        self.dunst()
        self.monitor()
        self.write_ini(16, [rule(0, "Geburtstag Anna", 2, 1, remind=3), rule(1, "Neujahr", 1, 1, view=1),
                            rule(2, "Zahnarzt", 30, 12, remind=-1)])
        # The accessibility registry runs before the program, or the program registers nowhere.
        self.env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        subprocess.run([sys.executable, "-c", "import pyatspi; pyatspi.Registry.getDesktop(0)"], env=self.env,
                       capture_output=True, timeout=60)
        app = self.app("2026-12-30 12:00:00")
        self.assertTrue(wait_for(lambda: self.summaries(), 60), "no Notify call")
        self.assertTrue(stays_away(lambda: len(self.notify_calls()) > 1), "more than one notification")
        call = self.notify_calls()[0]
        self.assertEqual(call["summary"], "In 3 Tagen, am Samstag, 2.1.: Geburtstag Anna")
        self.assertEqual(call["body"], "Samstag, 2. Januar 2027")
        self.assertEqual(call["app"], "Tarnevik")
        self.assertEqual(call["icon"], "tarnevik")
        self.assertEqual(call["rest"][:2], ["default", "Anzeigen"])
        self.assertIn('"image-data"', call["block"])
        self.assertIn('"desktop-entry"', call["block"])
        self.assertTrue(wait_for(lambda: "Shown=2026-12-30" in self.read_ini()))

        # The notification's action: the window on that day.
        subprocess.run(["dunstctl", "action", "0"], env=self.env, check=True, timeout=20)
        self.assertTrue(wait_for(lambda: self.day_panel_title() is not None and "02.01.2027" in self.day_panel_title(), 60),
                        f"the window shows {self.day_panel_title()!r}")
        self.end(app)

        # A restart the same day, and a start at the next login: nothing again.
        app = self.app("2026-12-30 18:00:00", "/auto")
        self.assertTrue(stays_away(lambda: len(self.notify_calls()) > 1, LATE * 2), "shown again after a restart")
        self.end(app)
        app = self.app("2026-12-31 08:00:00", "/auto")
        self.assertTrue(stays_away(lambda: len(self.notify_calls()) > 1, LATE * 2), "shown again the next day")
        self.end(app)
        self.assertIn("Shown=2026-12-30", self.read_ini())

    def day_panel_title(self):
        """The sun and moon panel's title as AT-SPI reads it, or None."""
        out = subprocess.run([sys.executable, "-c", ATSPI_PANEL_TITLE], env=self.env, capture_output=True,
                             timeout=30).stdout.decode().strip()
        return out or None

    def midnight(self, start, rules, expected, seconds, speed=""):
        self.bus()
        self.dunst()
        self.monitor()
        self.write_ini(0, rules)
        app = self.app(start, speed=speed)
        self.assertTrue(wait_for(lambda: len(self.notify_calls()) >= len(expected), seconds),
                        f"seen {self.summaries()}")
        self.assertTrue(stays_away(lambda: len(self.notify_calls()) > len(expected)), f"seen {self.summaries()}")
        self.assertEqual(self.summaries(), expected)
        self.end(app)

    def test_2_midnight(self):
        # Before midnight nothing is due; the day change brings exactly the new day's.
        self.midnight("2027-01-04 23:59:55", [rule(0, "Geburtstag Anna", 5, 1), rule(1, "Zahnarzt", 6, 1)],
                      ["Heute: Geburtstag Anna"], 30)

    def test_3_summer_time_night(self):
        # Two hours of the clock a real second: midnight, the clocks jump from 2:00 to 3:00, and
        # the next midnight comes 23 hours on; each day's entry exactly once, and no third.
        self.midnight("2027-03-27 23:00:00",
                      [rule(0, "Sommerzeit", 28, 3), rule(1, "Montag nach der Umstellung", 29, 3),
                       rule(2, "Dienstag", 30, 3)],
                      ["Heute: Sommerzeit", "Heute: Montag nach der Umstellung"], 60, speed=" x7200")

    def test_4_no_service_a_box(self):
        # A bus without a notification service and no tray: the reminder in a box.
        self.bus()
        self.write_ini(0, [rule(0, "Geburtstag Anna", 5, 1)])
        app = self.app("2027-01-05 09:00:00")
        self.assertTrue(wait_for(lambda: self.visible("^Erinnerung$"), 60), "no box")
        self.assertTrue(wait_for(lambda: "Shown=2027-01-05" in self.read_ini()))
        self.end(app)
        # Shown once: the next start has no box.
        app = self.app("2027-01-05 10:00:00")
        self.assertTrue(wait_for(lambda: self.visible("^Tarnevik$"), 60))
        self.assertTrue(stays_away(lambda: self.visible("^Erinnerung$")), "the box came again")
        self.end(app)

    def balloon(self):
        """Whether a mapped top-level window of ours of a tray message's size is up."""
        out = subprocess.run(["xwininfo", "-root", "-children"], env=self.env, capture_output=True,
                             timeout=20).stdout.decode()
        for line in out.splitlines():
            m = re.search(r'^\s+(0x[0-9a-f]+) "Tarnevik": \("tarnevik" "Tarnevik"\)\s+(\d+)x(\d+)', line)
            if m and 64 < int(m[2]) < 400 and 30 < int(m[3]) < 200:
                info = subprocess.run(["xwininfo", "-id", m[1]], env=self.env, capture_output=True,
                                      timeout=20).stdout.decode()
                if "IsViewable" in info:
                    return True
        return False

    def test_5_no_service_the_tray_message(self):
        # No session bus at all, an XEmbed notification area, started into it: the tray icon's
        # message, and no box.
        trayer = self.start(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                             "120", "--height", "32", "--SetDockType", "true", "--transparent", "false"])
        tree = lambda: subprocess.run(["xwininfo", "-root", "-tree"], env=self.env, capture_output=True,
                                      timeout=20).stdout.decode()
        if not wait_for(lambda: '"panel": ("panel" "trayer")' in tree() or trayer.poll() is not None, 30) \
                or trayer.poll() is not None:
            self.skipTest("trayer did not start")  # its first start now and then dies under load
        self.write_ini(2, [rule(0, "Geburtstag Anna", 5, 1)])
        app = self.app("2027-01-05 09:00:00", "/auto")
        self.assertTrue(wait_for(self.balloon, 60), "no tray message")
        self.assertTrue(wait_for(lambda: "Shown=2027-01-05" in self.read_ini()))
        self.assertFalse(self.visible("^Erinnerung$"))
        self.end(app)


# Run in a process of its own, so that each look is a fresh AT-SPI client.
ATSPI_PANEL_TITLE = r"""
import re, warnings
warnings.filterwarnings("ignore")
import pyatspi
desktop = pyatspi.Registry.getDesktop(0)
for i in range(desktop.childCount):
    a = desktop.getChildAtIndex(i)
    if a is None or a.name != "Tarnevik":
        continue
    stack = [a]
    while stack:
        n = stack.pop()
        if n is None:
            continue
        if re.match(r"Angaben für .* am \d\d\.\d\d\.\d{4}$", n.name or ""):
            print(n.name)
            raise SystemExit
        stack.extend(n.getChildAtIndex(k) for k in range(n.childCount))
"""

if __name__ == "__main__":
    unittest.main(verbosity=2)
