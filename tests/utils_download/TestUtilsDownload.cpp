#include "QT_UTILS/UTILS_ClassProxyFactory.h"
#include "QT_UTILS/UTILS_ClassTransferRate.h"
#include "QT_UTILS/UTILS_ClassUtilsDownload.h"
#include "TestHttpServer.h"
#include "TraceCapture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The download helper against the programmable HTTP server on 127.0.0.1; the proxy every request of the
// program takes.
class TestUtilsDownload : public QObject
{
    Q_OBJECT

private:
    TestHttpServer server;

    static void Touch(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static QStringList Files(const QTemporaryDir& folder)
    {
        return QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(server.Start());
        server.SetRoute(QStringLiteral("/files/update.zip"), "zip body");
        server.SetRoute(QStringLiteral("/files/report.tar.gz"), "tarball");
        server.SetRoute(QStringLiteral("/files/"), "index page");
        server.SetRoute(QStringLiteral("/files/moved.bin"), QByteArray());
        server.SetRedirect(QStringLiteral("/files/moved.bin"), QStringLiteral("/files/update.zip"));
        server.SetRoute(QStringLiteral("/missing.zip"), "not here", 404);
        server.SetRoute(QStringLiteral("/cut.bin"), QByteArray(50000, 'c'));
        server.SetTruncated(QStringLiteral("/cut.bin"), 1000);
        server.SetRoute(QStringLiteral("/slow.bin"), QByteArray(200000, 's'));
        server.SetChunked(QStringLiteral("/slow.bin"), 1000, 100);
        server.SetRoute(QStringLiteral("/late.txt"), "late");
        server.SetDelay(QStringLiteral("/late.txt"), 60000);
        server.SetRoute(QStringLiteral("/soon.txt"), "soon");
        server.SetDelay(QStringLiteral("/soon.txt"), 300);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<QByteArray>("expectedBody");

        QTest::newRow("free name") << "/files/update.zip" << QStringList() << "update.zip"
                                   << QByteArray("zip body");
        QTest::newRow("numbered after two taken")
            << "/files/update.zip" << QStringList{"update.zip", "update(1).zip"} << "update(2).zip"
            << QByteArray("zip body");
        QTest::newRow("number before the complete suffix")
            << "/files/report.tar.gz" << QStringList{"report.tar.gz"} << "report(1).tar.gz"
            << QByteArray("tarball");
        QTest::newRow("trailing slash")
            << "/files/" << QStringList() << "download" << QByteArray("index page");
        QTest::newRow("trailing slash, name taken")
            << "/files/" << QStringList{"download"} << "download(1)." << QByteArray("index page");
        QTest::newRow("redirect followed, name from the request")
            << "/files/moved.bin" << QStringList() << "moved.bin" << QByteArray("zip body");
    }

    void fileNames()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, existing);
        QFETCH(QString, expectedName);
        QFETCH(QByteArray, expectedBody);

