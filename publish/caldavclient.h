#pragma once

// Publishing to a CalDAV collection (RFC 4791), one way: the calendar's entries become
// resources of their own; publishing again puts what is new (If-None-Match: *), changes what
// changed (If-Match on the stored ETag) and deletes what is gone, and never touches a resource
// it did not put there. A request that fails in the middle leaves a state from which the next
// run finishes the job. Runs on the event loop without blocking it.

#include "publish/caldavresources.h"
#include "publish/publishstate.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QQueue>
#include <QStringList>
#include <QUrl>

#include <memory>

class QNetworkReply;

struct TCalDavLogin {
    QUrl Url;  // the collection, with a trailing "/"
    QString User;
    QString Password;
    int Timeout = 30;  // seconds
};

struct TPublishResult {
    bool Ok = false;
    int Created = 0;
    int Changed = 0;
    int Removed = 0;
    int Unchanged = 0;
    QStringList Conflicts;  // resources changed on the server by someone else, left alone
    QString Error;          // German, when not Ok

    // "12 neu, 3 geändert, 1 entfernt", with the conflicts and the error after it.
    QString Summary() const;
};

// A collection's address as typed: https, or http to this computer only (the password would
// cross the network readable otherwise); no user or password in it. url gets the address with
// a trailing "/"; error a German sentence.
bool ParseCalDavUrl(const QString &text, QUrl &url, QString &error);

class TCalDavClient : public QObject {
    Q_OBJECT
public:
    explicit TCalDavClient(QObject *parent = nullptr);
    ~TCalDavClient() override;

    bool Busy() const { return FBusy; }
    // Asks the server about the collection; checked tells the answer in German.
    void Check(const TCalDavLogin &login);
    // Brings the collection in line with resources; the state of what was published before is
    // read from and written to stateFile.
    void Publish(const TCalDavLogin &login, QVector<TCalDavResource> resources, const QString &stateFile);

signals:
    void checked(bool ok, const QString &text);
    void progress(int done, int total);
    void published(const TPublishResult &result);

private:
    struct TOperation {
        enum TKind { okCreate, okChange, okRemove } Kind;
        QString Name;
        QByteArray IfMatch;  // empty: If-None-Match: * for a put
        QByteArray Body;
        QByteArray Hash;
    };

    QNetworkRequest Request(const QUrl &url) const;
    QNetworkReply *Propfind(const QUrl &url, int depth);
    void ListDone(QNetworkReply *reply);
    void Plan(const QHash<QString, QByteArray> &onServer);
    void SendMore();
    void OperationDone(QNetworkReply *reply, const TOperation &op);
    void Finish();
    bool SaveState();

    QNetworkAccessManager FNetwork;
    TCalDavLogin FLogin;
    bool FBusy = false;
    QVector<TCalDavResource> FResources;
    std::unique_ptr<TPublishState> FState;
    QQueue<TOperation> FQueue;
    int FInFlight = 0;
    int FDone = 0;
    int FTotal = 0;
    int FUnsaved = 0;
    TPublishResult FResult;
};
