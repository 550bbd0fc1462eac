#pragma once

// Reading and replacing whole files so that nothing blocks, nothing unbounded is read and
// nothing but a complete new file of the same kind takes the place of an old one. Qt Core
// only; every text is German.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace files {

enum TReadResult {
    rrRead,     // bytes holds the whole file
    rrMissing,  // no such file: reads as empty
    rrFailed,   // the file is there but is no regular file, too large or unreadable; error says why
};

// A regular file (or a link to one) of at most maxSize bytes. A FIFO or device is not opened
// for reading at all, so it cannot block. error is a whole sentence naming the file; reason,
// when given, gets the reason alone, to follow "… konnte nicht gelesen werden: ".
TReadResult ReadRegularFile(const QString &fileName, qint64 maxSize, QByteArray &bytes, QString &error,
                            QString *reason = nullptr);

// Replaces fileName by bytes: written to a new file beside it, synced, and renamed over it
// only when every byte arrived, so on failure the old file stays as it was. Only a new file or
// an existing regular one (also through a link, which stays) that this user may write is
// written. Temporary files that earlier writes of the same file left behind when they were
// killed are removed. On failure error is the reason alone, to follow "… konnte nicht
// geschrieben werden: ".
bool WriteWholeFile(const QString &fileName, const QByteArray &bytes, QString &error);

// Whether WriteWholeFile may write there at all (same rules, nothing written).
bool CheckWriteTarget(const QString &fileName, QString &error);

// The reason of a system error number in German, as a sentence.
QString SystemErrorText(int errorNumber);

// Tests put failing calls in place of the system's; nullptr restores it.
using TWriteCall = ssize_t (*)(int fd, const void *data, size_t size);
void SetWriteCallForTest(TWriteCall call);
struct TSystemCalls {
    TWriteCall Write = nullptr;
    int (*Fsync)(int fd) = nullptr;
    int (*Close)(int fd) = nullptr;
    int (*Rename)(const char *from, const char *to) = nullptr;
};
void SetSystemCallsForTest(const TSystemCalls &calls);

}  // namespace files
