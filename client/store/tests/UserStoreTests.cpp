/*
 * Checks how user accounts are created, loaded, changed and removed, comparing the store's memory
 * with the Users table in users.db. Each test starts a LibrarySession, works through
 * CUserInfoManager or CDataCenter and reads results back from memory or with sqlite3; a Restart
 * then shows what survives a fresh load. Settings that shape the first run have to be on disk
 * before the session starts, because the superuser's row is created during that start.
 */
#include "StoresTestSupport.h"

#include "CipherKeys.h"
#include "DefaultUser.h"
#include "FixedText.h"
#include "api/ClientSettingsKeys.h"
#include "store/CUserInfoManager.h"

#include <QSettings>

namespace {

QString usersDb()
{
    return CStoreDatabase::usersFolder() + "/users.db";
}

const char *const kSuperUser = DefaultUser::kName;

} // namespace

TEST(UserStore, FirstRunCreatesTheSuperuserFromItsSettings)
{
    {
        // The installation chose its own initial password.
        QSettings settings(CipherKeys::settingsFile(), QSettings::IniFormat);
        // The end of this block destroys settings, which writes the value to the file before the
        // session reads it.
        ClientSettings::kSuperUserPassword.write(settings, QStringLiteral("Frühling'24"));
    }
    LibrarySession session;
    const QString rows = runSqlite3(usersDb(), {"-separator", "|", "SELECT ID,Name,Type,Right FROM Users"});
    EXPECT_EQ(rows, QString("1|%1|0|65535").arg(kSuperUser)) << "exactly one row: the superuser, of the default name";
    const QString hex = runSqlite3(usersDb(), {"SELECT Password FROM Users"});
    EXPECT_FALSE(hex.isEmpty());
    EXPECT_EQ(hex, hex.toUpper()) << "upper-case hex cipher text";
    EXPECT_FALSE(hex.contains("Fr")) << "never in clear";

    CUserInfoManager *store = CUserInfoManager::Instance();
    // The check gives 1 for a match, -7 for a wrong password and -8 for an unknown name, so
    // callers must compare with 1 and not just test for non-zero.
    EXPECT_EQ(store->checkPassword(kSuperUser, "Frühling'24"), 1);
    EXPECT_EQ(store->checkPassword(kSuperUser, "admin"), -7);
    EXPECT_EQ(store->checkPassword("nobody", "x"), -8);
    // The superuser's right is 65535, which contains both bits of 0x8001, so the whole mask comes
    // back. An unknown name gives -8 here too.
    EXPECT_EQ(store->checkRight(kSuperUser, 0x8001), 0x8001);
    EXPECT_EQ(store->checkRight("nobody", 1), -8);

    // A second start loads the rows and adds no second superuser; a removed
    // superuser does not come back.
    session.Restart();
    EXPECT_EQ(runSqlite3(usersDb(), {"SELECT count(*) FROM Users"}), "1");
    EXPECT_TRUE(session.Center()->RemoveUser(kSuperUser));
    EXPECT_EQ(session.Center()->GetUserByName(kSuperUser), nullptr);
    session.Restart();
    // The table exists but has no rows. An empty table must not be taken for a first run, or the
    // removed superuser would return.
    EXPECT_EQ(runSqlite3(usersDb(), {"SELECT count(*) FROM Users"}), "0");
    EXPECT_EQ(session.Center()->GetFirstUser(), nullptr);
    EXPECT_EQ(integrityOf(usersDb()), "ok");
}

TEST(UserStore, DefaultInitialPasswordAndFirstLogin)
{
    LibrarySession session;
    const Halvo_UserInfo *superuser = session.Center()->GetUserByName(kSuperUser);
    ASSERT_NE(superuser, nullptr);
    // The record in memory holds the password in clear, while the table holds hex cipher text.
    EXPECT_STREQ(superuser->Password, "admin") << "the README's first login";
    EXPECT_EQ(superuser->Type, 0);
    EXPECT_EQ(superuser->Right, 0xFFFF);
    EXPECT_EQ(session.Center()->GetUserByName("admin"), nullptr) << "one superuser, of the default name";
}

