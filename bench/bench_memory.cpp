// What many rules cost in memory, measured on the real programs in processes of their own:
// the peak of `tarnevik-cli termine` against the size of the INI file, and what the window
// holds once it has started and settled, per rule beyond a file without rules of its own.

#include "calendar/rulefile.h"
#include "platform/inifile.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char **environ;

namespace {

// A program INI file as the window writes it: its settings, the data version of the shipped
// rules, and count fixed days of its own in January to May.
QString WriteRulesIni(const QString &folder, int count)
{
    const QString name = folder + QStringLiteral("/tarnevik.ini");
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    const int version = rulefile::DataVersion(TIniFile(QStringLiteral(TARNEVIK_RUNTIME_DIR "/Holidays.ini")));
    f.write(QStringLiteral("[Config]\nOptions=16\n[Holidays]\nCount=%1\nDataVersion=%2\n").arg(count).arg(version).toUtf8());
    for (int i = 0; i < count; ++i)
        f.write(QStringLiteral("[%1]\nName=Termin %2\nActive=1\nView=3\nType=0\nMult=0\nDay=%3\n")
                    .arg(rulefile::SectionName(i))
                    .arg(i)
                    .arg(holiday_day::Fix(1 + i % 28, 1 + i % 5))
                    .toUtf8());
    return name;
}

// The environment of a child: a private home and runtime folder, so that no running window
// or the user's files take part, and no display.
std::vector<std::string> ChildEnvironment(const QString &home)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0
            && entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0)
            env.push_back(entry);
    }
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.push_back("HOME=" + home.toStdString());
    env.push_back("XDG_RUNTIME_DIR=" + (home + QStringLiteral("/run")).toStdString());
    env.push_back("XDG_CONFIG_HOME=" + (home + QStringLiteral("/.config")).toStdString());
    env.push_back("XDG_STATE_HOME=" + (home + QStringLiteral("/.local/state")).toStdString());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
}

pid_t Spawn(std::vector<std::string> args, std::vector<std::string> env)
{
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The peak resident memory of termine over the file, in bytes; -1 when it failed.
double TerminePeak(const QString &ini, const QString &home)
{
    const pid_t pid = Spawn({TARNEVIK_RUNTIME_DIR "/tarnevik-cli", "termine", "2026", "--ini", ini.toStdString()},
                            ChildEnvironment(home));
    if (pid < 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return double(usage.ru_maxrss) * 1024;
}

// The resident memory of a process in bytes, from /proc; -1 when it is gone.
double Resident(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
    return -1;
}

// What the window holds once settled (its resident memory unchanged for two seconds, at most
// 60 s after its start), in bytes; -1 when it did not stay up.
double WindowResident(const QString &ini, const QString &home)
{
    const pid_t pid = Spawn({TARNEVIK_RUNTIME_DIR "/tarnevik", "-ini:" + ini.toStdString()}, ChildEnvironment(home));
    if (pid < 0)
        return -1;
    double last = -1;
    int steady = 0;
    for (int i = 0; i < 600 && steady < 20; ++i) {
        QThread::msleep(100);
        const double now = Resident(pid);
        steady = now > 0 && now == last ? steady + 1 : 0;
        last = now;
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return steady >= 20 ? last : -1;
}

// Bytes per rule and the peak against the file, each against a file without rules measured
// in the same run.
void BM_RuleMemory(benchmark::State &state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("none")));
    QDir().mkpath(dir.filePath(QStringLiteral("many")));
    const QString none = WriteRulesIni(dir.filePath(QStringLiteral("none")), 0);
    const QString many = WriteRulesIni(dir.filePath(QStringLiteral("many")), count);
    const QString home = dir.filePath(QStringLiteral("home"));
    for (auto _ : state) {
        const double cliNone = TerminePeak(none, home);
        const double cliMany = TerminePeak(many, home);
        const double windowNone = WindowResident(none, home);
        const double windowMany = WindowResident(many, home);
        if (cliNone < 0 || cliMany < 0 || windowNone < 0 || windowMany < 0) {
            state.SkipWithError("a program failed or did not settle");
            break;
        }
        const double fileSize = double(QFileInfo(many).size());
        state.counters["FileMB"] = fileSize / 1e6;
        state.counters["TerminePeakMB"] = cliMany / 1e6;
        state.counters["TermineXFile"] = cliMany / fileSize;
        state.counters["TermineBPerRule"] = (cliMany - cliNone) / count;
        state.counters["WindowMB"] = windowMany / 1e6;
        state.counters["WindowBPerRule"] = (windowMany - windowNone) / count;
    }
}
BENCHMARK(BM_RuleMemory)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
