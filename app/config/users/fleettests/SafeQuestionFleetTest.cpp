// The security question window over the facade and the real library with a
// simulated recorder that keeps a reset contact: questions and answers set,
// kept by the device only as their hash, and read back.
#include "CConfigTarget.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CUserManagerSafeQuestion.h"
#include "DesMd5.h"
#include "DevSimFleet.h"
#include "FleetFacade.h"
#include "SimulatedGrid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr char Address[] = "127.0.0.11"; // "Demo NVR"

// The question record as the simulated device holds it, or an empty array while the device is
// absent or has stored none. The test polls it to learn that the save has arrived.
QByteArray kept()
{
    for (const devsim::Device &d : devsim::Fleet::instance().devices())
        if (d.address == QLatin1String(Address))
            return d.configs.value({2000 + CUserManagerSafeQuestion::Type, -1});
    return {};
}

// Hiding first matters: show() on a window that is already visible raises no show event, so
// nothing would be read again.
void reopen(CUserManagerSafeQuestion &w)
{
    w.hide();
    w.show();
    SimulatedGrid::waitFor([&] { return w.readSucceeded(); }, 8000);
}

} // namespace

TEST(SafeQuestionFleet, QuestionsAndHashedAnswersReadBack)
{
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice(Address, 34567, "Demo NVR", 10000));
    fleetfacade::start();
    {
        // The inner block destroys both windows before the facade is detached and the simulated
        // device goes away.
        CDeviceConfigWidget window;
        window.resize(1200, 800);
        window.show();
        emit window.deviceTree()->channelClicked(live->deviceId(), -1);
        // The contact section depends on ability 197, so the window is opened only once the
        // ability has arrived.
        SimulatedGrid::waitFor([] { return CConfigTarget::current().ability(197); }, 8000);
        CUserManagerSafeQuestion w;
        reopen(w);
        ASSERT_TRUE(w.readSucceeded());
        auto *q1 = w.findChild<QComboBox *>("comboBoxQuestion1");
        auto *q2 = w.findChild<QComboBox *>("comboBoxQuestion2");
        EXPECT_EQ(q1->count(), 7);
        EXPECT_FALSE(w.findChild<QGroupBox *>("groupBoxContact")->isHidden()) << "the recorder keeps a contact";
        q1->setCurrentIndex(1);
        q2->setCurrentIndex(4);
        // Answer and confirmation get the same text, as OK refuses a pair that differs.
        for (const char *name : {"lineEditAnswer1", "lineEditConfirm1"})
            w.findChild<QLineEdit *>(name)->setText("Ada");
        for (const char *name : {"lineEditAnswer2", "lineEditConfirm2"})
            w.findChild<QLineEdit *>(name)->setText("Rex");
        w.findChild<QLineEdit *>("lineEditContent")->setText("owner@example.org");
        w.findChild<QPushButton *>("CommonToolButton")->click();
        ASSERT_TRUE(SimulatedGrid::waitFor([] { return !kept().isEmpty(); }, 8000));
        EXPECT_FALSE(w.isVisible());
        const QByteArray record = kept();
        char hash[8];
        // The hash fills all 8 bytes and leaves no room for a NUL, so each use below gives the
        // length. The first answer starts at byte 1808 of the record.
        MakeDevicePasswordHash(hash, "Ada");
        EXPECT_EQ(record.mid(1808, 8), QByteArray(hash, 8));
        EXPECT_FALSE(record.contains("Ada") || record.contains("Rex")) << "no answer in clear on the device";

        reopen(w);
        EXPECT_EQ(w.findChild<QComboBox *>("comboBoxQuestion1")->currentIndex(), 1);
        EXPECT_EQ(w.findChild<QComboBox *>("comboBoxQuestion2")->currentIndex(), 4);
        // What comes back into the answer field is the stored hash, not the word typed.
        EXPECT_EQ(w.findChild<QLineEdit *>("lineEditAnswer1")->text(), QString::fromLatin1(hash, 8));
        EXPECT_EQ(w.findChild<QLineEdit *>("lineEditContent")->text(), "owner@example.org");
    }
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}
