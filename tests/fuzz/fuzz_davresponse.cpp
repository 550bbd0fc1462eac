// A CalDAV server's PROPFIND answer on any bytes: refused or read, never a crash or a hang,
// and every entry read names a path.

#include "publish/davresponse.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QUrl base(QStringLiteral("https://kalender.example/dav/anna/kalender/"));
    QVector<TDavEntry> entries;
    if (!ParseMultiStatus(bytes, base, entries))
        return 0;
    for (const TDavEntry &e : entries) {
        if (e.Path.isEmpty()) {
            std::fprintf(stderr, "entry without a path\n");
            std::abort();
        }
    }
    return 0;
}
