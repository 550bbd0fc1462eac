#!/usr/bin/env python3
"""The tray icon under a real XEmbed notification area (trayer) on a private X server: the
icon appears, clicks and its menu work as the program promises, "Beenden" ends it with the
settings written, a second start brings back the hidden window."""

import os
import re
import signal
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # no cache folder in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from e2e import LATE, private_home, start_xvfb, stays_away, wait_for  # noqa: E402

BIN = os.path.join(os.environ["TARNEVIK_BIN_DIR"], "tarnevik")
# The exit button's middle in window coordinates (btnExit at 560, 460, 46 × 46).
EXIT_BUTTON = (583, 483)


class TrayTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb, cls.display = start_xvfb()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.terminate()
        cls.xvfb.wait(10)

    def setUp(self):
        self.home, run, self.config, self.ini = private_home(self, "tarnevik-tray-")
        self.env = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=self.config,
                        DISPLAY=self.display, QT_QPA_PLATFORM="xcb", TZ="UTC", LC_ALL="C.UTF-8")
        for key in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_SCALE_FACTOR"):
            self.env.pop(key, None)
        self.procs = []

    def tearDown(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.kill()
                p.wait(10)

    def start(self, *args):
        p = subprocess.Popen(list(args), env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(p)
        return p

    def x(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, timeout=20).stdout.decode()

    def tree(self):
        return self.x("xwininfo", "-root", "-tree")

    def tray_icon(self):
        """Middle of the program's icon inside the panel, or None."""
        for line in self.tree().splitlines():
            m = re.search(r'"Tarnevik": \("tarnevik" "Tarnevik"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)', line)
            if m and int(m[1]) <= 64 and int(m[2]) <= 64:
                w, h, x, y = map(int, m.groups())
                return (x + w // 2, y + h // 2)
        return None

    def main_window(self):
        """Geometry (x, y, w, h) of the visible main window, or None."""
        for wid in self.x("xdotool", "search", "--onlyvisible", "--name", "^Tarnevik$").split():
            info = self.x("xwininfo", "-id", wid)
            geo = {k: int(v) for k, v in re.findall(r"(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", info)}
            if geo.get("Width", 0) > 200:
                return (geo["Absolute upper-left X"], geo["Absolute upper-left Y"], geo["Width"], geo["Height"])
        return None

    def click(self, pos, button):
        self.x("xdotool", "mousemove", str(pos[0]), str(pos[1]), "click", str(button))

    def click_until(self, pos, button, predicate):
        """Clicks until predicate holds: a click that comes while the program is still busy
        starting can go unanswered, and a user would simply click again."""
        for _ in range(4):
            self.click(pos, button)
            if wait_for(predicate, timeout=15.0):
                return True
        return False

    def open_menu(self, icon):
        """Right-clicks the icon until its menu is up. Under the sanitizers a click that comes
        while the program is still busy hiding its window can go unanswered; a user would
        simply click again."""
        return self.click_until(icon, 3, self.popup_open)

    def popup_open(self):
        """Whether a mapped top-level window of ours of a menu's size is there."""
        for line in self.x("xwininfo", "-root", "-children").splitlines():
            m = re.search(r'^\s+(0x[0-9a-f]+) .*\("tarnevik" "Tarnevik"\)\s+(\d+)x(\d+)', line)
            if m and 64 < int(m[2]) < 400 and 40 < int(m[3]) < 300:
                if "IsViewable" in self.x("xwininfo", "-id", m[1]):
                    return True
        return False

    def write_ini(self, options):
        with open(self.ini, "w", encoding="utf-8") as f:
            f.write(f"[Config]\nOptions={options}\nLeft=100\nTop=100\n")

    def start_trayer(self):
        """The notification area; started again when it ends before its panel shows, as a user
        would, since under a fully loaded machine its first start now and then dies."""
        why = ""
        for attempt in range(3):
            log_name = os.path.join(self.home, "trayer-%d.log" % attempt)
            with open(log_name, "wb") as log:
                p = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                                      "--width", "120", "--height", "32", "--SetDockType", "true",
                                      "--transparent", "false"],
                                     env=self.env, stdout=log, stderr=log)
            self.procs.append(p)
            shown = lambda: '"panel": ("panel" "trayer")' in self.tree()
            wait_for(lambda: shown() or p.poll() is not None, 30)
            if p.poll() is None and shown():
                return p
            if p.poll() is None:
                p.kill()
                p.wait(10)
            with open(log_name, encoding="utf-8", errors="replace") as f:
                why = "exit %s: %s" % (p.returncode, f.read()[-400:].strip())
        self.fail("trayer did not start (%s)" % why)

    def read_ini(self):
        with open(self.ini, encoding="utf-8") as f:
            return f.read()

    def test_tray_round_trip(self):
        trayer = self.start_trayer()
        self.write_ini(2)  # toSystray
        app = self.start(BIN, "/auto")
        icon = wait_for(self.tray_icon)
        self.assertIsNotNone(icon, "no icon in the notification area")
        self.assertTrue(stays_away(lambda: self.main_window() is not None),
                        f"the window showed within {LATE} s of a start into the tray")

        # Left click: the window comes. The panel may have placed the icon anew meanwhile.
        icon = wait_for(self.tray_icon)
        self.assertTrue(self.click_until(icon, 1, self.main_window), "a left click on the icon showed no window")
        # Right click with the window shown only raises it: no menu.
        self.click(icon, 3)
        self.assertTrue(stays_away(self.popup_open), f"a menu opened within {LATE} s of the right click")
        self.assertIsNotNone(self.main_window())

        # The exit button hides into the tray and writes the settings at once.
        os.remove(self.ini)
        x, y, _, _ = self.main_window()
        self.click((x + EXIT_BUTTON[0], y + EXIT_BUTTON[1]), 1)
        self.assertTrue(wait_for(lambda: self.main_window() is None))
        self.assertTrue(wait_for(lambda: os.path.exists(self.ini)))
        self.assertIn("Options=2", self.read_ini())
        self.assertIsNone(app.poll())

        # A second start while hidden brings the window back and ends by itself.
        second = self.start(BIN)
        self.assertEqual(second.wait(60), 0)
        self.assertIsNotNone(wait_for(self.main_window))
        x, y, _, _ = self.main_window()
        self.click((x + EXIT_BUTTON[0], y + EXIT_BUTTON[1]), 1)
        self.assertTrue(wait_for(lambda: self.main_window() is None))

        # Right click while hidden: the menu. "&Abbrechen" closes it and nothing else happens.
        self.assertTrue(self.open_menu(icon), "no menu on the right button")
        self.x("xdotool", "key", "a")
        self.assertTrue(wait_for(lambda: not self.popup_open()))
        self.assertTrue(stays_away(lambda: self.main_window() is not None),
                        f"the window showed within {LATE} s of cancelling the menu")
        self.assertIsNone(app.poll())
        # "&Tarnevik" shows the window.
        self.assertTrue(self.open_menu(icon))
        self.x("xdotool", "key", "t")
        self.assertIsNotNone(wait_for(self.main_window))
        self.assertFalse(self.popup_open())
        self.assertEqual(self.tray_icon(), icon)  # showing the window keeps the icon
        x, y, _, _ = self.main_window()
        self.click((x + EXIT_BUTTON[0], y + EXIT_BUTTON[1]), 1)
        self.assertTrue(wait_for(lambda: self.main_window() is None))

        # "&Beenden" ends the program with settings and rules written.
        os.remove(self.ini)
        self.assertTrue(self.open_menu(icon))
        self.x("xdotool", "key", "b")
        self.assertEqual(app.wait(60), 0)
        text = self.read_ini()
        self.assertIn("[Config]", text)
        self.assertIn("Options=2", text)
        self.assertIn("Name=Neujahr", text)
        self.assertTrue(wait_for(lambda: self.tray_icon() is None))
        trayer.terminate()
        trayer.wait(10)

    def test_without_notification_area_the_window_shows(self):
        self.write_ini(2)
        app = self.start(BIN, "/auto")
        self.assertIsNotNone(wait_for(self.main_window), "the window must stay reachable")
        # Without a tray to hide in, the exit button ends the program.
        x, y, _, _ = self.main_window()
        self.click((x + EXIT_BUTTON[0], y + EXIT_BUTTON[1]), 1)
        self.assertEqual(app.wait(60), 0)
        self.assertIn("Name=Neujahr", self.read_ini())


if __name__ == "__main__":
    unittest.main(verbosity=2)
