#pragma once

// What the fuzz targets share: a private folder for the files they write, and a stop that
// libFuzzer reports as a crash with the input that caused it.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzz {

// A folder of this process, made once; HOME and the configuration folder point into it, so
// that nothing of the user's is read or written.
inline const QString &Folder()
{
    static const QString folder = [] {
        char name[] = "/tmp/tarnevik-fuzz-XXXXXX";
        const char *made = mkdtemp(name);
        if (!made)
            std::abort();
        setenv("HOME", made, 1);
        setenv("XDG_CONFIG_HOME", made, 1);
        return QString::fromLocal8Bit(made);
    }();
    return folder;
}

inline QString WriteFile(const QString &fileName, const QByteArray &bytes)
{
    const QString path = Folder() + u'/' + fileName;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
    return path;
}

[[noreturn]] inline void Fail(const char *what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
