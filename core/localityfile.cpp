#include "core/localityfile.h"

#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/safefile.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <numeric>

#include <sys/stat.h>

namespace {

const QString FileBaseName = QStringLiteral("D-Orte.dat");

// Spaces and control characters at both ends go, as a line of a text file is trimmed.
QString TrimControls(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

// The field that starts at pos and runs to the next "," or the end; pos moves past the ",".
QString NextField(const QString &line, qsizetype &pos)
{
    if (pos > line.size())
        return QString();
    const qsizetype comma = line.indexOf(u',', pos);
    const qsizetype end = comma < 0 ? line.size() : comma;
    const QString field = line.mid(pos, end - pos);
    pos = comma < 0 ? line.size() + 1 : comma + 1;
    return field;
}

struct TParsed {
    QString Name;
    TPosData Pos;
    QByteArray Zone;
    int Line = 0;
};

struct TMessage {
    int Line;
    QString Text;
};

}  // namespace

bool IsZoneIdText(const QString &text)
{
    static const QRegularExpression id(QStringLiteral("^[A-Za-z][A-Za-z0-9_+-]*(/[A-Za-z0-9_+-]+){0,3}$"));
    return text.size() <= 64 && id.match(text).hasMatch();
}

bool ReadLocalityNumber(const QString &text, double &value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = TrimControls(text);
    if (!number.match(t).hasMatch())
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

QString FormatLocalityNumber(double value)
{
    QString s = QString::number(value, 'f', 3);
    if (s == QLatin1String("-0.000"))
        s = QStringLiteral("0.000");
    return s.rightJustified(5, u' ');
}

QString CollectedErrorText(const QStringList &errors, int shown)
{
    if (errors.size() <= shown)
        return errors.join(u'\n');
    QStringList lines = errors.mid(0, shown);
    lines << QStringLiteral("… und %1 weitere Fehler").arg(errors.size() - shown);
    return lines.join(u'\n');
}

QString UserLocalityFileName()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? QString() : config + QStringLiteral("/tarnevik/") + FileBaseName;
}

QString LocalityFileName()
{
    const QString own = UserLocalityFileName();
    if (!own.isEmpty() && QFile::exists(own))
        return own;
    return paths::DataFile(FileBaseName);
}

QByteArray ListedZoneOf(const QString &name)
{
    // Read once a run; an unchanged file is not read again.
    static TLocalityList own, shipped;
    for (auto [list, file] : {std::pair{&own, LocalityFileName()}, std::pair{&shipped, paths::DataFile(FileBaseName)}}) {
        if (file.isEmpty())
            continue;
        list->LoadData(file);
        const int i = list->IndexOf(name);
        if (i >= 0 && !list->Item(i).Zone.isEmpty())
            return list->Item(i).Zone;
    }
    return QByteArray();
}

TLocalityList::TLocalityList() : FCollator(new QCollator(QLocale(QLocale::German, QLocale::Germany)))
{
    FCollator->setCaseSensitivity(Qt::CaseInsensitive);
}

TLocalityList::~TLocalityList()
{
    delete FCollator;
}

int TLocalityList::Compare(const QString &a, const QString &b) const
{
    return FCollator->compare(a, b);
}

void TLocalityList::Clear()
{
    FLocations.clear();
    FLoadedStamp.clear();
}

int TLocalityList::Search(const QString &text) const
{
    // The lowest position whose first Length(text) characters do not sort below text.
    int lo = 0, hi = Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (Compare(FLocations[mid].Name.left(text.size()), text) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int TLocalityList::IndexOf(const QString &name) const
{
    const auto it = std::lower_bound(FLocations.cbegin(), FLocations.cend(), name,
                                     [this](const TLocation &l, const QString &n) { return Compare(l.Name, n) < 0; });
    return it != FLocations.cend() && Compare(it->Name, name) == 0 ? int(it - FLocations.cbegin()) : -1;
}

bool TLocalityList::Add(const QString &name, double latitude, double longitude, const QByteArray &zone)
{
    if (name.isEmpty())
        return false;
    const auto it = std::lower_bound(FLocations.begin(), FLocations.end(), name,
                                     [this](const TLocation &l, const QString &n) { return Compare(l.Name, n) < 0; });
    if (it != FLocations.end() && Compare(it->Name, name) == 0)
        return false;
    FLocations.insert(it, TLocation{name, TPosData{latitude, longitude}, zone});
    FLoadedStamp.clear();
    return true;
}

namespace {

// Reads the lines one by one; comments are kept, data lines parsed. Returns the places in
// file order and the coordinate errors with their line numbers.
class TLineReader {
public:
    void Take(QStringView raw)
    {
        ++FLine;
        // Longer than any place line can be: not kept, whatever it holds.
        if (raw.size() > TLocalityList::MaxLineLength) {
            Messages.push_back({FLine, QStringLiteral("Zeile %1 ist zu lang (mehr als %2 Zeichen).")
                                           .arg(FLine)
                                           .arg(TLocalityList::MaxLineLength)});
            return;
        }
        const QString line = TrimControls(raw.toString());
        if (line.isEmpty())
            return;
        if (line.startsWith(u';')) {
            Comment << line;
            return;
        }
        qsizetype pos = 0;
        const QString name = NextField(line, pos);
        if (name.isEmpty())
            return;
        NamesMet = true;
        TPosData p;
        const bool ok = ReadLocalityNumber(NextField(line, pos), p.Latitude)
            && ReadLocalityNumber(NextField(line, pos), p.Longitude) && std::abs(p.Latitude) <= 90
            && std::abs(p.Longitude) <= 180;
        if (!ok) {
            Messages.push_back({FLine, QStringLiteral("Fehlerhafte Koordinate: ") + name});
            return;
        }
        // Older lists end after the longitude or carry other text there ("Rom,41,9,12,5"
        // with decimal commas), which stays ignored; a zone is a field of its own form.
        const QString zone = TrimControls(NextField(line, pos));
        Places.push_back({name, p, IsZoneIdText(zone) ? zone.toLatin1() : QByteArray(), FLine});
    }

    QStringList Comment;
    QVector<TParsed> Places;
    QVector<TMessage> Messages;
    bool NamesMet = false;

private:
    int FLine = 0;
};

// Sorting once keeps a long file fast; the stable sort leaves the first of equal names
// first, so the later ones are the duplicates, reported at their own line. Messages come
// out in file order.
void SortUnique(const QCollator &collator, const TLineReader &reader, QVector<TLocation> &locations,
                QStringList &errors)
{
    QVector<QCollatorSortKey> keys;
    keys.reserve(reader.Places.size());
    for (const TParsed &p : reader.Places)
        keys.push_back(collator.sortKey(p.Name));
    QVector<int> order(reader.Places.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[a].compare(keys[b]) < 0; });

    locations.clear();
    locations.reserve(order.size());
    QVector<TMessage> messages = reader.Messages;
    int last = -1;
    for (int i : order) {
        const TParsed &p = reader.Places[i];
        if (last >= 0 && keys[last].compare(keys[i]) == 0) {
            messages.push_back({p.Line, QStringLiteral("Doppelter Ort: ") + p.Name});
            continue;
        }
        locations.push_back(TLocation{p.Name, p.Pos, p.Zone});
        last = i;
    }
    std::stable_sort(messages.begin(), messages.end(), [](const TMessage &a, const TMessage &b) { return a.Line < b.Line; });
    errors.clear();
    for (const TMessage &m : messages)
        errors << m.Text;
}

}  // namespace

namespace {

// Device, inode, size and both change times: a file rewritten in place or replaced differs.
QByteArray FileStamp(const QString &fileName)
{
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QByteArray();
    const qint64 parts[] = {qint64(st.st_dev),          qint64(st.st_ino),          qint64(st.st_size),
                            qint64(st.st_mtim.tv_sec),  qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_sec),
                            qint64(st.st_ctim.tv_nsec)};
    return QFile::encodeName(fileName) + '\0' + QByteArray(reinterpret_cast<const char *>(parts), sizeof parts);
}

// Lines as a text file has them: LF, CR LF or CR alone.
template <typename F>
void ForEachLine(const QString &text, F take)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\n' || text[i] == u'\r') {
            if (i == text.size() && start == i)
                break;  // after the last line break
            take(QStringView(text).mid(start, i - start));
            if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
}

}  // namespace

