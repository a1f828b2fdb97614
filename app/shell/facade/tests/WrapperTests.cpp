/*
 * Checks the facade CGlobalLogic against a scripted library that records every call it receives.
 * The first test walks a table of thin wrappers and compares one facade call with one library
 * call: arguments, result and refusals. The composite tests cover operations that read device
 * records, emit signals, write log entries or keep the lists of playing, pending and lost windows
 * in CGlobalData. A test scripts results or handlers first, then calls the facade or raises a
 * library event from a worker thread, and then compares the recorded calls, signals and logs.
 * Events need settle() before their effects are checked, because they are handled in the GUI
 * thread's event loop.
 */
#include "FacadeTestSupport.h"

#include "FixedText.h"

#include <QSignalSpy>

using namespace facadetest;

namespace {

// Turns a pointer into an integer variant, so a row checks that the very same buffer reached the
// library and not merely one with equal contents.
QVariant address(const void *p)
{
    return QVariant::fromValue(reinterpret_cast<quintptr>(p));
}

// One row of the wrapper table. The scripted and expected values differ where the facade converts
// a result or refuses the call itself: removing a user turns a scripted -8 into 1, and a null
// record gives -1.
struct PassCase
{
    const char *name;
    std::function<int(CGlobalLogic *)> call;
    QByteArray exportName; // empty: the library is not called
    // Arguments in the order in which the script records them, which is not always the order of
    // the facade call. Plain int entries are compared as numbers, the others as whole variants.
    QVariantList args;
    // Installed as the library's result only if exportName is set. In the refused rows it is just
    // a value that differs from the expected -1.
    int scripted;
    int expected;
};

using WrapperTest = FacadeFixture;

TEST_F(WrapperTest, WrappersPassArgumentsAndResults)
{
    // Static storage lets the captureless lambdas below use these buffers, and gives the call and
    // the expected argument list the same addresses.
    static Halvo_UserInfo user;
    static Halvo_DeviceGroupInfo groups[2];
    static int count = 2;
    static Halvo_DeviceInfo device;
    static Halvo_LanDeviceInfo lan;
    static Halvo_AddressChange change;
    static Halvo_ColorInfo colour;
    static AlarmTypeSettings alarms;
    static Halvo_UpdateInfo update;
    static int d, c, w, h;
    static char buffer[16];
    // A name with a letter outside ASCII shows which conversion a wrapper uses. The rows expect
    // the local 8-bit bytes, so a wrapper that dropped or replaced the letter would fail.
    const QString name = QString::fromUtf8("J\xc3\xb8rn");
    const QByteArray nameBytes = name.toLocal8Bit();

    // Several rows pin down a conversion instead of a plain pass. A removed user is reported as 1
    // for -8 but 0 for 0, while the update check gives 1 for 2 and 0 for -1. Login and logout
    // share one export with 1 or 0 as the last argument. The display flag 0x101 arrives as 1,
    // adding a device to a user sends 0 in place of the text, and the callback registration is
    // recorded with its 2 moved ahead of the two pointers.
    const QList<PassCase> cases = {
        {"vendor cap", [](CGlobalLogic *f) { return f->getVendorCap(); }, "GetVendorCap", {}, 0x8f, 0x8f},
        {"platform cap", [](CGlobalLogic *f) { return f->getPlatformCap(); }, "GetPlatformCap", {}, 3, 3},
        {"login",
         [name](CGlobalLogic *f) { return f->userLogin(name, "pw", 1, "127.0.0.1"); },
         "UserLogin",
         {nameBytes, QByteArray("pw"), 1, QByteArray("127.0.0.1")},
         -7,
         -7},
        {"user exists",
         [name](CGlobalLogic *f) { return f->checkUserExist(name); },
         "CheckUserExist",
         {nameBytes},
         1,
         1},
        {"logged-in user",
         [](CGlobalLogic *f) { return f->getLoginedUser(&user); },
         "GetLoginedUser",
         {address(&user)},
         1,
         1},
        {"edit user",
         [](CGlobalLogic *f) { return f->editUser("a", "b", "c", 5); },
         "EditUser",
         {QByteArray("a"), QByteArray("b"), QByteArray("c"), 5},
         -38,
         -38},
        {"user power", [](CGlobalLogic *f) { return f->getUserPower(4); }, "GetUserPower", {4}, 1, 1},
        {"remove user found",
         [](CGlobalLogic *f) { return int(f->removeUser("a")); },
         "RemoveUser",
         {QByteArray("a")},
         -8,
         1},
        {"remove user refused",
         [](CGlobalLogic *f) { return int(f->removeUser("a")); },
         "RemoveUser",
         {QByteArray("a")},
         0,
         0},
        {"device to user",
         [](CGlobalLogic *f) { return f->addDeviceToUser("a", 9); },
         "AddDeviceToUser",
         {0, 9},
         -25,
         -25},
        {"update check",
         [](CGlobalLogic *f) { return int(f->checkAppUpdate(&update)); },
         "CheckAppUpdate",
         {address(&update)},
         2,
         1},
        {"update check failed",
         [](CGlobalLogic *f) { return int(f->checkAppUpdate(&update)); },
         "CheckAppUpdate",
         {address(&update)},
         -1,
         0},
        {"lan entry",
         [](CGlobalLogic *f) { return f->getLanDeviceInfo("SN_MAC", &lan); },
         "GetLanDeviceInfo",
         {QByteArray("SN_MAC"), address(&lan)},
         1,
         1},
        {"lan entry without record", [](CGlobalLogic *f) { return f->getLanDeviceInfo("k", nullptr); }, "", {}, 1, -1},
        {"group list",
         [](CGlobalLogic *f) { return f->getGroupList(groups, &count); },
         "GetGroupList",
         {address(groups), address(&count)},
         2,
         2},
        {"group list without count", [](CGlobalLogic *f) { return f->getGroupList(groups, nullptr); }, "", {}, 2, -1},
        {"group info",
         [](CGlobalLogic *f) { return f->getGroupInfo(3, groups); },
         "GetGroupInfo",
         {3, address(groups)},
         0,
         0},
        {"group info without record", [](CGlobalLogic *f) { return f->getGroupInfo(3, nullptr); }, "", {}, 1, -1},
        {"device info",
         [](CGlobalLogic *f) { return f->getDeviceInfo(7, &device); },
         "GetDeviceInfo",
         {7, address(&device)},
         -2,
         -2},
        {"device info without record", [](CGlobalLogic *f) { return f->getDeviceInfo(7, nullptr); }, "", {}, 1, -1},
        {"device by key",
         [](CGlobalLogic *f) { return f->getDeviceByID("SN_MAC", &device); },
         "GetDeviceByID",
         {QByteArray("SN_MAC"), address(&device)},
         1,
         1},
        {"device by cloud id",
         [](CGlobalLogic *f) { return f->getDeviceByCloudID("SN", &device); },
         "GetDeviceByCloudID",
         {QByteArray("SN"), address(&device)},
         1,
         1},
        {"first device",
         [](CGlobalLogic *f) { return f->getFirstDevice(&device, 3); },
         "GetFirstDevice",
         {address(&device), 3},
         1,
         1},
        {"device list",
         [](CGlobalLogic *f) { return f->getLocalDeviceList(2, &device, &count); },
         "GetLocalDeviceList",
         {2, address(&device), address(&count)},
         1,
         1},
        {"export devices",
         [](CGlobalLogic *f) { return f->exportDevicesDB("/tmp/backup dir"); },
         "ExportDevicesDB",
         {QByteArray("/tmp/backup dir")},
         -1,
         -1},
        {"device login", [](CGlobalLogic *f) { return int(f->deviceLogin(7)); }, "DeviceLoginOrLogout", {7, 1}, 1, 1},
        {"device logout", [](CGlobalLogic *f) { return int(f->deviceLogout(7)); }, "DeviceLoginOrLogout", {7, 0}, 0, 0},
        {"address correction",
         [](CGlobalLogic *f) { return f->enableAutoModDeviceIP(true); },
         "EnableAutoModDeviceIP",
         {1},
         1,
         1},
        {"automatic address",
         [](CGlobalLogic *f) { return f->getAutoGetAddress(7, &change); },
         "GetAutoGetAddress",
         {7, address(&change)},
         1,
         1},
        {"address change",
         [](CGlobalLogic *f) { return f->modifyDeviceIP(7, &change); },
         "ModifyDeviceIP",
         {7, address(&change)},
         1,
         1},
        {"address change without login",
         [name](CGlobalLogic *f) {
             // The export receives these values in the same order. The port stays a number, and
             // the user name is expected in its local 8-bit form like the other texts.
             return f->modifyIPWithoutLogin("SN_MAC", "127.0.0.20", 34568, "255.0.0.0", "127.0.0.1", name, "pw");
         },
         "ModifyIPWithoutLogin",
         {QByteArray("SN_MAC"), QByteArray("127.0.0.20"), 34568, QByteArray("255.0.0.0"), QByteArray("127.0.0.1"),
          nameBytes, QByteArray("pw")},
         -11,
         -11},
        {"play window",
         [](CGlobalLogic *f) { return f->createPlayWindow(3, 0x1234, 1); },
         "CreatePlayWindow",
         {3, 0x1234, 1},
         0,
         0},
        {"window channel",
         [](CGlobalLogic *f) { return f->getWndChannelInfo(3, &d, &c); },
         "GetWndChannelInfo",
         {3, address(&d), address(&c)},
         -37,
         -37},
        {"video size",
         [](CGlobalLogic *f) { return f->getVideoSize(3, &w, &h); },
         "GetVideoSize",
         {3, address(&w), address(&h)},
         1,
         1},
        {"display region",
         [](CGlobalLogic *f) { return f->displayRegion(3, 1, 2, 3, 4, 5, 6, 0x101); },
         "DisplayRegion",
         {3, 1, 2, 3, 4, 5, 6, 1},
         1,
         1},
        {"render one window",
         [](CGlobalLogic *f) { return f->setPlayRenderStatus(3, -1, 1); },
         "SetPlayRenderStatus",
         {3, -1, 1},
         1,
         1},
        {"render a range",
         [](CGlobalLogic *f) { return f->setPlayRenderStatus(0, 16, 0); },
         "SetPlayRenderStatus",
         {0, 16, 0},
         1,
         1},
        {"fluency", [](CGlobalLogic *f) { return f->setFluencylevel(7); }, "SetFluencylevel", {7}, 1, 1},
        {"colour",
         [](CGlobalLogic *f) { return f->setColorInfo(3, &colour); },
         "SetColorInfo",
         {3, address(&colour)},
         0,
         0},
        {"colour without record", [](CGlobalLogic *f) { return f->getColorInfo(3, nullptr); }, "", {}, 0, -1},
        {"ptz", [](CGlobalLogic *f) { return f->sendPTZCommand(3, 19, 4, 2); }, "SendPTZCommand", {3, 19, 4, 2}, 1, 1},
        {"capture window",
         [](CGlobalLogic *f) { return f->captureByWnd(3, 0, "/tmp/a.bmp"); },
         "CaptureByWnd",
         {3, 0, QByteArray("/tmp/a.bmp")},
         1,
         1},
        {"capture channel",
         [](CGlobalLogic *f) { return f->captureByChannel(7, 2, 5, 9); },
         "CaptureByChannel",
         {7, 2, 5, QVariant(), 9},
         1,
         1},
        {"capture folder",
         [name](CGlobalLogic *f) { return f->setCapturePath("/tmp/" + name); },
         "SetCapturePath",
         {QByteArray("/tmp/") + nameBytes},
         1,
         1},
        {"play status",
         [](CGlobalLogic *f) { return f->getPlayStatus(3, &d); },
         "GetPlayStatus",
         {3, address(&d)},
         -23,
         -23},
        {"alarm settings of a channel",
         [](CGlobalLogic *f) { return f->setDeviceAlarmSettingConfig(7, 120, &alarms); },
         "SetDeviceAlarmSettingConfig",
         {7, 120, address(&alarms)},
         0,
         0},
        {"alarm settings of a window",
         [](CGlobalLogic *f) { return f->getAlarmSettings(3, &alarms); },
         "GetAlarmSettings",
         {3, address(&alarms)},
         -2,
         -2},
        {"alarm upload", [](CGlobalLogic *f) { return f->uploadAlarm(5, 3); }, "UploadAlarm", {5, 3}, 1, 1},
        {"tour", [](CGlobalLogic *f) { return f->startTour(2); }, "StartTour", {2}, 1, 1},
        {"stop tour", [](CGlobalLogic *f) { return f->stopTour(); }, "StopTour", {}, 1, 1},
        {"touring", [](CGlobalLogic *f) { return f->isTouring(); }, "IsTouring", {}, 1, 1},
        {"register callback",
         [](CGlobalLogic *f) { return f->registerAllCallback(0, buffer, &d, 2); },
         "RegisterAllCallback",
         {0, 2, address(buffer), address(&d)},
         1,
         1},
    };
    // This variable hides the static int c. The window channel row was bound to the static one, so
    // its &c still means the buffer.
    for (const PassCase &c : cases) {
        // Clears what the previous row left behind, so that the check for exactly one call counts
        // this row alone.
        script().reset();
        if (!c.exportName.isEmpty())
            script().setResult(c.exportName, c.scripted);
        // The result is checked before the call list, so a refused row proves both halves: the
        // facade answered -1 and did so without asking the library.
        EXPECT_EQ(c.call(facade()), c.expected) << c.name;
        const auto calls = script().calls();
        if (c.exportName.isEmpty()) {
            EXPECT_TRUE(calls.isEmpty()) << c.name << ": the library must not be called";
            continue;
        }
        // A fatal check, because calls[0] below needs an entry. It ends the whole test at this
        // row, whereas the EXPECT checks let the remaining rows run.
        ASSERT_EQ(calls.size(), 1) << c.name;
        EXPECT_EQ(calls[0].name, c.exportName) << c.name;
        ASSERT_EQ(calls[0].args.size(), c.args.size()) << c.name;
        // Numbers are compared as 64-bit values, so an int in the table matches a wider recorded
        // integer. The empty variant in the row for capturing a channel takes the other branch,
        // where it has to match the recorded entry as a whole.
        for (int i = 0; i < c.args.size(); ++i) {
            const QVariant &got = calls[0].args[i];
            const QVariant &want = c.args[i];
            if (want.metaType().id() == QMetaType::Int)
                EXPECT_EQ(got.toLongLong(), want.toLongLong()) << c.name << " argument " << i;
            else
                EXPECT_EQ(got, want) << c.name << " argument " << i;
        }
    }
}

// Builds a zeroed record whose name follows from its id, so id 7 gives "dev7". Tests use that name
// to prove that a log entry or an exported list took its text from the library's record.
Halvo_DeviceInfo deviceWith(int id, int channels)
{
    Halvo_DeviceInfo d{};
    d.ID = id;
    d.AnalogChan = channels;
    FixedText::write(d.Name, QString("dev%1").arg(id));
    return d;
}

// Fixture for facade calls that look up a device before or after they act. Tests fill the devices
// map, and the script answers GetDeviceInfo from it.
class CompositeTest : public FacadeFixture
{
protected:
    void SetUp() override
    {
        // The base class resets the script while it starts the facade, so the handler has to be
        // installed afterwards.
        FacadeFixture::SetUp();
        serveDevices();
    }
    // The scripted library answers device reads from the devices map.
    void serveDevices()
    {
        // Looks in the map at call time, so a device inserted later in a test is found without
        // installing the handler again. An unknown id gives -2 and leaves the output record
        // untouched.
        script().handlers.GetDeviceInfo = [this](int id, Halvo_DeviceInfo *out) {
            if (!devices.contains(id))
                return -2;
            *out = devices.value(id);
            return 1;
        };
    }
    // Returns the argument lists of one export only, so that other library calls made in between,
    // such as device reads, do not shift the indexes a test relies on.
    QList<QVariantList> argsOf(const QByteArray &name) const
    {
        QList<QVariantList> out;
        for (const auto &c : script().callsTo(name))
            out << c.args;
        return out;
    }
    QMap<int, Halvo_DeviceInfo> devices;
};

// Login types 0, 5 and -1 add by address, 4 by UUID, and 2 and 6 by ID. The scripted result 41 is
// the new device's id, and the announced record has to carry that id.
TEST_F(CompositeTest, AddDeviceChoosesTheExportByLoginType)
{
    devices.insert(41, deviceWith(41, 4));
    // The expected lists show the reordering between facade and export: the leading 3 moves behind
    // the name, and the 2 moves in front of it. The rows by address lack the serial, while the
    // others lack address, port and the three trailing values.
    const struct
    {
        int loginType;
        const char *exportName;
        QVariantList args;
    } cases[] = {
        {0,
         "AddDeviceByIP",
         {QByteArray("127.0.0.9"), 34567, QByteArray("u"), QByteArray("p"), 2, QByteArray("n"), 3, 16, 1, 1}},
        {5,
         "AddDeviceByIP",
         {QByteArray("127.0.0.9"), 34567, QByteArray("u"), QByteArray("p"), 2, QByteArray("n"), 3, 16, 1, 1}},
        {-1,
         "AddDeviceByIP",
         {QByteArray("127.0.0.9"), 34567, QByteArray("u"), QByteArray("p"), 2, QByteArray("n"), 3, 16, 1, 1}},
        {4, "AddDeviceByUUID", {QByteArray("SN1"), QByteArray("u"), QByteArray("p"), 2, QByteArray("n"), 3}},
        {2, "AddDeviceByID", {QByteArray("SN1"), QByteArray("u"), QByteArray("p"), 2, QByteArray("n"), 3}},
        {6, "AddDeviceByID", {QByteArray("SN1"), QByteArray("u"), QByteArray("p"), 2, QByteArray("n"), 3}},
    };
    for (const auto &c : cases) {
        // The reset keeps calls of earlier rows out of the count. serveDevices() follows it
        // because the facade reads the record of device 41 back before it announces it.
        script().reset();
        serveDevices();
        script().setResult(c.exportName, 41);
        // A new spy for every row, so that one signal means one signal from this row.
        QSignalSpy added(facade(), &CGlobalLogic::deviceAdded);
        EXPECT_EQ(facade()->addDevice(3, c.loginType, "127.0.0.9", 34567, "SN1", "u", "p", "n", 2, 16, 1, 1), 41)
            << c.loginType;
        const auto calls = argsOf(c.exportName);
        ASSERT_EQ(calls.size(), 1) << c.loginType;
        ASSERT_EQ(calls[0].size(), c.args.size()) << c.loginType;
        // Compared as text, so the recorded integer type does not matter: 34567 becomes "34567" on
        // both sides.
        for (int i = 0; i < c.args.size(); ++i)
            EXPECT_EQ(calls[0][i].toString(), c.args[i].toString()) << c.loginType << " argument " << i;
        ASSERT_EQ(added.size(), 1) << c.loginType;
        EXPECT_EQ(added[0][0].value<Halvo_DeviceInfo>().ID, 41);
    }

    script().setResult("AddDeviceByIP", 99); // added, but its record cannot be read
    QSignalSpy added(facade(), &CGlobalLogic::deviceAdded);
    // Id 99 is not in the map, so reading the record gives -2. The caller sees that code instead
    // of the new id, and no signal is emitted.
    EXPECT_EQ(facade()->addDevice(3, 0, "127.0.0.9", 34567, "", "u", "p", "n", 2, 16, 1, 1), -2);
    // A negative result of the add itself is handed on unchanged. The spy covers both failures, so
    // its count of 0 speaks for the two calls together.
    script().setResult("AddDeviceByIP", -100);
    EXPECT_EQ(facade()->addDevice(3, 0, "127.0.0.9", 34567, "", "u", "p", "n", 2, 16, 1, 1), -100);
    EXPECT_EQ(added.size(), 0);
}

// The record has to be read before the removal, since afterwards the library could no longer
// supply the name for the log and the signal. The two exports report success differently:
// RemoveDevice with 0, RemoveGroup with 1.
TEST_F(CompositeTest, RemovalsReadFirstAndReportWhatWasRemoved)
{
    devices.insert(7, deviceWith(7, 1));
    devices.insert(8, deviceWith(8, 1));
    QSignalSpy removed(facade(), &CGlobalLogic::deviceRemoved);
    QSignalSpy groupRemoved(facade(), &CGlobalLogic::groupRemoved);

    // Device 5 is not in the map, so the facade stops at the failed read, and RemoveDevice is
    // never reached.
    EXPECT_EQ(facade()->removeDevice(5), -2) << "no such device";
    EXPECT_TRUE(script().callsTo("RemoveDevice").isEmpty());
    EXPECT_EQ(removed.size(), 0);

    script().setResult("RemoveDevice", 0);
    EXPECT_EQ(facade()->removeDevice(7), 0);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][0].value<Halvo_DeviceInfo>().ID, 7);
    // Logged as a removal, with the name read while the device still existed.
    ASSERT_EQ(logs().size(), 1);
    EXPECT_EQ(logs()[0].SubLogType, 24);
    EXPECT_EQ(logs()[0].DeviceID, 7);
    EXPECT_STREQ(logs()[0].DeviceName, "dev7");

    // For a group, 0 means that nothing was removed. The facade returns it and stays silent.
    script().setResult("RemoveGroup", 0);
    EXPECT_EQ(facade()->removeGroup(3), 0);
    EXPECT_EQ(groupRemoved.size(), 0);

    script().setResult("RemoveGroup", 1);
    // Lists the group's members. The facade announces them one by one as removed, in the order
    // given here, and then the group itself.
    script().handlers.GetLocalDeviceList = [this](int, Halvo_DeviceInfo *out, int *count) {
        out[0] = devices.value(7);
        out[1] = devices.value(8);
        *count = 2;
        return 2;
    };
    // Drops the signal of the single removal above, so the count of 2 belongs to the group's
    // devices.
    removed.clear();
    EXPECT_EQ(facade()->removeGroup(3), 1);
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed[1][0].value<Halvo_DeviceInfo>().ID, 8);
    ASSERT_EQ(groupRemoved.size(), 1);
    EXPECT_EQ(groupRemoved[0][0].toLongLong(), 3);
}

