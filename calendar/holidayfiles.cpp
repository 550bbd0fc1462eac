// The rule files: the shipped rules, the user's rules in the program INI file, and the
// appointment files of one group.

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

int ReadRemind(const TIniFile &ini, const QString &section, const QString &key, int32_t fallback)
{
    const int r = ini.ReadInteger(section, key, fallback);
    // A value no version writes is no choice of the user's: the rule follows its group.
    return r == RemindOff || (r >= 0 && r <= MaxRemindDays) ? r : fallback;
}

QString THolidayCalendar::SectionName(int index)
{
    return rulefile::SectionName(index);
}

QString THolidayCalendar::ShippedOrigin(const THoliday &h)
{
    return rulefile::ShippedOrigin(h);
}

bool THolidayCalendar::IsDuplicate(const THoliday &a, const THoliday &b)
{
    return rulefile::DuplicateKey(a) == rulefile::DuplicateKey(b);
}

bool THolidayCalendar::ReadHolidayFile(const TIniFile &ini, bool replace, THolidayView defaultView, QString *error,
                                       QStringList *skipped)
{
    if (!ini.LoadError().isEmpty()) {
        if (error)
            *error = ini.LoadError();
        return false;
    }
    QSet<QString> known;
    if (!replace)
        for (const THoliday &h : FHolidays)
            known.insert(rulefile::DuplicateKey(h));
    THolidayList read;
    // A file without rules leaves the rules there, the shipped ones under a new user's.
    if (rulefile::ReadRules(ini, defaultView, replace, known, read, skipped) > 0 && replace) {
        FHolidays = std::move(read);
        FDataVersion = rulefile::DataVersion(ini);
    } else {
        FHolidays.append(read);
    }
    return true;
}

bool THolidayCalendar::InitData(const QString &iniName, bool showSeasons, bool showMoonCycles,
                                THolidayView defaultView, QString *error)
{
    return InitData(TIniFile(iniName), showSeasons, showMoonCycles, defaultView, error);
}

bool THolidayCalendar::InitData(const TIniFile &ini, bool showSeasons, bool showMoonCycles,
                                THolidayView defaultView, QString *error)
{
    const QString &iniName = ini.FileName();
    FIniName = iniName;
    FShowSeasons = showSeasons;
    FShowMoonCycles = showMoonCycles;
    if (iniName.isEmpty() || ini.Missing())
        return true;
    const bool read = ReadHolidayFile(ini, true, defaultView, error);
    ComputeDates(Year());
    return read;
}

bool THolidayCalendar::SaveData(QString *error) const
{
    if (FIniName.isEmpty())
        return true;
    TIniFile ini(FIniName);
    WriteRules(ini);
    return Commit(ini, error);
}

void THolidayCalendar::WriteRules(TIniFile &ini) const
{
    int k = 0;
    for (const THoliday &h : FHolidays)
        // A subscription's entries live in its cache file.
        if (h.Feed.isEmpty())
            rulefile::WriteRule(ini, SectionName(k++), h, true);
    ini.WriteInteger(rulekey::Holidays, rulekey::Count, k);
    ini.WriteInteger(rulekey::Holidays, rulekey::DataVersion, FDataVersion);
}

bool THolidayCalendar::ImportData(const QString &fileName, THolidayView defaultView, QString *error,
                                  QStringList *skipped)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return true;
    const bool read = ReadHolidayFile(TIniFile(fileName), false, defaultView, error, skipped);
    ComputeDates(Year());
    return read;
}

bool THolidayCalendar::ExportData(const QString &fileName, THolidayView view, QString *error) const
{
    const auto chosen = [view](const THoliday &h) { return h.HView == view && h.Feed.isEmpty(); };
    const int n = int(std::count_if(FHolidays.begin(), FHolidays.end(), chosen));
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
    for (const THoliday &h : FHolidays)
        if (chosen(h))
            rulefile::WriteRule(ini, SectionName(k++), h, false);
    return Commit(ini, error);
}

void THolidayCalendar::DeleteData(THolidayView view)
{
    // A subscription's entries are its own; they go only with the subscription.
    FHolidays.removeIf([view](const THoliday &h) { return h.HView == view && h.Feed.isEmpty(); });
    ComputeDates(Year());
}

void THolidayCalendar::DeleteData(THolidayType type)
{
    FHolidays.removeIf([type](const THoliday &h) { return h.HType == type && h.Feed.isEmpty(); });
    ComputeDates(Year());
}
