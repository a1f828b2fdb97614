/*
 * Tests the small helpers for text fields, records, paths and settings, largely through tables of
 * inputs and expected results. The path tests build on one another's rules: AppPaths gives the
 * root, SafePath keeps a name below it, and UserFolders joins the two. Tests that create files put
 * them below the test data root, each under its own name.
 */
#include "AppPaths.h"
#include "FixedText.h"
#include "SafePath.h"
#include "SettingKey.h"
#include "TestEnvironment.h"
#include "UserFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

// An 8-byte field holds seven bytes and a NUL. "abcdef" plus a two-byte character needs eight, so
// the whole character is dropped and not split.
TEST(FixedText, CutsAtCharacterBoundaryAndTerminates)
{
    struct Case
    {
        const char *name;
        QString text;
        size_t field;
        QByteArray expected;
    } cases[] = {
        {"fits", "abc", 8, "abc"},
        {"exactly field minus one", "abcdefg", 8, "abcdefg"},
        {"one too long", "abcdefgh", 8, "abcdefg"},
        {"two-byte char across the end", QString::fromUtf8("abcdef\xC3\xA9"), 8, "abcdef"},
        {"three-byte char across the end", QString::fromUtf8("abcde\xE2\x82\xAC"), 8, "abcde"},
        {"three-byte char fits", QString::fromUtf8("abcd\xE2\x82\xAC"), 8, QByteArray("abcd\xE2\x82\xAC")},
        {"empty", "", 4, ""},
        {"one byte field", "x", 1, ""},
    };
    for (const auto &c : cases) {
        char field[16];
        // The buffer is larger than any field in the table, so the byte just after the field can
        // show an overrun.
        std::memset(field, 'Z', sizeof field);
        FixedText::write(field, c.field, c.text);
        EXPECT_EQ(FixedText::bytes(field, c.field), c.expected) << c.name;
        EXPECT_EQ(field[c.field - 1], '\0') << c.name;
        EXPECT_EQ(field[c.field], 'Z') << c.name << ": wrote past the field";
    }
}

// The field has no NUL, so the read must stop at the size taken from the array type.
TEST(FixedText, ReadIsBoundedByTheField)
{
    char field[4] = {'a', 'b', 'c', 'd'}; // no NUL inside
    EXPECT_EQ(FixedText::read(field), QString("abcd"));
}

TEST(RecordField, LittleEndianAndBoundsChecked)
{
    uint8_t rec[8] = {};
    RecordField::setInt32(rec, sizeof rec, 2, -2);
    // -2 is FE FF FF FF with the lowest byte first, stored at offsets 2 to 5.
    EXPECT_EQ(rec[2], 0xFE);
    EXPECT_EQ(rec[5], 0xFF);
    EXPECT_EQ(RecordField::getInt32(rec, sizeof rec, 2), -2);
    RecordField::setInt32(rec, sizeof rec, 5, 7); // would cross the end
    EXPECT_EQ(rec[7], 0);
    EXPECT_EQ(RecordField::getInt32(rec, sizeof rec, 6), 0);
    // The offset plus 4 wraps around to 2, which a plain sum check would accept as inside the 8
    // bytes. The bounds check must not overflow, and the read gives 0.
    EXPECT_EQ(RecordField::getInt32(rec, sizeof rec, SIZE_MAX - 1), 0);
}

// Names that climb, hold separators or are empty must still give a path strictly below the root.
TEST(SafePath, ComponentsNeverLeaveTheirRoot)
{
    const QString root = QDir::tempPath() + "/root";
    const QStringList names = {"../x", "..", ".", "a/b", "a\\b", "", "/etc/passwd", QString::fromUtf8("caf\xC3\xA9")};
    for (const QString &name : names) {
        const QString p = SafePath::child(root, name);
        EXPECT_TRUE(SafePath::isInside(root, p)) << name.toStdString() << " -> " << p.toStdString();
        EXPECT_NE(p, root) << name.toStdString();
        EXPECT_FALSE(SafePath::component(name).contains('/')) << name.toStdString();
    }
    EXPECT_EQ(SafePath::component(QString::fromUtf8("caf\xC3\xA9")), QString::fromUtf8("caf\xC3\xA9"));
    // The first path leaves the root after its ".." is resolved, and the second merely shares its
    // leading characters. A bare prefix comparison would accept both.
    EXPECT_FALSE(SafePath::isInside(root, root + "/../rootx"));
    EXPECT_FALSE(SafePath::isInside(root, root + "x"));
}

TEST(AppPaths, DataRootFollowsTorvinHome)
{
    EXPECT_EQ(AppPaths::dataRoot(), QDir::cleanPath(torvin::test::dataRoot()));
    // The leading slash is not doubled, and the trailing one is kept for callers that append a
    // file name.
    EXPECT_EQ(AppPaths::inDataRoot("/ErrorLog/"), AppPaths::dataRoot() + "/ErrorLog/");
    EXPECT_TRUE(QDir(AppPaths::dataRoot()).exists());
}

