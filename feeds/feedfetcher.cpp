/*
 * Fetches a subscription over the network and turns the answer into one TFeedOutcome. Refresh
 * reads the saved state, sends a conditional request and returns at once; the handlers gather the
 * body, stop it when it grows too large, and judge it when the reply finishes. There the copy and
 * the state are stored and finished() is emitted. RefreshNow wraps the same path in a local event
 * loop for callers that need the result directly.
 */
#include "feeds/feedfetcher.h"

#include "calendar/icalimport.h"
#include "platform/safefile.h"
#include "platform/version.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkReply>
#include <QSslConfiguration>

#include <memory>

namespace {

// Whole megabytes, the fraction cut off: a limit of 10485760 bytes would read "10".
QString Megabytes()
{
    return QString::number(icslimit::MaxBytes / (1024 * 1024));
}

// Qt's error code is looked at first, the HTTP status only in the default branch. There 503 is
// reported as a server error and 403 as a refusal, while 0, no HTTP answer at all, falls through
// to Qt's own text.
QString NetworkError(QNetworkReply *reply, int timeout, int status)
{
    switch (reply->error()) {
    // A transfer that runs out of time can be reported as cancelled. The abort for an oversized
    // body does not get here, as the finished handler tests its flag first.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Der Server hat nicht innerhalb von %1 Sekunden geantwortet.").arg(timeout);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Das Zertifikat des Servers ließ sich nicht prüfen; die Verbindung wurde nicht aufgebaut (%1).")
            .arg(reply->errorString());
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("Der Server leitet von einer verschlüsselten (https) auf eine unverschlüsselte (http) "
                              "Adresse um; dem wird nicht gefolgt.");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("Der Server leitet zu oft weiter.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Den Server „%1“ gibt es nicht (oder es besteht keine Netzverbindung).").arg(reply->url().host());
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("Der Server ist nicht erreichbar: %1").arg(reply->errorString());
    case QNetworkReply::ContentNotFoundError:
        return QStringLiteral("Die Adresse gibt es auf dem Server nicht (HTTP 404).");
    case QNetworkReply::AuthenticationRequiredError:
        return QStringLiteral("Der Server verlangt eine Anmeldung (HTTP 401); Abonnements mit Kennwort sind nicht möglich.");
    default:
        if (status >= 500)
            return QStringLiteral("Der Server meldet einen Fehler (HTTP %1).").arg(status);
        if (status > 0)
            return QStringLiteral("Der Server lehnt die Anfrage ab (HTTP %1).").arg(status);
        return QStringLiteral("Die Abfrage ist gescheitert: %1").arg(reply->errorString());
    }
}

}  // namespace

TFeedFetcher::TFeedFetcher(QObject *parent) : QObject(parent)
{
    // Every answer is judged fresh; nothing of it is kept by Qt.
    FNet.setCache(nullptr);
    FNet.setCookieJar(nullptr);
}

