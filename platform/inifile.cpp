#include "platform/inifile.h"

#include "platform/germanlocale.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <optional>

namespace {

// The bytes 0x80 ... 0x9F of Windows-1252; the rest matches Latin-1. 0 marks an unused byte.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

QString DecodeCp1252(const QByteArray &bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b < 0xA0 && Cp1252High[b - 0x80] != 0)
            s += QChar(Cp1252High[b - 0x80]);
        else
            s += QChar(char16_t(b));
    }
    return s;
}

// Surrounding whitespace is not part of a value on reading, so a value that has some is
// written in quotes, and one pair of quotes around a value is taken off on reading.
bool NeedsQuotes(const QString &v)
{
    if (v.isEmpty())
        return false;
    return v.front().isSpace() || v.back().isSpace() || (v.size() >= 2 && v.front() == u'"' && v.back() == u'"');
}

QStringView Unquoted(QStringView v)
{
    return v.size() >= 2 && v.front() == u'"' && v.back() == u'"' ? v.mid(1, v.size() - 2) : v;
}

// A line that begins with "[" and ends with "]" is a section header, so a key beginning with
// "[" keeps a value ending with "]" in quotes.
bool NeedsQuotes(const QString &key, const QString &v)
{
    return NeedsQuotes(v) || (key.startsWith(u'[') && v.endsWith(u']'));
}

// QString::toLower, fast for the usual ASCII names.
QString Lower(QStringView text)
{
    QString r(text.size(), Qt::Uninitialized);
    QChar *out = r.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return text.toString().toLower();
        out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    }
    return r;
}

