/*
 * Checks how SystemFileManager reveals a file, against a fake file manager living in the same
 * process. The fake sits on a second, named bus connection, while the code under test calls
 * through the session bus. Each row sets whether the fake is present and how it answers, then
 * counts how often the containing folder was opened instead.
 */
#include "DesktopAdapters.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTest>
#include <QTimer>

using namespace glintfold;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// org.freedesktop.FileManager1 as a file manager offers it, answering after a delay, with an
// error, or never.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    enum class Answer { success, failure, never };

    FakeFileManager(Answer answer, int delayMs)
        : m_answer(answer)
        , m_delayMs(delayMs) {}

    // Gathers the URIs of every call, so a file shown twice fails the comparison in revealFile().
    QStringList shown;

public Q_SLOTS:
    // Qt D-Bus fills in the trailing message parameter itself; callers see only the two arguments
    // before it.
    void ShowItems(const QStringList& uris, const QString& startupId, const QDBusMessage& message) {
        Q_UNUSED(startupId);
        shown += uris;
        // Without this, Qt would reply as soon as the slot returns, and neither the delay nor the
        // missing answer could be played out.
        message.setDelayedReply(true);
        if (m_answer == Answer::never)
            return;
        // The message is captured by value because the reply is built from it after the slot has
        // returned.
        QTimer::singleShot(m_delayMs, this, [this, message] {
            const QDBusMessage reply = m_answer == Answer::success
                                           ? message.createReply()
                                           : message.createErrorReply(QDBusError::Failed, u"no window"_s);
            // Looks up the connection by the name revealFile() opened it under; the two must
            // match.
            QDBusConnection(u"file-manager"_s).send(reply);
        });
    }

private:
    Answer m_answer;
    int m_delayMs;
};

} // namespace

// Lets the enum serve as a test data column; it has to stand at global scope, before its first use
// there.
Q_DECLARE_METATYPE(FakeFileManager::Answer)

class TestFileManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void revealFile_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<FakeFileManager::Answer>("answer");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("folderOpenings");

        QTest::newRow("shows the file") << true << FakeFileManager::Answer::success << 0 << 0;
        // 1500 ms is longer than the 1000 ms handed to SystemFileManager, yet no folder may open:
        // a late answer is not a refusal.
        QTest::newRow("slow to start, shows it later")
            << true << FakeFileManager::Answer::success << 1500 << 0;
        QTest::newRow("refuses: the folder opens") << true << FakeFileManager::Answer::failure << 0 << 1;
        QTest::newRow("never answers: not opened twice") << true << FakeFileManager::Answer::never << 0 << 0;
        QTest::newRow("no file manager: the folder opens")
            << false << FakeFileManager::Answer::success << 0 << 1;
    }

    // Revealing never waits for the file manager, and opens the folder only where nobody will show
    // the file.
    void revealFile() {
        QFETCH(bool, present);
        QFETCH(FakeFileManager::Answer, answer);
        QFETCH(int, delayMs);
        QFETCH(int, folderOpenings);

        QDBusConnection service =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"file-manager"_s);
        QVERIFY(service.isConnected());
        FakeFileManager fake(answer, delayMs);
        if (present) {
            // The object is registered before the name, so whoever finds the service also finds
            // something to answer.
            QVERIFY(service.registerObject(u"/org/freedesktop/FileManager1"_s, &fake,
                                           QDBusConnection::ExportAllSlots));
            QVERIFY(service.registerService(u"org.freedesktop.FileManager1"_s));
        }

        QList<QUrl> opened;
        // The opener only records the URLs, so no real folder window appears.
        SystemFileManager files(
            QDBusConnection::sessionBus(), [&](const QUrl& url) { opened += url; }, 1000ms);
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
        tick.start(20);

        files.revealFile(u"/pictures/Glintfold/capture-0001.png"_s);
        QVERIFY(opened.isEmpty()); // nothing decided before the answer
        // Outlasts both the fake's delay and the 1000 ms. With no delay, 1300 ms has room for 65
        // ticks and 32 are asked for; with 1500 ms it is 140 and 70.
        QTest::qWait(delayMs + 1300);
        // The window thread kept running while the file manager took its time.
        QVERIFY2(ticks >= (delayMs + 1300) / 20 / 2, qPrintable(QString::number(ticks)));

        if (present)
            QCOMPARE(fake.shown, QStringList{u"file:///pictures/Glintfold/capture-0001.png"_s});
        // The count comes first, since the loop below checks nothing when the list is empty.
        QCOMPARE(opened.size(), folderOpenings);
        for (const QUrl& url : opened)
            QCOMPARE(url, QUrl::fromLocalFile(u"/pictures/Glintfold"_s));

        service.unregisterService(u"org.freedesktop.FileManager1"_s);
        service.unregisterObject(u"/org/freedesktop/FileManager1"_s);
        // The next row connects under the same name and would get this connection back if it were
        // kept.
        QDBusConnection::disconnectFromBus(u"file-manager"_s);
    }
};

QTEST_GUILESS_MAIN(TestFileManager)
#include "tst_FileManager.moc"
