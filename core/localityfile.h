#pragma once

// The place list file "D-Orte.dat": comment lines beginning with ";", data lines
// "name,latitude,longitude[,zone]" (degrees, north and east positive, "." as decimal
// separator; zone the place's IANA time zone id, missing in lists of older versions, and
// text after the longitude that is no zone id is ignored as before).
// Qt Core only, so the command-line tool and the fuzz target can read it too.

#include <QString>
#include <QStringList>
#include <QVector>

class QCollator;

// One place's position in degrees, north and east positive.
struct TPosData {
    double Latitude = 0;
    double Longitude = 0;
};

struct TLocation {
    QString Name;
    TPosData Pos;
    QByteArray Zone;  // IANA id ("Europe/Berlin"); empty when the list does not know it
};

// Result of reading a file.
struct TLocalityLoadResult {
    bool FileFound = false;   // false: the file does not exist; nothing was changed
    bool ReadError = false;   // the file exists but could not be opened or read completely
    QString ErrorText;        // why, when ReadError
    bool NamesMet = false;    // at least one line with a name was met (also when all were rejected)
    QStringList Errors;       // "Fehlerhafte Koordinate: …", "Doppelter Ort: …", in file order
};

// The sorted place list with the file's comments. Names are compared as a German user
// expects (umlauts beside their base letter), ignoring case: "bonn" and "Bonn" are one name.
class TLocalityList {
public:
    TLocalityList();
    ~TLocalityList();
    TLocalityList(const TLocalityList &) = delete;
    TLocalityList &operator=(const TLocalityList &) = delete;

    // Reads the file. A missing file leaves the list as it was; otherwise the list holds what
    // could be read. Text is UTF-8, or Windows-1252 line by line where it is not, or UTF-16
    // or UTF-32 after their byte-order mark. Only a regular file of at most MaxFileSize bytes
    // is read (a FIFO would block, a huge file fill the memory); a line longer than
    // MaxLineLength is a bad line. The same file unchanged since the last call is not read
    // again: the list and the result of that call stand.
    TLocalityLoadResult LoadData(const QString &fileName);
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
    static constexpr qsizetype MaxLineLength = 4096;
    // The same from text already in memory (the list is always replaced).
    TLocalityLoadResult LoadFromText(const QString &text);
    // Writes every comment line, then one line per place in list order; false when the file
    // could not be written (the old file stays as it was; errorText says why).
    bool SaveData(const QString &fileName, QString *errorText = nullptr) const;
    QString ToText() const;

    // Adds a place; false when the name (ignoring case) is already present or empty.
    bool Add(const QString &name, double latitude, double longitude, const QByteArray &zone = QByteArray());
    void Clear();

    int Count() const { return int(FLocations.size()); }
    const TLocation &Item(int index) const { return FLocations[index]; }
    const QStringList &Comment() const { return FComment; }
    const QString &DataName() const { return FDataName; }

    // Position of the first name that begins with text (ignoring case); where none does, the
    // position text would be inserted at, which may be Count() (no item).
    int Search(const QString &text) const;
    // Index of the name, ignoring case; -1 when absent.
    int IndexOf(const QString &name) const;

    // The comparison the list is sorted by: < 0, 0, > 0.
    int Compare(const QString &a, const QString &b) const;

private:
    QCollator *FCollator;
    QVector<TLocation> FLocations;
    QStringList FComment;
    QString FDataName;
    // What the last LoadData read: the file's identity and its result. Empty when the list
    // was changed since.
    QByteArray FLoadedStamp;
    TLocalityLoadResult FLoadedResult;
};

// The form of an IANA zone id ("America/Argentina/Buenos_Aires", "Etc/GMT+5"); whether this
// system knows the zone is not asked.
bool IsZoneIdText(const QString &text);

// One data line: text of a number as the reader takes it; false when it does not read.
bool ReadLocalityNumber(const QString &text, double &value);
// A number as the writer puts it: three decimals, at least five characters, padded left.
QString FormatLocalityNumber(double value);

// All messages of one load in one box: the first ten, then "… und N weitere Fehler".
QString CollectedErrorText(const QStringList &errors, int shown = 10);

// The place list the program uses: the user's own copy in the configuration folder
// (~/.config/tarnevik/D-Orte.dat) when it exists, else the shipped one (beside the
// executable, then the installed data folder).
QString LocalityFileName();
// The user's own copy, whether or not it exists.
QString UserLocalityFileName();

// The zone the program's place list gives the named place: the user's own list first, then,
// where that has no zone for it, the shipped one. Empty when neither knows it.
QByteArray ListedZoneOf(const QString &name);
