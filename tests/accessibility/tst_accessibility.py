#!/usr/bin/env python3
"""The real window as a screen reader sees it through AT-SPI, on a private X server and a
private session bus: the December grid is a table of dated cells, an arrow key moves the
focus to the next day with a focus event, the panel reads the sun times (checked against
python3-ephem), no control of the main window or of its dialogs is without a name, and a
list of 19,000 rules tells its size and any line's texts without being walked."""

import contextlib
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

sys.dont_write_bytecode = True  # no cache folder in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from e2e import start_session_bus, start_xvfb, wait_for  # noqa: E402

# pyatspi still calls the deprecated interface getters of Atspi.
warnings.filterwarnings("ignore", category=DeprecationWarning)

BIN = os.path.join(os.environ["TARNEVIK_BIN_DIR"], "tarnevik")
DAYS = ["Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"]
# Roles a screen reader announces by name; containers and fillers may stay unnamed, and so
# may a text label while it shows no text (a picture label has the role "image").
NAMED_ROLES = {"push button", "toggle button", "check box", "radio button", "text", "password text",
               "combo box", "list", "list item", "table", "table cell", "spin button", "slider",
               "page tab", "image", "icon", "menu item", "tree", "tree item", "scroll bar",
               "date editor", "clock", "unknown"}
BERLIN = (52.52, 13.405)


# One X server and one bus for all: pyatspi stays with the bus it first met.
DISPLAY = {}


def setUpModule():
    DISPLAY["xvfb"], DISPLAY["name"] = start_xvfb()
    # The accessibility bus the bus starts puts its socket in the runtime folder, named by the
    # display: a folder of its own, or a test running beside this one takes it over.
    DISPLAY["home"] = tempfile.mkdtemp(prefix="tarnevik-a11y-bus-")
    run = os.path.join(DISPLAY["home"], "run")
    os.mkdir(run, 0o700)
    DISPLAY["bus"], DISPLAY["address"] = start_session_bus(
        dict(os.environ, HOME=DISPLAY["home"], XDG_RUNTIME_DIR=run, DISPLAY=DISPLAY["name"]))


def tearDownModule():
    for p in (DISPLAY["bus"], DISPLAY["xvfb"]):
        p.terminate()
        p.wait(10)
    shutil.rmtree(DISPLAY["home"], True)


