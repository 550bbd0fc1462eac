// The place list file and the dialog that picks a place from it.

#include "dialogs/localitydialog.h"
#include "core/localityfile.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

QStringList Names(const TLocalityList &list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.Item(i).Name;
    return names;
}

// Types text key by key, umlauts included.
void Type(QWidget *w, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

QString Shipped()
{
    return QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/D-Orte.dat");
}

}  // namespace

class TestLocality : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readerLines_data();
    void readerLines();
    void readerZones_data();
    void readerZones();
    void commentsAndEmptyNames();
    void missingFile();
    void germanOrderAndUmlauts();
    void windows1252Line();
    void writerFormat();
    void prefixSearch_data();
    void prefixSearch();
    void shippedFile();
    void shippedFileMatchesGenerator();
    void lookupPrefersUsersCopy();
    void errorTextCapped_data();
    void errorTextCapped();
    void dialogShowsOneErrorBox();
    void dialogMissingFile();
    void dialogUnreadableFile();
    void dialogReload();
    void dialogTypingSelects_data();
    void dialogTypingSelects();
    void dialogClickAndOk();
    void dialogShowsAndGivesTheZone();
    void dialogCancelAndNoSelection();

private:
    // Answers the next modal boxes with OK and collects their texts.
    QStringList FBoxes;
    void AnswerBoxes();
    QTemporaryDir FConfig;
};

void TestLocality::initTestCase()
{
    QVERIFY(FConfig.isValid());
    qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
}

void TestLocality::AnswerBoxes()
{
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            FBoxes << box->windowTitle() + u'|' + box->text();
            box->done(QMessageBox::Ok);
        }
        if (QApplication::activeModalWidget() == nullptr && !FBoxes.isEmpty())
            timer->deleteLater();
    });
    timer->start(5);
}

void TestLocality::readerLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<double>>("positions");  // latitude, longitude per name
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<bool>("namesMet");

    QTest::addRow("Berlin") << QByteArray("Berlin,52.517,13.400\n") << QStringList{"Berlin"}
                            << QList<double>{52.517, 13.4} << QStringList{} << true;
    QTest::addRow("longitude missing") << QByteArray("Hamburg,53.55\n") << QStringList{} << QList<double>{}
                                       << QStringList{"Fehlerhafte Koordinate: Hamburg"} << true;
    QTest::addRow("no comma at all") << QByteArray("Hamburg\n") << QStringList{} << QList<double>{}
                                     << QStringList{"Fehlerhafte Koordinate: Hamburg"} << true;
    QTest::addRow("text after the longitude ignored")
        << QByteArray("K\xc3\xb6ln,50,9.6,7.0\n") << QStringList{QString::fromUtf8("Köln")} << QList<double>{50, 9.6}
        << QStringList{} << true;
    QTest::addRow("later duplicate refused") << QByteArray("Bonn,50.73,7.1\nBerlin,52.5,13.4\nBONN,1,2\n")
                                             << QStringList{"Berlin", "Bonn"} << QList<double>{52.5, 13.4, 50.73, 7.1}
                                             << QStringList{"Doppelter Ort: BONN"} << true;
    QTest::addRow("bad line before, duplicate counts the good one")
        << QByteArray("Bonn,x,7\nbonn,50.73,7.1\nBonn,1,2\n") << QStringList{"bonn"} << QList<double>{50.73, 7.1}
        << QStringList{"Fehlerhafte Koordinate: Bonn", "Doppelter Ort: Bonn"} << true;
    QTest::addRow("leading spaces, padded numbers, CRLF")
        << QByteArray("  Ulm, 48.400,  9.983  \r\nBad Ems,50.336, 7.715\r\n") << QStringList{"Bad Ems", "Ulm"}
        << QList<double>{50.336, 7.715, 48.4, 9.983} << QStringList{} << true;
    QTest::addRow("south and west negative") << QByteArray("Lima (PE),-12.043,-77.028\n") << QStringList{"Lima (PE)"}
                                             << QList<double>{-12.043, -77.028} << QStringList{} << true;
    QTest::addRow("number with junk") << QByteArray("A,50.1x,8\nB,50,8,\nC,,8\nD,5e1,8\n")
                                      << QStringList{"B", "D"} << QList<double>{50, 8, 50, 8}
                                      << QStringList{"Fehlerhafte Koordinate: A", "Fehlerhafte Koordinate: C"} << true;
    QTest::addRow("decimal comma is a field separator") << QByteArray("Rom,41,9,12,5\n") << QStringList{"Rom"}
                                                        << QList<double>{41, 9} << QStringList{} << true;
    QTest::addRow("outside the globe") << QByteArray("Nord,91,0\nOst,0,180.5\nPol,90,-180\n") << QStringList{"Pol"}
                                       << QList<double>{90, -180}
                                       << QStringList{"Fehlerhafte Koordinate: Nord", "Fehlerhafte Koordinate: Ost"} << true;
    QTest::addRow("all rejected still met names") << QByteArray("X,nan,1\nY,1,inf\n") << QStringList{}
                                                  << QList<double>{}
                                                  << QStringList{"Fehlerhafte Koordinate: X", "Fehlerhafte Koordinate: Y"}
                                                  << true;
    QTest::addRow("binary junk") << QByteArray("\x00\x01\xff\xfe,\x80\x81\n\x1b[2J\n", 14) << QStringList{}
                                 << QList<double>{}
                                 << QStringList{QString::fromUtf8("Fehlerhafte Koordinate: ÿþ"), "Fehlerhafte Koordinate: [2J"}
                                 << true;
}

