#include "core/options.h"

#include <QUrl>

#include "core/inikeys.h"
#include "core/localityfile.h"
#include "core/settings.h"
#include "platform/inifile.h"
#include "platform/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTimeZone>
#include <QUrl>
#include <QTranslator>

TConfig ReadConfig(const QString &iniName, const QString &exeDir, TPlaceValues place)
{
    return ReadConfig(TIniFile(iniName), exeDir, place);
}

TConfig ReadConfig(const TIniFile &ini, const QString &exeDir, TPlaceValues place)
{
    using namespace inikey;
    TConfig c;
    c.FileError = ini.LoadError();
    // A new user has no file yet: the system's zone gives the right times from the first day.
    if (!ini.FileName().isEmpty() && c.FileError.isEmpty() && ini.Missing())
        c.Pos = SystemPlace(QTimeZone::systemTimeZone());
    const TConfig def = c;
    // Far beyond any screen; the window's geometry arithmetic would overflow near the int limits.
    const auto position = [&](const QString &key, int d) {
        const int v = ini.ReadInteger(Config, key, d);
        return v >= -100000 && v <= 100000 ? v : d;
    };
    c.Top = position(Top, def.Top);
    c.Left = position(Left, def.Left);
    c.Options = TTarnevikOptions(ini.ReadInteger(Config, Options, int(def.Options)));
    c.DataPath = ini.ReadString(Config, DataPath, exeDir);
    c.Pos.LocName = ini.ReadString(Config, Location, def.Pos.LocName);
    c.Pos.Latitude = ini.ReadFloat(Config, Latitude, def.Pos.Latitude);
    c.Pos.TimeZone = ini.ReadInteger(Config, TimeZone, def.Pos.TimeZone);
    c.Pos.Longitude = ini.ReadFloat(Config, Longitude, def.Pos.Longitude);
    c.Pos.UseDaylightSaving = ini.ReadBool(Config, DaylightSaving, def.Pos.UseDaylightSaving);
    // An empty value is a choice of "no zone"; only a file without the key is an older one.
    const QString missing = QStringLiteral("\u0001");
    const QString zoneId = ini.ReadString(Config, TimeZoneId, missing).trimmed();
    if (zoneId == missing) {
        c.Pos.ZoneId = def.Pos.ZoneId;
        // An older file knows only "zone 1 with summer time"; for a German place its user
        // meant Germany's clock, with its history.
        if (c.Pos.ZoneId.isEmpty() && c.Pos.TimeZone == 1 && c.Pos.UseDaylightSaving && !c.Pos.LocName.isEmpty()
            && ListedZoneOf(c.Pos.LocName) == "Europe/Berlin")
            c.Pos.ZoneId = QByteArrayLiteral("Europe/Berlin");
    } else {
        c.Pos.ZoneId = IsZoneIdText(zoneId) ? zoneId.toLatin1() : QByteArray();
    }
    if (place == pvChecked) {
        // The ranges of the command-line options; the astronomy is only defined inside them.
        if (!(c.Pos.Latitude >= -90 && c.Pos.Latitude <= 90))
            c.Pos.Latitude = def.Pos.Latitude;
        if (!(c.Pos.Longitude >= -180 && c.Pos.Longitude <= 180))
            c.Pos.Longitude = def.Pos.Longitude;
        if (c.Pos.TimeZone < -12 || c.Pos.TimeZone > 14)
            c.Pos.TimeZone = def.Pos.TimeZone;
    }
    return c;
}

void WriteConfig(TIniFile &ini, const TConfig &c)
{
    using namespace inikey;
    ini.WriteInteger(Config, Top, c.Top);
    ini.WriteInteger(Config, Left, c.Left);
    ini.WriteInteger(Config, Options, int(c.Options));
    ini.WriteString(Config, DataPath, c.DataPath);
    ini.WriteString(Config, Location, c.Pos.LocName);
    ini.WriteFloat(Config, Latitude, c.Pos.Latitude);
    ini.WriteFloat(Config, Longitude, c.Pos.Longitude);
    ini.WriteInteger(Config, TimeZone, c.Pos.TimeZone);
    ini.WriteBool(Config, DaylightSaving, c.Pos.UseDaylightSaving);
    ini.WriteString(Config, TimeZoneId, QString::fromLatin1(c.Pos.ZoneId));
}

bool MatchOption(const QString &rest, const QString &keyword)
{
    return keyword.startsWith(rest.toLower());
}

bool MatchOptionValue(const QString &rest, const QString &keyword, QString &value)
{
    const int colon = rest.indexOf(u':');
    if (colon < 0 || !MatchOption(rest.left(colon), keyword))
        return false;
    value = rest.mid(colon + 1);
    return true;
}

QString AddDefaultExt(const QString &name, const QString &ext)
{
    const int slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const int dot = name.lastIndexOf(u'.');
    if (dot > slash && name.mid(dot + 1).compare(ext, Qt::CaseInsensitive) == 0)
        return name;
    QString base = name;
    if (base.endsWith(u'.'))
        base.chop(1);
    return base + u'.' + ext;
}

