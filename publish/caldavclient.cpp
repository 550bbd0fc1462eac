/*
 * Brings a CalDAV collection into line with a given set of resources, and can also test whether an
 * address is a calendar. A publishing run loads the saved state, lists the collection with
 * PROPFIND, plans creates, changes and removals from the differences, and works through that queue
 * with a few requests at a time until the result is emitted. The steps hand over through reply
 * callbacks and share the login, queue, counters and state held in the client, so FBusy admits one
 * job at a time. Conditional headers based on ETags keep changes made by others from being
 * overwritten.
 */
#include "publish/caldavclient.h"

#include "platform/version.h"
#include "publish/davresponse.h"

#include <QAuthenticator>
#include <QHostAddress>
#include <QNetworkReply>

namespace {

// Enough to keep a server busy without queueing hundreds of requests at it.
constexpr int MaxInFlight = 4;
// The state is written every so many answers too, not only at the end.
constexpr int SaveEvery = 100;

// The three properties say whether an entry is a calendar collection, which version of it the
// server holds, and what name to show the user.
const QByteArray PropfindBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                "<d:propfind xmlns:d=\"DAV:\"><d:prop>"
                                "<d:resourcetype/><d:getetag/><d:displayname/>"
                                "</d:prop></d:propfind>";

// The port is added when the address names one, as in host:8443; QUrl::port() returns -1
// otherwise.
QString HostOf(const QUrl &url)
{
    return url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
}

// What went wrong with a request, in German; empty when it succeeded with a status below 300.
QString ReplyError(QNetworkReply *reply, const QUrl &url, int timeout)
{
    // Stays 0 when no HTTP answer arrived, which is how the default case below tells a transport
    // failure from an unusual status.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString host = HostOf(url);
    // Errors that Qt derives from an HTTP status leave the switch and are worded by that status
    // further down. Failures of the connection itself return their text here.
    switch (reply->error()) {
    case QNetworkReply::NoError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        break;
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Dem Zertifikat des Servers „%1“ wird nicht vertraut (%2); es wurde nichts gesendet.")
            .arg(host, reply->errorString());
    // When the transfer timeout set in Request expires, Qt aborts the reply, which can surface as
    // a cancelled operation as well as a timeout.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Der Server „%1“ hat nicht innerhalb von %2 Sekunden geantwortet.").arg(host).arg(timeout);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Der Server „%1“ ist nicht bekannt.").arg(url.host());
    default:
        if (status == 0)
            return QStringLiteral("Keine Antwort vom Server „%1“: %2.").arg(host, reply->errorString());
        break;
    }
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (status >= 300 && status < 400) {
        // Location may be relative, so it is resolved against the requested address first: "/cal/"
        // on an https server remains https and gets the second message, not the warning about lost
        // encryption.
        const QUrl to = url.resolved(reply->header(QNetworkRequest::LocationHeader).toUrl());
        if (url.scheme() == u"https" && to.scheme() != u"https")
            return QStringLiteral("Der Server leitet von https auf eine unverschlüsselte Adresse um (%1); dem wird nicht "
                                  "gefolgt.").arg(to.toDisplayString());
        return QStringLiteral("Der Server leitet nach „%1“ um; bitte diese Adresse als Kalender eintragen.")
            .arg(to.toDisplayString());
    }
    if (status == 401)
        return QStringLiteral("Der Server „%1“ hat Benutzername oder Passwort abgelehnt.").arg(host);
    if (status == 403)
        return QStringLiteral("Der Server „%1“ verweigert den Zugriff (403).").arg(host);
    if (status == 404)
        return QStringLiteral("Unter der Adresse „%1“ gibt es nichts (404).").arg(url.toDisplayString());
    if (status == 405 || status == 501)
        return QStringLiteral("Unter der Adresse „%1“ antwortet kein CalDAV-Server (%2).").arg(url.toDisplayString()).arg(status);
    if (status >= 500)
        return QStringLiteral("Der Server „%1“ meldet einen Fehler: %2 %3.").arg(host).arg(status).arg(reason);
    // Also catches a reply that broke off after a good status line, for example status 207 with a
    // connection error: the status alone would pass for success.
    if (status >= 400 || reply->error() != QNetworkReply::NoError)
        return QStringLiteral("Unerwartete Antwort des Servers „%1“: %2 %3.").arg(host).arg(status).arg(reason);
    return QString();
}

// Makes no DNS query: apart from the name localhost, the host has to be a literal loopback
// address, because QHostAddress is null for other names.
bool IsLoopback(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace

// A run that failed before changing anything returns the error alone. With Created 2 and a later
// failure, the error is followed by "Bis dahin: 2 neu, 0 geändert, 0 entfernt" and the note that
// the rest follows next time.
QString TPublishResult::Summary() const
{
    const bool done = Created + Changed + Removed > 0;
    QString text = done || !Ok ? QStringLiteral("%1 neu, %2 geändert, %3 entfernt").arg(Created).arg(Changed).arg(Removed)
                               : QStringLiteral("Alles aktuell: %1 Termine auf dem Server").arg(Unchanged);
    if (!Conflicts.isEmpty())
        text += QStringLiteral("; %1 auf dem Server von anderer Seite geändert und nicht überschrieben").arg(Conflicts.size());
    if (Ok)
        return text;
    if (!done)
        return Error;
    return Error + QStringLiteral(" Bis dahin: ") + text + QStringLiteral("; der Rest folgt beim nächsten Mal.");
}

// On success url is normalised for use as a collection and error is empty. On failure error holds
// the text for the user, and url may already have been overwritten, so callers must go by the
// return value.
bool ParseCalDavUrl(const QString &text, QUrl &url, QString &error)
{
    url = QUrl(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"https" && scheme != u"http") || url.host().isEmpty()) {
        error = QStringLiteral("„%1“ ist keine Adresse eines Kalenders; sie beginnt mit https://.").arg(text.trimmed());
        return false;
    }
    if (!url.userInfo().isEmpty()) {
        error = QStringLiteral("Die Adresse enthält einen Benutzernamen oder ein Passwort. Bitte beides in die Felder "
                               "eintragen: das Passwort wird im Schlüsselbund verwahrt, nie in der Einstellungsdatei.");
        return false;
    }
    // Basic authentication merely encodes the password in Base64, so plain http is accepted for
    // this computer alone.
    if (scheme == u"http" && !IsLoopback(url.host())) {
        error = QStringLiteral("Ohne Verschlüsselung (http://) verbindet sich Tarnevik nur mit diesem Rechner; das "
                               "Passwort ginge sonst lesbar durchs Netz. Bitte die https-Adresse des Kalenders "
                               "eintragen.");
        return false;
    }
    // The final slash matters when names are resolved: "a.ics" against "/cal/work" would become
    // "/cal/a.ics", against "/cal/work/" it becomes "/cal/work/a.ics". ListDone also relies on it
    // to cut member names out of paths.
    if (!url.path().endsWith(u'/'))
        url.setPath(url.path() + u'/');
    url.setFragment(QString());
    error.clear();
    return true;
}

TCalDavClient::TCalDavClient(QObject *parent) : QObject(parent)
{
    // Answers to a user name and password that failed are final: asking again cannot help.
    connect(&FNetwork, &QNetworkAccessManager::authenticationRequired, this, [](QNetworkReply *, QAuthenticator *) {});
}

TCalDavClient::~TCalDavClient() = default;

// Reads the login from FLogin, which therefore has to be set before a request is built.
QNetworkRequest TCalDavClient::Request(const QUrl &url) const
{
    QNetworkRequest r(url);
    // Redirects are reported, not followed: a put or delete must not land elsewhere unseen.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The login holds seconds, Qt expects milliseconds: 30 becomes 30000.
    r.setTransferTimeout(FLogin.Timeout * 1000);
    r.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Tarnevik/" TARNEVIK_VERSION));
    // Sent with the first request already, without waiting for the server to ask for it.
    r.setRawHeader("Authorization", "Basic " + (FLogin.User + u':' + FLogin.Password).toUtf8().toBase64());
    return r;
}

// Depth 0 asks about the collection itself, depth 1 about its direct members too. The caller
// connects to finished and disposes of the reply.
QNetworkReply *TCalDavClient::Propfind(const QUrl &url, int depth)
{
    QNetworkRequest r = Request(url);
    r.setRawHeader("Depth", QByteArray::number(depth));
    r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/xml; charset=utf-8"));
    return FNetwork.sendCustomRequest(r, "PROPFIND", PropfindBody);
}

// Asks with depth 0 and changes nothing on the server. The outcome arrives through the checked
// signal; a call during another job returns without one.
void TCalDavClient::Check(const TCalDavLogin &login)
{
    if (FBusy)
        return;
    FBusy = true;
    FLogin = login;
    QNetworkReply *reply = Propfind(login.Url, 0);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // Released before any signal is emitted, so a slot reacting to checked can start the next
        // job at once.
        FBusy = false;
        QString error = ReplyError(reply, FLogin.Url, FLogin.Timeout);
        QVector<TDavEntry> entries;
        if (error.isEmpty() && !ParseMultiStatus(reply->readAll(), FLogin.Url, entries))
            error = QStringLiteral("Unter der Adresse „%1“ antwortet kein CalDAV-Server.").arg(FLogin.Url.toDisplayString());
        if (!error.isEmpty()) {
            emit checked(false, error);
            return;
        }
        for (const TDavEntry &e : entries) {
            if (e.Found && e.Calendar) {
                emit checked(true, e.DisplayName.isEmpty()
                                       ? QStringLiteral("Verbindung in Ordnung: Kalender gefunden.")
                                       : QStringLiteral("Verbindung in Ordnung: Kalender „%1“ gefunden.").arg(e.DisplayName));
                return;
            }
        }
        emit checked(false, QStringLiteral("Die Verbindung steht, aber unter der Adresse „%1“ liegt keine Kalendersammlung.")
                                .arg(FLogin.Url.toDisplayString()));
    });
}

