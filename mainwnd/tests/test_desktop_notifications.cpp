// The notifications as the desktop receives them: a fake server owning
// org.freedesktop.Notifications on a private session bus records every call and plays the
// user's clicks back as its signals. Skipped, saying why, where no bus can be started.
#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QClipboard>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QImage>
#include <QMutex>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include "mainwnd/desktop_notifications.h"
#include <testing/temp_folder.h>
#include <tidewell/tidewell.h>
#include <uikit/ui_strings.h>
#include <viewers/capture_export.h>

#include "arrived_files.h"
#include "support/private_session_bus.h"

namespace {

using quillory::test::TempFolder;

// Object path and interface that the fake server's signals carry. The client under test has to
// match both to receive ActionInvoked and NotificationClosed.
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// A notification server that records what it is sent. It answers on a thread of its own, as
// a server in another process does, while the program's calls wait for it.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One Notify request as it was received. The actions list is flat, alternating key and label.
    // The app name, icon and timeout are dropped because no test checks them.
    struct Call {
        uint nReplacesId;
        QString strSummary;
        QString strBody;
        QStringList actions;
        QVariantMap hints;
    };
    // The connection is kept so that Emit sends signals from the same bus connection that owns the
    // service name.
    explicit FakeNotificationServer(QDBusConnection bus) : m_bus(std::move(bus)) {}

