/*
 * Exercises the state that the live pages and the device list share through the single CGlobalData
 * instance. Playing windows are saved by page into preview.xml; loading that file drives the main
 * window through ILivePageHost and queues the windows as pending instead of playing. The device
 * export walks the stored device items and fetches each full record through a source function set
 * by the test. The fixture replaces the instance around each test, and a test that drops it midway
 * must fetch the new one through Instance(), because its data pointer no longer holds.
 */
#include "FacadeTestSupport.h"

#include "AppPaths.h"
#include "FixedText.h"
#include "SafePath.h"
#include "StringCipher.h"

#include <QDir>
#include <QStandardPaths>

#include <tinyxml2.h>

using namespace facadetest;

namespace {

// Writes the different host calls into one list of text lines, so a test can compare their order
// across methods as well as their arguments. The methods that return a result report success.
class FakeHost : public ILivePageHost
{
public:
    void selectFunction(int pageId) override { log << QString("select %1").arg(pageId); }
    bool setPageWindowCount(int pageId, int count) override
    {
        log << QString("count %1 %2").arg(pageId).arg(count);
        return true;
    }
    bool triggerTour(int pageId) override
    {
        log << QString("tour %1").arg(pageId);
        return true;
    }
    QStringList log;
};

// The data root is prepared before the instance is created and the instance is dropped before the
// root is torn down, so the instance does not outlive the folder it was created under.
class SharedStateTest : public shelltest::FreshDataRoot
{
protected:
    void SetUp() override
    {
        shelltest::FreshDataRoot::SetUp();
        // Drops an instance that an earlier test may have left, so the lists start empty.
        CGlobalData::UnInstance();
        data = CGlobalData::Instance();
    }
    void TearDown() override
    {
        CGlobalData::UnInstance();
        shelltest::FreshDataRoot::TearDown();
    }

    // GTEST_SKIP returns from this helper only; the calling test goes on with its remaining
    // checks.
    static void xmllint(const QString &file)
    {
        if (QStandardPaths::findExecutable("xmllint").isEmpty())
            GTEST_SKIP() << "xmllint is not installed";
        shelltest::runTool("xmllint", {"--noout", file});
    }

