/*
 * Runs XML documents through the backup plan and backup period models and pins down what survives
 * a load, a save and a failed load. The factory functions wrap a model's load and save so that the
 * shared roundTrip helper can drive both models from tables of documents; the other tests write a
 * file into a temporary directory, load it and inspect the model directly. Saving takes no path
 * here: a model writes to the path an earlier loadFile remembered, so a load must come before a
 * save.
 */
#include "XmlTestSupport.h"

#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"

using namespace XmlTest;

namespace {

ModelOps planOps()
{
    // Both lambdas share one model through the pointer, so a save writes exactly what the load
    // filled in. The save lambda drops its path argument because saveFile goes to the remembered
    // path.
    auto model = std::make_shared<CXmlBackUpManager>();
    return {[model](const char *p) { return model->loadFile(p); }, [model](const char *) { return model->saveFile(); }};
}

ModelOps periodOps()
{
    auto model = std::make_shared<CXmlBackupPeriodTimeManager>();
    return {[model](const char *p) { return model->loadFile(p); }, [model](const char *) { return model->saveFile(); }};
}

QByteArray plan(const QByteArray &name, const QByteArray &channelName)
{
    // Holds values that careless storage would lose: the disk number 1 appears twice around the
    // largest signed 32-bit number, and the second channel has a negative DevID and an empty name.
    // The names go into the markup as given, so a caller must pass text that is already escaped.
    return doc("<BackupManager><Maininfo Name=\"" + name +
               "\" PacketTime=\"20\" Cover=\"1\" Reservetime=\"7\" Linkpackettime=\"3\"><Disk Diskid=\"1\"/>"
               "<Disk Diskid=\"2147483647\"/><Disk Diskid=\"1\"/></Maininfo>"
               "<ChannelS><Channel DevID=\"4\" ChannelNo=\"0\" Name=\"" +
               channelName +
               "\" channeltype=\"0\"/><Channel DevID=\"-7\" ChannelNo=\"15\" Name=\"\" channeltype=\"2\"/>"
               "</ChannelS></BackupManager>");
}

QString fileIn(const QTemporaryDir &dir, const QByteArray &content, const char *name = "backup.xml")
{
    // The path lies inside dir and stops being valid once the QTemporaryDir is destroyed, so the
    // caller must keep dir alive for as long as a model may load or save there.
    const QString file = dir.filePath(QLatin1String(name));
    writeFile(file, content);
    return file;
}

} // namespace