// Loading announces a clear first, then a group followed directly by its devices, then the next
// group. A receiver can therefore attach devices to the group it saw last.
TEST_F(CompositeTest, LoadsEmitEveryRecordInOrder)
{
    script().handlers.GetGroupList = [](Halvo_DeviceGroupInfo *groups, int *count) {
        groups[0].ID = 0;
        groups[1].ID = 4;
        *count = 2;
        return 2;
    };
    // Ids are built from the group, so an order mistake is visible: group 0 has the single device
    // 0, and group 4 has devices 40, 41 and 42.
    script().handlers.GetLocalDeviceList = [](int group, Halvo_DeviceInfo *out, int *count) {
        *count = group == 4 ? 3 : 1;
        for (int i = 0; i < *count; ++i)
            out[i].ID = group * 10 + i;
        return *count;
    };
    // One recorder for all signals instead of a spy for each, because the order between different
    // signals is what counts here.
    SignalRecorder recorder;
    recorder.watchAll(facade());
    EXPECT_EQ(facade()->loadLocalDevices(), 0);
    QStringList order;
    for (const auto &s : recorder.take()) {
        if (s.name == "deviceAdded") {
            Halvo_DeviceInfo d;
            // The recorder stores record arguments as raw bytes, so they are copied back into a
            // struct before a field can be read.
            std::memcpy(&d, s.args[0].toByteArray().constData(), sizeof d);
            order << QString("device %1").arg(d.ID);
        } else if (s.name == "groupAdded") {
            Halvo_DeviceGroupInfo g;
            std::memcpy(&g, s.args[0].toByteArray().constData(), sizeof g);
            order << QString("group %1").arg(g.ID);
        } else {
            // Other signals go into the list by name, so an unexpected one makes the comparison
            // fail instead of passing unnoticed.
            order << QString::fromLatin1(s.name);
        }
    }
    EXPECT_EQ(order, (QStringList{"clearAddedDevice", "group 0", "device 0", "group 4", "device 40", "device 41",
                                  "device 42"}));

    // A library that reports more than the array holds is read only as far
    // as the array goes; a failed list emits no groups.
    script().handlers.GetGroupList = [](Halvo_DeviceGroupInfo *, int *count) {
        *count = 100000;
        return -1;
    };
    // The return value is 0 even though the group list failed. A single signal is left, with no
    // group or device after it.
    EXPECT_EQ(facade()->loadLocalDevices(), 0);
    EXPECT_EQ(recorder.take().size(), 1);

    int users = 0;
    script().handlers.GetFirstUser = [&users](Halvo_UserInfo *u) {
        users = 0;
        u->ID = ++users;
        return 1;
    };
    // The counter runs 1, 2, 3, 4, and the last step returns 0. The record with ID 4 is filled in
    // nevertheless, so the count of 3 shows that the facade goes by the return value and not by
    // the contents.
    script().handlers.GetNextUser = [&users](Halvo_UserInfo *u) {
        u->ID = ++users;
        return users <= 3 ? 1 : 0;
    };
    QSignalSpy userAdded(facade(), &CGlobalLogic::userAdded);
    EXPECT_EQ(facade()->loadUsers(), 1);
    EXPECT_EQ(userAdded.size(), 3);
    // Without a handler for the first user the load returns 0 and emits nothing, although
    // GetNextUser is still scripted.
    script().handlers.GetFirstUser = nullptr;
    userAdded.clear();
    EXPECT_EQ(facade()->loadUsers(), 0);
    EXPECT_EQ(userAdded.size(), 0);
}

