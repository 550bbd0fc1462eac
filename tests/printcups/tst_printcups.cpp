// The print preview on a real CUPS server: the test starts a cupsd of its own under a
// temporary folder (own configuration, spool, cache, log and socket; CUPS_SERVER points at
// it), adds queues whose device is a file and whose driver passes PDF through, and prints.
// Where cupsd cannot start, the tests are skipped with the reason.

#include "../printpreview/previewfixture.h"

#include "platform/inifile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QButtonGroup>
#include <QAbstractButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// A queue's driver: PDF in, PDF out (CUPS' pdftopdf, then straight to the file device).
QString Ppd(const QString &defaultSize)
{
    return QStringLiteral(R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TARNPDF.PPD"
*Manufacturer: "Tarnevik"
*Product: "(Tarnevik PDF)"
*ModelName: "Tarnevik PDF file"
*ShortNickName: "Tarnevik PDF file"
*NickName: "Tarnevik PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: %1
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: %1
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: %1
*ImageableArea A4/A4: "14.17 14.17 581.1 827.7"
*ImageableArea Letter/US Letter: "14.17 14.17 597.8 777.8"
*DefaultPaperDimension: %1
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
)ppd")
        .arg(defaultSize);
}

bool WriteFile(const QString &name, const QString &text)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// Runs a CUPS command line tool against our server; its output, or an empty text on failure.
bool RunTool(const QString &program, const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The cupsd of this test and its two queues: "tarnevik-a4" (A4, the default destination) and
// "tarnevik-letter" (Letter).
class TCupsServer {
public:
    ~TCupsServer() { Stop(); }

    // Empty on success, else why the server is not usable.
    QString Start()
    {
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/usr/local/sbin"});
        if (cupsd.isEmpty())
            return QStringLiteral("cupsd is not installed");
        for (const char *tool : {"lpadmin", "lpstat", "pdfinfo"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool), {"/usr/sbin", "/usr/bin"}).isEmpty())
                return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
        if (!FDir.isValid())
            return QStringLiteral("no temporary folder");
        const QString base = FDir.path();
        // Filters run as the server's user and must reach the spool below this folder.
        QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                        | QFileDevice::ExeOther);
        for (const char *sub : {"root", "spool", "spool/tmp", "cache", "state", "log", "out", "run"})
            QDir(base).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(base + QStringLiteral("/out"), QFileDevice::Permissions(0x7777));

        // As root the jobs run as the printing system's user; otherwise as ourselves.
        QString user, group, systemGroup;
        if (::geteuid() == 0) {
            const bool lp = ::getpwnam("lp") && ::getgrnam("lp");
            user = lp ? QStringLiteral("lp") : QStringLiteral("nobody");
            group = lp ? QStringLiteral("lp") : QStringLiteral("nogroup");
            systemGroup = QStringLiteral("root");
        } else {
            const passwd *pw = ::getpwuid(::geteuid());
            const struct group *gr = ::getgrgid(::getegid());
            if (!pw || !gr)
                return QStringLiteral("the current user has no name");
            user = QString::fromLocal8Bit(pw->pw_name);
            group = systemGroup = QString::fromLocal8Bit(gr->gr_name);
        }
        FSocket = base + QStringLiteral("/run/cups.sock");
        FOut = base + QStringLiteral("/out");
        FLog = base + QStringLiteral("/log/error_log");
        const QString files = QStringLiteral(
                                  "User %1\nGroup %2\nSystemGroup %3\nFileDevice Yes\nServerRoot %4/root\n"
                                  "RequestRoot %4/spool\nTempDir %4/spool/tmp\nCacheDir %4/cache\nStateDir %4/state\n"
                                  "ErrorLog %4/log/error_log\nAccessLog %4/log/access_log\nPageLog %4/log/page_log\n"
                                  "Printcap %4/printcap\n")
                                  .arg(user, group, systemGroup, base);
        const QString conf = QStringLiteral(
                                 "LogLevel debug\nListen %1\nBrowsing No\nDefaultAuthType None\nWebInterface No\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                 .arg(FSocket);
        if (!WriteFile(base + QStringLiteral("/cups-files.conf"), files) || !WriteFile(base + QStringLiteral("/cupsd.conf"), conf)
            || !WriteFile(base + QStringLiteral("/a4.ppd"), Ppd(QStringLiteral("A4")))
            || !WriteFile(base + QStringLiteral("/letter.ppd"), Ppd(QStringLiteral("Letter"))))
            return QStringLiteral("cannot write the server's configuration");

        qputenv("CUPS_SERVER", FSocket.toLocal8Bit());
        FServer.setProcessChannelMode(QProcess::MergedChannels);
        FServer.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), base + QStringLiteral("/cupsd.conf"),
                              QStringLiteral("-s"), base + QStringLiteral("/cups-files.conf")});
        if (!FServer.waitForStarted(10000))
            return QStringLiteral("cupsd does not start: ") + FServer.errorString();
        QString out;
        bool running = false;
        for (int i = 0; i < 100 && !running; ++i) {
            if (FServer.state() != QProcess::Running)
                return QStringLiteral("cupsd ended at once: ") + QString::fromLocal8Bit(FServer.readAll()) + LogTail();
            running = QFileInfo::exists(FSocket) && RunTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &out)
                && out.contains(QLatin1String("is running"));
            if (!running)
                QThread::msleep(100);
        }
        if (!running)
            return QStringLiteral("cupsd does not answer on its socket") + LogTail();
        for (const auto &[queue, ppd] : {std::pair{QStringLiteral("tarnevik-a4"), QStringLiteral("a4.ppd")},
                                         std::pair{QStringLiteral("tarnevik-letter"), QStringLiteral("letter.ppd")}}) {
            if (!RunTool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-v"),
                                                     QStringLiteral("file:%1/%2.pdf").arg(FOut, queue), QStringLiteral("-P"),
                                                     base + u'/' + ppd, QStringLiteral("-E")},
                         &out))
                return QStringLiteral("lpadmin cannot add %1: %2").arg(queue, out) + LogTail();
        }
        if (!RunTool(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("tarnevik-a4")}, &out))
            return QStringLiteral("lpadmin cannot set the default: ") + out;
        return QString();
    }

    void Stop()
    {
        if (FServer.state() != QProcess::NotRunning) {
            FServer.terminate();
            if (!FServer.waitForFinished(10000)) {
                FServer.kill();
                FServer.waitForFinished();
            }
        }
    }

    // The file a queue writes its jobs to.
    QString OutFile(const QString &queue) const { return QStringLiteral("%1/%2.pdf").arg(FOut, queue); }

    int CompletedJobs(const QString &queue) const
    {
        QString out;
        RunTool(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), queue}, &out);
        return int(out.split(u'\n', Qt::SkipEmptyParts).size());
    }

    // Waits until the queue has completed `jobs` jobs; false after 60 s.
    bool WaitForJobs(const QString &queue, int jobs) const
    {
        for (int i = 0; i < 600; ++i) {
            if (CompletedJobs(queue) >= jobs)
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    QString Log() const
    {
        QFile f(FLog);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QString LogTail() const
    {
        const QStringList lines = Log().split(u'\n');
        return QStringLiteral("\n") + lines.mid(std::max<qsizetype>(0, lines.size() - 15)).join(u'\n');
    }

private:
    QTemporaryDir FDir;
    QProcess FServer;
    QString FSocket, FOut, FLog;
};

// An INI file whose stored printer is the given one.
bool WriteStoredPrinter(const QString &ini, const char *printer)
{
    TIniFile file(ini);
    file.WriteString("Printer", "Name", printer);
    return file.UpdateFile();
}

}  // namespace

class TestPrintCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void printArrivesAsPdf_data();
    void printArrivesAsPdf();
    void vanishedPrinterName();
    void letterPaper();
    void choosePrinter();
    void printerDialogOffersPaperAndProperties();

private:
    std::unique_ptr<TCupsServer> FCups;
    QString FSkip;
    std::unique_ptr<THolidayCalendar> FCalendar;
    QTemporaryDir FHome;
};