void TFeedFetcher::Refresh(const TSubscription &subscription)
{
    // A copy, because the handlers run after this function has returned, when the caller's object
    // may be gone.
    const TSubscription s = subscription;
    TFeedState state = ReadFeedState(s);
    // Without a stored copy the request must be unconditional: a 304 would then confirm a copy
    // that does not exist.
    const bool haveCopy = QFileInfo::exists(FeedCopyFile(s));
    QNetworkRequest request{QUrl(s.Url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // FTimeout counts seconds, Qt milliseconds: 30 becomes 30000.
    request.setTransferTimeout(FTimeout * 1000);
    request.setRawHeader("User-Agent", "Tarnevik/" TARNEVIK_VERSION);
    request.setRawHeader("Accept", "text/calendar, */*;q=0.5");
    if (haveCopy && !state.ETag.isEmpty())
        request.setRawHeader("If-None-Match", state.ETag.toLatin1());
    if (haveCopy && !state.LastModified.isEmpty())
        request.setRawHeader("If-Modified-Since", state.LastModified.toLatin1());
    if (!FCa.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(FCa);
        request.setSslConfiguration(tls);
    }
    QNetworkReply *reply = FNet.get(request);
    // Shared between the handlers and kept alive by them, since the locals of this function end
    // before the first byte arrives.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    // The flag is set before abort(), because abort() itself brings on finished(), whose handler
    // must already find it.
    const auto over = [reply, tooLarge] {
        *tooLarge = true;
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, over] {
        // Turns a large answer down before its body is loaded. A missing length reads as 0 and
        // passes; the count of bytes received below then applies.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > icslimit::MaxBytes)
            over();
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, body, over] {
        *body += reply->readAll();
        if (body->size() > icslimit::MaxBytes)
            over();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, tooLarge, s, state]() mutable {
        reply->deleteLater();
        // Picks up bytes that no readyRead has delivered yet; an aborted reply is closed and is
        // not read.
        if (!*tooLarge && reply->isOpen())
            *body += reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        TFeedOutcome out;
        // Tell is worked out before LastError is overwritten. The same timeout twice in a row
        // gives true, then false; a success clears LastError, so a later timeout is told again. An
        // error in saving the state is dropped here, as a failure is being reported already.
        const auto fail = [&](const QString &why) {
            out.Result = frFailed;
            out.Error = why;
            out.Tell = why != state.LastError;
            state.LastError = why;
            QString ignored;
            WriteFeedState(s, state, ignored);
        };
        if (*tooLarge) {
            fail(QStringLiteral("Die Antwort des Servers ist größer als %1 MB.").arg(Megabytes()));
        } else if (status == 304) {
            // Tested before the general check, which takes a status other than 200 for a failure.
            // ETag and LastModified stay, as they still describe the copy kept.
            out.Result = frNotModified;
            state.Checked = QDateTime::currentDateTimeUtc();
            state.LastError.clear();
            QString error;
            if (!WriteFeedState(s, state, error))
                fail(QStringLiteral("Der Stand des Abonnements konnte nicht gespeichert werden: %1").arg(error));
        } else if (reply->error() != QNetworkReply::NoError || status != 200) {
            fail(NetworkError(reply, FTimeout, status));
        } else {
            TIcsOptions options;
            // The body is parsed before it is written, so an error page sent with status 200 does
            // not replace the last good copy.
            const TIcsRead read = ReadIcsData(*body, options);
            QString error;
            QDir().mkpath(FeedFolder());
            if (!read.Error.isEmpty()) {
                fail(QStringLiteral("Die Antwort ist keine lesbare iCalendar-Datei: %1").arg(read.Error));
            } else if (!files::WriteWholeFile(FeedCopyFile(s), *body, error)) {
                fail(QStringLiteral("Die Kopie des Abonnements konnte nicht gespeichert werden: %1").arg(error));
            } else {
                out.Result = frUpdated;
                out.Events = read.Events;
                // Taken over only once the copy is stored; otherwise the next 304 could confirm a
                // body that was never saved. A header the server left out becomes empty and is not
                // sent next time.
                state.ETag = QString::fromLatin1(reply->rawHeader("ETag"));
                state.LastModified = QString::fromLatin1(reply->rawHeader("Last-Modified"));
                state.Checked = QDateTime::currentDateTimeUtc();
                state.LastError.clear();
                // A failure here overrides the frUpdated set above.
                if (!WriteFeedState(s, state, error))
                    fail(QStringLiteral("Der Stand des Abonnements konnte nicht gespeichert werden: %1").arg(error));
            }
        }
        emit finished(s, out);
    });
}

TFeedOutcome TFeedFetcher::RefreshNow(const TSubscription &subscription)
{
    QEventLoop loop;
    TFeedOutcome result;
    // Connected before the refresh starts, so the answer cannot be missed. The outcome is copied
    // because the signal's reference ends with the call.
    const auto c = connect(this, &TFeedFetcher::finished, &loop, [&](const TSubscription &, const TFeedOutcome &o) {
        result = o;
        loop.quit();
    });
    Refresh(subscription);
    loop.exec();
    // The lambda refers to locals of this function, so the connection must not outlast it.
    disconnect(c);
    return result;
}