// The announced records combine the id returned by the library with the arguments of the call. No
// handler here supplies a user or group record.
TEST_F(CompositeTest, AddedUsersAndGroupsAreAnnounced)
{
    QSignalSpy users(facade(), &CGlobalLogic::userAdded);
    QSignalSpy groups(facade(), &CGlobalLogic::groupAdded);
    script().setResult("AddUser", 5);
    script().setResult("AddGroup", 6);
    EXPECT_EQ(facade()->addUser("anna", "secret", 0x3f), 5);
    EXPECT_EQ(facade()->addGroup("Hall"), 6);
    ASSERT_EQ(users.size(), 1);
    const auto user = users[0][0].value<Halvo_UserInfo>();
    EXPECT_EQ(user.ID, 5);
    EXPECT_STREQ(user.Name, "anna");
    EXPECT_EQ(user.Type, 1);
    EXPECT_EQ(user.Right, 0x3f);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_STREQ(groups[0][0].value<Halvo_DeviceGroupInfo>().Name, "Hall");

    // Both spies keep their one signal from the successful calls, so sizes that are still 1 show
    // that the failed calls announced nothing.
    script().setResult("AddUser", -38);
    script().setResult("AddGroup", -1);
    EXPECT_EQ(facade()->addUser("anna", "secret", 1), -38);
    EXPECT_EQ(facade()->addGroup("Hall"), -1);
    EXPECT_EQ(users.size(), 1);
    EXPECT_EQ(groups.size(), 1);
}