void TestLocality::readerLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, names);
    QFETCH(QList<double>, positions);
    QFETCH(QStringList, errors);
    QFETCH(bool, namesMet);
    QTemporaryDir dir;
    TLocalityList list;
    const TLocalityLoadResult r = list.LoadData(WriteFile(dir, "D-Orte.dat", text));
    QVERIFY(r.FileFound);
    QCOMPARE(r.Errors, errors);
    QCOMPARE(r.NamesMet, namesMet);
    QCOMPARE(Names(list), names);
    for (int i = 0; i < list.Count(); ++i) {
        QCOMPARE(list.Item(i).Pos.Latitude, positions[2 * i]);
        QCOMPARE(list.Item(i).Pos.Longitude, positions[2 * i + 1]);
    }
}

void TestLocality::readerZones_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("zone");     // as read
    QTest::addColumn<QString>("written");     // the line ToText writes back
    QTest::addRow("zone") << QByteArray("Tokio (Japan),35.69,139.692,Asia/Tokyo\n") << QByteArray("Asia/Tokyo")
                          << "Tokio (Japan),35.690,139.692,Asia/Tokyo\n";
    QTest::addRow("three parts, spaces") << QByteArray("BA, -34.6, -58.38 , America/Argentina/Buenos_Aires \n")
                                         << QByteArray("America/Argentina/Buenos_Aires")
                                         << "BA,-34.600,-58.380,America/Argentina/Buenos_Aires\n";
    QTest::addRow("older list without zone") << QByteArray("Kiel,54.32,10.13\n") << QByteArray() << "Kiel,54.320,10.130\n";
    QTest::addRow("number after the longitude is no zone") << QByteArray("Rom,41,9,12,5\n") << QByteArray()
                                                           << "Rom,41.000,9.000\n";
    QTest::addRow("path-like junk is no zone") << QByteArray("X,1,2,../../etc/passwd\n") << QByteArray() << "X,1.000,2.000\n";
    QTest::addRow("field after the zone ignored") << QByteArray("Y,1,2,Etc/GMT+5,mehr\n") << QByteArray("Etc/GMT+5")
                                                  << "Y,1.000,2.000,Etc/GMT+5\n";
}

// The zone field of newer lists; older lists and other text after the longitude read as before.
void TestLocality::readerZones()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, zone);
    QFETCH(QString, written);
    TLocalityList list;
    const TLocalityLoadResult r = list.LoadFromText(QString::fromUtf8(line));
    QCOMPARE(r.Errors, QStringList{});
    QCOMPARE(list.Count(), 1);
    QCOMPARE(list.Item(0).Zone, zone);
    QCOMPARE(list.ToText(), written);
}

