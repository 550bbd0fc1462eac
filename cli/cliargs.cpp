#include "cli/cliargs.h"

#include "astro/placeclock.h"
#include "calendar/rulefile.h"
#include "calendar/shippedmerge.h"
#include "core/settings.h"
#include "core/subscriptions.h"
#include "core/localityfile.h"
#include "platform/germanlocale.h"
#include "platform/inifile.h"
#include "platform/paths.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

TCliArgs TCliArgs::Parse(const QStringList &args, const QSet<QString> &valueOptions,
                         const QSet<QString> &flagOptions)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const QString &name : valueOptions)
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("WERT")));
    for (const QString &name : flagOptions)
        parser.addOption(QCommandLineOption(name));
    // The messages are ours, in German, whatever Qt's catalogue holds.
    for (int i = 0; i < args.size() && args[i] != QStringLiteral("--"); ++i) {
        const QString &a = args[i];
        if (!a.startsWith(u'-') || a.size() < 2)
            continue;
        const QString name = a.mid(a.startsWith(QStringLiteral("--")) ? 2 : 1).section(u'=', 0, 0);
        if (!valueOptions.contains(name) && !flagOptions.contains(name))
            throw ECliError(QStringLiteral("Unbekannte Option: %1").arg(a));
        if (valueOptions.contains(name) && !a.contains(u'=') && ++i >= args.size())
            throw ECliError(QStringLiteral("Die Option %1 braucht einen Wert.").arg(a));
        if (flagOptions.contains(name) && a.contains(u'='))
            throw ECliError(QStringLiteral("Die Option --%1 nimmt keinen Wert.").arg(name));
    }
    if (!parser.parse(QStringList{QStringLiteral("tarnevik-cli")} + args))
        throw ECliError(parser.errorText());
    TCliArgs r;
    r.Positional = parser.positionalArguments();
    if (!r.Positional.isEmpty())
        r.Command = r.Positional.takeFirst();
    for (const QString &name : valueOptions)
        if (parser.isSet(name))
            r.Values.insert(name, parser.value(name));
    for (const QString &name : flagOptions)
        if (parser.isSet(name))
            r.Flags.insert(name);
    return r;
}

void ExpectPositional(const TCliArgs &args, int n)
{
    if (args.Positional.size() != n)
        throw ECliError(QStringLiteral("Falsche Anzahl von Angaben für „%1“.").arg(args.Command));
}

QString CliIniName(const TCliArgs &args)
{
    const auto it = args.Values.constFind(QStringLiteral("ini"));
    if (it != args.Values.constEnd()) {
        if (it->isEmpty())
            throw ECliError(QStringLiteral("--ini braucht einen Dateinamen; der leere Name ist keiner."));
        // A file the user names must be there and readable; only the default file may be missing.
        const QString name = AddDefaultExt(ResolveIniValue(*it, QDir::currentPath()), QStringLiteral("ini"));
        const QFileInfo info(name);
        if (!info.exists())
            throw ECliError(QStringLiteral("Die INI-Datei „%1“ gibt es nicht.").arg(name));
        if (info.isDir())
            throw ECliError(QStringLiteral("„%1“ ist ein Ordner, keine INI-Datei.").arg(name));
        if (!info.isReadable())
            throw ECliError(QStringLiteral("Die INI-Datei „%1“ kann nicht gelesen werden: keine Leseberechtigung.").arg(name));
        return name;
    }
    return DefaultIniName(paths::GetSpecialFolderPath(26), QStringLiteral("tarnevik"));
}

TConfig CliConfig(const TIniFile &ini, TPlaceValues place)
{
    TConfig config = ReadConfig(ini, paths::ExecutableDir(), place);
    if (!config.FileError.isEmpty())
        throw ECliError(config.FileError);
    return config;
}

void CliInitRules(THolidayCalendar &calendar, TIniFile &ini, const TConfig &config)
{
    QString error;
    if (!rulefile::InitData(calendar, ini, HasOption(config.Options, toSeasons), HasOption(config.Options, toMoonCycles),
                           hvHoliday, &error))
        throw ECliError(error);
    // Read into the calendar: the merge below need not find them twice in memory.
    DropRuleSections(ini);
    // As the window does at its start; the window saves the result and tells the user.
    MergeShippedRules(calendar);
    // The subscriptions' last good copies, as the window shows them.
    LoadSubscriptionRules(calendar, ReadSubscriptions(ini));
}

namespace {

double NumberOption(const TCliArgs &args, const QString &name, double def, double lo, double hi,
                    const QString &what)
{
    const auto it = args.Values.constFind(name);
    if (it == args.Values.constEnd())
        return def;
    double v = 0;
    if (!loc::TryStrToFloat(*it, v) || v < lo || v > hi)
        throw ECliError(QStringLiteral("%1 muss eine Zahl von %2 bis %3 sein: %4")
                            .arg(what, QString::number(lo), QString::number(hi), *it));
    return v;
}

}  // namespace

