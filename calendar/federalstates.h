#pragma once

// The 16 German federal states and the state holidays among the rules. A state holiday is a
// rule of the group hvHoliday whose name ends in a list of state codes in parentheses,
// "Fronleichnam (BW, BY, HE, NW, RP, SL)"; a local holiday such as "(Augsburg)" is none.

#include "calendar/holidaytypes.h"

#include <QString>
#include <QStringList>

struct TFederalState {
    const char *Code;  // two capital letters, "BY"
    const char *Name;  // German, "Bayern"
};

constexpr int FederalStateCount = 16;
// In the order of their German names.
const TFederalState *FederalStates();

// Index into FederalStates() of a code (any case), -1 for an unknown one.
int FederalStateIndex(const QString &code);

// The state codes a rule's name lists; empty when the rule is no state holiday.
QStringList StateCodesOf(const THoliday &holiday);
// The rule's name without that list; the whole name when it is no state holiday.
QString NameWithoutStateCodes(const THoliday &holiday);

// Whether choosing a Bundesland decides the rule's check: the state holidays, and the local
// holidays kept where most of a state's people live (Mariä Himmelfahrt in Bavaria's Catholic
// municipalities, known by its shipped key), which the user may still switch off. active: the
// check that choosing code (empty: none) gives it.
bool ChosenWithState(const THoliday &holiday, const QString &code, bool *active);

// Checks the rules as choosing the Bundesland code does (ChosenWithState); an empty code
// switches all of them off. Other rules are untouched. False for an unknown code.
bool ApplyFederalState(THolidayList &list, const QString &code);

// The code whose state holidays are exactly the active ones, and which no active local holiday
// of another state rules out; preferred where it is one of several that fit (Bremen, Hamburg,
// ...). "" when all are off or no state fits (then the chooser shows "(keines)").
QString MatchingFederalState(const THolidayList &list, const QString &preferred = QString());
