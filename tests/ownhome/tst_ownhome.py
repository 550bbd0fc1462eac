#!/usr/bin/env python3
"""A test program run by hand, with the developer's HOME and no XDG_CONFIG_HOME, writes nothing
there (the file dialogs' history once went to ~/.config/QtProject.conf) and leaves no folder of
its own behind."""

import os
import subprocess
import sys
import tempfile
import unittest

PROGRAM = sys.argv.pop(1)


class OwnHomeTest(unittest.TestCase):
    def test_home_untouched(self):
        with tempfile.TemporaryDirectory(prefix="tarnevik-devhome-") as home, \
                tempfile.TemporaryDirectory(prefix="tarnevik-tmp-") as tmp:
            env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
            env.update(HOME=home, TMPDIR=tmp, QT_QPA_PLATFORM="offscreen", TARNEVIK_QT_FILE_DIALOG="1")
            p = subprocess.run([PROGRAM], env=env, capture_output=True, timeout=300)
            self.assertEqual(p.returncode, 0, p.stdout.decode(errors="replace")[-3000:])
            written = [os.path.relpath(os.path.join(d, f), home) for d, _, files in os.walk(home) for f in files]
            self.assertEqual(written, [])
            self.assertEqual(os.listdir(home), [])
            self.assertEqual([n for n in os.listdir(tmp) if n.startswith("tarnevik-test-home-")], [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
