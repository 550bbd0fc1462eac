#pragma once

// The option --land XX of the commands that list holidays.

#include "calendar/holidaycalendar.h"
#include "cli/cliargs.h"

// With --land, switches on the state holidays of that state and off those of the others
// (an empty value: none of them). Throws ECliError for an unknown state code.
void CliApplyLand(const TCliArgs &args, THolidayCalendar &calendar);