class Session(unittest.TestCase):
    """The program with the bridge on, in a home of its own, and what its tests share."""

    @classmethod
    def program_ini(cls):
        # Sun and moon panel on, at Berlin in Central European Time.
        return ("[Config]\nTop=20\nLeft=20\nOptions=16\nLocation=Berlin\nLatitidue=52,52\n"
                "Longitude=13,405\nTimeZone=1\nDaylightSaving=1\n")

    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(prefix="tarnevik-a11y-")
        run = os.path.join(cls.home, "run")
        os.mkdir(run, 0o700)
        config = os.path.join(cls.home, ".config")
        os.mkdir(config)
        with open(os.path.join(config, "tarnevik.ini"), "w", encoding="utf-8") as f:
            f.write(cls.program_ini())
        env = dict(os.environ, HOME=cls.home, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=config, DISPLAY=DISPLAY["name"],
                   DBUS_SESSION_BUS_ADDRESS=DISPLAY["address"], QT_QPA_PLATFORM="xcb",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", TZ="UTC", LC_ALL="C.UTF-8")
        for key in ("WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "AT_SPI_BUS_ADDRESS"):
            env.pop(key, None)
        os.environ.clear()
        os.environ.update(env)
        cls.env = env
        import pyatspi  # reads the bus address from the environment set above
        cls.pyatspi = pyatspi
        # The registry must run before the program starts, or the program registers nowhere.
        wait_for(lambda: pyatspi.Registry.getDesktop(0) is not None, 20)
        cls.log = open(os.path.join(cls.home, "stderr.txt"), "w+", encoding="utf-8", errors="replace")
        cls.app = subprocess.Popen([BIN], env=env, stdout=subprocess.DEVNULL, stderr=cls.log)
        cls.root = wait_for(cls.find_app, 60, 0.5)

    def setUp(self):
        if self.root is None:
            self.log.seek(0)
            self.fail("the program did not register with AT-SPI (%s; on the desktop: %s): %s"
                      % ("running" if self.app.poll() is None else "exit code %s" % self.app.returncode,
                         self.desktop_children(), self.log.read()[-2000:]))

    @classmethod
    def desktop_children(cls):
        desktop = cls.pyatspi.Registry.getDesktop(0)
        found = []
        for i in range(desktop.childCount):
            try:
                a = desktop.getChildAtIndex(i)
                found.append((a.name, a.get_process_id(), a.childCount))
            except Exception as e:
                found.append(str(e))
        return found

    @classmethod
    def tearDownClass(cls):
        if cls.app.poll() is None:
            cls.app.terminate()
            try:
                cls.app.wait(20)
            except subprocess.TimeoutExpired:
                cls.app.kill()
                cls.app.wait(10)
        cls.log.close()
        shutil.rmtree(cls.home, True)

    @classmethod
    def find_app(cls):
        from gi.repository import GLib
        # The desktop learns of a program that comes later through events.
        while GLib.MainContext.default().iteration(False):
            pass
        desktop = cls.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            try:
                a = desktop.getChildAtIndex(i)
                if a is not None and a.name == "Tarnevik" and a.get_process_id() == cls.app.pid and a.childCount > 0:
                    return a
            except Exception:  # a program of an earlier class, gone meanwhile
                continue
        return None

    def x(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, timeout=20).stdout.decode().strip()

    def nodes(self, root):
        stack = [root]
        while stack:
            a = stack.pop()
            if a is None:
                continue
            yield a
            stack.extend(a.getChildAtIndex(i) for i in reversed(range(a.childCount)))

    def find(self, root, role, pattern):
        for a in self.nodes(root):
            if role in (None, a.getRoleName()) and re.search(pattern, a.name or ""):
                return a
        return None

    def showing(self, a):
        return a.getState().contains(self.pyatspi.STATE_SHOWING)

    def unnamed(self, root, path=""):
        """Every announced control below root without a name, with its path of roles."""
        missing = []
        stack = [(root, path)]
        while stack:
            a, p = stack.pop()
            if a is None:
                continue
            role = a.getRoleName()
            here = p + "/" + role
            if role in NAMED_ROLES and not (a.name or "").strip():
                missing.append(here)
            stack.extend((a.getChildAtIndex(i), here + "[%d]" % i) for i in range(a.childCount))
        return missing

    def main_window(self):
        return self.find(self.root, "filler", "^Tarnevik$") or self.root.getChildAtIndex(0)

    def focus_window(self):
        wid = wait_for(lambda: self.x("xdotool", "search", "--onlyvisible", "--name", "^Tarnevik$").split("\n")[0], 20)
        self.assertTrue(wid, "no window titled Tarnevik")
        # Without a window manager there is nothing to activate; the focus is set directly.
        if subprocess.run(["xdotool", "windowactivate", "--sync", wid], env=self.env, capture_output=True,
                          timeout=20).returncode != 0:
            self.x("xdotool", "windowfocus", "--sync", wid)
        return wid

    def december(self):
        """The December grid, turning the half year on until one is shown."""
        for _ in range(4):
            grid = self.find(self.main_window(), "table", r"^Dezember \d{4}$")
            if grid is not None:
                return grid
            self.find(self.main_window(), "push button", "^Drei Monate vor$").queryAction().doAction(0)
            time.sleep(0.5)
        self.fail("no grid named December")

    def cell(self, grid, day):
        y = int(grid.name.split()[1])
        date = datetime.date(y, 12, day)
        prefix = "%s, %d. Dezember %d" % (DAYS[date.weekday()], day, y)
        for i in range(grid.childCount):
            c = grid.getChildAtIndex(i)
            if c.name.startswith(prefix) and "Vormonat" not in c.name and "Folgemonat" not in c.name:
                return c
        self.fail("no cell %r among %s" % (prefix, [grid.getChildAtIndex(i).name for i in range(grid.childCount)]))

    def focused_cell(self, grid):
        for i in range(grid.childCount):
            c = grid.getChildAtIndex(i)
            if c.getState().contains(self.pyatspi.STATE_FOCUSED):
                return c
        return None

    @contextlib.contextmanager
    def focus_events(self):
        """The names of what gets the focus while the block runs, as a reader hears them."""
        events = []

        def on_focus(event):
            if event.detail1 == 1:
                events.append(event.source.name)

        self.pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
        try:
            yield events
        finally:
            self.pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")

    def open_dialog(self, opener):
        before = {self.root.getChildAtIndex(i).name for i in range(self.root.childCount)
                  if self.showing(self.root.getChildAtIndex(i))}
        opener()

        def shown():
            for i in range(self.root.childCount):
                w = self.root.getChildAtIndex(i)
                if w is not None and self.showing(w) and w.getRoleName() == "dialog" and w.name not in before:
                    return w
            return None

        dialog = wait_for(shown, 30)
        self.assertIsNotNone(dialog, "the dialog did not open")
        return dialog

    def close_dialog(self, dialog):
        self.x("xdotool", "key", "Escape")
        self.assertTrue(wait_for(lambda: not self.showing(dialog), 20), "the dialog did not close")

    def open_settings(self):
        def settings():
            self.focus_window()
            self.x("xdotool", "key", "ctrl+e")

        return self.open_dialog(settings)


class AccessibilityTest(Session):

    def test_1_december_grid_keys_and_sun_times(self):
        pyatspi = self.pyatspi
        grid = self.december()
        table = grid.queryTable()
        self.assertEqual((table.nRows, table.nColumns), (6, 7))
        self.assertEqual([table.getColumnDescription(c) for c in range(7)], DAYS)
        self.assertRegex(table.getRowDescription(0), r"^Kalenderwoche \d+$")
        # The week numbers are the rows' headers, as a reader names them on a row change.
        for row in range(6):
            header = table.getRowHeader(row)
            self.assertIsNotNone(header, "row %d has no header" % row)
            self.assertEqual(header.getRoleName(), "table row header")
            self.assertEqual(header.name, table.getRowDescription(row))
        # The way in from the keyboard is named where a reader looks for it.
        self.assertIn("Strg+M", grid.description)

        eve = self.cell(grid, 24)
        self.assertIn("Heiligabend", eve.name)
        neighbours = [grid.getChildAtIndex(i).name for i in range(grid.childCount)]
        self.assertTrue(any(n.endswith("gehört zum Folgemonat") for n in neighbours), neighbours)

        from gi.repository import GLib

        with self.focus_events() as events:
            self.focus_window()
            x, y, w, h = eve.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            self.x("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
            self.assertTrue(wait_for(lambda: self.focused_cell(grid) is not None
                                     and self.focused_cell(grid).name.startswith(eve.name.split(", Heiligabend")[0]), 20),
                            "the clicked cell did not get the focus")
            # Selected is a state, so the reader does not hear it twice through a new name.
            self.assertTrue(self.focused_cell(grid).getState().contains(pyatspi.STATE_SELECTED))
            self.assertNotIn("ausgewählt", self.focused_cell(grid).name)
            del events[:]
            self.x("xdotool", "key", "Right")
            year = int(grid.name.split()[1])
            christmas = "%s, 25. Dezember %d" % (DAYS[datetime.date(year, 12, 25).weekday()], year)

            def moved():
                GLib.MainContext.default().iteration(False)
                c = self.focused_cell(grid)
                return c is not None and c.name.startswith(christmas)

            self.assertTrue(wait_for(moved, 20), "Right did not move the focus to %s" % christmas)
            self.assertIn("Weihnachtstag", self.focused_cell(grid).name)
            self.assertTrue(wait_for(lambda: GLib.MainContext.default().iteration(False) or
                                     any(n.startswith(christmas) for n in events), 10),
                            "no focus event for the new cell: %s" % events)
            # Away from the grid with Tab, and back with its key, to the day chosen.
            self.x("xdotool", "key", "Tab")
            self.assertTrue(wait_for(lambda: GLib.MainContext.default().iteration(False) or
                                     self.focused_cell(grid) is None, 20), "Tab did not leave the grid")
            self.x("xdotool", "key", "ctrl+m")
            self.assertTrue(wait_for(moved, 20), "Strg+M did not take the keyboard back to %s" % christmas)

        # The panel shows the selected day, 25 December, in Berlin (UTC+1 in winter).
        sun = wait_for(lambda: self.find(self.main_window(), "text", r"^Sonne: Aufgang"), 10)
        self.assertIsNotNone(sun, "no sun field")
        m = re.fullmatch(r"Sonne: Aufgang (\d\d):(\d\d), Höchststand (\d\d):(\d\d), Untergang (\d\d):(\d\d)", sun.name)
        self.assertIsNotNone(m, sun.name)
        import ephem
        place = ephem.Observer()
        place.lat, place.lon = str(BERLIN[0]), str(BERLIN[1])
        place.pressure = 0
        # 34' of refraction; ephem adds the sun's upper limb itself.
        place.horizon = "-0:34"
        place.date = ephem.Date(datetime.datetime(year, 12, 25, 0, 0) - datetime.timedelta(hours=1))
        body = ephem.Sun()
        expected = [place.next_rising(body), place.next_transit(body), place.next_setting(body)]
        for i, when in enumerate(expected):
            local = ephem.Date(when + ephem.hour).datetime()
            shown = datetime.datetime(year, 12, 25, int(m.group(2 * i + 1)), int(m.group(2 * i + 2)))
            # This reads the panel; the minutes themselves are the astronomy tests' matter.
            self.assertLessEqual(abs((shown - local).total_seconds()), 90, "%s against ephem %s" % (sun.name, local))
        moon = self.find(self.main_window(), None, r"^Mondphase: \w")
        self.assertIsNotNone(moon, "the moon phase picture has no name with its phase")
        sign = self.find(self.main_window(), None, r"^Sternzeichen: Steinbock$")
        self.assertIsNotNone(sign, "the star sign picture of 25 December does not read Steinbock")

    def test_2_every_control_named(self):
        missing = self.unnamed(self.main_window(), "Hauptfenster")
        self.assertEqual(missing, [], "controls without a name")

    def test_3_dialogs_named(self):
        press = lambda name: lambda: self.find(self.main_window(), "push button", name).queryAction().doAction(0)

        def settings():
            self.focus_window()
            self.x("xdotool", "key", "ctrl+e")

        for title, opener in (("Einstellungen", settings), ("Weltzeit", press("^Weltzeit$")),
                              ("Datumsrechner", press("^Datumsrechner$")),
                              ("Druckvorschau", press("^Kalender drucken$"))):
            with self.subTest(title):
                dialog = self.open_dialog(opener)
                self.assertTrue(dialog.name.strip(), "a dialog without a title")
                missing = self.unnamed(dialog, title)
                self.close_dialog(dialog)
                self.assertEqual(missing, [], "controls without a name")
        with self.subTest("Termin bearbeiten"):
            # The holiday editor opens from the settings, over them.
            settings_dialog = self.open_dialog(settings)
            editor = self.open_dialog(lambda: self.find(settings_dialog, "push button", "^Bearbeiten$")
                                      .queryAction().doAction(0))
            missing = self.unnamed(editor, "Termin bearbeiten")
            self.close_dialog(editor)
            self.close_dialog(settings_dialog)
            self.assertEqual(missing, [], "controls without a name")


class LongListTest(Session):
    """The settings' rule list with 19,000 own rules, read as a screen reader reads it."""

    RULES = 19000

    @staticmethod
    def day_of(i):
        # Fixed days spread over the year (day + 256 * month), every other one switched off.
        return 1 + i % 28, 1 + i % 12

    @classmethod
    def program_ini(cls):
        # The data version keeps the shipped holidays out, so the list holds these rules alone.
        lines = ["[Config]", "Top=20", "Left=20", "Options=0", "[Holidays]", "Count=%d" % cls.RULES,
                 "DataVersion=999"]
        for i in range(cls.RULES):
            day, month = cls.day_of(i)
            lines += ["[Holiday%03d]" % i, "Name=Termin %d" % i, "Active=%d" % (i % 2), "View=3", "Type=0",
                      "Mult=0", "Day=%d" % (day + 256 * month)]
        return "\n".join(lines) + "\n"

    PLACES = 50000

    def write_places(self):
        # The user's own place list, longer than any country's.
        folder = os.path.join(self.home, ".config", "tarnevik")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "D-Orte.dat"), "w", encoding="utf-8") as f:
            for i in range(self.PLACES):
                f.write("Ort %05d,%.2f,%.2f,Europe/Berlin\n" % (i, 47 + i % 800 / 100, 6 + i % 900 / 100))

    def find_control(self, root, role, pattern):
        """As find, not looking into lists and their thousands of lines."""
        stack = [root]
        while stack:
            a = stack.pop()
            if a is None:
                continue
            if a.getRoleName() == role and re.search(pattern, a.name or ""):
                return a
            if a.getRoleName() not in ("tree", "tree table", "list", "table", "combo box"):
                stack.extend(a.getChildAtIndex(i) for i in range(a.childCount))
        return None

    def rule_list(self, dialog):
        # Not through the list's own lines: the point is that a reader need not walk them.
        stack = [dialog]
        while stack:
            a = stack.pop()
            if a is None:
                continue
            role = a.getRoleName()
            if role in ("tree", "tree table"):
                return a
            if role != "combo box":  # nor into the zone chooser's 400 lines
                stack.extend(a.getChildAtIndex(i) for i in range(a.childCount))
        return None

    def test_deep_row_read_by_its_number(self):
        pyatspi = self.pyatspi
        dialog = self.open_settings()
        try:
            rules = self.rule_list(dialog)
            self.assertIsNotNone(rules, "no list in the settings")
            table = rules.queryTable()
            self.assertEqual(table.nRows, self.RULES)
            self.assertEqual(table.nColumns, 2)
            self.assertEqual([table.getColumnDescription(c) for c in range(2)], ["Name", "Datum"])
            for row in (self.RULES - 1, self.RULES - 2, 9876):
                day, month = self.day_of(row)
                name = table.getAccessibleAt(row, 0)
                self.assertEqual(name.name, "Termin %d" % row)
                self.assertEqual(table.getAccessibleAt(row, 1).name, "%d.%d." % (day, month))
                # The check mark is the state a reader says, not part of the name.
                self.assertEqual(name.getState().contains(pyatspi.STATE_CHECKED), row % 2 == 1, row)

            # The two picture buttons that switch the whole group say what they do.
            for name in ("Private Termine im Kalender anzeigen", "Private Termine im Kalender nicht anzeigen"):
                self.assertIsNotNone(self.find_control(dialog, "push button", "^%s$" % name), name)

            from gi.repository import GLib

            with self.focus_events() as events:
                # End takes the keyboard to the last rule, and the reader hears its name.
                self.x("xdotool", "key", "End")
                last = "Termin %d" % (self.RULES - 1)
                self.assertTrue(wait_for(lambda: GLib.MainContext.default().iteration(False) or last in events, 20),
                                "no focus event for the last line: %s" % events[-5:])
        finally:
            self.close_dialog(dialog)

    def test_place_list_read_by_its_number(self):
        self.write_places()
        dialog = self.open_settings()
        try:
            tabs = self.find_control(dialog, "page tab list", "")
            self.assertIsNotNone(tabs, "no pages in the settings")
            page = [tabs.getChildAtIndex(i) for i in range(tabs.childCount)
                    if tabs.getChildAtIndex(i).name == "Grundeinstellungen"]
            self.assertTrue(page, "no page Grundeinstellungen")
            page[0].queryAction().doAction(0)
            button = wait_for(lambda: self.find_control(dialog, "push button", "^Ort auswählen$"), 10)
            self.assertIsNotNone(button, "no button Ort auswählen")
            places = self.open_dialog(lambda: button.queryAction().doAction(0))
            try:
                self.assertEqual(places.name, "Verfügbare Orte")
                found = self.find_control(places, "list", "")
                self.assertIsNotNone(found, "no list of places")
                table = found.queryTable()
                self.assertEqual(table.nRows, self.PLACES)
                for row in (self.PLACES - 1, 31415):
                    self.assertEqual(table.getAccessibleAt(row, 0).name, "Ort %05d" % row)
            finally:
                self.close_dialog(places)
        finally:
            self.close_dialog(dialog)


if __name__ == "__main__":
    unittest.main(verbosity=2)
