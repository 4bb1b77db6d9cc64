// The trace front as the launcher uses it: one process-wide worker on its own thread, lines composed on
// the calling thread. The tracing state is process-wide, so the test functions run in their declared
// order: first the calls made while no usable worker exists, then the worker is created once and every
// later function logs through it.
#include "LauncherUnitStandIn.h"
#include "TracesTestSupport.h"

#include "QT_TRACES/TRACES_ClassWorkerFile.h"
#include "QT_TRACES/TRACES_Traces.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <unistd.h>

#include <atomic>
#include <thread>

using namespace TracesTest;

namespace
{
const QString APP_NAME = QStringLiteral("TestApp");
// Elapsed tag, thread tag and trace tag of a line logged on the main thread.
const QString MAIN_PREFIX = QStringLiteral("^\\[\\d{13}\\]\\[MAIN\\]\\[M\\]");

std::atomic<int> errorHookCalls{0};
std::atomic<QThread*> errorHookThread{nullptr};

void CountErrorHook()
{
    ++errorHookCalls;
    errorHookThread = QThread::currentThread();
}

QStringList capturedWarnings;
QMutex capturedWarningsMutex;

void CaptureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
    {
        QMutexLocker locker(&capturedWarningsMutex);
        capturedWarnings << message;
    }
}

bool HasLine(const QString& path, const QString& pattern)
{
    const QRegularExpression expression(pattern);
    for (const QString& line : Lines(path))
    {
        if (expression.match(line).hasMatch())
        {
            return true;
        }
    }
    return false;
}

bool Contains(const QString& path, const QString& text)
{
    return QString::fromUtf8(ReadAll(path)).contains(text);
}

// Runs the call on a new QThread with the given object name and waits for it to end.
template <typename Call> void RunOnQThread(const QString& name, Call call)
{
    QThread* thread = QThread::create(call);
    thread->setObjectName(name);
    thread->start();
    thread->wait();
    delete thread;
}

enum class CallerThread
{
    Main,
    Qt,
    Foreign
};
} // namespace

Q_DECLARE_METATYPE(CallerThread)
typedef void (*StandInCall)();
Q_DECLARE_METATYPE(StandInCall)

class TestTracesFront : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void callsBeforeSetUpAreDropped();
    void missingBaseFolderCreatesNoWorker();
    void baseFolderOfAnotherOrALinkCreatesNoWorker_data();
    void baseFolderOfAnotherOrALinkCreatesNoWorker();
    void unopenableLogFolderLeavesTracingOff();

    void setUpOpensInfoFileAndShortcutsOnly();
    void threadTagNamesTheCallingThread_data();
    void threadTagNamesTheCallingThread();
    void bannerPrecedesFirstLineOfEachFile();
    void errorHookRunsOnCallerBeforeEachError();
    void linesAreDroppedWhileDisabled();
    void elapsedTagIsZeroPaddedAndNeverCut_data();
    void elapsedTagIsZeroPaddedAndNeverCut();
    void unitPathFollowsTheSourceTree_data();
    void unitPathFollowsTheSourceTree();
    void macrosComposeTheMessage_data();
    void macrosComposeTheMessage();
    void addressesLoseTheirUserInfo_data();
    void addressesLoseTheirUserInfo();
    void messageWithLineBreaksIsWrittenUnchanged();
    void linesAreUtf8EndingInLineFeed();
    void linesOfEachThreadKeepCallOrder();
    void linesAfterTheTraceThreadEndedAreFlushedInOrder();
    void rotationContinuesInNumberedFilesWithBanner();

private:
    CLASS_WORKER_FILE* Worker() const { return qobject_cast<CLASS_WORKER_FILE*>(TracesWorker()); }
    QString LogFolder() const { return temp.path() + QStringLiteral("/base/") + APP_NAME; }
    QString InfoPath() const { return Worker()->InfoFilePath(); }
    QString ErrorPath() const { return Worker()->ErrorFilePath(); }

    QTemporaryDir temp;
    QThread traceThread;
    QPointer<CLASS_WORKER> failedWorker;
};

