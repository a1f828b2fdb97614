// The humanoid rule editor on the simulated recorder of network cameras
// through the static library (the simulated fleet in this process), with
// the recorder detecting people by rules: the motion page opens the editor
// over the channel's snapshot, and a tripwire end dragged there is what the
// device keeps.
#include "CConfigTarget.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CPeaInHumanPed.h"
#include "CPeaInHumanPedLabel.h"
#include "CVDMotionDetect.h"
#include "CVideoDetectConfig.h"
#include "DevSimFleet.h"
#include "FleetFacade.h"
#include "Pardix.h"
#include "SimulatedGrid.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Prepares the simulated recorder first, then connects, opens the motion page and lets a timer
// work the rule editor once it appears. The drag is made in the label's pixels, while the record
// keeps line ends on a scale of 8192 across the drawing, so the checks convert between the two.
// The helpers read the device's own copy of the record, not the page's, which shows that the save
// went all the way through.
constexpr char Address[] = "127.0.0.11"; // "Demo NVR"
constexpr int Motion = 2000 + 47;
constexpr size_t Rule = 2728; // channel 0's humanoid rule

int fleetId()
{
    for (const devsim::Device &d : devsim::Fleet::instance().devices())
        if (d.address == QLatin1String(Address))
            return d.id;
    return 0;
}

// Empty as long as the device holds no such record, which the test uses to tell that a save has
// arrived.
QByteArray stored(int id)
{
    devsim::Device d;
    devsim::Fleet::instance().device(id, &d);
    return d.configs.value({Motion, 0});
}

// Copies the bytes out, as the offset need not suit an int16_t; a record too short for both bytes
// gives 0.
int16_t int16At(const QByteArray &r, size_t offset)
{
    int16_t v = 0;
    if (offset + 2 <= size_t(r.size()))
        std::memcpy(&v, r.constData() + offset, sizeof v);
    return v;
}

} // namespace

TEST(HumanoidRuleFleet, ATripwireDrawnOverTheSnapshotIsWhatTheDeviceKeeps)
{
    const int id = fleetId();
    ASSERT_GT(id, 0);
    ASSERT_TRUE(devsim::Fleet::instance().update(id, [](devsim::Device &d) {
        // The channel's motion block: on, by rules, a grid of 18 x 22.
        QByteArray block(160, '\0');
        const int32_t words[4] = {1, 1, 18, 22};
        std::memcpy(block.data(), words, sizeof words);
        d.configs.insert({PARDIX_CMD_MOTION, 0}, block);
        // With the old record gone, the first one that stored() finds can only come from this
        // test's save.
        d.configs.remove({Motion, 0});
    }));
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice(Address, 34567, "Demo NVR", 10000));
    const int device = live->deviceId();
    fleetfacade::start();
    {
        CDeviceConfigWidget window;
        window.resize(1200, 800);
        window.show();
        emit window.deviceTree()->channelClicked(device, 0);
        ASSERT_TRUE(SimulatedGrid::waitFor([] { return CConfigTarget::current().ability(13); }, 8000));
        window.onFunctionSelected(23);
        auto *tabs = qobject_cast<CVideoDetectConfig *>(window.page(23));
        ASSERT_TRUE(tabs);
        ASSERT_TRUE(
            SimulatedGrid::waitFor([&] { return tabs->motionPage() && tabs->motionPage()->readSucceeded(); }, 8000));
        CVDMotionDetect *page = tabs->motionPage();
        auto *box = page->findChild<QCheckBox *>("checkBoxHumanoidDetect");
        ASSERT_TRUE(box->isVisible()) << "the recorder detects people";
        EXPECT_TRUE(box->isChecked());
        ASSERT_TRUE(page->regionButton()->isEnabled());

        CPeaInHumanPed *editor = page->humanoidRuleEditor();
        bool opened = false;
        QPointF end;
        // The editor opens when the snapshot arrives, some time after the click, so a single zero
        // timer could fire too early; this one looks every 20 ms until the editor is visible.
        auto *poll = new QTimer(editor);
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, editor, [&, poll] {
            if (!editor->isVisible())
                return;
            // Stopped before the drag, so that no further tick can start it again while the mouse
            // events are handled.
            poll->stop();
            opened = true;
            CPeaInHumanPedLabel *label = editor->drawing();
            // The factory's line runs down the middle; its end moves up and
            // to the right.
            const QPoint from = label->vertex(1).toPoint();
            // The press has to land on the line's end to take hold of it, so the position is asked
            // of the label and not written as a constant.
            QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, from);
            QTest::mouseMove(label, QPoint(500, 300));
            QTest::mouseMove(label, QPoint(600, 200));
            QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(600, 200));
            end = label->vertex(1);
            for (QPushButton *b : editor->findChildren<QPushButton *>())
                if (b->text() == QLatin1String("OK"))
                    b->click();
        });
        poll->start();
        page->regionButton()->click();
        // Without opened the wait would end at once, since the editor is also hidden before the
        // snapshot comes.
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return opened && !editor->isVisible(); }, 10000))
            << "the snapshot opens the editor";
        EXPECT_EQ(end, QPointF(600, 200));
        tabs->onApply();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !stored(id).isEmpty(); }, 8000));
        const QByteArray saved = stored(id);
        // The size is read from the label because the drawing's height follows the picture's
        // proportions.
        const QSize drawing = editor->drawing()->size();
        // The start was not dragged and keeps its factory x, near the middle of the scale (4096).
        EXPECT_EQ(int16At(saved, Rule + CPeaInHumanPed::LineStart), 4000);
        // On a drawing of 800 x 600, for example, x is 600 * 8192 / 800 = 6144, and y is 200 *
        // 8192 / 600 = 2730.67, rounded to 2731; y follows x two bytes later.
        EXPECT_EQ(int16At(saved, Rule + CPeaInHumanPed::LineEnd), 600 * 8192 / drawing.width());
        EXPECT_EQ(int16At(saved, Rule + CPeaInHumanPed::LineEnd + 2),
                  int(std::lround(200.0 * 8192 / drawing.height())));
        EXPECT_EQ(uint8_t(saved[int(Rule)]), 1);
        EXPECT_EQ(uint8_t(saved[int(Rule + CPeaInHumanPed::RuleOn)]), 1);
    }
    fleetfacade::stop();
}
