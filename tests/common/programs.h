#pragma once

// Shared by the tests that run the built programs and read back the files they write.

#include <QDate>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

// A program of this build (tarnevik, tarnevik-cli).
inline QString Bin(const QString &name)
{
    return qEnvironmentVariable("TARNEVIK_BIN_DIR") + u'/' + name;
}

// A file's text; empty when it cannot be read.
inline QString ReadText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// libfaketime, installed by scripts/install-deps.sh.
inline const char *FakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// Today for a program started with env is day, from noon on, so that a test that steers by
// today sees the same calendar whenever it runs. The monotonic clock stays real, so that
// timers run as usual.
inline void PinToday(QProcessEnvironment &env, const QDate &day)
{
    env.insert("LD_PRELOAD", FakeTimeLibrary);
    env.insert("FAKETIME", u'@' + day.toString(Qt::ISODate) + QStringLiteral(" 12:00:00"));
    env.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
}
