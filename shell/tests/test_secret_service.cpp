// The keyring against a real Secret Service (gnome-keyring-daemon on a private
// session bus from dbus-run-session): the password goes in at login, comes
// back at a restart, moves out of an old profile once and leaves at logout; a
// locked keyring signs out with its reason and nothing is written. Skipped,
// saying why, where no such service can be started.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/keychain_password_store.h"
#include "shell/quillory_app.h"
#include "shell/sync_worker.h"

#include "support/fake_data_set.h"
#include "support/fake_sync_view.h"
#include "support/private_session_bus.h"
#include "support/test_app_env.h"

using tidewell::test::FakeDataSet;

namespace {

// Every wait is bounded: a keyring that neither answers nor fails is a failure, not a hang.
constexpr int kWaitMs = 15000;

// dbus-run-session running gnome-keyring-daemon, unlocked with a password on
// its standard input, in a home of its own and without a display (so a
// locked keyring cannot put up a prompt and wait for it). One per process: the
// bus connections of Qt and of libsecret are made once.
class PrivateSecretService : public ::testing::Environment {
public:
    static PrivateSecretService* Instance() { return s_pInstance; }
    const QString& Unavailable() const { return m_strWhy; }

    void SetUp() override {
        m_strWhy = Start();
        if (!m_strWhy.isEmpty())
            std::fprintf(stderr, "No private Secret Service, keyring tests skipped: %s\n",
                         qUtf8Printable(m_strWhy));
    }
    void TearDown() override { m_bus.Stop(); }

private:
    QString Start() {
        for (const char* tool : {"dbus-run-session", "gnome-keyring-daemon", "secret-tool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
        }
        if (!m_home.isValid()) return QStringLiteral("no temporary folder");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + "/data");
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        const QString why = m_bus.Start(
            QStringLiteral("gnome-keyring-daemon --foreground --unlock --components=secrets"), env,
            "unlock-me");
        if (!why.isEmpty()) return why;
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.Address().toUtf8());
        const bool up = QTest::qWaitFor(
            [] {
                QDBusConnection bus = QDBusConnection::sessionBus();
                return bus.isConnected() &&
                       bus.interface()
                           ->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))
                           .value();
            },
            10000);
        if (!up)
            return QStringLiteral("gnome-keyring-daemon did not come up: ") +
                   QString::fromLocal8Bit(m_bus.Process().readAllStandardError());
        return {};
    }

    static PrivateSecretService* s_pInstance;
    QTemporaryDir m_home;
    PrivateSessionBus m_bus;
    QString m_strWhy = QStringLiteral("not started");

    friend const ::testing::Environment* Register();
};

PrivateSecretService* PrivateSecretService::s_pInstance = nullptr;

const ::testing::Environment* Register() {
    PrivateSecretService::s_pInstance = new PrivateSecretService;
    return ::testing::AddGlobalTestEnvironment(PrivateSecretService::s_pInstance);
}
const ::testing::Environment* const kSecretService = Register();

// Runs a command on the private bus; its output, or nothing when it failed.
std::optional<QString> RunTool(const QString& program, const QStringList& args,
                               const QByteArray& input = {}) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(5000)) return std::nullopt;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

std::optional<QString> Lookup(const QString& id) {
    return RunTool(QStringLiteral("secret-tool"),
                   {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("Quillory"),
                    QStringLiteral("user"), id});
}

// The attributes of the one keyring entry of the id, read over the bus.
std::map<QString, QString> ItemAttributes(const QString& id) {
    qDBusRegisterMetaType<QMap<QString, QString>>();
    const QString service = QStringLiteral("org.freedesktop.secrets");
    QDBusMessage search = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search << QVariant::fromValue(QMap<QString, QString>{
        {QStringLiteral("server"), QStringLiteral("Quillory")}, {QStringLiteral("user"), id}});
    const QDBusMessage found = QDBusConnection::sessionBus().call(search, QDBus::Block, 5000);
    if (found.arguments().isEmpty()) return {};
    const auto items = qdbus_cast<QList<QDBusObjectPath>>(found.arguments().first());
    if (items.size() != 1) return {};
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, items.first().path(), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Item") << QStringLiteral("Attributes");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
    if (reply.arguments().isEmpty()) return {};
    const auto map = qdbus_cast<QMap<QString, QString>>(
        reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>());
    std::map<QString, QString> attributes;
    for (auto it = map.cbegin(); it != map.cend(); ++it) attributes[it.key()] = it.value();
    return attributes;
}

