// Library events raised through the facade's replaceable export table reach
// the models through the facade's dispatcher and signals.
#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CModelManager.h"
#include "FacadeTestSupport.h"
#include "ScriptedLibrary.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

using namespace facadetest;
using namespace DeviceRole;

namespace {

// Fixture with one group and one device, 7, in a scripted library, and a model manager connected
// to the facade. Tests push an event in at the library end with raise() and read the outcome from
// the manager's models, its static counters or counts.
class ModelsOverFacade : public FacadeFixture
{
public:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        // The counters are static and outlive a manager, so without this reset a test would start
        // from the totals of the one before it.
        CModelManager::searchedDevicesNum = CModelManager::allDevicesNum = CModelManager::onlineDevicesNum = 0;
        lib.groups[1] = ScriptedLibrary::group(1, "Hall");
        lib.devices[7] = ScriptedLibrary::device(7, 1, "Recorder", 1, 2, 2);
        mm = std::make_unique<CModelManager>(lib.services());
        mm->connectFacade(facade());
        QObject::connect(mm.get(), &CModelManager::updateUnprocessedAlarmNum, [this](int rows, int unprocessed) {
            counts.append({rows, unprocessed});
        });
        emit facade()->groupAdded(lib.groups[1]);
        emit facade()->deviceAdded(lib.devices[7]);
    }
    void TearDown() override
    {
        // The slot connected in SetUp appends to counts, which is declared after mm and would be
        // destroyed before it; dropping the manager here lets it go while counts still exists.
        mm.reset();
        FacadeFixture::TearDown();
    }
    // Raises an event on a library thread and runs the GUI thread until the
    // condition holds.
    bool raise(int category, int code, int p1, int p2, int p3, intptr_t data, intptr_t p5,
               const std::function<bool()> &until)
    {
        script().raiseFromWorker(category, code, p1, p2, p3, data, 0, p5);
        QDeadlineTimer deadline(2000);
        while (!until() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Asked again, so a condition met in the last round still counts although the deadline has
        // passed.
        return until();
    }
    QStandardItem *row(int tree) const { return mm->findItem(tree, 7); }
    QString listCell(int column) const { return mm->getModel(6)->item(0, column)->text(); }

    ScriptedLibrary lib;
    std::unique_ptr<CModelManager> mm;
    QList<std::pair<int, int>> counts;
};

char *names()
{
    // The trailing () zeroes the buffer. Names sit in 64-byte slots, so "Gate 3" starts at byte
    // 128. The event carries only the address, which must stay valid after this function returns,
    // hence the heap.
    auto *buf = new char[CModelManager::ChannelNameBufferSize]();
    for (int c = 0; c < 4; ++c)
        std::snprintf(buf + c * 64, 64, "Gate %d", c + 1);
    return buf;
}

char *decoder(const char *first, const char *second)
{
    // Two records 214 bytes apart, each with its text 164 bytes in, so the second text starts at
    // byte 378. The first text and its terminator have 50 bytes before the second record begins.
    auto *buf = new char[CModelManager::DecoderStatusBufferSize]();
    std::strcpy(buf + 164, first);
    std::strcpy(buf + 214 + 164, second);
    return buf;
}

} // namespace

