#pragma once

// Arguments of the command-line tool: the command, its positional values, and options
// "--name value" (or "--flag").

#include "core/options.h"
#include "calendar/holidaycalendar.h"
#include "platform/inifile.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <stdexcept>

// A usage error: the message goes to standard error with exit code 2.
struct ECliError : std::runtime_error {
    explicit ECliError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

struct TCliArgs {
    QString Command;
    QStringList Positional;
    QHash<QString, QString> Values;  // option name without "--" -> value
    QSet<QString> Flags;

    // valueOptions take a value, flagOptions none; anything else is an error.
    static TCliArgs Parse(const QStringList &args, const QSet<QString> &valueOptions,
                          const QSet<QString> &flagOptions);
};

// Refuses another number of positional values than n.
void ExpectPositional(const TCliArgs &args, int n);
// The program INI file: --ini, else the window's default file.
QString CliIniName(const TCliArgs &args);
// The program INI file's "Config" section; a file that is refused ends the command.
TConfig CliConfig(const TIniFile &ini, TPlaceValues place);
// The user's rules from the INI file as the window reads them, with the subscriptions' cached
// events; a refused file ends the command. The file's rule sections are emptied once read.
void CliInitRules(THolidayCalendar &calendar, TIniFile &ini, const TConfig &config);
// The location: the "Config" section of the INI file, overridden by the location options.
TPosInfo CliPosInfo(const TCliArgs &args, const TConfig &config);
// A year 1 ... 9999.
int CliYear(const QString &text);
// TT.MM.JJJJ or JJJJ-MM-TT.
TDateTime CliDate(const QString &text);
// Text for a terminal: control characters (C0 but the line break, DEL, C1) of names read from
// files shown as visible symbols ("␛", "␇", ...), so that a rule file cannot steer the terminal.
QString TerminalText(const QString &text);
