#!/usr/bin/env bash
# A mutation check of our own: small wrong changes to the calendar core, the numeric edits and
# the printed page, one at a time, each in a scratch copy of the source. Every mutant is built
# incrementally in one reused build folder and run against its module's tests only; the mutant
# must make them fail. Prints each mutant with the tests that caught it. Fails when a mutant
# survives, when one does not build, and when its pattern is no longer found in the source
# (the code moved: mend the mutant, do not drop it silently).
#
#   scripts/mutants.sh [NAME...]   only the mutants whose name contains one of the words
#
# MUTANTS_DIR (default build/mutants) holds the copy and its build; JOBS the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=${MUTANTS_DIR:-$root/build/mutants}
jobs=${JOBS:-$(nproc)}
mkdir -p "$work"

python3 - "$root" "$work" "$jobs" "$@" <<'EOF'
import os, re, subprocess, sys, time

root, work, jobs, only = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
src, out = os.path.join(work, "src"), os.path.join(work, "build")

# name, file, test, text as it is, wrong text. The text must occur exactly once.
MUTANTS = [
    # calendar core
    ("list text of a range of -2 days", "calendar/yearlist.cpp", "tst_calendar",
     "if (e.Mult < -1 || e.Mult >= 2)", "if (e.Mult < -2 || e.Mult >= 2)"),
    ("list text drops the day before", "calendar/yearlist.cpp", "tst_calendar",
     "else if (e.Mult == 1 || e.Mult == -1)", "else if (e.Mult == 1)"),
    ("Easter a day late", "calendar/datetable.cpp", "tst_calendar",
     "const int og = 21 + d - r;", "const int og = 22 + d - r;"),
    ("first Advent a day early", "calendar/datetable.cpp", "tst_calendar",
     "return dec24 - dt::DayOfWeek(dec24) - 20;", "return dec24 - dt::DayOfWeek(dec24) - 21;"),
    ("last day of a month does not exist", "calendar/datetable.cpp", "tst_calendar",
     "day >= 1 && day <= dt::DaysInMonth(year, month)", "day >= 1 && day < dt::DaysInMonth(year, month)"),
    ("second weekday of a month is the first", "calendar/datetable.cpp", "tst_calendar",
     "case 2: d = int64_t(first) + 7 + (w + 7 - wF) % 7; break;",
     "case 2: d = int64_t(first) + (w + 7 - wF) % 7; break;"),
    ("last weekday of a month a week early", "calendar/datetable.cpp", "tst_calendar",
     "case 1: d = int64_t(last) - (wL + 7 - w) % 7; break;",
     "case 1: d = int64_t(last) - 7 - (wL + 7 - w) % 7; break;"),
    ("weekly extent one day short", "calendar/dayqueries.cpp", "tst_calendar",
     "return (x - t) % (p * 7) <= h.Mult;", "return (x - t) % (p * 7) < h.Mult;"),
    ("range one day short at its end", "calendar/dayqueries.cpp", "tst_calendar",
     "return h.Mult > 0 ? t + h.Mult : t;", "return h.Mult > 0 ? t + h.Mult - 1 : t;"),
    ("backward range one day short at its start", "calendar/dayqueries.cpp", "tst_calendar",
     "return h.Mult < 0 ? t + h.Mult : t;", "return h.Mult < 0 ? t + h.Mult + 1 : t;"),
    ("hidden entry decides the day's colour", "calendar/dayqueries.cpp", "tst_calendar",
     "return view > hvNone && view <= hvMoon && view != hvHidden;",
     "return view > hvNone && view <= hvMoon;"),
    ("hidden names not put last", "calendar/dayqueries.cpp", "tst_calendar",
     "QString &text = h.HView == hvHidden ? hidden : others;", "QString &text = others;"),
    ("shipped rename undoes the user's own", "calendar/shippedmerge.cpp", "tst_calendar",
     "if (u.Name == o.Name && s.Name != o.Name) {", "if (s.Name != o.Name) {"),
    ("any rule of shipped days taken as renamed", "calendar/shippedmerge.cpp", "tst_calendar",
     "for (int i = before + 1; i < after; ++i) {", "for (int i = 0; i < rules.size(); ++i) {"),
    ("shipped days changed over the user's", "calendar/shippedmerge.cpp", "tst_calendar",
     "if (SameDays(u, o.Type, o.Mult, o.DayOrOffset) && !SameDays(u, s)) {", "if (!SameDays(u, s)) {"),
    ("import skips the same day of another group", "calendar/rulefile.cpp", "tst_calendar",
     "h.Name.toCaseFolded() + u'\\x1f' + QString::number(h.HView) + u'\\x1f' + QString::number(h.HType)",
     "h.Name.toCaseFolded() + u'\\x1f' + QString::number(h.HType)"),
    # numeric edits
    ("edit refuses its maximum", "controls/numedit.cpp", "tst_numedit",
     "return min == max || (min <= value && value <= max);", "return min == max || (min <= value && value < max);"),
    ("edit refuses its minimum", "controls/numedit.cpp", "tst_numedit",
     "return min == max || (min <= value && value <= max);", "return min == max || (min < value && value <= max);"),
    ("edit does not clamp to its minimum", "controls/numedit.cpp", "tst_numedit",
     "        if (value < min)\n            value = min;\n", ""),
    ("lone minus is a wrong number", "controls/numedit.cpp", "tst_numedit",
     'if (s == u"+" || s == u"-" || s == u"$"', 'if (s == u"+" || s == u"$"'),
    ("a number being typed is a wrong one", "controls/numedit.cpp", "tst_numedit",
     "return TryReadText(t + u'0', read) ? QValidator::Intermediate : QValidator::Invalid;",
     "return QValidator::Invalid;"),
    # the month grid's colours
    ("contrast shift only lightens", "controls/monthgrid.cpp", "tst_gridaccess",
     "const QColor darker = mix(text, Qt::black, t), lighter = mix(text, Qt::white, t);",
     "const QColor darker = mix(text, Qt::white, t), lighter = mix(text, Qt::white, t);"),
    # the printed page
    ("hidden entry in the special day's colour", "print/calendarpage.cpp", "tst_print",
     "fill = S.HdCol, textColor = S.HdFCol;", "fill = S.DtCol, textColor = S.HdFCol;"),
    ("private entry in the holiday colour", "print/calendarpage.cpp", "tst_print",
     "fill = S.PrCol, textColor = S.PrFCol;", "fill = S.HoCol, textColor = S.PrFCol;"),
    ("Saturdays coloured though switched off", "print/calendarpage.cpp", "tst_print",
     "} else if (saturday && S.ShowSat) {\n            fill = S.SaCol, textColor = S.SaFCol;\n        } else if (view",
     "} else if (saturday) {\n            fill = S.SaCol, textColor = S.SaFCol;\n        } else if (view"),
    ("week numbers on every day", "print/calendarpage.cpp", "tst_print",
     "} else if (monday && S.ShowWeeks) {\n        RightText(weekRight, middle, weekNumber",
     "} else if (S.ShowWeeks) {\n        RightText(weekRight, middle, weekNumber"),
    ("private entries printed though switched off", "print/calendarpage.cpp", "tst_print",
     "        if (!S.ShowPriv)\n            Views &= ~SetOf(hvPrivate);\n", ""),
    ("a moon phase takes a hidden entry's fill", "print/calendarpage.cpp", "tst_print",
     "    return hidden ? hidden : deciding;", "    return deciding;"),
    ("day numbers on the column rule", "print/calendarpage.cpp", "tst_print",
     "DayEdge = std::max(G.DayEdge, widestNumber + RuleClearance);", "DayEdge = G.DayEdge;"),
    ("names wrapped into more lines than the row holds", "print/calendarpage.cpp", "tst_print",
     "std::max(1, int((G.H - 0.02 - 1.2 * h) / (LinePitch * h)) + 1)", "std::max(1, int((G.H - 0.02 - 1.2 * h) / (LinePitch * h)) + 2)"),
]

