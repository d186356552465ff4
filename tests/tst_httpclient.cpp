#include "journal/eventrecorder.h"
#include "files/runtimeerror.h"
#include "runner/httpclient.h"
#include "runner/httprequest.h"
#include "runner/socketerrortext.h"
#include "runner/urltask.h"
#include "httpexchange.h"
#include "recordlog.h"
#include "scriptedserver.h"
#include "testprogramdir.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using Step = ScriptedServer::Step;
Q_DECLARE_METATYPE(QList<ScriptedServer::Step>)

namespace {

// Short waits keep the suite quick; the rules are the same at any length.
HttpClient::Limits quickLimits()
{
    HttpClient::Limits limits;
    limits.readMs = 600;
    limits.failureBodyReadMs = 400;
    limits.wholeRequestMs = 3000;
    return limits;
}

using HttpExchange::expectedRequest;

// Runs one request to its end on the event loop, as the program does.
HttpClient::Outcome fetch(const QString &url, const HttpClient::Limits &limits = quickLimits(),
                          const HttpClient::Resolver &resolver = {})
{
    HttpClient client(url, limits);
    if (resolver)
        client.setResolver(resolver);
    return HttpExchange::runToEnd(client, limits.wholeRequestMs + 5000);
}

QList<Step> trickle(const QByteArray &bytes, int everyMs)
{
    QList<Step> steps;
    for (const char c : bytes) {
        steps << ScriptedServer::send(QByteArray(1, c)) << ScriptedServer::pause(everyMs);
    }
    return steps;
}

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT
private slots:
    void requestBytes_data();
    void requestBytes();
    void hostHeaderWithoutDefaultPort();
    void replies_data();
    void replies();
    void refusedConnectionAndOtherSchemes();
    void badPortIsAConversionError();
    void outcomeIsRecorded();
    void realServer();
    void malformedHostsSendNothing();
    void nameLookUpIsBounded();
    void manyRequestsInFlight();
};

void TestHttpClient::requestBytes_data()
{
    QTest::addColumn<QString>("address"); // %1 is the port
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("path, query, no fragment") << "http://127.0.0.1:%1/a/b.php?x=1&y=2#part"
                                              << QByteArray("/a/b.php?x=1&y=2");
    QTest::newRow("no path") << "http://127.0.0.1:%1" << QByteArray("/");
    QTest::newRow("credentials are never sent") << "http://user:secret@127.0.0.1:%1/private"
                                                << QByteArray("/private");
    QTest::newRow("backslashes") << "http:\\\\127.0.0.1:%1\\dir\\page.php" << QByteArray("/dir/page.php");
    QTest::newRow("query without path") << "http://127.0.0.1:%1?x=1" << QByteArray("/?x=1");
    QTest::newRow("blank escaped") << "http://127.0.0.1:%1/a%20b/c d" << QByteArray("/a%20b/c%20d");
}

