#include "cli/cliargs.h"

#include "calendar/shippedmerge.h"
#include "platform/germanlocale.h"
#include "platform/inifile.h"
#include "platform/paths.h"

#include <QDir>
#include <QRegularExpression>
#include <cmath>

TCliArgs TCliArgs::Parse(const QStringList &args, const QSet<QString> &valueOptions,
                         const QSet<QString> &flagOptions)
{
    TCliArgs r;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a.startsWith(QStringLiteral("--"))) {
            const QString name = a.mid(2);
            if (flagOptions.contains(name)) {
                r.Flags.insert(name);
            } else if (valueOptions.contains(name)) {
                if (i + 1 >= args.size())
                    throw ECliError(QStringLiteral("Die Option %1 braucht einen Wert.").arg(a));
                r.Values.insert(name, args[++i]);
            } else {
                throw ECliError(QStringLiteral("Unbekannte Option: %1").arg(a));
            }
        } else if (r.Command.isEmpty()) {
            r.Command = a;
        } else {
            r.Positional << a;
        }
    }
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
    if (it != args.Values.constEnd())
        return AddDefaultExt(ResolveIniValue(*it, QDir::currentPath()), QStringLiteral("ini"));
    return DefaultIniName(paths::GetSpecialFolderPath(26), QStringLiteral("tarnevik"));
}

TConfig CliConfig(const TIniFile &ini, TPlaceValues place)
{
    TConfig config = ReadConfig(ini, paths::ExecutableDir(), place);
    if (!config.FileError.isEmpty())
        throw ECliError(config.FileError);
    return config;
}

void CliInitRules(THolidayCalendar &calendar, const TIniFile &ini, const TConfig &config)
{
    QString error;
    if (!calendar.InitData(ini, HasOption(config.Options, toSeasons), HasOption(config.Options, toMoonCycles),
                           hvHoliday, &error))
        throw ECliError(error);
    // As the window does at its start; the window saves the result and tells the user.
    MergeShippedRules(calendar);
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
