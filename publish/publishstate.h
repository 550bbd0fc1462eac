#pragma once

// What the calendar has put on a CalDAV collection: for each of its resources the ETag the
// server gave and the hash of what was sent. Only resources named here are ever changed or
// deleted; everything else in the collection belongs to others. Kept per collection and user
// in a file of the program's own state folder, written through the safe file path.

#include <QByteArray>
#include <QHash>
#include <QString>

struct TPublishedResource {
    QByteArray ETag;       // empty when the server gave none
    QByteArray Hash;       // of the content sent
    bool Pending = false;  // a create was sent whose answer has not arrived (yet)
    bool Conflict = false; // changed on the server by someone else: left alone

    bool operator==(const TPublishedResource &) const = default;
};

class TPublishState {
public:
    // The state file of a collection and user under $XDG_STATE_HOME/tarnevik/caldav/.
    static QString FileFor(const QString &url, const QString &user);

    explicit TPublishState(QString fileName) : FFileName(std::move(fileName)) {}

    // A missing file is an empty state; a damaged one is an error, so that nothing published
    // before is taken for someone else's.
    bool Load(QString &error);
    bool Save(QString &error) const;

    QHash<QString, TPublishedResource> Resources;

private:
    QString FFileName;
};