void TestTracesFront::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(temp.isValid());
    QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("base")));
    QThread::currentThread()->setObjectName(QStringLiteral("THREAD_MAIN"));
    traceThread.setObjectName(QStringLiteral("THREAD_TRACES"));
    traceThread.start();
}

void TestTracesFront::cleanupTestCase()
{
    traceThread.quit();
    traceThread.wait();
}

void TestTracesFront::callsBeforeSetUpAreDropped()
{
    QVERIFY(TracesWorker() == nullptr);
    TraceError(QStringLiteral("dropped before set-up"), 0);
    TraceInfo(QStringLiteral("dropped before set-up"), 0);
    EnableTraces();
    RotateTraceFiles();
    DeleteTracesToSize(0);
    DisableTraces();
    QVERIFY(TracesWorker() == nullptr);
    // The lines are checked for absence once the files exist (bannerPrecedesFirstLineOfEachFile).
}

void TestTracesFront::missingBaseFolderCreatesNoWorker()
{
    SetTraceDebugEcho(true);
    const QString absent = temp.path() + QStringLiteral("/absent");
    StandardErrorCapture standardError;
    CreateTracesWorker(APP_NAME, QDir(absent), &traceThread, nullptr, nullptr, 10300);
    QCOMPARE(standardError.Text(), QStringLiteral("Can't write logs, %1 do not exist\n").arg(absent));
    QVERIFY(TracesWorker() == nullptr);
    QVERIFY(!TraceDebugEcho());
    QVERIFY(!QFileInfo::exists(absent));
}

void TestTracesFront::baseFolderOfAnotherOrALinkCreatesNoWorker_data()
{
    QTest::addColumn<bool>("asLink");
    QTest::newRow("planted link") << true;
    QTest::newRow("folder of another user") << false;
}

