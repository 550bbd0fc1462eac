#include "app/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLockFile>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray ActivateCommand = QByteArrayLiteral("activate\n");
// "activate <token>\n": the token the desktop handed the second start to raise a window with.
const QByteArray ActivatePrefix = QByteArrayLiteral("activate ");
constexpr qsizetype MaxTokenLength = 512;
constexpr qsizetype MaxCommandLength = 9 + MaxTokenLength + 1;
// "open <item>\n" lines before the activation: a file or an address to open.
const QByteArray OpenPrefix = QByteArrayLiteral("open ");
constexpr qsizetype MaxItemLength = 4096;
constexpr qsizetype MaxMessageLength = TSingleInstance::MaxOpenItems * (5 + MaxItemLength + 1) + MaxCommandLength;

bool PeerIsThisUser(qintptr fd)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

// A folder only this user can enter: made with mode 0700 if missing; an existing one must be a
// real folder (no link) owned by this user. A folder of someone else's in the shared temporary
// folder would let them answer in our name or keep our starts from finding each other.
bool IsPrivateFolder(const QString &dir)
{
    const QByteArray path = QFile::encodeName(dir);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    return (st.st_mode & 077) == 0 || ::chmod(path.constData(), 0700) == 0;
}

// The session's runtime folder, when no one else can put a file in it: a socket of another
// user's under our name would keep our starts from finding each other. It is the session's,
// so its mode is never changed here.
bool IsOwnRuntimeFolder(const QString &dir)
{
    struct stat st {};
    return !dir.isEmpty() && ::stat(QFile::encodeName(dir).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == ::getuid() && (st.st_mode & 022) == 0;
}

}  // namespace

QString TSingleInstance::ServerName()
{
    const QString file = QStringLiteral("/tarnevik-") + QString::number(getuid()) + QStringLiteral(".sock");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsOwnRuntimeFolder(runtime))
        return runtime + file;
    // No runtime folder of our own: a private one in the temporary folder, else one in the user's cache.
    const QString temp = QDir::tempPath() + QStringLiteral("/tarnevik-") + QString::number(getuid());
    if (IsPrivateFolder(temp))
        return temp + file;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QDir().mkpath(cache);
    const QString own = cache + QStringLiteral("/tarnevik");
    if (!cache.isEmpty() && IsPrivateFolder(own))
        return own + file;
    return QString();
}

TSingleInstance::TSingleInstance(QObject *parent) : QObject(parent)
{
}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::IsActivationToken(const QByteArray &token)
{
    if (token.isEmpty() || token.size() > MaxTokenLength)
        return false;
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 127; });
}

bool TSingleInstance::IsOpenItem(const QString &item)
{
    if (item.isEmpty() || item.toUtf8().size() > MaxItemLength)
        return false;
    return std::none_of(item.begin(), item.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

bool TSingleInstance::Start(const QByteArray &token, const QStringList &items)
{
    const QString name = ServerName();
    if (name.isEmpty()) {
        qWarning("Tarnevik: kein eigener Ordner für den Einzelinstanz-Kanal.");
        return true;
    }
    // Two starts at the same moment (autostart and a click) must not both find no answer and
    // both serve; the second waits until the first listens. Without the lock it goes on alone.
    QLockFile lock(name + QStringLiteral(".lock"));
    lock.tryLock(5000);
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        // A socket of another user's (possible in the shared temp folder) is no instance of ours.
        if (probe.waitForConnected(1000) && PeerIsThisUser(probe.socketDescriptor())) {
            QByteArray message;
            for (const QString &item : items.mid(0, MaxOpenItems))
                if (IsOpenItem(item))
                    message += OpenPrefix + item.toUtf8() + '\n';
            message += IsActivationToken(token) ? ActivatePrefix + token + '\n' : ActivateCommand;
            probe.write(message);
            probe.waitForBytesWritten(1000);
            probe.disconnectFromServer();
            return false;
        }
    }
    // Nobody answers: whatever socket file is left belongs to a crashed instance.
    QLocalServer::removeServer(name);
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(name)) {
        // Without the channel the program still runs; it just cannot be activated.
        qWarning("Tarnevik: Einzelinstanz-Kanal nicht verfügbar: %s", qPrintable(FServer->errorString()));
        return true;
    }
    connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::OnNewConnection);
    return true;
}

void TSingleInstance::OnNewConnection()
{
    while (QLocalSocket *s = FServer->nextPendingConnection()) {
        if (!PeerIsThisUser(s->socketDescriptor())) {
            s->abort();
            s->deleteLater();
            continue;
        }
        QPointer<QLocalSocket> socket(s);
        auto items = std::make_shared<QStringList>();
        connect(s, &QLocalSocket::readyRead, this, [this, socket, items] {
            if (!socket)
                return;
            // Only the short commands count; anything else is dropped unread.
            if (socket->bytesAvailable() > MaxMessageLength) {
                socket->abort();
                return;
            }
            while (socket && socket->canReadLine()) {
                const QByteArray line = socket->readLine();
                if (line.startsWith(OpenPrefix) && line.endsWith('\n')) {
                    const QString item = QString::fromUtf8(line.mid(OpenPrefix.size()).chopped(1));
                    if (items->size() >= MaxOpenItems || !IsOpenItem(item) || item.toUtf8() != line.mid(OpenPrefix.size()).chopped(1)) {
                        socket->abort();
                        return;
                    }
                    items->append(item);
                    continue;
                }
                // More after the activation line is no command of ours.
                if (socket->bytesAvailable() == 0) {
                    const QByteArray token =
                        line.startsWith(ActivatePrefix) && line.endsWith('\n') ? line.mid(ActivatePrefix.size()).chopped(1) : QByteArray();
                    const bool plain = line == ActivateCommand;
                    if (plain || IsActivationToken(token)) {
                        if (!items->isEmpty())
                            emit openRequested(*items);
                        emit activationRequested(plain ? QByteArray() : token);
                    }
                }
                socket->disconnectFromServer();
                return;
            }
        });
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        // A peer that connects and says nothing does not keep the socket open.
        QTimer::singleShot(5000, s, [socket] {
            if (socket)
                socket->abort();
        });
    }
}