void TestLocality::commentsAndEmptyNames()
{
    QTemporaryDir dir;
    TLocalityList list;
    const TLocalityLoadResult r =
        list.LoadData(WriteFile(dir, "c.dat", "; Quelle: GeoNames\n\n   \n  ; zweite Zeile  \n,50.1,8.6\n"));
    QVERIFY(r.Errors.isEmpty());
    QVERIFY(!r.NamesMet);  // so the settings dialog does not show the list
    QCOMPARE(list.Count(), 0);
    QCOMPARE(list.Comment(), QStringList({"; Quelle: GeoNames", "; zweite Zeile"}));
}

void TestLocality::missingFile()
{
    QTemporaryDir dir;
    TLocalityList list;
    QVERIFY(list.Add("Bonn", 50.73, 7.1));
    const TLocalityLoadResult r = list.LoadData(dir.filePath("fehlt.dat"));
    QVERIFY(!r.FileFound);
    QVERIFY(!r.NamesMet);
    QCOMPARE(Names(list), QStringList{"Bonn"});  // the list keeps what it had
}

void TestLocality::germanOrderAndUmlauts()
{
    QTemporaryDir dir;
    TLocalityList list;
    const QString path =
        WriteFile(dir, "u.dat",
                  QString::fromUtf8("Zwickau,50.7,12.5\nÖhringen,49.2,9.5\nOberhausen,51.5,6.9\nGörlitz,51.155,14.989\n"
                                    "Gotha,50.9,10.7\nKöln,50.933,6.95\nKonstanz,47.7,9.2\nKoblenz,50.4,7.6\n"
                                    "Übach-Palenberg,50.9,6.1\nUlm,48.4,9.98\nabtsgmünd,48.9,10.0\nBaden-Baden,48.8,8.2\n"
                                    "Straße,1,1\nStrasse,2,2\nköln,3,3\n")
                      .toUtf8());
    const TLocalityLoadResult r = list.LoadData(path);
    // Umlauts beside their base letter, case ignored, ß not the same name as ss.
    QCOMPARE(Names(list), QString::fromUtf8("abtsgmünd Baden-Baden Görlitz Gotha Koblenz Köln Konstanz Oberhausen "
                                            "Öhringen Strasse Straße Übach-Palenberg Ulm Zwickau")
                              .split(u' '));
    QCOMPARE(r.Errors, QStringList{QString::fromUtf8("Doppelter Ort: köln")});
    // Written and read again, the names come back unchanged.
    QVERIFY(list.SaveData(dir.filePath("neu.dat")));
    TLocalityList again;
    again.LoadData(dir.filePath("neu.dat"));
    QCOMPARE(Names(again), Names(list));
    QCOMPARE(again.Item(again.IndexOf(QString::fromUtf8("KÖLN"))).Pos.Latitude, 50.933);
}

void TestLocality::windows1252Line()
{
    QTemporaryDir dir;
    TLocalityList list;
    // One line from an old editor among UTF-8 lines.
    list.LoadData(WriteFile(dir, "w.dat", "M\xc3\xbcnchen,48.137,11.575\nL\xfc" "beck,53.866,10.684\n"));
    QCOMPARE(Names(list), QString::fromUtf8("Lübeck München").split(u' '));
}

void TestLocality::writerFormat()
{
    TLocalityList list;
    list.LoadFromText("; Kopf\nLondon (GB),51.50853,-0.12574\nKiel,54.3213,10.1349\nNull,0.0004,-0.0004\nA,9,9\n");
    QCOMPARE(list.ToText(), QString("; Kopf\nA,9.000,9.000\nKiel,54.321,10.135\nLondon (GB),51.509,-0.126\n"
                                    "Null,0.000,0.000\n"));
    QCOMPARE(FormatLocalityNumber(-0.128), QString("-0.128"));
    QCOMPARE(FormatLocalityNumber(9), QString("9.000"));
    QTemporaryDir dir;
    QVERIFY(!list.SaveData(dir.filePath("kein/Ordner/x.dat")));
}

