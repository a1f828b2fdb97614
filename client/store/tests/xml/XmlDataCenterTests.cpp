/*
 * Checks, through CDataCenter, that a login brings in the XML models of that user and leaves
 * nothing of the user before. The tests write files into the users' folders first, log in through
 * a LibrarySession, then read the models while holding XmlModelsLock. One session passes through
 * several users, so the same CDataCenter has to drop old values each time. A last test gives a
 * hostile user name and looks at the path a model ends up with.
 */
#include "XmlTestSupport.h"

#include "AlarmLinkEventType.h"
#include "SafePath.h"
#include "api/CDataCenter.h"
#include "store/tests/StoresTestSupport.h"
#include "store/xml/CXmlModelSet.h"

using namespace XmlTest;

namespace {

// Must run before the Login that is to read the file. A failed ASSERT leaves only this helper, not
// the calling test.
void writeUserFile(const char *user, const char *name, const QByteArray &content)
{
    const QString folder = CDataCenter::FolderForUser(QString::fromUtf8(user), HALVO_USER_ACCOUNT_LOCAL);
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + QLatin1Char('/') + QLatin1String(name), content);
}

// Takes the models' lock itself, so the test calls it outside its own locked blocks. The values
// match alice's three files one by one, for instance PacketTime 20 and an EndTime of 3600 in week
// 2.
void expectAliceLoaded(CDataCenter *dc)
{
    QMutexLocker lock(&dc->XmlModelsLock());
    CXmlAlarmLinkManager *link = dc->AlarmLinkModel();
    EXPECT_TRUE(link->hasLinkage(12, 3, 0));
    ASSERT_NE(link->getAlarmSet(VideoLost), nullptr);
    EXPECT_STREQ(link->getAlarmSet(VideoLost)->SoundPath, "alarm.wav");
    CXmlBackUpManager *plan = dc->BackupPlanModel();
    EXPECT_STREQ(plan->name(), "alice plan");
    EXPECT_EQ(plan->PacketTime, 20);
    EXPECT_TRUE(plan->hasDisk(4));
    EXPECT_TRUE(plan->hasChannel(12, 3));
    ASSERT_NE(dc->BackupPeriodModel()->getWeek(2), nullptr);
    EXPECT_EQ(dc->BackupPeriodModel()->getWeek(2)->getPeriod(0)->EndTime, 3600);
}

} // namespace

TEST(XmlDataCenter, LoginLoadsTheUsersFilesAndNoOtherUsers)
{
    writeUserFile("alice", "alarmlink.xml",
                  doc("<AlarmLink><AlarmSet><VideoLost Enable=\"1\" Sound=\"1\" Capture=\"0\" "
                      "SoundPath=\"alarm.wav\"/></AlarmSet><AlarmDevice DevID=\"12\" Channel=\"3\" "
                      "ChannelType=\"0\"/></AlarmLink>"));
    writeUserFile("alice", "backup.xml",
                  doc("<BackupManager><Maininfo Name=\"alice plan\" PacketTime=\"20\" Cover=\"1\" Reservetime=\"2\" "
                      "Linkpackettime=\"3\"><Disk Diskid=\"4\"/></Maininfo><ChannelS><Channel DevID=\"12\" "
                      "ChannelNo=\"3\" Name=\"door\" channeltype=\"0\"/></ChannelS></BackupManager>"));
    writeUserFile("alice", "backupPeriod.xml",
                  doc("<BackupManager><Weeks><Week WeekNo=\"2\"><Period Status=\"1\" StartTime=\"0\" "
                      "EndTime=\"3600\"/></Week></Weeks></BackupManager>"));
    // Bob's files lack the alarm set and the main settings: loading keeps
    // what the model holds, which after a change of user is nothing.
    writeUserFile("bob", "alarmlink.xml",
                  doc("<AlarmLink><AlarmDevice DevID=\"7\" Channel=\"0\" ChannelType=\"0\"/></AlarmLink>"));
    writeUserFile("bob", "backup.xml", doc("<BackupManager/>"));

    LibrarySession session("alice");
    CDataCenter *dc = session.Center();
    expectAliceLoaded(dc);
    EXPECT_TRUE(dc->HasAlarmLinkage(12, 3, 0));

    session.Login("bob");
    {
        QMutexLocker lock(&dc->XmlModelsLock());
        CXmlAlarmLinkManager *link = dc->AlarmLinkModel();
        EXPECT_TRUE(link->hasLinkage(7, 0, 0));
        EXPECT_FALSE(link->hasLinkage(12, 3, 0));
        // CXmlAlarmLinkManager::loadFile keeps the alarm sets when a file has no AlarmSet, so
        // alice's VideoLost would still be here if the change of user did not empty the model.
        for (const uint16_t kind : AlarmLinkKinds::kOrder)
            EXPECT_EQ(link->getAlarmSet(kind), nullptr) << kind;
        EXPECT_STREQ(dc->BackupPlanModel()->name(), "");
        // Alice's plan held 20; 15 is what a plan holds when no main settings were loaded into it.
        EXPECT_EQ(dc->BackupPlanModel()->PacketTime, 15);
        EXPECT_FALSE(dc->BackupPlanModel()->Cover);
        EXPECT_FALSE(dc->BackupPlanModel()->hasDisk(4));
        EXPECT_EQ(dc->BackupPeriodModel()->getWeek(2), nullptr);
    }

    // With no file to open, a load gives up before it clears anything, so empty models here come
    // from the change of user alone.
    session.Login("carol"); // no files at all
    {
        QMutexLocker lock(&dc->XmlModelsLock());
        EXPECT_EQ(dc->AlarmLinkModel()->firstLinkage(), nullptr);
        EXPECT_EQ(dc->BackupPeriodModel()->weeks().size(), 0u);
        EXPECT_EQ(dc->MonitorSchemeModel()->firstTask(), nullptr);
    }

    session.Login("alice");
    expectAliceLoaded(dc);
    {
        QMutexLocker lock(&dc->XmlModelsLock());
        dc->AlarmLinkModel()->addLinkage(99, 1, 0);
    }
    ASSERT_EQ(dc->SaveAlarmLink(), 0);
    const QString saved = dc->UserFolder() + QStringLiteral("/alarmlink.xml");
    EXPECT_EQ(xmllintProblems(saved, schema("alarmlink.rng")), "");
    // The dump prints values with Python's repr, hence the single quotes around 99.
    EXPECT_NE(elementTreeDump(saved).find("DevID='99'"), std::string::npos);
}

TEST(XmlDataCenter, ModelsOpenOnlyTheFilesOfTheUsersFolder)
{
    // Joined to the users' folder as it stands, this name would climb two levels up and out of it.
    LibrarySession session("../../escape");
    CDataCenter *dc = session.Center();
    QMutexLocker lock(&dc->XmlModelsLock());
    const QString path = QString::fromLocal8Bit(dc->BackupPlanModel()->path());
    EXPECT_TRUE(path.endsWith(QStringLiteral("/backup.xml")));
    EXPECT_TRUE(SafePath::isInside(CDataCenter::UsersFolder(), path)) << path.toStdString();
}