// The same name under the two account types gives two folders, and an unknown type gives an empty
// path, which is why the inside check is skipped for it.
TEST(UserFolders, OneFolderPerAccountTypeAndName)
{
    const QString root = AppPaths::dataRoot();
    struct Case
    {
        int type;
        QString name;
        QString expected;
    } cases[] = {
        {UserFolders::LocalAccount, "alice", root + "/data/users/alice"},
        {UserFolders::CloudAccount, "alice", root + "/data/cloudusers/alice"},
        {UserFolders::LocalAccount, "../../etc", root + "/data/users/%..%2F..%2Fetc"},
        {UserFolders::CloudAccount, "..", root + "/data/cloudusers/%.."},
        {2, "alice", QString()},
        {-1, "alice", QString()},
    };
    for (const Case &c : cases) {
        const QString folder = UserFolders::forUser(c.type, c.name);
        EXPECT_EQ(folder, c.expected) << c.type << " " << c.name.toStdString();
        if (!folder.isEmpty()) {
            EXPECT_TRUE(SafePath::isInside(UserFolders::parentFor(c.type), folder)) << c.name.toStdString();
        }
    }
}

// An escaped folder name is "%" followed by the name with its special characters as %XX, so "a/b"
// becomes "%a%2Fb". A name that itself contains "%" is escaped too, so no plain name can equal an
// escaped one.
TEST(UserFolders, NoTwoNamesShareAFolderAndPlainNamesKeepTheirs)
{
    const QString parent = UserFolders::parentFor(UserFolders::LocalAccount);
    struct Case
    {
        QString name;
        QString folder; // below the users folder
    } cases[] = {
        // Plain names: the folders that installations already have.
        {"alice", "alice"},
        {"_", "_"},
        {".._x", ".._x"},
        {"a_b", "a_b"},
        {"..x", "..x"},
        {"Bob Smith-2 (ops)", "Bob Smith-2 (ops)"},
        {QString::fromUtf8("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9")},
        // Names that used to share one of those folders.
        {"../x", "%..%2Fx"},
        {"a/b", "%a%2Fb"},
        {"a\\b", "%a%5Cb"},
        {"a:b", "%a%3Ab"},
        {"", "%"},
        {".", "%."},
        {"..", "%.."},
        // The escape character itself, so an escaped form is no one's name.
        {"%", "%%25"},
        {"%2F", "%%252F"},
        {"%a%2Fb", "%%25a%252Fb"},
        {QString("tab\there"), "%tab%09here"},
    };
    QStringList folders;
    for (const Case &c : cases) {
        const QString folder = UserFolders::forUser(UserFolders::LocalAccount, c.name);
        EXPECT_EQ(folder, parent + "/" + c.folder) << c.name.toStdString();
        EXPECT_TRUE(SafePath::isInside(parent, folder)) << c.name.toStdString();
        // A bare "." or ".." would resolve to the users folder or its parent; the leading "%"
        // makes them ordinary names.
        EXPECT_NE(QDir::cleanPath(folder), QDir::cleanPath(parent)) << c.name.toStdString();
        folders.append(folder);
    }
    folders.removeDuplicates();
    // Duplicates were dropped above, so a smaller count means that two names met in one folder.
    EXPECT_EQ(folders.size(), qsizetype(std::size(cases))) << "two names share a folder";
}

// Reads files with various spellings of one key, then writes and expects the declared spelling to
// be the only one left.
TEST(SettingKey, ReadsAnySpellingOfItsKeyAndWritesOnlyItsOwn)
{
    const SettingKey<QString> language{"Local/language", "fallback"};
    struct Case
    {
        const char *name;
        const char *file;
        QString expected;
    } cases[] = {
        {"declared spelling", "[Local]\nlanguage=Suomi\n", "Suomi"},
        {"other case of the key", "[Local]\nLanguage=German\n", "German"},
        {"other case of the group", "[LOCAL]\nLANGUAGE=Thai\n", "Thai"},
        {"declared spelling wins over another", "[Local]\nLanguage=German\nlanguage=Suomi\n", "Suomi"},
        {"missing key", "[Local]\nlanguages=Thai\n", "fallback"},
    };
    int index = 0;
    for (const Case &c : cases) {
        // One file per case: QSettings keeps parsed files in a process-wide
        // cache and may not notice a rewrite of the same size within the
        // file system's time-stamp resolution.
        const QString path = AppPaths::inDataRoot(QString("setting-key-%1.ini").arg(index++));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << c.name;
        f.write(c.file);
        f.close();
        {
            // The inner scope ends before the file is opened again, because the destructor writes
            // pending changes to disk.
            QSettings settings(path, QSettings::IniFormat);
            EXPECT_EQ(language.read(settings), c.expected) << c.name;
            language.write(settings, "Korean");
            EXPECT_EQ(language.read(settings), "Korean") << c.name;
        }
        const QSettings reread(path, QSettings::IniFormat);
        QStringList spellings;
        // The comparison ignores case, so a leftover "Language" or "LANGUAGE" would be listed
        // beside the declared key and fail the check.
        for (const QString &k : reread.allKeys())
            if (k.compare("Local/language", Qt::CaseInsensitive) == 0)
                spellings << k;
        EXPECT_EQ(spellings, QStringList{"Local/language"}) << c.name;
        EXPECT_EQ(reread.value("Local/language").toString(), "Korean") << c.name;
    }
}