// The device has 16 channels, but three previews start. Channel 1 is offline and uses up no
// window, so channel 2 follows in window 5 and channel 3 in window 6.
TEST_F(CompositeTest, StartingEveryChannelSkipsOfflineChannelsAndKeepsOneRecordPerWindow)
{
    devices.insert(7, deviceWith(7, 16));
    // The environment is handed over before a facade is created, so the fixture's facade has to go
    // first. After this line facade() still returns the old pointer, which is why the test works
    // through f.
    CGlobalLogic::UnInstance();
    FacadeEnvironment env = FacadeEnvironment::standard();
    // Rebuild the facade with channel 1 offline.
    script().reset();
    serveDevices();
    env.api = script().table();
    // This environment starts from the standard one and not from the fixture's, so logs() collects
    // nothing in this test.
    env.addLog = [](const Halvo_LogInfo &) {};
    env.isChannelOnline = [](long, int channel) { return channel == 1 ? 0 : 1; };
    CGlobalLogic::setEnvironment(env);
    CGlobalLogic *f = CGlobalLogic::Instance();

    CGlobalData *data = CGlobalData::Instance();
    // Window 4 is about to be reused and window 9 shows a channel that gets stopped. Both records
    // have to disappear, or the playing list would end up with more than the three new entries.
    data->addPlayingWindow(7, 0, 4, 0, false, false);
    data->addPlayingWindow(7, 0, 9, 0, false, false); // another window of channel 0
    EXPECT_EQ(f->startPreviewAll(7, 4, 0, 1, 8), 3);
    const auto starts = argsOf("StartPreview");
    ASSERT_EQ(starts.size(), 3);
    // Pairs of window and channel, in the order of the starts. The playing list is expected in the
    // same order.
    const int expected[3][2] = {{4, 0}, {5, 2}, {6, 3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(starts[i][1].toInt(), expected[i][0]) << "start " << i;
        EXPECT_EQ(starts[i][2].toInt(), expected[i][1]) << "start " << i;
        EXPECT_EQ(starts[i][3].toInt(), 1) << "start " << i;
        EXPECT_EQ(starts[i][4].toInt(), 1) << "start " << i;
    }
    EXPECT_EQ(argsOf("StopPreview").size(), 5) << "channels 0 to 4 stopped, then the window limit";
    EXPECT_EQ(argsOf("StopPreviewByWnd").size(), 4) << "windows 4 to 7";
    const QList<PreviewWindowInfo> playing = data->getPlayingWindows();
    ASSERT_EQ(playing.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(playing[i].windowIndex, expected[i][0]);
        EXPECT_EQ(int(playing[i].channel), expected[i][1]);
    }
    EXPECT_EQ(f->startPreviewAll(5, 0, 0, 0, 8), -2) << "no such device";
}

// The playing list has one record per window at most: starting window 5 again replaces device 7 by
// device 8. The facade takes channel before window, while the recorded StartPreview has window
// before channel.
TEST_F(CompositeTest, PreviewWrappersKeepThePlayingList)
{
    CGlobalData *data = CGlobalData::Instance();
    facade()->startPreview(7, 2, 5, 1);
    facade()->startPreview(8, 0, 5, 0); // the same window again
    ASSERT_EQ(data->getPlayingWindows().size(), 1);
    EXPECT_EQ(data->getPlayingWindows()[0].deviceId, 8u);
    EXPECT_EQ(argsOf("StartPreview").last(), (QVariantList{8LL, 5LL, 0LL, 0LL, 0LL}));
    facade()->startPreview(8, 0, 6, 0);
    // Channel 0 plays in windows 5 and 6 at this point. Stopping by channel has to drop both
    // records, whereas stopPreviewByWnd() below names a single window.
    facade()->stopPreview(8, 0);
    EXPECT_TRUE(data->getPlayingWindows().isEmpty()) << "the library closes the channel in every window";
    facade()->startPreview(8, 0, 6, 0);
    facade()->stopPreviewByWnd(6);
    EXPECT_TRUE(data->getPlayingWindows().isEmpty());
    EXPECT_EQ(argsOf("StopPreviewByWnd").last(), (QVariantList{6LL}));

    devices.insert(7, deviceWith(7, 2));
    facade()->startPreview(7, 0, 1, 0);
    facade()->startPreview(7, 1, 2, 0);
    // Both channels play before the edit. The list has to be empty afterwards, and EditDevice is
    // still called just once.
    EXPECT_EQ(facade()->editDevice(7, &devices[7]), 0);
    EXPECT_TRUE(data->getPlayingWindows().isEmpty()) << "an edit first stops every channel";
    EXPECT_EQ(argsOf("EditDevice").size(), 1);
}

// Windows left from the previous run are reopened before those lost by the disconnect. Window 12
// already plays, so it gets no second start, but its lost record is removed all the same.
TEST_F(CompositeTest, ReconnectReopensPendingThenLostWindows)
{
    devices.insert(7, deviceWith(7, 3));
    CGlobalData *data = CGlobalData::Instance();
    data->setResumePreview(true);
    data->addPendingWindow(7, 0, 10, 1, false, false);
    // The fields are device, channel, window and stream, as the expected start {7, 11, 1, 0, 0}
    // shows with window and channel swapped.
    data->addLostWindow({7, 1, 11, 0});
    data->addLostWindow({7, 2, 12, 1});
    script().handlers.IsWindowPlaying = [](int window) { return window == 12 ? 1 : 0; };

    // The worker thread only raises the event. The reopening runs in the GUI thread while settle()
    // processes events, so checks placed before settle() could see no starts yet.
    script().raiseFromWorker(1, 3, 7, 0, 1);
    settle();

    const auto starts = argsOf("StartPreview");
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts[0], (QVariantList{7LL, 10LL, 0LL, 1LL, 0LL})) << "the window of the previous run";
    EXPECT_EQ(starts[1], (QVariantList{7LL, 11LL, 1LL, 0LL, 0LL})) << "the window lost by the disconnect";
    EXPECT_TRUE(data->getPendingWindows().isEmpty());
    EXPECT_TRUE(data->getLostWindows().isEmpty()) << "a lost window that plays already is forgotten too";
    EXPECT_EQ(data->playingWindowCount(), 2);
}

