#pragma once

// Start-up configuration: command line, program INI file name, the "Config" section and the
// version texts. Qt Core only, shared by the window and the command-line tool.

#include "calendar/holidaytypes.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class TIniFile;

enum TTarnevikOption : uint8_t { toAutostart, toSystray, toSeasons, toMoonCycles, toSunMoon };
using TTarnevikOptions = uint32_t;  // bit n for the n-th option

constexpr bool HasOption(TTarnevikOptions options, TTarnevikOption o) { return options >> o & 1u; }
constexpr TTarnevikOptions WithOption(TTarnevikOptions options, TTarnevikOption o, bool on)
{
    return on ? options | (1u << o) : options & ~(1u << o);
}

// The "Config" section.
struct TConfig {
    int Top = 126;
    int Left = 469;
    TTarnevikOptions Options = 0;
    QString DataPath;  // folder of the last import or export, with a trailing "/"
    // Defaults: no name, 50.0 N, 15.0 E, zone 1, no summer time; without a file the
    // system's place (SystemPlace).
    TPosInfo Pos;
    QString FileError; // why the file was not read (no regular file, too large); empty otherwise
};

// What ReadConfig does with a place value outside its range (zone -12 ... 14, latitude
// -90 ... 90, longitude -180 ... 180): pvChecked gives the default instead, pvAsStored keeps
// it for a caller that refuses it with a message.
enum TPlaceValues : uint8_t { pvChecked, pvAsStored };

// Missing keys and unparsable values take the defaults; DataPath defaults to exeDir (the
// window gives the user's documents folder). Top and
// Left outside -100000 ... 100000 take theirs as well.
TConfig ReadConfig(const QString &iniName, const QString &exeDir, TPlaceValues place = pvChecked);
// The same from a file already read, for a caller that reads other sections of it too.
TConfig ReadConfig(const TIniFile &ini, const QString &exeDir, TPlaceValues place = pvChecked);
// Puts the nine keys in their fixed order into ini, without saving it (TSettingsFile::Write
// saves).
void WriteConfig(TIniFile &ini, const TConfig &config);

// True when `rest`, in lower case, is a prefix of `keyword` (the empty text matches).
bool MatchOption(const QString &rest, const QString &keyword);
// "ini:file": the part before the first colon must match `keyword`; value gets the rest.
bool MatchOptionValue(const QString &rest, const QString &keyword, QString &value);
// Appends "." + ext unless the name already has that extension (ignoring case).
QString AddDefaultExt(const QString &name, const QString &ext);

struct TCommandLine {
    bool InAuto = false;
    QString IniName;  // empty when no "ini" option was given
    // What else the command line names, to be opened: an address (webcal:, http:, https:) as
    // given, a file (also a file: address) as an absolute path.
    QStringList Open;
};
// args without the program name; relative "ini" values are taken from baseDir (the window and
// the command-line tool give the current folder).
TCommandLine ParseCommandLine(const QStringList &args, const QString &baseDir);
// An absolute value stays; a relative one is resolved against baseDir and cleaned.
QString ResolveIniValue(const QString &value, const QString &baseDir);
// configFolder + "/" + prgName + ".ini", or just the file name without a folder.
QString DefaultIniName(const QString &configFolder, const QString &prgName);

struct TFileVersionInfo {
    QString Company;
    QString Description;
    QString Version;       // "4.5.3.0"
    QString InternalName;  // "Tarnevik"
    QString Copyright;
    QString Comment;       // "Vers. 4.5.3"
};
// The version texts compiled into the program.
TFileVersionInfo ReadVersionInfo();
// "Tarnevik (Vers. 4.5.3)"
QString ProgVersName(const TFileVersionInfo &info);
// The licence in one line, for the about box and --version.
QString LicenceLine();
// The licence's notices beside it: the warranty and where the licence text is.
QString WarrantyLine();
QString LicenceTextLine();
// The project's contact address as built in (TARNEVIK_CONTACT); empty when none was set.
QString ContactAddress();
// The answer to --version of `program`: name, version, copyright, licence.
QString VersionText(const QString &program);
// The answer of the window to --help and -h: its options as the manual page lists them.
QString WindowHelpText();
// The window's own options besides "auto" and "ini".
enum TInfoRequest : uint8_t { irNone, irHelp, irVersion };
// irHelp for "--help" or "-h", irVersion for "--version" among args (without the program
// name), the first one counting; irNone otherwise.
TInfoRequest FindInfoRequest(const QStringList &args);

class QCoreApplication;
class QTranslator;
// Installs Qt's own German texts (context menus, standard buttons) whatever the system locale
// is, for every text of the program is German. The translator belongs to app; null when the
// catalogue is missing.
QTranslator *InstallQtGermanTranslation(QCoreApplication *app);
