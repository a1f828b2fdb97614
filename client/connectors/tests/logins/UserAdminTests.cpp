// Who may change the client's users, what a change does to the logged-in
// user at once, and what the users' store keeps of their passwords.
#include "AppPaths.h"
#include "CipherKeys.h"
#include "ClientSettingsKeys.h"
#include "LoginTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <functional>
#include <map>

using namespace logintest;

namespace {

// Both readers take the values from the settings file at each call, so the tests follow what is
// configured there and hold no literal name or password. The returned QByteArray owns its bytes: a
// caller either keeps it in a variable or uses constData() within the same full expression.
QByteArray SuperUserName()
{
    const QSettings keys(CipherKeys::settingsFile(), QSettings::IniFormat);
    return ClientSettings::kSuperUserName.read(keys).toLocal8Bit();
}

QByteArray SuperUserPassword()
{
    const QSettings keys(CipherKeys::settingsFile(), QSettings::IniFormat);
    return ClientSettings::kSuperUserPassword.read(keys).toLocal8Bit();
}

// The check inside is non-fatal. If nobody is logged in, the test goes on with the zeroed struct
// and its own comparisons fail as well.
Halvo_UserInfo LoggedIn()
{
    Halvo_UserInfo user{};
    EXPECT_EQ(Halvo_Client_GetLoginedUser(&user), 1);
    return user;
}

// Every stored user as name -> (password, rights).
std::map<std::string, std::pair<std::string, int>> StoredUsers()
{
    std::map<std::string, std::pair<std::string, int>> users;
    Halvo_UserInfo u{};
    // A result of 0 or below ends the walk, so an error reads like the end of the list. strnlen
    // keeps the read inside the field even when no terminator fits. Keying by name makes two
    // snapshots comparable whatever order the library lists the users in.
    for (int r = Halvo_Client_GetFirstUser(&u); r > 0; r = Halvo_Client_GetNextUser(&u))
        users[std::string(u.Name, strnlen(u.Name, sizeof u.Name))] = {
            std::string(u.Password, strnlen(u.Password, sizeof u.Password)), u.Right};
    return users;
}

QString UsersDatabase()
{
    // The body returns at once, so the loop serves as "first match or nothing". An empty string
    // means that no users.db lies below the data root, and the caller must check for it.
    for (QDirIterator it(AppPaths::dataRoot(), {QStringLiteral("users.db")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        return it.next();
    return QString();
}

} // namespace

// Each test starts with the first-run user logged in, no simulated devices and a second user, bob,
// with password "bobpw" and rights 0x3. Tests that need bob's point of view log him in themselves.
class UserAdmin : public LibraryFixture
{
protected:
    void SetUp() override
    {
        StartLibrary({});
        ASSERT_GT(Halvo_Client_AddUser("bob", "bobpw", 0x3), 0);
    }
    static void LogIn(const char *name, const char *password)
    {
        // The count is read before the login because the load may finish before UserLogin returns.
        // Read afterwards, it could already include the load that WaitLoad is to wait for.
        const int loads = CDataCenter::Instance()->CompletedLoads();
        ASSERT_EQ(Halvo_Client_UserLogin(name, password, HALVO_USER_ACCOUNT_LOCAL, nullptr), 1) << name;
        WaitLoad(loads);
    }
};

// The cases run in order on one store and build on each other: bob keeps "newpw" from the second
// case on, and the carol added first is the one removed last. Moving a case changes what the later
// ones find.
TEST_F(UserAdmin, ChangesOfTheFirstRunUserAreStoredAndEveryRefusalChangesNothing)
{
    const QByteArray super = SuperUserName();
    // These sit on either side of the limit: 63 bytes is accepted, 64 is refused both for a new
    // user and for a rename. The lambdas hold the strings by reference, so they must live as long
    // as the table.
    const std::string name63(63, 'n'), name64(64, 'n');
    struct Case
    {
        const char *name;
        std::function<int()> call;
        bool expectSuccess; // otherwise the result is this refusal
        int refusal;
        std::map<std::string, std::pair<std::string, int>> after; // the users that differ from before
    } cases[] = {
        {"add", [] { return Halvo_Client_AddUser("carol", "", 0xFFFF); }, true, 0, {{"carol", {"", 0xFFFF}}}},
        {"new password",
         [] { return Halvo_Client_EditUser("bob", "bob", "newpw", 0x3); },
         true,
         0,
         {{"bob", {"newpw", 0x3}}}},
        {"single right",
         [] { return Halvo_Client_EditUser("bob", "bob", "newpw", 0x10); },
         true,
         0,
         {{"bob", {"newpw", 0x10}}}},
        {"every right",
         [] { return Halvo_Client_EditUser("bob", "bob", "newpw", 0x3FF); },
         true,
         0,
         {{"bob", {"newpw", 0x3FF}}}},
        {"name of 63 bytes",
         [&] { return Halvo_Client_AddUser(name63.c_str(), "pw", 1); },
         true,
         0,
         {{name63, {"pw", 1}}}},
        {"name of 64 bytes",
         [&] { return Halvo_Client_AddUser(name64.c_str(), "pw", 1); },
         false,
         HALVO_CLIENT_ERROR_INVALID_PARAM,
         {}},
        {"rename to 64 bytes",
         [&] { return Halvo_Client_EditUser("bob", name64.c_str(), "newpw", 1); },
         false,
         HALVO_CLIENT_ERROR_INVALID_PARAM,
         {}},
        {"password of 32 bytes",
         [] { return Halvo_Client_EditUser("bob", "bob", std::string(32, 'p').c_str(), 1); },
         false,
         HALVO_CLIENT_ERROR_PASSWORD,
         {}},
        {"rename onto a user",
         [&] { return Halvo_Client_EditUser("bob", super.constData(), "newpw", 1); },
         false,
         HALVO_CLIENT_ERROR_USER_NAMEHASEXIST,
         {}},
        {"remove", [] { return Halvo_Client_RemoveUser("carol"); }, true, 0, {{"carol", {"", -1}}}},
    };
    for (const Case &c : cases) {
        // The expectation starts from the store as it is now, so a case lists only its own
        // difference. A refusal lists none and therefore demands an unchanged store.
        auto expected = StoredUsers();
        for (const auto &[name, value] : c.after) {
            // Rights of -1 mark a user that must be gone. The last case lists carol with {"", -1},
            // so carol is erased from the expectation instead of being stored with that value.
            if (value.second == -1)
                expected.erase(name);
            else
                expected[name] = value;
        }
        const int result = c.call();
        // A success may return any positive number, while a refusal must return its exact code.
        if (c.expectSuccess)
            EXPECT_GT(result, 0) << c.name;
        else
            EXPECT_EQ(result, c.refusal) << c.name;
        // Comparing the whole map also catches a change that spilled over to a user the case did
        // not name.
        EXPECT_EQ(StoredUsers(), expected) << c.name;
    }
}

TEST_F(UserAdmin, AnotherTypeOfUserChangesNobody)
{
    LogIn("bob", "bobpw");
    // The snapshot is taken after bob's login, because a user other than the first-run one sees
    // empty passwords. A snapshot from before the login would differ from the later ones without
    // any change in the store. What is compared here is thus names and rights.
    const auto before = StoredUsers();
    const QByteArray super = SuperUserName();
    struct Case
    {
        const char *name;
        std::function<int()> call;
    } cases[] = {
        {"add", [] { return Halvo_Client_AddUser("mallory", "pw", 0xFFFF); }},
        {"own rights", [] { return Halvo_Client_EditUser("bob", "bob", "bobpw", 0xFFFF); }},
        {"rename", [] { return Halvo_Client_EditUser("bob", "bobby", "bobpw", 0x3); }},
        {"first-run user's password",
         [&] { return Halvo_Client_EditUser(super.constData(), super.constData(), "x", 0); }},
        {"remove first-run user", [&] { return Halvo_Client_RemoveUser(super.constData()); }},
        {"remove self", [] { return Halvo_Client_RemoveUser("bob"); }},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.call(), HALVO_CLIENT_ERROR_NO_PERMISSION) << c.name;
        EXPECT_EQ(StoredUsers(), before) << c.name;
    }
    // The store was compared above. This looks at the library's record of the logged-in user,
    // which a refused edit must not raise either.
    EXPECT_EQ(LoggedIn().Right, 0x3);
}

TEST_F(UserAdmin, AnEditOfTheLoggedInUserIsInForceAtOnce)
{
    const QByteArray super = SuperUserName();
    // Right is a bit mask and GetUserPower(n) answers for bit n. With 0x1 only bit 0 is set, so
    // power 0 says yes and power 1 says no, without a new login.
    ASSERT_GT(Halvo_Client_EditUser(super.constData(), super.constData(), "fresh", 0x1), 0);
    EXPECT_STREQ(LoggedIn().Password, "fresh");
    EXPECT_EQ(Halvo_Client_GetUserPower(0), 1);
    EXPECT_EQ(Halvo_Client_GetUserPower(1), 0) << "the right taken away answers no at once";
    // This edit succeeds while the user holds only right 0x1, whereas bob is refused with 0x3. The
    // permission to change users therefore does not come from these bits. 0x3FF sets bits 0 to 9,
    // which turns power 9 on.
    ASSERT_GT(Halvo_Client_EditUser(super.constData(), super.constData(), "fresh", 0x3FF), 0);
    EXPECT_EQ(Halvo_Client_GetUserPower(9), 1);
    EXPECT_EQ(LoggedIn().Type, 0) << "the first-run user stays the first-run user";
    EXPECT_GT(Halvo_Client_AddUser("dave", "", 1), 0) << "and may still change users";
}

TEST_F(UserAdmin, ARenamedUserKeepsItsFolderAndARenameOntoAFolderIsRefused)
{
    // Bob logs in once so that his folder exists before the rename.
    LogIn("bob", "bobpw");
    const QString bobFolder = CDataCenter::FolderForUser(QStringLiteral("bob"), HALVO_USER_ACCOUNT_LOCAL);
    ASSERT_TRUE(QDir(bobFolder).exists());
    {
        // The inner scope closes the file, so its content is on disk before the folder is moved.
        QFile mark(bobFolder + QStringLiteral("/mark.txt"));
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        mark.write("bob's");
    }
    // Bob may not edit users, so the first-run user has to be back before the renames.
    LogIn(SuperUserName().constData(), SuperUserPassword().constData());

    // No user is called ghost; only a folder for that name exists. The refusal below can therefore
    // come only from the folder, yet it carries the same code as a name already in use.
    const QString leftOver = CDataCenter::FolderForUser(QStringLiteral("ghost"), HALVO_USER_ACCOUNT_LOCAL);
    ASSERT_TRUE(QDir().mkpath(leftOver));
    EXPECT_EQ(Halvo_Client_EditUser("bob", "ghost", "bobpw", 0x3), HALVO_CLIENT_ERROR_USER_NAMEHASEXIST);
    EXPECT_TRUE(QFile::exists(bobFolder + QStringLiteral("/mark.txt")));
    EXPECT_EQ(StoredUsers().count("bob"), 1u);

    ASSERT_GT(Halvo_Client_EditUser("bob", "robert", "bobpw", 0x3), 0);
    const QString robertFolder = CDataCenter::FolderForUser(QStringLiteral("robert"), HALVO_USER_ACCOUNT_LOCAL);
    QFile moved(robertFolder + QStringLiteral("/mark.txt"));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("bob's"));
    // The mark is found under the new name and the old folder is gone, so the folder was moved and
    // not copied.
    EXPECT_FALSE(QDir(bobFolder).exists());
    LogIn("robert", "bobpw");
}

// The first login of a fresh data root, a change of the password on the
// user's own card, and the next login.
TEST_F(UserAdmin, TheFirstRunUserChangesItsInitialPassword)
{
    const QByteArray super = SuperUserName(), initial = SuperUserPassword();
    const QByteArray fresh = "Fresh-Word-42";
    ASSERT_GT(Halvo_Client_EditUser(super.constData(), super.constData(), fresh.constData(), 0xFFFF), 0);
    // The restart makes the following logins check against what was stored, not against a user
    // still held in memory.
    ASSERT_EQ(Halvo_Client_UnInit(), 0);
    ASSERT_EQ(Halvo_Client_Init(0, nullptr, nullptr, HalvoClientType_Torvin), 0);
    EXPECT_EQ(Halvo_Client_UserLogin(super.constData(), initial.constData(), 0, nullptr), HALVO_CLIENT_ERROR_PASSWORD);
    EXPECT_EQ(Halvo_Client_UserLogin(super.constData(), fresh.constData(), 0, nullptr), 1);
    // The library is shut down before another process opens the database.
    ASSERT_EQ(Halvo_Client_UnInit(), 0);

    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    ASSERT_FALSE(sqlite.isEmpty()) << "sqlite3 is installed by the setup script";
    const QString database = UsersDatabase();
    ASSERT_FALSE(database.isEmpty());
    QProcess dump;
    // The .dump command writes the whole database as SQL text, so one search covers its tables
    // without knowing their layout.
    dump.start(sqlite, {database, QStringLiteral(".dump")});
    ASSERT_TRUE(dump.waitForFinished(10000));
    const QByteArray text = dump.readAllStandardOutput();
    // This must hold for the two checks below to mean something: an empty dump would contain no
    // password either.
    EXPECT_TRUE(text.contains(super)) << "the dump lists the users";
    EXPECT_FALSE(text.contains(fresh));
    EXPECT_FALSE(text.contains("bobpw"));
    ASSERT_EQ(Halvo_Client_Init(0, nullptr, nullptr, HalvoClientType_Torvin), 0); // the fixture ends it
}

// Only the superuser, who edits users, reads their passwords; another login
// lists the users with an empty password field, its own included.
TEST_F(UserAdmin, OnlyTheSuperuserReadsPasswords)
{
    EXPECT_EQ(StoredUsers().at("bob").first, "bobpw");
    EXPECT_EQ(StoredUsers().at(SuperUserName().toStdString()).first, SuperUserPassword().toStdString());
    LogIn("bob", "bobpw");
    const auto users = StoredUsers();
    // The exact count, bob and the first-run user, keeps the loop below from passing on an empty
    // list.
    ASSERT_EQ(users.size(), 2u);
    for (const auto &[name, value] : users)
        EXPECT_EQ(value.first, "") << name;
    EXPECT_EQ(users.at("bob").second, 0x3) << "names and rights are still listed";
}

// Three wrong passwords of a name are free; each further attempt of it waits,
// twice as long after each failure, until a success; other names never wait.
TEST_F(UserAdmin, RepeatedWrongPasswordsMakeTheNextAttemptsWait)
{
    using Clock = std::chrono::steady_clock;
    // The duration is the return value, so the login's result goes out through the pointer. The
    // steady clock keeps a change of the system time out of the measurement.
    const auto timedLogin = [](const char *name, const char *password, int *result) {
        const auto start = Clock::now();
        *result = Halvo_Client_UserLogin(name, password, HALVO_USER_ACCOUNT_LOCAL, nullptr);
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    };
    int result = 0;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Halvo_Client_GetLoginWait("bob"), 0) << k;
        timedLogin("bob", "wrong", &result);
        EXPECT_EQ(result, HALVO_CLIENT_ERROR_PASSWORD) << k;
    }
    // The remaining wait runs down with time, so the test accepts a range: a first wait of 1000 ms
    // may already read a little less. After the fourth failure it doubles to 2000 ms, hence the
    // bound of 1500 further down.
    const int firstWait = Halvo_Client_GetLoginWait("bob");
    EXPECT_GT(firstWait, 500);
    EXPECT_LE(firstWait, 1000);
    EXPECT_EQ(Halvo_Client_GetLoginWait("carol"), 0) << "the wait belongs to the name";
    timedLogin("carol", "x", &result);
    EXPECT_EQ(result, HALVO_CLIENT_ERROR_USER_NOTEXIST) << "the result codes stay";

    EXPECT_GE(timedLogin("bob", "wrong", &result).count(), 500) << "the fourth attempt waits";
    EXPECT_EQ(result, HALVO_CLIENT_ERROR_PASSWORD);
    EXPECT_GT(Halvo_Client_GetLoginWait("bob"), 1500) << "and the next waits longer";

    // The login call itself blocks for the wait, and the password is judged only after it. A
    // correct one therefore takes at least 1500 ms here.
    EXPECT_GE(timedLogin("bob", "bobpw", &result).count(), 1500) << "a right password waits its turn as well";
    EXPECT_EQ(result, HALVO_CLIENT_SUCCESS);
    EXPECT_EQ(Halvo_Client_GetLoginWait("bob"), 0) << "a success ends the waits";
    // The success also reset the count of failures. Without that, this failure would be the fifth
    // and would bring a wait at once.
    timedLogin("bob", "wrong", &result);
    EXPECT_EQ(Halvo_Client_GetLoginWait("bob"), 0) << "a single failure after it is free again";
    EXPECT_EQ(Halvo_Client_GetLoginWait(nullptr), HALVO_CLIENT_ERROR_INVALID_PARAM);
}