// The event names just device 7 and channel 3. Window 9 and stream 1 come from the playing list,
// and the restart replaces that record instead of adding a second one.
TEST_F(CompositeTest, SubConnectionBackRestartsThePlayingWindow)
{
    CGlobalData::Instance()->addPlayingWindow(7, 3, 9, 1, false, false);
    script().raiseFromWorker(2, 4, 7, 3, 0);
    settle();
    ASSERT_EQ(argsOf("StartPreview").size(), 1);
    EXPECT_EQ(argsOf("StartPreview")[0], (QVariantList{7LL, 9LL, 3LL, 1LL, 0LL}));
    EXPECT_EQ(CGlobalData::Instance()->playingWindowCount(), 1);
}

// Events carry bare ids, and the facade has to ask the library for the rest: the device record for
// an update, and the window that shows a channel for a plate picture.
TEST_F(CompositeTest, DispatcherAsksTheLibraryForRecordsAndWindows)
{
    devices.insert(7, deviceWith(7, 3));
    // Window 300 alone shows the channel, so the lookup has to reach that far. Channel 9 is found
    // in no window, which is reported as window 0.
    script().handlers.GetWndChannelInfo = [](int window, int *device, int *channel) {
        if (window == 300) {
            *device = 7;
            *channel = 2;
            return 1;
        }
        return -37;
    };
    SignalRecorder recorder;
    recorder.watchAll(facade());
    // The event carries this address as an integer, so the array has to stay alive until settle()
    // has returned.
    char text[] = "AB123";
    script().raiseFromWorker(1, 1, 7, 0, 1);
    script().raiseFromWorker(1, 1, 5, 0, 1); // no such device
    script().raiseFromWorker(3, 24, 7, 2, 0, intptr_t(text), 0, 0);
    script().raiseFromWorker(3, 24, 7, 9, 0, intptr_t(text), 0, 0);
    settle();
    QList<SignalRecorder::Signal> got;
    // settle() sends its marker as a closePlayBackRsp signal, which the recorder sees as well, so
    // it is filtered out before counting. The event for the unknown device 5 leaves no signal.
    for (const auto &s : recorder.take())
        if (s.name != "closePlayBackRsp")
            got << s;
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].name, "updateDeviceInfo");
    EXPECT_EQ(got[0].args[0].toByteArray(), recordBytes(devices[7]));
    EXPECT_EQ(got[1].name, "showPlatePicture");
    EXPECT_EQ(got[1].args[2].toLongLong(), 300);
    EXPECT_EQ(got[1].args[3].toString(), "AB123");
    EXPECT_EQ(got[2].args[2].toLongLong(), 0) << "no window shows the channel";
}

