// The file handling itself, on files made here: kinds of file, sizes, encodings and byte-order
// marks for the INI reader and the place list, and the write path under write errors that
// are put in its way (and on a real full disk where one can be mounted).

#include "core/localityfile.h"
#include "platform/inifile.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include "../common/smalldisk.h"

#include <cerrno>
#include <functional>
#include <limits>
#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Nothing of a write but the file itself: no temporary file left beside it.
QStringList Entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// A read that would block (a FIFO opened the plain way) ends the test instead of hanging it.
struct TNoHang {
    TNoHang() { ::alarm(20); }
    ~TNoHang() { ::alarm(0); }
};

const QString RuleText = QString::fromUtf8("; Kommentar\n[Config]\nLocation=Görlitz\n[Holidays]\nCount=1\n"
                                           "[Holiday000]\nName=Mariä Himmelfahrt\nActive=1\nView=1\nType=0\nMult=0\nDay=3599\n");

int FailAfter = 0;  // bytes the injected write still takes before it fails
int FailErrno = 0;
int Interrupts = 0;  // EINTR answers before the first byte

ssize_t InjectedWrite(int fd, const void *data, size_t size)
{
    if (Interrupts > 0) {
        --Interrupts;
        errno = EINTR;
        return -1;
    }
    if (FailAfter <= 0) {
        errno = FailErrno;
        return FailErrno == 0 ? 0 : -1;
    }
    // Small steps, so that the writer has to go on after a partial write.
    const size_t n = std::min<size_t>({size, size_t(FailAfter), 7});
    FailAfter -= int(n);
    return ::write(fd, data, n);
}

int FailingCall = 0;  // which call of the write path fails: 1 fsync, 2 close, 3 rename
int FailingErrno = 0;

int InjectedFsync(int fd)
{
    if (FailingCall != 1)
        return ::fsync(fd);
    errno = FailingErrno;
    return -1;
}

int InjectedClose(int fd)
{
    // As the kernel does: the descriptor is gone, the error still reported.
    ::close(fd);
    if (FailingCall != 2)
        return 0;
    errno = FailingErrno;
    return -1;
}

int InjectedRename(const char *from, const char *to)
{
    if (FailingCall != 3)
        return ::rename(from, to);
    errno = FailingErrno;
    return -1;
}

