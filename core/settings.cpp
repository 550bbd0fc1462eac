#include "core/settings.h"

#include "astro/placeclock.h"
#include "calendar/holidaycalendar.h"
#include "calendar/rulefile.h"
#include "core/localityfile.h"

#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool DefaultCommit(TIniFile &ini, QString &error)
{
    if (ini.UpdateFile())
        return true;
    error = ini.ErrorString();
    return false;
}

}  // namespace

TSettingsFile::TCommit TSettingsFile::Commit = DefaultCommit;

void ApplyToCalendar(const TSettings &settings, THolidayCalendar &calendar)
{
    const TConfig &c = settings.Config;
    calendar.SetPosInfo(c.Pos);
    calendar.SetOptions(HasOption(c.Options, toSeasons), HasOption(c.Options, toMoonCycles));
    calendar.Update();
}

TPosInfo SystemPlace(const QTimeZone &zone, const QString &placeFile)
{
    TPosInfo p;
    if (!zone.isValid() || !astro::SetPlaceZone(p, zone.id()))
        return p;
    astro::TZoneCity city;
    if (!astro::PrincipalCityOf(zone.id(), city)) {
        // A zone without a city (UTC, Etc/GMT-3): a place on its meridian, where the sun
        // keeps the clock's hours.
        p.Longitude = std::clamp(zone.standardTimeOffset(QDateTime::currentDateTimeUtc()) / 240.0, -180.0, 180.0);
        return p;
    }
    p.LocName = city.Name;
    p.Latitude = city.Latitude;
    p.Longitude = city.Longitude;
    // The place list's entry for the city, under its German name, where it has one.
    TLocalityList list;
    const QString file = placeFile.isEmpty() ? LocalityFileName() : placeFile;
    if (!file.isEmpty())
        list.LoadData(file);
    double best = 0.5;  // degrees, some 50 km
    for (int i = 0; i < list.Count(); ++i) {
        const TLocation &l = list.Item(i);
        if (l.Zone != p.ZoneId)
            continue;
        const double dLat = l.Pos.Latitude - city.Latitude;
        const double dLon = (l.Pos.Longitude - city.Longitude) * std::cos(city.Latitude * M_PI / 180);
        const double d = std::hypot(dLat, dLon);
        if (d < best) {
            best = d;
            p.LocName = l.Name;
            p.Latitude = l.Pos.Latitude;
            p.Longitude = l.Pos.Longitude;
        }
    }
    return p;
}

TSettingsFile::TSettingsFile(const QString &fileName)
    // The read already knows a file that was there; only one it could not read is looked at again.
    : FIni(fileName), FExisted(!FIni.Missing() && (FIni.LoadError().isEmpty() || QFileInfo::exists(fileName)))
{
}

void DropRuleSections(TIniFile &ini)
{
    // The reader takes no section at or past "Count"; the writer rewrites every one below it.
    // As for the reader, a "Count" that cannot be read makes every rule section a rule.
    int count = ini.ReadInteger(rulekey::Holidays, rulekey::Count, -1);
    if (count < 0)
        count = std::numeric_limits<int>::max();
    for (const QString &name : ini.ReadSections())
        if (const int index = rulefile::SectionIndex(name); index >= 0 && index < count)
            ini.EraseSection(name);
    ini.Squeeze();
}

void TSettingsFile::DropRuleSections()
{
    ::DropRuleSections(FIni);
    FRulesDropped = true;
}

TSettings TSettingsFile::Read(const QString &exeDir) const
{
    TSettings s;
    s.Config = ReadConfig(FIni, exeDir);
    s.Reminders = ReadReminderSettings(FIni);
    // Without a file the preview starts from the values of creation, not the missing-key ones.
    if (FExisted)
        ReadPrintSettings(FIni, s.Print);
    s.Publish = ReadPublishSettings(FIni);
    s.Subscriptions = ReadSubscriptions(FIni);
    return s;
}

bool TSettingsFile::WriteCopy(const QString &fileName, QString *error)
{
    QString why = LoadError();
    if (why.isEmpty() && FIni.UpdateFileAs(fileName))
        return true;
    if (why.isEmpty())
        why = FIni.ErrorString();
    if (error)
        *error = why;
    return false;
}

bool TSettingsFile::Write(const TSettings &settings, const THolidayCalendar *rules, QString *error)
{
    QString why = LoadError();
    if (why.isEmpty()) {
        WriteConfig(FIni, settings.Config);
        WritePrintSettings(FIni, settings.Print);
        WriteReminderSettings(FIni, settings.Reminders);
        WritePublishSettings(FIni, settings.Publish);
        WriteSubscriptions(FIni, settings.Subscriptions);
        if (rules)
            rulefile::WriteRules(FIni, rules->Holidays(), rules->DataVersion());
        if (Commit(FIni, why)) {
            // Put back only for the write; a failed one keeps them for WriteCopy.
            if (rules && FRulesDropped)
                DropRuleSections();
            return true;
        }
    }
    if (error)
        *error = why;
    return false;
}