TPosInfo CliPosInfo(const TCliArgs &args, const TConfig &config)
{
    TPosInfo p = config.Pos;
    // The program INI file may hold any values; they get the checks of the options.
    const auto inRange = [](double v, double lo, double hi, const QString &what) {
        if (!(v >= lo && v <= hi))
            throw ECliError(QStringLiteral("%1 aus der INI-Datei muss eine Zahl von %2 bis %3 sein: %4")
                                .arg(what, QString::number(lo), QString::number(hi), loc::FloatToStr(v)));
    };
    if (!args.Values.contains(QStringLiteral("breite")))
        inRange(p.Latitude, -90, 90, QStringLiteral("Die Breite"));
    if (!args.Values.contains(QStringLiteral("laenge")))
        inRange(p.Longitude, -180, 180, QStringLiteral("Die Länge"));
    if (!args.Values.contains(QStringLiteral("zone")))
        inRange(p.TimeZone, -12, 14, QStringLiteral("Die Zeitzone"));
    p.Latitude = NumberOption(args, QStringLiteral("breite"), p.Latitude, -90, 90, QStringLiteral("Die Breite"));
    p.Longitude = NumberOption(args, QStringLiteral("laenge"), p.Longitude, -180, 180, QStringLiteral("Die Länge"));
    const double zone = NumberOption(args, QStringLiteral("zone"), p.TimeZone, -12, 14, QStringLiteral("Die Zeitzone"));
    if (zone != std::floor(zone))
        throw ECliError(QStringLiteral("Die Zeitzone muss eine ganze Zahl von Stunden sein: %1").arg(zone));
    p.TimeZone = int(zone);
    const auto st = args.Values.constFind(QStringLiteral("sommerzeit"));
    if (st != args.Values.constEnd()) {
        if (*st == QStringLiteral("ja"))
            p.UseDaylightSaving = true;
        else if (*st == QStringLiteral("nein"))
            p.UseDaylightSaving = false;
        else
            throw ECliError(QStringLiteral("--sommerzeit erwartet ja oder nein: %1").arg(*st));
    }
    const auto zoneId = args.Values.constFind(QStringLiteral("zeitzone"));
    if (zoneId != args.Values.constEnd()) {
        if (!IsZoneIdText(*zoneId) || !astro::SetPlaceZone(p, zoneId->toLatin1()))
            throw ECliError(QStringLiteral("Unbekannte Zeitzone (z. B. Europe/Berlin, America/New_York): %1").arg(*zoneId));
    } else if (args.Values.contains(QStringLiteral("zone")) || st != args.Values.constEnd()) {
        // A clock given by hand is that clock, whatever zone the INI file names.
        p.ZoneId.clear();
    }
    const auto name = args.Values.constFind(QStringLiteral("ort"));
    if (name != args.Values.constEnd())
        p.LocName = *name;
    return p;
}

int CliYear(const QString &text)
{
    bool ok = false;
    const int y = text.toInt(&ok);
    if (!ok || y < dt::MinYear || y > dt::MaxYear)
        throw ECliError(QStringLiteral("Das Jahr muss eine Zahl von 1 bis 9999 sein: %1").arg(text));
    return y;
}

TDateTime CliDate(const QString &text)
{
    static const QRegularExpression german(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{1,4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{1,4})-(\\d{1,2})-(\\d{1,2})$"));
    int y = 0, m = 0, d = 0;
    if (const auto g = german.match(text); g.hasMatch()) {
        d = g.captured(1).toInt();
        m = g.captured(2).toInt();
        y = g.captured(3).toInt();
    } else if (const auto i = iso.match(text); i.hasMatch()) {
        y = i.captured(1).toInt();
        m = i.captured(2).toInt();
        d = i.captured(3).toInt();
    }
    TDateTime r = 0;
    if (!dt::TryEncodeDate(y, m, d, r))
        throw ECliError(QStringLiteral("Ungültiges Datum (TT.MM.JJJJ oder JJJJ-MM-TT): %1").arg(text));
    return r;
}

QString TerminalText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            shown += c;
        else if (u < 0x20)
            shown += QChar(char16_t(0x2400 + u));  // the Control Pictures block
        else if (u == 0x7f)
            shown += QChar(char16_t(0x2421));
        else if (u >= 0x80 && u <= 0x9f)
            shown += QChar(char16_t(0xfffd));  // no symbols exist for C1
        else
            shown += c;
    }
    return shown;
}
