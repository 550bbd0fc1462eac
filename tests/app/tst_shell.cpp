// Single instance channel and the autostart entry.

#include "app/autostart.h"
#include "app/singleinstance.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void init();
    void secondInstanceActivatesFirst();
    void activationTokenPassed_data();
    void activationTokenPassed();
    void openItemsPassed();
    void otherMessagesIgnored_data();
    void otherMessagesIgnored();
    void staleSocketReplaced();
    void privateFolderWithoutRuntimeFolder_data();
    void privateFolderWithoutRuntimeFolder();
    void runtimeFolderOthersCanWriteIsNotUsed_data();
    void runtimeFolderOthersCanWriteIsNotUsed();
    void execQuoting_data();
    void execQuoting();
    void autostartFollowsOption();
    void menuEntryHasOneMainCategory();
    void renamedProgramLeavesOldEntry();
    void autostartFailedWriteKeepsEntry();

private:
    QTemporaryDir FRuntime;
};

void TestShell::init()
{
    qputenv("XDG_RUNTIME_DIR", FRuntime.path().toUtf8());
}

void TestShell::secondInstanceActivatesFirst()
{
    TSingleInstance first;
    QVERIFY(first.Start());
    QVERIFY(TSingleInstance::ServerName().startsWith(FRuntime.path()));
    // Only this user may reach the socket.
    const QFileInfo socket(TSingleInstance::ServerName());
    QVERIFY(socket.exists());
    QCOMPARE(socket.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
             QFile::Permissions());
    QSignalSpy spy(&first, &TSingleInstance::activationRequested);
    TSingleInstance second;
    QVERIFY(!second.Start());
    QTRY_COMPARE(spy.count(), 1);
}

void TestShell::activationTokenPassed_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("received");
    QTest::addRow("none") << QByteArray() << QByteArray();
    QTest::addRow("a token as compositors make them") << QByteArray("weston-1234_abc:DEF.5") << QByteArray("weston-1234_abc:DEF.5");
    QTest::addRow("longest") << QByteArray(512, 'k') << QByteArray(512, 'k');
    // A token that cannot be passed still lets the second start activate the first.
    QTest::addRow("too long") << QByteArray(513, 'k') << QByteArray();
    QTest::addRow("with a line end") << QByteArray("abc\nactivate") << QByteArray();
}

void TestShell::activationTokenPassed()
{
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, received);
    TSingleInstance first;
    QVERIFY(first.Start());
    QSignalSpy spy(&first, &TSingleInstance::activationRequested);
    TSingleInstance second;
    QVERIFY(!second.Start(token));
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toByteArray(), received);
}

// The files a second start names reach the first before its activation; items that cannot
// pass (a line break) are left out by the sender.
void TestShell::openItemsPassed()
{
    TSingleInstance first;
    QVERIFY(first.Start());
    QStringList order;
    QStringList received;
    connect(&first, &TSingleInstance::openRequested, this, [&](const QStringList &items) {
        order << "open";
        received = items;
    });
    connect(&first, &TSingleInstance::activationRequested, this, [&] { order << "activate"; });
    TSingleInstance second;
    const QString umlaut = QString::fromUtf8("/home/u/Schulferien Baden-Württemberg.ics");
    QVERIFY(!second.Start("tok", {umlaut, "/a\nb.ics", "webcal://example.org/x.ics"}));
    QTRY_COMPARE(order.size(), 2);
    QCOMPARE(order, (QStringList{"open", "activate"}));
    QCOMPARE(received, (QStringList{umlaut, "webcal://example.org/x.ics"}));
}

