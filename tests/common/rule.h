#pragma once

// One way for every test to make a rule: named setters, so that extent, offset and group can
// not be swapped by the order of arguments. A new rule is an active fixed holiday.

#include "calendar/holidaytypes.h"

#include <QString>

class TRule {
public:
    explicit TRule(const QString &name)
    {
        FRule.Name = name;
        FRule.Active = true;
        FRule.HView = hvHoliday;
        FRule.HType = htFix;
    }

    TRule &Kind(int type) { FRule.HType = type; return *this; }
    TRule &Day(int32_t packed) { FRule.Day = packed; return *this; }
    TRule &Fix(int day, int month) { FRule.HType = htFix; FRule.Day = holiday_day::Fix(day, month); return *this; }
    TRule &Mult(int32_t days) { FRule.Mult = days; return *this; }
    TRule &Offset(int32_t days) { FRule.Offset = days; return *this; }
    TRule &View(int view) { FRule.HView = view; return *this; }
    TRule &Active(bool active) { FRule.Active = active; return *this; }
    // The first and last year the rule applies in; 0 for no limit.
    TRule &Years(int32_t from, int32_t to) { FRule.FromYear = from; FRule.ToYear = to; return *this; }

    // Days before to remind; RemindGroup (the default) follows the group, RemindOff never.
    TRule &Remind(int32_t days) { FRule.Remind = days; return *this; }

    THoliday Build() const { return FRule; }
    operator THoliday() const { return FRule; }

private:
    THoliday FRule;
};

inline TRule Rule(const QString &name)
{
    return TRule(name);
}