void TestTracesFront::baseFolderOfAnotherOrALinkCreatesNoWorker()
{
    // Another user got there first: "vaDevazade" in the cache folder is a link, or that user's folder.
    QFETCH(bool, asLink);
    const QString home =
        temp.path() + (asLink ? QStringLiteral("/home-link") : QStringLiteral("/home-other"));
    const QString elsewhere = home + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    qputenv("HOME", QFile::encodeName(home));
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString planted = cache + QStringLiteral("/vaDevazade");
    QVERIFY(QDir().mkpath(cache));
    if (asLink)
    {
        QVERIFY(QFile::link(elsewhere, planted));
    }
    else if (!QDir().mkpath(planted) || ::chown(QFile::encodeName(planted).constData(), 65534, 65534) != 0)
    {
        QSKIP("the folder cannot be given to another user (needs root)");
    }
    StandardErrorCapture standardError;
    InitTraces(&traceThread);
    QCOMPARE(standardError.Text(),
             QStringLiteral("Can't write logs, %1 is a link or belongs to another user\n").arg(planted));
    QVERIFY(TracesWorker() == nullptr);
    QVERIFY(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QVERIFY(QDir(planted).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

void TestTracesFront::unopenableLogFolderLeavesTracingOff()
{
    // The log folder's place is taken by a plain file, so it cannot be created.
    const QString base = temp.path() + QStringLiteral("/blocked");
    QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("blocked")));
    QVERIFY(WriteFile(base + QLatin1Char('/') + APP_NAME, "not a folder"));
    StandardErrorCapture standardError;
    CreateTracesWorker(APP_NAME, QDir(base), nullptr, nullptr, nullptr, 10300);
    QCOMPARE(standardError.Text(),
             QStringLiteral("Can't create directory %1/%2 for trace\n").arg(base, APP_NAME));
    QVERIFY(TracesWorker() != nullptr);
    QVERIFY(!TracesWorker()->initialised);
    EnableTraces();
    QVERIFY(!TracesWorker()->enabled);
    TraceError(QStringLiteral("dropped while uninitialised"), 0);
    QVERIFY(!TracesWorker()->errorBannerWritten);
    failedWorker = TracesWorker();
}

void TestTracesFront::setUpOpensInfoFileAndShortcutsOnly()
{
    CreateTracesWorker(APP_NAME, QDir(temp.path() + QStringLiteral("/base")), &traceThread, &CountErrorHook,
                       nullptr, 10300);
    EnableTraces();
    CLASS_WORKER_FILE* worker = Worker();
    QVERIFY(worker != nullptr);
    // The worker of the failed attempt is replaced and deleted.
    QVERIFY(worker != failedWorker);
    QTRY_VERIFY(failedWorker.isNull());
    QVERIFY(worker->initialised);
    QVERIFY(worker->enabled);
    QCOMPARE(worker->WorkerKind(), 0);
    QCOMPARE(worker->thread(), &traceThread);

    const QString stamp = QStringLiteral("\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}\\.log$");
    QVERIFY2(QRegularExpression(QStringLiteral("/00000001_INFO_") + stamp).match(InfoPath()).hasMatch(),
             qPrintable(InfoPath()));
    QVERIFY2(QRegularExpression(QStringLiteral("/00000001_ERROR_") + stamp).match(ErrorPath()).hasMatch(),
             qPrintable(ErrorPath()));
    QCOMPARE(QFileInfo(InfoPath()).absolutePath(), LogFolder());

    const QStringList entries =
        QDir(LogFolder())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(entries, (QStringList{QFileInfo(InfoPath()).fileName(), QStringLiteral("CURRENT_ERROR.lnk"),
                                   QStringLiteral("CURRENT_INFO.lnk")}));
    QCOMPARE(QFileInfo(InfoPath()).size(), 0);
    QCOMPARE(QFileInfo(LogFolder() + QStringLiteral("/CURRENT_INFO.lnk")).symLinkTarget(), InfoPath());
    QCOMPARE(QFileInfo(LogFolder() + QStringLiteral("/CURRENT_ERROR.lnk")).symLinkTarget(), ErrorPath());

    // An initialised worker is never replaced.
    CreateTracesWorker(QStringLiteral("Other"), QDir(temp.path()), nullptr, nullptr, nullptr, 0);
    QCOMPARE(Worker(), worker);
    QVERIFY(!QFileInfo::exists(temp.path() + QStringLiteral("/Other")));
}

void TestTracesFront::threadTagNamesTheCallingThread_data()
{
    QTest::addColumn<CallerThread>("caller");
    QTest::addColumn<QString>("threadName");
    QTest::addColumn<QString>("tag");

    QTest::newRow("GUI thread THREAD_MAIN") << CallerThread::Main << QString() << "[MAIN]";
    QTest::newRow("thread named WORKER") << CallerThread::Qt << "WORKER"
                                         << "[WORKER]";
    QTest::newRow("unnamed QThread") << CallerThread::Qt << QString() << "[UNKNOWN]";
    QTest::newRow("thread not started by Qt") << CallerThread::Foreign << QString() << "[UNKNOWN]";
    QTest::newRow("every THREAD_ removed") << CallerThread::Qt << "THREAD_POOL_THREAD_7"
                                           << "[POOL_7]";
    QTest::newRow("removal is case-sensitive") << CallerThread::Qt << "thread_low"
                                               << "[thread_low]";
}

void TestTracesFront::threadTagNamesTheCallingThread()
{
    QFETCH(CallerThread, caller);
    QFETCH(QString, threadName);
    QFETCH(QString, tag);

    const QString marker =
        QStringLiteral("thread tag of %1").arg(QString::fromLatin1(QTest::currentDataTag()));
    auto log = [marker]() { TraceInfo(marker, 0); };
    switch (caller)
    {
    case CallerThread::Main:
        log();
        break;
    case CallerThread::Qt:
        RunOnQThread(threadName, log);
        break;
    case CallerThread::Foreign:
        std::thread(log).join();
        break;
    }
    const QString pattern = QStringLiteral("^\\[\\d{13}\\]") + QRegularExpression::escape(tag) +
                            QStringLiteral("\\[M\\]") + QRegularExpression::escape(marker) + QLatin1Char('$');
    QTRY_VERIFY2(HasLine(InfoPath(), pattern), qPrintable(QString::fromUtf8(ReadAll(InfoPath()))));
}

void TestTracesFront::bannerPrecedesFirstLineOfEachFile()
{
    // Info lines were logged by the previous functions, errors not yet.
    QVERIFY(!QFileInfo::exists(ErrorPath()));
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    TraceError(QStringLiteral("first error"), 0);
    TraceError(QStringLiteral("second error"), 0);
    QTRY_COMPARE(Lines(ErrorPath()).size(), 5);

    const QRegularExpression programStart(
        QStringLiteral("^\\[\\d{13}\\]\\[MAIN\\]\\[M\\]TestApp PROGRAM START$"));
    const QRegularExpression version(QStringLiteral("^\\[\\d{13}\\]\\[MAIN\\]\\[M\\]Version 1\\.1\\.3$"));
    const QRegularExpression clock(QStringLiteral("^\\[\\d{13}\\]\\[MAIN\\]\\[T\\](\\d{13})$"));
    for (const QString& path : {ErrorPath(), InfoPath()})
    {
        const QStringList lines = Lines(path);
        QVERIFY2(lines.size() >= 4, qPrintable(path));
        QVERIFY2(programStart.match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
        QVERIFY2(version.match(lines.at(1)).hasMatch(), qPrintable(lines.at(1)));
        const QRegularExpressionMatch clockMatch = clock.match(lines.at(2));
        QVERIFY2(clockMatch.hasMatch(), qPrintable(lines.at(2)));
        // The files were opened a moment ago, when the worker was created.
        const qint64 openedAt = clockMatch.captured(1).toLongLong();
        QVERIFY(openedAt <= before && openedAt > before - 60 * 1000);
        QCOMPARE(lines.filter(QStringLiteral("PROGRAM START")).size(), 1);
        QVERIFY(!Contains(path, QStringLiteral("dropped before set-up")));
        QVERIFY(!Contains(path, QStringLiteral("dropped while uninitialised")));
    }
    const QStringList errors = Lines(ErrorPath());
    QVERIFY(QRegularExpression(MAIN_PREFIX + QStringLiteral("first error$")).match(errors.at(3)).hasMatch());
    QVERIFY(QRegularExpression(MAIN_PREFIX + QStringLiteral("second error$")).match(errors.at(4)).hasMatch());
}

void TestTracesFront::errorHookRunsOnCallerBeforeEachError()
{
    const int before = errorHookCalls;
    TraceInfo(QStringLiteral("info runs no hook"), 0);
    QCOMPARE(errorHookCalls.load(), before);
    TraceError(QStringLiteral("hooked on main"), 0);
    QCOMPARE(errorHookCalls.load(), before + 1);
    QCOMPARE(errorHookThread.load(), QThread::currentThread());

    QThread* caller = nullptr;
    RunOnQThread(QStringLiteral("WORKER"),
                 [&caller]()
                 {
                     caller = QThread::currentThread();
                     TraceError(QStringLiteral("hooked on worker"), 0);
                 });
    QCOMPARE(errorHookCalls.load(), before + 2);
    QCOMPARE(errorHookThread.load(), caller);
    QTRY_VERIFY(HasLine(ErrorPath(), QStringLiteral("\\[WORKER\\]\\[M\\]hooked on worker$")));
}

void TestTracesFront::linesAreDroppedWhileDisabled()
{
    DisableTraces();
    QVERIFY(!TracesWorker()->enabled);
    TraceError(QStringLiteral("dropped while disabled"), 0);
    TraceInfo(QStringLiteral("dropped while disabled"), 0);
    EnableTraces();
    TraceDebug(QStringLiteral("debug level is never written"));
    TraceError(QStringLiteral("kept after enable"), 0);
    TraceInfo(QStringLiteral("kept after enable"), 0);
    // Lines keep their order, so once the later line is written the earlier ones are known to be lost.
    QTRY_VERIFY(Contains(ErrorPath(), QStringLiteral("kept after enable")));
    QTRY_VERIFY(Contains(InfoPath(), QStringLiteral("kept after enable")));
    for (const QString& path : {ErrorPath(), InfoPath()})
    {
        QVERIFY(!Contains(path, QStringLiteral("dropped while disabled")));
        QVERIFY(!Contains(path, QStringLiteral("debug level")));
    }
}

void TestTracesFront::elapsedTagIsZeroPaddedAndNeverCut_data()
{
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("tag");

    QTest::newRow("start") << qint64(0) << "[0000000000000]";
    QTest::newRow("a few seconds") << qint64(4321) << "[0000000004321]";
    QTest::newRow("largest 13 digits") << qint64(9999999999999) << "[9999999999999]";
    QTest::newRow("10^13 grows to 14 digits") << qint64(10000000000000) << "[10000000000000]";
    QTest::newRow("15 digits kept whole") << qint64(123456789012345) << "[123456789012345]";
}

void TestTracesFront::elapsedTagIsZeroPaddedAndNeverCut()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, tag);
    QCOMPARE(TraceElapsedTag(elapsedMs), tag);
}