    // Valid only until the next UnInstance(); the preview tests use Instance() after that point.
    CGlobalData *data = nullptr;
};

// The lists accept several entries for one device and channel, and finding, taking and removing
// act on the earliest. Device items differ: a second record with an id already present is not
// kept.
TEST_F(SharedStateTest, ListsTakeTheFirstMatchOnly)
{
    data->addPlayingWindow(7, 2, 5, 0, false, false);
    data->addPlayingWindow(7, 2, 6, 1, false, false);
    data->addPlayingWindow(8, 0, 7, 0, false, false);
    PreviewWindowInfo found;
    ASSERT_TRUE(data->findPlayingChannel(7, 2, found));
    EXPECT_EQ(found.windowIndex, 5);
    data->removePlayingChannel(7, 2);
    ASSERT_TRUE(data->findPlayingChannel(7, 2, found));
    EXPECT_EQ(found.windowIndex, 6) << "only the first entry of the channel went";
    // Here 7 is a window index, not a device id. Window 5 went with its channel and window 7 goes
    // now, which leaves only window 6.
    data->removePlayingWindow(7);
    EXPECT_EQ(data->playingWindowCount(), 1);
    // The odd starting value shows that a failed search leaves the caller's record alone.
    PreviewWindowInfo untouched;
    untouched.windowIndex = 99;
    EXPECT_FALSE(data->findPlayingChannel(8, 0, untouched));
    EXPECT_EQ(untouched.windowIndex, 99);

    data->addPendingWindow(7, 2, 3, 1, false, false);
    data->addPendingWindow(7, 2, 4, 0, false, false);
    int window = -1, stream = -1;
    ASSERT_TRUE(data->takePendingWindow(7, 2, window, stream));
    EXPECT_EQ(window, 3);
    EXPECT_EQ(stream, 1);
    EXPECT_EQ(data->getPendingWindows().size(), 1) << "the second entry of the channel stays pending";
    // Both outputs get a value that no entry holds, so a failed take that wrote to them would
    // show.
    window = stream = -5;
    EXPECT_FALSE(data->takePendingWindow(9, 9, window, stream));
    EXPECT_EQ(window, -5);

    data->addLostWindow({7, 2, 5, 1});
    data->addLostWindow({7, 2, 6, 0});
    ASSERT_TRUE(data->findLostWindow(7, 2, window, stream));
    EXPECT_EQ(window, 5);
    ASSERT_TRUE(data->findLostWindow(7, 2, window, stream)) << "finding leaves the list unchanged";
    data->removeLostWindow(7, 2);
    ASSERT_TRUE(data->findLostWindow(7, 2, window, stream));
    EXPECT_EQ(window, 6);

    data->addDeviceItem({0, 7, false});
    data->addDeviceItem({3, 7, true});
    ASSERT_NE(data->getDeviceItem(7), nullptr);
    EXPECT_EQ(data->getDeviceItem(7)->vendor, 0) << "the first record of an id stays";
    // Removing an unknown id does nothing. Removing id 7 then leaves no record of it, which proves
    // that the second one was not stored behind the first.
    data->removeDeviceItem(8);
    data->removeDeviceItem(7);
    EXPECT_EQ(data->getDeviceItem(7), nullptr);
}

// Window indices run across pages and the results fit 64 windows to a page: 3 lies on page 0, 64
// and 70 on page 1, 130 on page 2. Windows on closed pages, or beyond the live pages, are not
// saved.
TEST_F(SharedStateTest, PreviewRoundTripsThroughTheUserFolder)
{
    const QString folder = CMainIni::userFolder("tirbo");
    QDir().mkpath(folder);
    data->setLivePageOpen(0, true);
    data->setLivePageWndCount(0, 4);
    data->setLivePageOpen(1, true);
    data->setLivePageWndCount(1, 9);
    // Page 3 is open but plays nothing. It is still written, as an empty element, so that loading
    // restores its window count.
    data->setLivePageOpen(3, true);
    data->setLivePageWndCount(3, 1);
    data->addPlayingWindow(7, 2, 70, 1, true, true);
    // This id is above the signed 32-bit maximum, so both writing and reading must treat it as
    // unsigned.
    data->addPlayingWindow(3000000000u, 0, 64, 0, false, false);
    data->addPlayingWindow(8, 1, 3, 0, false, false);
    data->addPlayingWindow(9, 1, 130, 0, false, false); // page 2 is closed
    data->addPlayingWindow(9, 2, 300, 0, false, false); // no live page
    CGlobalData::savePreview(folder);

    const QString file = folder + "/preview.xml";
    ASSERT_TRUE(QFile::exists(file));
    xmllint(file);
    const QByteArray text = readFile(file);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text.constData();
    EXPECT_TRUE(text.contains("<page PageNo=\"1\" WndCount=\"9\" Detach=\"0\" Actived=\"0\">")) << text.constData();
    EXPECT_TRUE(text.contains("<page PageNo=\"3\" WndCount=\"1\" Detach=\"0\" Actived=\"0\"/>")) << text.constData();
    EXPECT_TRUE(text.contains("DeviceID=\"3000000000\"")) << text.constData();
    EXPECT_TRUE(text.contains("Record=\"0\" Audio=\"0\"")) << text.constData();
    EXPECT_FALSE(text.contains("PageNo=\"2\"")) << text.constData();

    // Starting from a new instance makes sure that the pending windows below come from the file
    // and not from memory.
    CGlobalData::UnInstance();
    FakeHost host;
    CGlobalData::loadPreview(folder, host);
    // Page ids are the live page number plus two, so pages 0, 1 and 3 become 2, 3 and 5. Each page
    // is selected before its window count is set.
    EXPECT_EQ(host.log, (QStringList{"select 2", "count 2 4", "select 3", "count 3 9", "select 5", "count 5 1"}));
    const QList<PreviewWindowInfo> pending = CGlobalData::Instance()->getPendingWindows();
    // Window 70 was playing with both flags true, yet they come back false: the file stores Record
    // and Audio as 0.
    const QList<PreviewWindowInfo> expected = {
        {8, 1, 3, 0, false, false}, {7, 2, 70, 1, false, false}, {3000000000u, 0, 64, 0, false, false}};
    EXPECT_EQ(pending, expected) << "file order: page 0, then page 1 in playing order";
}

// Covers a missing file, a foreign root element, XML cut off in the middle and a page number
// outside the live pages. The last makes no host call, but its window is still queued as pending.
TEST_F(SharedStateTest, PreviewThatIsMissingOrForeignChangesNothing)
{
    const QString folder = root() + "/user";
    QDir().mkpath(folder);
    // A null array means that no file is written at all, which is why the loop tests isNull() and
    // not isEmpty().
    const QByteArray files[] = {
        QByteArray(),
        "<?xml version=\"1.0\"?><other><page PageNo=\"0\"><Monitor WndNo=\"1\"/></page></other>",
        "<preview><page PageNo=\"0\"",
        "<preview><page PageNo=\"12\" WndCount=\"4\"><Monitor WndNo=\"1\" DeviceID=\"5\"/></page></preview>",
    };
    const QStringList expectedHostLog[] = {{}, {}, {}, {}};
    const int expectedPending[] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        QFile::remove(folder + "/preview.xml");
        if (!files[i].isNull())
            writeFile(folder + "/preview.xml", files[i]);
        // A new instance for each file keeps pending windows of one case out of the next count.
        CGlobalData::UnInstance();
        FakeHost host;
        CGlobalData::loadPreview(folder, host);
        EXPECT_EQ(host.log, expectedHostLog[i]) << "file " << i;
        EXPECT_EQ(CGlobalData::Instance()->getPendingWindows().size(), expectedPending[i]) << "file " << i;
    }
}

