#include "cli/commands.h"

#include "astro/yearevents.h"
#include "calendar/yearlist.h"
#include "platform/germanlocale.h"
#include "cli/cliargs.h"
#include "platform/paths.h"

namespace {

const QSet<QString> LocationOptions = {QStringLiteral("breite"), QStringLiteral("laenge"), QStringLiteral("zone"),
                                       QStringLiteral("sommerzeit"), QStringLiteral("ort"), QStringLiteral("ini")};

void ExpectPositional(const TCliArgs &a, int n)
{
    if (a.Positional.size() != n)
        throw ECliError(QStringLiteral("Falsche Anzahl von Angaben für „%1“.").arg(a.Command));
}

// The program INI file's "Config" section; a file that is refused ends the command.
TConfig Config(const QString &ini, TPlaceValues place)
{
    TConfig config = ReadConfig(ini, paths::ExecutableDir(), place);
    if (!config.FileError.isEmpty())
        throw ECliError(config.FileError);
    return config;
}

int Termine(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, {QStringLiteral("ini")}, {});
    ExpectPositional(a, 1);
    const int year = CliYear(a.Positional[0]);
    const QString ini = CliIniName(a);
    const TConfig config = Config(ini, pvChecked);
    THolidayCalendar calendar(config.Pos, year);
    QString error;
    if (!calendar.InitData(ini, HasOption(config.Options, toSeasons), HasOption(config.Options, toMoonCycles), hvHoliday, &error))
        throw ECliError(error);
    for (const TYearListItem &item : BuildYearList(calendar, year))
        out << item.Text << '\n';
    return 0;
}

// The location of the astronomy commands: the "Config" section, then the options.
TPosInfo Place(const TCliArgs &a)
{
    // Out-of-range values are refused by CliPosInfo, with the value in the message.
    return CliPosInfo(a, Config(CliIniName(a), pvAsStored));
}

QString Moment(TDateTime t)
{
    return loc::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), t);
}

QString Number(double v)
{
    return QString::number(v, 'g', 15);
}

int Tag(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, LocationOptions, {QStringLiteral("alle")});
    ExpectPositional(a, 1);
    const TDateTime date = CliDate(a.Positional[0]);
    const TPosInfo pos = Place(a);
    if (!a.Flags.contains(QStringLiteral("alle"))) {
        QString sun, moon;
        uint8_t sign = 0;
        astro::TLunarPhase phase = astro::lpNewMoon;
        astro::DaySummary(pos, sun, moon, date, sign, phase);
        out << "Sonne: " << sun << '\n'
            << "Mond: " << moon << '\n'
            << "Mondphase: " << astro::LunarPhaseName(phase) << '\n'
            << "Sternbild: " << astro::StarSignName(sign) << '\n';
        return 0;
    }
    astro::TDayAstroData d;
    astro::ComputeDayData(astro::DayZone(pos, date), d, pos.Latitude, pos.Longitude, 0, date + 0.5, qQNaN());
    const auto time = [](double h) { return astro::HoursToText(true, h); };
    const QList<QPair<const char *, QString>> fields = {
        {"Latitude", Number(d.Latitude)}, {"Longitude", Number(d.Longitude)},
        {"DateTime", Number(d.DateTime)}, {"Zone", QString::number(d.Zone)},
        {"DeltaT", Number(d.DeltaT)}, {"JD", Number(d.JD)}, {"GMST", Number(d.GMST)},
        {"LMST", Number(d.LMST)}, {"EquationOfTime", Number(d.EquationOfTime)},
        {"SunDistance", Number(d.SunDistance)}, {"SunTopoDistance", Number(d.SunTopoDistance)},
        {"SunLon", Number(d.SunLon)}, {"SunRA", Number(d.SunRA)}, {"SunDec", Number(d.SunDec)},
        {"SunAz", Number(d.SunAz)}, {"SunAlt", Number(d.SunAlt)}, {"SunDiameter", Number(d.SunDiameter)},
        {"AstroDawn", time(d.AstroDawn)}, {"NauticalDawn", time(d.NauticalDawn)},
        {"CivilDawn", time(d.CivilDawn)}, {"SunRise", time(d.SunRise)}, {"SunTransit", time(d.SunTransit)},
        {"SunSet", time(d.SunSet)}, {"CivilDusk", time(d.CivilDusk)}, {"NauticalDusk", time(d.NauticalDusk)},
        {"AstroDusk", time(d.AstroDusk)}, {"SunSign", QString::number(d.SunSign)},
        {"MoonDistance", Number(d.MoonDistance)}, {"MoonTopoDistance", Number(d.MoonTopoDistance)},
        {"MoonLon", Number(d.MoonLon)}, {"MoonLat", Number(d.MoonLat)}, {"MoonRA", Number(d.MoonRA)},
        {"MoonDec", Number(d.MoonDec)}, {"MoonAz", Number(d.MoonAz)}, {"MoonAlt", Number(d.MoonAlt)},
        {"MoonDiameter", Number(d.MoonDiameter)}, {"MoonRise", time(d.MoonRise)},
        {"MoonTransit", time(d.MoonTransit)}, {"MoonSet", time(d.MoonSet)},
        {"MoonIllumination", Number(d.MoonIllumination)}, {"MoonAge", Number(d.MoonAge)},
        {"MoonPhase", QString::number(int(d.MoonPhase))}, {"MoonSign", QString::number(d.MoonSign)},
    };
    for (const auto &[name, value] : fields)
        out << name << '=' << value << '\n';
    return 0;
}

