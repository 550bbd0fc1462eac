#pragma once

// The rule file layout, spelt once: section "Holidays" with "Count" and "DataVersion", and a
// section "HolidayNNN" (at least three digits) per rule. The shipped "Holidays.ini", the
// program INI file and the appointment files of one group all use it; the keys are the stored
// format and never change.

#include "calendar/holidaytypes.h"

#include <QLatin1StringView>
#include <QSet>
#include <QString>
#include <QStringList>

class THolidayCalendar;
class TIniFile;

namespace rulekey {

inline constexpr QLatin1StringView Holidays("Holidays");
inline constexpr QLatin1StringView Count("Count");
// The data version of the shipped rules a list was last brought in line with.
inline constexpr QLatin1StringView DataVersion("DataVersion");

inline constexpr QLatin1StringView Name("Name");
inline constexpr QLatin1StringView Active("Active");
inline constexpr QLatin1StringView View("View");
inline constexpr QLatin1StringView Type("Type");
inline constexpr QLatin1StringView Mult("Mult");
// The packed day of a fixed, monthly or weekly rule, the offset of the others.
inline constexpr QLatin1StringView Day("Day");
inline constexpr QLatin1StringView FromYear("FromYear");
inline constexpr QLatin1StringView ToYear("ToYear");
// Days before a rule's day to remind of it; absent: as its group.
inline constexpr QLatin1StringView Remind("Remind");
// A shipped rule's stable key and, in the program INI file, the shipped definition it was
// taken from; the shipped file adds the data version that brought the rule and a name it
// replaced, and lists the rules it no longer ships in "Retired".
inline constexpr QLatin1StringView Key("Key");
inline constexpr QLatin1StringView Origin("Origin");
inline constexpr QLatin1StringView Added("Added");
inline constexpr QLatin1StringView FormerName("FormerName");
inline constexpr QLatin1StringView Retired("Retired");
// The event an imported calendar entry came from.
inline constexpr QLatin1StringView Uid("Uid");

// The day a rule without a readable one takes: 1 January for a fixed or monthly rule, every
// fourth Monday from the first week for a weekly one.
inline constexpr int32_t DefaultDay = 257;
inline constexpr int32_t DefaultWeekDay = 1040;

}  // namespace rulekey

// A reminder setting as stored (a rule's "Remind", a group's): RemindOff or 0 ... MaxRemindDays;
// a missing or other value gives fallback.
int ReadRemind(const TIniFile &ini, const QString &section, const QString &key, int32_t fallback);

namespace rulefile {

// "Holiday" and at least three digits.
QString SectionName(int index);
// The index a section name stands for; -1 for a name that is no rule section ("Holiday0007"
// is not the name of index 7).
int SectionIndex(const QString &name);
// The file's data version; 0 when absent.
int DataVersion(const TIniFile &ini);

// What the duplicate test compares, as one hashable key: the name ignoring case, group, kind,
// extent, the day or the offset, and the first and last year.
QString DuplicateKey(const THoliday &h);

// The rules of a file in the order of their sections: those below "Count" (every one when it
// is missing or unreadable), none without a name, none alike (by DuplicateKey) to one in
// known (the keys of the rules there) or to one read before it; those left out go by name
// into skipped. withKeys: the program INI file, whose rules keep their shipped key, origin
// and event. Returns how many sections held a rule, the left-out ones counted.
int ReadRules(const TIniFile &ini, THolidayView defaultView, bool withKeys, const QSet<QString> &known,
              THolidayList &rules, QStringList *skipped = nullptr);
// The rules of the shipped file, as ReadRules with their keys gives them; a keyed rule
// without an origin is its own.
THolidayList ReadShippedRules(const TIniFile &ini);
// The definition of a shipped rule as kept in THoliday::Origin: kind, extent, day or offset,
// first and last year, name.
QString ShippedOrigin(const THoliday &h);
// One rule into its section, replacing what it held; withKeys as for ReadRules.
void WriteRule(TIniFile &ini, const QString &section, const THoliday &h, bool withKeys);
// Whether two rules are the same rule for the readers: name ignoring case, group, kind,
// extent, day or offset, and first and last year. The same day in another group (a public
// holiday abroad, a church day at home) is another rule.
bool IsDuplicate(const THoliday &a, const THoliday &b);

// A calendar's rule files. A file that is no regular file or larger than 64 MB is not read:
// the reader returns false with error naming the file, and the rules stay as they were.
// InitData takes the program INI file as the calendar's IniName() with the options given and
// reads its rules in place of the calendar's, when it has any, with their data version.
bool InitData(THolidayCalendar &calendar, const QString &iniName, bool showSeasons, bool showMoonCycles,
              THolidayView defaultView, QString *error = nullptr);
// The same from the program INI file already read (its FileName() is the IniName()).
bool InitData(THolidayCalendar &calendar, const TIniFile &ini, bool showSeasons, bool showMoonCycles,
              THolidayView defaultView, QString *error = nullptr);
// Writes the rules into the calendar's IniName(). False (and error set) when the file could not
// be written; the old file then stays whole. Nothing to do for an empty IniName() is success.
bool SaveData(const THolidayCalendar &calendar, QString *error = nullptr);
// Puts the rules (not a subscription's) into ini as SaveData stores them, without saving.
void WriteRules(TIniFile &ini, const THolidayList &rules, int dataVersion);
// Adds the file's rules; skipped gets the names of those left out as already in the list.
bool ImportData(THolidayCalendar &calendar, const QString &fileName, THolidayView defaultView,
                QString *error = nullptr, QStringList *skipped = nullptr);
// The stored rules of one group as an appointment file. False (and error set) when the file
// could not be written; a group without stored rules writes nothing and succeeds.
bool ExportData(const THolidayList &rules, const QString &fileName, THolidayView view, QString *error = nullptr);
// Removes a group's or a kind's rules, but not a subscription's.
void DeleteData(THolidayCalendar &calendar, THolidayView view);
void DeleteData(THolidayCalendar &calendar, THolidayType type);

}  // namespace rulefile