void TestPrintCups::initTestCase()
{
    // No lpoptions or client.conf of the real user may pick another server or default.
    qputenv("HOME", FHome.path().toLocal8Bit());
    FCups = std::make_unique<TCupsServer>();
    FSkip = FCups->Start();
    FCalendar = MakeCalendar(2027);
}

void TestPrintCups::cleanupTestCase()
{
    FCups.reset();
}

void TestPrintCups::printArrivesAsPdf_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("pages");
    QTest::addRow("12 Monate pro Seite") << 0 << 1;
    QTest::addRow("2 Monate pro Seite") << 2 << 6;
    QTest::addRow("1 Monat pro Seite") << 3 << 12;
}

// "Drucken" sends one job titled "Jahreskalender 2027" with all pages of the layout.
void TestPrintCups::printArrivesAsPdf()
{
    if (!FSkip.isEmpty())
        QSKIP(qPrintable(FSkip));
    QFETCH(int, layout);
    QFETCH(int, pages);
    const QString queue = QStringLiteral("tarnevik-a4");
    const int before = FCups->CompletedJobs(queue);
    QFile::remove(FCups->OutFile(queue));
    TPrintPreviewDialog dialog;
    InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
        QCOMPARE(d.PrinterName(), queue);
        QCOMPARE(d.StatusText(), QStringLiteral("Drucken auf: tarnevik-a4"));
        QVERIFY(Control<QPushButton>(d, "btnPrint")->isEnabled());
        Control<QButtonGroup>(d, "rgLayoutButtons")->button(layout)->click();
        QTest::mouseClick(Control<QPushButton>(d, "btnPrint"), Qt::LeftButton);
    });
    QVERIFY2(FCups->WaitForJobs(queue, before + 1), qPrintable(FCups->LogTail()));
    QCOMPARE(PdfPages(FCups->OutFile(queue)), pages);
    // The job's title as the server got it.
    const QRegularExpression title(QStringLiteral("\\[Job (\\d+)\\] argv\\[3\\]=\"([^\"]*)\""));
    QString last;
    for (auto it = title.globalMatch(FCups->Log()); it.hasNext();)
        last = it.next().captured(2);
    QCOMPARE(last, QStringLiteral("Jahreskalender 2027"));
}

