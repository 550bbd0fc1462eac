#pragma once

// How the calendar's automatic moon-phase entries are named and recognised.

#include "astro/dayastro.h"
#include "calendar/holidaytypes.h"

#include <QString>

// The name of the automatic entry for a principal phase: "#" and its ordinal.
QString MoonPhaseEntryName(astro::TLunarPhase Phase);
// The phase ordinal (0 ... 9) that an automatic moon-phase entry stands for: the rule is
// active, of kind htAuto and group hvMoon, and its name is "#" followed by a digit. -1 for any
// other rule.
int MoonPhaseOfEntry(const THoliday &Rule);