// Device 5 has no record and therefore gets no entry, so the two events below are checked at
// positions 1 and 2.
TEST_F(CompositeTest, LogEntriesOfWrappersAndTheLoggedInUser)
{
    devices.insert(7, deviceWith(7, 1));
    facade()->writeDeviceLog(7);
    facade()->writeDeviceLog(5);
    ASSERT_EQ(logs().size(), 1);
    // The address change names the device it acted on.
    EXPECT_EQ(logs()[0].SubLogType, 26);
    EXPECT_EQ(logs()[0].DeviceID, 7);
    EXPECT_STREQ(logs()[0].DeviceName, "dev7");

    Halvo_ViewProjectInfo project{};
    // The percent sign has to reach the log unchanged, which would go wrong if the name were used
    // as part of a format string.
    FixedText::write(project.Name, "Lobby 100%");
    script().raiseFromWorker(3, 22, -1, -1, -1, intptr_t(&project));
    script().handlers.GetLoginedUser = [](Halvo_UserInfo *u) {
        FixedText::write(u->Name, "anna");
        return 1;
    };
    // Written before the login event is raised, because the facade takes the number of days from
    // the settings of the user the library names. The 7 has to arrive through setLogSavingDays
    // exactly once.
    writeFile(CMainIni::userSettingsPath("anna"), "[System]\nLogSavingdays=7\n");
    script().raiseFromWorker(3, 21, -1, -1, -1);
    settle();
    ASSERT_EQ(logs().size(), 3);
    EXPECT_EQ(logs()[1].SubLogType, 19);
    EXPECT_STREQ(logs()[1].Info, "View Name : Lobby 100%");
    EXPECT_EQ(logs()[2].SubLogType, 1);
    EXPECT_EQ(logSavingDays(), QList<int>{7});
}