// Starts a run that ends in Finish on each path, and so with the published signal. A call while
// another job is running is ignored.
void TCalDavClient::Publish(const TCalDavLogin &login, QVector<TCalDavResource> resources, const QString &stateFile)
{
    if (FBusy)
        return;
    FBusy = true;
    FLogin = login;
    FResources = std::move(resources);
    FResult = TPublishResult();
    FQueue.clear();
    FInFlight = FDone = FTotal = FUnsaved = 0;
    FState = std::make_unique<TPublishState>(stateFile);
    QString error;
    // Without a readable state the run cannot tell its own resources from those of others, so it
    // ends before contacting the server. Here published is emitted before Publish returns.
    if (!FState->Load(error)) {
        FResult.Error = error;
        Finish();
        return;
    }
    QNetworkReply *reply = Propfind(login.Url, 1);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { ListDone(reply); });
}

// Reduces the listing to a map from member name to ETag and passes it to Plan, provided the
// address really is a calendar collection.
void TCalDavClient::ListDone(QNetworkReply *reply)
{
    reply->deleteLater();
    FResult.Error = ReplyError(reply, FLogin.Url, FLogin.Timeout);
    QVector<TDavEntry> entries;
    if (FResult.Error.isEmpty() && !ParseMultiStatus(reply->readAll(), FLogin.Url, entries))
        FResult.Error = QStringLiteral("Unter der Adresse „%1“ antwortet kein CalDAV-Server.").arg(FLogin.Url.toDisplayString());
    if (!FResult.Error.isEmpty()) {
        Finish();
        return;
    }
    // Decoded, so that for instance %20 in the address compares as a space.
    const QString collection = FLogin.Url.path(QUrl::FullyDecoded);
    bool calendar = false;
    QHash<QString, QByteArray> onServer;  // the collection's members by name, with their ETags
    for (const TDavEntry &e : entries) {
        // Some servers name the collection without its final slash, hence the second comparison.
        if (e.Path == collection || e.Path + u'/' == collection) {
            calendar = e.Calendar;
        } else if (e.Path.startsWith(collection)) {
            // With the collection "/cal/work/", "/cal/work/a.ics" yields "a.ics";
            // "/cal/work/sub/b.ics" is skipped because it lies deeper.
            const QString name = e.Path.mid(collection.size());
            if (!name.isEmpty() && !name.contains(u'/'))
                onServer.insert(name, e.ETag);
        }
    }
    // Has to precede planning: with an empty listing from a wrong address, Plan would create every
    // resource anew there.
    if (!calendar) {
        FResult.Error = QStringLiteral("Unter der Adresse „%1“ liegt keine Kalendersammlung.").arg(FLogin.Url.toDisplayString());
        Finish();
        return;
    }
    Plan(onServer);
}

