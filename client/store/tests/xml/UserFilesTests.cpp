/*
 * Exercises three models: a user description with its devices, a list of numbered users and a list
 * of drive paths. Their load and save both take a path, so one template can wrap them for a common
 * round-trip table. The other tests look at what a faulty file leaves behind and at how entries
 * are told apart: devices by address, users by number and by name without regard to case, drives
 * by exact path. In the user models a missing number gives -401 and a missing text -402, while a
 * drive without its path gives -202.
 */
#include "XmlTestSupport.h"

#include "CXmlDrivesInfo.h"
#include "CXmlUserIdList.h"
#include "CXmlUserInfo.h"
#include "FixedText.h"

using namespace XmlTest;

namespace {

// Fits a model whose loadFile and saveFile both take a path. Unlike a model that remembers its
// path, the save here can go to a different file from the load.
template <typename Model> ModelOps opsOf()
{
    auto model = std::make_shared<Model>();
    return {[model](const char *p) { return model->loadFile(p); },
            [model](const char *p) { return model->saveFile(p); }};
}

QByteArray user(const QByteArray &name, const QByteArray &phone, const QByteArray &devices,
                const QByteArray &picture = "pics/a.png")
{
    // UserID 4294967295 has the same 32 bits as -1, which is the value the fault cases below
    // expect in the model, yet a round trip must write it back as the unsigned number.
    return doc("<Userinfo UserName=\"" + name + "\" PicturePath=\"" + picture + "\" UserPhone=\"" + phone +
               "\" UserPassword=\"3F9A0C11D2\" UserID=\"4294967295\" UserType=\"2\" UserPower=\"-1\">" + devices +
               "</Userinfo>");
}

// Both devices have the same address on purpose: a load must keep them as two, although addDevice
// would refuse the second.
const QByteArray kDevices = "<UserDevice DeviceName=\"Tor \xE5\x8C\x97\" DeviceIP=\"127.0.0.5\" DeviceType=\"3\" "
                            "DevicePort=\"34567\"/><UserDevice DeviceName=\"b\" DeviceIP=\"127.0.0.5\" "
                            "DeviceType=\"0\" DevicePort=\"0\"/>";

QByteArray idList(const QByteArray &name)
{
    // The number 4000000000 is beyond the signed 32-bit range, so it comes back unchanged only if
    // user numbers are written as unsigned.
    return doc("<Userinfo><GlobalID ID=\"9\"/><User UserID=\"1\" UserName=\"" + name +
               "\"/><User UserID=\"4000000000\" UserName=\"Zo\xC3\xAB\"/></Userinfo>");
}

QByteArray drives(const QByteArray &path)
{
    // The path is pasted into the attribute unescaped, which is why a caller writes an ampersand
    // as an entity.
    return doc("<DrivesInfo><Drive FilePath=\"" + path + "\"/><Drive FilePath=\"/media/b\"/></DrivesInfo>");
}

UserDeviceInfo device(const char *name, const char *ip, int port)
{
    // The braces zero the record, so DeviceType is 0 and fields not written here hold no stray
    // bytes.
    UserDeviceInfo d{};
    FixedText::write(d.DeviceName, name);
    FixedText::write(d.DeviceIP, ip);
    d.DevicePort = port;
    return d;
}

int loadInto(CXmlUserInfo &model, const QByteArray &content)
{
    // The directory vanishes on return. That does no harm because the load has finished by then,
    // but the path cannot be used for a later save.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("user.xml"));
    writeFile(file, content);
    return model.loadFile(file.toLocal8Bit().constData());
}

} // namespace