void TestLocality::prefixSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");  // into Frankfurt, Freiburg, Fulda; 3 is past the end
    QTest::addRow("fr") << "fr" << 0;
    QTest::addRow("fre") << "fre" << 1;
    QTest::addRow("fri") << "fri" << 2;
    QTest::addRow("a") << "a" << 0;
    QTest::addRow("g") << "g" << 3;
    QTest::addRow("empty") << "" << 0;
    QTest::addRow("FULDA") << "FULDA" << 2;
    QTest::addRow("Fuldatal") << "Fuldatal" << 3;
}

void TestLocality::prefixSearch()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    TLocalityList list;
    list.LoadFromText("Fulda,50.55,9.68\nFreiburg,47.99,7.85\nFrankfurt,50.11,8.68\n");
    QCOMPARE(list.Search(text), index);
}

void TestLocality::shippedFile()
{
    TLocalityList list;
    const TLocalityLoadResult r = list.LoadData(Shipped());
    QVERIFY(r.FileFound && r.NamesMet);
    QCOMPARE(r.Errors, QStringList{});
    QVERIFY(list.Count() > 2900);
    QVERIFY(list.Comment().join(u' ').contains("GeoNames"));
    QVERIFY(list.Comment().join(u' ').contains("CC BY 4.0"));
    QCOMPARE(list.Item(list.Search("Flen")).Name, QString("Flensburg"));
    for (const char *name : {"Köln", "Görlitz", "München", "Neustadt (RP)", "Halle (NW)", "Halle (Saale)",
                             "Tokio (Japan)", "Wien (Österreich)", "Essen (NW)", "Essen (NI)"})
        QVERIFY2(list.IndexOf(QString::fromUtf8(name)) >= 0, name);
    for (const char *name : {"Neustadt", "Halle", "Essen", "Munich (DE)", "Berlin (DE)", "Minsk (BY)", "Tokyo (JP)"})
        QVERIFY2(list.IndexOf(QString::fromUtf8(name)) < 0, name);
    // Every place has its zone; a two-letter code in brackets is a Bundesland, never a country.
    static const QRegularExpression stateCode(QStringLiteral(" \\([A-Z]{2}\\)$"));
    for (int i = 0; i < list.Count(); ++i) {
        const TLocation &l = list.Item(i);
        QVERIFY2(!l.Zone.isEmpty(), qPrintable(l.Name));
        if (stateCode.match(l.Name).hasMatch())
            QVERIFY2(l.Zone == "Europe/Berlin", qPrintable(l.Name));
    }
    for (const auto &[name, zone] : {std::pair{"Flensburg", "Europe/Berlin"}, {"Minsk (Belarus)", "Europe/Minsk"},
                                     {"Tokio (Japan)", "Asia/Tokyo"}, {"Mumbai (Indien)", "Asia/Kolkata"},
                                     {"New York City (Vereinigte Staaten)", "America/New_York"},
                                     {"Los Angeles (Vereinigte Staaten)", "America/Los_Angeles"},
                                     {"Sydney (Australien)", "Australia/Sydney"}}) {
        const int i = list.IndexOf(QString::fromUtf8(name));
        QVERIFY2(i >= 0, name);
        QCOMPARE(list.Item(i).Zone, QByteArray(zone));
    }
    const TLocation &flensburg = list.Item(list.IndexOf("Flensburg"));
    QCOMPARE(flensburg.Pos.Latitude, 54.784);
    QCOMPARE(flensburg.Pos.Longitude, 9.44);
    // The file is in the writer's own format: reading and writing gives it back unchanged.
    QFile f(Shipped());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(list.ToText(), QString::fromUtf8(f.readAll()));
}

