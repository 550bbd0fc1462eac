#!/usr/bin/env python3
"""The real window natively under Wayland: a headless weston with its own runtime folder and
no X server. The window comes up through Qt's Wayland plugin, the settings, world time and
print preview dialogs open as children of the window and close, a second start hands its activation token
to the first and ends, and closing writes the INI file with the stored position kept (Wayland
tells no position). The window is read and its buttons pressed through AT-SPI on a private
session bus, as no X tools work here. Without weston or the plugin the test is skipped (77)."""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no cache folder in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from e2e import start_session_bus, stop_processes, wait_for  # noqa: E402

BIN = os.path.join(os.environ["TARNEVIK_BIN_DIR"], "tarnevik")
SOCKET = "tarnevik-wayland-test"
TOKEN = "tarnevik-test-token_0123"
SKIP = 77


def qt_wayland_plugin():
    for d in ("/usr/lib/x86_64-linux-gnu/qt6/plugins", "/usr/lib/aarch64-linux-gnu/qt6/plugins",
              "/usr/lib/qt6/plugins"):
        found = glob.glob(os.path.join(d, "platforms", "libqwayland-*.so"))
        if found:
            return found[0]
    return None


class WaylandTest(unittest.TestCase):
    skip_reason = None

    @classmethod
    def setUpClass(cls):
        cls.procs = []
        cls.home = tempfile.mkdtemp(prefix="tarnevik-wayland-")
        cls.run_dir = os.path.join(cls.home, "run")
        os.mkdir(cls.run_dir, 0o700)
        cls.config = os.path.join(cls.home, ".config")
        os.mkdir(cls.config)
        cls.ini = os.path.join(cls.config, "tarnevik.ini")
        # The notification-area option with a start at logon: without a notification area
        # the window shows all the same. No DataPath: closing adds it, so the write is seen.
        with open(cls.ini, "w", encoding="utf-8") as f:
            f.write("[Config]\nTop=321\nLeft=123\nOptions=2\n")
        if shutil.which("weston") is None:
            raise unittest.SkipTest("weston fehlt (scripts/install-deps.sh installiert es)")
        if qt_wayland_plugin() is None:
            raise unittest.SkipTest("Qts Wayland-Plugin fehlt (Paket qt6-wayland)")
        try:
            import pyatspi  # noqa: F401
        except ImportError:
            raise unittest.SkipTest("python3-pyatspi fehlt")
        base = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM",
                             "XAUTHORITY", "AT_SPI_BUS_ADDRESS", "QT_SCALE_FACTOR", "XDG_ACTIVATION_TOKEN")}
        base.update(HOME=cls.home, XDG_RUNTIME_DIR=cls.run_dir, XDG_CONFIG_HOME=cls.config, TZ="UTC", LC_ALL="C.UTF-8")
        cls.weston_log = os.path.join(cls.home, "weston.log")
        cls.weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--socket=" + SOCKET, "--no-config", "--use-pixman",
             "--width=1280", "--height=1024", "--idle-time=0", "--debug", "--log=" + cls.weston_log],
            env=base, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.procs.append(cls.weston)
        if not wait_for(lambda: os.path.exists(os.path.join(cls.run_dir, SOCKET)) or cls.weston.poll() is not None, 20) \
                or cls.weston.poll() is not None:
            log = open(cls.weston_log, encoding="utf-8", errors="replace").read()[-600:] \
                if os.path.exists(cls.weston_log) else ""
            cls.stop_all()
            raise unittest.SkipTest("weston startet nicht: " + log.strip().replace("\n", " | "))
        cls.bus, address = start_session_bus(base)
        cls.procs.append(cls.bus)
        env = dict(base, WAYLAND_DISPLAY=SOCKET, DBUS_SESSION_BUS_ADDRESS=address, QT_QPA_PLATFORM="wayland",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_LOGGING_RULES="tarnevik.activation.info=true")
        if "ASAN_OPTIONS" in env:
            # The sanitizer build still checks every access here, but not leaks: a library that
            # Qt's Wayland plugin loads and unloads again leaves an allocation without a name
            # that no suppression can match. The X11 and offscreen runs check our leaks.
            env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"].replace("detect_leaks=1", "detect_leaks=0")
        os.environ.clear()
        os.environ.update(env)
        cls.env = env
        import pyatspi
        cls.pyatspi = pyatspi
        wait_for(lambda: pyatspi.Registry.getDesktop(0) is not None, 20)
        cls.stderr_path = os.path.join(cls.home, "tarnevik.err")
        cls.stderr = open(cls.stderr_path, "w")
        # The protocol log shows the dialogs' parents; only the first instance writes it.
        cls.app = subprocess.Popen([BIN, "/auto"], env=dict(env, WAYLAND_DEBUG="client"),
                                   stdout=subprocess.DEVNULL, stderr=cls.stderr)
        cls.procs.append(cls.app)

    @classmethod
    def stop_all(cls):
        stop_processes(cls.procs, grace=15)
        cls.procs = []

    @classmethod
    def tearDownClass(cls):
        cls.stop_all()
        shutil.rmtree(cls.home, True)

    def protocol_log(self):
        self.stderr.flush()
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.name == "Tarnevik" and a.childCount > 0:
                return a
        return None

    def showing(self, a):
        return a is not None and a.getState().contains(self.pyatspi.STATE_SHOWING)

    def windows(self):
        app = self.application()
        return [app.getChildAtIndex(i) for i in range(app.childCount)] if app else []

    def main_window(self):
        return next((w for w in self.windows() if w.name == "Tarnevik" and self.showing(w)), None)

    def find(self, root, role, name):
        stack = [root]
        while stack:
            a = stack.pop()
            if a is None:
                continue
            if a.getRoleName() == role and a.name == name:
                return a
            stack.extend(a.getChildAtIndex(i) for i in range(a.childCount))
        return None

    def press(self, root, name):
        button = self.find(root, "push button", name)
        self.assertIsNotNone(button, "no button %r" % name)
        button.queryAction().doAction(0)

    def screenshot(self, name):
        # For a look by eye; weston writes it into the working folder.
        subprocess.run(["weston-screenshooter"], env=self.env, cwd=self.home, capture_output=True, timeout=20)
        for shot in glob.glob(os.path.join(self.home, "wayland-screenshot*.png")):
            target = os.environ.get("TARNEVIK_SHOT_DIR")
            if target:
                shutil.copy(shot, os.path.join(target, name + ".png"))
            os.remove(shot)

    def test_1_window_comes_up_natively(self):
        window = wait_for(self.main_window, 60, 0.5)
        self.assertIsNotNone(window, "the window did not come up; stderr: " + self.protocol_log()[-2000:])
        with open("/proc/%d/maps" % self.app.pid) as f:
            self.assertIn("libQt6WaylandClient", f.read(), "not on Qt's Wayland plugin")
        self.assertRegex(self.protocol_log(), r'xdg_toplevel@\d+\.set_title\("Tarnevik"\)')
        self.assertIsNotNone(self.find(window, "table", "Dezember 2026") or self.find(window, "push button", "Heute"))
        self.screenshot("wayland-main")

    def test_2_dialogs_open_as_children_and_close(self):
        window = wait_for(self.main_window, 60, 0.5)
        self.assertIsNotNone(window)
        for opener, closer in (("Einstellungen", "Abbrechen"), ("Weltzeit", "OK"), ("Kalender drucken", "Schließen")):
            with self.subTest(opener):
                before = self.protocol_log().count("set_parent(xdg_toplevel@")
                self.press(window, opener)

                def dialog():
                    return next((w for w in self.windows() if w.getRoleName() == "dialog" and self.showing(w)), None)

                shown = wait_for(dialog, 30, 0.2)
                self.assertIsNotNone(shown, "%s did not open" % opener)
                self.screenshot("wayland-" + opener)
                # Each showing maps a new toplevel that names the main window as its parent.
                self.assertTrue(wait_for(lambda: self.protocol_log().count("set_parent(xdg_toplevel@") > before, 10),
                                "%s is no child of the window" % opener)
                self.press(shown, closer)
                self.assertTrue(wait_for(lambda: not self.showing(shown), 20), "%s did not close" % opener)
                self.assertTrue(self.showing(self.main_window()))

    def test_3_second_start_activates_first(self):
        self.assertIsNotNone(wait_for(self.main_window, 60, 0.5))
        second = subprocess.run([BIN], env=dict(self.env, XDG_ACTIVATION_TOKEN=TOKEN), capture_output=True, timeout=60)
        self.assertEqual(second.returncode, 0, second.stderr.decode(errors="replace"))
        self.assertTrue(wait_for(lambda: ("Token: " + TOKEN) in self.protocol_log(), 20),
                        "the first instance got no activation with the token")
        self.assertTrue(self.showing(self.main_window()))
        self.assertEqual(sum(1 for w in self.windows() if w.name == "Tarnevik" and self.showing(w)), 1)

    def test_4_closing_writes_ini_with_position_kept(self):
        window = wait_for(self.main_window, 60, 0.5)
        self.assertIsNotNone(window)
        self.press(window, "Beenden")
        self.assertEqual(self.app.wait(30), 0)
        with open(self.ini, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("DataPath=", text, "closing did not write the INI file")
        self.assertRegex(text, r"(?m)^Top=321$")
        self.assertRegex(text, r"(?m)^Left=123$")
        self.assertRegex(text, r"(?m)^Options=2$")


if __name__ == "__main__":
    result = unittest.main(verbosity=2, exit=False).result
    if result.failures or result.errors:
        sys.exit(1)
    if result.skipped and len(result.skipped) >= result.testsRun:
        print("übersprungen: " + "; ".join(sorted({reason for _, reason in result.skipped})))
        sys.exit(SKIP)
    sys.exit(0)