TEST(UserFiles, DocumentsRoundTripThroughTheModels)
{
    struct Case
    {
        const char *name;
        // Holding a factory rather than a model lets one table cover three unrelated model types.
        std::function<ModelOps()> model;
        const char *schema;
        QByteArray input;
        QByteArray expected;
    };
    // UserName and PicturePath hold 255 bytes and UserPhone 127, so 256, 257 and 128 bytes are cut
    // back to those lengths. A drive path has no such field and keeps all its 4000 bytes. An empty
    // user list still writes its GlobalID, while an empty drive list is only the root.
    const Case cases[] = {
        {"user: every element and attribute",
         opsOf<CXmlUserInfo>,
         "userinfo.rng",
         user("J\xC3\xBCrgen", "+49 30 1234", kDevices),
         {}},
        {"user: texts at their field's length",
         opsOf<CXmlUserInfo>,
         "userinfo.rng",
         user(textOf(255), textOf(127), "", textOf(255, "p")),
         {}},
        {"user: texts one past their field", opsOf<CXmlUserInfo>, "userinfo.rng",
         user(textOf(256), textOf(128), "", textOf(257, "p")), user(textOf(255), textOf(127), "", textOf(255, "p"))},
        {"user: empty",
         opsOf<CXmlUserInfo>,
         "userinfo.rng",
         doc("<Userinfo UserName=\"\" PicturePath=\"\" UserPhone=\"\" UserPassword=\"\" UserID=\"0\" UserType=\"0\" "
             "UserPower=\"0\"/>"),
         {}},
        {"user numbers: every element and attribute",
         opsOf<CXmlUserIdList>,
         "useridlist.rng",
         idList("\xE7\x8E\x8B\xE4\xBC\x9F"),
         {}},
        {"user numbers: name at its field's length", opsOf<CXmlUserIdList>, "useridlist.rng", idList(textOf(255)), {}},
        {"user numbers: name one past its field", opsOf<CXmlUserIdList>, "useridlist.rng", idList(textOf(256)),
         idList(textOf(255))},
        {"user numbers: empty",
         opsOf<CXmlUserIdList>,
         "useridlist.rng",
         doc("<Userinfo><GlobalID ID=\"1\"/></Userinfo>"),
         {}},
        {"drives: every element and attribute",
         opsOf<CXmlDrivesInfo>,
         "drives.rng",
         drives("/media/\xC3\xA4 disk &amp; more"),
         {}},
        {"drives: a long path is kept whole", opsOf<CXmlDrivesInfo>, "drives.rng", drives(textOf(4000)), {}},
        {"drives: empty", opsOf<CXmlDrivesInfo>, "drives.rng", doc("<DrivesInfo/>"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        roundTrip(c.model, c.schema, c.input, c.expected);
    }
}

TEST(UserFiles, UserDescriptionFaultsKeepWhatTheyDescribe)
{
    struct Case
    {
        const char *name;
        QByteArray content;
        int expected;
        // Shows how far a failed load got. Without UserPhone neither the numbers nor the name
        // change. Without UserPower, UserID and UserType have already been taken from the file,
        // but the name is still the old one.
        int32_t userId;
        int32_t userType;
        const char *userName;
        // The old device disappears once the file has been parsed, even if the root then proves
        // wrong, and it stays only when parsing itself fails. Devices read before a faulty one are
        // kept, hence 1 where the second device lacks DevicePort.
        int devices;
    };
    // Before each load: UserID 5, UserType 6, name "old", one device.
    const Case cases[] = {
        {"no UserPhone",
         doc("<Userinfo UserName=\"n\" PicturePath=\"\" UserPassword=\"\" UserID=\"1\" "
             "UserType=\"1\" UserPower=\"1\"/>"),
         -402, 5, 6, "old", 0},
        {"no UserPower",
         doc("<Userinfo UserName=\"n\" PicturePath=\"\" UserPhone=\"\" UserPassword=\"\" UserID=\"1\" "
             "UserType=\"2\"/>"),
         -401, 1, 2, "old", 0},
        {"device without DevicePort",
         user("n", "",
              "<UserDevice DeviceName=\"a\" DeviceIP=\"1\" DeviceType=\"0\" "
              "DevicePort=\"1\"/><UserDevice DeviceName=\"a\" DeviceIP=\"2\" "
              "DeviceType=\"0\"/>"),
         -401, -1, 2, "n", 1},
        {"device without DeviceIP", user("n", "", "<UserDevice DeviceName=\"a\" DeviceType=\"0\" DevicePort=\"1\"/>"),
         -402, -1, 2, "n", 0},
        {"no devices", user("n", "", ""), 0, -1, 2, "n", 0},
        {"wrong root", doc("<DrivesInfo/>"), -201, 5, 6, "old", 0},
        {"not well-formed", "<Userinfo", -102, 5, 6, "old", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXmlUserInfo model;
        model.UserID = 5;
        model.UserType = 6;
        FixedText::write(model.UserName, "old");
        ASSERT_EQ(model.addDevice(device("d", "127.0.0.9", 1)), 0);
        EXPECT_EQ(loadInto(model, c.content), c.expected);
        EXPECT_EQ(model.UserID, c.userId);
        EXPECT_EQ(model.UserType, c.userType);
        EXPECT_STREQ(model.UserName, c.userName);
        int devices = 0;
        UserDeviceInfo out;
        // Both calls return 0 while they fill out, so the loop ends at the first other result.
        for (int r = model.firstDevice(&out); r == 0; r = model.nextDevice(&out))
            ++devices;
        EXPECT_EQ(devices, c.devices);
    }
    CXmlUserInfo model;
    EXPECT_EQ(model.loadFile(nullptr), -101);
    EXPECT_EQ(model.saveFile(""), -101);
}

TEST(UserFiles, DeviceListFollowsTheAddress)
{
    CXmlUserInfo model;
    ASSERT_EQ(loadInto(model, user("n", "", kDevices)), 0);
    UserDeviceInfo out;
    ASSERT_EQ(model.firstDevice(&out), 0);
    ASSERT_EQ(model.nextDevice(&out), 0) << "two devices of one address load as two";
    EXPECT_EQ(model.nextDevice(&out), -1);

    ASSERT_EQ(model.clearDevices(), 0);
    ASSERT_EQ(model.addDevice(device("a", "127.0.0.2", 1)), 0);
    ASSERT_EQ(model.addDevice(device("b", "127.0.0.3", 2)), 0);
    // The name and port differ, but the address is already in the list, and that alone makes
    // addDevice refuse.
    EXPECT_EQ(model.addDevice(device("c", "127.0.0.3", 3)), -1);
    // The address selects the record to replace. The record keeps its place in the list, so the
    // walk below still meets a first and the changed device second.
    ASSERT_EQ(model.updateDevice(device("B", "127.0.0.3", 9)), 0);
    ASSERT_EQ(model.firstDevice(&out), 0);
    EXPECT_STREQ(out.DeviceName, "a");
    ASSERT_EQ(model.nextDevice(&out), 0);
    EXPECT_STREQ(out.DeviceName, "B");
    EXPECT_EQ(out.DevicePort, 9);
    EXPECT_EQ(model.removeDevice("127.0.0.4"), -1);
    EXPECT_EQ(model.updateDevice(device("x", "127.0.0.4", 1)), -1);

    // A record whose texts fill their fields is stored terminated.
    UserDeviceInfo full;
    // Fills the text fields to their last byte with no terminator. The stored address must be cut
    // to 255 characters to make room for one, and hasDevice then finds it under that shortened
    // text.
    std::memset(&full, 'z', sizeof full);
    ASSERT_EQ(model.addDevice(full), 0);
    EXPECT_TRUE(model.hasDevice(textOf(255, "z").constData()));

    // The clone has its own device list, so a removal there must not show in the original.
    std::unique_ptr<CXmlUserInfo> copy = model.clone();
    EXPECT_EQ(copy->removeDevice("127.0.0.2"), 0);
    EXPECT_TRUE(model.hasDevice("127.0.0.2"));
    EXPECT_EQ(model.copyFrom(nullptr), -1);
}

TEST(UserFiles, UserNumbersAndDrives)
{
    CXmlUserIdList list;
    UserIdEntry maria{};
    FixedText::write(maria.UserName, "Maria");
    // A successful addUser returns the number it assigned, starting at 1 in a fresh list.
    EXPECT_EQ(list.addUser(maria), 1);
    UserIdEntry lower{};
    FixedText::write(lower.UserName, "maria");
    // Differs from the stored name only in the case of its first letter, which is enough to be
    // refused.
    EXPECT_EQ(list.addUser(lower), -1);
    EXPECT_TRUE(list.hasUserName("MARIA"));
    EXPECT_EQ(list.removeUserByName("maria"), -1) << "removal compares letter case";

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("users.xml"));
    ASSERT_EQ(list.saveFile(file.toLocal8Bit().constData()), 0);
    // GlobalID is the next number to hand out and not the last one used. It is 2 after one user,
    // so the refused add did not use up a number.
    EXPECT_NE(elementTreeDump(file).find("1 GlobalID ID='2'"), std::string::npos);

    // Loading a list whose next number is taken does not let a new user
    // replace the entry that holds it.
    writeFile(file, doc("<Userinfo><GlobalID ID=\"3\"/><User UserID=\"3\" UserName=\"kept\"/></Userinfo>"));
    ASSERT_EQ(list.loadFile(file.toLocal8Bit().constData()), 0);
    UserIdEntry next{};
    FixedText::write(next.UserName, "new");
    // The file offers 3, but that number belongs to an entry, so the new user is moved on to 4.
    EXPECT_EQ(list.addUser(next), 4);
    EXPECT_STREQ(list.users().at(3).UserName, "kept");

    writeFile(file, doc("<Userinfo><User UserID=\"2\" UserName=\"a\"/><User UserID=\"2\" UserName=\"b\"/>"
                        "<User UserID=\"1\" UserName=\"c\"/></Userinfo>"));
    ASSERT_EQ(list.loadFile(file.toLocal8Bit().constData()), 0);
    // The earlier add took 4, so the counter stood at 5, and a file without GlobalID leaves it
    // there.
    EXPECT_EQ(list.nextUserId(), 5) << "no GlobalID keeps the next number";
    UserIdEntry out{};
    ASSERT_EQ(list.firstUser(&out), 0);
    // Users are walked in order of their number and not of the file, so c with number 1 comes
    // first. Of the two entries numbered 2 the later one wins, which is why b follows.
    EXPECT_STREQ(out.UserName, "c");
    // With true as the second argument the current entry is removed before the step, so the
    // position must move on without relying on that entry.
    ASSERT_EQ(list.nextUser(&out, true), 0) << "removes c, moves to 2";
    EXPECT_STREQ(out.UserName, "b");
    EXPECT_EQ(list.nextUser(&out, false), -1);
    EXPECT_EQ(list.users().size(), 1u);

    writeFile(file, doc("<Userinfo><GlobalID/></Userinfo>"));
    EXPECT_EQ(list.loadFile(file.toLocal8Bit().constData()), -401);
    writeFile(file, doc("<Userinfo><User UserID=\"1\"/></Userinfo>"));
    EXPECT_EQ(list.loadFile(file.toLocal8Bit().constData()), -402);

    CXmlDrivesInfo drivesModel;
    writeFile(file, doc("<DrivesInfo><Drive FilePath=\"/a\"/><Drive FilePath=\"/a\"/><Drive FilePath=\"/A\"/>"
                        "</DrivesInfo>"));
    ASSERT_EQ(drivesModel.loadFile(file.toLocal8Bit().constData()), 0);
    // Loading drops the repeated path, but the comparison respects letter case and keeps /A as a
    // drive of its own.
    EXPECT_EQ(drivesModel.drives(), (QStringList{"/a", "/A"}));
    EXPECT_FALSE(drivesModel.addDrive("/a"));
    drivesModel.removeDrive("/a");
    QString path;
    ASSERT_EQ(drivesModel.firstDrive(&path), 0);
    EXPECT_EQ(path, "/A");
    EXPECT_EQ(drivesModel.nextDrive(&path), -1);
    writeFile(file, doc("<DrivesInfo><Drive FilePath=\"/b\"/><Drive/></DrivesInfo>"));
    EXPECT_EQ(drivesModel.loadFile(file.toLocal8Bit().constData()), -202);
    // The second Drive fails the load after the list has already been replaced, so /b remains and
    // the earlier /A is gone.
    EXPECT_EQ(drivesModel.drives(), QStringList{"/b"});
    writeFile(file, "");
    EXPECT_EQ(drivesModel.loadFile(file.toLocal8Bit().constData()), -102);
    EXPECT_EQ(drivesModel.drives(), QStringList{"/b"}) << "a file that does not load leaves the list";
}