// Compares three sides: the resources wanted now, the state remembered from earlier runs, and the
// server's listing. Resources on the server that are neither wanted nor in the state are left
// alone.
void TCalDavClient::Plan(const QHash<QString, QByteArray> &onServer)
{
    QHash<QString, TPublishedResource> &state = FState->Resources;
    QSet<QString> wanted;
    for (const TCalDavResource &r : std::as_const(FResources)) {
        // The first of several resources with the same name wins. A second create would meet the
        // first one on the server and be reported as a conflict.
        if (wanted.contains(r.Name))
            continue;
        wanted.insert(r.Name);
        const auto server = onServer.constFind(r.Name);
        const bool there = server != onServer.constEnd();
        const auto known = state.find(r.Name);
        if (!there) {
            // New, or gone from the server since.
            FQueue.enqueue({TOperation::okCreate, r.Name, {}, r.Body, r.Hash});
        } else if (known == state.end() || known->Conflict) {
            // Someone else's resource of the same name, or one changed by someone else, stays theirs.
            FResult.Conflicts += r.Name;
        } else if (known->Pending) {
            // A create whose answer was lost last time: it is there, and it is ours.
            FQueue.enqueue({TOperation::okCreate, r.Name, *server, r.Body, r.Hash});
        } else if (known->Hash == r.Hash) {
            // The answer to the last upload carried no ETag, so the listed one is adopted for
            // later comparisons.
            if (known->ETag.isEmpty())
                known->ETag = *server;
            ++FResult.Unchanged;
        } else {
            // The remembered ETag is preferred to the listed one on purpose. If "a1" was stored
            // and someone's edit made it "b2", sending "a1" draws a 412 and the edit survives;
            // sending "b2" would overwrite it.
            FQueue.enqueue({TOperation::okChange, r.Name, known->ETag.isEmpty() ? *server : known->ETag, r.Body, r.Hash});
        }
    }
    // Entries in the state that are no longer wanted are removed from the server. The iterator
    // advances by hand because erase already returns the next entry.
    for (auto it = state.begin(); it != state.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        const auto server = onServer.constFind(it.key());
        if (server == onServer.constEnd()) {
            it = state.erase(it);  // gone already
            continue;
        }
        if (it->Conflict) {
            FResult.Conflicts += it.key();
        } else {
            // A pending create has no confirmed ETag yet, so the listed one has to serve.
            const QByteArray match = it->Pending || it->ETag.isEmpty() ? *server : it->ETag;
            FQueue.enqueue({TOperation::okRemove, it.key(), match, {}, {}});
        }
        ++it;
    }
    // What is about to be created is ours even if its answer never arrives.
    for (const TOperation &op : std::as_const(FQueue)) {
        if (op.Kind == TOperation::okCreate) {
            TPublishedResource &r = state[op.Name];
            r.Pending = true;
            r.Hash = op.Hash;
        }
    }
    FTotal = FQueue.size();
    // The pending marks must be on disk before the first request goes out. If saving fails,
    // nothing is sent and Finish reports the error SaveState recorded.
    if (!SaveState()) {
        Finish();
        return;
    }
    emit progress(0, FTotal);
    SendMore();
}

