// The INI reader on any bytes, and a write/read round trip that must give back every
// section, key and value.

#include "platform/inifile.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "round trip: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TIniFile first;
    first.LoadFromText(TIniFile::DecodeFileBytes(bytes));
    const QStringList sections = first.ReadSections();
    for (const QString &section : sections)
        for (const QString &key : first.ReadSection(section)) {
            first.ReadInteger(section, key, 0);
            first.ReadFloat(section, key, 0);
        }

    // As written to the file and read back.
    TIniFile second;
    second.LoadFromText(TIniFile::DecodeFileBytes(first.ToText().toUtf8()));
    if (second.ReadSections() != sections)
        Fail("sections differ");
    for (const QString &section : sections) {
        const QStringList keys = first.ReadSection(section);
        if (second.ReadSection(section) != keys)
            Fail("keys differ");
        for (const QString &key : keys)
            if (second.ReadString(section, key, QString()) != first.ReadString(section, key, QString()))
                Fail("value differs");
    }

    // Writing what was read changes nothing either.
    TIniFile third = second;
    for (const QString &section : sections)
        for (const QString &key : second.ReadSection(section))
            third.WriteString(section, key, second.ReadString(section, key, QString()));
    if (third.ToText() != second.ToText())
        Fail("rewriting the values changed the text");
    return 0;
}
