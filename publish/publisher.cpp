/*
 * Decides when to publish and with which password, and hands the work to a single client. Timers
 * and changes lead through RunScheduled to Run, while PublishNow goes there directly; Run finds
 * the password, works out the resources on a copy of the calendar and starts the client. The
 * client's signals are passed on, and its result updates FLastResult and FDirty. When no password
 * is found, Run emits finished itself, before it returns.
 */
#include "publish/publisher.h"

#include "publish/keyring.h"
#include "publish/publishcommand.h"

#include <QDate>
#include <QEventLoop>

namespace {

// Long enough for a few edits in a row to make one run.
constexpr int SoonMs = 10 * 1000;
constexpr int DailyMs = 24 * 60 * 60 * 1000;

// The keyring account of the settings' collection and user; empty, with error set, for an
// address that cannot be used.
QString AccountOf(const TPublishSettings &settings, QString &error)
{
    QUrl url;
    return ParseCalDavUrl(settings.Url, url, error) ? keyring::Account(url.toString(), settings.User) : QString();
}

}  // namespace

TPublisher::TPublisher(const THolidayCalendar *calendar, QObject *parent) : QObject(parent), FCalendar(calendar)
{
    FSoon.setSingleShot(true);
    FSoon.setInterval(SoonMs);
    connect(&FSoon, &QTimer::timeout, this, &TPublisher::RunScheduled);
    FDaily.setInterval(DailyMs);
    connect(&FDaily, &QTimer::timeout, this, [this] {
        // Marked as changed even when nothing was edited, or RunScheduled would return at once;
        // the years to publish move with the date.
        FDirty = true;
        RunScheduled();
    });
    FDaily.start();
    connect(&FClient, &TCalDavClient::progress, this, &TPublisher::progress);
    connect(&FClient, &TCalDavClient::checked, this, &TPublisher::checked);
    connect(&FClient, &TCalDavClient::published, this, [this](const TPublishResult &result) {
        FLastResult = result.Summary();
        // A failed run leaves FDirty set, so the daily run or the one at close can take the work
        // up again.
        if (result.Ok)
            FDirty = false;
        emit finished(result);
        if (FAgain) {
            FAgain = false;
            RunScheduled();
        }
    });
}

void TPublisher::SetSettings(const TPublishSettings &settings, bool publishSoon)
{
    if (settings == FSettings)
        return;
    FSettings = settings;
    if (publishSoon)
        Changed();
}

bool TPublisher::KeepPassword(const TPublishSettings &settings, const QString &password, QString &why)
{
    const QString account = AccountOf(settings, why);
    if (account.isEmpty())
        return false;
    // Kept for the session before the keyring is tried, so the password works even when storing it
    // fails. False therefore has two meanings: an unusable address, with nothing kept, or a
    // password kept for this session only.
    FSessionAccount = account;
    FSessionPassword = password;
    if (keyring::WritePassword(account, password, why) == keyring::krOk)
        return true;
    why += QStringLiteral(" Das Passwort gilt deshalb nur, bis Tarnevik endet.");
    return false;
}

bool TPublisher::HasPassword(const TPublishSettings &settings)
{
    QString error;
    const QString account = AccountOf(settings, error);
    QString password;
    return !account.isEmpty()
        && (account == FSessionAccount || keyring::ReadPassword(account, password, error) == keyring::krOk);
}

// Sources in order: the given password, this session's, the keyring, then a question to the user.
// A given password is used for this call and not remembered here.
bool TPublisher::Password(const TPublishSettings &settings, const QString &given, bool mayAsk, TCalDavLogin &login,
                          QString &error)
{
    if (!ParseCalDavUrl(settings.Url, login.Url, error))
        return false;
    if (settings.User.isEmpty()) {
        error = QStringLiteral("Für den Kalender ist kein Benutzername eingetragen.");
        return false;
    }
    login.User = settings.User;
    login.Timeout = settings.Timeout;
    const QString account = keyring::Account(login.Url.toString(), login.User);
    if (!given.isEmpty()) {
        login.Password = given;
        return true;
    }
    if (account == FSessionAccount) {
        login.Password = FSessionPassword;
        return true;
    }
    QString why;
    switch (keyring::ReadPassword(account, login.Password, why)) {
    case keyring::krOk:
        return true;
    case keyring::krNotFound:
        why = QStringLiteral("Im Schlüsselbund steht noch kein Passwort für %1 bei %2.").arg(login.User, login.Url.host());
        break;
    case keyring::krUnavailable:
        why += QStringLiteral(" Das Passwort wird deshalb für diese Sitzung erfragt und nicht gespeichert.");
        break;
    }
    // Without a query function, without permission to ask or after Cancel the password is empty,
    // and why becomes the error.
    login.Password = FPasswordQuery && mayAsk ? FPasswordQuery(why) : QString();
    if (login.Password.isEmpty()) {
        error = why;
        return false;
    }
    FSessionAccount = account;
    FSessionPassword = login.Password;
    return true;
}

void TPublisher::Changed()
{
    // Starting a running timer begins its ten seconds anew: changes at 0, 4 and 9 seconds make one
    // run at 19. Without an address the change is still noted in FDirty.
    FDirty = true;
    if (!FSettings.Url.isEmpty())
        FSoon.start();
}

void TPublisher::RunScheduled()
{
    if (FSettings.Url.isEmpty() || !FDirty || !FCalendar)
        return;
    if (Busy()) {
        FAgain = true;
        return;
    }
    Run(FSettings, *FCalendar, QString());
}

void TPublisher::PublishNow(const TPublishSettings &settings, const THolidayCalendar &calendar, const QString &password)
{
    if (Busy()) {
        FAgain = true;
        return;
    }
    Run(settings, calendar, password);
}

void TPublisher::Run(const TPublishSettings &settings, const THolidayCalendar &calendar, const QString &password,
                     bool mayAsk)
{
    // This run takes the place of the one the timer was waiting to start.
    FSoon.stop();
    TCalDavLogin login;
    QString error;
    if (!Password(settings, password, mayAsk, login, error)) {
        TPublishResult result;
        result.Error = error;
        FLastResult = result.Summary();
        emit finished(result);
        return;
    }
    // The window's calendar stays on its year: the years to publish are worked out on a copy.
    THolidayCalendar copy(calendar);
    FClient.Publish(login, PublishedResources(copy, settings, QDate::currentDate().year(), QDateTime::currentDateTimeUtc()),
                    TPublishState::FileFor(login.Url.toString(), login.User));
}

// The answer comes through checked, and before the return when the client is busy or no password
// is found.
void TPublisher::Check(const TPublishSettings &settings, const QString &password)
{
    TCalDavLogin login;
    QString error;
    if (Busy()) {
        emit checked(false, QStringLiteral("Gerade wird veröffentlicht; bitte gleich noch einmal prüfen."));
        return;
    }
    if (!Password(settings, password, true, login, error)) {
        emit checked(false, error);
        return;
    }
    FClient.Check(login);
}

void TPublisher::PublishAndWait(int timeout)
{
    if (FSettings.Url.isEmpty() || !FCalendar || (!FDirty && !Busy()))
        return;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &TPublisher::finished, &loop, [&] {
        if (!FAgain)
            loop.quit();
    });
    if (!Busy()) {
        // Run may end inside the call, for want of a password say; finished has then fired without
        // a running loop, and waiting for it would last until the limit.
        Run(FSettings, *FCalendar, QString(), false);
        if (!Busy())
            return;
    } else {
        FAgain = true;
    }
    // The limit ends the waiting, not the request.
    limit.start(timeout);
    loop.exec();
}