void TestShell::otherMessagesIgnored_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addRow("other command") << QByteArray("quit\n");
    QTest::addRow("command without line end") << QByteArray("activate");
    QTest::addRow("long garbage") << QByteArray(100000, 'x');
    QTest::addRow("prefix of more") << QByteArray("activate\nactivate\nactivate\n");
    QTest::addRow("empty token") << QByteArray("activate \n");
    QTest::addRow("token with a space") << QByteArray("activate ab cd\n");
    QTest::addRow("token with a control character") << QByteArray("activate ab\x01\n");
    QTest::addRow("token too long") << QByteArray("activate ") + QByteArray(513, 'x') + '\n';
    QTest::addRow("token and more") << QByteArray("activate abc\nquit\n");
    QTest::addRow("open without activation") << QByteArray("open /a.ics\n");
    QTest::addRow("open, then another command") << QByteArray("open /a.ics\nquit\n");
    QTest::addRow("open with a control character") << QByteArray("open /a\x01.ics\nactivate\n");
    QTest::addRow("open of invalid UTF-8") << QByteArray("open /a\xff.ics\nactivate\n");
    QByteArray many;
    for (int i = 0; i <= TSingleInstance::MaxOpenItems; ++i)
        many += "open /a.ics\n";
    QTest::addRow("too many open lines") << many + "activate\n";
}

void TestShell::otherMessagesIgnored()
{
    QFETCH(QByteArray, message);
    TSingleInstance first;
    QVERIFY(first.Start());
    QSignalSpy spy(&first, &TSingleInstance::activationRequested);
    QSignalSpy opened(&first, &TSingleInstance::openRequested);
    QLocalSocket s;
    s.connectToServer(TSingleInstance::ServerName());
    QVERIFY(s.waitForConnected(2000));
    s.write(message);
    s.flush();
    // The server drops every connection once it has judged it, the silent ones after 5 s:
    // until then a late activation could still come.
    QTRY_COMPARE_WITH_TIMEOUT(s.state(), QLocalSocket::UnconnectedState, 10000);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(opened.count(), 0);
    // The channel still works afterwards.
    QLocalSocket good;
    good.connectToServer(TSingleInstance::ServerName());
    QVERIFY(good.waitForConnected(2000));
    good.write("activate\n");
    good.flush();
    QTRY_COMPARE(spy.count(), 1);
}

void TestShell::staleSocketReplaced()
{
    QFile stale(TSingleInstance::ServerName());
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    TSingleInstance first;
    QVERIFY(first.Start());
    TSingleInstance second;
    QVERIFY(!second.Start());
}

void TestShell::privateFolderWithoutRuntimeFolder_data()
{
    // What another user (or a mistake) may have left where the folder should be, and whether
    // the folder may still be used.
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("used");
    QTest::addRow("nothing") << "" << true;
    QTest::addRow("own folder open to all") << "open" << true;
    QTest::addRow("link to a folder") << "link" << false;
    QTest::addRow("folder of another user") << "foreign" << false;
}

void TestShell::privateFolderWithoutRuntimeFolder()
{
    QFETCH(QString, left);
    QFETCH(bool, used);
    QTemporaryDir tmp, home;
    const QByteArray oldTmp = qgetenv("TMPDIR"), oldHome = qgetenv("HOME"), oldCache = qgetenv("XDG_CACHE_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("TMPDIR", oldTmp);
        qputenv("HOME", oldHome);
        if (!oldCache.isEmpty())
            qputenv("XDG_CACHE_HOME", oldCache);
    });
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_CACHE_HOME");
    qputenv("TMPDIR", tmp.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    const QString folder = tmp.filePath(QStringLiteral("tarnevik-%1").arg(getuid()));
    const QByteArray path = QFile::encodeName(folder);
    if (left == "open") {
        QCOMPARE(::mkdir(path.constData(), 0777), 0);
        QCOMPARE(::chmod(path.constData(), 0777), 0);
    } else if (left == "link") {
        QVERIFY(QDir(tmp.path()).mkdir("elsewhere"));
        QVERIFY(QFile::link(tmp.filePath("elsewhere"), folder));
    } else if (left == "foreign") {
        if (::geteuid() != 0)
            QSKIP("only root can make a folder of another user's");
        QCOMPARE(::mkdir(path.constData(), 0777), 0);
        QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
    }
    const QString name = TSingleInstance::ServerName();
    const QString dir = QFileInfo(name).absolutePath();
    QCOMPARE(dir == folder, used);
    if (!used)
        QCOMPARE(dir, home.filePath(".cache/tarnevik"));
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(dir).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_uid, ::getuid());
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
    // The channel works in it.
    TSingleInstance first;
    QVERIFY(first.Start());
    QVERIFY(QFileInfo::exists(name));
    QSignalSpy spy(&first, &TSingleInstance::activationRequested);
    TSingleInstance second;
    QVERIFY(!second.Start());
    QTRY_COMPARE(spy.count(), 1);
}