// As QtKeychain's libsecret back end writes an entry.
bool StoreWithSecretTool(const QString& id, const QByteArray& password) {
    return RunTool(QStringLiteral("secret-tool"),
                   {QStringLiteral("store"), QStringLiteral("--label=Quillory"),
                    QStringLiteral("server"), QStringLiteral("Quillory"), QStringLiteral("user"),
                    id, QStringLiteral("type"), QStringLiteral("plaintext")},
                   password)
        .has_value();
}

class SecretService : public ::testing::Test {
protected:
    void SetUp() override {
        const QString& why = PrivateSecretService::Instance()->Unavailable();
        if (!why.isEmpty()) GTEST_SKIP() << "no private Secret Service: " << why.toStdString();
        ASSERT_TRUE(CKeychainPasswordStore().IsAvailable());
    }

    QuilloryAppEnv Env() {
        QuilloryAppEnv env = TestAppEnv(temp.path(), temp.path());
        env.createDataSet = [this](const std::u16string& folder) {
            dataSets.push_back(std::make_unique<FakeDataSet>(folder + u"/Data"));
            return dataSets.back().get();
        };
        env.createLoginFrm = [this](const char16_t*, const char16_t*, IKeyloft* keyloft) {
            return login ? login(keyloft) : 0;
        };
        env.runMainWindow = [this](CQuilloryApp& app) {
            if (inMainWindow) inMainWindow(app);
        };
        env.startProgram = [this](const QString&) { return ++restarts, true; };
        env.pPasswordStore = std::make_shared<CKeychainPasswordStore>();
        return env;
    }
    QString Root() const { return temp.path() + "/docs/Quillory"; }
    CAccountProfile Profile() const { return CAccountProfile(Root()); }
    QByteArray FileBytes() const {
        QFile file(Profile().Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static bool WaitFor(CQuilloryApp& app, PasswordOutcome::Where where) {
        return QTest::qWaitFor([&] { return app.PasswordState().eWhere == where; }, kWaitMs);
    }
    // A start with the profile as it is: the main window runs one pass and
    // hands the app to `then`.
    void StartAgain(const std::function<void(CQuilloryApp&)>& then) {
        inMainWindow = [&](CQuilloryApp& app) {
            FakeSyncView view;
            ASSERT_TRUE(app.Worker()->Start(&view));
            app.Worker()->RequestSync();
            then(app);
            app.Worker()->Stop();
        };
        CQuilloryApp app(Env());
        app.InitInstance();
    }

    QTemporaryDir temp;
    std::vector<std::unique_ptr<FakeDataSet>> dataSets;
    std::function<int(IKeyloft*)> login;
    std::function<void(CQuilloryApp&)> inMainWindow;
    int restarts = 0;
};

TEST_F(SecretService, LoginStoresInTheKeyringARestartSignsInFromItLogoutRemovesBoth) {
    login = [](IKeyloft* keyloft) { return keyloft->OnLogin(u"ann", u"s3cret-ä") == 0 ? 1 : 0; };
    inMainWindow = [](CQuilloryApp& app) {
        EXPECT_TRUE(WaitFor(app, PasswordOutcome::Keyring)) << app.PasswordState().eWhere;
    };
    {
        CQuilloryApp app(Env());
        app.InitInstance();
    }
    EXPECT_EQ(Lookup(QStringLiteral("ann")), QString::fromUtf8("s3cret-ä"));
    // What QtKeychain's libsecret back end writes: the service and the id, and more.
    const std::map<QString, QString> attributes = ItemAttributes(QStringLiteral("ann"));
    EXPECT_EQ(attributes.at(QStringLiteral("server")), QStringLiteral("Quillory"));
    EXPECT_EQ(attributes.at(QStringLiteral("user")), QStringLiteral("ann"));
    EXPECT_EQ(attributes.at(QStringLiteral("type")), QStringLiteral("plaintext"));
    for (const auto& [name, value] : attributes)
        std::fprintf(stderr, "keyring attribute %s = %s\n", qUtf8Printable(name),
                     qUtf8Printable(value));
    EXPECT_EQ(Profile().Read(), (AccountCredentials{u"ann", u""}));
    EXPECT_EQ(FileBytes(), QByteArray("a\0n\0n\0\0\0", 8));

    // A restart: the window first, then the first pass signs in with the keyring's password.
    StartAgain([&](CQuilloryApp& app) {
        EXPECT_TRUE(WaitFor(app, PasswordOutcome::Keyring)) << app.PasswordState().eWhere;
        EXPECT_TRUE(QTest::qWaitFor([&] { return app.Worker()->PassCount() == 1; }, kWaitMs));
        EXPECT_EQ(dataSets.back()->CountOf("signin ann s3cret-ä"), 1);
        app.Logout();
    });
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(Lookup(QStringLiteral("ann")).value_or(QString()), QString());
    EXPECT_FALSE(QFile::exists(Profile().Path()));
}

TEST_F(SecretService, AnOldProfileIsMigratedOnce) {
    QDir().mkpath(Root());
    ASSERT_TRUE(Profile().Write({u"bob", u"old-pw"}));
    StartAgain([&](CQuilloryApp& app) {
        EXPECT_TRUE(WaitFor(app, PasswordOutcome::Keyring)) << app.PasswordState().eWhere;
        // The file's password served the first pass without waiting.
        EXPECT_TRUE(QTest::qWaitFor([&] { return app.Worker()->PassCount() == 1; }, kWaitMs));
        EXPECT_EQ(dataSets.back()->CountOf("signin bob old-pw"), 1);
    });
    EXPECT_EQ(Lookup(QStringLiteral("bob")), QStringLiteral("old-pw"));
    EXPECT_EQ(Profile().Read(), (AccountCredentials{u"bob", u""}));

    // Changed in the keyring behind the program's back: the next start reads
    // it and writes nothing back.
    ASSERT_TRUE(StoreWithSecretTool(QStringLiteral("bob"), "new-pw"));
    StartAgain([&](CQuilloryApp& app) {
        EXPECT_TRUE(WaitFor(app, PasswordOutcome::Keyring)) << app.PasswordState().eWhere;
        EXPECT_TRUE(QTest::qWaitFor([&] { return app.Worker()->PassCount() == 1; }, kWaitMs));
        EXPECT_EQ(dataSets.back()->CountOf("signin bob new-pw"), 1);
    });
    EXPECT_EQ(Lookup(QStringLiteral("bob")), QStringLiteral("new-pw"));
    EXPECT_EQ(Profile().Read(), (AccountCredentials{u"bob", u""}));
}

// Last: the keyring stays locked for the rest of the process.
TEST_F(SecretService, ZLockedKeyringSignsOutWithTheReasonAndNothingIsWritten) {
    ASSERT_TRUE(StoreWithSecretTool(QStringLiteral("carl"), "carl-pw"));
    ASSERT_TRUE(RunTool(QStringLiteral("dbus-send"),
                        {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                         QStringLiteral("--dest=org.freedesktop.secrets"),
                         QStringLiteral("/org/freedesktop/secrets"),
                         QStringLiteral("org.freedesktop.Secret.Service.Lock"),
                         QStringLiteral("array:objpath:/org/freedesktop/secrets/collection/login")})
                    .has_value());

    // The password in the keyring, the keyring locked: signed out, no pass.
    QDir().mkpath(Root());
    ASSERT_TRUE(Profile().Write({u"carl", u""}));
    StartAgain([&](CQuilloryApp& app) {
        ASSERT_TRUE(WaitFor(app, PasswordOutcome::SignedOut)) << app.PasswordState().eWhere;
        EXPECT_EQ(app.PasswordState().strKeyringError,
                  QStringLiteral("the keyring is locked and was not unlocked"));
        std::fprintf(stderr, "locked keyring, reading: %s\n",
                     qUtf8Printable(PasswordStatusDetail(app.PasswordState())));
        QTest::qWait(200);
        EXPECT_EQ(app.Worker()->PassCount(), 0);
    });
    EXPECT_EQ(dataSets.back()->Calls(), std::vector<std::string>{});
    EXPECT_EQ(Profile().Read(), (AccountCredentials{u"carl", u""}));

    // An old profile stays as it is, and says why.
    ASSERT_TRUE(Profile().Write({u"dave", u"dave-pw"}));
    const QByteArray before = FileBytes();
    StartAgain([&](CQuilloryApp& app) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app.PasswordState().strKeyringError.isEmpty(); },
                                    kWaitMs));
        EXPECT_EQ(app.PasswordState().eWhere, PasswordOutcome::File);
        std::fprintf(stderr, "locked keyring, migrating: %s\n",
                     qUtf8Printable(PasswordStatusDetail(app.PasswordState())));
    });
    EXPECT_EQ(FileBytes(), before);

    // A sign-in is kept for this run only: no file, no plain-text copy.
    ASSERT_TRUE(Profile().Delete());
    login = [](IKeyloft* keyloft) { return keyloft->OnLogin(u"eve", u"eve-pw") == 0 ? 1 : 0; };
    inMainWindow = [](CQuilloryApp& app) {
        ASSERT_TRUE(WaitFor(app, PasswordOutcome::ThisRunOnly)) << app.PasswordState().eWhere;
        EXPECT_FALSE(app.PasswordState().strKeyringError.isEmpty());
    };
    CQuilloryApp app(Env());
    app.InitInstance();
    EXPECT_FALSE(QFile::exists(Profile().Path()));
}

}  // namespace
