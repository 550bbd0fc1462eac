/*
 * Runs one publication or one check from the command line and turns its outcome into text and an
 * exit code. Options override the stored settings, the address is parsed, then the password is
 * found, and only after that does the client start. Unusable settings or a missing password end
 * the command with ECliError before the client is asked for anything; later failures come through
 * the client's signal as exit code 1.
 */
#include "publish/publishcommand.h"

#include "calendar/holidaycalendar.h"
#include "cli/cliargs.h"
#include "core/settings.h"
#include "publish/caldavclient.h"
#include "publish/keyring.h"

#include <QDate>
#include <QEventLoop>

#include <cstdio>

QVector<TCalDavResource> PublishedResources(THolidayCalendar &calendar, const TPublishSettings &settings, int current,
                                            const QDateTime &stamp)
{
    // With the current year 2025, one year back and two ahead, the years 2024 to 2027 are built,
    // both ends included.
    return BuildCalDavResources(calendar, current - settings.YearsBack, current + settings.YearsAhead, settings.Groups,
                                settings.Subscriptions, stamp);
}

namespace {

QString ReadPasswordLine()
{
    QTextStream in(stdin);
    // Reads at most 4096 characters; spaces stay, as they may belong to the password. No input
    // gives an empty string.
    QString line = in.readLine(4096);
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

}  // namespace

int Veroeffentlichen(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, {QStringLiteral("ini"), QStringLiteral("url"), QStringLiteral("benutzer")},
                                       {QStringLiteral("passwort-stdin"), QStringLiteral("passwort-speichern"),
                                        QStringLiteral("pruefen")});
    ExpectPositional(a, 0);
    TIniFile ini(CliIniName(a));
    const TConfig config = CliConfig(ini, pvChecked);
    TPublishSettings settings = ReadPublishSettings(ini);
    // An option wins over the stored value; the merged settings live in this local copy.
    settings.Url = a.Values.value(QStringLiteral("url"), settings.Url);
    settings.User = a.Values.value(QStringLiteral("benutzer"), settings.User);
    if (settings.Url.isEmpty())
        throw ECliError(QStringLiteral("Kein Kalender eingerichtet: --url ADRESSE angeben oder die Adresse in den "
                                       "Einstellungen eintragen."));
    TCalDavLogin login;
    QString error;
    if (!ParseCalDavUrl(settings.Url, login.Url, error))
        throw ECliError(error);
    if (settings.User.isEmpty())
        throw ECliError(QStringLiteral("Kein Benutzername: --benutzer NAME angeben oder ihn in den Einstellungen "
                                       "eintragen."));
    login.User = settings.User;
    login.Timeout = settings.Timeout;
    // Uses the parsed address, not the typed one, so that the password is found whether or not the
    // trailing "/" was typed.
    const QString account = keyring::Account(login.Url.toString(), login.User);
    // Standard input goes before the keyring, so a new password can replace a stored one; if
    // storing it fails, the command stops without publishing.
    if (a.Flags.contains(QStringLiteral("passwort-stdin"))) {
        login.Password = ReadPasswordLine();
        if (a.Flags.contains(QStringLiteral("passwort-speichern"))
            && keyring::WritePassword(account, login.Password, error) != keyring::krOk)
            throw ECliError(error + QStringLiteral(" Das Passwort wurde nicht gespeichert."));
    } else if (a.Flags.contains(QStringLiteral("passwort-speichern"))) {
        throw ECliError(QStringLiteral("--passwort-speichern speichert das mit --passwort-stdin gelesene Passwort."));
    } else {
        switch (keyring::ReadPassword(account, login.Password, error)) {
        case keyring::krOk:
            break;
        case keyring::krNotFound:
            throw ECliError(QStringLiteral("Im Schlüsselbund steht kein Passwort für %1 bei %2; mit --passwort-stdin wird "
                                           "es von der Standardeingabe gelesen.").arg(login.User, login.Url.toDisplayString()));
        case keyring::krUnavailable:
            throw ECliError(error + QStringLiteral(" Mit --passwort-stdin wird das Passwort von der Standardeingabe "
                                                   "gelesen."));
        }
    }

    TCalDavClient client;
    QEventLoop loop;
    int rc = 0;
    if (a.Flags.contains(QStringLiteral("pruefen"))) {
        QObject::connect(&client, &TCalDavClient::checked, &loop, [&](bool ok, const QString &text) {
            out << text << '\n';
            rc = ok ? 0 : 1;
            loop.quit();
        });
        client.Check(login);
    } else {
        THolidayCalendar calendar(config.Pos, QDate::currentDate().year());
        CliInitRules(calendar, ini, config);
        // Connected before the call: an answer given before Publish returns would otherwise be
        // lost.
        QObject::connect(&client, &TCalDavClient::published, &loop, [&](const TPublishResult &result) {
            out << result.Summary() << '\n';
            for (const QString &name : result.Conflicts)
                out << QStringLiteral("Auf dem Server geändert, nicht überschrieben: %1").arg(name) << '\n';
            // The exit code follows Ok alone; conflicts are only listed.
            rc = result.Ok ? 0 : 1;
            loop.quit();
        });
        client.Publish(login,
                       PublishedResources(calendar, settings, QDate::currentDate().year(), QDateTime::currentDateTimeUtc()),
                       TPublishState::FileFor(login.Url.toString(), login.User));
    }
    // If the answer came during the call, quit() had no running loop to end and exec() would wait
    // for good, so the loop is entered only while the client is busy.
    if (client.Busy())
        loop.exec();
    return rc;
}