// Runs check as an ordinary user when the test runs as root, as root may write anything.
bool AsUser(uid_t user, const std::function<bool()> &check)
{
    if (::geteuid() != 0)
        return check();
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const bool dropped = ::setgid(user) == 0 && ::setuid(user) == 0;
        ::_exit(!dropped ? 3 : check() ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ino_t Inode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

class TestFiles : public QObject {
    Q_OBJECT
private slots:
    void iniEncodings_data();
    void iniEncodings();
    void iniBrokenWideTextIsKept_data();
    void iniBrokenWideTextIsKept();
    void iniUnreadableFileIsKept();
    void iniUnreadableForThisUserIsKept();
    void iniTooManyLinesIsKept();
    void iniWriteKeepsToReadLimits_data();
    void iniWriteKeepsToReadLimits();
    void iniNeverLoadedWritesHeaders();
    void iniEraseKeepsPlaceAndDropsSection();
    void writeTargets_data();
    void writeTargets();
    void writeErrors_data();
    void writeErrors();
    void writeOntoFullDisk();
    void writeSystemCallFails_data();
    void writeSystemCallFails();
    void writeProtectedTargetIsKept_data();
    void writeProtectedTargetIsKept();
    void staleTempFilesRemoved();
    void placeListKinds_data();
    void placeListKinds();
    void placeListReadAgainOnlyWhenChanged();
};

void TestFiles::iniEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const auto encoded = [](QStringConverter::Encoding e, const QString &text, bool bom) {
        QStringEncoder enc(e, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(enc.encode(text));
    };
    QString crlf = RuleText;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    for (const QString &text : {RuleText, crlf}) {
        const QString ends = text.contains(u'\r') ? QStringLiteral("CR LF") : QStringLiteral("LF");
        QTest::addRow("UTF-8, %s", qPrintable(ends)) << encoded(QStringConverter::Utf8, text, false);
        QTest::addRow("UTF-8 with mark, %s", qPrintable(ends)) << encoded(QStringConverter::Utf8, text, true);
        QTest::addRow("UTF-16 LE with mark, %s", qPrintable(ends)) << encoded(QStringConverter::Utf16LE, text, true);
        QTest::addRow("UTF-16 BE with mark, %s", qPrintable(ends)) << encoded(QStringConverter::Utf16BE, text, true);
        QTest::addRow("UTF-32 LE with mark, %s", qPrintable(ends)) << encoded(QStringConverter::Utf32LE, text, true);
        QTest::addRow("UTF-32 BE with mark, %s", qPrintable(ends)) << encoded(QStringConverter::Utf32BE, text, true);
        QTest::addRow("Windows-1252, %s", qPrintable(ends)) << encoded(QStringConverter::Latin1, text, false);
    }
}

void TestFiles::iniEncodings()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString name = dir.filePath("tarnevik.ini");
    WriteBytes(name, bytes);
    {
        TIniFile ini(name);
        QCOMPARE(ini.LoadError(), QString());
        QCOMPARE(ini.ReadString("Config", "Location", ""), QString::fromUtf8("Görlitz"));
        QCOMPARE(ini.ReadInteger("Holidays", "Count", 0), 1);
        QCOMPARE(ini.ReadString("Holiday000", "Name", ""), QString::fromUtf8("Mariä Himmelfahrt"));
        QCOMPARE(ini.ReadInteger("Holiday000", "Day", 0), 3599);
        ini.WriteInteger("Config", "Top", 7);
        QVERIFY2(ini.UpdateFile(), qPrintable(ini.ErrorString()));
    }
    // Written back as UTF-8 without a mark, everything else as it was.
    const QByteArray back = FileBytes(name);
    QString expected = RuleText;
    expected.replace(QString::fromUtf8("Location=Görlitz\n"), QString::fromUtf8("Location=Görlitz\nTop=7\n"));
    QCOMPARE(back, expected.toUtf8());
}

void TestFiles::iniBrokenWideTextIsKept_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("promised");
    const QString wide = QString::fromUtf8("UTF-16- oder UTF-32-Text");
    QTest::addRow("UTF-16 LE, odd byte count") << QByteArray("\xFF\xFE[\0S\0]\0\n", 9) << wide;
    QTest::addRow("UTF-16 LE, lone surrogate") << QByteArray("\xFF\xFE[\0S\0]\0\n\0\x00\xD8k\0", 14) << wide;
    QTest::addRow("UTF-16 BE, lone low surrogate") << QByteArray("\xFE\xFF\0[\0S\0]\xDC\x00", 10) << wide;
    QTest::addRow("UTF-32 LE, beyond Unicode") << QByteArray("\xFF\xFE\0\0[\0\0\0\0\0\x11\0", 12) << wide;
    // One stray byte must not make every umlaut of a marked UTF-8 file two characters.
    QTest::addRow("UTF-8 with mark, one stray byte")
        << QByteArray("\xEF\xBB\xBF[Config]\nLocation=G\xC3\xB6rlitz\n[Holiday000]\nName=Caf\xE9\n") << "UTF-8-Text";
    QTest::addRow("UTF-8 with mark, cut in a character")
        << QByteArray("\xEF\xBB\xBF[Config]\nLocation=G\xC3") << "UTF-8-Text";
}

void TestFiles::iniBrokenWideTextIsKept()
{
    // Read only in part, the file would lose the rest when written back.
    QFETCH(QByteArray, bytes);
    QFETCH(QString, promised);
    QTemporaryDir dir;
    const QString name = dir.filePath("tarnevik.ini");
    WriteBytes(name, bytes);
    TIniFile ini(name);
    QCOMPARE(ini.LoadError(),
             QString::fromUtf8("Die Datei „%1“ ist kein vollständiger %2 und wird nicht gelesen.").arg(name, promised));
    ini.WriteInteger("Config", "Top", 1);
    QVERIFY(!ini.UpdateFile());
    QCOMPARE(FileBytes(name), bytes);
}