void TestHttpClient::requestBytes()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, target);
    ScriptedServer server({ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")});
    const HttpClient::Outcome outcome = fetch(address.arg(server.port()), quickLimits());
    QVERIFY2(outcome.success, qPrintable(outcome.message));
    QCOMPARE(server.received(),
             expectedRequest(target, "127.0.0.1:" + QByteArray::number(server.port())));
}

void TestHttpClient::hostHeaderWithoutDefaultPort()
{
    QCOMPARE(buildHttpRequest(parseHttpAddress(QStringLiteral("http://example.org/x"))),
             expectedRequest("/x", "example.org"));
    QCOMPARE(buildHttpRequest(parseHttpAddress(QStringLiteral("http://example.org:80/x"))),
             expectedRequest("/x", "example.org"));
    QCOMPARE(buildHttpRequest(parseHttpAddress(QStringLiteral("http://[::1]:8080/x"))),
             expectedRequest("/x", "[::1]:8080"));
    QCOMPARE(parseHttpAddress(QStringLiteral("http://[::1]:8080/x")).connectHost,
             QStringLiteral("::1"));
    // A name with letters beyond ASCII goes as it is looked up: its ACE form.
    QCOMPARE(buildHttpRequest(parseHttpAddress(QStringLiteral("http://bücher.example/x"))),
             expectedRequest("/x", "xn--bcher-kva.example"));
    QCOMPARE(buildHttpRequest(parseHttpAddress(QStringLiteral("https://Bücher.example:8443/x"))),
             expectedRequest("/x", "xn--bcher-kva.example:8443"));
    // ASCII names stay as written.
    QCOMPARE(buildHttpRequest(parseHttpAddress(QStringLiteral("http://Example.ORG/x"))),
             expectedRequest("/x", "Example.ORG"));
}

void TestHttpClient::replies_data()
{
    QTest::addColumn<QList<Step>>("script");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");

    using S = ScriptedServer;
    QTest::newRow("200 with body")
        << QList<Step>{S::send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello")} << true << "HTTP/1.1 200 OK";
    QTest::newRow("200 chunked")
        << QList<Step>{S::send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                               "5;ext=1\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: 1\r\n\r\n")}
        << true << "HTTP/1.1 200 OK";
    QTest::newRow("204 has no body, connection kept")
        << QList<Step>{S::send("HTTP/1.1 204 No Content\r\n\r\n")} << true << "HTTP/1.1 204 No Content";
    QTest::newRow("200 until close")
        << QList<Step>{S::send("HTTP/1.0 200 OK\r\n\r\nbody without length"), S::close()} << true << "HTTP/1.0 200 OK";
    QTest::newRow("200 closed before its length")
        << QList<Step>{S::send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"), S::close()}
        << true << "HTTP/1.1 200 OK";
    QTest::newRow("100 then 200")
        << QList<Step>{S::send("HTTP/1.1 100 Continue\r\n\r\n"), S::pause(50),
                       S::send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")}
        << true << "HTTP/1.1 200 OK";
    QTest::newRow("302 with Location")
        << QList<Step>{S::send("HTTP/1.1 302 Found\r\nLocation: http://elsewhere/\r\n"
                               "Content-Length: 0\r\n\r\n")}
        << false << "HTTP/1.1 302 Found";
    QTest::newRow("200 with Location")
        << QList<Step>{S::send("HTTP/1.1 201 Created\r\nLocation: /new\r\nContent-Length: 0\r\n\r\n")}
        << false << "HTTP/1.1 201 Created";
    QTest::newRow("401")
        << QList<Step>{S::send("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
                               "Content-Length: 4\r\n\r\nnope")}
        << false << "HTTP/1.1 401 Unauthorized";
    QTest::newRow("404 with body")
        << QList<Step>{S::send("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found")}
        << false << "HTTP/1.1 404 Not Found";
    QTest::newRow("304") << QList<Step>{S::send("HTTP/1.1 304 Not Modified\r\n\r\n")} << false
                         << "HTTP/1.1 304 Not Modified";
    QTest::newRow("failure body that never ends")
        << QList<Step>{S::send("HTTP/1.1 500 Oops\r\nContent-Length: 50\r\n\r\npartial")} << false
        << "Délai de lecture";
    QTest::newRow("never answering") << QList<Step>{} << false << "Délai de lecture";
    QTest::newRow("closed before the status line") << QList<Step>{S::close()} << false
                                                   << "La connexion s'est terminée proprement.";
    QTest::newRow("closed inside the head")
        << QList<Step>{S::send("HTTP/1.1 200 OK\r\nContent-"), S::close()} << false
        << "La connexion s'est terminée proprement.";
    QTest::newRow("slow trickle is bounded")
        << trickle("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(100, 'x'), 100)
        << false << "Délai de la requête dépassé";
    QList<Step> endless{S::send("HTTP/1.1 200 OK\r\n\r\n")};
    for (int i = 0; i < 400; ++i)
        endless << S::send(QByteArray(64 * 1024, 'z')) << S::pause(10);
    QTest::newRow("endless body is bounded") << endless << false << "Délai de la requête dépassé";
    QTest::newRow("hostile lengths")
        << QList<Step>{S::send("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n"
                               "X-Long: " + QByteArray(200000, 'a') + "\r\n\r\nbody"),
                       S::close()}
        << true << "HTTP/1.1 200 OK";
    QTest::newRow("hostile chunk size")
        << QList<Step>{S::send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                               "fffffffffffffffffffffffffff\r\nabc")}
        << true << "HTTP/1.1 200 OK";
    QTest::newRow("garbage status line")
        << QList<Step>{S::send("SSH-2.0-OpenSSH\r\n\r\n"), S::close()} << false << "SSH-2.0-OpenSSH";
    // A server's text is data: a character 26 would end the journal for its viewer.
    QTest::newRow("control characters in the status line")
        << QList<Step>{S::send("HTTP/1.1 500 Bad\x1a\x01news\tnow\x7f!\r\nContent-Length: 0\r\n\r\n")}
        << false << "HTTP/1.1 500 Bad  news now !";
    QTest::newRow("status line cut at 256 characters")
        << QList<Step>{S::send("HTTP/1.1 503 " + QByteArray(1000, 'w') + "\r\nContent-Length: 0\r\n\r\n")}
        << false << "HTTP/1.1 503 " + QString(256 - 13, QLatin1Char('w'));
}

void TestHttpClient::replies()
{
    QFETCH(QList<Step>, script);
    QFETCH(bool, success);
    QFETCH(QString, message);
    ScriptedServer server(script);
    const HttpClient::Outcome outcome =
        fetch(QStringLiteral("http://127.0.0.1:%1/job.php").arg(server.port()), quickLimits());
    QCOMPARE(outcome.message, message);
    QCOMPARE(outcome.success, success);
}

void TestHttpClient::refusedConnectionAndOtherSchemes()
{
    // A port nobody listens on: take one and let it go.
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    HttpClient::Outcome outcome =
        fetch(QStringLiteral("http://127.0.0.1:%1/").arg(port), quickLimits());
    QVERIFY(!outcome.success);
    QCOMPARE(outcome.message, QStringLiteral("Erreur de socket # 10061\r\nConnexion refusée."));

    // A secure address goes to port 443 by default, over TLS.
    QCOMPARE(parseHttpAddress(QStringLiteral("https://example.org/x")).port, 443);
    QCOMPARE(buildHttpRequest(parseHttpAddress(QStringLiteral("https://example.org/x"))),
             expectedRequest("/x", "example.org"));
    QCOMPARE(buildHttpRequest(parseHttpAddress(QStringLiteral("https://example.org:8443/x"))),
             expectedRequest("/x", "example.org:8443"));
    outcome = fetch(QStringLiteral("ftp://127.0.0.1/?next=http://x/"), quickLimits());
    QCOMPARE(outcome.message, QStringLiteral("Protocole inconnu."));
    QCOMPARE(socketErrorText(QAbstractSocket::HostNotFoundError, QString()),
             QStringLiteral("Erreur de socket # 11001\r\nHôte non trouvé."));
    QCOMPARE(windowsSocketsError(QAbstractSocket::NetworkError), 10051);
}

void TestHttpClient::badPortIsAConversionError()
{
    try {
        fetch(QStringLiteral("http://127.0.0.1:8o/x"), quickLimits());
        QFAIL("a port that is not a number must raise");
    } catch (const EConvertError &e) {
        QCOMPARE(e.message(), QStringLiteral("'8o' n'est pas une valeur entière correcte"));
    }
}

void TestHttpClient::outcomeIsRecorded()
{
    TestProgramDir dir;
    EventRecorder events(dir.path(), [] { return QDateTime(QDate(2026, 12, 8), QTime(3, 0, 1)); },
                         testTimeText);
    RecordLog record(&events);
    QString ok;
    {
        ScriptedServer server({ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")});
        ok = QStringLiteral("http://127.0.0.1:%1/ok").arg(server.port());
        http(events, ok, nullptr, quickLimits());
        // Nothing is recorded within the call: the request runs on the event loop.
        QVERIFY(record.lines.isEmpty());
        QTRY_COMPARE(record.rows().size(), 1);
    }
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort);
    http(events, refused, nullptr, quickLimits());
    QTRY_COMPARE(record.rows().size(), 2);
    QCOMPARE(record.rows(), (QStringList{"03:00:01|" + ok,
                                "03:00:01 Erreur de socket # 10061\r\nConnexion refusée.|" + refused}));
    QCOMPARE(record.signalCount(), 1);
    // The network error's line break makes its journal line span two lines.
    QCOMPARE(dir.read(QStringLiteral("20261208.log")),
             ("03:00:01;" + ok + "\r\n03:00:01 Erreur de socket # 10061\r\nConnexion refusée.;" +
              refused + "\r\n")
                 .toUtf8());
}

void TestHttpClient::realServer()
{
    TestProgramDir root;
    root.write(QStringLiteral("index.html"), "<html>hello</html>");
    QProcess python;
    python.setWorkingDirectory(root.path());
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral("python3"),
                 {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1"});
    if (!python.waitForStarted(5000))
        QSKIP("python3 is not installed");
    QByteArray banner;
    const QRegularExpression portPattern(QStringLiteral("port (\\d+)"));
    QRegularExpressionMatch match;
    for (int i = 0; i < 50 && !match.hasMatch(); ++i) {
        python.waitForReadyRead(200);
        banner += python.readAll();
        match = portPattern.match(QString::fromUtf8(banner));
    }
    QVERIFY2(match.hasMatch(), banner.constData());
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(match.captured(1));

    HttpClient::Outcome outcome = fetch(base + QStringLiteral("index.html"));
    QVERIFY2(outcome.success, qPrintable(outcome.message));
    outcome = fetch(base + QStringLiteral("missing.html"));
    QVERIFY(!outcome.success);
    QCOMPARE(outcome.message, QStringLiteral("HTTP/1.0 404 File not found"));
    python.kill();
    python.waitForFinished(5000);
}

void TestHttpClient::malformedHostsSendNothing()
{
    ScriptedServer server({ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")});
    int lookUps = 0;
    const HttpClient::Resolver counting = [&](const QString &, QObject *,
                                              std::function<void(const QList<QHostAddress> &)>) {
        ++lookUps;
    };
    const QString hostNotFound = QStringLiteral("Erreur de socket # 11001\r\nHôte non trouvé.");
    for (const QString &host : {QStringLiteral("127.0.0.1 "), QStringLiteral("exa mple.org"),
                                QStringLiteral("127.0.0.1\r\nX-Injected"), QString()}) {
        const HttpClient::Outcome outcome =
            fetch(QStringLiteral("http://%1:%2/x").arg(host).arg(server.port()), quickLimits(), counting);
        QVERIFY(!outcome.success);
        QCOMPARE(outcome.message, hostNotFound);
    }
    QCOMPARE(lookUps, 0);
    QVERIFY(server.received().isEmpty());
}

void TestHttpClient::nameLookUpIsBounded()
{
    HttpClient::Limits limits = quickLimits();
    limits.connectMs = 300;
    // A name server that never answers, and one that answers after the bound.
    const HttpClient::Resolver silent = [](const QString &, QObject *,
                                           std::function<void(const QList<QHostAddress> &)>) {};
    QCOMPARE(fetch(QStringLiteral("http://slow.example/"), limits, silent).message,
             QStringLiteral("Délai de connexion."));
    const HttpClient::Resolver late = [](const QString &, QObject *context,
                                         std::function<void(const QList<QHostAddress> &)> done) {
        QTimer::singleShot(800, context, [done] { done({QHostAddress::LocalHost}); });
    };
    QCOMPARE(fetch(QStringLiteral("http://late.example/"), limits, late).message,
             QStringLiteral("Délai de connexion."));
    // An unknown name is a failure of its own, within the same bound.
    const HttpClient::Resolver unknown = [](const QString &, QObject *,
                                            std::function<void(const QList<QHostAddress> &)> done) {
        done({});
    };
    QCOMPARE(fetch(QStringLiteral("http://nowhere.example/"), limits, unknown).message,
             QStringLiteral("Erreur de socket # 11001\r\nHôte non trouvé."));
}

void TestHttpClient::manyRequestsInFlight()
{
    // Silent servers: each request waits for its read bound, all at once.
    QList<ScriptedServer *> servers;
    for (int i = 0; i < 25; ++i)
        servers << new ScriptedServer({});
    HttpClient::Limits limits = quickLimits();
    limits.readMs = 1500;
    QList<HttpClient *> clients;
    int finished = 0;
    QElapsedTimer clock;
    clock.start();
    for (ScriptedServer *server : servers) {
        auto *client = new HttpClient(QStringLiteral("http://127.0.0.1:%1/").arg(server->port()), limits);
        connect(client, &HttpClient::finished, client, [&](const HttpClient::Outcome &outcome) {
            QCOMPARE(outcome.message, QStringLiteral("Délai de lecture"));
            ++finished;
        });
        client->start();
        clients << client;
    }
    // Starting them all holds nothing: none has ended yet.
    QCOMPARE(finished, 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished, 25, 20000);
    // One after another they would take 25 read bounds.
    QVERIFY2(clock.elapsed() < 25 * limits.readMs / 2, qPrintable(QString::number(clock.elapsed())));
    qDeleteAll(clients);
    qDeleteAll(servers);
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
