#pragma once

// One refresh of a subscription over HTTP or HTTPS: asked with If-None-Match and
// If-Modified-Since, TLS verified, never redirected from https to http, a body of at most
// icslimit::MaxBytes that must read as iCalendar. A good body replaces the cache copy; every
// failure keeps the last good copy.

#include "core/subscriptions.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslCertificate>

enum TFeedResult : uint8_t {
    frUpdated,      // a new copy is stored
    frNotModified,  // the server's copy is the one kept (304)
    frFailed,       // Error says why; the last good copy stays
};

struct TFeedOutcome {
    TFeedResult Result = frFailed;
    QString Error;      // German
    bool Tell = false;  // a failure the user has not been told of yet (told once per kind)
    int Events = 0;     // of the copy stored (frUpdated)
};

class TFeedFetcher : public QObject {
    Q_OBJECT
public:
    explicit TFeedFetcher(QObject *parent = nullptr);

    // Seconds without any answer before the refresh counts as failed.
    void SetTimeout(int seconds) { FTimeout = seconds; }
    // Tests trust their own certificate authority instead of the system's.
    void SetCaCertificates(const QList<QSslCertificate> &certificates) { FCa = certificates; }

    // Starts the refresh; finished() follows, also for a failure.
    void Refresh(const TSubscription &subscription);
    // The same, waiting for the answer in a local event loop (for the command-line tool).
    TFeedOutcome RefreshNow(const TSubscription &subscription);

signals:
    void finished(const TSubscription &subscription, const TFeedOutcome &outcome);

private:
    QNetworkAccessManager FNet;
    int FTimeout = 30;
    QList<QSslCertificate> FCa;
};
