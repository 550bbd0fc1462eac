#pragma once

// Shared by the tests that drive the real window: an X server of their own (no window
// manager, 1280 × 1024 unless told), and the X tools run against it.

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QtTest>

class TPrivateXServer {
public:
    ~TPrivateXServer() { Stop(); }

    // Fails the calling test function when Xvfb does not come up. keepState: the root
    // window's properties stay when the last client leaves (the server does not reset).
    void Start(QSize screen = QSize(1280, 1024), bool keepState = false)
    {
        FXvfb.setProgram("Xvfb");
        QStringList args{"-displayfd", "1", "-screen", "0", QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                         "-nolisten", "tcp"};
        if (keepState)
            args << "-noreset";
        FXvfb.setArguments(args);
        FXvfb.start();
        QVERIFY2(FXvfb.waitForStarted(10000), "Xvfb is missing (scripts/install-deps.sh installs it)");
        QTRY_VERIFY_WITH_TIMEOUT(FXvfb.canReadLine(), 20000);
        FDisplay = u':' + QString::fromLatin1(FXvfb.readLine()).trimmed();
    }

    void Stop()
    {
        if (FXvfb.state() == QProcess::NotRunning)
            return;
        FXvfb.terminate();
        FXvfb.waitForFinished(5000);
    }

    QString Display() const { return FDisplay; }

    // Runs a program (args.first()) on this display; its output trimmed, empty when it hangs.
    QString Run(const QStringList &args) const
    {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DISPLAY", FDisplay);
        p.setProcessEnvironment(e);
        p.start(args.first(), args.mid(1));
        if (!p.waitForFinished(20000))
            return QString();
        return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
    }
    QString Xdotool(const QStringList &args) const { return Run(QStringList{"xdotool"} + args); }

    // A window's picture ("root" for the whole screen); null when it cannot be read.
    QImage Grab(const QString &window) const
    {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DISPLAY", FDisplay);
        p.setProcessEnvironment(e);
        p.start("import", {"-window", window, "png:-"});
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
            return QImage();
        return QImage::fromData(p.readAllStandardOutput(), "PNG");
    }

    // Until two grabs in a row, 100 ms apart, show the same picture: the paint that follows an
    // event is done. False when the picture keeps changing for the whole time.
    bool WaitSettled(const QString &window, int timeoutMs = 15000) const
    {
        QImage last = Grab(window);
        return QTest::qWaitFor(
            [&] {
                QTest::qWait(100);
                const QImage now = Grab(window);
                const bool same = !now.isNull() && now == last;
                last = now;
                return same;
            },
            timeoutMs);
    }

    // Until the window's picture differs from before, then until it has settled.
    bool WaitChanged(const QString &window, const QImage &before, int timeoutMs = 15000) const
    {
        const bool changed = QTest::qWaitFor(
            [&] {
                const QImage now = Grab(window);
                return !now.isNull() && now != before;
            },
            timeoutMs);
        return changed && WaitSettled(window, timeoutMs);
    }

    // The first visible window whose title matches the pattern; empty when there is none.
    QString FindWindow(const QString &title) const
    {
        return Xdotool({"search", "--onlyvisible", "--name", title}).section(u'\n', 0, 0);
    }

    // Processor time a process has used so far, in clock ticks; 0 when it is gone.
    static qint64 CpuTicks(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
            return 0;
        // After the name in parentheses, which may hold spaces: state, then utime and stime as
        // the 12th and 13th fields.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : 0;
    }

    // Until ready() holds. A loaded machine makes the program slow, not idle: the wait gives up
    // only when the program has ended, or when it has used no processor time for idleMs (then
    // it waits for something that does not come), so that a failure shows no later on a loaded
    // machine than on an idle one. (The X server's time does not count: the waits' own queries
    // keep it busy.) A program busy for good gives up after capMs.
    template <class F> bool WaitWhileBusy(F ready, const QProcess &app, int idleMs = 10000, int capMs = 120000) const
    {
        const auto used = [&] { return CpuTicks(app.processId()); };
        qint64 last = used();
        QElapsedTimer idle, all;
        idle.start();
        all.start();
        while (!ready()) {
            if (app.state() != QProcess::Running || all.elapsed() > capMs)
                return ready();
            QTest::qWait(100);
            if (const qint64 now = used(); now != last) {
                last = now;
                idle.restart();
            } else if (idle.elapsed() > idleMs) {
                return ready();
            }
        }
        return true;
    }

    // The window once it is up; empty when it does not come in time or the program ends first.
    QString WaitForWindow(const QString &title, const QProcess &app, int timeoutMs) const
    {
        QElapsedTimer waited;
        waited.start();
        QString id;
        while (id.isEmpty() && app.state() == QProcess::Running && waited.elapsed() < timeoutMs) {
            id = FindWindow(title);
            if (id.isEmpty())
                QTest::qWait(100);
        }
        return id;
    }

private:
    QProcess FXvfb;
    QString FDisplay;
};