void TestFiles::iniUnreadableFileIsKept()
{
    // A link that leads to itself exists but cannot be opened.
    QTemporaryDir dir;
    const QString name = dir.filePath("tarnevik.ini");
    QVERIFY(QFile::link(name, name));
    TIniFile ini(name);
    QCOMPARE(ini.LoadError(),
             QString::fromUtf8("Die Datei „%1“ kann nicht gelesen werden: Zu viele symbolische Verknüpfungen.").arg(name));
    ini.WriteInteger("Config", "Top", 1);
    QVERIFY(!ini.UpdateFile());
    QVERIFY(QFileInfo(name).isSymLink());
    QCOMPARE(Entries(dir.path()), QStringList{"tarnevik.ini"});
}

void TestFiles::iniUnreadableForThisUserIsKept()
{
    // Mode 0200: written by its owner, never read. Root reads anything, so as root the check
    // runs in a child that has become an ordinary user.
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), QFile::Permissions(0x7777)));
    const QString name = dir.filePath("tarnevik.ini");
    const QByteArray content = RuleText.toUtf8();
    WriteBytes(name, content);
    const bool root = ::geteuid() == 0;
    const uid_t user = root ? 65534 : ::geteuid();
    if (root)
        QCOMPARE(::chown(QFile::encodeName(name).constData(), user, user), 0);
    QCOMPARE(::chmod(QFile::encodeName(name).constData(), 0200), 0);
    const QString expected = QString::fromUtf8("Die Datei „%1“ kann nicht gelesen werden: Zugriff verweigert.").arg(name);
    const auto check = [&] {
        TIniFile ini(name);
        ini.WriteInteger("Config", "Top", 1);
        const bool kept = ini.LoadError() == expected && !ini.UpdateFile();
        if (!kept)
            qWarning("%s", qPrintable(ini.LoadError()));
        return kept;
    };
    if (root) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const bool dropped = ::setgid(user) == 0 && ::setuid(user) == 0;
            ::_exit(!dropped ? 3 : check() ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    } else {
        QVERIFY(check());
    }
    QCOMPARE(FileBytes(name), content);
    QCOMPARE(Entries(dir.path()), QStringList{"tarnevik.ini"});
}

void TestFiles::iniTooManyLinesIsKept()
{
    // Millions of empty sections would cost far more memory than the file's size.
    QTemporaryDir dir;
    const QString name = dir.filePath("tarnevik.ini");
    QByteArray bytes;
    bytes.reserve((TIniFile::MaxLines + 1) * 4);
    for (qsizetype i = 0; i <= TIniFile::MaxLines; ++i)
        bytes += "[a]\n";
    WriteBytes(name, bytes);
    TIniFile ini(name);
    QCOMPARE(ini.LoadError(), QString::fromUtf8("Die Datei „%1“ hat mehr als 2.000.000 Zeilen und wird nicht gelesen.").arg(name));
    QVERIFY(ini.ReadSections().isEmpty());
    QVERIFY(!ini.UpdateFile());
    QCOMPARE(QFileInfo(name).size(), bytes.size());
}

void TestFiles::iniWriteKeepsToReadLimits_data()
{
    QTest::addColumn<qsizetype>("comments");  // comment lines before the one new key
    QTest::addColumn<qsizetype>("valueSize");
    QTest::addColumn<QString>("error");       // empty: written, and read again
    // The new key brings its section's header line: two lines.
    QTest::addRow("at the line limit") << TIniFile::MaxLines - 2 << qsizetype(1) << "";
    QTest::addRow("one line over") << TIniFile::MaxLines - 1 << qsizetype(1)
                                   << "Sie hätte mehr als 2.000.000 Zeilen und könnte nicht wieder gelesen werden.";
    QTest::addRow("over the size limit") << qsizetype(0) << qsizetype(TIniFile::MaxFileSize)
                                         << "Sie wäre größer als 64 MB und könnte nicht wieder gelesen werden.";
}

