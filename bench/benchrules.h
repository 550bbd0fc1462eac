#pragma once

// Rule lists the benchmarks load: many of the user's own entries of one kind.

#include "calendar/holidaytypes.h"

#include <QString>

// count active private rules of one kind, "Termin 0", "Termin 1", ...; day(i) is the i-th's
// THoliday::Day.
template <class F> THolidayList PrivateRules(int count, THolidayType type, F day)
{
    THolidayList rules;
    rules.reserve(count);
    for (int i = 0; i < count; ++i) {
        THoliday h;
        h.Name = QStringLiteral("Termin %1").arg(i);
        h.Active = true;
        h.HView = hvPrivate;
        h.HType = type;
        h.Day = day(i);
        rules.push_back(h);
    }
    return rules;
}
