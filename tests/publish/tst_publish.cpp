// The publishing settings, the settings dialog's page "Veröffentlichen", and the window's
// publisher against a real CalDAV server (Radicale on the loopback).

#include "../common/control.h"
#include "../common/modal.h"

#include "calendar/holidaycalendar.h"
#include "core/publishsettings.h"
#include "dialogs/settingsdialog.h"
#include "platform/inifile.h"
#include "publish/publisher.h"

#include <QCheckBox>
#include <QDate>
#include <QEventLoop>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString ShippedRules = QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini");

}  // namespace

class TestPublish : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // The publishing state goes to a folder of the test's own; no keyring answers.
        qputenv("HOME", FDir.path().toUtf8());
        qputenv("XDG_STATE_HOME", (FDir.path() + QStringLiteral("/state")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (FDir.path() + QStringLiteral("/config")).toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + FDir.path() + "/no-bus").toUtf8());
    }

    void settingsRead_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("url");
        QTest::addColumn<uint>("groups");
        QTest::addColumn<int>("back");
        QTest::addColumn<int>("ahead");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<bool>("subscriptions");
        const uint defaults = SetOf(hvHoliday) | SetOf(hvOther);
        QTest::newRow("none") << QString() << QString() << defaults << 1 << 5 << 30 << false;
        QTest::newRow("all") << "Url= https://k.example/a/ \nUser=anna\nGroups=30\nYearsBack=2\nYearsAhead=7\nTimeout=5\n"
                                "Subscriptions=1"
                             << "https://k.example/a/" << 30u << 2 << 7 << 5 << true;
        // Moon phases and unknown groups are never published; years and the wait stay sane.
        QTest::newRow("out of range") << "Url=https://k.example/a/\nGroups=-1\nYearsBack=99\nYearsAhead=-3\nTimeout=0"
                                      << "https://k.example/a/" << 30u << 10 << 0 << 1 << false;
        QTest::newRow("unreadable") << "Url=https://k.example/a/\nGroups=x\nYearsBack=zwei\nTimeout=1e3"
                                    << "https://k.example/a/" << defaults << 1 << 5 << 30 << false;
    }

    void settingsRead()
    {
        QFETCH(QString, section);
        QFETCH(QString, url);
        QFETCH(uint, groups);
        QFETCH(int, back);
        QFETCH(int, ahead);
        QFETCH(int, timeout);
        QFETCH(bool, subscriptions);
        TIniFile ini;
        ini.LoadFromText(section.isEmpty() ? QString() : QStringLiteral("[CalDAV]\n") + section);
        const TPublishSettings s = ReadPublishSettings(ini);
        QCOMPARE(s.Url, url);
        QCOMPARE(uint(s.Groups), groups);
        QCOMPARE(s.YearsBack, back);
        QCOMPARE(s.YearsAhead, ahead);
        QCOMPARE(s.Timeout, timeout);
        QCOMPARE(s.Subscriptions, subscriptions);
        // Written and read again, the settings stay; a user who never set them up gets no section.
        TIniFile out;
        WritePublishSettings(out, s);
        QCOMPARE(out.SectionExists(QStringLiteral("CalDAV")), !section.isEmpty());
        QVERIFY(ReadPublishSettings(out) == s);
        QVERIFY(!out.ToText().contains(QStringLiteral("Passw")));
    }

    void pageRefusesAddressWithPasswordAndHandsBackTheRest()
    {
        THolidayCalendar calendar(TPosInfo(), 2026, ShippedRules);
        TTarnevikSettingsDialog dlg;
        TSettings settings;
        settings.Publish.Url = QStringLiteral("https://kalender.example.org/k/");
        settings.Publish.User = QStringLiteral("anna");
        TBoxAnswerer answerer(QMessageBox::Ok);
        bool stayedOpen = false;
        auto when = WhenModal<TTarnevikSettingsDialog>([&](TTarnevikSettingsDialog *d) {
            Control<QTabWidget>(*d, "pcPages")->setCurrentIndex(2);
            auto *url = Control<QLineEdit>(*d, "edCalDavUrl");
            QCOMPARE(url->text(), settings.Publish.Url);
            QVERIFY(Control<QCheckBox>(*d, "cbPublishHolidays")->isChecked());
            QVERIFY(!Control<QCheckBox>(*d, "cbPublishPrivate")->isChecked());
            QVERIFY(!Control<QCheckBox>(*d, "cbPublishSubscriptions")->isChecked());
            url->setText(QStringLiteral("https://anna:geheim@kalender.example.org/k/"));
            Control<QPushButton>(*d, "OKBtn")->click();
            stayedOpen = d->isVisible();
            url->setText(QStringLiteral("https://kalender.example.org/neu/"));
            Control<QCheckBox>(*d, "cbPublishHolidays")->setChecked(false);
            Control<QCheckBox>(*d, "cbPublishPrivate")->setChecked(true);
            Control<QSpinBox>(*d, "edYearsAhead")->setValue(3);
            Control<QCheckBox>(*d, "cbPublishSubscriptions")->setChecked(true);
            Control<QPushButton>(*d, "OKBtn")->click();
        });
        QVERIFY(dlg.Execute(settings, calendar));
        QVERIFY(when.Ran());
        QVERIFY(stayedOpen);
        QCOMPARE(answerer.Texts.size(), 1);
        QVERIFY2(answerer.Texts[0].contains(QStringLiteral("Benutzernamen oder ein Passwort")), qPrintable(answerer.Texts[0]));
        QCOMPARE(settings.Publish.Url, QStringLiteral("https://kalender.example.org/neu/"));
        QCOMPARE(uint(settings.Publish.Groups), uint(SetOf(hvOther) | SetOf(hvPrivate)));
        QCOMPARE(settings.Publish.YearsAhead, 3);
        QCOMPARE(settings.Publish.YearsBack, 1);
        QVERIFY(settings.Publish.Subscriptions);
    }

    // The window asks once for the password where no keyring answers, publishes, and at close
    // brings what changed since to the server without asking again.
    void windowPublishesAndAtCloseOnlyWhatChanged()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const int port = probe.serverPort();
        probe.close();
        const QString dir = FDir.path() + QStringLiteral("/radicale");
        QVERIFY(QDir().mkpath(dir));
        QFile users(dir + QStringLiteral("/users"));
        QVERIFY(users.open(QIODevice::WriteOnly));
        users.write("anna:geheim\n");
        users.close();
        QFile config(dir + QStringLiteral("/config"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n[auth]\ntype = htpasswd\nhtpasswd_filename = %2/users\n"
                                    "htpasswd_encryption = plain\n[storage]\nfilesystem_folder = %2/data\n"
                                    "[logging]\nlevel = warning\n")
                         .arg(port)
                         .arg(dir)
                         .toUtf8());
        config.close();
        QProcess server;
        server.start(QStringLiteral("radicale"), {QStringLiteral("--config"), config.fileName()});
        QVERIFY(server.waitForStarted());
        const QString url = QStringLiteral("http://127.0.0.1:%1/anna/kalender/").arg(port);
        QNetworkAccessManager network;
        int created = 0;
        for (int attempt = 0; attempt < 100 && created != 201; ++attempt) {
            QNetworkRequest r{QUrl(url)};
            r.setRawHeader("Authorization", "Basic " + QByteArray("anna:geheim").toBase64());
            QNetworkReply *reply = network.sendCustomRequest(r, "MKCALENDAR");
            QEventLoop loop;
            connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            created = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply->deleteLater();
            if (created != 201)
                QTest::qWait(100);
        }
        QCOMPARE(created, 201);

        THolidayCalendar calendar(TPosInfo(), QDate::currentDate().year(), ShippedRules);
        TPublishSettings settings;
        settings.Url = url;
        settings.User = QStringLiteral("anna");
        settings.Groups = SetOf(hvHoliday);
        settings.YearsBack = 0;
        settings.YearsAhead = 0;
        TPublisher publisher(&calendar);
        QStringList asked;
        publisher.SetPasswordQuery([&](const QString &why) {
            asked << why;
            return QStringLiteral("geheim");
        });
        publisher.SetSettings(settings, false);
        // Nothing changed since the start: closing sends nothing.
        publisher.PublishAndWait(20000);
        QVERIFY(publisher.LastResult().isEmpty());

        QSignalSpy finished(&publisher, &TPublisher::finished);
        publisher.PublishNow(settings, calendar);
        QVERIFY(finished.wait(60000));
        const TPublishResult first = finished.takeFirst().at(0).value<TPublishResult>();
        QVERIFY2(first.Ok, qPrintable(first.Error));
        QVERIFY(first.Created > 5);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains(QStringLiteral("Schlüsselbund")), qPrintable(asked[0]));

        // A shipped holiday renamed keeps its resource, which changes in place.
        int rule = -1;
        for (int i = 0; i < calendar.Holidays().size() && rule < 0; ++i)
            if (calendar.Holiday(i).Name == QStringLiteral("Neujahr"))
                rule = i;
        QVERIFY(rule >= 0);
        THoliday h = calendar.Holiday(rule);
        h.Name = QStringLiteral("Neujahrstag");
        calendar.SetHoliday(rule, h);
        calendar.Update();
        publisher.Changed();
        publisher.PublishAndWait(60000);
        QCOMPARE(publisher.LastResult(), QStringLiteral("0 neu, 1 geändert, 0 entfernt"));
        QCOMPARE(asked.size(), 1);
        server.kill();
        server.waitForFinished();
    }
};

QTEST_MAIN(TestPublish)
#include "tst_publish.moc"