// The tour selects its page before triggering it. The start pages are selected one after another
// and end on page 2, so that is the page left showing.
TEST_F(SharedStateTest, TourAndStartPagesGoThroughTheMainWindow)
{
    FakeHost host;
    CGlobalData::startTour(host);
    CGlobalData::selectStartPages(host);
    EXPECT_EQ(host.log, (QStringList{"select 2", "tour 2", "select 11", "select 13", "select 6", "select 2"}));
}

// The record is zeroed first, so fields not set here have a known value. The password may be
// empty, which the export has to handle as well.
Halvo_DeviceInfo deviceRecord(int id, const char *name, const char *password)
{
    Halvo_DeviceInfo d{};
    d.ID = id;
    d.GroupID = 3;
    FixedText::write(d.Name, name);
    FixedText::write(d.Address, "127.0.0.5");
    FixedText::write(d.CloudID, "SN0001");
    FixedText::write(d.UserName, "admin");
    FixedText::write(d.Password, password);
    d.Port = 34567;
    d.LoginType = 0;
    d.Vendor = 2;
    d.DeviceType = 1;
    d.AnalogChan = 16;
    return d;
}

TEST_F(SharedStateTest, DeviceExportListRoundTrips)
{
    // One name holds XML markup characters and the other a non-ASCII letter; reading both back
    // unchanged shows that they are escaped and encoded properly.
    const QMap<int, Halvo_DeviceInfo> devices = {
        {4, deviceRecord(4, "Gate <\"&'> Ost", "12345678")},
        {2, deviceRecord(2, "Hall \xc3\xa9", "")},
    };
    // Returns 1 when it fills the record and a negative value for an unknown id. It holds the map
    // by reference, so the map has to outlive the export.
    data->setDeviceSource([&devices](int id, Halvo_DeviceInfo *out) {
        if (!devices.contains(id))
            return -2;
        *out = devices.value(id);
        return 1;
    });
    // Id 4 is added before id 2, so the ascending order expected at the end cannot come from the
    // order of adding.
    data->addDeviceItem({2, 4, false});
    data->addDeviceItem({2, 2, false});
    data->addDeviceItem({2, 9, false}); // removed from the library meanwhile

    const QString file = root() + "/devices.xml";
    ASSERT_TRUE(data->exportDevices(file));
    xmllint(file);

    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile(QFile::encodeName(file).constData()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement *root = doc.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Name(), "DeviceManager");
    QList<int> order;
    for (const tinyxml2::XMLElement *e = root->FirstChildElement("Device"); e; e = e->NextSiblingElement("Device")) {
        // The export writes no device id, so the id is worked out from the start of the name.
        const int id = std::strncmp(e->Attribute("Name"), "Gate", 4) == 0 ? 4 : 2;
        const Halvo_DeviceInfo &d = devices[id];
        order << id;
        QStringList names;
        for (const tinyxml2::XMLAttribute *a = e->FirstAttribute(); a; a = a->Next())
            names << a->Name();
        // Compares the order of the attributes as well as their names, so reordering them in the
        // export fails here.
        EXPECT_EQ(names, (QStringList{"GroupID", "Name", "IP", "SN", "Port", "UserName", "Password", "LoginType",
                                      "Vendor", "DevcType", "ChanNum"}));
        EXPECT_STREQ(e->Attribute("Name"), d.Name);
        EXPECT_STREQ(e->Attribute("IP"), "127.0.0.5");
        EXPECT_STREQ(e->Attribute("SN"), "SN0001");
        EXPECT_EQ(e->IntAttribute("Port"), 34567);
        EXPECT_EQ(e->IntAttribute("GroupID"), 3);
        EXPECT_EQ(e->IntAttribute("Vendor"), 2);
        EXPECT_EQ(e->IntAttribute("DevcType"), 1);
        const QByteArray hex = e->Attribute("Password");
        // The eight-character password takes 32 hex digits and the empty one 16, so an empty
        // password is still written as encrypted text and not as an empty attribute.
        EXPECT_EQ(hex.size(), d.Password[0] ? 32 : 16) << d.Name;
        // Starts non-empty, so the device without a password passes only if decryption really
        // writes an empty string.
        char clear[64] = "x";
        ASSERT_TRUE(DecryptUserPassword(hex.constData(), clear));
        EXPECT_STREQ(clear, d.Password);
    }
    EXPECT_EQ(order, (QList<int>{2, 4})) << "ascending device id; a device that cannot be read is left out";
}

// With no devices the export still succeeds and writes a valid document with an empty root. A
// missing folder is not created; the export returns false.
TEST_F(SharedStateTest, ExportWithoutDevicesOrWithoutAFolder)
{
    const QString file = root() + "/empty.xml";
    ASSERT_TRUE(data->exportDevices(file));
    xmllint(file);
    EXPECT_TRUE(readFile(file).contains("<DeviceManager/>")) << readFile(file).constData();
    EXPECT_FALSE(data->exportDevices(root() + "/no/such/folder/list.xml"));
}

// A user name with parent steps must still give a folder below data/users. previewFile only
// appends the file name, so it relies on userFolder for this.
TEST_F(SharedStateTest, PreviewFileStaysInsideTheUserFolder)
{
    const QString folder = CMainIni::userFolder("../../evil");
    EXPECT_TRUE(SafePath::isInside(AppPaths::inDataRoot("data/users"), folder)) << qPrintable(folder);
    EXPECT_EQ(CGlobalData::previewFile(folder), folder + "/preview.xml");
}

} // namespace