void TestFiles::iniWriteKeepsToReadLimits()
{
    // A file the reader refuses would cost the user every rule at the next start.
    QFETCH(qsizetype, comments);
    QFETCH(qsizetype, valueSize);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString name = dir.filePath("tarnevik.ini");
    const QByteArray old = RuleText.toUtf8();
    WriteBytes(name, old);
    TIniFile ini(name);
    QString text;
    text.reserve(comments * 2);
    for (qsizetype i = 0; i < comments; ++i)
        text += QStringLiteral(";\n");
    ini.LoadFromText(text);
    ini.WriteString("Neu", "k", QString(valueSize, u'x'));
    QCOMPARE(ini.UpdateFile(), error.isEmpty());
    QCOMPARE(ini.ErrorString(), error);
    if (error.isEmpty()) {
        const TIniFile again(name);
        QCOMPARE(again.LoadError(), QString());
        QCOMPARE(again.ReadString("Neu", "k", ""), QString("x"));
    } else {
        QCOMPARE(FileBytes(name), old);
    }
    QCOMPARE(Entries(dir.path()), QStringList{"tarnevik.ini"});
}

void TestFiles::iniNeverLoadedWritesHeaders()
{
    TIniFile blank;
    blank.WriteString("Config", "Top", "1");
    blank.WriteString("Holidays", "Count", "0");
    QCOMPARE(blank.ToText(), QString("[Config]\nTop=1\n[Holidays]\nCount=0\n"));
    QCOMPARE(blank.ReadSections(), QStringList({"Config", "Holidays"}));
}

void TestFiles::iniEraseKeepsPlaceAndDropsSection()
{
    TIniFile ini;
    ini.LoadFromText("[A]\nx=1\n[B]\ny=2\n[C]\nz=3\n");
    ini.EraseSection("b");
    QVERIFY(!ini.SectionExists("B"));
    QVERIFY(!ini.ValueExists("B", "y"));
    QCOMPARE(ini.ReadString("B", "y", "-"), QString("-"));
    QCOMPARE(ini.ReadSections(), QStringList({"A", "C"}));
    QCOMPARE(ini.ToText(), QString("[A]\nx=1\n[C]\nz=3\n"));
    ini.EraseSection("B");  // twice does no harm
    ini.DeleteKey("B", "y");
    // Written again, it comes back where it was, empty but for what is written now.
    ini.WriteString("B", "w", "4");
    QCOMPARE(ini.ToText(), QString("[A]\nx=1\n[B]\nw=4\n[C]\nz=3\n"));
    QCOMPARE(ini.ReadSection("B"), QStringList{"w"});
}

void TestFiles::writeTargets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");  // empty: written
    QTest::addRow("new file") << "new" << "";
    QTest::addRow("regular file, its mode kept") << "file" << "";
    QTest::addRow("link to a file, the link kept") << "link" << "";
    QTest::addRow("link to a file yet to be made") << "dangling" << "";
    QTest::addRow("FIFO") << "fifo" << "Das Ziel ist keine gewöhnliche Datei.";
    QTest::addRow("folder") << "folder" << "Das Ziel ist ein Ordner.";
    QTest::addRow("device like /dev/full") << "device" << "Das Ziel ist keine gewöhnliche Datei.";
    QTest::addRow("link to a device") << "devlink" << "Das Ziel ist keine gewöhnliche Datei.";
    QTest::addRow("missing folder") << "nofolder" << "Datei oder Ordner nicht vorhanden.";
    QTest::addRow("link loop") << "loop" << "Zu viele symbolische Verknüpfungen.";
}

