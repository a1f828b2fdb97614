// The parking detection page over the facade and the real library with the
// simulated recorder: opened and saved without edits the device's record
// comes back byte for byte, a form edit reaches the device, and a parking
// space dragged over the device's own snapshot reaches it in units of the
// picture.
#include "AreaUnits.h"
#include "CCarParkingConfig.h"
#include "CCoverArea.h"
#include "CDeviceTreeWidget.h"
#include "CDistrictSetDisplay.h"
#include "CGlobalLogic.h"
#include "ConfigFleetHarness.h"
#include "RecordBytes.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace confharness;

namespace {

constexpr char Address[] = "127.0.0.12"; // "Demo DVR": parking detection on its analog channels
constexpr int Function = 26;

class ParkingFleet : public ConfigFleetHarness
{
protected:
    FleetCase parkingCase(int channel = 0)
    {
        FleetCase c;
        c.address = Address;
        c.functionId = Function;
        c.type = CCarParkingConfig::Type;
        c.length = CCarParkingConfig::Size;
        c.channel = channel;
        return c;
    }
};

TEST_F(ParkingFleet, OpenedAndSavedWithoutEditsTheRecordComesBackUnchanged)
{
    const int device = addDevice(Address);
    ASSERT_GT(device, 0);
    for (int channel : {0, 2}) {
        SCOPED_TRACE(channel);
        const QByteArray before = readThroughLibrary(device, channel, CCarParkingConfig::Type, CCarParkingConfig::Size);
        ASSERT_EQ(before.size(), CCarParkingConfig::Size);
        // The device's factory spaces: two of them.
        EXPECT_EQ(get32(before, size_t(channel) * 144 + 136), 2);
        emit window().deviceTree()->channelClicked(device, channel);
        waitFor([this] { return window().outstandingReads() == 0; }, 10000);
        window().onFunctionSelected(Function);
        auto *page = qobject_cast<CCarParkingConfig *>(window().page(Function));
        ASSERT_TRUE(page);
        ASSERT_TRUE(waitFor([&] { return page->isEnabled() && page->readSucceeded(); }, 10000));
        bool saved = false;
        QObject receiver;
        QObject::connect(facade, &CGlobalLogic::deviceConfigSaved, &receiver,
                         [&](long d, int, int t, int) { saved |= d == device && t == CCarParkingConfig::Type; });
        page->onOK();
        ASSERT_TRUE(waitFor([&] { return saved; }, 10000));
        const QByteArray after = readThroughLibrary(device, channel, CCarParkingConfig::Type, CCarParkingConfig::Size);
        EXPECT_EQ(after.toHex(), before.toHex());
    }
}

TEST_F(ParkingFleet, FormEditsReachTheDevice)
{
    FleetCase c = parkingCase(1);
    c.edit = [](CConfigPageBase *page) {
        page->findChild<QCheckBox *>("checkBoxEnable")->setChecked(true);
        page->findChild<QLineEdit *>("lineEditMin")->setText("95");
    };
    c.editedFields = [](int channel) {
        const size_t e = size_t(channel) * 144;
        return Fields{{e, 1}, {e + CCarParkingConfig::MinPlate, 4}};
    };
    EXPECT_TRUE(checkEditReachesTheDevice(c));
}

// The region dialog opens on the device's snapshot of the channel; the left
// space moved with the mouse reaches the device, the other bytes do not
// change.
TEST_F(ParkingFleet, ADraggedSpaceReachesTheDevice)
{
    FleetCase c = parkingCase(0);
    bool opened = false;
    QRect picture, moved;
    c.edit = [&](CConfigPageBase *p) {
        auto *page = static_cast<CCarParkingConfig *>(p);
        // The drawing button works while the detection is on.
        page->findChild<QCheckBox *>("checkBoxEnable")->setChecked(true);
        CDistrictSetDisplay *dialog = page->regionDialog();
        // The dialog opens when the snapshot arrives.
        auto *poll = new QTimer(dialog);
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, dialog, [&, dialog, poll] {
            if (!dialog->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            opened = QTest::qWaitForWindowExposed(dialog);
            picture = dialog->getVideoArea();
            CCoverArea *left = dialog->area(0);
            const QPoint from(30, 30), to(80, 50);
            QMouseEvent hover(QEvent::MouseMove, QPointF(from), QPointF(left->mapToGlobal(from)), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(left, &hover);
            QTest::mousePress(left, Qt::LeftButton, Qt::NoModifier, from);
            const QPoint global = left->mapToGlobal(to);
            QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(global), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(left, &move);
            QTest::mouseRelease(left, Qt::LeftButton, Qt::NoModifier, left->mapFromGlobal(global));
            moved = left->geometry();
            dialog->findChild<QPushButton *>("btnOK")->click();
        });
        poll->start();
        for (QPushButton *b : page->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Drawing  parking  recognition area"))
                b->click();
        waitFor([&] { return opened; }, 10000);
    };
    c.editedFields = [](int) { return Fields{{0, 1}, {4 + CDistrictSetDisplay::Areas, 8}}; };
    EXPECT_TRUE(checkEditReachesTheDevice(c));
    ASSERT_TRUE(opened);
    // The device's snapshot is a 16:9 picture on the 630-wide label.
    EXPECT_EQ(picture.width(), 630);
    EXPECT_LT(picture.height(), 360);
    EXPECT_EQ(moved.topLeft(), AreaUnits::toPixels({512, 2048, 2048, 4096}, picture).topLeft() + QPoint(50, 20));
}

} // namespace
