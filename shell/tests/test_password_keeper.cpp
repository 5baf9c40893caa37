/*
 * Tests CPasswordKeeper, which chooses between the profile file and a keyring for the account
 * password and answers through callbacks. The tests cover reading at start, storing at sign-in,
 * moving a password from an older profile into the keyring, and removing both at logout.
 * FakePasswordStore plays the keyring: it can be made absent, locked, or held until Release, and
 * it records its calls. The fixture's helpers spin the event loop until a callback fills in an
 * answer. The status text built from each outcome is checked last.
 */
#include <sys/stat.h>

#include <optional>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/password_keeper.h"
#include "uikit/ui_strings.h"

#include "support/fake_password_store.h"

namespace {

// Keeps the permission bits and drops the file type; a failed stat gives 0.
unsigned ModeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

struct Answer {
    PasswordOutcome outcome;
    std::u16string strPassword;
};

// Members are declared in dependency order: profile uses root's folder, and keeper keeps a pointer
// to store. So keeper is destroyed before the store it uses.
class Keeper : public ::testing::Test {
protected:
    // Waits for the answer; nothing when none came within five seconds.
    std::optional<Answer> Recall(const AccountCredentials& fromFile) {
        // The callback fills this local by reference. qWaitFor keeps the event loop turning so
        // that a queued answer can arrive.
        std::optional<Answer> answer;
        keeper.Recall(profile, fromFile, [&](const PasswordOutcome& o, const std::u16string& pw) {
            answer = Answer{o, pw};
        });
        (void)QTest::qWaitFor([&] { return answer.has_value(); }, 5000);
        return answer;
    }
    std::optional<Answer> Remember(const AccountCredentials& account) {
        std::optional<Answer> answer;
        keeper.Remember(profile, account, [&](const PasswordOutcome& o, const std::u16string& pw) {
            answer = Answer{o, pw};
        });
        (void)QTest::qWaitFor([&] { return answer.has_value(); }, 5000);
        return answer;
    }
    std::optional<LogoutOutcome> Forget(const std::u16string& account) {
        std::optional<LogoutOutcome> answer;
        keeper.Forget(profile, account, [&](const LogoutOutcome& o) { answer = o; });
        (void)QTest::qWaitFor([&] { return answer.has_value(); }, 5000);
        return answer;
    }

    QTemporaryDir root;
    CAccountProfile profile{root.path()};
    FakePasswordStore store;
    CPasswordKeeper keeper{&store};
};

}  // namespace

TEST_F(Keeper, StartUpFindsThePasswordWhereTheProfileAndTheKeyringSayItIs) {
    const struct {
        const char* what;
        bool available;
        bool locked;
        AccountCredentials file;
        std::map<std::u16string, std::u16string> keyring;
        PasswordOutcome::Where where;
        std::u16string password;
        bool keyringError;
        AccountCredentials fileAfter;
        std::map<std::u16string, std::u16string> keyringAfter;
    } cases[] = {
        {"no keyring: the file's password, as ever",
         false,
         false,
         {u"ann", u"pw"},
         {},
         PasswordOutcome::File,
         u"pw",
         false,
         {u"ann", u"pw"},
         {}},
        {"no keyring, an id alone: an empty password, as ever",
         false,
         false,
         {u"ann", u""},
         {},
         PasswordOutcome::File,
         u"",
         false,
         {u"ann", u""},
         {}},
        {"the keyring holds it",
         true,
         false,
         {u"ann", u""},
         {{u"ann", u"pw"}},
         PasswordOutcome::Keyring,
         u"pw",
         false,
         {u"ann", u""},
         {{u"ann", u"pw"}}},
        {"the keyring lacks the entry",
         true,
         false,
         {u"ann", u""},
         {{u"bob", u"x"}},
         PasswordOutcome::SignedOut,
         u"",
         true,
         {u"ann", u""},
         {{u"bob", u"x"}}},
        {"the keyring is locked",
         true,
         true,
         {u"ann", u""},
         {{u"ann", u"pw"}},
         PasswordOutcome::SignedOut,
         u"",
         true,
         {u"ann", u""},
         {{u"ann", u"pw"}}},
        {"an earlier version's profile moves",
         true,
         false,
         {u"ann", u"pw"},
         {},
         PasswordOutcome::Keyring,
         u"pw",
         false,
         {u"ann", u""},
         {{u"ann", u"pw"}}},
        {"an earlier version's profile, keyring locked: stays, says why",
         true,
         true,
         {u"ann", u"pw"},
         {},
         PasswordOutcome::File,
         u"pw",
         true,
         {u"ann", u"pw"},
         {}},
        {"no id: nothing to ask the keyring",
         true,
         false,
         {u"", u"pw"},
         {},
         PasswordOutcome::File,
         u"pw",
         false,
         {u"", u"pw"},
         {}},
    };
    // Each case sets the store and rewrites the profile before recalling, so nothing carries over
    // between cases. Without a keyring, the file's password is used. With one, the file keeps the
    // id alone. A missing or locked entry signs out with a reason. An older profile holding a
    // password moves into the keyring and is rewritten with an empty password, unless the keyring
    // is locked. An empty id asks the keyring nothing. The file stays owner-only after every case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store.bAvailable = c.available;
        store.bLocked = c.locked;
        store.passwords = c.keyring;
        ASSERT_TRUE(profile.Write(c.file));
        const std::optional<Answer> answer = Recall(c.file);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->outcome.eWhere, c.where);
        EXPECT_EQ(answer->strPassword, c.password);
        EXPECT_EQ(answer->outcome.strKeyringError.isEmpty(), !c.keyringError)
            << answer->outcome.strKeyringError.toStdString();
        EXPECT_EQ(profile.Read(), c.fileAfter);
        EXPECT_EQ(ModeOf(profile.Path()), 0600u);
        EXPECT_EQ(store.passwords, c.keyringAfter);
        // Without a keyring, the store must not even be asked.
        if (!c.available) {
            EXPECT_EQ(store.calls, std::vector<std::string>{});
        }
    }
}

