// Subscriptions refreshed against a real HTTP server on 127.0.0.1 that the test runs itself
// (a QTcpServer, and a QSslServer with a certificate made for the test): first load, 304,
// changed content, 404, 5xx, a server that never answers, a body over the limit, not
// iCalendar, a certificate that does not verify, a redirect from https to http. Every failure
// keeps the last good copy and is told once.

#include "calendar/rulefile.h"
#include "core/subscriptions.h"
#include "feeds/feedfetcher.h"
#include "platform/inifile.h"

#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

const QByteArray Ics1 = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20260401\r\n"
                        "SUMMARY:Erster Stand\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
const QByteArray Ics2 = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20260402\r\n"
                        "SUMMARY:Zweiter Stand\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20260403\r\n"
                        "SUMMARY:Neu\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// One request as the server saw it.
struct TRequest {
    QByteArray Head;  // request line and headers
    QByteArray Header(const QByteArray &name) const
    {
        for (const QByteArray &line : Head.split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        return QByteArray();
    }
};

// Answers each request with what Answer gives (raw HTTP); an empty answer leaves the
// connection open without a word.
class THttpServer : public QObject {
public:
    std::function<QByteArray(const TRequest &)> Answer;
    QList<TRequest> Requests;

    bool Listen(QTcpServer &server)
    {
        FServer = &server;
        connect(&server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *s = FServer->nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    FBuffers[s] += s->readAll();
                    if (!FBuffers[s].contains("\r\n\r\n"))
                        return;
                    TRequest r{FBuffers.take(s)};
                    Requests << r;
                    const QByteArray answer = Answer(r);
                    if (!answer.isEmpty()) {
                        s->write(answer);
                        s->disconnectFromHost();
                    }
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        return server.listen(QHostAddress::LocalHost, 0);
    }

private:
    QTcpServer *FServer = nullptr;
    QHash<QTcpSocket *, QByteArray> FBuffers;
};

QByteArray Ok(const QByteArray &body, const QByteArray &etag)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/calendar\r\nETag: " + etag + "\r\nLast-Modified: Thu, 01 Jan 2026 00:00:00 GMT\r\n"
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray Status(int code, const QByteArray &extra = QByteArray())
{
    return "HTTP/1.1 " + QByteArray::number(code) + " X\r\nContent-Length: 0\r\nConnection: close\r\n" + extra + "\r\n";
}

}  // namespace

class TestFeeds : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void refreshes();
    void failuresKeepTheCopy_data();
    void failuresKeepTheCopy();
    void tls();
    void addresses_data();
    void addresses();
    void listInIni();

private:
    QString Copy(const TSubscription &s) const;
    TSubscription Serve(THttpServer &http, QTcpServer &server);

    QTemporaryDir FHome;
    QList<QSslCertificate> FCa;
    QSslCertificate FCert;
    QSslKey FKey;
};

void TestFeeds::initTestCase()
{
    qputenv("XDG_CACHE_HOME", FHome.filePath("cache").toUtf8());
    // A certificate for 127.0.0.1 of the test's own.
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", FHome.filePath("key.pem"), "-out",
                              FHome.filePath("cert.pem")});
    QVERIFY(openssl.waitForFinished(30000));
    QCOMPARE(openssl.exitCode(), 0);
    FCa = QSslCertificate::fromPath(FHome.filePath("cert.pem"));
    QCOMPARE(FCa.size(), 1);
    FCert = FCa.first();
    QFile key(FHome.filePath("key.pem"));
    QVERIFY(key.open(QIODevice::ReadOnly));
    FKey = QSslKey(&key, QSsl::Rsa);
    QVERIFY(!FKey.isNull());
}

void TestFeeds::init()
{
    QDir(FeedFolder()).removeRecursively();
}

