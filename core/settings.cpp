#include "core/settings.h"

#include "calendar/holidaycalendar.h"

#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>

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
    calendar.SetPosInfo(c.Pos.LocName, c.Pos.Latitude, c.Pos.Longitude, c.Pos.TimeZone, c.Pos.UseDaylightSaving);
    calendar.SetOptions(HasOption(c.Options, toSeasons), HasOption(c.Options, toMoonCycles));
    calendar.Update();
}

TPosInfo SystemPlace(const QTimeZone &zone)
{
    TPosInfo p;
    if (!zone.isValid())
        return p;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    p.TimeZone = zone.standardTimeOffset(now) / 3600;
    // Summer time in use these years, not once in the zone's history (Tokyo had it until 1951).
    const int year = now.date().year();
    const auto offset = [&](int month) {
        return zone.offsetFromUtc(QDateTime(QDate(year, month, 15), QTime(12, 0), Qt::UTC));
    };
    p.UseDaylightSaving = offset(1) != offset(7);
    if (zone.territory() == QLocale::Germany) {
        p.LocName = QStringLiteral("Berlin");
        p.Latitude = 52.524;  // as in the place list
        p.Longitude = 13.411;
    }
    return p;
}

TSettingsFile::TSettingsFile(const QString &fileName)
    // The read already knows a file that was there; only one it could not read is looked at again.
    : FIni(fileName), FExisted(!FIni.Missing() && (FIni.LoadError().isEmpty() || QFileInfo::exists(fileName)))
{
}

TSettings TSettingsFile::Read(const QString &exeDir) const
{
    TSettings s;
    s.Config = ReadConfig(FIni, exeDir);
    s.Reminders = ReadReminderSettings(FIni);
    // Without a file the preview starts from the values of creation, not the missing-key ones.
    if (FExisted)
        ReadPrintSettings(FIni, s.Print);
    return s;
}

bool TSettingsFile::Write(const TSettings &settings, const THolidayCalendar *rules, QString *error)
{
    QString why = LoadError();
    if (why.isEmpty()) {
        WriteConfig(FIni, settings.Config);
        WritePrintSettings(FIni, settings.Print);
        WriteReminderSettings(FIni, settings.Reminders);
        if (rules)
            rules->WriteRules(FIni);
        if (Commit(FIni, why))
            return true;
    }
    if (error)
        *error = why;
    return false;
}