// A stop is logged if a start came before it, and that start is then used up: one start followed
// by two stops gives two entries, 14 and 15, and not three.
TEST_F(CompositeTest, TalkStopsAreLoggedOnlyForTalksThatStarted)
{
    devices.insert(7, deviceWith(7, 1));
    // A removal or logout stops talk on a device that never talked.
    script().raiseFromWorker(1, 6, 7, 0, 0);
    settle();
    EXPECT_TRUE(logs().isEmpty());
    script().raiseFromWorker(1, 5, 7, 0, 0);
    script().raiseFromWorker(1, 6, 7, 1, 0);
    script().raiseFromWorker(1, 6, 7, 1, 0);
    settle();
    ASSERT_EQ(logs().size(), 2);
    EXPECT_EQ(logs()[0].SubLogType, 14);
    EXPECT_EQ(logs()[1].SubLogType, 15);
    EXPECT_EQ(logs()[1].DeviceID, 7);
}

// The capture path may fill the whole buffer without a terminator, so the facade has to limit the
// text to 512 characters itself. switchSound() closes a window that is sounding and opens one that
// is not.
TEST_F(CompositeTest, FolderAndSoundHelpers)
{
    script().handlers.GetCapturePath = [](char *buffer, int length) {
        EXPECT_EQ(length, 512);
        std::memset(buffer, 'x', 512); // no terminator at all
        return 1;
    };
    EXPECT_EQ(facade()->getCapturePath(), QString(512, 'x'));

    script().handlers.isSounding = [](int window) { return window == 3 ? 1 : 0; };
    facade()->switchSound(3);
    facade()->switchSound(4);
    EXPECT_EQ(argsOf("CloseSound"), QList<QVariantList>{{3LL}});
    EXPECT_EQ(argsOf("OpenSound"), QList<QVariantList>{{4LL}});
}

// The item added here holds ids and a flag but no name. "dev7" can reach the file only through a
// device read by way of the facade, which ties CGlobalData to a running CGlobalLogic.
TEST_F(CompositeTest, ExportListReadsDevicesThroughTheFacade)
{
    devices.insert(7, deviceWith(7, 4));
    CGlobalData::Instance()->addDeviceItem({0, 7, false});
    const QString file = root() + "/list.xml";
    ASSERT_TRUE(CGlobalData::Instance()->exportDevices(file));
    EXPECT_TRUE(readFile(file).contains("Name=\"dev7\"")) << readFile(file).constData();
}

} // namespace