// Fills the free request slots from the queue; called once after planning and again after each
// answer. An error stops further sending, while requests already under way are still awaited.
void TCalDavClient::SendMore()
{
    while (FInFlight < MaxInFlight && !FQueue.isEmpty() && FResult.Error.isEmpty()) {
        const TOperation op = FQueue.dequeue();
        QNetworkRequest r = Request(FLogin.Url.resolved(QUrl(op.Name)));
        // An empty IfMatch on an upload means the name was absent from the listing;
        // "If-None-Match: *" makes the server refuse with 412 if it has appeared since.
        if (op.Kind != TOperation::okRemove && op.IfMatch.isEmpty())
            r.setRawHeader("If-None-Match", "*");
        else
            r.setRawHeader("If-Match", op.IfMatch);
        QNetworkReply *reply;
        if (op.Kind == TOperation::okRemove) {
            reply = FNetwork.deleteResource(r);
        } else {
            r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/calendar; charset=utf-8"));
            reply = FNetwork.put(r, op.Body);
        }
        ++FInFlight;
        connect(reply, &QNetworkReply::finished, this, [this, reply, op] { OperationDone(reply, op); });
    }
    // Reached with nothing under way when the last answer is in, or immediately when the plan was
    // empty.
    if (FInFlight == 0)
        Finish();
}

