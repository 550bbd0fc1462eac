#pragma once

// Who writes the program INI file: the window holds a lock file beside it for its whole run,
// so that the command-line tool does not change rules that the window would overwrite when
// it closes. A lock left by a crashed process counts as free.

#include <QLockFile>
#include <QString>

class TIniLock {
public:
    explicit TIniLock(const QString &iniName);

    enum TResult : uint8_t {
        lrLocked,    // this process holds the file now
        lrInUse,     // another process (a window) holds it
        lrNoLock,    // no lock file can be made there (a read-only folder); nobody can hold one
    };
    TResult TryLock();

private:
    QLockFile FLock;
};