QString TestFeeds::Copy(const TSubscription &s) const
{
    QFile f(FeedCopyFile(s));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TSubscription TestFeeds::Serve(THttpServer &http, QTcpServer &server)
{
    if (!http.Listen(server))
        qFatal("no port");
    TSubscription s;
    s.Name = "Test";
    s.Url = QStringLiteral("http://127.0.0.1:%1/kalender.ics").arg(server.serverPort());
    return s;
}

// First load, 304 with the ETag and date sent back, changed content; the calendar shows the
// copy it has, marked as the subscription's.
void TestFeeds::refreshes()
{
    QTcpServer server;
    THttpServer http;
    QByteArray current = Ics1, etag = "\"v1\"";
    http.Answer = [&](const TRequest &r) {
        return r.Header("If-None-Match") == etag ? Status(304) : Ok(current, etag);
    };
    const TSubscription s = Serve(http, server);
    TFeedFetcher f;
    TFeedOutcome o = f.RefreshNow(s);
    QCOMPARE(o.Result, frUpdated);
    QCOMPARE(o.Events, 1);
    QVERIFY(Copy(s).contains("Erster Stand"));
    QVERIFY(http.Requests[0].Header("If-None-Match").isEmpty());

    o = f.RefreshNow(s);
    QCOMPARE(o.Result, frNotModified);
    QCOMPARE(http.Requests[1].Header("If-None-Match"), QByteArray("\"v1\""));
    QCOMPARE(http.Requests[1].Header("If-Modified-Since"), QByteArray("Thu, 01 Jan 2026 00:00:00 GMT"));
    QVERIFY(!FeedDue(s, ReadFeedState(s), QDateTime::currentDateTimeUtc()));
    QVERIFY(FeedDue(s, ReadFeedState(s), QDateTime::currentDateTimeUtc().addSecs(25 * 3600)));

    current = Ics2;
    etag = "\"v2\"";
    o = f.RefreshNow(s);
    QCOMPARE(o.Result, frUpdated);
    QCOMPARE(o.Events, 2);

    THolidayCalendar c(TPosInfo{}, 2026, QString());
    c.AssignHolidayList({THoliday{QStringLiteral("Eigener"), true, hvPrivate, htFix, 257}});
    LoadSubscriptionRules(c, {s});
    QCOMPARE(c.HolidayCount(), 3);
    QCOMPARE(c.Holidays()[1].Name, QString("Zweiter Stand"));
    QCOMPARE(c.Holidays()[1].Feed, s.Id());
    QCOMPARE(c.Holidays()[1].HView, int(hvOther));
    // Loaded again: replaced, not doubled. Never written into the INI file. Switched off: its
    // entries go, the user's stay.
    TSubscription off = s;
    off.Active = false;
    LoadSubscriptionRules(c, {s});
    QCOMPARE(c.HolidayCount(), 3);
    TIniFile ini(FHome.filePath("t.ini"));
    rulefile::WriteRules(ini, c.Holidays(), c.DataVersion());
    QCOMPARE(ini.ReadInteger("Holidays", "Count", -1), 1);
    LoadSubscriptionRules(c, {off});
    QCOMPARE(c.HolidayCount(), 1);
}

void TestFeeds::failuresKeepTheCopy_data()
{
    QTest::addColumn<QByteArray>("answer");  // empty: never answers
    QTest::addColumn<QString>("message");
    QTest::addRow("404") << Status(404) << "gibt es auf dem Server nicht (HTTP 404)";
    QTest::addRow("503") << Status(503) << "meldet einen Fehler (HTTP 503)";
    QTest::addRow("never answers") << QByteArray() << "nicht innerhalb von 2 Sekunden";
    QTest::addRow("over 10 MB by its length")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10485761\r\nConnection: close\r\n\r\nBEGIN:VCALENDAR\r\n")
        << "größer als 10 MB";
    QTest::addRow("over 10 MB without a length")
        << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n") + QByteArray(10 * 1024 * 1024 + 10, 'x')
        << "größer als 10 MB";
    QTest::addRow("not iCalendar") << Ok("<html>Wartung</html>", "\"w\"") << "keine lesbare iCalendar-Datei";
    QTest::addRow("a redirect loop") << Status(302, "Location: /kalender.ics\r\n") << "zu oft weiter";
}

void TestFeeds::failuresKeepTheCopy()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    QTcpServer server;
    THttpServer http;
    bool good = true;
    http.Answer = [&](const TRequest &) { return good ? Ok(Ics1, "\"v1\"") : answer; };
    const TSubscription s = Serve(http, server);
    TFeedFetcher f;
    f.SetTimeout(2);
    QCOMPARE(f.RefreshNow(s).Result, frUpdated);
    good = false;
    TFeedOutcome o = f.RefreshNow(s);
    QCOMPARE(o.Result, frFailed);
    QVERIFY2(o.Error.contains(message), qPrintable(o.Error));
    QVERIFY(o.Tell);
    QVERIFY(Copy(s).contains("Erster Stand"));
    // The same failure again is not told again; a success ends the streak.
    o = f.RefreshNow(s);
    QCOMPARE(o.Result, frFailed);
    QVERIFY(!o.Tell);
    good = true;
    QCOMPARE(f.RefreshNow(s).Result, frUpdated);
    QVERIFY(ReadFeedState(s).LastError.isEmpty());
}

