#!/usr/bin/env python3
"""The installed Tarnevik: `cmake --install` into a DESTDIR and the Debian package, each run
from where it lies with a temporary HOME; the desktop's validators on the installed files."""

import os
import re
import shutil
import signal
import stat
import struct
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

SOURCE = os.environ["TARNEVIK_SOURCE_DIR"]
BUILD = os.environ["TARNEVIK_BUILD_DIR"]
BIN = os.path.join(BUILD, "bin")
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def run(args, **kw):
    return subprocess.run(args, capture_output=True, timeout=kw.pop("timeout", 300), **kw)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


class InstalledTree:
    """Checks shared by both ways of installing: `root` holds usr/…"""

    def check_tree(self, root):
        usr = os.path.join(root, "usr")
        for prog in ("tarnevik", "tarnevik-cli"):
            path = os.path.join(usr, "bin", prog)
            self.assertTrue(os.access(path, os.X_OK), path)
        # The printing, publishing and subscribing helpers of tarnevik-cli are no commands of the user's.
        for name in ("tarnevik-drucken", "tarnevik-veroeffentlichen", "tarnevik-abonnieren"):
            helper = os.path.join(usr, "libexec", "tarnevik", name)
            self.assertTrue(os.access(helper, os.X_OK), helper)
            self.assertFalse(os.path.exists(os.path.join(usr, "bin", name)))
        # Only the helper loads Qt Gui; the tool's other commands load Qt Core alone.
        libs = run(["ldd", os.path.join(usr, "bin", "tarnevik-cli")]).stdout.decode()
        self.assertIn("libQt6Core", libs)
        for lib in ("libQt6Gui", "libQt6Widgets", "libQt6PrintSupport"):
            self.assertNotIn(lib, libs)
        data = os.path.join(usr, "share", "tarnevik")
        self.assertTrue(os.path.isfile(os.path.join(data, "Holidays.ini")))
        # Every data file the build puts beside the programs is installed, whoever added it.
        for dirpath, _, files in os.walk(BIN):
            for name in files:
                path = os.path.join(dirpath, name)
                if os.stat(path).st_mode & stat.S_IXUSR:
                    continue
                rel = os.path.relpath(path, BIN)
                self.assertTrue(os.path.isfile(os.path.join(data, rel)), "nicht installiert: " + rel)
        self.assertFalse(os.path.exists(os.path.join(usr, "bin", "Holidays.ini")))

        desktop = os.path.join(usr, "share", "applications", "tarnevik.desktop")
        with open(desktop, encoding="utf-8") as f:
            entry = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
        self.assertEqual(entry["Name"], "Tarnevik")
        self.assertEqual(entry["GenericName"], "Kalender")
        self.assertEqual(entry["Categories"], "Office;Calendar;")
        self.assertEqual(entry["Icon"], "tarnevik")
        self.assertEqual(entry["Exec"].split()[0], "tarnevik")
        for word in ("Feiertage", "Mondphasen", "Sonnenaufgang", "Jahreskalender"):
            self.assertIn(word, entry["Keywords"].split(";"))
        p = run(["desktop-file-validate", desktop])
        report = (p.stdout + p.stderr).decode()
        self.assertEqual(p.returncode, 0, report)
        self.assertNotIn("error", report)
        self.assertNotIn("warning", report)
        # One main category, so the menu lists the program once.
        self.assertNotIn("hint", report)

        metainfo_dir = os.path.join(usr, "share", "metainfo")
        [metainfo] = [os.path.join(metainfo_dir, n) for n in os.listdir(metainfo_dir)]
        p = run(["appstreamcli", "validate", "--no-net", metainfo])
        self.assertEqual(p.returncode, 0, (p.stdout + p.stderr).decode())
        tree = ET.parse(metainfo).getroot()
        self.assertTrue(metainfo.endswith("/" + tree.findtext("id") + ".metainfo.xml"))
        self.assertEqual(tree.findtext("launchable"), "tarnevik.desktop")
        self.assertEqual(tree.findtext("project_license"), "GPL-3.0-or-later")
        # The program speaks German only; software centres show it.
        self.assertEqual([l.text for l in tree.findall("languages/lang")], ["de"])
        # The licence: machine-readable copyright file with SPDX names, the text beside the source.
        with open(os.path.join(usr, "share", "doc", "tarnevik", "copyright"), encoding="utf-8") as f:
            copyright_text = f.read()
        self.assertTrue(copyright_text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("Files: *\nCopyright: 2024-2026 Tarnevik-Projekt", copyright_text)
        self.assertIn("\nLicense: GPL-3.0-or-later\n", copyright_text)
        self.assertIn("/usr/share/common-licenses/GPL-3", copyright_text)
        with open(os.path.join(SOURCE, "LICENSE"), "rb") as a, open("/usr/share/common-licenses/GPL-3", "rb") as b:
            self.assertEqual(a.read(), b.read())
        self.assertIn("Feiertage", "".join(tree.find("description").itertext()))
        shot = tree.find("screenshots/screenshot/image")
        self.assertEqual((int(shot.get("width")), int(shot.get("height"))),
                         png_size(os.path.join(SOURCE, "resources", "desktop", "screenshot.png")))

        icons = os.path.join(usr, "share", "icons", "hicolor")
        for size in ICON_SIZES:
            self.assertEqual(png_size(os.path.join(icons, f"{size}x{size}", "apps", "tarnevik.png")), (size, size))
        svg = ET.parse(os.path.join(icons, "scalable", "apps", "tarnevik.svg")).getroot()
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual(svg.get("viewBox"), "0 0 100 100")
        self.assertGreater(len(svg.findall(".//{http://www.w3.org/2000/svg}path")), 10)

        for page in ("tarnevik.1.gz", "tarnevik-cli.1.gz"):
            path = os.path.join(usr, "share", "man", "man1", page)
            p = run(["man", "--warnings", "-E", "UTF-8", "-l", path],
                    env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MAN_KEEP_FORMATTING=""))
            self.assertEqual(p.returncode, 0)
            self.assertEqual(p.stderr.decode(), "", page)
            self.assertIn("BEZEICHNUNG", p.stdout.decode())
        # The manual page names every command the tool's own usage text names.
        page = run(["man", "-l", os.path.join(usr, "share", "man", "man1", "tarnevik-cli.1.gz")],
                   env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="200")).stdout.decode()
        usage = run([os.path.join(usr, "bin", "tarnevik-cli"), "--help"]).stdout.decode()
        commands = re.findall(r"^  ([a-z]+) ", usage, re.M)
        self.assertIn("ics", commands)
        for command in commands:
            self.assertRegex(page, r"\n {7}" + command + r" ", command)

        # The installed tool finds its data in share/tarnevik, with nothing of the build tree.
        home = tempfile.mkdtemp(prefix="tarnevik-home-")
        self.addCleanup(shutil.rmtree, home)
        env = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
               "XDG_RUNTIME_DIR": home, "TZ": "UTC", "LC_ALL": "C.UTF-8"}
        cli = os.path.join(usr, "bin", "tarnevik-cli")
        p = run([cli, "termine", "2026"], env=env, cwd=home)
        self.assertEqual(p.returncode, 0, p.stderr.decode())
        lines = p.stdout.decode().splitlines()
        self.assertIn("Neujahr:  1.1.", lines)
        self.assertIn("Karfreitag:  3.4.", lines)
        self.assertEqual(lines, run([os.path.join(BIN, "tarnevik-cli"), "termine", "2026"], env=env, cwd=home)
                         .stdout.decode().splitlines())
        p = run([cli, "ics", "2026", "--land", "BY"], env=env, cwd=home)
        self.assertEqual(p.returncode, 0, p.stderr.decode())
        self.assertIn(b"SUMMARY:Fronleichnam", p.stdout)
        # It is this tree's file that counts, not one of another installation.
        shipped = os.path.join(data, "Holidays.ini")
        with open(shipped, encoding="utf-8") as f:
            text = f.read()
        with open(shipped, "w", encoding="utf-8") as f:
            f.write(text.replace("Name=Neujahr\n", "Name=Neujahr im Baum\n", 1))
        p = run([cli, "termine", "2026"], env=env, cwd=home)
        self.assertIn("Neujahr im Baum:  1.1.", p.stdout.decode().splitlines())
        # The installed tool prints through the installed helper, with the tree's rules.
        pdf = os.path.join(home, "k.pdf")
        p = run([cli, "drucken", "2026", "--pdf", pdf, "--layout", "3"], env=env, cwd=home)
        self.assertEqual(p.returncode, 0, p.stderr.decode())
        self.assertEqual(p.stdout.decode(), f"Jahreskalender 2026: 12 Seiten in „{pdf}“\n")
        text = run(["pdftotext", pdf, "-"]).stdout.decode()
        self.assertIn("im Baum", text)
        # So does the window: started and ended by a signal, it saves the rules it read.
        gui = subprocess.Popen([os.path.join(usr, "bin", "tarnevik")], cwd=home,
                               env=dict(env, QT_QPA_PLATFORM="offscreen"),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # Up once it catches SIGTERM (its orderly end).
            def catches_term():
                with open(f"/proc/{gui.pid}/status") as f:
                    caught = [l for l in f if l.startswith("SigCgt:")][0].split()[1]
                return int(caught, 16) >> (signal.SIGTERM - 1) & 1
            end = time.monotonic() + 60
            while gui.poll() is None and not catches_term() and time.monotonic() < end:
                time.sleep(0.1)
            self.assertIsNone(gui.poll(), "the installed window ended by itself")
            self.assertTrue(catches_term())
            gui.send_signal(signal.SIGTERM)
            self.assertEqual(gui.wait(60), 0)
        finally:
            if gui.poll() is None:
                gui.kill()
                gui.wait()
        with open(os.path.join(home, ".config", "tarnevik.ini"), encoding="utf-8") as f:
            self.assertIn("Name=Neujahr im Baum\n", f.read())


class InstallTest(unittest.TestCase, InstalledTree):
    def test_cmake_install_into_destdir(self):
        root = tempfile.mkdtemp(prefix="tarnevik-destdir-")
        self.addCleanup(shutil.rmtree, root)
        p = run(["cmake", "--install", BUILD, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=root))
        self.assertEqual(p.returncode, 0, p.stderr.decode())
        self.check_tree(root)

    def test_debian_package(self):
        out = tempfile.mkdtemp(prefix="tarnevik-deb-")
        self.addCleanup(shutil.rmtree, out)
        p = run([os.path.join(SOURCE, "scripts", "build-deb.sh"), out], timeout=1500,
                env=dict(os.environ, JOBS=os.environ.get("JOBS", "4")))
        self.assertEqual(p.returncode, 0, (p.stdout + p.stderr).decode()[-4000:])
        debs = [n for n in os.listdir(out) if n.endswith(".deb")]
        self.assertEqual(len(debs), 1, debs)
        deb = os.path.join(out, debs[0])
        self.assertRegex(debs[0], r"^tarnevik_\d+\.\d+\.\d+_[a-z0-9]+\.deb$")

        p = run(["lintian", "--tag-display-limit", "0", deb])
        tags = p.stdout.decode().splitlines()
        self.assertEqual([t for t in tags if t.startswith("E:")], [], "\n".join(tags))
        self.assertEqual([t for t in tags if t.startswith("W:")], [], "\n".join(tags))

        depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout.decode()
        names = {d.strip().split()[0] for d in depends.split(",")}
        for needed in ("qt6-translations-l10n", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libc6"):
            self.assertIn(needed, names, depends)
        # Computed, not written by hand: no build package among them.
        self.assertFalse(any(n.endswith("-dev") for n in names), depends)

        listing = run(["dpkg-deb", "-c", deb]).stdout.decode().splitlines()
        # The path is all after the five columns before it; it may hold spaces.
        paths = [line.split(None, 5)[5] for line in listing]
        self.assertTrue(all(p.startswith("./usr/") or p == "./" for p in paths), paths)
        self.assertFalse(any("/usr/local" in p or "tst_" in p or "bench" in p or "makeicons" in p for p in paths))
        self.assertTrue(all(line.split()[1] == "root/root" for line in listing))
        for wanted in ("./usr/share/doc/tarnevik/copyright", "./usr/share/doc/tarnevik/changelog.gz"):
            self.assertIn(wanted, paths)


        root = os.path.join(out, "root")
        self.assertEqual(run(["dpkg-deb", "-x", deb, root]).returncode, 0)
        # Every library the programs link directly comes from a package the package depends on.
        for prog in ("bin/tarnevik", "bin/tarnevik-cli", "libexec/tarnevik/tarnevik-drucken",
                     "libexec/tarnevik/tarnevik-veroeffentlichen", "libexec/tarnevik/tarnevik-abonnieren"):
            path = os.path.join(root, "usr", prog)
            needed = [l.split()[1] for l in run(["objdump", "-p", path]).stdout.decode().splitlines()
                      if l.strip().startswith("NEEDED")]
            self.assertIn("libQt6Core.so.6", needed)
            found = {}
            for l in run(["ldd", path]).stdout.decode().splitlines():
                # The dynamic loader has no "=>": its path stands alone.
                name, _, where = l.strip().rpartition(" => ")
                found[name or os.path.basename(where.split()[0])] = where
            for lib in needed:
                file = os.path.realpath(found[lib].split()[0])
                owner = run(["dpkg", "-S", file]).stdout.decode() or \
                    run(["dpkg", "-S", file.replace("/usr/lib/", "/lib/", 1)]).stdout.decode()
                self.assertIn(owner.split(":")[0], names, f"{prog}: {lib} ({owner.strip()})")
        self.check_tree(root)


if __name__ == "__main__":
    unittest.main(verbosity=2)