        QTemporaryDir folder;
        for (const QString& name : existing)
        {
            Touch(folder.filePath(name), "old " + name.toUtf8());
        }
        CLASS_UTILS_DOWNLOAD downloader;
        QSignalSpy finished(&downloader, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFinished);
        QSignalSpy failed(&downloader, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFailed);
        QVERIFY(downloader.DownloadToFile(QUrl(server.Url(path)), folder.path()));
        QCOMPARE(downloader.GetDownloadState(), 1);
        QVERIFY(finished.wait(10000));
        QCOMPARE(failed.count(), 0);
        const QString expectedPath = folder.path() + QDir::separator() + expectedName;
        QCOMPARE(finished.first().first().toString(), expectedPath);
        QCOMPARE(Read(expectedPath), expectedBody);
        QCOMPARE(downloader.GetDownloadState(), 2);
        for (const QString& name : existing)
        {
            QCOMPARE(Read(folder.filePath(name)), "old " + name.toUtf8());
        }
        QCOMPARE(Files(folder).size(), existing.size() + 1);
    }

    void failuresRemoveThePartialFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("transferTimeout");
        QTest::newRow("404") << "/missing.zip" << 15000;
        QTest::newRow("connection cut") << "/cut.bin" << 15000;
        QTest::newRow("no answer within the transfer limit") << "/late.txt" << 300;
    }

    void failuresRemoveThePartialFile()
    {
        QFETCH(QString, path);
        QFETCH(int, transferTimeout);
        TraceCapture traces;
        QTemporaryDir folder;
        CLASS_UTILS_DOWNLOAD downloader;
        downloader.SetTransferTimeout(transferTimeout);
        QSignalSpy finished(&downloader, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFinished);
        QSignalSpy failed(&downloader, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFailed);
        const QUrl url(server.Url(path));
        QVERIFY(downloader.DownloadToFile(url, folder.path()));
        QVERIFY(failed.wait(10000));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(downloader.GetDownloadState(), 3);
        QCOMPARE(Files(folder), QStringList());
        QCOMPARE(traces.ErrorsStartingWith(QStringLiteral("Download of ") + url.toString(QUrl::FullyEncoded) +
                                           QStringLiteral(" failed: ")),
                 1);
        QVERIFY(traces.AllErrors().first().contains(QStringLiteral(
            "..\\mng_launcher\\MODULES\\QT_UTILS\\UTILS_ClassUtilsDownload SLOT_DownloadFinished() Line ")));
    }

    void secondDownloadWhileBusy()
    {
        QTemporaryDir folder;
        CLASS_UTILS_DOWNLOAD downloader;
        QSignalSpy finished(&downloader, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFinished);
        QVERIFY(downloader.DownloadToFile(QUrl(server.Url(QStringLiteral("/soon.txt"))), folder.path()));
        QVERIFY(
            !downloader.DownloadToFile(QUrl(server.Url(QStringLiteral("/files/update.zip"))), folder.path()));
        QVERIFY(!downloader.DownloadToByteArray(QUrl(server.Url(QStringLiteral("/files/update.zip")))));
        QCOMPARE(downloader.GetDownloadState(), 1);
        QCOMPARE(Files(folder), QStringList{"soon.txt"});

        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(Read(folder.filePath(QStringLiteral("soon.txt"))), QByteArray("soon"));

        QVERIFY(
            downloader.DownloadToFile(QUrl(server.Url(QStringLiteral("/files/update.zip"))), folder.path()));
        QVERIFY(finished.wait(10000));
        QCOMPARE(Read(folder.filePath(QStringLiteral("update.zip"))), QByteArray("zip body"));
    }

    void abortDuringFileDownload()
    {
        QTemporaryDir folder;
        CLASS_UTILS_DOWNLOAD downloader;
        QSignalSpy progress(&downloader, &CLASS_UTILS_DOWNLOAD::SIGNAL_UpdateDownloadProgress);
        QSignalSpy failed(&downloader, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFailed);
        QSignalSpy finished(&downloader, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFinished);
        QVERIFY(downloader.DownloadToFile(QUrl(server.Url(QStringLiteral("/slow.bin"))), folder.path()));
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().first().toLongLong() > 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder.filePath(QStringLiteral("slow.bin"))).size() > 0, 10000);
        QCOMPARE(progress.last().at(1).toLongLong(), 200000);

        downloader.AbortDownload();
        QVERIFY(failed.wait(10000));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(downloader.GetDownloadState(), 3);
        QCOMPARE(Files(folder), QStringList());
    }

    void missingFolderRefused()
    {
        QTemporaryDir folder;
        CLASS_UTILS_DOWNLOAD downloader;
        QSignalSpy failed(&downloader, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFailed);
        QVERIFY(!downloader.DownloadToFile(QUrl(server.Url(QStringLiteral("/files/update.zip"))),
                                           folder.filePath(QStringLiteral("absent"))));
        QCOMPARE(downloader.GetDownloadState(), 0);
        QTest::qWait(50);
        QCOMPARE(failed.count(), 0);
        // Nothing was left running: the next download starts.
        QVERIFY(
            downloader.DownloadToFile(QUrl(server.Url(QStringLiteral("/files/update.zip"))), folder.path()));
    }

    void downloadToMemory()
    {
        CLASS_UTILS_DOWNLOAD downloader;
        QSignalSpy data(&downloader, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadToByteArrayFinished);
        QSignalSpy progress(&downloader, &CLASS_UTILS_DOWNLOAD::SIGNAL_UpdateDownloadProgress);
        QSignalSpy fileFinished(&downloader, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFinished);
        QVERIFY(downloader.DownloadToByteArray(QUrl(server.Url(QStringLiteral("/files/moved.bin")))));
        QVERIFY(data.wait(10000));
        QCOMPARE(data.first().first().toByteArray(), QByteArray("zip body"));
        QCOMPARE(fileFinished.count(), 0);
        QCOMPARE(downloader.GetDownloadState(), 2);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().first().toLongLong(), 8);

        QSignalSpy failed(&downloader, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFailed);
        QVERIFY(downloader.DownloadToByteArray(QUrl(server.Url(QStringLiteral("/missing.zip")))));
        QVERIFY(failed.wait(10000));
        QCOMPARE(downloader.GetDownloadState(), 3);
    }

    void destroyedWhileDownloading()
    {
        QTemporaryDir folder;
        {
            CLASS_UTILS_DOWNLOAD downloader;
            QVERIFY(downloader.DownloadToFile(QUrl(server.Url(QStringLiteral("/slow.bin"))), folder.path()));
            QTest::qWait(50);
        }
        // Pending notifications of the destroyed downloader go nowhere.
        QTest::qWait(100);
    }

    // The proxy of an address, from the environment (either case) or --proxy, said without a password.
    void proxyChoice_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("choice");
        const QString updates = QStringLiteral("http://updates.vorntal.example:8470/x.zip");
        const QString secure = QStringLiteral("https://updates.vorntal.example/x.zip");
        const QString proxy = QStringLiteral("http://proxy.example:3128");
        const QStringList http{QStringLiteral("http_proxy=") + proxy};
        QTest::newRow("nothing set") << QStringList() << QString() << updates << "none";
        QTest::newRow("http_proxy for http") << http << QString() << updates << proxy + " (http_proxy)";
        QTest::newRow("HTTP_PROXY, upper case")
            << QStringList{"HTTP_PROXY=" + proxy} << QString() << updates << proxy + " (HTTP_PROXY)";
        QTest::newRow("lower case first")
            << QStringList{"HTTP_PROXY=http://other.example:1", "http_proxy=" + proxy} << QString() << updates
            << proxy + " (http_proxy)";
        QTest::newRow("https_proxy for https")
            << QStringList{"http_proxy=http://other.example:1", "HTTPS_PROXY=" + proxy} << QString() << secure
            << proxy + " (HTTPS_PROXY)";
        QTest::newRow("http_proxy is not for https") << http << QString() << secure << "none";
        QTest::newRow("no scheme: http") << QStringList{"http_proxy=proxy.example:3128"} << QString()
                                         << updates << proxy + " (http_proxy)";
        QTest::newRow("no password shown") << QStringList{"http_proxy=http://tarvo:s3cret@proxy.example:3128"}
                                           << QString() << updates << proxy + " (http_proxy)";
        QTest::newRow("an unusable address is ignored")
            << QStringList{"http_proxy=ftp://proxy.example"} << QString() << updates << "none";
        QTest::newRow("no_proxy: the host") << http + QStringList{"no_proxy=updates.vorntal.example"}
                                            << QString() << updates << "none (no_proxy)";
        QTest::newRow("no_proxy: a domain covers its hosts")
            << http + QStringList{"no_proxy=other.example, vorntal.example"} << QString() << updates
            << "none (no_proxy)";
        QTest::newRow("no_proxy: a domain with a dot")
            << http + QStringList{"NO_PROXY=.vorntal.example"} << QString() << updates << "none (NO_PROXY)";
        QTest::newRow("no_proxy: not a longer name")
            << http + QStringList{"no_proxy=dorantal.example,rantal.example"} << QString() << updates
            << proxy + " (http_proxy)";
        QTest::newRow("no_proxy: host and port")
            << http + QStringList{"no_proxy=updates.vorntal.example:8470"} << QString() << updates
            << "none (no_proxy)";
        QTest::newRow("no_proxy: another port") << http + QStringList{"no_proxy=updates.vorntal.example:80"}
                                                << QString() << updates << proxy + " (http_proxy)";
        QTest::newRow("no_proxy: every host")
            << http + QStringList{"no_proxy=*"} << QString() << updates << "none (no_proxy)";
        QTest::newRow("--proxy overrides all three")
            << http + QStringList{"no_proxy=*"} << "socks5://tarvo:s3cret@socks.example:1080" << secure
            << "socks5://socks.example:1080 (--proxy)";
        QTest::newRow("a local address goes direct") << http << proxy << "http://127.0.0.1:8470/x.zip"
                                                     << "none (local address)";
    }
    void proxyChoice()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, option);
        QFETCH(QString, url);
        QFETCH(QString, choice);
        QProcessEnvironment variables;
        for (const QString& variable : environment)
        {
            variables.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        }
        CLASS_PROXY_FACTORY factory(variables, option);
        QCOMPARE(factory.Describe(QUrl(url)), choice);
        const QNetworkProxy used = factory.queryProxy(QNetworkProxyQuery(QUrl(url))).value(0);
        if (choice.startsWith(QStringLiteral("none")))
        {
            QCOMPARE(used.type(), QNetworkProxy::NoProxy);
            return;
        }
        const QUrl expected(choice.section(QLatin1Char(' '), 0, 0));
        QCOMPARE(used.type(), expected.scheme() == QStringLiteral("socks5") ? QNetworkProxy::Socks5Proxy
                                                                            : QNetworkProxy::HttpProxy);
        QCOMPARE(used.hostName(), expected.host());
        QCOMPARE(int(used.port()), expected.port());
        // The password is not shown, but it is used.
        QCOMPARE(used.password().isEmpty(),
                 !(environment + QStringList{option}).join(' ').contains("s3cret"));
    }

    // The speed of a transfer over its last five seconds, from "<ms>:<bytes in all>" counts.
    void transferRate_data()
    {
        QTest::addColumn<QString>("counts");
        QTest::addColumn<qint64>("bytesPerSecond");
        QTest::newRow("nothing yet") << "" << qint64(-1);
        QTest::newRow("too short to tell") << "0:0 100:1000" << qint64(-1);
        QTest::newRow("steady") << "0:0 500:500000 1000:1000000" << qint64(1000000);
        QTest::newRow("counts close together are one") << "0:0 1000:1000 1050:900000" << qint64(1000);
        QTest::newRow("the last seconds only")
            << "0:0 1000:10000000 6000:11000000 7000:12000000" << qint64(333333);
        QTest::newRow("a count going back starts again") << "0:0 1000:5000 1200:100" << qint64(-1);
    }
    void transferRate()
    {
        QFETCH(QString, counts);
        QFETCH(qint64, bytesPerSecond);
        CLASS_TRANSFER_RATE rate;
        for (const QString& count : counts.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        {
            rate.Add(count.section(QLatin1Char(':'), 1).toLongLong(),
                     count.section(QLatin1Char(':'), 0, 0).toLongLong());
        }
        QCOMPARE(rate.BytesPerSecond(), bytesPerSecond);
    }

    void cleanupTestCase() { server.Stop(); }
};

QTEST_GUILESS_MAIN(TestUtilsDownload)
#include "TestUtilsDownload.moc"