void TestShell::runtimeFolderOthersCanWriteIsNotUsed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("used");
    QTest::addRow("own, 0700") << "0700" << true;
    QTest::addRow("own, others may read") << "0755" << true;
    QTest::addRow("world-writable") << "0777" << false;
    QTest::addRow("world-writable with sticky bit") << "1777" << false;
    QTest::addRow("group-writable") << "0770" << false;
    QTest::addRow("another user's") << "foreign" << false;
    QTest::addRow("a file") << "file" << false;
}

void TestShell::runtimeFolderOthersCanWriteIsNotUsed()
{
    QFETCH(QString, kind);
    QFETCH(bool, used);
    QTemporaryDir tmp, base;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", oldTmp); });
    qputenv("TMPDIR", tmp.path().toUtf8());
    const QString runtime = base.filePath("run");
    const QByteArray path = QFile::encodeName(runtime);
    if (kind == "file") {
        QFile f(runtime);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        QCOMPARE(::mkdir(path.constData(), 0700), 0);
        if (kind == "foreign") {
            if (::geteuid() != 0)
                QSKIP("only root can make a folder of another user's");
            QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
        } else {
            QCOMPARE(::chmod(path.constData(), mode_t(kind.toUInt(nullptr, 8))), 0);
        }
    }
    qputenv("XDG_RUNTIME_DIR", path);
    const QString name = TSingleInstance::ServerName();
    const QString dir = QFileInfo(name).absolutePath();
    QCOMPARE(dir, used ? runtime : tmp.filePath(QStringLiteral("tarnevik-%1").arg(getuid())));
    struct stat st {};
    QCOMPARE(::stat(path.constData(), &st), 0);
    if (kind != "file" && kind != "foreign")
        QCOMPARE(st.st_mode & 07777, mode_t(kind.toUInt(nullptr, 8)));  // the session's folder is left as it is
    // One channel, so a second start finds the first.
    TSingleInstance first;
    QVERIFY(first.Start());
    TSingleInstance second;
    QVERIFY(!second.Start());
}

void TestShell::execQuoting_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec");
    QTest::addRow("plain") << "/usr/bin/tarnevik" << "/usr/bin/tarnevik";
    QTest::addRow("space") << "/home/a b/tarnevik" << "\"/home/a b/tarnevik\"";
    QTest::addRow("dollar and quote") << "/x/$HOME\"q" << "\"/x/\\\\$HOME\\\\\"q\"";
    QTest::addRow("percent") << "/x/100%/t" << "\"/x/100%%/t\"";
    QTest::addRow("line break and tab") << "/x/a\nb\tc/t" << "\"/x/a\\nb\\tc/t\"";
}

void TestShell::execQuoting()
{
    QFETCH(QString, path);
    QFETCH(QString, exec);
    QCOMPARE(DesktopExecArgument(path), exec);
}

