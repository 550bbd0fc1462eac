#pragma once

// The answer of a WebDAV server to PROPFIND (RFC 4918 Multi-Status): each resource's path,
// ETag, display name and whether it is a calendar collection. The server's bytes are outside
// input: anything else than such a body is refused, never trusted.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVector>

struct TDavEntry {
    QString Path;  // decoded path of the href, resolved against the request's address
    QByteArray ETag;
    QString DisplayName;
    bool Calendar = false;
    bool Found = false;  // a propstat of 200 came with it
};

// The responses of a 207 Multi-Status body; false when it is no such body.
bool ParseMultiStatus(const QByteArray &body, const QUrl &base, QVector<TDavEntry> &entries);