// TLS is verified: a certificate the system does not trust stops the refresh; a trusted one
// works, and its redirect to plain http is not followed.
void TestFeeds::tls()
{
    QTcpServer plain;
    THttpServer plainHttp;
    plainHttp.Answer = [](const TRequest &) { return Ok(Ics2, "\"p\""); };
    const TSubscription insecure = Serve(plainHttp, plain);

    QSslServer server;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(FCert);
    config.setPrivateKey(FKey);
    server.setSslConfiguration(config);
    THttpServer https;
    bool redirect = false;
    https.Answer = [&](const TRequest &) {
        return redirect ? Status(301, "Location: " + insecure.Url.toLatin1() + "\r\n") : Ok(Ics1, "\"s\"");
    };
    QVERIFY(https.Listen(server));
    TSubscription s;
    s.Url = QStringLiteral("https://127.0.0.1:%1/kalender.ics").arg(server.serverPort());

    TFeedFetcher untrusting;
    TFeedOutcome o = untrusting.RefreshNow(s);
    QCOMPARE(o.Result, frFailed);
    QVERIFY2(o.Error.contains("Zertifikat"), qPrintable(o.Error));
    QVERIFY(!QFile::exists(FeedCopyFile(s)));

    TFeedFetcher trusting;
    trusting.SetCaCertificates(FCa);
    QCOMPARE(trusting.RefreshNow(s).Result, frUpdated);
    redirect = true;
    QFile::remove(FeedFolder() + u'/' + s.Id() + ".ini");  // no ETag: the server is asked afresh
    o = trusting.RefreshNow(s);
    QCOMPARE(o.Result, frFailed);
    QVERIFY2(o.Error.contains("unverschlüsselte (http)"), qPrintable(o.Error));
    QVERIFY(plainHttp.Requests.isEmpty());
    QVERIFY(Copy(s).contains("Erster Stand"));
}

void TestFeeds::addresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("normalized");  // empty: refused
    QTest::addColumn<QString>("message");
    QTest::addRow("webcal means https") << "webcal://example.org/ferien.ics" << "https://example.org/ferien.ics" << "";
    QTest::addRow("webcals") << "webcals://example.org/a.ics" << "https://example.org/a.ics" << "";
    QTest::addRow("http kept") << "HTTP://example.org/a.ics" << "http://example.org/a.ics" << "";
    QTest::addRow("user without password kept") << "https://anna@example.org/a.ics" << "https://anna@example.org/a.ics" << "";
    QTest::addRow("password refused") << "https://anna:geheim@example.org/a.ics" << "" << "enthält ein Kennwort";
    QTest::addRow("webcal with password refused") << "webcal://a:b@example.org/a.ics" << "" << "enthält ein Kennwort";
    QTest::addRow("ftp refused") << "ftp://example.org/a.ics" << "" << "nur Adressen mit https://";
    QTest::addRow("file refused") << "file:///etc/passwd" << "" << "keine gültige Adresse";
    QTest::addRow("no address") << "ferien.ics" << "" << "keine gültige Adresse";
}

void TestFeeds::addresses()
{
    QFETCH(QString, url);
    QFETCH(QString, normalized);
    QFETCH(QString, message);
    QString got, error;
    QCOMPARE(CheckSubscriptionUrl(url, got, error), !normalized.isEmpty());
    if (normalized.isEmpty())
        QVERIFY2(error.contains(message), qPrintable(error));
    else
        QCOMPARE(got, normalized);
}

// The list in the INI file; a hand-edited address with a password is not used.
void TestFeeds::listInIni()
{
    TIniFile ini(FHome.filePath("list.ini"));
    TSubscriptions list{{"Ferien", "https://example.org/f.ics", true, 24}, {"Verein", "http://example.org/v.ics", false, 6}};
    WriteSubscriptions(ini, list);
    QCOMPARE(ReadSubscriptions(ini), list);
    ini.WriteString("Subscription001", "Url", "https://x:y@example.org/v.ics");
    QCOMPARE(ReadSubscriptions(ini), TSubscriptions{list[0]});
    WriteSubscriptions(ini, {list[1]});
    QCOMPARE(ReadSubscriptions(ini), TSubscriptions{list[1]});
    QVERIFY(!ini.SectionExists("Subscription001"));
}

QTEST_GUILESS_MAIN(TestFeeds)
#include "tst_feeds.moc"