void TestFiles::writeTargets()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QString name = dir.filePath("ziel");
    const QString other = dir.filePath("wirklich");
    const QByteArray path = QFile::encodeName(name);
    if (kind == "file") {
        WriteBytes(name, "alt");
        QCOMPARE(::chmod(path.constData(), 0640), 0);
    } else if (kind == "link") {
        WriteBytes(other, "alt");
        QVERIFY(QFile::link(other, name));
    } else if (kind == "dangling") {
        QVERIFY(QFile::link(other, name));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(name));
    } else if (kind == "device" || kind == "devlink") {
        const QString node = kind == "device" ? name : other;
        if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
            QSKIP("no device node can be made here");
        if (kind == "devlink")
            QVERIFY(QFile::link(other, name));
    } else if (kind == "nofolder") {
        name = dir.filePath("fehlt/ziel");
    } else if (kind == "loop") {
        QVERIFY(QFile::link(name, name));
    }
    const QStringList before = Entries(dir.path());
    QString why;
    QVERIFY(files::CheckWriteTarget(name, why) == error.isEmpty());
    QCOMPARE(why, error);
    const bool written = files::WriteWholeFile(name, "neu", why);
    QCOMPARE(why, error);
    QCOMPARE(written, error.isEmpty());
    if (written) {
        QCOMPARE(FileBytes(name), QByteArray("neu"));
        struct stat st {};
        QCOMPARE(::stat(path.constData(), &st), 0);
        if (kind == "file")
            QCOMPARE(st.st_mode & 0777, mode_t(0640));
        if (kind == "link" || kind == "dangling") {
            QVERIFY(QFileInfo(name).isSymLink());
            QCOMPARE(FileBytes(other), QByteArray("neu"));
        }
        QCOMPARE(Entries(dir.path()).size(), std::max<qsizetype>(before.size(), 1) + (kind == "dangling" ? 1 : 0));
    } else {
        QCOMPARE(Entries(dir.path()), before);
    }
}

void TestFiles::writeErrors_data()
{
    QTest::addColumn<int>("after");      // bytes that get through, -1: all
    QTest::addColumn<int>("error");      // errno of the failing write, 0: it takes nothing
    QTest::addColumn<int>("interrupts");  // EINTR answers first
    QTest::addColumn<QString>("message");  // empty: the write succeeds
    QTest::addRow("first write fails") << 0 << int(EIO) << 0 << "Ein-/Ausgabefehler des Datenträgers.";
    QTest::addRow("disk full after a part") << 30 << int(ENOSPC) << 0 << "Der Datenträger ist voll.";
    QTest::addRow("quota after a part") << 30 << int(EDQUOT) << 0 << "Der zugeteilte Speicherplatz ist erschöpft.";
    QTest::addRow("nothing taken, no error") << 10 << 0 << 0 << "Der Datenträger ist voll.";
    QTest::addRow("too large") << 3 << int(EFBIG) << 0 << "Die Datei wird zu groß.";
    QTest::addRow("interrupted, then all in small parts") << -1 << 0 << 3 << "";
}

void TestFiles::writeErrors()
{
    QFETCH(int, after);
    QFETCH(int, error);
    QFETCH(int, interrupts);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString name = dir.filePath("tarnevik.ini");
    const QByteArray old = RuleText.toUtf8();
    WriteBytes(name, old);
    TIniFile ini(name);
    ini.WriteString("Config", "Location", "Zittau");
    const QByteArray wanted = ini.ToText().toUtf8();
    FailAfter = after < 0 ? std::numeric_limits<int>::max() : after;
    FailErrno = error;
    Interrupts = interrupts;
    files::SetWriteCallForTest(InjectedWrite);
    const bool ok = ini.UpdateFile();
    files::SetWriteCallForTest(nullptr);
    QCOMPARE(ok, message.isEmpty());
    QCOMPARE(ini.ErrorString(), message);
    QCOMPARE(FileBytes(name), ok ? wanted : old);
    QCOMPARE(Entries(dir.path()), QStringList{"tarnevik.ini"});
}

void TestFiles::writeOntoFullDisk()
{
    TSmallDisk disk(64 * 1024);
    if (!disk.Mounted())
        QSKIP(qPrintable(disk.Why()));
    const QString name = disk.FilePath("tarnevik.ini");
    const QByteArray old = RuleText.toUtf8();
    WriteBytes(name, old);
    QVERIFY(disk.Fill());
    TIniFile ini(name);
    for (int i = 0; i < 2000; ++i)
        ini.WriteString(QStringLiteral("Holiday%1").arg(i), "Name", QString(40, u'x'));
    QVERIFY(!ini.UpdateFile());
    QCOMPARE(ini.ErrorString(), QString::fromUtf8("Der Datenträger ist voll."));
    QCOMPARE(FileBytes(name), old);
    const QStringList left = Entries(QFileInfo(name).absolutePath());
    QCOMPARE(left, QStringList({".filler", "tarnevik.ini"}));
}

