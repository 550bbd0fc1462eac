"""What the end-to-end tests of the real window share: waiting for a condition, watching that
one stays away, and a private X server and session bus."""

import os
import shutil
import subprocess
import tempfile
import time

# How long a check that nothing appears watches: a window or menu that comes at all comes well
# within it, even under the sanitizers.
LATE = 3.0


def wait_for(predicate, timeout=45.0, step=0.1):
    # Generous: a first start under load (fontconfig, a busy machine) can take many seconds.
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


def stays_away(predicate, seconds=LATE, step=0.1):
    """True when predicate stays false for the whole time; False as soon as it holds."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return False
        time.sleep(step)
    return not predicate()


def start_xvfb():
    """A private X server on a display it picks itself: the process and the display name."""
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        return xvfb, ":" + f.readline().strip()


def start_session_bus(env=None):
    """A private D-Bus session bus: the process and its address."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return bus, bus.stdout.readline().decode().strip()


def stop_processes(procs, grace=10):
    """Ends the processes a test started, the last started first: politely, then by force."""
    for p in reversed(procs):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(grace)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait(10)


def private_home(test, prefix):
    """A fresh HOME for one test, removed after it: the folder, its runtime folder (0700), its
    configuration folder and the program INI file's name there."""
    home = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(shutil.rmtree, home, True)
    run = os.path.join(home, "run")
    os.mkdir(run, 0o700)
    config = os.path.join(home, ".config")
    os.mkdir(config)
    return home, run, config, os.path.join(config, "tarnevik.ini")