void TestTracesFront::unitPathFollowsTheSourceTree_data()
{
    QTest::addColumn<QString>("sourceFile");
    QTest::addColumn<QString>("unitPath");

    QTest::newRow("absolute Linux path") << "/home/b/tarvo/mng_launcher/DEVICE/DEVICE_ClassMainBackEnd.cpp"
                                         << "..\\mng_launcher\\DEVICE\\DEVICE_ClassMainBackEnd";
    QTest::newRow("Windows path")
        << "C:\\src\\tarvo\\mng_launcher\\MODULES\\QT_TRACES\\TRACES_ClassWorkerFile.cpp"
        << "..\\mng_launcher\\MODULES\\QT_TRACES\\TRACES_ClassWorkerFile";
    QTest::newRow("relative path") << "../mng_launcher/GUI/GUI_ClassMainWindow.cpp"
                                   << "..\\mng_launcher\\GUI\\GUI_ClassMainWindow";
    QTest::newRow("header") << "/x/mng_launcher/DEVICE/DEVICE_DeviceTables.h"
                            << "..\\mng_launcher\\DEVICE\\DEVICE_DeviceTables";
    QTest::newRow("checkout named like the tree")
        << "/srv/mng_launcher/src/mng_launcher/DEVICE/DEVICE_Helpers.cpp"
        << "..\\mng_launcher\\DEVICE\\DEVICE_Helpers";
    QTest::newRow("dot in a folder, none in the file") << "/x/mng_launcher/v1.5/README"
                                                       << "..\\mng_launcher\\v1.5\\README";
}