int Jahreszeiten(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, LocationOptions, {});
    ExpectPositional(a, 1);
    const int year = CliYear(a.Positional[0]);
    astro::TSeasonDates dates{};
    astro::ComputeSeasonStarts(Place(a), uint16_t(year), dates);
    for (int i = 0; i < 4; ++i)
        out << astro::SeasonName(i) << ": " << Moment(dates[i]) << '\n';
    return 0;
}

int Mondphasen(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, LocationOptions, {});
    ExpectPositional(a, 1);
    const int year = CliYear(a.Positional[0]);
    astro::TMoonCycles cycles;
    astro::ComputeMoonCycles(Place(a), uint16_t(year), cycles);
    for (const astro::TMoonCycle &c : cycles)
        out << Moment(c.MTime) << ' ' << astro::LunarPhaseName(c.Phase) << '\n';
    return 0;
}

int Almanach(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, LocationOptions, {});
    ExpectPositional(a, 1);
    const int year = CliYear(a.Positional[0]);
    const TPosInfo pos = Place(a);
    const double first = double(dt::DaySerial(year, 1, 1));
    for (int i = 0; i < dt::DaysInYear(year); ++i) {
        const TDateTime date = first + i;
        astro::TDayAstroData d;
        astro::ComputeDayData(astro::DayZone(pos, date), d, pos.Latitude, pos.Longitude, 0, date, qQNaN());
        out << loc::FormatShortDate(date);
        for (const double h : {d.SunRise, d.SunTransit, d.SunSet, d.MoonRise, d.MoonTransit, d.MoonSet})
            out << ' ' << astro::DayTimeText(h, pos, date);
        out << ' ' << astro::LunarPhaseName(d.MoonPhase) << '\n';
    }
    return 0;
}

struct TCommand {
    const char *Name;
    int (*Run)(const QStringList &, QTextStream &);
};

const TCommand Commands[] = {
    {"termine", Termine},
    {"tag", Tag},
    {"jahreszeiten", Jahreszeiten},
    {"mondphasen", Mondphasen},
    {"almanach", Almanach},
};

}  // namespace

QString CliUsage()
{
    return QStringLiteral(
        "Aufruf: tarnevik-cli BEFEHL ...\n"
        "  termine JAHR [--ini DATEI]         Feiertage und Termine eines Jahres\n"
        "  tag DATUM [--alle] [ORT]           Sonne, Mond, Mondphase und Sternbild eines Tages\n"
        "  jahreszeiten JAHR [ORT]            Beginn der vier Jahreszeiten\n"
        "  mondphasen JAHR [ORT]              Hauptmondphasen eines Jahres\n"
        "  almanach JAHR [ORT]                Auf-, Untergang und Höchststand von Sonne und Mond je Tag\n"
        "ORT: --breite GRAD --laenge GRAD --zone STUNDEN --sommerzeit ja|nein --ort NAME [--ini DATEI]\n"
        "DATUM: TT.MM.JJJJ oder JJJJ-MM-TT");
}

int RunCliCommand(const QStringList &args, QTextStream &out)
{
    if (args.isEmpty())
        throw ECliError(QStringLiteral("Kein Befehl angegeben."));
    for (const TCommand &c : Commands)
        if (args[0] == QLatin1String(c.Name))
            return c.Run(args, out);
    throw ECliError(QStringLiteral("Unbekannter Befehl: %1").arg(args[0]));
}