TEST(BackupPlanFile, DocumentsRoundTripThroughTheModel)
{
    struct Case
    {
        const char *name;
        QByteArray input;
        // Left empty where the document should come back as it went in.
        QByteArray expected;
    };
    // Lengths count bytes, and a cut never splits a character. The plan name holds 255 bytes,
    // which is 85 whole three-byte characters, so 258 bytes shrink to 255. The channel name holds
    // 35 bytes, but only 11 such characters fit, so 36 bytes shrink to 33 and not to 35.
    const Case cases[] = {
        {"every element and attribute",
         plan("Nacht-Sicherung \xC3\xA4\xC3\xB6", "Einfahrt \xE5\x85\xA5\xE5\x8F\xA3"),
         {}},
        {"names at their field's length", plan(textOf(255), textOf(35)), {}},
        {"names one past their field", plan(textOf(256), textOf(36)), plan(textOf(255), textOf(35))},
        {"three-byte characters past the field", plan(textOf(258, "\xE2\x82\xAC"), textOf(36, "\xE2\x82\xAC")),
         plan(textOf(255, "\xE2\x82\xAC"), textOf(33, "\xE2\x82\xAC"))},
        {"empty plan",
         doc("<BackupManager><Maininfo Name=\"\" PacketTime=\"15\" Cover=\"0\" Reservetime=\"5\" "
             "Linkpackettime=\"1\"/></BackupManager>"),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        roundTrip(planOps, "backup.rng", c.input, c.expected);
    }
}

TEST(BackupPeriodFile, DocumentsRoundTripThroughTheModel)
{
    // The second Week 0 must come back as an element of its own and not be merged into the first.
    // StartTime -1 and Status 2 show that the model passes values through without a range check.
    const QByteArray full = doc("<BackupManager><Weeks>"
                                "<Week WeekNo=\"0\"><Period Status=\"1\" StartTime=\"0\" EndTime=\"86399\"/>"
                                "<Period Status=\"0\" StartTime=\"-1\" EndTime=\"2147483647\"/></Week>"
                                "<Week WeekNo=\"6\"/><Week WeekNo=\"0\"><Period Status=\"2\" StartTime=\"5\" "
                                "EndTime=\"6\"/></Week>"
                                "</Weeks></BackupManager>");
    roundTrip(periodOps, "backupPeriod.rng", full);
    // With no weeks to write, the save leaves out the Weeks element altogether.
    roundTrip(periodOps, "backupPeriod.rng", doc("<BackupManager/>"));
}

TEST(BackupPlanFile, LoadReadsTheMainSettingsAsTheFileHasThem)
{
    struct Case
    {
        const char *name;
        QByteArray content;
        // Return value of loadFile. The fields below describe the model after the call, for failed
        // loads too.
        int expected;
        // Once a Maininfo element is present, a missing PacketTime becomes 0 and a missing Cover
        // becomes false, while a missing Name leaves the old name standing. Without Maininfo the
        // three settings keep their earlier values.
        int32_t packetTime;
        bool cover;
        const char *planName;
        // The disk added before the load is gone in each case, even when the file is not
        // well-formed, so the lists are emptied before the outcome is known.
        int disks;
        // Channels read before a fault stay. In the case without Name the first channel is kept,
        // the second one stops the load with -202 and the third is not reached.
        int channels;
    };
    // Before each load: PacketTime 99, Cover set, Name "old", one disk.
    const Case cases[] = {
        {"no Maininfo keeps the main settings", doc("<BackupManager/>"), 0, 99, true, "old", 0, 0},
        {"Maininfo without PacketTime sets 0", doc("<BackupManager><Maininfo Cover=\"0\"/></BackupManager>"), 0, 0,
         false, "old", 0, 0},
        {"Cover 5 is true", doc("<BackupManager><Maininfo Cover=\"5\" PacketTime=\"9\"/></BackupManager>"), 0, 9, true,
         "old", 0, 0},
        {"missing Cover is false", doc("<BackupManager><Maininfo Name=\"n\"/></BackupManager>"), 0, 0, false, "n", 0,
         0},
        {"disk without Diskid", doc("<BackupManager><Maininfo><Disk/></Maininfo></BackupManager>"), 0, 0, false, "old",
         1, 0},
        {"channel without DevID loads",
         doc("<BackupManager><ChannelS><Channel Name=\"a\"/></ChannelS></BackupManager>"), 0, 99, true, "old", 0, 1},
        {"channel without Name",
         doc("<BackupManager><ChannelS><Channel Name=\"a\"/><Channel DevID=\"1\"/>"
             "<Channel Name=\"c\"/></ChannelS></BackupManager>"),
         -202, 99, true, "old", 0, 1},
        {"wrong root", doc("<MonitorScheme/>"), -201, 99, true, "old", 0, 0},
        {"not well-formed", "<BackupManager>", -102, 99, true, "old", 0, 0},
        {"empty file", "", -102, 99, true, "old", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = fileIn(dir, c.content);
        CXmlBackUpManager model;
        model.PacketTime = 99;
        model.Cover = true;
        model.setName("old");
        model.addDisk(3);
        EXPECT_EQ(model.loadFile(file.toLocal8Bit().constData()), c.expected);
        EXPECT_EQ(model.PacketTime, c.packetTime);
        EXPECT_EQ(model.Cover, c.cover);
        EXPECT_STREQ(model.name(), c.planName);
        int disks = 0;
        // The position of the walk is kept in the model, since nextDisk takes no argument. A
        // second walk started inside this loop would disturb the first.
        for (CXmlBackupDisk *d = model.firstDisk(); d; d = model.nextDisk())
            ++disks;
        int channels = 0;
        for (CXmlBackupChannel *ch = model.firstChannel(); ch; ch = model.nextChannel())
            ++channels;
        EXPECT_EQ(disks, c.disks);
        EXPECT_EQ(channels, c.channels);
    }
}

TEST(BackupPlanFile, SavesToTheRememberedPathOnly)
{
    CXmlBackUpManager plan;
    EXPECT_EQ(plan.saveFile(), -101) << "nothing loaded yet";
    CXmlBackupPeriodTimeManager periods;
    EXPECT_EQ(periods.saveFile(), -101);
    EXPECT_EQ(plan.loadFile(nullptr), -101);
    // A path too long for the path field is refused, not cut into the name
    // of another file.
    const QByteArray longPath = "/tmp/" + textOf(300) + "/backup.xml";
    // A path of more than 300 characters has to fail as a whole. If it were shortened, a later
    // save would write to some other file.
    EXPECT_EQ(plan.loadFile(longPath.constData()), -101);
    EXPECT_EQ(periods.loadFile(longPath.constData()), -101);
    // Refused paths are not remembered, so there is still nowhere to save.
    EXPECT_EQ(plan.saveFile(), -101);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("backup.xml"));
    // Unlike the refused paths above, this one is usable and only the file is absent. Because the
    // path is kept, the save below can create the file.
    EXPECT_EQ(plan.loadFile(file.toLocal8Bit().constData()), -102) << "a missing file, remembered all the same";
    plan.addChannel(1, 2, "a/../../b", 0);
    // A null name is accepted, and the saved plan must still satisfy the schema.
    plan.setName(nullptr);
    ASSERT_EQ(plan.saveFile(), 0);
    EXPECT_EQ(xmllintProblems(file, schema("backup.rng")), "");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"backup.xml"})
        << "a channel name with path parts is only text";

    // Written only after the directory listing has been checked, because it adds a second entry to
    // the same directory.
    const QString periodFile = fileIn(dir,
                                      doc("<BackupManager><Weeks><Week WeekNo=\"3\"><Period/><Period/>"
                                          "<Period Status=\"1\" StartTime=\"2\" EndTime=\"3\"/></Week></Weeks>"
                                          "</BackupManager>"),
                                      "backupPeriod.xml");
    ASSERT_EQ(periods.loadFile(periodFile.toLocal8Bit().constData()), 0);
    CXmlBackupWeek *week = periods.getWeek(3);
    ASSERT_NE(week, nullptr);
    // Periods are indexed from 0, so index 2 is the one with StartTime 2.
    CXmlBackupPeriod *third = week->getPeriod(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->StartTime, 2);
    EXPECT_EQ(week->firstPeriod()->Status, 0) << "missing values read as 0";
    // Clearing the weeks leaves the remembered path alone, so the save overwrites the file just
    // loaded.
    periods.clearWeeks();
    ASSERT_EQ(periods.saveFile(), 0);
    // A line of the dump starts with the element's depth, so this is the bare root at depth 0 with
    // no Weeks below it.
    EXPECT_EQ(elementTreeDump(periodFile), "0 BackupManager \n");
}