void TestLocality::shippedFileMatchesGenerator()
{
    const QString data = qEnvironmentVariableIsSet("TARNEVIK_PLACES_DATA")
                             ? qEnvironmentVariable("TARNEVIK_PLACES_DATA")
                             : QStringLiteral(TARNEVIK_PLACES_DATA);
    if (data.isEmpty())
        QSKIP("no GeoNames extracts given (TARNEVIK_PLACES_DATA in CMake or the environment)");
    // Given, they must be there: a wrong path must not pass as a skip.
    QVERIFY2(QFileInfo::exists(data + "/de-places.tsv"), qPrintable(data + "/de-places.tsv is missing"));
    QTemporaryDir dir;
    QProcess p;
    // Debian's own Python: the script needs its python3-icu, which another Python on the PATH lacks.
    p.start(QFileInfo::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
            {TARNEVIK_SOURCE_DIR "/scripts/make-places.py", data, dir.filePath("D-Orte.dat")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QFile made(dir.filePath("D-Orte.dat")), shipped(Shipped());
    QVERIFY(made.open(QIODevice::ReadOnly) && shipped.open(QIODevice::ReadOnly));
    QVERIFY2(made.readAll() == shipped.readAll(), "resources/D-Orte.dat is not what scripts/make-places.py writes");
}

void TestLocality::lookupPrefersUsersCopy()
{
    const QString own = UserLocalityFileName();
    QCOMPARE(own, FConfig.path() + "/tarnevik/D-Orte.dat");
    QFile::remove(own);
    // The shipped list beside the executable (the build copies it there).
    QCOMPARE(LocalityFileName(), QCoreApplication::applicationDirPath() + "/D-Orte.dat");
    QVERIFY(QFileInfo::exists(LocalityFileName()));
    QVERIFY(QDir().mkpath(FConfig.path() + "/tarnevik"));
    QFile f(own);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Heimatdorf,50,10\n");
    f.close();
    QCOMPARE(LocalityFileName(), own);
    QFile::remove(own);
}

void TestLocality::errorTextCapped_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("lines");
    QTest::addRow("one") << 1 << "Fehlerhafte Koordinate: Ort1" << 1;
    QTest::addRow("ten") << 10 << "Fehlerhafte Koordinate: Ort10" << 10;
    QTest::addRow("eleven") << 11 << QString::fromUtf8("… und 1 weitere Fehler") << 11;
    QTest::addRow("ten thousand") << 10000 << QString::fromUtf8("… und 9990 weitere Fehler") << 11;
}

void TestLocality::errorTextCapped()
{
    QFETCH(int, count);
    QFETCH(QString, last);
    QFETCH(int, lines);
    QStringList errors;
    for (int i = 1; i <= count; ++i)
        errors << QString("Fehlerhafte Koordinate: Ort%1").arg(i);
    const QStringList shown = CollectedErrorText(errors).split(u'\n');
    QCOMPARE(shown.size(), lines);
    QCOMPARE(shown.first(), QString("Fehlerhafte Koordinate: Ort1"));
    QCOMPARE(shown.last(), last);
    if (count > 10)
        QCOMPARE(shown[9], QString("Fehlerhafte Koordinate: Ort10"));
}

void TestLocality::dialogShowsOneErrorBox()
{
    QTemporaryDir dir;
    QByteArray text = "Bonn,50.73,7.1\n";
    for (int i = 0; i < 5000; ++i)
        text += "Ort" + QByteArray::number(i) + ",x,1\n";
    text += "BONN,1,2\n";
    TLocalityDialog dlg;
    FBoxes.clear();
    AnswerBoxes();
    QVERIFY(dlg.LoadData(WriteFile(dir, "kaputt.dat", text)));
    QCOMPARE(FBoxes.size(), 1);
    const QStringList lines = FBoxes[0].split(u'\n');
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines[0], QString("Fehler|Fehlerhafte Koordinate: Ort0"));
    QCOMPARE(lines[9], QString("Fehlerhafte Koordinate: Ort9"));
    QCOMPARE(lines[10], QString::fromUtf8("… und 4991 weitere Fehler"));
    QCOMPARE(dlg.LocList().Count(), 1);
}

void TestLocality::dialogMissingFile()
{
    QTemporaryDir dir;
    TLocalityDialog dlg;
    FBoxes.clear();
    AnswerBoxes();
    QVERIFY(!dlg.LoadData(dir.filePath("D-Orte.dat")));
    QCOMPARE(FBoxes, QStringList{"Fehler|Datei nicht gefunden: " + dir.filePath("D-Orte.dat")});
}