void TestTracesFront::unitPathFollowsTheSourceTree()
{
    QFETCH(QString, sourceFile);
    QFETCH(QString, unitPath);
    QCOMPARE(TraceUnitPath(sourceFile.toUtf8().constData()), unitPath);
}

void TestTracesFront::macrosComposeTheMessage_data()
{
    QTest::addColumn<StandInCall>("call");
    QTest::addColumn<bool>("isError");
    QTest::addColumn<QString>("message");

    QTest::newRow("TRACE_ERROR")
        << &StandIn::SLOT_ShutOrRebootSession << true
        << "..\\mng_launcher\\DEVICE\\DEVICE_ClassMainBackEnd SLOT_ShutOrRebootSession() "
           "Line 1202 Failed to identify session";
    QTest::newRow("TRACE_INFO")
        << &StandIn::RunProcess << false
        << "..\\mng_launcher\\MODULES\\QT_UTILS\\UTILS_ZrProcess RunProcess() Line 79 "
           "Process started";
}

void TestTracesFront::macrosComposeTheMessage()
{
    QFETCH(StandInCall, call);
    QFETCH(bool, isError);
    QFETCH(QString, message);

    call();
    const QString path = isError ? ErrorPath() : InfoPath();
    QTRY_VERIFY2(HasLine(path, MAIN_PREFIX + QRegularExpression::escape(message) + QLatin1Char('$')),
                 qPrintable(QString::fromUtf8(ReadAll(path))));
}

