"""The year list as `tarnevik-cli termine` prints it, read back for the tests that compare
other output with it."""

import datetime
import re

LINE = re.compile(r"(\d+)\.(\d+)\.(?:([-/])(\d+)\.(\d+)\.)?(?: \((\d+) W\))?")


def entries(text, year):
    """(name, first day, last day) of every entry the year list of `year` names, sorted; a
    weekly rule gives every occurrence of its year, each with its following days."""
    out = []
    for line in text.splitlines():
        name, when = line.rsplit(":  ", 1)
        m = LINE.fullmatch(when)
        assert m, line
        first = datetime.date(year, int(m[2]), int(m[1]))
        last = first
        if m[3]:
            last = datetime.date(year, int(m[5]), int(m[4]))
            if last < first:
                last = last.replace(year=year + 1)
        if m[6]:
            day = first
            while day.year == year:
                out.append((name, day, min(day + (last - first), datetime.date(year, 12, 31))))
                day += datetime.timedelta(weeks=int(m[6]))
        else:
            out.append((name, first, last))
    return sorted(out)