void TestFiles::writeSystemCallFails_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    QTest::addRow("fsync: disk full") << 1 << int(ENOSPC) << "Der Datenträger ist voll.";
    QTest::addRow("fsync: I/O error") << 1 << int(EIO) << "Ein-/Ausgabefehler des Datenträgers.";
    QTest::addRow("close: I/O error") << 2 << int(EIO) << "Ein-/Ausgabefehler des Datenträgers.";
    QTest::addRow("close: quota") << 2 << int(EDQUOT) << "Der zugeteilte Speicherplatz ist erschöpft.";
    QTest::addRow("rename: immutable target") << 3 << int(EPERM) << "Zugriff verweigert.";
    QTest::addRow("rename: read-only file system") << 3 << int(EROFS) << "Der Datenträger ist schreibgeschützt.";
}

void TestFiles::writeSystemCallFails()
{
    // Each step after the last byte can still fail; each failure must keep the old file,
    // leave no temporary file and be reported, never taken for success.
    QFETCH(int, call);
    QFETCH(int, error);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString name = dir.filePath("tarnevik.ini");
    const QByteArray old = RuleText.toUtf8();
    WriteBytes(name, old);
    FailingCall = call;
    FailingErrno = error;
    files::SetSystemCallsForTest({nullptr, InjectedFsync, InjectedClose, InjectedRename});
    const auto restore = qScopeGuard([] { files::SetSystemCallsForTest({}); });
    QString why;
    QVERIFY(!files::WriteWholeFile(name, "neu", why));
    QCOMPARE(why, message);
    QCOMPARE(FileBytes(name), old);
    QCOMPARE(Entries(dir.path()), QStringList{"tarnevik.ini"});
    // The same calls, none failing, write.
    FailingCall = 0;
    QVERIFY2(files::WriteWholeFile(name, "neu", why), qPrintable(why));
    QCOMPARE(FileBytes(name), QByteArray("neu"));
}

void TestFiles::writeProtectedTargetIsKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("mode 0444") << "readonly";
    QTest::addRow("mode 0444 behind a link") << "link";
    QTest::addRow("immutable (chattr +i)") << "immutable";
}

void TestFiles::writeProtectedTargetIsKept()
{
    // The temporary file and the rename need only the folder's permission; the file's own
    // must count as well.
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), QFile::Permissions(0x7777)));
    const QString real = dir.filePath("kalender.pdf");
    const QString name = kind == "link" ? dir.filePath("verweis.pdf") : real;
    WriteBytes(real, "alt");
    if (kind == "link")
        QVERIFY(QFile::link(real, name));
    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
    const QByteArray path = QFile::encodeName(real);
    QCOMPARE(::chown(path.constData(), user, user), ::geteuid() == 0 || user == ::geteuid() ? 0 : -1);
    bool asRoot = false;
    if (kind == "immutable") {
        if (::geteuid() != 0 || QProcess::execute("chattr", {"+i", real}) != 0)
            QSKIP("chattr +i needs root and a file system that has the flag");
        asRoot = true;
    } else {
        QCOMPARE(::chmod(path.constData(), 0444), 0);
    }
    const auto restore = qScopeGuard([&] {
        if (asRoot)
            QProcess::execute("chattr", {"-i", real});
    });
    const ino_t inode = Inode(real);
    const QString expected = QString::fromUtf8("Die Datei ist schreibgeschützt.");
    const auto check = [&] {
        QString checked;
        QString written;
        const bool refused = !files::CheckWriteTarget(name, checked) && !files::WriteWholeFile(name, "neu", written);
        if (!refused || checked != expected || written != expected)
            qWarning("%s / %s", qPrintable(checked), qPrintable(written));
        return refused && checked == expected && written == expected;
    };
    QVERIFY(asRoot ? check() : AsUser(user, check));
    QCOMPARE(FileBytes(real), QByteArray("alt"));
    QCOMPARE(Inode(real), inode);
    QCOMPARE(Entries(dir.path()).size(), kind == "link" ? 2 : 1);
}