// A stored printer that is no longer installed: the default printer is chosen and stored.
void TestPrintCups::vanishedPrinterName()
{
    if (!FSkip.isEmpty())
        QSKIP(qPrintable(FSkip));
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("tarnevik.ini"));
    QVERIFY(WriteStoredPrinter(ini, "abgebaut"));
    {
        TPrintPreviewDialog dialog;
        LoadPreviewSettings(dialog, ini);
        QCOMPARE(dialog.PrinterName(), QStringLiteral("abgebaut"));
        InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
            QCOMPARE(d.PrinterName(), QStringLiteral("tarnevik-a4"));
            QVERIFY(!d.HasNoPrinter());
            QCOMPARE(d.StatusText(), QStringLiteral("Drucken auf: tarnevik-a4"));
        });
        QVERIFY(StorePreviewSettings(dialog, ini));
    }
    QCOMPARE(TIniFile(ini).ReadString("Printer", "Name", QString()), QStringLiteral("tarnevik-a4"));
}

// A printer whose default page is Letter: preview and PDF take its paper.
void TestPrintCups::letterPaper()
{
    if (!FSkip.isEmpty())
        QSKIP(qPrintable(FSkip));
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("tarnevik.ini"));
    QVERIFY(WriteStoredPrinter(ini, "tarnevik-letter"));
    TPrintPreviewDialog dialog;
    LoadPreviewSettings(dialog, ini);
    const QString pdf = dir.filePath(QStringLiteral("letter.pdf"));
    dialog.AskPdfFileName = [&](QWidget *, const QString &) { return pdf; };
    InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
        QCOMPARE(d.PrinterName(), QStringLiteral("tarnevik-letter"));
        // The printable area of Letter less its 5 mm edges, landscape.
        QVERIFY2(std::abs(d.PaperSize().X - 26.94) < 0.05 && std::abs(d.PaperSize().Y - 20.59) < 0.05,
                 qPrintable(QStringLiteral("%1 x %2").arg(d.PaperSize().X).arg(d.PaperSize().Y)));
        QTest::mouseClick(Control<QPushButton>(d, "btnPdf"), Qt::LeftButton);
    });
    QString size;
    QCOMPARE(PdfPages(pdf, &size), 1);
    QCOMPARE(size, QStringLiteral("792 x 612 pts (letter)"));
}

