#!/usr/bin/env python3
"""The tray icon as a StatusNotifierItem, the kind of tray KDE Plasma and GNOME's AppIndicator
extension have: a real SNI host (gtk-sni-tray-standalone with its watcher) on a private session
bus, once under a private X server, where a right click on the icon shows the menu and its
"Beenden" ends the program with the settings written, and once under a headless weston, where
the host is told of the item and its menu and a click on "Beenden" comes as the host sends it."""

import os
import re
import shutil
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # no cache folder in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from e2e import private_home, start_session_bus, start_xvfb, stop_processes, wait_for  # noqa: E402

BIN = os.path.join(os.environ["TARNEVIK_BIN_DIR"], "tarnevik")
HOST = "gtk-sni-tray-standalone"
WATCHER = ("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")


class SniTest(unittest.TestCase):
    def setUp(self):
        if shutil.which(HOST) is None:
            self.fail(HOST + " fehlt (scripts/install-deps.sh installiert haskell-gtk-sni-tray-utils)")
        self.home, run, self.config, self.ini = private_home(self, "tarnevik-sni-")
        with open(self.ini, "w", encoding="utf-8") as f:
            f.write("[Config]\nOptions=2\nLeft=100\nTop=100\n")  # into the tray at logon
        self.procs = []
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM",
                                 "XAUTHORITY", "QT_SCALE_FACTOR", "GDK_BACKEND")}
        self.env.update(HOME=self.home, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=self.config, TZ="UTC", LC_ALL="C.UTF-8")

    def tearDown(self):
        stop_processes(self.procs)

    def start(self, args, log=None, **env):
        out = open(log, "wb") if log else subprocess.DEVNULL
        p = subprocess.Popen(args, env=dict(self.env, **env), stdout=out, stderr=subprocess.STDOUT)
        if log:
            out.close()
        self.procs.append(p)
        return p

    def run_tool(self, *args):
        p = subprocess.run(list(args), env=self.env, capture_output=True, timeout=20)
        return p.stdout.decode() if p.returncode == 0 else ""

    def gdbus(self, dest, path, method, *args):
        return self.run_tool("gdbus", "call", "--session", "--dest", dest, "--object-path", path, "--method", method,
                             "--", *args)

    def item(self):
        """The bus name of the one item the watcher knows, or None."""
        found = re.findall(r"'([^']+)'", self.gdbus(*WATCHER, "org.freedesktop.DBus.Properties.Get",
                                                     WATCHER[0], "RegisteredStatusNotifierItems"))
        return found[0].split("/")[0] if len(found) == 1 else None

    def start_session(self):
        self.bus, address = start_session_bus(self.env)
        self.procs.append(self.bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def start_host(self, *args, **env):
        log = os.path.join(self.home, "host.log")
        host = self.start([HOST, "--watcher", "--top", *args], log=log, **env)
        # Qt offers an item only once a host has registered with the watcher, as the panel of
        # a desktop has when programs start.
        if not wait_for(lambda: "true" in self.gdbus(*WATCHER, "org.freedesktop.DBus.Properties.Get",
                                                     WATCHER[0], "IsStatusNotifierHostRegistered"), 30):
            with open(log, "rb") as f:
                said = f.read()[-2000:].decode(errors="replace")
            self.fail("the SNI host did not register with its watcher (exit code %s); it said:\n%s" % (host.poll(), said))
        return host

    def check_menu(self, app):
        """The item has a menu path and the menu the three entries; the ids by label."""
        name = wait_for(self.item, 45)
        self.assertIsNotNone(name, "the program registered no StatusNotifierItem")
        self.assertIsNone(app.poll())
        menu = re.search(r"objectpath '([^']+)'", self.gdbus(name, "/StatusNotifierItem",
                                                               "org.freedesktop.DBus.Properties.Get",
                                                               "org.kde.StatusNotifierItem", "Menu"))
        self.assertIsNotNone(menu)
        self.assertNotEqual(menu[1], "/NO_DBUSMENU", "the item offers no menu")
        layout = self.gdbus(name, menu[1], "com.canonical.dbusmenu.GetLayout", "0", "-1", "[]")
        entries = {label: int(i) for i, label in re.findall(r"\((\d+), \{[^}]*'label': <'([^']*)'>", layout)}
        self.assertEqual(sorted(entries), ["_Abbrechen", "_Beenden", "_Tarnevik"], layout)
        return name, menu[1], entries

    def assert_ended_and_saved(self, app):
        self.assertEqual(app.wait(60), 0)
        with open(self.ini, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("Options=2", text)
        self.assertIn("Name=Neujahr", text)

    def test_right_click_under_x11(self):
        xvfb, display = start_xvfb()
        self.procs.append(xvfb)
        self.env["DISPLAY"] = display
        self.start_session()
        self.start_host()
        app = self.start([BIN, "/auto"], QT_QPA_PLATFORM="xcb")
        self.check_menu(app)
        os.remove(self.ini)

        def bar():
            tree = self.run_tool("xwininfo", "-root", "-children")
            m = re.search(r'"%s": \("%s" "[^"]+"\)\s+(\d+)x(\d+)\+0\+0' % (HOST, HOST), tree)
            return (int(m[1]), int(m[2])) if m else None

        def menus():
            """The host's windows below its bar of a menu's size (not a tooltip): the menu it
            drew for the item, three entries and a separator."""
            tree = self.run_tool("xwininfo", "-root", "-children")
            return [(int(w), int(h)) for w, h, y in re.findall(
                r'"%s": \("%s" "[^"]+"\)\s+(\d+)x(\d+)\+\d+\+(\d+)' % (HOST, HOST), tree)
                if int(y) >= 20 and 60 < int(w) < 400 and 60 < int(h) < 300]

        size = wait_for(bar, 30)
        self.assertIsNotNone(size, "the SNI host shows no bar")
        # The bar holds only our icon, at its start.
        icon = (size[1] // 2, size[1] // 2)
        for _ in range(4):  # a click while the icon is still being set up can go unanswered
            self.run_tool("xdotool", "mousemove", str(icon[0]), str(icon[1]), "click", "3")
            if wait_for(menus, 10):
                break
        self.assertTrue(menus(), "a right click on the icon showed no menu")
        self.run_tool("xdotool", "key", "b")
        self.assert_ended_and_saved(app)

    def test_menu_under_wayland(self):
        if shutil.which("weston") is None:
            self.skipTest("weston fehlt")
        socket = "tarnevik-sni-test"
        weston = self.start(["weston", "--backend=headless-backend.so", "--socket=" + socket, "--no-config",
                             "--use-pixman", "--width=1280", "--height=1024", "--idle-time=0"])
        self.assertTrue(wait_for(lambda: os.path.exists(os.path.join(self.env["XDG_RUNTIME_DIR"], socket))
                                 or weston.poll() is not None, 20) and weston.poll() is None, "weston did not start")
        self.env["WAYLAND_DISPLAY"] = socket
        self.start_session()
        # Struts are X11's: under Wayland the bar is an ordinary window.
        self.start_host("--no-strut", GDK_BACKEND="wayland")
        env = {}
        if "ASAN_OPTIONS" in self.env:
            # As in tst_wayland: a library Qt's Wayland plugin loads and unloads leaves an
            # allocation without a name no suppression matches; the X11 run checks our leaks.
            env["ASAN_OPTIONS"] = self.env["ASAN_OPTIONS"].replace("detect_leaks=1", "detect_leaks=0")
        app = self.start([BIN, "/auto"], QT_QPA_PLATFORM="wayland", **env)
        name, path, entries = self.check_menu(app)
        os.remove(self.ini)
        # Headless weston has no pointer to click with: the click on "Beenden" as the host
        # sends it when the user picks the entry.
        self.gdbus(name, path, "com.canonical.dbusmenu.Event", str(entries["_Beenden"]), "clicked", "<0>", "0")
        self.assert_ended_and_saved(app)


if __name__ == "__main__":
    unittest.main(verbosity=2)
