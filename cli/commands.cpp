#include "cli/commands.h"

#include "astro/yearevents.h"
#include "calendar/federalstates.h"
#include "calendar/yearlist.h"
#include "platform/germanlocale.h"
#include "cli/cliargs.h"
#include "cli/ics.h"
#include "cli/landoption.h"
#include "platform/paths.h"
#include "platform/version.h"
#include "core/options.h"
#include "core/reminders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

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

// What comes due today and in the next N days, in the words of the notifications, one line a
// day; nothing at all when nothing is due, so that a status bar shows nothing.
int Erinnerungen(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, {QStringLiteral("ini"), QStringLiteral("tage")}, {});
    ExpectPositional(a, 0);
    int days = 0;
    if (const auto tage = a.Values.constFind(QStringLiteral("tage")); tage != a.Values.constEnd()) {
        bool ok = false;
        days = tage->trimmed().toInt(&ok);
        if (!ok || days < 0 || days > MaxRemindDays)
            throw ECliError(QStringLiteral("--tage erwartet eine Zahl von 0 bis %1: %2").arg(MaxRemindDays).arg(*tage));
    }
    const int64_t today = dt::WholeDays(dt::Today());
    const TIniFile ini(CliIniName(a));
    const TConfig config = CliConfig(ini, pvChecked);
    THolidayCalendar calendar(config.Pos, dt::YearOf(double(today)));
    CliInitRules(calendar, ini, config);
    // Whatever the window has handed out already: a script asks what is due, not what is new.
    for (const TReminder &r : DueReminders(calendar, ReadReminderSettings(ini), today, today - MaxRemindDays - 1,
                                           today + days))
        out << ReminderText(r) << '\n';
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
    // German keys, in ASCII like the options, so that scripts can match them in any locale.
    const QList<QPair<const char *, QString>> fields = {
        {"Breite", Number(d.Latitude)}, {"Laenge", Number(d.Longitude)},
        {"Zeitpunkt", Number(d.DateTime)}, {"Zone", QString::number(d.Zone)},
        {"DeltaT", Number(d.DeltaT)}, {"JulianischesDatum", Number(d.JD)}, {"SternzeitGreenwich", Number(d.GMST)},
        {"SternzeitOrt", Number(d.LMST)}, {"Zeitgleichung", Number(d.EquationOfTime)},
        {"SonneAbstand", Number(d.SunDistance)}, {"SonneAbstandOrt", Number(d.SunTopoDistance)},
        {"SonneLaenge", Number(d.SunLon)}, {"SonneRektaszension", Number(d.SunRA)},
        {"SonneDeklination", Number(d.SunDec)}, {"SonneAzimut", Number(d.SunAz)},
        {"SonneHoehe", Number(d.SunAlt)}, {"SonneDurchmesser", Number(d.SunDiameter)},
        {"AstronomischeDaemmerungMorgens", time(d.AstroDawn)}, {"NautischeDaemmerungMorgens", time(d.NauticalDawn)},
        {"BuergerlicheDaemmerungMorgens", time(d.CivilDawn)}, {"Sonnenaufgang", time(d.SunRise)},
        {"SonneHoechststand", time(d.SunTransit)}, {"Sonnenuntergang", time(d.SunSet)},
        {"BuergerlicheDaemmerungAbends", time(d.CivilDusk)}, {"NautischeDaemmerungAbends", time(d.NauticalDusk)},
        {"AstronomischeDaemmerungAbends", time(d.AstroDusk)}, {"SonneSternzeichen", QString::number(d.SunSign)},
        {"MondAbstand", Number(d.MoonDistance)}, {"MondAbstandOrt", Number(d.MoonTopoDistance)},
        {"MondLaenge", Number(d.MoonLon)}, {"MondBreite", Number(d.MoonLat)}, {"MondRektaszension", Number(d.MoonRA)},
        {"MondDeklination", Number(d.MoonDec)}, {"MondAzimut", Number(d.MoonAz)}, {"MondHoehe", Number(d.MoonAlt)},
        {"MondDurchmesser", Number(d.MoonDiameter)}, {"Mondaufgang", time(d.MoonRise)},
        {"MondHoechststand", time(d.MoonTransit)}, {"Monduntergang", time(d.MoonSet)},
        {"MondBeleuchtung", Number(d.MoonIllumination)}, {"MondAlter", Number(d.MoonAge)},
        {"Mondphase", QString::number(int(d.MoonPhase))}, {"MondSternzeichen", QString::number(d.MoonSign)},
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
    {"erinnerungen", Erinnerungen},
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
        "  erinnerungen [--tage N] [--ini DATEI]\n"
        "                                     woran heute und in den nächsten N Tagen (0 bis 365)\n"
        "                                     erinnert wird, je Tag eine Zeile: „Morgen: Neujahr“\n"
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

QString CliHelp()
{
    return QStringLiteral(
        "tarnevik-cli: Feiertage, Termine und Sonnen- und Mondzeiten von Tarnevik ohne Fenster.\n"
        "Ort, Optionen und eigene Termine kommen aus ~/.config/tarnevik.ini, mit --ini aus einer\n"
        "anderen Programmdatei (ein relativer Name gilt im aktuellen Ordner).\n\n")
        + CliUsage() + QStringLiteral(
        "\n\n"
        "Allgemein:\n"
        "  -h, --help                         diese Hilfe zeigen und beenden\n"
        "  --version                          Version und Lizenz zeigen und beenden\n"
        "\n"
        "Rückgabewert: 0 bei Erfolg, 1 wenn die Ausgabe nicht geschrieben werden konnte,\n"
        "2 bei einer falschen Angabe (die Meldung steht auf der Standardfehlerausgabe).\n");
}

int RunCliCommand(const QStringList &args, QTextStream &out, std::span<const TCliCommand> more)
{
    // "--" ends the options, as for every command-line tool.
    const qsizetype end = args.indexOf(QStringLiteral("--"));
    switch (FindInfoRequest(end < 0 ? args : args.first(end))) {
    case irHelp:
        out << CliHelp();
        return 0;
    case irVersion:
        out << VersionText(QStringLiteral("tarnevik-cli"));
        return 0;
    case irNone:
        break;
    }
    if (args.isEmpty())
        throw ECliError(QStringLiteral("Kein Befehl angegeben."));
    for (const std::span<const TCliCommand> list : {std::span<const TCliCommand>(Commands), more})
        for (const TCliCommand &c : list)
            if (args[0] == QLatin1String(c.Name))
                return c.Run(args, out);
    throw ECliError(QStringLiteral("Unbekannter Befehl: %1").arg(args[0]));
}

int CliMain(std::span<const TCliCommand> more)
{
    // Qt's own texts in the messages (a file's error) in German, as in the window.
    InstallQtGermanTranslation(QCoreApplication::instance());
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        const int rc = RunCliCommand(args, out, more);
        out.flush();
        // A full disk or a closed pipe must not pass for a complete answer.
        if (out.status() != QTextStream::Ok || std::fflush(stdout) != 0 || std::ferror(stdout)) {
            err << "Die Ausgabe konnte nicht vollständig geschrieben werden.\n";
            return 1;
        }
        return rc;
    } catch (const ECliError &e) {
        out.flush();
        err << QString::fromStdString(e.what()) << '\n' << CliUsage() << '\n';
        return 2;
    }
}

