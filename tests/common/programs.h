#pragma once

// Shared by the tests that run the built programs and read back the files they write.

#include <QFile>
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
