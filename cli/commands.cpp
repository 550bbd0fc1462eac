#include "cli/commands.h"

#include "astro/yearevents.h"
#include "calendar/federalstates.h"
#include "calendar/yearlist.h"
#include "platform/germanlocale.h"
#include "cli/cliargs.h"
#include "cli/ics.h"
#include "cli/landoption.h"
#include "platform/paths.h"

#include <QDateTime>

namespace {

const QSet<QString> LocationOptions = {QStringLiteral("breite"), QStringLiteral("laenge"), QStringLiteral("zone"),
                                       QStringLiteral("sommerzeit"), QStringLiteral("ort"), QStringLiteral("ini")};

// The calendar of the commands that list entries: the window's rules, with --land applied.
THolidayCalendar ListCalendar(const TCliArgs &a, int year)
{
    // Read once: its "Config" section and its rules.
    const TIniFile ini(CliIniName(a));
    const TConfig config = CliConfig(ini, pvChecked);
    THolidayCalendar calendar(config.Pos, year);
    CliInitRules(calendar, ini, config);
    CliApplyLand(a, calendar);
    return calendar;
}

int Termine(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, {QStringLiteral("ini"), QStringLiteral("land")}, {});
    ExpectPositional(a, 1);
    const int year = CliYear(a.Positional[0]);
    THolidayCalendar calendar = ListCalendar(a, year);
    for (const TYearListItem &item : BuildYearList(calendar, year))
        out << item.Text << '\n';
    return 0;
}

// The year list as an iCalendar file, for one year or up to a hundred.
int Ics(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, {QStringLiteral("ini"), QStringLiteral("land"), QStringLiteral("bis")}, {});
    ExpectPositional(a, 1);
    const int year = CliYear(a.Positional[0]);
    int to = year;
    if (const auto bis = a.Values.constFind(QStringLiteral("bis")); bis != a.Values.constEnd()) {
        to = CliYear(*bis);
        if (to < year)
            throw ECliError(QStringLiteral("--bis darf nicht vor dem Jahr %1 liegen: %2").arg(year).arg(*bis));
        if (to - year >= 100)
            throw ECliError(QStringLiteral("Mit --bis umfasst die Ausgabe höchstens 100 Jahre: %1 bis %2").arg(year).arg(to));
    }
    THolidayCalendar calendar = ListCalendar(a, year);
    // A fixed time (SOURCE_DATE_EPOCH) makes the file reproducible.
    bool fixed = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&fixed);
    const QDateTime stamp = fixed ? QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC) : QDateTime::currentDateTimeUtc();
    WriteIcsCalendar(out, calendar, year, to, stamp);
    return 0;
}

// The location of the astronomy commands: the "Config" section, then the options.
TPosInfo Place(const TCliArgs &a)
{
    // Out-of-range values are refused by CliPosInfo, with the value in the message.
    return CliPosInfo(a, CliConfig(TIniFile(CliIniName(a)), pvAsStored));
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

const TCliCommand Commands[] = {
    {"termine", Termine},
    {"ics", Ics},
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
        "  termine JAHR [--land KÜRZEL] [--ini DATEI]\n"
        "                                     Feiertage und Termine eines Jahres, mit --land die\n"
        "                                     Feiertage eines Bundeslandes (BY, NW, ...)\n"
        "  ics JAHR [--land KÜRZEL] [--bis JAHR] [--ini DATEI]\n"
        "                                     Feiertage und Termine als iCalendar-Datei\n"
        "  tag DATUM [--alle] [ORT]           Sonne, Mond, Mondphase und Sternbild eines Tages\n"
        "  jahreszeiten JAHR [ORT]            Beginn der vier Jahreszeiten\n"
        "  mondphasen JAHR [ORT]              Hauptmondphasen eines Jahres\n"
        "  almanach JAHR [ORT]                Auf-, Untergang und Höchststand von Sonne und Mond je Tag\n"
        "  drucken JAHR --pdf DATEI [--layout 0..3] [--ini DATEI]\n"
        "                                     Jahreskalender als PDF (Layout 0: 12, 1: 6, 2: 2, 3: 1 Monat pro Seite)\n"
        "ORT: --breite GRAD --laenge GRAD --zone STUNDEN --sommerzeit ja|nein --ort NAME [--ini DATEI]\n"
        "DATUM: TT.MM.JJJJ oder JJJJ-MM-TT");
}

int RunCliCommand(const QStringList &args, QTextStream &out, std::span<const TCliCommand> more)
{
    if (args.isEmpty())
        throw ECliError(QStringLiteral("Kein Befehl angegeben."));
    for (const std::span<const TCliCommand> list : {std::span<const TCliCommand>(Commands), more})
        for (const TCliCommand &c : list)
            if (args[0] == QLatin1String(c.Name))
                return c.Run(args, out);
    throw ECliError(QStringLiteral("Unbekannter Befehl: %1").arg(args[0]));
}