TEST(UserStore, AnExistingUserDatabaseKeepsItsSuperuser)
{
    QSettings settings(CipherKeys::settingsFile(), QSettings::IniFormat);
    // An installation made while the superuser's default name was another.
    ClientSettings::kSuperUserName.write(settings, QStringLiteral("admin"));
    // Here settings stays alive for the whole test, so the name has to be synced to disk before
    // the session starts.
    settings.sync();
    LibrarySession session;
    // Without the key the default name applies again, so the restart meets a stored superuser
    // whose name differs from the current default.
    settings.remove(QLatin1String(ClientSettings::kSuperUserName.name));
    settings.sync();
    session.Restart();
    EXPECT_EQ(runSqlite3(usersDb(), {"-separator", "|", "SELECT ID,Name,Type FROM Users"}), "1|admin|0");
    EXPECT_EQ(CUserInfoManager::Instance()->checkPassword("admin", "admin"), 1) << "its account still logs in";
    EXPECT_EQ(session.Center()->GetUserByName(kSuperUser), nullptr) << "no second superuser";
}

TEST(UserStore, UpdatesAndRemovalsKeepTableAndMemoryInStep)
{
    LibrarySession session;
    CUserInfoManager *store = CUserInfoManager::Instance();
    Halvo_UserInfo dora{};
    FixedText::write(dora.Name, "dora");
    FixedText::write(dora.Password, "pw");
    dora.Type = 1;
    dora.Right = 5;
    const int doraId = store->insertUser(&dora);
    // ID 1 belongs to the superuser, so a new user gets a higher one. The 0 for a refused insert
    // can therefore not be mistaken for an ID.
    ASSERT_GT(doraId, 1);
    Halvo_UserInfo again = dora;
    EXPECT_EQ(store->insertUser(&again), 0) << "a name that exists";

    struct Case
    {
        const char *name;
        int id;
        const char *newName;
        int expected;
        const char *storedName; // name of user id afterwards, in memory and on disk
    };
    // The cases build on one another: the refused rename must leave "dora" in place, and the
    // second sets the name looked up after the restart. Results are -2 for a name in use, 1 for
    // success and 0 for an unknown ID. The apostrophe in the new name would end an SQL string
    // literal if it were pasted in unquoted.
    const Case cases[] = {
        {"rename onto the superuser", doraId, kSuperUser, -2, "dora"},
        {"rename to a free name", doraId, "Dóra O'Neil", 1, "Dóra O'Neil"},
        {"an ID that is not in memory", 99, "ghost", 0, nullptr},
    };
    for (const Case &c : cases) {
        Halvo_UserInfo change{};
        FixedText::write(change.Name, c.newName);
        FixedText::write(change.Password, "new");
        change.Type = 0; // never taken over
        change.Right = 9;
        EXPECT_EQ(store->updateUser(c.id, &change), c.expected) << c.name;
        if (!c.storedName)
            continue;
        const Halvo_UserInfo *stored = store->getUserByID(c.id);
        ASSERT_NE(stored, nullptr) << c.name;
        EXPECT_STREQ(stored->Name, c.storedName) << c.name;
        // Still 1 from the insert, although the change carries 0.
        EXPECT_EQ(stored->Type, 1) << c.name;
        EXPECT_EQ(runSqlite3(usersDb(), {QString("SELECT Name FROM Users WHERE ID=%1").arg(c.id)}).toStdString(),
                  c.storedName)
            << c.name;
    }
    session.Restart();
    // After the restart this record comes from the table, so the password has been through
    // encryption and back.
    const Halvo_UserInfo *back = session.Center()->GetUserByName("Dóra O'Neil");
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->Password, "new");
    EXPECT_EQ(back->Right, 9);
    EXPECT_EQ(integrityOf(usersDb()), "ok");
}
