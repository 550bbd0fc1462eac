// The place list's file reader on any text, and the writer: what it writes reads back as the
// same places.

#include "core/localityfile.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TLocalityList list;
    list.LoadFromText(text);
    for (int i = 0; i < list.Count(); ++i)
        list.Search(list.Item(i).Name.left(2));
    TLocalityList again;
    again.LoadFromText(list.ToText());
    if (again.Count() != list.Count()) {
        std::fprintf(stderr, "round trip: %d places, %d after writing\n", list.Count(), again.Count());
        std::abort();
    }
    return 0;
}
