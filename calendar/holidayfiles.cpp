// The rule files of a calendar: the user's rules in the program INI file and the appointment
// files of one group.

#include "calendar/holidaycalendar.h"
#include "calendar/rulefile.h"

#include "platform/inifile.h"
#include "platform/safefile.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace {

bool Commit(TIniFile &ini, QString *error)
{
    if (ini.UpdateFile())
        return true;
    if (error)
        *error = ini.ErrorString();
    return false;
}

}  // namespace

namespace rulefile {

bool IsDuplicate(const THoliday &a, const THoliday &b)
{
    return DuplicateKey(a) == DuplicateKey(b);
}

namespace {

// Replaces the rules by those of the program INI file, or adds those of another file.
bool ReadHolidayFile(THolidayCalendar &calendar, const TIniFile &ini, bool replace, THolidayView defaultView,
                     QString *error, QStringList *skipped = nullptr)
{
    if (!ini.LoadError().isEmpty()) {
        if (error)
            *error = ini.LoadError();
        calendar.Update();
        return false;
    }
    QSet<QString> known;
    if (!replace)
        for (const THoliday &h : calendar.Holidays())
            known.insert(DuplicateKey(h));
    THolidayList read;
    // A file without rules leaves the rules there, the shipped ones under a new user's.
    if (ReadRules(ini, defaultView, replace, known, read, skipped) > 0 && replace) {
        calendar.SetDataVersion(DataVersion(ini));
        calendar.AssignHolidayList(std::move(read));
    } else {
        calendar.AppendHolidays(std::move(read));
    }
    return true;
}

}  // namespace

bool InitData(THolidayCalendar &calendar, const QString &iniName, bool showSeasons, bool showMoonCycles,
              THolidayView defaultView, QString *error)
{
    return InitData(calendar, TIniFile(iniName), showSeasons, showMoonCycles, defaultView, error);
}

bool InitData(THolidayCalendar &calendar, const TIniFile &ini, bool showSeasons, bool showMoonCycles,
              THolidayView defaultView, QString *error)
{
    const QString &iniName = ini.FileName();
    calendar.SetIniName(iniName);
    calendar.SetOptions(showSeasons, showMoonCycles);
    if (iniName.isEmpty() || ini.Missing())
        return true;
    return ReadHolidayFile(calendar, ini, true, defaultView, error);
}

bool SaveData(const THolidayCalendar &calendar, QString *error)
{
    if (calendar.IniName().isEmpty())
        return true;
    TIniFile ini(calendar.IniName());
    WriteRules(ini, calendar.Holidays(), calendar.DataVersion());
    return Commit(ini, error);
}

void WriteRules(TIniFile &ini, const THolidayList &rules, int dataVersion)
{
    int k = 0;
    for (const THoliday &h : rules)
        // A subscription's entries live in its cache file.
        if (h.Feed.isEmpty())
            WriteRule(ini, SectionName(k++), h, true);
    ini.WriteInteger(rulekey::Holidays, rulekey::Count, k);
    ini.WriteInteger(rulekey::Holidays, rulekey::DataVersion, dataVersion);
}

bool ImportData(THolidayCalendar &calendar, const QString &fileName, THolidayView defaultView, QString *error,
                QStringList *skipped)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return true;
    return ReadHolidayFile(calendar, TIniFile(fileName), false, defaultView, error, skipped);
}

bool ExportData(const THolidayList &rules, const QString &fileName, THolidayView view, QString *error)
{
    const auto chosen = [view](const THoliday &h) { return h.HView == view && h.Feed.isEmpty(); };
    const int n = int(std::count_if(rules.begin(), rules.end(), chosen));
    if (n == 0)
        return true;
    // A target that cannot be written (a FIFO, a device, a link loop) is told as such, not by
    // the reader's words for what it does not read.
    if (QString why; !files::CheckWriteTarget(fileName, why)) {
        if (error)
            *error = why;
        return false;
    }
    TIniFile ini(fileName);
    ini.WriteInteger(rulekey::Holidays, rulekey::Count, n);
    int k = 0;
    for (const THoliday &h : rules)
        if (chosen(h))
            WriteRule(ini, SectionName(k++), h, false);
    return Commit(ini, error);
}

void DeleteData(THolidayCalendar &calendar, THolidayView view)
{
    // A subscription's entries are its own; they go only with the subscription.
    THolidayList rules = calendar.Holidays();
    rules.removeIf([view](const THoliday &h) { return h.HView == view && h.Feed.isEmpty(); });
    calendar.AssignHolidayList(std::move(rules));
}

void DeleteData(THolidayCalendar &calendar, THolidayType type)
{
    THolidayList rules = calendar.Holidays();
    rules.removeIf([type](const THoliday &h) { return h.HType == type && h.Feed.isEmpty(); });
    calendar.AssignHolidayList(std::move(rules));
}

}  // namespace rulefile