void TestFiles::staleTempFilesRemoved()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("tarnevik.ini");
    WriteBytes(name, RuleText.toUtf8());
    // A save killed after its first bytes, as by kill -9 during a logout.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        files::SetWriteCallForTest([](int fd, const void *data, size_t size) -> ssize_t {
            [[maybe_unused]] const ssize_t n = ::write(fd, data, std::min<size_t>(size, 5));
            ::raise(SIGKILL);
            return -1;
        });
        QString why;
        files::WriteWholeFile(name, QByteArray(100, 'x'), why);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    const QStringList killed = Entries(dir.path()).filter(QRegularExpression("^\\.tarnevik\\.ini\\.[0-9a-z]+\\.tmp$"));
    QCOMPARE(killed.size(), 1);
    // What must stay: a save still running (it holds its lock), another user's file, a link,
    // the temporary files of another file, and names that only look alike.
    const QString running = dir.filePath(".tarnevik.ini.live1.tmp");
    WriteBytes(running, "läuft");
    QFile live(running);
    QVERIFY(live.open(QIODevice::ReadOnly));
    QCOMPARE(::flock(live.handle(), LOCK_EX | LOCK_NB), 0);
    QStringList kept{"tarnevik.ini", ".tarnevik.ini.live1.tmp", ".tarnevik.ini.link.tmp", ".other.ini.abc.tmp",
                     ".tarnevik.ini.ABC.tmp", ".tarnevik.ini..tmp", "tarnevik.ini.abc.tmp"};
    for (const char *n : {".other.ini.abc.tmp", ".tarnevik.ini.ABC.tmp", ".tarnevik.ini..tmp", "tarnevik.ini.abc.tmp"})
        WriteBytes(dir.filePath(n), "x");
    QVERIFY(QFile::link(dir.filePath(killed.front()), dir.filePath(".tarnevik.ini.link.tmp")));
    if (::geteuid() == 0) {
        const QString foreign = dir.filePath(".tarnevik.ini.fremd.tmp");
        WriteBytes(foreign, "x");
        QCOMPARE(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        kept << ".tarnevik.ini.fremd.tmp";
    }
    const QString stale = dir.filePath(".tarnevik.ini.z9.tmp");
    WriteBytes(stale, "alt");
    QString why;
    QVERIFY2(files::WriteWholeFile(name, "neu", why), qPrintable(why));
    QCOMPARE(FileBytes(name), QByteArray("neu"));
    kept.sort();
    QStringList left = Entries(dir.path());
    left.sort();
    QCOMPARE(left, kept);
}

void TestFiles::placeListKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("readError");  // empty: read
    QTest::addColumn<QStringList>("places");
    QTest::addColumn<QStringList>("messages");
    const QStringList two{QString::fromUtf8("Görlitz"), "Zittau"};
    QTest::addRow("FIFO") << "fifo" << "Das ist keine gewöhnliche Datei." << QStringList() << QStringList();
    QTest::addRow("folder") << "folder" << "Das ist keine gewöhnliche Datei." << QStringList() << QStringList();
    QTest::addRow("over 16 MB") << "large" << "Sie ist größer als 16 MB." << QStringList() << QStringList();
    QTest::addRow("a line longer than 4 KB") << "longline" << ""
                                             << two << QStringList{"Zeile 2 ist zu lang (mehr als 4096 Zeichen)."};
    QTest::addRow("UTF-8 with mark") << "utf8bom" << "" << two << QStringList();
    QTest::addRow("UTF-16 LE with mark") << "utf16le" << "" << two << QStringList();
    QTest::addRow("UTF-16 BE with mark") << "utf16be" << "" << two << QStringList();
    QTest::addRow("UTF-16 broken") << "utf16broken" << "Sie ist kein vollständiger UTF-16- oder UTF-32-Text."
                                   << QStringList() << QStringList();
    QTest::addRow("UTF-8 with mark, broken") << "utf8broken" << "Sie ist kein vollständiger UTF-8-Text."
                                             << QStringList() << QStringList();
}

