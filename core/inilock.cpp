#include "core/inilock.h"

TIniLock::TIniLock(const QString &iniName) : FLock(iniName + QStringLiteral(".lock"))
{
    // Held for a whole run: never taken over as stale while its process lives.
    FLock.setStaleLockTime(0);
}

TIniLock::TResult TIniLock::TryLock()
{
    if (FLock.tryLock(0))
        return lrLocked;
    return FLock.error() == QLockFile::LockFailedError ? lrInUse : lrNoLock;
}
