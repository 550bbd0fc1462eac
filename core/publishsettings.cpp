#include "core/publishsettings.h"

#include "core/inikeys.h"
#include "platform/inifile.h"

#include <algorithm>

namespace {

constexpr THolidayViews PublishableGroups = SetOf(hvHoliday) | SetOf(hvOther) | SetOf(hvPrivate) | SetOf(hvHidden);

}  // namespace

TPublishSettings ReadPublishSettings(const TIniFile &ini)
{
    TPublishSettings s;
    const QString section = inikey::CalDav;
    s.Url = ini.ReadString(section, inikey::CalDavUrl, s.Url).trimmed();
    s.User = ini.ReadString(section, inikey::CalDavUser, s.User);
    s.Groups = THolidayViews(ini.ReadInteger(section, inikey::CalDavGroups, int(s.Groups))) & PublishableGroups;
    s.YearsBack = std::clamp(ini.ReadInteger(section, inikey::CalDavYearsBack, s.YearsBack), 0, 10);
    s.YearsAhead = std::clamp(ini.ReadInteger(section, inikey::CalDavYearsAhead, s.YearsAhead), 0, 20);
    s.Timeout = std::clamp(ini.ReadInteger(section, inikey::CalDavTimeout, s.Timeout), 1, 600);
    s.Subscriptions = ini.ReadBool(section, inikey::CalDavSubscriptions, s.Subscriptions);
    return s;
}

void WritePublishSettings(TIniFile &ini, const TPublishSettings &settings)
{
    const QString section = inikey::CalDav;
    if (settings == TPublishSettings() && !ini.SectionExists(section))
        return;
    ini.WriteString(section, inikey::CalDavUrl, settings.Url);
    ini.WriteString(section, inikey::CalDavUser, settings.User);
    ini.WriteInteger(section, inikey::CalDavGroups, int(settings.Groups));
    ini.WriteInteger(section, inikey::CalDavYearsBack, settings.YearsBack);
    ini.WriteInteger(section, inikey::CalDavYearsAhead, settings.YearsAhead);
    ini.WriteInteger(section, inikey::CalDavTimeout, settings.Timeout);
    ini.WriteBool(section, inikey::CalDavSubscriptions, settings.Subscriptions);
}