def run(cmd, **kw):
    return subprocess.run(cmd, cwd=root, text=True, capture_output=True, **kw)

def sync():
    """The scratch copy holds exactly the repository's files; a changed file gets a new time,
    so that the build sees it, an unchanged one keeps its own."""
    files = run(["git", "ls-files", "-z", "-co", "--exclude-standard"], check=True).stdout.split("\0")
    files = {f for f in files if f and os.path.isfile(os.path.join(root, f))}
    for f in files:
        a, b = os.path.join(root, f), os.path.join(src, f)
        data = open(a, "rb").read()
        if not os.path.exists(b) or open(b, "rb").read() != data:
            os.makedirs(os.path.dirname(b), exist_ok=True)
            open(b, "wb").write(data)
            os.chmod(b, os.stat(a).st_mode & 0o777)
    for d, _, names in os.walk(src):
        for n in names:
            rel = os.path.relpath(os.path.join(d, n), src)
            if rel not in files:
                os.remove(os.path.join(d, n))

def build(targets):
    r = subprocess.run(["cmake", "--build", out, "-j", jobs, "--target", *targets], text=True, capture_output=True)
    return r.returncode == 0, r.stdout + r.stderr

def test(name):
    r = subprocess.run(["ctest", "--test-dir", out, "--output-on-failure", "-R", f"^{name}$"],
                       text=True, capture_output=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    failed = sorted(set(re.findall(r"^FAIL!\s+:\s+(\S+?\(.*?\)|\S+)", r.stdout, re.M)))
    return r.returncode == 0, failed, r.stdout

mutants = [m for m in MUTANTS if not only or any(w.lower() in m[0].lower() for w in only)]
start = time.monotonic()
sync()
# Every pattern first, so that a mutant that no longer fits fails before anything is built.
missing = []
for name, path, _, old, _ in mutants:
    n = open(os.path.join(src, path), encoding="utf-8").read().count(old)
    if n != 1:
        missing.append(f"  {name}: {path} holds its text {n} times, not once:\n    {old!r}")
if missing:
    print("Mutanten passen nicht mehr zum Quelltext:\n" + "\n".join(missing))
    sys.exit(1)

subprocess.run(["cmake", "-S", src, "-B", out, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
               check=True, stdout=subprocess.DEVNULL)
tests = sorted({m[2] for m in mutants})
ok, log = build(tests)
if not ok:
    print(log)
    print("Die unveränderte Kopie baut nicht.")
    sys.exit(1)
for t in tests:
    passed, failed, report = test(t)
    if not passed:
        print(report)
        print(f"{t} schlägt schon ohne Mutanten fehl.")
        sys.exit(1)

survivors = broken = 0
for i, (name, path, t, old, new) in enumerate(mutants, 1):
    file = os.path.join(src, path)
    original = open(file, encoding="utf-8").read()
    try:
        open(file, "w", encoding="utf-8").write(original.replace(old, new))
        ok, log = build([t])
        if not ok:
            broken += 1
            print(f"{i:2}. {name}: baut nicht\n{log[-2000:]}")
            continue
        passed, failed, _ = test(t)
        if passed:
            survivors += 1
            print(f"{i:2}. {name}: ÜBERLEBT ({path}, {t})")
        else:
            shown = ", ".join(failed[:3]) + (f" und {len(failed) - 3} weitere" if len(failed) > 3 else "")
            print(f"{i:2}. {name}: gefangen von {shown or t}")
    finally:
        # Back to the original, newer than the mutant's objects, so the next build sees it.
        open(file, "w", encoding="utf-8").write(original)
        os.utime(file)
build(tests)
print(f"{len(mutants)} Mutanten, {survivors} überlebt, {broken} bauen nicht, {time.monotonic() - start:.0f} s")
sys.exit(1 if survivors or broken else 0)
EOF
