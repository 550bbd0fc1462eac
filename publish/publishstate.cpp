/*
 * Keeps, for one user and collection, what was published: a JSON object "resources" with ETag,
 * hash and two flags under each resource's name. FileFor picks the file, Load fills Resources from
 * it and Save writes the whole table back. Both report failure by false with a sentence in error.
 */
#include "publish/publishstate.h"

#include "platform/safefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr qint64 MaxStateSize = 64 * 1024 * 1024;

// A relative XDG_STATE_HOME is ignored, as the base directory standard asks, and ~/.local/state is
// used.
QString StateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/tarnevik/caldav");
}

}  // namespace

QString TPublishState::FileFor(const QString &url, const QString &user)
{
    // The line break keeps user and address apart, so "ab" with "c" and "a" with "bc" get
    // different files. Callers must pass the same form of the address each time, or the earlier
    // state is not found.
    const QByteArray key = QCryptographicHash::hash((user + u'\n' + url).toUtf8(), QCryptographicHash::Sha1).toHex();
    return StateFolder() + u'/' + QString::fromLatin1(key.left(24)) + QStringLiteral(".json");
}

bool TPublishState::Load(QString &error)
{
    // Cleared first, so a failed load leaves the table as empty as a first run does; only the
    // return value tells them apart.
    Resources.clear();
    QByteArray bytes;
    switch (files::ReadRegularFile(FFileName, MaxStateSize, bytes, error)) {
    case files::rrMissing:
        return true;
    case files::rrFailed:
        return false;
    case files::rrRead:
        break;
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        error = QStringLiteral("Die Datei „%1“ mit dem Stand der Veröffentlichung ist beschädigt: %2.")
                    .arg(QDir::toNativeSeparators(FFileName), parse.errorString());
        return false;
    }
    // Missing or wrongly typed values do not fail the load: they become empty strings and false,
    // which also fits the flags that Save leaves out.
    const QJsonObject resources = doc.object().value(QStringLiteral("resources")).toObject();
    for (auto it = resources.begin(); it != resources.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        TPublishedResource r;
        r.ETag = o.value(QStringLiteral("etag")).toString().toUtf8();
        r.Hash = o.value(QStringLiteral("hash")).toString().toLatin1();
        r.Pending = o.value(QStringLiteral("pending")).toBool();
        r.Conflict = o.value(QStringLiteral("conflict")).toBool();
        Resources.insert(it.key(), r);
    }
    return true;
}

bool TPublishState::Save(QString &error) const
{
    QJsonObject resources;
    for (auto it = Resources.constBegin(); it != Resources.constEnd(); ++it) {
        QJsonObject o;
        o.insert(QStringLiteral("etag"), QString::fromUtf8(it->ETag));
        o.insert(QStringLiteral("hash"), QString::fromLatin1(it->Hash));
        if (it->Pending)
            o.insert(QStringLiteral("pending"), true);
        if (it->Conflict)
            o.insert(QStringLiteral("conflict"), true);
        resources.insert(it.key(), o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("resources"), resources);
    const QString folder = QFileInfo(FFileName).absolutePath();
    // The folder tells which servers the user publishes to: the user's alone.
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("Der Ordner „%1“ konnte nicht angelegt werden.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // Set at every save, so a folder that already existed with wider rights is narrowed too; the
    // owner needs the execute bit to enter it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QString reason;
    if (!files::WriteWholeFile(FFileName, QJsonDocument(root).toJson(QJsonDocument::Compact), reason)) {
        error = QStringLiteral("Der Stand der Veröffentlichung konnte nicht in „%1“ geschrieben werden: %2")
                    .arg(QDir::toNativeSeparators(FFileName), reason);
        return false;
    }
    return true;
}