// Whether the texts are equal in lower case, without building them for the usual ASCII names.
bool EqualLower(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= 0x80 || y >= 0x80)
            return Lower(a) == Lower(b);
        if (x >= u'A' && x <= u'Z')
            x += 32;
        if (y >= u'A' && y <= u'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}

// A hash that agrees with EqualLower: equal in lower case, equal hash.
size_t LowerHash(QStringView text)
{
    constexpr size_t Basis = 1469598103934665603ull;
    size_t h = Basis;
    for (const QChar ch : text) {
        char16_t c = ch.unicode();
        if (c >= 0x80) {
            h = Basis;
            for (const QChar l : Lower(text))
                h = (h ^ l.unicode()) * 1099511628211ull;
            return h;
        }
        if (c >= u'A' && c <= u'Z')
            c += 32;
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

// Old Mac editors end lines with CR alone; CR LF and LF are the others.
bool IsLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// The decoder lets lone surrogates and code points beyond Unicode through (or replaces them);
// either means the file is not the text its mark promises.
bool WholeUnicode(const QByteArray &bytes, QStringConverter::Encoding encoding, const QString &text)
{
    if (encoding == QStringConverter::Utf32LE || encoding == QStringConverter::Utf32BE) {
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
        for (qsizetype i = 0; i + 3 < bytes.size(); i += 4) {
            const char32_t c = encoding == QStringConverter::Utf32LE
                ? char32_t(p[i]) | char32_t(p[i + 1]) << 8 | char32_t(p[i + 2]) << 16 | char32_t(p[i + 3]) << 24
                : char32_t(p[i + 3]) | char32_t(p[i + 2]) << 8 | char32_t(p[i + 1]) << 16 | char32_t(p[i]) << 24;
            if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
                return false;
        }
        return true;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

}  // namespace

TIniFile::TIniFile(const QString &fileName) : FFileName(fileName)
{
    QByteArray bytes;
    if (!ReadFileBytes(fileName, bytes, FLoadError)) {
        FMissing = FLoadError.isEmpty();
        return;
    }
    FMissing = false;
    QString text;
    if (!DecodeFileBytes(bytes, text)) {
        FLoadError = QStringLiteral("Die Datei „%1“ ist kein vollständiger %2 und wird nicht gelesen.")
                         .arg(fileName, PromisedText(bytes));
        return;
    }
    bytes = QByteArray();
    if (LineCount(text) > MaxLines) {
        FLoadError = QStringLiteral("Die Datei „%1“ hat mehr als %2 Zeilen und wird nicht gelesen.")
                         .arg(fileName, QLocale(QLocale::German).toString(qlonglong(MaxLines)));
        return;
    }
    LoadFromText(text);
}

qsizetype TIniFile::LineCount(const QString &text)
{
    qsizetype lines = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')))
            ++lines;
    // A last line without its line end is a line too.
    if (!text.isEmpty() && text.back() != u'\n' && text.back() != u'\r')
        ++lines;
    return lines;
}

bool TIniFile::ReadFileBytes(const QString &fileName, QByteArray &bytes, QString &error)
{
    return files::ReadRegularFile(fileName, MaxFileSize, bytes, error) == files::rrRead;
}

QString TIniFile::DecodeFileBytes(const QByteArray &bytes)
{
    QString text;
    DecodeFileBytes(bytes, text);
    return text;
}

bool TIniFile::DecodeFileBytes(const QByteArray &bytes, QString &text)
{
    // Windows editors write "Unicode" files as UTF-16 with a byte-order mark.
    const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes);
    if (bom && *bom != QStringConverter::Utf8) {
        QStringDecoder wide(*bom, QStringDecoder::Flag::Stateless);
        text = wide.decode(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        const bool utf32 = *bom == QStringConverter::Utf32LE || *bom == QStringConverter::Utf32BE;
        return !wide.hasError() && bytes.size() % (utf32 ? 4 : 2) == 0 && WholeUnicode(bytes, *bom, text);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(bytes);
    // A file that says it is UTF-8 is not guessed at: read as Windows-1252 and written back,
    // its umlauts would be lost for good.
    if (utf8.hasError() && bom)
        return false;
    if (utf8.hasError()) {
        // Line by line, so that one line added by a Windows-1252 editor does not turn every
        // umlaut of the other lines into two characters.
        text.clear();
        qsizetype start = 0;
        for (qsizetype i = 0; i <= bytes.size(); ++i) {
            if (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r')
                continue;
            const QByteArray part = bytes.mid(start, i - start);
            QStringDecoder line(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString decoded = line.decode(part);
            text += line.hasError() ? DecodeCp1252(part) : decoded;
            if (i < bytes.size())
                text += QChar(char16_t(bytes[i]));
            start = i + 1;
        }
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return true;
}

QString TIniFile::PromisedText(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? QStringLiteral("UTF-8-Text") : QStringLiteral("UTF-16- oder UTF-32-Text");
}

void TIniFile::LoadFromText(const QString &text)
{
    FSections.clear();
    FIndex.clear();
    FKeys.clear();
    FKeyIds.clear();
    FLastSection = -1;
    FSections.push_back(TSection{});
    int current = 0;
    qsizetype start = 0;
    FValues = QVector<QString>(1);
    FShortIds.clear();
    FFreeValues.clear();
    // Rule files repeat the same keys and short values ("Active", "1") in every section: one
    // shared copy of each instead of a string per line.
    QHash<QStringView, int> shortIds{{QStringView(FValues[0]), 0}};
    const auto valueId = [&](QStringView v) {
        if (v.size() > ShortValue) {
            FValues.push_back(v.toString());
            return int(FValues.size() - 1);
        }
        auto it = shortIds.constFind(v);
        if (it == shortIds.constEnd()) {
            FValues.push_back(v.toString());
            it = shortIds.insert(QStringView(FValues.back()), int(FValues.size() - 1));
        }
        return *it;
    };
    QHash<QStringView, int> keyIds;
    const auto keyId = [&](QStringView key) {
        auto it = keyIds.constFind(key);
        if (it == keyIds.constEnd()) {
            FKeys.push_back(key.toString());
            it = keyIds.insert(QStringView(FKeys.back()), int(FKeys.size() - 1));
        }
        return *it;
    };
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && !IsLineEnd(text[end]))
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        const bool last = end >= text.size();
        start = end + (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);
        if (last && line.isEmpty())
            break;  // the final line break
        const QStringView t = line.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            const QStringView name = t.mid(1, t.size() - 2).trimmed();
            FSections[current].Lines.squeeze();
            if (const int known = SectionIndex(name); known >= 0) {
                current = known;  // a repeated header continues its section
            } else {
                AddSection(name.toString());
                current = FSections.size() - 1;
            }
            continue;
        }
        TSection &s = FSections[current];
        const qsizetype eq = line.indexOf(u'=');
        const bool comment = t.startsWith(u';') || t.startsWith(u'#');
        if (eq > 0 && !comment && current > 0) {
            const QStringView key = line.left(eq).trimmed();
            if (!key.isEmpty()) {
                if (KeyLine(s, key) < 0) {
                    const QStringView value = line.mid(eq + 1).trimmed();
                    s.Lines.push_back(TLine{keyId(key), valueId(Unquoted(value))});
                    if (s.Hashed)
                        s.Index.insert(Lower(key), s.Lines.size() - 1);
                    else if (s.Lines.size() > LinearKeys)
                        Reindex(s);
                }
                continue;
            }
        }
        s.Lines.push_back(TLine{-1, valueId(line)});
    }
    // Grown line by line, the vectors keep up to twice the room they need; each section gives
    // it back as the next begins.
    for (TSection &s : FSections)
        s.Lines.squeeze();
    FSections.squeeze();
    FValues.squeeze();
    for (int i = 0; i < FKeys.size(); ++i)
        FKeyIds.insert(FKeys[i], i);
    for (auto it = shortIds.constBegin(); it != shortIds.constEnd(); ++it)
        FShortIds.insert(FValues[*it], *it);
}

int TIniFile::ValueId(const QString &value)
{
    if (value.size() <= ShortValue) {
        const auto it = FShortIds.constFind(value);
        if (it != FShortIds.constEnd())
            return *it;
        FValues.push_back(value);
        FShortIds.insert(value, int(FValues.size() - 1));
        return int(FValues.size() - 1);
    }
    if (!FFreeValues.isEmpty()) {
        const int id = FFreeValues.takeLast();
        FValues[id] = value;
        return id;
    }
    FValues.push_back(value);
    return int(FValues.size() - 1);
}

void TIniFile::ReleaseValue(int id)
{
    // Only a slot of its own holds a long text; a cleared one is not freed twice.
    if (FValues[id].size() <= ShortValue)
        return;
    FValues[id] = QString();
    FFreeValues.push_back(id);
}

void TIniFile::ReleaseValues(const TSection &s)
{
    for (const TLine &l : s.Lines)
        ReleaseValue(l.Value);
}

int TIniFile::KeyId(const QString &key)
{
    if (key.isEmpty())
        return -1;
    const auto it = FKeyIds.constFind(key);
    if (it != FKeyIds.constEnd())
        return *it;
    FKeys.push_back(key);
    FKeyIds.insert(key, int(FKeys.size() - 1));
    return int(FKeys.size() - 1);
}

int TIniFile::SectionIndex(QStringView name) const
{
    const auto [begin, end] = FIndex.equal_range(LowerHash(name));
    for (auto it = begin; it != end; ++it)
        if (EqualLower(FSections[*it].Name, name))
            return *it;
    return -1;
}

void TIniFile::AddSection(const QString &name)
{
    FSections.push_back(TSection{name, {}, {}, false, false});
    FIndex.insert(LowerHash(name), int(FSections.size() - 1));
}

int TIniFile::KeyLine(const TSection &s, QStringView key) const
{
    if (s.Hashed) {
        const auto it = s.Index.constFind(Lower(key));
        return it == s.Index.constEnd() ? -1 : *it;
    }
    for (int i = 0; i < s.Lines.size(); ++i)
        if (s.Lines[i].Key >= 0 && EqualLower(FKeys[s.Lines[i].Key], key))
            return i;
    return -1;
}

const TIniFile::TSection *TIniFile::Find(const QString &section) const
{
    if (FLastSection >= 0 && FLastSection < FSections.size() && section == FLastName && !FSections[FLastSection].Erased)
        return &FSections[FLastSection];
    const int i = SectionIndex(section);
    if (i < 0 || FSections[i].Erased)
        return nullptr;
    FLastName = section;
    FLastSection = i;
    return &FSections[i];
}

TIniFile::TSection &TIniFile::FindOrAdd(const QString &section)
{
    // Writers put several keys into one section in a row, often right after erasing it.
    if (FLastSection > 0 && FLastSection < FSections.size() && section == FLastName) {
        TSection &s = FSections[FLastSection];
        if (s.Erased)
            Revive(s, section);
        return s;
    }
    if (const int i = SectionIndex(section); i >= 0) {
        TSection &s = FSections[i];
        if (s.Erased)
            Revive(s, section);
        FLastName = section;
        FLastSection = i;
        return s;
    }
    AddSection(section);
    FLastName = section;
    FLastSection = FSections.size() - 1;
    return FSections.back();
}

void TIniFile::Revive(TSection &s, const QString &name)
{
    s.Erased = false;
    // The same spelling keeps its text: a new one for each of many sections rewritten would
    // stay behind in the heap between what the write frees.
    if (s.Name != name)
        s.Name = name;
}

void TIniFile::Reindex(TSection &s) const
{
    s.Index.clear();
    s.Hashed = s.Lines.size() > LinearKeys;
    if (!s.Hashed)
        return;
    for (int i = 0; i < s.Lines.size(); ++i)
        if (s.Lines[i].Key >= 0)
            s.Index.insert(Lower(FKeys[s.Lines[i].Key]), i);
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const TSection *s = Find(section);
    if (!s)
        return def;
    const int line = KeyLine(*s, key);
    return line < 0 ? def : FValues[s->Lines[line].Value];
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const QString v = ReadString(section, key, QString()).trimmed();
    // QString::toInt stops at a NUL as at the end of the text.
    if (v.isEmpty() || v.contains(QChar(0)))
        return def;
    bool ok = false;
    const int r = v.toInt(&ok, 10);
    return ok ? r : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString &section, const QString &key, double def) const
{
    double v = 0;
    return loc::TryStrToFloat(ReadString(section, key, QString()), v) ? v : def;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    TSection &s = FindOrAdd(section);
    // Line breaks would split the entry; the file has no escape for them.
    QString v = value;
    if (v.contains(u'\r') || v.contains(u'\n'))
        v.replace(u'\r', u' ').replace(u'\n', u' ');
    const int line = KeyLine(s, key);
    if (line >= 0) {
        ReleaseValue(s.Lines[line].Value);
        const int id = ValueId(v);
        s.Lines[line].Value = id;
        return;
    }
    // New keys go after the last key, before trailing blank lines.
    int pos = s.Lines.size();
    while (pos > 0 && s.Lines[pos - 1].Key < 0 && FValues[s.Lines[pos - 1].Value].trimmed().isEmpty())
        --pos;
    const int keyId = KeyId(key);
    const int valueId = ValueId(v);
    s.Lines.insert(pos, TLine{keyId, valueId});
    // The lines moved behind it are blank ones, which have no index entry.
    if (s.Hashed)
        s.Index.insert(Lower(key), pos);
    else if (s.Lines.size() > LinearKeys)
        Reindex(s);
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    WriteString(section, key, loc::FloatToStr(value));
}

bool TIniFile::SectionExists(const QString &section) const
{
    return Find(section) != nullptr;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    const TSection *s = Find(section);
    return s && KeyLine(*s, key) >= 0;
}

QStringList TIniFile::ReadSections() const
{
    QStringList r;
    for (int i = 1; i < FSections.size(); ++i)
        if (!FSections[i].Erased)
            r << FSections[i].Name;
    return r;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList r;
    if (const TSection *s = Find(section))
        for (const TLine &l : s->Lines)
            if (l.Key >= 0)
                r << FKeys[l.Key];
    return r;
}

void TIniFile::EraseSection(const QString &section)
{
    const int i = SectionIndex(section);
    if (i < 0)
        return;
    TSection &s = FSections[i];
    s.Erased = true;
    ReleaseValues(s);
    s.Lines = QVector<TLine>();  // clear() would keep the room
    s.Index.clear();
    s.Hashed = false;
    FLastName = section;
    FLastSection = i;
}

void TIniFile::Squeeze()
{
    // Renumbered in the order of their lines; slots no line refers to are left behind.
    QVector<QString> values(1);
    values.reserve(FValues.size() - FFreeValues.size());
    QVector<int> map(FValues.size(), -1);
    map[0] = 0;
    for (TSection &s : FSections) {
        for (TLine &l : s.Lines) {
            int &to = map[l.Value];
            if (to < 0) {
                to = int(values.size());
                values.push_back(FValues[l.Value]);
            }
            l.Value = to;
        }
    }
    values.squeeze();
    FValues = std::move(values);
    FFreeValues = QVector<int>();
    FShortIds.clear();
    for (int i = 0; i < FValues.size(); ++i)
        if (FValues[i].size() <= ShortValue)
            FShortIds.insert(FValues[i], i);
    FSections.squeeze();
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    const int i = SectionIndex(section);
    if (i < 0)
        return;
    TSection &s = FSections[i];
    const int line = s.Erased ? -1 : KeyLine(s, key);
    if (line < 0)
        return;
    ReleaseValue(s.Lines[line].Value);
    s.Lines.removeAt(line);
    Reindex(s);
}

QString TIniFile::ToText() const
{
    qsizetype size = 0;
    for (const TSection &s : FSections) {
        size += s.Name.size() + 3;
        for (const TLine &l : s.Lines)
            size += (l.Key < 0 ? 0 : FKeys[l.Key].size()) + FValues[l.Value].size() + 4;
    }
    QString out;
    out.reserve(size);
    for (int i = 0; i < FSections.size(); ++i) {
        const TSection &s = FSections[i];
        if (s.Erased)
            continue;
        if (i > 0) {
            out += u'[';
            out += s.Name;
            out += u']';
            out += u'\n';
        }
        for (const TLine &l : s.Lines) {
            const QString &value = FValues[l.Value];
            if (l.Key < 0) {
                out += value;
            } else {
                const QString &key = FKeys[l.Key];
                out += key;
                out += u'=';
                if (NeedsQuotes(key, value)) {
                    out += u'"';
                    out += value;
                    out += u'"';
                } else {
                    out += value;
                }
            }
            out += u'\n';
        }
    }
    return out;
}

bool TIniFile::UpdateFile()
{
    FError.clear();
    if (!FLoadError.isEmpty()) {
        FError = FLoadError;  // what was not read must not be replaced
        return false;
    }
    return UpdateFileAs(FFileName);
}

bool TIniFile::UpdateFileAs(const QString &fileName)
{
    FError.clear();
    if (fileName.isEmpty()) {
        FError = QStringLiteral("Kein Dateiname angegeben.");
        return false;
    }
    // What the reader would refuse is not written: the next start would lose all of it.
    const QString text = ToText();
    if (LineCount(text) > MaxLines) {
        FError = QStringLiteral("Sie hätte mehr als %1 Zeilen und könnte nicht wieder gelesen werden.")
                     .arg(QLocale(QLocale::German).toString(qlonglong(MaxLines)));
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > MaxFileSize) {
        FError = QStringLiteral("Sie wäre größer als %1 MB und könnte nicht wieder gelesen werden.")
                     .arg(MaxFileSize / (1024 * 1024));
        return false;
    }
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    return files::WriteWholeFile(fileName, bytes, FError);
}