QString ResolveIniValue(const QString &value, const QString &baseDir)
{
    if (QDir::isAbsolutePath(value))
        return value;
    QString dir = baseDir;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return QDir::cleanPath(dir + value);
}

TCommandLine ParseCommandLine(const QStringList &args, const QString &baseDir)
{
    TCommandLine r;
    for (const QString &arg : args) {
        if (arg.isEmpty())
            continue;
        if (arg[0] == u'/' || arg[0] == u'-') {
            const QString rest = arg.mid(1);
            QString value;
            if (MatchOption(rest, QStringLiteral("auto"))) {
                r.InAuto = true;
                continue;
            }
            if (MatchOptionValue(rest, QStringLiteral("ini"), value)) {
                if (!value.isEmpty())
                    r.IniName = AddDefaultExt(ResolveIniValue(value, baseDir), QStringLiteral("ini"));
                continue;
            }
            // Any other option is none of ours; an absolute path is a file to open.
            if (arg[0] == u'-' || arg.indexOf(u'/', 1) < 0)
                continue;
        }
        const QUrl url(arg);
        const QString scheme = url.scheme().toLower();
        if (scheme == QStringLiteral("file"))
            r.Open << url.toLocalFile();
        else if (scheme == QStringLiteral("webcal") || scheme == QStringLiteral("webcals") || scheme == QStringLiteral("http")
                 || scheme == QStringLiteral("https"))
            r.Open << arg;
        else
            r.Open << ResolveIniValue(arg, baseDir);
    }
    return r;
}

QString DefaultIniName(const QString &configFolder, const QString &prgName)
{
    const QString file = prgName + QStringLiteral(".ini");
    return configFolder.isEmpty() ? file : configFolder + u'/' + file;
}

TFileVersionInfo ReadVersionInfo()
{
    TFileVersionInfo v;
    v.Company = QStringLiteral("Tarnevik-Projekt");
    v.Description = QStringLiteral("Immerwährender Kalender");
    v.Version = QStringLiteral(TARNEVIK_VERSION ".0");
    v.InternalName = QStringLiteral("Tarnevik");
    v.Copyright = QStringLiteral("© 2024–2026 Tarnevik-Projekt");
    v.Comment = QStringLiteral("Vers. ") + v.Version.left(v.Version.lastIndexOf(u'.'));
    return v;
}

QString ProgVersName(const TFileVersionInfo &info)
{
    return info.InternalName + QStringLiteral(" (") + info.Comment + u')';
}

QString LicenceLine()
{
    return QStringLiteral("Freie Software unter der GNU General Public License, Version 3 oder neuer (GPL-3.0-or-later)");
}

QString WarrantyLine()
{
    return QStringLiteral("Sie dürfen es weitergeben und verändern; es gibt keine Gewährleistung, soweit das Gesetz es zulässt.");
}

QString LicenceTextLine()
{
    return QStringLiteral("Lizenztext: https://www.gnu.org/licenses/gpl-3.0.html");
}

QString ContactAddress()
{
    return QStringLiteral(TARNEVIK_CONTACT).trimmed();
}

QString VersionText(const QString &program)
{
    const TFileVersionInfo v = ReadVersionInfo();
    return program + QStringLiteral(" (") + v.InternalName + QStringLiteral(") ") + QStringLiteral(TARNEVIK_VERSION)
        + u'\n' + v.Copyright + u'\n' + LicenceLine() + QStringLiteral(".\n") + WarrantyLine() + u'\n'
        + LicenceTextLine() + u'\n';
}

QString WindowHelpText()
{
    return QStringLiteral(
        "Aufruf: tarnevik [/auto] [/ini:DATEI]\n"
        "Immerwährender Kalender mit Feiertagen, Mondphasen und Sonnenzeiten.\n"
        "\n"
        "Optionen beginnen mit / oder - und dürfen abgekürzt werden (/a):\n"
        "  /auto          Start bei der Anmeldung: mit „als Symbol in Taskleiste“ nur das Symbol\n"
        "  /ini:DATEI     Einstellungen und eigene Termine in DATEI statt in ~/.config/tarnevik.ini;\n"
        "                 ein relativer Name gilt im aktuellen Ordner, .ini wird angehängt\n"
        "  -h, --help     diese Hilfe zeigen und beenden\n"
        "  --version      Version und Lizenz zeigen und beenden\n"
        "\n"
        "Tasten im Fenster:\n"
        "  Strg+M         in die Monatsblätter (zum gewählten Tag); Pfeiltasten wählen den Tag\n"
        "  Bild auf/ab    drei Monate zurück/vor; mit Strg ein Jahr\n"
        "  Strg+Pos1      heutiger Tag\n"
        "  Strg+P, Strg+E, Strg+Q   drucken, Einstellungen, beenden\n");
}

TInfoRequest FindInfoRequest(const QStringList &args)
{
    for (const QString &a : args) {
        if (a == QStringLiteral("--help") || a == QStringLiteral("-h"))
            return irHelp;
        if (a == QStringLiteral("--version"))
            return irVersion;
    }
    return irNone;
}

QTranslator *InstallQtGermanTranslation(QCoreApplication *app)
{
    auto *translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}