TEST_F(Keeper, AnOldProfileIsRewrittenOnlyOnceTheKeyringHoldsItAndMigratesOnce) {
    ASSERT_TRUE(profile.Write({u"ann", u"pw"}));
    // bHold keeps the store's answer back until Release, so the state between the request and the
    // keyring's reply can be checked.
    store.bHold = true;
    bool answered = false;
    keeper.Recall(profile, {u"ann", u"pw"},
                  [&](const PasswordOutcome&, const std::u16string&) { answered = true; });
    QTest::qWait(50);
    // Not waited for at exit: cut short, the next start moves it again.
    EXPECT_FALSE(keeper.IsBusy());
    EXPECT_EQ(profile.Read(), (AccountCredentials{u"ann", u"pw"}));  // not before the keyring
    store.Release();
    EXPECT_TRUE(answered);
    // Only after the keyring has taken the password is the file rewritten with the id alone.
    EXPECT_EQ(profile.Read(), (AccountCredentials{u"ann", u""}));

    // The next start reads; nothing is written again.
    const std::optional<Answer> again = Recall(*profile.Read());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->strPassword, u"pw");
    // The move wrote once, and the second start only read. A profile with an empty password is not
    // moved again.
    EXPECT_EQ(store.calls, (std::vector<std::string>{"write ann pw", "read ann"}));
}

TEST_F(Keeper, ASignInGoesToTheKeyringFirstThenTheFile) {
    store.bHold = true;
    std::optional<Answer> answer;
    keeper.Remember(profile, {u"ann", u"secret"},
                    [&](const PasswordOutcome& o, const std::u16string& pw) {
                        answer = Answer{o, pw};
                    });
    QTest::qWait(50);
    // Nothing reaches the file while the keyring write is pending. Unlike a move at start-up, this
    // keeps the keeper busy.
    EXPECT_FALSE(QFile::exists(profile.Path()));
    EXPECT_TRUE(keeper.IsBusy());  // the end of the program waits for it
    store.Release();
    EXPECT_FALSE(keeper.IsBusy());
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->outcome.eWhere, PasswordOutcome::Keyring);
    EXPECT_EQ(store.passwords[u"ann"], u"secret");
    EXPECT_EQ(profile.Read(), (AccountCredentials{u"ann", u""}));
    EXPECT_EQ(ModeOf(profile.Path()), 0600u);
}

TEST_F(Keeper, ASignInTheKeyringRefusesIsKeptForThisRunAndNothingIsWritten) {
    store.bLocked = true;
    const std::optional<Answer> answer = Remember({u"ann", u"secret"});
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->outcome.eWhere, PasswordOutcome::ThisRunOnly);
    EXPECT_EQ(answer->outcome.strKeyringError,
              QString::fromLatin1(FakePasswordStore::kLockedReason));
    EXPECT_EQ(answer->strPassword, u"secret");
    // The password is handed back for use in this run, and no file is created.
    EXPECT_FALSE(QFile::exists(profile.Path()));

    // Without a keyring the file holds it, as it always did.
    store.bAvailable = false;
    const std::optional<Answer> plain = Remember({u"ann", u"secret"});
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->outcome.eWhere, PasswordOutcome::File);
    EXPECT_EQ(profile.Read(), (AccountCredentials{u"ann", u"secret"}));
    EXPECT_EQ(ModeOf(profile.Path()), 0600u);
}