void TCalDavClient::OperationDone(QNetworkReply *reply, const TOperation &op)
{
    reply->deleteLater();
    --FInFlight;
    ++FDone;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QHash<QString, TPublishedResource> &state = FState->Resources;
    // Tested before ReplyError, which would turn the 412 into an error and halt the whole run over
    // one resource.
    if (status == 412) {
        // Changed or created by someone else since: theirs now, reported and left alone.
        state[op.Name].Conflict = true;
        state[op.Name].Pending = false;
        FResult.Conflicts += op.Name;
    } else if (op.Kind == TOperation::okRemove && (status == 404 || status == 410)) {
        // The resource is gone, as intended, but this run did not remove it, so Removed is not
        // raised.
        state.remove(op.Name);
    } else if (const QString error = ReplyError(reply, reply->url(), FLogin.Timeout); !error.isEmpty()) {
        // The first error is kept, since later ones from parallel requests often just follow from
        // it. The state entry stays as it is, so the next run plans this resource again.
        if (FResult.Error.isEmpty())
            FResult.Error = error;
    } else if (op.Kind == TOperation::okRemove) {
        state.remove(op.Name);
        ++FResult.Removed;
    } else {
        TPublishedResource &r = state[op.Name];
        // Starting from a fresh entry also clears Pending and Conflict.
        r = TPublishedResource();
        r.Hash = op.Hash;
        // Empty when the server sends no ETag; Plan then falls back on the listed one in the next
        // run.
        r.ETag = reply->rawHeader("ETag");
        ++(op.Kind == TOperation::okChange ? FResult.Changed : FResult.Created);
    }
    emit progress(FDone, FTotal);
    // If saving fails, the queue is dropped because further changes could not be recorded.
    // SendMore then ends the run once the remaining answers are in.
    if (++FUnsaved >= SaveEvery && !SaveState())
        FQueue.clear();
    SendMore();
}

// The counter restarts even when saving fails. An error noted earlier is kept, as it is the one
// that stopped the run.
bool TCalDavClient::SaveState()
{
    FUnsaved = 0;
    QString error;
    if (FState->Save(error))
        return true;
    if (FResult.Error.isEmpty())
        FResult.Error = error;
    return false;
}

void TCalDavClient::Finish()
{
    // A state that could not be read is never written over; nothing else is lost by saving.
    if (FState && (FTotal > 0 || FResult.Error.isEmpty()))
        SaveState();
    // Evaluated after saving, because a failed save sets Error as well.
    FResult.Ok = FResult.Error.isEmpty();
    FState.reset();
    FResources.clear();
    // Cleared before the signal, so that a slot reacting to published is not turned away when it
    // starts another job.
    FBusy = false;
    emit published(FResult);
}
