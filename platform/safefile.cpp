#include "platform/safefile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

TSystemCalls Calls;

ssize_t DoWrite(int fd, const void *data, size_t size)
{
    return Calls.Write ? Calls.Write(fd, data, size) : ::write(fd, data, size);
}

int DoFsync(int fd)
{
    return Calls.Fsync ? Calls.Fsync(fd) : ::fsync(fd);
}

int DoClose(int fd)
{
    return Calls.Close ? Calls.Close(fd) : ::close(fd);
}

int DoRename(const char *from, const char *to)
{
    return Calls.Rename ? Calls.Rename(from, to) : ::rename(from, to);
}

QByteArray DirOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The file a write lands in: the name itself, or what its links lead to. exists tells whether
// there is a file already; its mode and owner are then in st.
bool ResolveTarget(const QByteArray &name, QByteArray &target, bool &exists, struct stat &st, QString &error,
                   int depth = 0)
{
    exists = false;
    if (::stat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = QStringLiteral("Das Ziel ist ein Ordner.");
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            error = QStringLiteral("Das Ziel ist keine gewöhnliche Datei.");
            return false;
        }
        char resolved[PATH_MAX];
        if (!::realpath(name.constData(), resolved)) {
            error = SystemErrorText(errno);
            return false;
        }
        // The rename needs only the folder's permission; the file's own (its mode, or
        // chattr +i, which stops even root) says whether it may be replaced.
        if (::access(resolved, W_OK) != 0) {
            error = errno == EACCES || errno == EPERM ? QStringLiteral("Die Datei ist schreibgeschützt.")
                                                      : SystemErrorText(errno);
            return false;
        }
        target = resolved;
        exists = true;
        return true;
    }
    if (errno != ENOENT) {
        error = SystemErrorText(errno);
        return false;
    }
    struct stat link {};
    if (::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // A link to a file yet to be made: the new file goes where it points, the link stays.
        if (depth > 16) {
            error = SystemErrorText(ELOOP);
            return false;
        }
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(name.constData(), buf, sizeof buf - 1);
        if (n < 0) {
            error = SystemErrorText(errno);
            return false;
        }
        QByteArray next(buf, n);
        if (!next.startsWith('/'))
            next = DirOf(name) + '/' + next;
        return ResolveTarget(next, target, exists, st, error, depth + 1);
    }
    struct stat folder {};
    if (::stat(DirOf(name).constData(), &folder) != 0) {
        error = SystemErrorText(errno);
        return false;
    }
    if (!S_ISDIR(folder.st_mode)) {
        error = SystemErrorText(ENOTDIR);
        return false;
    }
    target = name;
    return true;
}

TReadResult ReadRegular(const QString &fileName, qint64 maxSize, QByteArray &bytes, QString &error, QString &why);

// ".<base>.<random>.tmp", the names WriteWholeFile gives its temporary files.
bool IsTempName(const char *entry, const QByteArray &base)
{
    const QByteArray name(entry);
    const QByteArray head = '.' + base + '.';
    if (!name.startsWith(head) || !name.endsWith(".tmp") || name.size() == head.size() + 4)
        return false;
    for (qsizetype i = head.size(); i < name.size() - 4; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'z')))
            return false;
    return true;
}

