#pragma once

// The whole INI file in memory. Section and key names compare without regard to case; lines
// the program does not know (comments, other sections) survive a rewrite. Read as UTF-8, or
// as Windows-1252 when the file is not valid UTF-8 and has no UTF-8 byte-order mark, or as
// UTF-16 or UTF-32 when it begins with their byte-order mark; written as UTF-8 and replaced atomically.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class TIniFile {
public:
    TIniFile() = default;
    // Loads the file at once; a missing file reads as empty. Only a regular file of at most
    // MaxFileSize bytes and MaxLines lines, readable and decodable as a whole, is read:
    // anything else (a FIFO, a device, a link to one, a larger file, a file that cannot be
    // read, a broken UTF-8, UTF-16 or UTF-32 text behind its mark) reads as empty, LoadError() names the file and the reason,
    // and UpdateFile refuses to replace it.
    explicit TIniFile(const QString &fileName);
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;
    // Far more than any calendar needs (a rule takes seven lines); it keeps the memory of a
    // file of millions of empty sections bounded. UpdateFile keeps to both limits, so that
    // every file it writes can be read again.
    static constexpr qsizetype MaxLines = 2000000;
    // Lines as the reader counts them: LF, CR LF and CR alone end one.
    static qsizetype LineCount(const QString &text);
    const QString &LoadError() const { return FLoadError; }
    // No file of that name (or no name) was there to read, so callers need not look again.
    bool Missing() const { return FMissing; }
    // The bytes of a file under the rules above; false when there are none (error says why,
    // or is empty for a missing file).
    static bool ReadFileBytes(const QString &fileName, QByteArray &bytes, QString &error);

    const QString &FileName() const { return FFileName; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // Decimal integers; anything else (also out of 32-bit range) gives def.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    // Any integer other than 0 is true.
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    // Decimal comma or point.
    double ReadFloat(const QString &section, const QString &key, double def) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);
    // Up to 15 significant digits with the decimal comma.
    void WriteFloat(const QString &section, const QString &key, double value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const;  // the keys, in file order
    void EraseSection(const QString &section);
    // Gives back the room the values of erased sections and replaced values held, once many
    // sections were erased; the text stays the same.
    void Squeeze();
    void DeleteKey(const QString &section, const QString &key);

    // Writes the whole file (creating its folder). On failure the old file stays as it was,
    // the result is false and ErrorString() says why. Lines end with LF; CR LF and CR alone
    // are read as line ends as well.
    bool UpdateFile();
    // The same text into another file (a copy kept when this one cannot be written), under
    // the same limits.
    bool UpdateFileAs(const QString &fileName);
    const QString &ErrorString() const { return FError; }

    // The text UpdateFile writes.
    QString ToText() const;
    void LoadFromText(const QString &text);

    static QString DecodeFileBytes(const QByteArray &bytes);
    // The same, false when a byte-order mark promises UTF-8, UTF-16 or UTF-32 and the rest
    // does not decode as that (text is then what could be read).
    static bool DecodeFileBytes(const QByteArray &bytes, QString &text);
    // What a text that DecodeFileBytes refused was meant to be: "UTF-8-Text" or
    // "UTF-16- oder UTF-32-Text", to follow "kein vollständiger ".
    static QString PromisedText(const QByteArray &bytes);

private:
    struct TLine {
        // The key's spelling in FKeys; -1 for a line kept verbatim (comment, blank,
        // unparsable). A file has a few dozen spellings, repeated on most of its lines.
        int Key = -1;
        int Value = 0;  // in FValues: the value, or the whole verbatim line
    };
    struct TSection {
        QString Name;
        QVector<TLine> Lines;
        // Lower-case key -> line, kept only once a section has more than LinearKeys lines
        // (Hashed): most have a handful, and a hash each would cost more than it saves.
        QHash<QString, int> Index;
        bool Hashed = false;
        // Erased sections keep their place until written again, so that erasing costs no
        // renumbering of the sections behind it.
        bool Erased = false;
    };
    static constexpr int LinearKeys = 16;

    const TSection *Find(const QString &section) const;
    TSection &FindOrAdd(const QString &section);
    // The section of that name (compared without case), erased ones too, or -1.
    int SectionIndex(QStringView name) const;
    void AddSection(const QString &name);
    void Reindex(TSection &s) const;
    // An erased section written to again, under the spelling of the writer.
    static void Revive(TSection &s, const QString &name);
    // The line of the key (compared without case), or -1.
    int KeyLine(const TSection &s, QStringView key) const;
    int KeyId(const QString &key);
    int ValueId(const QString &value);
    // A line's value gone: its slot, if its own, is free again.
    void ReleaseValue(int id);
    void ReleaseValues(const TSection &s);

    QString FFileName;
    QString FError;
    QString FLoadError;
    bool FMissing = true;
    QVector<TSection> FSections = QVector<TSection>(1);  // [0] holds the lines before the first section header
    // Hash of the lower-case name -> section: no lower-case copy of every name is kept.
    QMultiHash<size_t, int> FIndex;
    QStringList FKeys;
    QHash<QString, int> FKeyIds;
    // Values of up to ShortValue characters ("1", "257") have one slot shared by every line
    // that has them; a longer one has a slot of its own, reused once its line is gone.
    static constexpr int ShortValue = 8;
    QVector<QString> FValues = QVector<QString>(1);  // [0]: the empty text
    QHash<QString, int> FShortIds = {{QString(), 0}};
    QVector<int> FFreeValues;
    // The section found last: readers ask for several keys of one section in a row.
    mutable QString FLastName;
    mutable int FLastSection = -1;
};