// A password that is part of a server's address never reaches a log file (nor, from there, a support
// bundle), whoever composed the line: Qt's own error texts name the whole address.
void TestTracesFront::addressesLoseTheirUserInfo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("user and password")
        << "Error transferring http://tarvo:s3cret@127.0.0.1:8470/x.zip - server replied: Not Found"
        << "Error transferring http://127.0.0.1:8470/x.zip - server replied: Not Found";
    QTest::newRow("user only, https") << "server https://me@example.com"
                                      << "server https://example.com";
    QTest::newRow("two addresses") << "http://a:b@one/ then http://c:d@two/p"
                                   << "http://one/ then http://two/p";
    QTest::newRow("an @ in the path is no user info") << "http://host/users/@me and mail me@example.com"
                                                      << "http://host/users/@me and mail me@example.com";
}

void TestTracesFront::addressesLoseTheirUserInfo()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    TraceError(text, 0);
    TraceErrorAt(QStringLiteral("..\\mng_launcher\\X"), "F", 1, text);
    QTRY_VERIFY(Contains(ErrorPath(), QStringLiteral("[M]") + written + QLatin1Char('\n')));
    QTRY_VERIFY(Contains(ErrorPath(), QStringLiteral("F() Line 1 ") + written + QLatin1Char('\n')));
    QVERIFY(text == written || !Contains(ErrorPath(), text));
}

void TestTracesFront::messageWithLineBreaksIsWrittenUnchanged()
{
    const QString message = QStringLiteral("spans\nseveral lines\n\nof the file");
    TraceInfo(message, 0);
    QTRY_VERIFY(Contains(InfoPath(), QStringLiteral("[M]") + message + QLatin1Char('\n')));
}

void TestTracesFront::linesAreUtf8EndingInLineFeed()
{
    const QString text = QStringLiteral("Überprüfung – 日本語 ✓ ñ");
    TraceError(text, 0);
    TraceInfo(text, 0);
    for (const QString& path : {ErrorPath(), InfoPath()})
    {
        const QByteArray expected = QByteArrayLiteral("[M]") + text.toUtf8() + '\n';
        QTRY_VERIFY(ReadAll(path).contains(expected));
        const QByteArray content = ReadAll(path);
        QVERIFY(!content.contains('\r'));
        QVERIFY(content.endsWith('\n'));
        QCOMPARE(QString::fromUtf8(content).toUtf8(), content);
    }
}

void TestTracesFront::linesOfEachThreadKeepCallOrder()
{
    const int count = 300;
    QThread* other = QThread::create(
        [count]()
        {
            for (int i = 0; i < count; ++i)
            {
                TraceInfo(QStringLiteral("order other %1").arg(i), 0);
            }
        });
    other->setObjectName(QStringLiteral("OTHER"));
    other->start();
    for (int i = 0; i < count; ++i)
    {
        TraceInfo(QStringLiteral("order main %1").arg(i), 0);
    }
    other->wait();
    delete other;

    QTRY_VERIFY(Contains(InfoPath(), QStringLiteral("order main %1\n").arg(count - 1)) &&
                Contains(InfoPath(), QStringLiteral("order other %1\n").arg(count - 1)));
    const QRegularExpression ordered(QStringLiteral("\\[M\\]order (main|other) (\\d+)$"));
    QHash<QString, int> next;
    for (const QString& line : Lines(InfoPath()))
    {
        const QRegularExpressionMatch match = ordered.match(line);
        if (match.hasMatch())
        {
            QCOMPARE(match.captured(2).toInt(), next[match.captured(1)]++);
        }
    }
    QCOMPARE(next.value(QStringLiteral("main")), count);
    QCOMPARE(next.value(QStringLiteral("other")), count);
}