// Removes what killed writes of the target left behind. A writer holds a lock on its temporary
// file until it ends, so a file that can be locked has no writer any more; only this user's
// regular files are touched.
void RemoveStaleTemps(const QByteArray &dir, const QByteArray &base)
{
    DIR *d = ::opendir(dir.constData());
    if (!d)
        return;
    const uid_t me = ::geteuid();
    while (const dirent *e = ::readdir(d)) {
        if (!IsTempName(e->d_name, base))
            continue;
        const QByteArray path = dir + '/' + e->d_name;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        struct stat now {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::lstat(path.constData(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
            ::unlink(path.constData());
        ::close(fd);
    }
    ::closedir(d);
}

}  // namespace

QString SystemErrorText(int errorNumber)
{
    static constexpr struct {
        int Number;
        const char *Text;
    } Texts[] = {
        {ENOSPC, "Der Datenträger ist voll."},
        {EDQUOT, "Der zugeteilte Speicherplatz ist erschöpft."},
        {EACCES, "Zugriff verweigert."},
        {EPERM, "Zugriff verweigert."},
        {EROFS, "Der Datenträger ist schreibgeschützt."},
        {ENOENT, "Datei oder Ordner nicht vorhanden."},
        {ENOTDIR, "Ein Teil des Pfades ist kein Ordner."},
        {EISDIR, "Das Ziel ist ein Ordner."},
        {ELOOP, "Zu viele symbolische Verknüpfungen."},
        {ENAMETOOLONG, "Der Name ist zu lang."},
        {EIO, "Ein-/Ausgabefehler des Datenträgers."},
        {EFBIG, "Die Datei wird zu groß."},
        {EMFILE, "Zu viele offene Dateien."},
        {ENFILE, "Zu viele offene Dateien."},
        {ETXTBSY, "Die Datei ist in Benutzung."},
        {EBUSY, "Die Datei ist in Benutzung."},
        {ENXIO, "Das Gerät ist nicht vorhanden."},
        {ENODEV, "Das Gerät ist nicht vorhanden."},
    };
    for (const auto &t : Texts)
        if (t.Number == errorNumber)
            return QString::fromUtf8(t.Text);
    return QStringLiteral("Systemfehler %1.").arg(errorNumber);
}

TReadResult ReadRegularFile(const QString &fileName, qint64 maxSize, QByteArray &bytes, QString &error,
                            QString *reason)
{
    QString why;
    const TReadResult r = ReadRegular(fileName, maxSize, bytes, error, why);
    if (reason)
        *reason = why;
    return r;
}

namespace {

TReadResult ReadRegular(const QString &fileName, qint64 maxSize, QByteArray &bytes, QString &error, QString &why)
{
    bytes.clear();
    error.clear();
    if (fileName.isEmpty())
        return rrMissing;
    // Without O_NONBLOCK a FIFO would block the open until a writer comes.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        // Only a file that is not there reads as empty; one that cannot be read must not be
        // taken for empty and then replaced.
        if (e == ENOENT || e == ENOTDIR)
            return rrMissing;
        why = SystemErrorText(e);
        error = QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2").arg(fileName, why);
        return rrFailed;
    }
    // Closed on every way out.
    const struct TClose {
        int Fd;
        ~TClose() { ::close(Fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = QStringLiteral("Das ist keine gewöhnliche Datei.");
        error = QStringLiteral("Die Datei „%1“ ist keine gewöhnliche Datei und wird nicht gelesen.").arg(fileName);
        return rrFailed;
    }
    const auto tooLarge = [&] {
        bytes.clear();
        why = QStringLiteral("Sie ist größer als %1 MB.").arg(maxSize / (1024 * 1024));
        error = QStringLiteral("Die Datei „%1“ ist größer als %2 MB und wird nicht gelesen.")
                    .arg(fileName)
                    .arg(maxSize / (1024 * 1024));
        return rrFailed;
    };
    if (st.st_size > maxSize)
        return tooLarge();
    // One byte more than allowed, so that a file growing after the check is caught too.
    bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxSize)
                return tooLarge();
            bytes.resize(std::min<qint64>(maxSize + 1, qint64(bytes.size()) * 2 + 4096));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int e = errno;
            bytes.clear();
            why = SystemErrorText(e);
            error = QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2").arg(fileName, why);
            return rrFailed;
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxSize)
        return tooLarge();
    bytes.truncate(got);
    return rrRead;
}

}  // namespace

bool CheckWriteTarget(const QString &fileName, QString &error)
{
    error.clear();
    if (fileName.isEmpty()) {
        error = QStringLiteral("Kein Dateiname angegeben.");
        return false;
    }
    QByteArray target;
    bool exists = false;
    struct stat st {};
    return ResolveTarget(QFile::encodeName(fileName), target, exists, st, error);
}

bool WriteWholeFile(const QString &fileName, const QByteArray &bytes, QString &error)
{
    error.clear();
    if (fileName.isEmpty()) {
        error = QStringLiteral("Kein Dateiname angegeben.");
        return false;
    }
    QByteArray target;
    bool exists = false;
    struct stat st {};
    if (!ResolveTarget(QFile::encodeName(fileName), target, exists, st, error))
        return false;

    const QByteArray dir = DirOf(target);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray base = slash < 0 ? target : target.mid(slash + 1);
    RemoveStaleTemps(dir, base);
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir + "/." + base + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        // 0666 with the umask, as any new file; an existing file's mode is copied below.
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = SystemErrorText(errno);
        return false;
    }
    // Held until the file is closed, which a killed writer does too: see RemoveStaleTemps.
    ::flock(fd, LOCK_EX | LOCK_NB);
    const auto fail = [&](int e) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.constData());
        error = SystemErrorText(e);
        return false;
    };
    if (exists) {
        ::fchmod(fd, st.st_mode & 07777);
        // Only root can give the file back to its owner; for anyone else it is theirs already.
        if (::geteuid() == 0) {
            [[maybe_unused]] const int owned = ::fchown(fd, st.st_uid, st.st_gid);
        }
    }
    const char *p = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = DoWrite(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        if (n == 0)
            return fail(ENOSPC);  // nothing taken and no error: the device is full
        p += n;
        left -= size_t(n);
    }
    // Some file systems report a full disk only here.
    if (DoFsync(fd) != 0 && errno != EINVAL)
        return fail(errno);
    // The descriptor is gone even when close fails (as with EIO of a network file system).
    const int closed = DoClose(fd);
    fd = -1;
    if (closed != 0)
        return fail(errno);
    if (DoRename(temp.constData(), target.constData()) != 0)
        return fail(errno);
    return true;
}

void SetWriteCallForTest(TWriteCall call)
{
    Calls.Write = call;
}

void SetSystemCallsForTest(const TSystemCalls &calls)
{
    Calls = calls;
}

}  // namespace files