// The steps share one fixture and run in table order, each on the state left by the one before:
// names and channel states need the four rows that the login creates, and going offline takes them
// out of tree 0 again.
TEST_F(ModelsOverFacade, ScriptedLibraryEventsLeaveTheModelsInState)
{
    struct Step
    {
        const char *name;
        int category, code, p1, p2, p3;
        // A function rather than a value, so a buffer is allocated only when its step runs.
        std::function<intptr_t()> data;
        intptr_t p5;
        std::function<bool(ModelsOverFacade &)> reached;
    };
    const auto none = [] { return intptr_t(0); };
    const Step steps[] = {
        {"logged in", 1, 3, 7, 0, 5, none, 0,
         [](ModelsOverFacade &t) {
             return t.row(0)->data(Owner).toInt() == 1 && t.row(0)->rowCount() == 4 && t.listCell(6) == "Connected" &&
                    CModelManager::onlineDevicesNum == 1;
         }},
        {"channel names arriving", 4, 4, 7, 0, 1, [] { return reinterpret_cast<intptr_t>(names()); }, 0,
         [](ModelsOverFacade &t) {
             return t.row(0)->child(3)->text() == "Gate 4" && t.row(1)->child(0)->text() == "Gate 1";
         }},
        {"digital channels online and offline", 4, 5, 7, 0, 1,
         [] { return reinterpret_cast<intptr_t>(decoder("Connected", "NoVideo")); }, 0,
         [](ModelsOverFacade &t) {
             // The buffer's first record belongs to child 2 and its second to child 3, so
             // "Connected" gives 1 there and "NoVideo" gives 0.
             return t.row(1)->child(2)->data(Online).toInt() == 1 && t.row(1)->child(3)->data(Online).toInt() == 0 &&
                    t.mm->isChannelOnline(7, 3) == 0 && t.mm->isChannelOnline(7, 2) == 1;
         }},
        {"live opened on the sub stream", 2, 0, 7, 2, 1, none, 1,
         [](ModelsOverFacade &t) {
             return t.row(0)->child(2)->data(Playing).toInt() == 1 && t.row(0)->child(2)->data(Stream).toInt() == 1;
         }},
        {"offline", 1, 4, 7, 0, 0, none, 0,
         [](ModelsOverFacade &t) {
             return t.row(0)->data(Owner).toInt() == 0 && t.row(0)->rowCount() == 0 && t.listCell(6) == "Offline" &&
                    CModelManager::onlineDevicesNum == 0 && t.row(1)->rowCount() == 4;
         }},
        {"negative login code", 1, 3, 7, 0, -7, none, 0,
         [](ModelsOverFacade &t) {
             return t.listCell(6) == "Invalid Password" && t.mm->getModel(6)->item(0)->data(Status).toInt() == -7;
         }},
    };
    for (const Step &s : steps)
        EXPECT_TRUE(raise(s.category, s.code, s.p1, s.p2, s.p3, s.data(), s.p5, [&] { return s.reached(*this); }))
            << s.name;
    EXPECT_EQ(CModelManager::allDevicesNum, 1);
}

TEST_F(ModelsOverFacade, AlarmsCountAndClearAtTheLimit)
{
    CMainIni::setValue(SettingsKeys::MotionDetect, true);
    lib.maxAlarms = 3;
    // Replacing the manager destroys the old one along with its connections, so the facade and the
    // counting slot must be connected again.
    mm = std::make_unique<CModelManager>(lib.services());
    mm->connectFacade(facade());
    QObject::connect(mm.get(), &CModelManager::updateUnprocessedAlarmNum, [this](int rows, int unprocessed) {
        counts.append({rows, unprocessed});
    });
    const int when = int(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)).toSecsSinceEpoch());
    struct Case
    {
        const char *name;
        std::function<void(CModelManager &)> before;
        std::pair<int, int> last;
        int rows;
    };
    // With the limit of 3: after two alarms one is marked processed, so the third gives 3 rows and
    // 2 unprocessed. The fourth finds 3 rows, the list is emptied, and the new alarm alone gives
    // {1, 1}.
    const Case cases[] = {
        {"first alarm", [](CModelManager &) {}, {1, 1}, 1},
        {"second alarm", [](CModelManager &) {}, {2, 2}, 2},
        {"processed flag lowers the count", [](CModelManager &m) { m.onProcessSatusChanged(0, true); }, {3, 2}, 3},
        {"at the limit the list is cleared first", [](CModelManager &) {}, {1, 1}, 1},
        {"the count starts again", [](CModelManager &) {}, {2, 2}, 2},
    };
    for (const Case &c : cases) {
        c.before(*mm);
        // Taken after the case's own step, since a count emitted by that step would otherwise end
        // the wait before the alarm arrives.
        const int before = int(counts.size());
        ASSERT_TRUE(raise(8, 2, 7, 0, when, 0, 0, [&] { return int(counts.size()) > before; })) << c.name;
        EXPECT_EQ(counts.last(), c.last) << c.name;
        EXPECT_EQ(mm->getModel(8)->rowCount(), c.rows) << c.name;
    }
    EXPECT_EQ(mm->getModel(8)->item(0, 2)->text(), "Motion Detect Happen ");
    EXPECT_EQ(mm->getModel(8)->item(0, 3)->text(), "2026-01-02 03:04:05");
}

TEST_F(ModelsOverFacade, ConfigChoiceReachesTheFacadeAndSelectingADeviceClicksIt)
{
    emit facade()->deviceConnected(7);
    CDeviceTree tree(nullptr, 0, mm.get());
    QSignalSpy config(facade(), &CGlobalLogic::config);
    QSignalSpy clicks(&tree, &CDeviceTree::channelClicked);
    tree.onDeviceOperation(12, 7, 0, Triggered_Menu);
    ASSERT_EQ(config.count(), 1);
    EXPECT_EQ(config[0][0].toLongLong(), 7);
    tree.selectDevice(7);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toLongLong(), 7); // a connected recorder as a whole
    EXPECT_EQ(clicks[0][1].toInt(), -1);
    // Index equality includes the model, so this also shows that the view works directly on the
    // manager's model, with no proxy between.
    EXPECT_EQ(tree.view()->currentIndex(), row(0)->index());
}
