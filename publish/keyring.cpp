/*
 * Reads and writes a password through QtKeychain jobs, made to look synchronous by Run, which both
 * calls share.
 */
#include "publish/keyring.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace keyring {

namespace {

const QString Service = QStringLiteral("Tarnevik CalDAV");

keyring::TResult Run(QKeychain::Job &job, QString &error)
{
    // A plain file is no keyring: without one the password is asked for instead.
    job.setInsecureFallback(false);
    // The jobs live on the caller's stack, so they must not delete themselves when finished.
    job.setAutoDelete(false);
    // Waits in a nested event loop; other events of the program are handled meanwhile.
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    switch (job.error()) {
    case QKeychain::NoError:
        return krOk;
    case QKeychain::EntryNotFound:
        return krNotFound;
    default:
        error = QStringLiteral("Der Schlüsselbund des Desktops ist nicht erreichbar (%1).").arg(job.errorString());
        return krUnavailable;
    }
}

}  // namespace

QString Account(const QString &url, const QString &user)
{
    // Stored passwords are found by this exact string, so a change of its form loses them.
    return user + u'@' + url;
}

TResult ReadPassword(const QString &account, QString &password, QString &error)
{
    QKeychain::ReadPasswordJob job(Service);
    job.setKey(account);
    // password is left as it was unless the result is krOk.
    const TResult r = Run(job, error);
    if (r == krOk)
        password = job.textData();
    return r;
}

TResult WritePassword(const QString &account, const QString &password, QString &error)
{
    QKeychain::WritePasswordJob job(Service);
    job.setKey(account);
    job.setTextData(password);
    return Run(job, error);
}

}  // namespace keyring