int ExecPrintProgram(char *argv[])
{
    static const char Helper[] = "tarnevik-drucken";
    // No Qt application exists yet: the executable's folder from the kernel.
    QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (self.isEmpty())
        self = QFileInfo(QFile::decodeName(argv[0])).absoluteFilePath();
    const QString dir = QFileInfo(self).absolutePath();
    const QStringList candidates = {
        dir + u'/' + QLatin1String(Helper),
        QDir::cleanPath(dir + u'/' + QStringLiteral(TARNEVIK_HELPER_FROM_BIN) + u'/' + QLatin1String(Helper)),
        QStringLiteral(TARNEVIK_HELPER_INSTALL_DIR "/") + QLatin1String(Helper),
    };
    for (const QString &c : candidates) {
        const QByteArray path = QFile::encodeName(c);
        if (::access(path.constData(), X_OK) != 0)
            continue;
        argv[0] = const_cast<char *>(path.constData());
        ::execv(path.constData(), argv);
        const int e = errno;
        const char *reason = e == EACCES ? "keine Berechtigung"
            : e == ENOEXEC               ? "kein ausführbares Programm"
            : e == ENOMEM                ? "zu wenig Speicher"
                                         : "Systemfehler";
        std::fprintf(stderr, "Das Druckprogramm „%s“ konnte nicht gestartet werden: %s (%d).\n",
                     path.constData(), reason, e);
        return 1;
    }
    std::fprintf(stderr, "Das Druckprogramm „%s“ fehlt; gesucht in:\n", Helper);
    for (const QString &c : candidates)
        std::fprintf(stderr, "  %s\n", QFile::encodeName(c).constData());
    return 1;
}
