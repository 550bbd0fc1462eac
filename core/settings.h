#pragma once

// The one owner of the settings: the "Config" values with the options, and the print settings.
// The program INI file is read once at start (TSettingsFile); the window keeps one TSettings,
// hands the dialogs a copy, takes it back on OK, and writes everything once at close through
// TSettingsFile::Write, the rules included.

#include "core/options.h"
#include "core/printsettings.h"
#include "core/reminders.h"
#include "core/publishsettings.h"
#include "core/subscriptions.h"
#include "platform/inifile.h"

#include <functional>

class QTimeZone;
class THolidayCalendar;

struct TSettings {
    TConfig Config;           // "Config": window position, options, data folder, place
    TCalendarSettings Print;  // "Printer", "PrintLandscape", "PrintPortrait"
    TReminderSettings Reminders;  // "Reminders"
    TPublishSettings Publish; // "CalDAV"
    TSubscriptions Subscriptions;  // "Subscriptions"; their events live in the cache
};

// The calendar computes its seasons, moon phases and times from the settings' place and
// options; this hands them over (and recomputes), the only way they reach it.
void ApplyToCalendar(const TSettings &settings, THolidayCalendar &calendar);

// The place of a user without an INI file: the system's zone (its id, with its standard
// offset in whole hours and whether it shifts its clocks this year for older readers) and
// the zone's principal city from tzdata, under the name and coordinates of the place list
// (placeFile, by default the program's) where the list has it: Europe/Berlin is Berlin. A
// zone without a city gets a place on its meridian; an invalid zone the stored defaults.
TPosInfo SystemPlace(const QTimeZone &zone, const QString &placeFile = QString());

// Empties the rule sections the file's "Count" names (read by the rule reader), so that a
// reader done with the rules does not hold them twice; their places stay for a later write.
void DropRuleSections(TIniFile &ini);

class TSettingsFile {
public:
    // Reads the file, once; a missing file reads as empty.
    explicit TSettingsFile(const QString &fileName);

    const QString &FileName() const { return FIni.FileName(); }
    const TIniFile &Ini() const { return FIni; }
    // Why the file was not read; then it is never written either.
    const QString &LoadError() const { return FIni.LoadError(); }

    // The settings of the file; a file that did not exist gives the defaults of creation.
    TSettings Read(const QString &exeDir) const;
    // Puts the settings and, when given, the rules into the file as read and replaces it in
    // one atomic write. False with error set when it could not be written (the old file then
    // stays whole) or was not read.
    bool Write(const TSettings &settings, const THolidayCalendar *rules, QString *error = nullptr);
    // After a Write that failed: what it would have written, into fileName instead. False with
    // error set when that fails too or the file was not read.
    bool WriteCopy(const QString &fileName, QString *error = nullptr);
    // Empties the rule sections the file's "Count" names, once the rules were read from them:
    // each Write with rules puts them back in their place and, once written, empties them
    // again. Only for an owner that always writes with its rules.
    void DropRuleSections();

    // Every write of the program INI file passes here; replaceable by tests to count the
    // writes or let one fail. False with error set on failure.
    using TCommit = std::function<bool(TIniFile &ini, QString &error)>;
    static TCommit Commit;

private:
    TIniFile FIni;
    bool FExisted = false;
    bool FRulesDropped = false;
};