TLocalityLoadResult TLocalityList::LoadData(const QString &fileName)
{
    const QByteArray stamp = FileStamp(fileName);
    if (!stamp.isEmpty() && stamp == FLoadedStamp)
        return FLoadedResult;
    FLoadedStamp.clear();
    TLocalityLoadResult result;
    QByteArray bytes;
    QString error, reason;
    const files::TReadResult read = files::ReadRegularFile(fileName, MaxFileSize, bytes, error, &reason);
    if (read == files::rrMissing)
        return result;
    result.FileFound = true;
    FDataName = fileName;
    if (read == files::rrFailed) {
        result.ReadError = true;
        result.ErrorText = reason;
        FLocations.clear();
        FComment.clear();
        return result;
    }
    QString text;
    if (!TIniFile::DecodeFileBytes(bytes, text)) {
        // Not the text its mark promises: nothing of it is taken for places.
        result.ReadError = true;
        result.ErrorText = QStringLiteral("Sie ist kein vollständiger %1.").arg(TIniFile::PromisedText(bytes));
        FLocations.clear();
        FComment.clear();
        return result;
    }
    bytes = QByteArray();
    TLineReader reader;
    ForEachLine(text, [&reader](QStringView line) { reader.Take(line); });
    FComment = reader.Comment;
    SortUnique(*FCollator, reader, FLocations, result.Errors);
    result.NamesMet = reader.NamesMet;
    FLoadedStamp = stamp;
    FLoadedResult = result;
    return result;
}

TLocalityLoadResult TLocalityList::LoadFromText(const QString &text)
{
    FLoadedStamp.clear();
    TLineReader reader;
    ForEachLine(text, [&reader](QStringView line) { reader.Take(line); });
    TLocalityLoadResult result;
    result.FileFound = true;
    FComment = reader.Comment;
    SortUnique(*FCollator, reader, FLocations, result.Errors);
    result.NamesMet = reader.NamesMet;
    return result;
}

QString TLocalityList::ToText() const
{
    QString text;
    for (const QString &c : FComment)
        text += c + u'\n';
    for (const TLocation &l : FLocations) {
        text += l.Name + u',' + FormatLocalityNumber(l.Pos.Latitude) + u',' + FormatLocalityNumber(l.Pos.Longitude);
        if (!l.Zone.isEmpty())
            text += u',' + QString::fromLatin1(l.Zone);
        text += u'\n';
    }
    return text;
}

bool TLocalityList::SaveData(const QString &fileName, QString *errorText) const
{
    QString error;
    if (files::WriteWholeFile(fileName, ToText().toUtf8(), error))
        return true;
    if (errorText)
        *errorText = error;
    return false;
}
