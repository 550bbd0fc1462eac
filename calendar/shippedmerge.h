#pragma once

// Brings a user's rules in line with newer shipped rules. The shipped "Holidays.ini" carries
// "DataVersion" in section "Holidays" and, per rule, a stable "Key", the data version that
// added it ("Added", 0 when absent) and, when it replaces a rule of an older file under
// another name, that name ("FormerName"). The user's program INI file keeps the data version
// it was last merged with and, per rule taken from the shipped data, its key and the shipped
// definition it was taken from (THoliday::Key, THoliday::Origin).
//
// A merge adds the shipped rules the user never had (a rule whose key the user's data version
// already knew and which is missing was deleted by the user and stays away). For rules the
// user has, it takes over the new name, days and years wherever the user's rule still holds
// the shipped definition it was taken from; renames, changed days and years, on/off choices
// and the user's own rules stay. A rule that changes its state codes and a new state rule are
// switched on or off to match the user's Bundesland, when the checked holidays show one; a new
// state rule is off without one, a new rule of no state as shipped. A list that kept fewer
// than half of the shipped public holidays it had is the user's own and gets no new rules.

#include "calendar/holidaycalendar.h"

#include <QHash>
#include <QStringList>

class TIniFile;

// One German line per change; empty when nothing changed, also when the shipped data is not
// newer than the user's. dataVersion becomes the shipped one.
QStringList MergeShippedRules(THolidayList &rules, int &dataVersion, const TIniFile &shipped);
// The same on a calendar's rules and data version, with the shipped file named or the one
// beside the executable.
QStringList MergeShippedRules(THolidayCalendar &calendar, const QString &shippedFile);
QStringList MergeShippedRules(THolidayCalendar &calendar);

// The steps of a merge, in their order.
namespace shipped_merge {

// What the shipped file says about a rule beyond the rule itself.
struct TShippedInfo {
    int Added = 0;
    QString FormerName;
};

struct TShippedData {
    int Version = 0;
    THolidayList Rules;  // the keyed rules, in the file's order
    QHash<QString, TShippedInfo> Info;
};

// The shipped file's data version, keyed rules and what it says about them.
TShippedData ReadShipped(const TIniFile &shipped);

// Takes from the list the rules that the shipped file no longer ships (its section "Retired":
// key=version|definition, the data version that dropped the rule and its shipped definition
// as in rulefile::ShippedOrigin) where the user kept them as shipped; a list from
// before keys knows them by their name and days. One the user changed stays as the user's own
// rule, without its key. First of the steps, so that nothing below meets a retired rule.
QStringList RetireRules(THolidayList &rules, int dataVersion, const TIniFile &shipped);
// Ties the rules of a list from before keys (data version 0) to the shipped rules they were
// taken from: by the name (or former name) with the same kind, extent and day; a renamed one
// only where nothing else can be meant (see the definition). Rules that are not recognisably
// shipped keep no key and are never changed.
void AdoptUnkeyedRules(THolidayList &rules, const TShippedData &shipped);

// Whether new shipped rules are added: not to a list that kept fewer than half of the shipped
// public holidays that the user's data version knew.
bool TakesNewRules(const THolidayList &rules, const TShippedData &shipped, int dataVersion);

// Brings each keyed rule whose key the shipped data has in line with it where the user's rule
// still holds the definition it was taken from. state: the user's Bundesland before the merge.
QStringList UpdateKeptRules(THolidayList &rules, const TShippedData &shipped, const QString &state);

// Adds the shipped rules newer than dataVersion that the list lacks, in the shipped order;
// a rule the user made alike is taken as the shipped one instead.
QStringList AddNewRules(THolidayList &rules, const TShippedData &shipped, int dataVersion, const QString &state);

}  // namespace shipped_merge