    // Returns a copy taken under the mutex, because Notify appends on serverThread while the test
    // thread reads. After each Pass, call again to see the new entries.
    std::vector<Call> Calls() {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    // Counts GetCapabilities calls, so a test can tell whether the client kept the earlier answer
    // or asked again.
    int CapabilityAsks() {
        QMutexLocker lock(&m_mutex);
        return m_nCapabilityAsks;
    }
    // Only the next GetCapabilities call sees the new list. A client that cached the earlier
    // answer keeps using it.
    void SetCapabilities(QStringList capabilities) {
        QMutexLocker lock(&m_mutex);
        m_capabilities = std::move(capabilities);
    }
    // As the server tells every client.
    void Emit(const QString& signal, const QVariantList& arguments) {
        // A signal with no destination goes to every connection that matches the path and
        // interface. The tests pass unsigned ids such as 7u so that they cross as uint32.
        QDBusMessage message = QDBusMessage::createSignal(kPath, kInterface, signal);
        message.setArguments(arguments);
        m_bus.send(message);
    }

public slots:
    // Exported by ExportAllSlots and run on serverThread. It counts the ask and returns the list,
    // both under the mutex.
    QStringList GetCapabilities() {
        QMutexLocker lock(&m_mutex);
        ++m_nCapabilityAsks;
        return m_capabilities;
    }
    // Follows the Notify signature of the notifications spec. The unnamed parameters are the app
    // name, the icon and the timeout, which are ignored.
    uint Notify(const QString&, uint replacesId, const QString&, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
        QMutexLocker lock(&m_mutex);
        m_calls.push_back({replacesId, summary, body, actions, hints});
        // A replace keeps its id, and a new notification gets the next counter value. The first
        // new notification in every test is therefore id 7, and a later one that replaces it
        // carries 7.
        return replacesId != 0 ? replacesId : m_nNext++;
    }
    // Exists so that a client's CloseNotification call finds a method. Nothing is recorded.
    void CloseNotification(uint) {}
    // The non-const reference parameters become extra D-Bus reply values, after the returned name.
    QString GetServerInformation(QString& vendor, QString& version, QString& protocolVersion) {
        vendor = QStringLiteral("test");
        version = protocolVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }

private:
    QDBusConnection m_bus;
    QMutex m_mutex;
    // These defaults offer buttons and plain body text but not body-markup, so clip text goes out
    // unescaped unless a test changes the list.
    QStringList m_capabilities = {QStringLiteral("actions"), QStringLiteral("body")};
    std::vector<Call> m_calls;
    // First id handed out. Tests name 7 in ActionInvoked, in NotificationClosed and as the
    // expected replaces id.
    uint m_nNext = 7;
    int m_nCapabilityAsks = 0;
};

// The image-data hint as it crossed the bus.
struct ImageHint {
    // Declared in the order of the spec's (iiibiiay) image-data structure: width, height,
    // rowstride, has-alpha, bits per sample, channels, then the pixel bytes.
    int width = 0, height = 0, stride = 0;
    bool alpha = false;
    int bits = 0, channels = 0;
    QByteArray data;
};
// Reads the structure from the QDBusArgument held in the variant. The reads must follow the wire
// order, or every later field shifts.
ImageHint ReadImageHint(const QVariant& value) {
    ImageHint hint;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginStructure();
    argument >> hint.width >> hint.height >> hint.stride >> hint.alpha >> hint.bits >>
        hint.channels >> hint.data;
    argument.endStructure();
    return hint;
}

// Fixed clock for the notifier. Summaries that print a time, and captures dated relative to it,
// come out the same on every run.
constexpr std::int64_t kNow = 1765000000;

class DesktopNotificationsTest : public ::testing::Test {
protected:
    // English strings let summaries and labels be compared as text. Two named connections to one
    // private bus act as separate server and client processes.
    void SetUp() override {
        SelectUiStrings(kLangEnglish);
        // Start returns an empty string on success and the reason on failure. The reason becomes
        // the skip message.
        const QString why = bus.Start();
        if (!why.isEmpty()) GTEST_SKIP() << "no private session bus: " << why.toStdString();
        serverBus = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("fake-server"));
        clientBus = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("client"));
        ASSERT_TRUE(serverBus.isConnected() && clientBus.isConnected());
        // The object moves to serverThread before it is registered, so incoming calls run there
        // while the client waits for replies. The well-known name is claimed last, after the
        // object exists.
        server = new FakeNotificationServer(serverBus);
        server->moveToThread(&serverThread);
        serverThread.start();
        ASSERT_TRUE(serverBus.registerObject(kPath, server, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serverBus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        // Only the copy action is supplied: it puts the capture's file on the clipboard. The clock
        // lambda pins "now" to kNow.
        sender = std::make_unique<CDesktopNotifications>(clientBus);
        notifier = std::make_unique<CArrivalNotifier>(
            *sender,
            CArrivalNotifier::Actions{{},
                                      [](const ArrivedCapture& c) {
                                          CopyCaptureToClipboard(
                                              QString::fromStdU16String(c.strPath),
                                              QApplication::clipboard());
                                      },
                                      {}},
            [] { return QDateTime::fromSecsSinceEpoch(kNow); });
        // These lambdas call notifier, so they can be set only after it is built. Close and action
        // signals reach it by notification id.
        sender->SetOnClosed([this](std::uint32_t id) { notifier->OnClosed(id); });
        sender->SetOnAction(
            [this](std::uint32_t id, const QString& key) { notifier->OnAction(id, key); });
    }
    // The notifier goes first because it holds a reference to *sender. The object is unregistered
    // before the thread stops, so no call arrives during shutdown. When SetUp skipped early,
    // server is null and only the disconnects run.
    void TearDown() override {
        notifier.reset();
        sender.reset();
        if (server) {
            serverBus.unregisterObject(kPath);
            serverThread.quit();
            serverThread.wait();
            delete server;
            server = nullptr;
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-server"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }

    // The picture a test's picture capture holds.
    static QImage PictureImage() {
        // A 300×150 picture in one colour. The image hint is expected to be 128×64, which is this
        // picture scaled to 128 wide with its 2:1 shape kept.
        QImage image(300, 150, QImage::Format_ARGB32);
        image.fill(QColor(10, 200, 30));
        return image;
    }
    // Runs one sync pass through status, PassStarted then PassEnded, and hands the outcome to the
    // notifier, which is what issues Notify.
    void Pass(std::vector<ArrivedCapture> arrived, bool bFirst = false) {
        SyncPassOutcome outcome;
        outcome.arrived = std::move(arrived);
        outcome.bFirstPass = bFirst;
        status.PassStarted();
        status.PassEnded(outcome);
        notifier->AfterPass(outcome, status, false);
    }

    PrivateSessionBus bus;
    // QDBusConnection needs a name. These unconnected ones are replaced in SetUp, and they stay
    // unconnected if SetUp skips.
    QDBusConnection serverBus{QStringLiteral("none")};
    QDBusConnection clientBus{QStringLiteral("none")};
    QThread serverThread;
    FakeNotificationServer* server = nullptr;
    std::unique_ptr<CDesktopNotifications> sender;
    std::unique_ptr<CArrivalNotifier> notifier;
    CSyncStatus status;
    TempFolder folder;
    // Members are initialised in declaration order, so folder exists before files writes into it.
    mainwnd::test::ArrivedFiles files{folder.data()};
};

}  // namespace

// Three captures in one pass give one Notify. The summary counts them, and the body names the
// newest, b.png at kNow against kNow−100 and kNow−50. Being a picture, it also supplies the image
// hint.
TEST_F(DesktopNotificationsTest, APassOfThreeIsOneNotifyAndTheNextReplacesIt) {
    Pass({files.Clip(1, "a.txt", "first clip", kNow - 100),
          files.Picture(2, "b.png", kNow, PictureImage()),
          files.Clip(3, "c.txt", "third <clip> & more", kNow - 50)});
    std::vector<FakeNotificationServer::Call> calls = server->Calls();
    ASSERT_EQ(calls.size(), 1u);
    const FakeNotificationServer::Call call = calls[0];
    EXPECT_EQ(call.nReplacesId, 0u);
    EXPECT_EQ(call.strSummary, QStringLiteral("3 new captures"));
    EXPECT_EQ(call.strBody, QStringLiteral("b.png"));
    EXPECT_EQ(call.actions, (QStringList{"default", "Open", "open", "Open", "copy", "Copy",
                                         "show-in-folder", "Show in folder"}));
    EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString(), "quillory");
    ASSERT_TRUE(call.hints.contains(QStringLiteral("image-data")));
    const ImageHint image = ReadImageHint(call.hints.value(QStringLiteral("image-data")));
    EXPECT_EQ(image.width, 128);
    EXPECT_EQ(image.height, 64);
    EXPECT_EQ(image.stride, 128 * 4);
    EXPECT_TRUE(image.alpha);
    EXPECT_EQ(image.bits, 8);
    EXPECT_EQ(image.channels, 4);
    ASSERT_EQ(image.data.size(), 128 * 64 * 4);
    // The fill colour is 10, 200, 30, which is 0x0a, 0xc8, 0x1e, with opaque alpha 0xff.
    EXPECT_EQ(image.data.left(4), QByteArray("\x0a\xc8\x1e\xff", 4));  // R, G, B, A

    // A server that does not read markup gets the clip's text as it is.
    Pass({files.Clip(4, "d.txt", "x < y & z", kNow + 10)});
    calls = server->Calls();
    ASSERT_EQ(calls.size(), 2u);
    // The second pass replaces the notification that the first pass got as id 7.
    EXPECT_EQ(calls[1].nReplacesId, 7u);
    EXPECT_EQ(calls[1].strSummary,
              "New text clip, " + QDateTime::fromSecsSinceEpoch(kNow + 10).toString("HH:mm"));
    EXPECT_EQ(calls[1].strBody, QStringLiteral("x < y & z"));
    EXPECT_FALSE(calls[1].hints.contains(QStringLiteral("image-data")));
}

// With body-markup advertised, the client escapes < and & in the clip text before sending it.
TEST_F(DesktopNotificationsTest, AServerThatReadsMarkupGetsTheClipEscaped) {
    server->SetCapabilities({QStringLiteral("actions"), QStringLiteral("body-markup")});
    Pass({files.Clip(1, "a.txt", "x < y & z", kNow)});
    ASSERT_EQ(server->Calls().size(), 1u);
    EXPECT_EQ(server->Calls()[0].strBody, QStringLiteral("x &lt; y &amp; z"));
}

// Clicking "copy" on id 7 copies the newest clip, b.txt, not the older a.txt. Once closed with
// reason 2, the notification is forgotten, and the next pass sends a new one with replaces id 0.
TEST_F(DesktopNotificationsTest, CopyPutsTheCaptureOnTheClipboardAndClosingForgetsIt) {
    Pass({files.Clip(1, "a.txt", "old", kNow - 100),
          files.Clip(2, "b.txt", "the newest clip", kNow)});
    ASSERT_EQ(server->Calls().size(), 1u);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    server->Emit(QStringLiteral("ActionInvoked"), {7u, QStringLiteral("copy")});
    // The signal reaches the client asynchronously, so qWaitFor spins the event loop for up to
    // 5000 ms until the clipboard changes.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return QApplication::clipboard()->text() == QStringLiteral("the newest clip"); },
        5000))
        << QApplication::clipboard()->text().toStdString();

    server->Emit(QStringLiteral("NotificationClosed"), {7u, 2u});
    EXPECT_TRUE(QTest::qWaitFor([this] { return notifier->ArrivalId() == 0; }, 5000));
    Pass({files.Clip(3, "c.txt", "later", kNow + 5)});
    ASSERT_EQ(server->Calls().size(), 2u);
    EXPECT_EQ(server->Calls()[1].nReplacesId, 0u);
}