void TestTracesFront::rotationContinuesInNumberedFilesWithBanner()
{
    const QString errorPath = ErrorPath();
    const QString infoPath = InfoPath();
    const QByteArray errorBefore = ReadAll(errorPath);
    const QByteArray infoBefore = ReadAll(infoPath);

    for (const QString& suffix : {QStringLiteral(".001"), QStringLiteral(".002")})
    {
        capturedWarnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(CaptureWarnings);
        RotateTraceFiles();
        qInstallMessageHandler(previous);
        QVERIFY2(capturedWarnings.isEmpty(), qPrintable(capturedWarnings.join(QLatin1Char('\n'))));
        QVERIFY(TracesWorker()->enabled);

        TraceError(QStringLiteral("error after rotation") + suffix, 0);
        TraceInfo(QStringLiteral("info after rotation") + suffix, 0);
        for (const QString& path : {errorPath + suffix, infoPath + suffix})
        {
            QTRY_COMPARE(Lines(path).size(), 4);
            const QStringList lines = Lines(path);
            QVERIFY2(lines.at(0).endsWith(QStringLiteral("[MAIN][M]TestApp PROGRAM START")),
                     qPrintable(lines.at(0)));
            QVERIFY(lines.at(1).endsWith(QStringLiteral("[MAIN][M]Version 1.1.3")));
            QVERIFY(lines.at(3).endsWith(QStringLiteral("after rotation") + suffix));
        }
        QCOMPARE(QFileInfo(LogFolder() + QStringLiteral("/CURRENT_ERROR.lnk")).symLinkTarget(),
                 errorPath + suffix);
        QCOMPARE(QFileInfo(LogFolder() + QStringLiteral("/CURRENT_INFO.lnk")).symLinkTarget(),
                 infoPath + suffix);
    }
    // The run's own files are left as they were, and the stored paths keep the run's name.
    QCOMPARE(ReadAll(errorPath), errorBefore);
    QCOMPARE(ReadAll(infoPath), infoBefore);
    QCOMPARE(ErrorPath(), errorPath);
    QCOMPARE(InfoPath(), infoPath);
}

void TestTracesFront::linesAfterTheTraceThreadEndedAreFlushedInOrder()
{
    // The run's end: the trace thread's loop has stopped, the teardown still logs.
    traceThread.quit();
    QVERIFY(traceThread.wait(5000));
    const int count = 200;
    for (int i = 0; i < count; ++i)
    {
        TRACE_ERROR(QStringLiteral("late error %1").arg(i));
        TRACE_INFO(QStringLiteral("late info %1").arg(i));
    }
    QVERIFY(!Contains(InfoPath(), QStringLiteral("late info 0\n")));
    FlushTraces();
    const QStringList errors = Lines(ErrorPath()).filter(QStringLiteral("late error "));
    const QStringList infos = Lines(InfoPath()).filter(QStringLiteral("late info "));
    QCOMPARE(errors.size(), count);
    QCOMPARE(infos.size(), count);
    for (int i = 0; i < count; ++i)
    {
        QVERIFY2(errors.at(i).endsWith(QStringLiteral("late error %1").arg(i)), qPrintable(errors.at(i)));
        QVERIFY2(infos.at(i).endsWith(QStringLiteral("late info %1").arg(i)), qPrintable(infos.at(i)));
    }
    traceThread.start(); // for the tests after this one
}

QTEST_GUILESS_MAIN(TestTracesFront)
#include "TestTracesFront.moc"
