#!/usr/bin/env python3
"""tarnevik-cli veroeffentlichen against a real Radicale, read back with python3-caldav and
compared with tarnevik-cli ics for the same years."""

import base64
import datetime
import http.client
import http.server
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import unittest
import xml.etree.ElementTree as ET

import caldav
import icalendar

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import e2e  # noqa: E402

BIN = os.path.join(os.environ["TARNEVIK_BIN_DIR"], "tarnevik-cli")
ICALCHECK = os.environ["TARNEVIK_ICALCHECK"]
USER, PASSWORD = "anna", "Geheim 42!"

# hvHoliday, hvOther, hvPrivate as a set; hvHidden is 16.
LISTED = 2 | 4 | 8


def rule(name, view, day, kind=0, mult=0, offset=0):
    return dict(Name=name, Active=1, View=view, Type=kind, Mult=mult, Day=day, Offset=offset)


# Own rules only, none on a shipped holiday's day, so no update of the shipped rules mixes in.
RULES = [
    rule("Jahresbeginn", 1, 1 * 256 + 2),
    rule("Geburtstag Anna", 3, 2 * 256 + 14),
    rule("Urlaub", 2, 12 * 256 + 28, mult=6),           # runs into the next year
    rule("Osterdienstag", 1, 0, kind=1, offset=2),
    rule("Chor", 2, 1 * 65536 + 8 * 256 + 2, kind=4),   # every 8 weeks on Wednesday
    rule("Geheimes", 4, 6 * 256 + 1),                   # hidden: published only when chosen
]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class CalDavTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tarnevik-caldav-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.home = os.path.join(self.dir, "home")
        os.makedirs(os.path.join(self.home, ".config"))
        self.ini = os.path.join(self.home, ".config", "tarnevik.ini")
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_STATE_HOME=os.path.join(self.home, "state"),
                        XDG_CACHE_HOME=os.path.join(self.home, ".cache"), TZ="UTC", LC_ALL="C.UTF-8")
        # No keyring unless a test starts one: the password comes from standard input.
        self.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.dir, "no-bus")
        self.env.pop("DISPLAY", None)
        self.port = free_port()
        self.storage = os.path.join(self.dir, "radicale")
        with open(os.path.join(self.dir, "users"), "w") as f:
            f.write(f"{USER}:{PASSWORD}\n")
        with open(os.path.join(self.dir, "radicale.conf"), "w") as f:
            f.write(f"[server]\nhosts = 127.0.0.1:{self.port}\n"
                    f"[auth]\ntype = htpasswd\nhtpasswd_filename = {self.dir}/users\nhtpasswd_encryption = plain\n"
                    f"[storage]\nfilesystem_folder = {self.storage}\n[logging]\nlevel = warning\n")
        self.server = None
        self.start_server()
        self.url = f"http://127.0.0.1:{self.port}/{USER}/kalender/"
        self.assertEqual(self.request("MKCALENDAR", self.url)[0], 201)
        self.year = datetime.date.today().year
        self.write_ini(RULES)

    def start_server(self):
        self.server = subprocess.Popen(["radicale", "--config", os.path.join(self.dir, "radicale.conf")],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop_server, self.server)

        def up():
            try:
                socket.create_connection(("127.0.0.1", self.port), 0.5).close()
                return True
            except OSError:
                return False
        self.assertTrue(e2e.wait_for(up, 30), "Radicale startet nicht")

    @staticmethod
    def stop_server(server):
        if server.poll() is None:
            server.kill()
            server.wait()

    def write_ini(self, rules, groups=LISTED, back=0, ahead=1, timeout=30, url=None, user=USER,
                  subscriptions=None, feeds=()):
        lines = ["[CalDAV]", f"Url={url or self.url}", f"User={user}", f"Groups={groups}",
                 f"YearsBack={back}", f"YearsAhead={ahead}", f"Timeout={timeout}"]
        if subscriptions is not None:
            lines.append(f"Subscriptions={subscriptions}")
        lines += ["", "[Holidays]", f"Count={len(rules)}", ""]
        if feeds:
            lines += ["[Subscriptions]", f"Count={len(feeds)}", ""]
            for i, (name, address) in enumerate(feeds):
                lines += [f"[Subscription{i:03d}]", f"Name={name}", f"Url={address}", "Active=1", ""]
        for i, r in enumerate(rules):
            lines.append(f"[Holiday{i:03d}]")
            lines += [f"{k}={v}" for k, v in r.items()]
            lines.append("")
        with open(self.ini, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))

    def request(self, method, url, body=b"", headers=None):
        path = url.split(f":{self.port}", 1)[1]
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        auth = base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode()
        c.request(method, path, body=body, headers={"Authorization": "Basic " + auth, **(headers or {})})
        r = c.getresponse()
        data = r.read()
        c.close()
        return r.status, data

    def publish(self, *args, password=PASSWORD, env=None, timeout=120):
        return subprocess.run([BIN, "veroeffentlichen", "--passwort-stdin", *args],
                              input=(password + "\n").encode(), capture_output=True, env=env or self.env,
                              timeout=timeout)

    def publish_ok(self, *args):
        p = self.publish(*args)
        self.assertEqual(p.returncode, 0, p.stdout.decode() + p.stderr.decode())
        return p.stdout.decode().strip()

    def etags(self):
        """The collection's members and their ETags, as a PROPFIND of our own sees them."""
        body = b'<?xml version="1.0"?><d:propfind xmlns:d="DAV:"><d:prop><d:getetag/></d:prop></d:propfind>'
        status, data = self.request("PROPFIND", self.url, body, {"Depth": "1", "Content-Type": "application/xml"})
        self.assertEqual(status, 207)
        result = {}
        for resp in ET.fromstring(data).findall("{DAV:}response"):
            href = resp.find("{DAV:}href").text
            etag = resp.find(".//{DAV:}getetag")
            if not href.endswith("/") and etag is not None:
                result[href.rsplit("/", 1)[1]] = etag.text
        return result

    def server_events(self):
        """(summary, first day, day after the last) of every event, read by python3-caldav."""
        client = caldav.DAVClient(url=self.url, username=USER, password=PASSWORD)
        events = []
        for ev in client.calendar(url=self.url).events():
            for ve in icalendar.Calendar.from_ical(ev.data).walk("VEVENT"):
                events.append((str(ve["SUMMARY"]), ve.decoded("DTSTART"), ve.decoded("DTEND")))
        return sorted(events)

    def ics_events(self):
        p = subprocess.run([BIN, "ics", str(self.year), "--bis", str(self.year + 1)], capture_output=True,
                           env=self.env, timeout=60)
        self.assertEqual(p.returncode, 0, p.stderr.decode())
        return sorted((str(ve["SUMMARY"]), ve.decoded("DTSTART"), ve.decoded("DTEND"))
                      for ve in icalendar.Calendar.from_ical(p.stdout).walk("VEVENT"))

    def test_publish_matches_ics_and_again_changes_nothing(self):
        out = self.publish_ok()
        expected = self.ics_events()
        self.assertGreater(len(expected), 10)
        self.assertEqual(out, f"{len(expected)} neu, 0 geändert, 0 entfernt")
        self.assertEqual(self.server_events(), expected)
        self.assertNotIn("Geheimes", {e[0] for e in self.server_events()})
        # Each resource as the server keeps it passes libical's check (no METHOD, one event).
        folder = os.path.join(self.storage, "collection-root", USER, "kalender")
        for name in os.listdir(folder):
            if name.endswith(".ics"):
                p = subprocess.run([ICALCHECK, os.path.join(folder, name)], capture_output=True, timeout=60)
                self.assertEqual(p.returncode, 0, name + ": " + p.stderr.decode(errors="replace"))
                with open(os.path.join(folder, name), "rb") as f:
                    self.assertNotIn(b"METHOD:", f.read())
        before = self.etags()
        self.assertEqual(self.publish_ok(), f"Alles aktuell: {len(expected)} Termine auf dem Server")
        self.assertEqual(self.etags(), before)
        # The password is nowhere in the program's files.
        for root, _, files in os.walk(self.home):
            for name in files:
                with open(os.path.join(root, name), "rb") as f:
                    self.assertNotIn(PASSWORD.encode(), f.read(), name)

    def test_changed_and_removed_rules_change_exactly_their_resources(self):
        client = caldav.DAVClient(url=self.url, username=USER, password=PASSWORD)
        foreign = ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//DE\r\nBEGIN:VEVENT\r\nUID:fremd-1\r\n"
                   "DTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20260301\r\nDTEND;VALUE=DATE:20260302\r\n"
                   "SUMMARY:Fremder Termin\r\n"
                   "END:VEVENT\r\nEND:VCALENDAR\r\n")
        client.calendar(url=self.url).save_event(foreign)
        self.publish_ok()
        before = self.etags()
        rules = [dict(r) for r in RULES if r["Name"] != "Geburtstag Anna"]
        next(r for r in rules if r["Name"] == "Urlaub")["Mult"] = 3
        self.write_ini(rules)
        self.assertEqual(self.publish_ok(), "0 neu, 2 geändert, 2 entfernt")
        after = self.etags()
        self.assertEqual(len(before) - len(after), 2)
        changed = {n for n in after if after[n] != before[n]}
        self.assertEqual(len(changed), 2)
        self.assertEqual(self.server_events(), sorted(self.ics_events() + [
            ("Fremder Termin", datetime.date(2026, 3, 1), datetime.date(2026, 3, 2))]))
        urlaub = [e for e in self.server_events() if e[0] == "Urlaub"]
        self.assertTrue(all(e[2] - e[1] == datetime.timedelta(days=4) for e in urlaub), urlaub)

    def test_resource_changed_by_another_client_is_reported_and_kept(self):
        self.publish_ok()
        client = caldav.DAVClient(url=self.url, username=USER, password=PASSWORD)
        cal = client.calendar(url=self.url)
        theirs = next(ev for ev in cal.events() if "SUMMARY:Jahresbeginn" in ev.data
                      and f"DTSTART;VALUE=DATE:{self.year}0102" in ev.data)
        theirs.data = theirs.data.replace("SUMMARY:Jahresbeginn", "SUMMARY:Vom Handy geändert")
        theirs.save()
        rules = [dict(r) for r in RULES]
        rules[0]["Name"] = "Jahresbeginn"  # same identity ...
        rules[0]["View"] = 2               # ... other group: both resources change
        self.write_ini(rules)
        p = self.publish()
        out = p.stdout.decode()
        self.assertEqual(p.returncode, 0, out + p.stderr.decode())
        self.assertIn("0 neu, 1 geändert, 0 entfernt; 1 auf dem Server von anderer Seite geändert", out)
        self.assertIn("nicht überschrieben: tarnevik-", out)
        summaries = [e for e in self.server_events() if e[1] == datetime.date(self.year, 1, 2)]
        self.assertEqual([e[0] for e in summaries], ["Vom Handy geändert"])

    def test_server_killed_in_the_middle_finishes_next_time(self):
        # Every week for six years: enough requests to stop the server among them.
        rules = RULES + [rule("Sport", 2, 1 * 65536 + 1 * 256 + 4, kind=4)]
        self.write_ini(rules, ahead=5)
        run = subprocess.Popen([BIN, "veroeffentlichen", "--passwort-stdin"], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env)
        run.stdin.write((PASSWORD + "\n").encode())
        run.stdin.close()
        run.stdin = None
        folder = os.path.join(self.storage, "collection-root", USER, "kalender")
        self.assertTrue(e2e.wait_for(lambda: len([f for f in os.listdir(folder) if f.endswith(".ics")]) > 20, 60))
        self.server.send_signal(signal.SIGKILL)
        self.server.wait()
        out, err = run.communicate(timeout=120)
        self.assertEqual(run.returncode, 1, out.decode() + err.decode())
        self.assertIn("der Rest folgt beim nächsten Mal", out.decode())
        self.start_server()
        self.publish_ok()
        p = subprocess.run([BIN, "ics", str(self.year), "--bis", str(self.year + 5)], capture_output=True,
                           env=self.env, timeout=60)
        expected = sorted((str(ve["SUMMARY"]), ve.decoded("DTSTART"), ve.decoded("DTEND"))
                          for ve in icalendar.Calendar.from_ical(p.stdout).walk("VEVENT"))
        self.assertEqual(self.server_events(), expected)
        self.assertTrue(self.publish_ok().startswith("Alles aktuell"))

    def test_faults_get_german_messages(self):
        cases = [
            ("falsches Passwort", {}, "x", 1, "hat Benutzername oder Passwort abgelehnt"),
            ("keine Kalendersammlung", {"url": f"http://127.0.0.1:{self.port}/{USER}/"}, PASSWORD, 1,
             "liegt keine Kalendersammlung"),
            ("Passwort in der Adresse", {"url": f"http://{USER}:x@127.0.0.1:{self.port}/{USER}/kalender/"}, PASSWORD,
             2, "enthält einen Benutzernamen oder ein Passwort"),
            ("http ins Netz", {"url": "http://kalender.example.org/anna/"}, PASSWORD, 2, "Ohne Verschlüsselung"),
        ]
        for what, ini, password, rc, text in cases:
            with self.subTest(what):
                self.write_ini(RULES, **ini)
                p = self.publish(password=password)
                self.assertEqual(p.returncode, rc, p.stdout.decode() + p.stderr.decode())
                self.assertIn(text, p.stdout.decode() + p.stderr.decode())
        # A server that takes the connection and never answers.
        with socket.socket() as silent:
            silent.bind(("127.0.0.1", 0))
            silent.listen(8)
            self.write_ini(RULES, url=f"http://127.0.0.1:{silent.getsockname()[1]}/k/", timeout=2)
            p = self.publish(timeout=60)
        self.assertEqual(p.returncode, 1, p.stderr.decode())
        self.assertIn("hat nicht innerhalb von 2 Sekunden geantwortet", p.stdout.decode())
        # Nothing published before, so nothing on the server changed.
        self.assertEqual(self.etags(), {})

    def test_subscribed_events_are_published_only_when_chosen(self):
        year = self.year
        feed = ("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Schulamt//DE\nBEGIN:VEVENT\nUID:ferien-1\n"
                f"DTSTART;VALUE=DATE:{year}0302\nDTEND;VALUE=DATE:{year}0305\nSUMMARY:Winterferien\n"
                "END:VEVENT\nEND:VCALENDAR\n").encode()

        class Feed(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200)
                self.send_header("Content-Type", "text/calendar")
                self.send_header("Content-Length", str(len(feed)))
                self.end_headers()
                self.wfile.write(feed)

            def log_message(self, *args):
                pass

        feeds = [("Ferien", f"http://127.0.0.1:{self.serve(Feed)}/ferien.ics")]
        ferien = ("Winterferien", datetime.date(year, 3, 2), datetime.date(year, 3, 5))
        # Sonstige (the subscription's group) is published: still the subscription is left out
        # until it is chosen, and then it is published even without its group.
        for what, groups, flag, published in [("nicht gewählt", LISTED, None, False),
                                              ("gewählt", 2 | 8, 1, True),
                                              ("abgewählt", LISTED, 0, False)]:
            with self.subTest(what):
                self.write_ini(RULES, groups=groups, subscriptions=flag, feeds=feeds)
                p = subprocess.run([BIN, "abonnieren", feeds[0][1]], capture_output=True, env=self.env, timeout=60)
                self.assertEqual(p.returncode, 0, p.stdout.decode() + p.stderr.decode())
                self.assertIn(ferien, self.ics_events())
                self.publish_ok()
                self.assertEqual(ferien in self.server_events(), published)
                # The own entries of an unchosen group stay off the server all the same.
                self.assertNotIn("Urlaub" if groups == 2 | 8 else "Geheimes", {e[0] for e in self.server_events()})

    def serve(self, handler, tls=False):
        """A small server of the test's own on the loopback, in a thread: its port."""
        httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        if tls:
            key, cert = os.path.join(self.dir, "key.pem"), os.path.join(self.dir, "cert.pem")
            subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                            "-days", "1", "-subj", "/CN=127.0.0.1"], check=True, capture_output=True, timeout=60)
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(cert, key)
            httpd.socket = context.wrap_socket(httpd.socket, server_side=True)
        threading.Thread(target=httpd.serve_forever, daemon=True).start()
        self.addCleanup(httpd.server_close)
        self.addCleanup(httpd.shutdown)
        return httpd.server_address[1]

    def test_untrusted_certificate_and_redirects_are_not_followed(self):
        answered = []

        class Redirect(http.server.BaseHTTPRequestHandler):
            def do_PROPFIND(self):
                answered.append(self.path)
                self.send_response(301)
                self.send_header("Location", "http://127.0.0.1:1/anderswo/")
                self.send_header("Content-Length", "0")
                self.end_headers()

            def log_message(self, *args):
                pass

        # A certificate nobody vouches for: nothing is sent, not even the password.
        port = self.serve(Redirect, tls=True)
        self.write_ini(RULES, url=f"https://127.0.0.1:{port}/kalender/")
        p = self.publish("--pruefen")
        self.assertEqual(p.returncode, 1, p.stderr.decode())
        self.assertIn("Dem Zertifikat des Servers „127.0.0.1:%d“ wird nicht vertraut" % port, p.stdout.decode())
        self.assertEqual(answered, [])
        # A redirect is told, not followed.
        port = self.serve(Redirect)
        self.write_ini(RULES, url=f"http://127.0.0.1:{port}/kalender/")
        p = self.publish()
        self.assertEqual(p.returncode, 1, p.stderr.decode())
        self.assertIn("leitet nach „http://127.0.0.1:1/anderswo/“ um", p.stdout.decode())
        self.assertEqual(answered, ["/kalender/"])

    def test_password_from_the_keyring(self):
        env = dict(self.env, XDG_RUNTIME_DIR=os.path.join(self.dir, "run"), XDG_DATA_HOME=os.path.join(self.home, "data"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        p = subprocess.run([BIN, "veroeffentlichen"], capture_output=True, env=env, timeout=60)
        self.assertEqual(p.returncode, 2)
        self.assertIn("Schlüsselbund des Desktops ist nicht erreichbar", p.stderr.decode())
        self.assertIn("--passwort-stdin", p.stderr.decode())
        bus, env["DBUS_SESSION_BUS_ADDRESS"] = e2e.start_session_bus(env)
        self.addCleanup(self.stop_server, bus)
        keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                   env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop_server, keyring)
        keyring.stdin.write(b"schluessel")
        keyring.stdin.close()
        p = subprocess.run([BIN, "veroeffentlichen"], capture_output=True, env=env, timeout=60)
        self.assertEqual(p.returncode, 2)
        self.assertIn("Im Schlüsselbund steht kein Passwort", p.stderr.decode())
        p = self.publish("--passwort-speichern", "--pruefen", env=env)
        self.assertEqual(p.returncode, 0, p.stderr.decode())
        self.assertIn("Verbindung in Ordnung", p.stdout.decode())
        p = subprocess.run([BIN, "veroeffentlichen"], capture_output=True, env=env, timeout=60)
        self.assertEqual(p.returncode, 0, p.stderr.decode())
        self.assertEqual(len(self.etags()), len(self.ics_events()))
        with open(self.ini, encoding="utf-8") as f:
            self.assertNotIn(PASSWORD, f.read())


if __name__ == "__main__":
    unittest.main(verbosity=2)