void TestLocality::dialogUnreadableFile()
{
    // A folder where the file should be: it exists but does not read.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("D-Orte.dat"));
    TLocalityDialog dlg;
    FBoxes.clear();
    AnswerBoxes();
    QVERIFY(!dlg.LoadData(dir.filePath("D-Orte.dat")));
    QCOMPARE(FBoxes.size(), 1);
    QVERIFY2(FBoxes[0].startsWith("Fehler|Die Datei „" + dir.filePath("D-Orte.dat") + "“ konnte nicht gelesen werden"),
             qPrintable(FBoxes[0]));
    QCOMPARE(dlg.LocList().Count(), 0);
}

void TestLocality::dialogReload()
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "D-Orte.dat", "Fulda,50.55,9.68\n");
    TLocalityDialog dlg;
    QVERIFY(dlg.LoadData(path));
    WriteFile(dir, "D-Orte.dat", "Fulda,50.55,9.68\nFlensburg,54.784,9.44\n");
    QString name = "Flens";
    double lat = 0, lon = 0;
    QString before, after;
    QTimer::singleShot(0, this, [&] {
        before = dlg.LocList().Item(dlg.ItemIndex()).Name;
        QTest::mouseClick(dlg.findChild<QPushButton *>("bbReload"), Qt::LeftButton);
        after = dlg.ItemIndex() < 0 ? QString() : dlg.LocList().Item(dlg.ItemIndex()).Name;
        QTest::mouseClick(dlg.findChild<QPushButton *>("bbOK"), Qt::LeftButton);
    });
    QVERIFY(dlg.Execute("Verfügbare Orte", "Suchbegriff für Ort", name, lat, lon));
    // The typed text selects the first place after it, and after reloading the new one.
    QCOMPARE(before, QString("Fulda"));
    QCOMPARE(after, QString("Flensburg"));
    QCOMPARE(name, QString("Flensburg"));
}

void TestLocality::dialogTypingSelects_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("selected");  // empty: nothing
    QTest::addRow("Flen") << "Flen" << "Flensburg";
    QTest::addRow("Frankf") << "Frankf" << "Frankfurt (Oder)";
    QTest::addRow("Frankfurt a") << "Frankfurt a" << "Frankfurt am Main";
    QTest::addRow("koeln") << QString::fromUtf8("köln") << QString::fromUtf8("Köln");
    QTest::addRow("koel") << QString::fromUtf8("köl") << QString::fromUtf8("Kölleda");
    QTest::addRow("Goer") << QString::fromUtf8("Gör") << QString::fromUtf8("Görlitz");
    QTest::addRow("past the end") << QString::fromUtf8("Zzzz") << QString();
}

void TestLocality::dialogTypingSelects()
{
    QFETCH(QString, keys);
    QFETCH(QString, selected);
    TLocalityDialog dlg;
    QVERIFY(dlg.LoadData(Shipped()));
    auto *edit = dlg.findChild<QLineEdit *>("leName");
    auto *view = dlg.findChild<QListView *>("lbLocations");
    QString name;
    double lat = 0, lon = 0;
    bool result = true;
    QString typedSelects;
    int current = -2;
    QTimer::singleShot(0, this, [&] {
        Type(edit, keys);
        const int i = dlg.ItemIndex();
        typedSelects = i < 0 ? QString() : dlg.LocList().Item(i).Name;
        current = i < 0 ? -1 : view->currentIndex().row();
        QTest::keyClick(&dlg, Qt::Key_Return);
    });
    result = dlg.Execute("Verfügbare Orte", "Suchbegriff für Ort", name, lat, lon);
    QCOMPARE(typedSelects, selected);
    QCOMPARE(current, dlg.ItemIndex());
    QCOMPARE(result, !selected.isEmpty());
    QCOMPARE(name, selected);
    QCOMPARE(dlg.windowTitle(), QString::fromUtf8("Verfügbare Orte"));
    QCOMPARE(dlg.findChild<QLabel *>("lbName")->text(), QString::fromUtf8("Suchbegriff für Ort"));
}