// The printer set-up dialog lists the server's printers; the one chosen there prints.
void TestPrintCups::choosePrinter()
{
    if (!FSkip.isEmpty())
        QSKIP(qPrintable(FSkip));
    TPrintPreviewDialog dialog;
    QStringList listed;
    const QString queue = QStringLiteral("tarnevik-letter");
    const int before = FCups->CompletedJobs(queue);
    InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
        const auto modal = WhenModal<QPrintDialog>([&](QPrintDialog *p) {
            if (auto *printers = p->findChild<QComboBox *>(QStringLiteral("printers"))) {
                for (int i = 0; i < printers->count(); ++i)
                    listed << printers->itemText(i);
                printers->setCurrentIndex(printers->findText(queue));
            }
            p->accept();
        });
        Control<QPushButton>(d, "btnPrinterSelect")->click();
        QVERIFY(modal.Ran());
        QCOMPARE(d.PrinterName(), queue);
        QCOMPARE(d.StatusText(), QStringLiteral("Drucken auf: tarnevik-letter"));
        QVERIFY(std::abs(d.PaperSize().X - 26.94) < 0.05);
        Control<QButtonGroup>(d, "rgLayoutButtons")->button(1)->click();
        QTest::mouseClick(Control<QPushButton>(d, "btnPrint"), Qt::LeftButton);
    });
    // The next opening keeps the chosen printer and its paper.
    InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
        QCOMPARE(d.PrinterName(), queue);
        QVERIFY(std::abs(d.PaperSize().X - 26.94) < 0.05);
    });
    QVERIFY2(listed.contains(QStringLiteral("tarnevik-a4")) && listed.contains(queue), qPrintable(listed.join(u',')));
    QVERIFY2(FCups->WaitForJobs(queue, before + 1), qPrintable(FCups->LogTail()));
    QCOMPARE(PdfPages(FCups->OutFile(queue)), 2);
}

QTEST_MAIN(TestPrintCups)
// The set-up dialog offers the paper and the printer's own properties (its paper sizes).
void TestPrintCups::printerDialogOffersPaperAndProperties()
{
    if (!FSkip.isEmpty())
        QSKIP(qPrintable(FSkip));
    TPrintPreviewDialog dialog;
    bool showsPageSize = false, propertiesEnabled = false, propertiesOpened = false;
    QStringList papers;
    InPreview(dialog, *FCalendar, 2027, [&](TPrintPreviewDialog &d) {
        const double before = d.PaperSize().X;
        const auto modal = WhenModal<QPrintDialog>([&](QPrintDialog *p) {
            showsPageSize = p->testOption(QAbstractPrintDialog::PrintShowPageSize);
            if (auto *printers = p->findChild<QComboBox *>(QStringLiteral("printers")))
                printers->setCurrentIndex(printers->findText(QStringLiteral("tarnevik-a4")));
            auto *properties = p->findChild<QPushButton *>(QStringLiteral("properties"));
            propertiesEnabled = properties && properties->isEnabled();
            if (propertiesEnabled) {
                // The properties' page: the paper sizes of the printer; A5 chosen.
                const auto inner = WhenModal<QDialog>([&](QDialog *props) {
                    if (props == p)
                        return;
                    propertiesOpened = true;
                    if (auto *size = props->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"))) {
                        for (int i = 0; i < size->count(); ++i)
                            papers << size->itemText(i);
                        const int letter = size->findText(QStringLiteral("Letter"), Qt::MatchContains);
                        if (letter >= 0)
                            size->setCurrentIndex(letter);
                    }
                    // As the user does: its OK button.
                    if (auto *box = props->findChild<QDialogButtonBox *>())
                        box->button(QDialogButtonBox::Ok)->click();
                    else
                        props->accept();
                });
                properties->click();
            }
            p->accept();
        });
        Control<QPushButton>(d, "btnPrinterSelect")->click();
        QVERIFY(modal.Ran());
        // The paper left alone stays (A4 landscape, less the 5 mm edges).
        QVERIFY2(std::abs(before - 28.71) < 0.05, qPrintable(QString::number(before)));
        QVERIFY2(std::abs(d.PaperSize().X - before) < 0.01, qPrintable(QString::number(d.PaperSize().X)));
    });
    QVERIFY(showsPageSize);
    QVERIFY(propertiesEnabled);
    QVERIFY(propertiesOpened);
    QVERIFY2(papers.contains(QStringLiteral("A4")) && papers.filter(QStringLiteral("Letter")).size() == 1,
             qPrintable(papers.join(u',')));
}

#include "tst_printcups.moc"