TEST_F(Keeper, LogoutRemovesBothOrSaysWhichFailed) {
    const struct {
        const char* what;
        bool available;
        bool locked;
        std::map<std::u16string, std::u16string> keyring;
        bool keyringError;
        std::map<std::u16string, std::u16string> keyringAfter;
    } cases[] = {
        {"both there", true, false, {{u"ann", u"pw"}, {u"bob", u"x"}}, false, {{u"bob", u"x"}}},
        {"no entry is no failure", true, false, {}, false, {}},
        {"locked: the file goes, the entry stays",
         true,
         true,
         {{u"ann", u"pw"}},
         true,
         {{u"ann", u"pw"}}},
        {"no keyring: the file alone", false, false, {}, false, {}},
    };
    // Only the signed-out account's entry goes, so bob's stays. A missing entry is no error. A
    // locked keyring leaves the entry and reports it. The file is removed in every case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store.bAvailable = c.available;
        store.bLocked = c.locked;
        store.passwords = c.keyring;
        ASSERT_TRUE(profile.Write({u"ann", u""}));
        const std::optional<LogoutOutcome> outcome = Forget(u"ann");
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->strKeyringError.isEmpty(), !c.keyringError);
        EXPECT_TRUE(outcome->strFileError.isEmpty());
        EXPECT_FALSE(QFile::exists(profile.Path()));
        EXPECT_EQ(store.passwords, c.keyringAfter);
    }
}

TEST_F(Keeper, AFileThatCannotGoIsNamed) {
    // A folder in the file's place cannot be removed as a file.
    ASSERT_TRUE(QDir(root.path()).mkdir(QString::fromLatin1(kProfileFileName)));
    // A child inside the folder keeps it from being removed. The file error then names the path,
    // and Succeeded is false.
    QDir(profile.Path()).mkdir(QStringLiteral("inside"));
    const std::optional<LogoutOutcome> outcome = Forget(u"ann");
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->strFileError.contains(profile.Path()))
        << outcome->strFileError.toStdString();
    EXPECT_FALSE(outcome->Succeeded());
}

TEST_F(Keeper, AnAnswerAfterTheKeeperIsGoneIsDropped) {
    store.bHold = true;
    bool answered = false;
    {
        CPasswordKeeper shortLived(&store);
        shortLived.Recall(profile, {u"ann", u""},
                          [&](const PasswordOutcome&, const std::u16string&) { answered = true; });
    }
    // Release comes only after shortLived is destroyed. The reply that then arrives must not reach
    // the callback, so the captured flag stays false.
    store.Release();
    EXPECT_FALSE(answered);
}

TEST(PasswordStatus, TheCardSaysWhereThePasswordIsUnlessTheKeyringHasIt) {
    // Selects the strings for language 1033, which the English texts below expect.
    SelectUiStrings(1033);
    const struct {
        PasswordOutcome outcome;
        const char* line;
        const char* detail;
    } cases[] = {
        {{PasswordOutcome::Pending, {}, {}}, "", ""},
        {{PasswordOutcome::Keyring, {}, {}}, "", ""},
        {{PasswordOutcome::File, {}, {}},
         "The password is stored in a file readable only by you",
         "The password is stored in a file readable only by you"},
        {{PasswordOutcome::File, "locked", {}},
         "The password is stored in a file readable only by you",
         "The password is stored in a file readable only by you: locked"},
        {{PasswordOutcome::SignedOut, "no entry", {}},
         "Signed out — the keyring did not give the password",
         "Signed out — the keyring did not give the password: no entry"},
        {{PasswordOutcome::ThisRunOnly, "denied", "disk full"},
         "The password is kept for this run only — the keyring did not store it",
         "The password is kept for this run only — the keyring did not store it: denied: disk "
         "full"},
    };
    // The line is empty for Pending and Keyring. Otherwise the detail is the line, then ": " and
    // the keyring reason, then ": " and the third field, each added only when set. For ThisRunOnly
    // with "denied" and "disk full", that gives the line followed by ": denied: disk full".
    for (const auto& c : cases) {
        EXPECT_EQ(PasswordStatusLine(c.outcome), QString::fromUtf8(c.line));
        EXPECT_EQ(PasswordStatusDetail(c.outcome), QString::fromUtf8(c.detail));
    }
    // The other two language codes must each give their own text for the signed-out message, not
    // the 1033 text.
    for (const int lang : {1028, 2052})
        EXPECT_NE(UiStringFor(lang, IDS_SIGNED_OUT_KEYRING),
                  UiStringFor(1033, IDS_SIGNED_OUT_KEYRING));
}