void TestLocality::dialogClickAndOk()
{
    QTemporaryDir dir;
    TLocalityDialog dlg;
    QVERIFY(dlg.LoadData(WriteFile(dir, "d.dat", "Fulda,50.55,9.68\nFreiburg,47.99,7.85\nFrankfurt,50.11,8.68\n")));
    QString name = "Fulda";
    double lat = 1, lon = 2;
    bool focus = false;
    int given = -2, clicked = -2;
    QString clickedText;
    QTimer::singleShot(0, this, [&] {
        auto *edit = dlg.findChild<QLineEdit *>("leName");
        focus = QTest::qWaitFor([edit] { return edit->hasFocus(); }, 3000);
        given = dlg.ItemIndex();
        auto *view = dlg.findChild<QListView *>("lbLocations");
        const QRect r = view->visualRect(view->model()->index(1, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        clickedText = edit->text();
        clicked = dlg.ItemIndex();
        QTest::mouseClick(dlg.findChild<QPushButton *>("bbOK"), Qt::LeftButton);
    });
    QVERIFY(dlg.Execute("Verfügbare Orte", "Suchbegriff für Ort", name, lat, lon));
    QVERIFY(focus);
    QCOMPARE(given, 2);  // the edit text given selects its place
    QCOMPARE(clickedText, QString("Freiburg"));
    QCOMPARE(clicked, 1);
    QCOMPARE(name, QString("Freiburg"));
    QCOMPARE(lat, 47.99);
    QCOMPARE(lon, 7.85);
}

// The chooser shows the zone of the selected place, also when the keys move, and hands it out.
void TestLocality::dialogShowsAndGivesTheZone()
{
    QTemporaryDir dir;
    TLocalityDialog dlg;
    QVERIFY(dlg.LoadData(WriteFile(dir, "z.dat", "Tokio (Japan),35.690,139.692,Asia/Tokyo\nKiel,54.32,10.13\n"
                                                  "Kairo (\xc3\x84gypten),30.063,31.250,Africa/Cairo\n")));
    QString name = "Tok";
    double lat = 0, lon = 0;
    QByteArray zone = "unverändert";
    QStringList shown;
    QTimer::singleShot(0, this, [&] {
        auto *label = dlg.findChild<QLabel *>("laZone");
        shown << label->text();
        auto *view = dlg.findChild<QListView *>("lbLocations");
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Up);
        shown << label->text();
        QTest::keyClick(view, Qt::Key_Up);
        shown << label->text();
        QTest::mouseClick(dlg.findChild<QPushButton *>("bbOK"), Qt::LeftButton);
    });
    QVERIFY(dlg.Execute("Verfügbare Orte", "Suchbegriff für Ort", name, lat, lon, &zone));
    QCOMPARE(shown, QStringList({"Zeitzone: Asia/Tokyo", "Zeitzone: unbekannt", "Zeitzone: Africa/Cairo"}));
    QCOMPARE(name, QString::fromUtf8("Kairo (Ägypten)"));
    QCOMPARE(zone, QByteArray("Africa/Cairo"));
}

void TestLocality::dialogCancelAndNoSelection()
{
    QTemporaryDir dir;
    TLocalityDialog dlg;
    QVERIFY(dlg.LoadData(WriteFile(dir, "d.dat", "Fulda,50.55,9.68\nFreiburg,47.99,7.85\n")));
    for (const char *button : {"bbCancel", "bbOK"}) {
        QString name = "Ganz woanders";  // sorts after every place: nothing selected
        double lat = 1, lon = 2;
        int selected = -2;
        QTimer::singleShot(0, this, [&] {
            selected = dlg.ItemIndex();
            QTest::mouseClick(dlg.findChild<QPushButton *>(button), Qt::LeftButton);
        });
        QVERIFY(!dlg.Execute("Verfügbare Orte", "Suchbegriff für Ort", name, lat, lon));
        QCOMPARE(selected, -1);
        QCOMPARE(name, QString("Ganz woanders"));
        QCOMPARE(lat, 1.0);
        QCOMPARE(lon, 2.0);
    }
    // Cancel with a place selected changes nothing either.
    QString name = "Fulda";
    double lat = 1, lon = 2;
    QTimer::singleShot(0, this, [&] { QTest::mouseClick(dlg.findChild<QPushButton *>("bbCancel"), Qt::LeftButton); });
    QVERIFY(!dlg.Execute("Verfügbare Orte", "Suchbegriff für Ort", name, lat, lon));
    QCOMPARE(lat, 1.0);
}

QTEST_MAIN(TestLocality)
#include "tst_locality.moc"