// A first pass sends nothing at all. A server whose capabilities lack "actions" gets an empty
// action list.
TEST_F(DesktopNotificationsTest, NoButtonsWithoutTheCapabilityAndNoneForTheFirstPass) {
    Pass({files.Clip(1, "a.txt", "history", kNow)}, true);
    EXPECT_TRUE(server->Calls().empty());
    server->SetCapabilities({QStringLiteral("body")});
    Pass({files.Clip(2, "b.txt", "news", kNow)});
    ASSERT_EQ(server->Calls().size(), 1u);
    EXPECT_TRUE(server->Calls()[0].actions.isEmpty());
}

// Two passes trigger a single capability ask. Releasing the name and claiming it again changes its
// owner, and after that the client asks again.
TEST_F(DesktopNotificationsTest, AServerIsAskedWhatItCanDoOnceUntilAnotherTakesItsName) {
    Pass({files.Clip(1, "a.txt", "one", kNow)});
    Pass({files.Clip(2, "b.txt", "two", kNow)});
    ASSERT_EQ(server->Calls().size(), 2u);
    EXPECT_FALSE(server->Calls()[1].actions.isEmpty());
    EXPECT_EQ(server->CapabilityAsks(), 1);

    // Another server, one without buttons, takes the name.
    server->SetCapabilities({QStringLiteral("body")});
    const QString name = QStringLiteral("org.freedesktop.Notifications");
    ASSERT_TRUE(serverBus.unregisterService(name));
    ASSERT_TRUE(serverBus.registerService(name));
    std::int64_t id = 3;
    // The client notices the new owner asynchronously, so the loop keeps sending passes with fresh
    // ids and file names until a Notify arrives without actions. qWaitFor's default timeout is 5
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        Pass({files.Clip(id, "c" + std::to_string(id) + ".txt", "more", kNow)});
        ++id;
        return server->Calls().back().actions.isEmpty();
    }));
    EXPECT_EQ(server->CapabilityAsks(), 2);
}

// When nobody owns the name, HasActions is false, Notify returns id 0, Close is a no-op and the
// notifier records no arrival id. An unconnected bus behaves the same.
TEST_F(DesktopNotificationsTest, NoServerOrNoBusSendsNothingAndFailsNothing) {
    ASSERT_TRUE(serverBus.unregisterService(QStringLiteral("org.freedesktop.Notifications")));
    EXPECT_FALSE(sender->HasActions());
    Notice notice;
    notice.strSummary = QStringLiteral("x");
    EXPECT_EQ(sender->Notify(0, notice), 0u);
    sender->Close(3);
    Pass({files.Clip(1, "a.txt", "news", kNow)});
    EXPECT_EQ(notifier->ArrivalId(), 0u);

    CDesktopNotifications noBus(QDBusConnection(QStringLiteral("not connected")));
    EXPECT_FALSE(noBus.HasActions());
    EXPECT_EQ(noBus.Notify(0, notice), 0u);
    noBus.Close(1);
}

#include "test_desktop_notifications.moc"
