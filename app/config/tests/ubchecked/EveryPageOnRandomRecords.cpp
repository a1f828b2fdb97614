// Every page of the configuration window on device records of seeded random
// bytes: each read (the abilities included) is answered with noise, every
// tab of every page is shown and every page that took its record saves it.
// The pages are built with the undefined-behaviour checks in trap mode, so
// an overflow or a bad shift on a number a device reports stops the program
// at the faulting line instead of passing unnoticed.
#include "CMessageBox.h"
#include "ConfigPageHarness.h"
#include "ConfigPageTable.h"

#include <QTabWidget>

#include <random>

using namespace confharness;

namespace {

class EveryPageOnRandomRecords : public ConfigPageHarness
{
protected:
    void SetUp() override
    {
        ConfigPageHarness::SetUp();
        // A question a page asks on what it read is answered No, never left
        // waiting.
        CMessageBox::setExecHook([](CMessageBox &) { return 1; });
    }
    void TearDown() override
    {
        CMessageBox::setExecHook(nullptr);
        ConfigPageHarness::TearDown();
    }

    void setUpDevices() override
    {
        // A recorder with many digital channels and an IP camera.
        host().addDevice(1, 0, 4, 252, 16, 8);
        host().addDevice(2, 2, 1, 0, 1, 1);
    }

    void answerWithNoise(uint32_t seed)
    {
        host().unsetRecord = [seed](const FakeConfigHost::Read &read) {
            std::seed_seq mix{seed, uint32_t(read.device), uint32_t(read.channel), uint32_t(read.type)};
            std::mt19937 random(mix);
            QByteArray bytes(read.length > 0 ? read.length : 0, '\0');
            for (char &b : bytes) {
                // Mostly extreme values: the ones that overflow arithmetic.
                const uint32_t pick = random();
                b = char((pick & 3) == 0 ? 0xFF : (pick & 3) == 1 ? 0x7F : (pick & 3) == 2 ? 0x80 : pick >> 8);
            }
            return bytes;
        };
    }

    // Shows every tab of the opened widget and saves every page that read
    // its record.
    void exercise(QWidget *opened)
    {
        if (!opened)
            return;
        for (QTabWidget *tabs : opened->findChildren<QTabWidget *>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                settleAnswers();
            }
        }
        QList<CConfigPageBase *> pages = opened->findChildren<CConfigPageBase *>();
        if (auto *self = qobject_cast<CConfigPageBase *>(opened))
            pages.prepend(self);
        for (CConfigPageBase *page : pages) {
            if (page->readSucceeded()) {
                page->onSaveConfig();
                ++saves;
            }
        }
        settleAnswers();
    }

    int saves = 0;
};

} // namespace

TEST_F(EveryPageOnRandomRecords, NoPageFaultsOnWhatADeviceReports)
{
    QList<int> functions;
    for (const ConfigPageEntry &entry : ConfigPageTable::entries())
        functions += entry.functionIds;
    ASSERT_FALSE(functions.isEmpty());
    const struct
    {
        long device;
        int channel;
    } targets[] = {{1, -1}, {1, 0}, {1, 200}, {2, 0}};
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        answerWithNoise(seed);
        host().saveResult = 1;
        for (const auto &target : targets) {
            makeWindow();
            bind(target.device, target.channel);
            for (int function : functions) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << ", device " << target.device << ", channel "
                                                << target.channel << ", function " << function);
                exercise(open(function));
            }
        }
    }
    // The noise reached the pages: most of them took it as their record.
    EXPECT_GT(saves, functions.size()) << "pages that read and saved their noise";
    EXPECT_FALSE(host().writes().isEmpty());
}