void TestShell::autostartFollowsOption()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("autostart");
    QVERIFY(UpdateAutostartLink(folder, "tarnevik", "/opt/Mein Kalender/tarnevik", "Tarnevik (Vers. 4.5.3)", true));
    QFile f(folder + "/tarnevik.desktop");
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    f.close();
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    QVERIFY(text.contains("\nExec=\"/opt/Mein Kalender/tarnevik\" /auto\n"));
    // Without the program (package purged) the desktop skips the entry instead of listing it.
    QVERIFY(text.contains("\nTryExec=/opt/Mein Kalender/tarnevik\n"));
    QVERIFY(text.contains("\nComment=Tarnevik (Vers. 4.5.3)\n"));
    QVERIFY(text.contains("\nIcon=tarnevik\n"));
    // The desktop's own checker accepts the entry without a warning.
    QProcess validate;
    validate.start("desktop-file-validate", {f.fileName()});
    QVERIFY2(validate.waitForFinished(20000), "desktop-file-validate is missing (scripts/install-deps.sh)");
    const QString report = QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
    QVERIFY2(validate.exitCode() == 0 && !report.contains("error") && !report.contains("warning")
                 && !report.contains("hint"), qPrintable(report));
    // A "%" in the path: GLib would look for a program named with "%%", env gets it undone.
    QVERIFY(UpdateAutostartLink(folder, "tarnevik", "/opt/50%/tarnevik", "x", true, "/opt/a\nb"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString percent = QString::fromUtf8(f.readAll());
    f.close();
    QVERIFY2(percent.contains("\nExec=env \"/opt/50%%/tarnevik\" /auto\n"), qPrintable(percent));
    QVERIFY2(percent.contains("\nPath=/opt/a\\nb\n"), qPrintable(percent));
    QVERIFY(UpdateAutostartLink(folder, "tarnevik", "/opt/t", "x", false));
    QVERIFY(!QFile::exists(folder + "/tarnevik.desktop"));
    QVERIFY(!UpdateAutostartLink(QString(), "tarnevik", "/opt/t", "x", true));
}

void TestShell::menuEntryHasOneMainCategory()
{
    // Office and Utility both are main categories: the menu would list the program twice.
    QProcess validate;
    validate.start("desktop-file-validate", {QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/desktop/tarnevik.desktop")});
    QVERIFY2(validate.waitForFinished(20000), "desktop-file-validate is missing (scripts/install-deps.sh)");
    const QString report = QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
    QVERIFY2(validate.exitCode() == 0 && report.trimmed().isEmpty(), qPrintable(report));
}

void TestShell::renamedProgramLeavesOldEntry()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("autostart");
    QVERIFY(UpdateAutostartLink(folder, "tarnevik", "/opt/tv/tarnevik", "Tarnevik (Vers. 4.5.3)", true));
    QVERIFY(UpdateAutostartLink(folder, "kalender", "/opt/tv/kalender", "Tarnevik (Vers. 4.5.3)", true));
    QFile renamed(folder + "/kalender.desktop");
    QVERIFY(renamed.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(renamed.readAll()).contains("\nExec=/opt/tv/kalender /auto\n"));
    QVERIFY(QFile::exists(folder + "/tarnevik.desktop"));
}

void TestShell::autostartFailedWriteKeepsEntry()
{
    // The entry goes through the program's one way of writing files: a disk that fills up
    // while it is written leaves the old entry whole and no temporary file.
    QTemporaryDir dir;
    const QString folder = dir.filePath("autostart");
    QVERIFY(UpdateAutostartLink(folder, "tarnevik", "/opt/alt/tarnevik", "x", true));
    QFile entry(folder + "/tarnevik.desktop");
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QByteArray old = entry.readAll();
    entry.close();
    files::SetWriteCallForTest([](int, const void *, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    const auto restore = qScopeGuard([] { files::SetWriteCallForTest(nullptr); });
    QVERIFY(!UpdateAutostartLink(folder, "tarnevik", "/opt/neu/tarnevik", "x", true));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QCOMPARE(entry.readAll(), old);
    entry.close();
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"tarnevik.desktop"});
}

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
