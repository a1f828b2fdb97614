/*
 * Pins down the rules that the XML models share for numbers, text and files. Table tests feed
 * XmlModelIo's converters directly. The save test runs each model from saveCases through a write
 * that breaks off, a folder without write permission and a normal save, and compares the file's
 * bytes after each. The test writer is global state, so it has to be taken out again before a save
 * is expected to succeed.
 */
#include "XmlTestSupport.h"

#include "CXmlAlarmLinkManager.h"
#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"
#include "CXmlDrivesInfo.h"
#include "CXmlUserIdList.h"
#include "CXmlUserInfo.h"
#include "XMLMonitorScheme.h"

#include <QFileDevice>

#include <sys/fsuid.h>
#include <unistd.h>

#include <limits>

using namespace XmlTest;

// Parsing skips leading blanks, takes one sign and stops at the first character that is no digit:
// "12abc" gives 12, and "0x1F" gives 0 because it ends at the x. Text without digits, and null,
// give 0. One past the int64 maximum, 9223372036854775808, stays at the maximum.
TEST(XmlModelIo, DecimalRuleSaturatesInsteadOfOverflowing)
{
    struct Case
    {
        const char *text;
        int64_t value;
    };
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"-17", -17},
        {"+8", 8},
        {"  12", 12},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"1.9", 1},
        {"0x1F", 0},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"9223372036854775808", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775809", std::numeric_limits<int64_t>::min()},
        {"123456789012345678901234567890", std::numeric_limits<int64_t>::max()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XmlModelIo::parseDecimal(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(XmlModelIo::parseDecimal(nullptr), 0);
    EXPECT_EQ(XmlModelIo::toInt32(5000000000LL), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(XmlModelIo::toInt32(-5000000000LL), std::numeric_limits<int32_t>::min());
    // 4294967295 has all 32 bits set, which is -1 as a signed number. 5000000000 is capped to that
    // same value first; plain truncation would give 705032704.
    EXPECT_EQ(XmlModelIo::toUInt32Bits(4294967295LL), -1);
    EXPECT_EQ(XmlModelIo::toUInt32Bits(5000000000LL), -1);
    EXPECT_EQ(XmlModelIo::toUInt16Bits(65535), 65535);
    // A negative number keeps its low 16 bits, so -1 becomes 65535, while 1048576 is capped at
    // 65535; its low 16 bits alone would give 0.
    EXPECT_EQ(XmlModelIo::toUInt16Bits(-1), 65535);
    EXPECT_EQ(XmlModelIo::toUInt16Bits(1 << 20), 65535);
}

// What a document cannot hold as it is: a forbidden character becomes
// U+FFFD; a byte that starts no well-formed sequence is carried as U+F700 +
// the byte, and reads back as that byte.
TEST(XmlModelIo, TextIsMadeFitForADocument)
{
    struct Case
    {
        const char *name;
        QByteArray in;
        QByteArray out;
    };
    const QByteArray r = "\xEF\xBF\xBD";
    // Builds the expected three-byte UTF-8 form by hand, so the table does not lean on the code
    // under test. For the byte E9 the code point is U+F7E9, encoded as EF 9F A9.
    const auto carried = [](unsigned char b) {
        const unsigned cp = 0xF700u + b;
        const char bytes[] = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
        return QByteArray(bytes, 3);
    };
    // Some literals are split after a hex escape because a following b would be read as one more
    // hex digit. U+FFFE and U+FFFF are well-formed UTF-8 but forbidden in XML, so they are
    // replaced, not carried byte by byte.
    const Case cases[] = {
        {"ASCII", "plain text", "plain text"},
        {"two, three and four bytes", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x93\xB7", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x93\xB7"},
        {"tab, line feed, carriage return", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"C0 controls",
         QByteArray("a\x01\x1F"
                    "b",
                    4),
         "a" + r + r + "b"},
        {"stray continuation byte",
         "a\x80"
         "b",
         "a" + carried(0x80) + "b"},
        {"truncated sequence", "a\xE2\x82", "a" + carried(0xE2) + carried(0x82)},
        {"overlong form", "\xC0\xAF", carried(0xC0) + carried(0xAF)},
        {"encoded surrogate", "\xED\xA0\x80", carried(0xED) + carried(0xA0) + carried(0x80)},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", carried(0xF4) + carried(0x90) + carried(0x80) + carried(0x80)},
        {"U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF", r + r},
        {"a legacy path", "/snd/\xE9t\xE9.wav", "/snd/" + carried(0xE9) + "t" + carried(0xE9) + ".wav"},
    };
    for (const Case &c : cases) {
        const QByteArray safe = XmlModelIo::xmlSafe(c.in.constData(), size_t(c.in.size()));
        EXPECT_EQ(safe, c.out) << c.name;
        // Replacement by U+FFFD loses the original character, so only the cases without it can be
        // read back.
        if (!c.out.contains(r)) {
            EXPECT_EQ(XmlModelIo::fromDocument(safe.constData()), c.in) << c.name << ": read back as it was";
        }
    }
}

namespace {

// Each model with something to write, saving to file (the remembered-path
// models learn it by a load first).
struct SaveCase
{
    const char *name;
    std::function<int(const QByteArray &file)> save;
};

// The loads serve only to hand over the path, so their results are not looked at. The lambdas
// build a fresh model on each call, so nothing carries over from one save to the next.
std::vector<SaveCase> saveCases()
{
    return {
        {"alarm linkage",
         [](const QByteArray &f) {
             CXmlAlarmLinkManager m;
             m.addLinkage(1, 2, 0);
             return m.saveFile(f.constData());
         }},
        {"backup plan",
         [](const QByteArray &f) {
             CXmlBackUpManager m;
             m.loadFile(f.constData());
             m.addDisk(1);
             return m.saveFile();
         }},
        {"backup schedule",
         [](const QByteArray &f) {
             CXmlBackupPeriodTimeManager m;
             m.loadFile(f.constData());
             m.addWeek(1);
             return m.saveFile();
         }},
        {"monitor scheme",
         [](const QByteArray &f) {
             XMLMonitorScheme m;
             m.loadFile(f.constData());
             m.addTask("t", 1);
             const int r = m.saveFile();
             EXPECT_TRUE(r == 0 || QByteArray(m.lastFailure()) == "Save File Failed");
             return r;
         }},
        {"user description",
         [](const QByteArray &f) {
             CXmlUserInfo m;
             return m.saveFile(f.constData());
         }},
        {"user numbers",
         [](const QByteArray &f) {
             CXmlUserIdList m;
             return m.saveFile(f.constData());
         }},
        {"drive list",
         [](const QByteArray &f) {
             CXmlDrivesInfo m;
             m.addDrive("/media/x");
             return m.saveFile(f.constData());
         }},
    };
}

// Well-formed, but with a root element of its own, so an untouched file can be told from a
// rewritten one.
const QByteArray kEarlier = "<?xml version=\"1.0\"?>\n<Earlier keep=\"every byte\"/>\n";

// Runs body with the file-system identity of an unprivileged user on this
// thread only, so permission bits hold even when the tests run as root.
template <typename Body> void asUnprivileged(Body body)
{
    // Only root needs the switch; another user is bound by the permission bits already. On Linux,
    // moving the file-system uid away from 0 also drops the capabilities that override those bits,
    // and moving it back restores them.
    const uid_t before = ::geteuid();
    if (before == 0)
        ::setfsuid(65534);
    body();
    if (before == 0)
        ::setfsuid(0);
}

} // namespace

TEST(XmlModelIo, FailedSaveLeavesTheEarlierFileWhole)
{
    for (const SaveCase &c : saveCases()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("model.xml"));

        // A write that fails midway through.
        writeFile(file, kEarlier);
        // Writes half of the bytes and then reports an error, so a save that wrote straight into
        // model.xml would leave it cut short.
        XmlModelIo::setWriterForTesting([](QIODevice &device, const QByteArray &bytes) -> qint64 {
            device.write(bytes.left(bytes.size() / 2));
            return -1;
        });
        EXPECT_EQ(c.save(file.toLocal8Bit()), -102);
        XmlModelIo::setWriterForTesting({});
        EXPECT_EQ(readFile(file), kEarlier);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"model.xml"}) << "no temporary file stays";

        // A folder that cannot be written.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther);
        // Others keep read and search permission so that the unprivileged identity still reaches
        // the folder and fails for want of write permission alone. For an ordinary user model.xml
        // itself stays writable, so the expected failure depends on the save needing a new file in
        // the folder.
        int result = 0;
        asUnprivileged([&] { result = c.save(file.toLocal8Bit()); });
        // Write permission has to return before the last save below, and for QTemporaryDir to
        // remove the folder's content.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(result, -102);
        EXPECT_EQ(readFile(file), kEarlier);

        // And a save that succeeds replaces it.
        EXPECT_EQ(c.save(file.toLocal8Bit()), 0);
        EXPECT_NE(readFile(file), kEarlier);
        EXPECT_EQ(xmllintProblems(file), "");
    }
}

TEST(XmlModelIo, LoadOpensOnlyARegularFile)
{
    QTemporaryDir dir;
    CXmlAlarmLinkManager model;
    EXPECT_EQ(model.loadFile(dir.path().toLocal8Bit().constData()), -102) << "a folder";
    // The device can be opened and reads as empty, so a successful open is not enough for a load
    // to go on.
    EXPECT_EQ(model.loadFile("/dev/null"), -102);
}