void TestFiles::placeListKinds()
{
    QFETCH(QString, kind);
    QFETCH(QString, readError);
    QFETCH(QStringList, places);
    QFETCH(QStringList, messages);
    QTemporaryDir dir;
    const QString name = dir.filePath("D-Orte.dat");
    const QString text = QString::fromUtf8("Görlitz,51.152,14.987\nZittau,50.896,14.807\n");
    const auto wide = [&](QStringConverter::Encoding e) {
        QStringEncoder enc(e, QStringConverter::Flag::WriteBom);
        return QByteArray(enc.encode(text));
    };
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(name));
    } else if (kind == "large") {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        QVERIFY(f.resize(TLocalityList::MaxFileSize + 1));  // sparse
    } else if (kind == "longline") {
        WriteBytes(name, "Görlitz,51.152,14.987\n" + QByteArray(400 * 1024, 'A') + ",1,2\nZittau,50.896,14.807\n");
    } else if (kind == "utf8bom") {
        WriteBytes(name, "\xEF\xBB\xBF" + text.toUtf8());
    } else if (kind == "utf8broken") {
        WriteBytes(name, "\xEF\xBB\xBF" + text.toUtf8() + "M\xFCnster,51.96,7.63\n");
    } else if (kind == "utf16le") {
        WriteBytes(name, wide(QStringConverter::Utf16LE));
    } else if (kind == "utf16be") {
        WriteBytes(name, wide(QStringConverter::Utf16BE));
    } else if (kind == "utf16broken") {
        // The first line whole, then a lone surrogate.
        QStringEncoder enc(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        WriteBytes(name, QByteArray(enc.encode(QString::fromUtf8("Görlitz,51.152,14.987\n"))) + QByteArray("\x00\xD8", 2));
    }
    TLocalityList list;
    TLocalityLoadResult r;
    {
        const TNoHang guard;
        r = list.LoadData(name);
    }
    QVERIFY(r.FileFound);
    QCOMPARE(r.ReadError, !readError.isEmpty());
    QCOMPARE(r.ErrorText, readError);
    QStringList got;
    for (int i = 0; i < list.Count(); ++i)
        got << list.Item(i).Name;
    QCOMPARE(got, places);
    QCOMPARE(r.Errors, messages);
}

void TestFiles::placeListReadAgainOnlyWhenChanged()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("D-Orte.dat");
    WriteBytes(name, "Bonn,50.73,7.1\nHamburg,53.55\n");
    TLocalityList list;
    const TLocalityLoadResult first = list.LoadData(name);
    QCOMPARE(first.Errors, QStringList{"Fehlerhafte Koordinate: Hamburg"});
    // Unchanged: the same list and the same messages again.
    const TLocalityLoadResult again = list.LoadData(name);
    QCOMPARE(again.Errors, first.Errors);
    QCOMPARE(again.NamesMet, true);
    QCOMPARE(list.Count(), 1);
    // The same size, written at once: still seen as changed.
    WriteBytes(name, "Bonn,50.73,7.1\nHamburg,53.55,9\n");
    const TLocalityLoadResult changed = list.LoadData(name);
    QCOMPARE(changed.Errors, QStringList());
    QCOMPARE(list.Count(), 2);
    // Changed in memory, the list is read from the file again.
    list.Clear();
    list.LoadData(name);
    QCOMPARE(list.Count(), 2);
    // Replaced by another file of the same text.
    const QString other = dir.filePath("neu.dat");
    WriteBytes(other, "Bonn,50.73,7.1\n");
    QVERIFY(QFile::remove(name));
    QVERIFY(QFile::rename(other, name));
    list.LoadData(name);
    QCOMPARE(list.Count(), 1);
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
