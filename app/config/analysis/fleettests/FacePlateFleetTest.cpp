// The plate and face detection tabs over the facade and the real library with
// a simulated DVR: the device's own records shown, the dialogs opened over
// the channel's real snapshot and closed with OK without an edit leave every
// byte as the device had it, and a prefix and areas drawn with the mouse
// reach the device with nothing else changed.
#include "../../alarm/fleettests/FleetRecords.h"
#include "CConfigTarget.h"
#include "CDetectAreaLabel.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CFaceDetectConfig.h"
#include "CFaceDetectSelectAreaConfig.h"
#include "CIntelligentAlarmConfig.h"
#include "CLPRConfig.h"
#include "CLPRDetectConfig.h"
#include "FleetFacade.h"
#include "Pardix.h"
#include "SimulatedGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>

#include "RecordBytes.h"

#include <gtest/gtest.h>

#include <memory>

using fleetrecords::bufferOf;
using fleetrecords::changedOutside;
using fleetrecords::storedAny;

namespace {

constexpr char Address[] = "127.0.0.12";
constexpr int Plate = 2000 + 72, Face = 2000 + 74;

void drag(QWidget *w, QPoint from, QPoint to)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

// A save of the front tab, and the record the device then keeps: waits
// until the device holds something other than previous.
QByteArray saveAndFetch(CIntelligentAlarmConfig *container, int command, const QByteArray &previous)
{
    container->onApply();
    QByteArray stored;
    SimulatedGrid::waitFor(
        [&] {
            stored = storedAny(Address, command);
            return !stored.isEmpty() && stored != previous;
        },
        8000);
    return stored;
}

// The area drawn lands where the mouse went: its corners on the label lie
// within a pixel of the drag's ends.
void expectAreaOver(const char *bytes, const CDetectAreaLabel *label, QPoint from, QPoint to)
{
    QPointF c1, c2;
    CDetectAreaLabel::toCorners(CFaceDetectSelectAreaConfig::readArea(bytes), label->size(), &c1, &c2);
    EXPECT_NEAR(c1.x(), from.x(), 1);
    EXPECT_NEAR(c1.y(), from.y(), 1);
    EXPECT_NEAR(c2.x(), to.x(), 1);
    EXPECT_NEAR(c2.y(), to.y(), 1);
}

} // namespace

TEST(FacePlateFleet, DialogsOverTheRealSnapshotKeepOrChangeExactlyWhatTheyShow)
{
    ASSERT_TRUE(devsim::Fleet::instance().update(fleetrecords::fleetId(Address), [](devsim::Device &d) {
        d.alarmOut = 2;
        QByteArray ability(204, '\0');
        ability[175] = ability[178] = 1; // plate and face detection
        for (int channel : {-1, 0}) {
            d.configs.insert({PARDIX_CMD_SYSTEM_FUNCTION, channel}, ability);
            d.configs.remove({Plate, channel});
            d.configs.remove({Face, channel});
        }
    }));
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice(Address, 34567, "Demo DVR", 10000));
    const int device = live->deviceId();
    fleetfacade::start();
    {
        CDeviceConfigWidget window;
        window.resize(1200, 800);
        window.show();
        emit window.deviceTree()->channelClicked(device, 0);
        ASSERT_TRUE(SimulatedGrid::waitFor([] { return CConfigTarget::current().ability(178); }, 8000));
        window.onFunctionSelected(29);
        auto *container = qobject_cast<CIntelligentAlarmConfig *>(window.page(29));
        ASSERT_TRUE(container);
        ASSERT_EQ(container->tabs()->count(), 2);
        EXPECT_EQ(container->tabs()->tabText(0), "Plate Detect");
        EXPECT_EQ(container->tabs()->tabText(1), "Face Detect");

        // Plate: the device's prefix and widths, kept through OK.
        CLPRDetectConfig *plate = container->platePage();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return plate->readSucceeded() && plate->isEnabled(); }, 8000));
        const QByteArray plateBefore = bufferOf(plate);
        CLPRConfig *lpr = plate->plateDialog();
        plate->onBtnLprInfoSetting();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return lpr->isVisible(); }, 8000)) << "the snapshot arrives";
        EXPECT_TRUE(lpr->picture()->hasPicture());
        EXPECT_EQ(lpr->findChild<QLabel *>("labellabelLicensePlatePrefixShow")->text(), QString::fromUtf8("京A"));
        EXPECT_EQ(lpr->findChild<QLineEdit *>("lineEditMaxWidth")->text(), "160");
        EXPECT_EQ(lpr->findChild<QLineEdit *>("lineEditMinWidth")->text(), "100");
        lpr->onOK();
        QByteArray plateSaved = saveAndFetch(container, Plate, QByteArray());
        ASSERT_EQ(plateSaved.size(), CLPRDetectConfig::Size);
        EXPECT_EQ(changedOutside(plateBefore, plateSaved, {}), "") << "OK and save without edits";

        // A prefix, widths and an area drawn over the snapshot.
        plate->onBtnLprInfoSetting();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return lpr->isVisible(); }, 8000));
        lpr->findChild<QComboBox *>("comboBoxProvinceName")->setCurrentIndex(2);
        lpr->findChild<QComboBox *>("comboBoxCityName")->setCurrentIndex(4);
        lpr->findChild<QLineEdit *>("lineEditMaxWidth")->setText("220");
        lpr->findChild<QLineEdit *>("lineEditMinWidth")->setText("80");
        const QPoint plateFrom(60, 100), plateTo(400, 220);
        drag(lpr->picture(), plateFrom, plateTo);
        lpr->onOK();
        const QByteArray plateEdited = saveAndFetch(container, Plate, plateSaved);
        EXPECT_EQ(changedOutside(plateBefore, plateEdited, {{24, 8}, {56, 16}, {168, 8}}), "");
        EXPECT_EQ(plateEdited.mid(24, 8), QByteArray("\x10\0\0\0\x02\0\0\0", 8)) << "沪S";
        EXPECT_EQ(plateEdited.mid(168, 8), QByteArray("\xdc\0\0\0\x50\0\0\0", 8)) << "220 and 80";
        expectAreaOver(plateEdited.constData() + 56, lpr->picture(), plateFrom, plateTo);

        // Face: the device's area, kept through OK, then a new one.
        container->tabs()->setCurrentIndex(1);
        CFaceDetectConfig *face = container->facePage();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return face->readSucceeded() && face->isEnabled(); }, 8000));
        const QByteArray faceBefore = bufferOf(face);
        CFaceDetectSelectAreaConfig *area = face->areaDialog();
        face->onBtnLprInfoSetting();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return area->isVisible(); }, 8000));
        EXPECT_FALSE(lpr->isVisible()) << "the plate tab is not in front";
        EXPECT_EQ(area->area(), (CDetectAreaLabel::Area{2048, 2048, 4096, 4096}));
        area->onOK();
        const QByteArray faceSaved = saveAndFetch(container, Face, QByteArray());
        ASSERT_EQ(faceSaved.size(), CFaceDetectConfig::Size);
        EXPECT_EQ(changedOutside(faceBefore, faceSaved, {}), "") << "OK and save without edits";

        face->onBtnLprInfoSetting();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return area->isVisible(); }, 8000));
        const QPoint faceFrom(500, 300), faceTo(120, 40);
        drag(area->picture(), faceFrom, faceTo);
        area->onOK();
        const QByteArray faceEdited = saveAndFetch(container, Face, faceSaved);
        EXPECT_EQ(changedOutside(faceBefore, faceEdited, {{24, 16}}), "");
        expectAreaOver(faceEdited.constData() + 24, area->picture(), faceFrom, faceTo);

        // Shown again, both tabs hold what the device keeps.
        window.onReturnMainPanel();
        window.onFunctionSelected(29);
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return plate->readSucceeded() && plate->isEnabled(); }, 8000));
        EXPECT_EQ(bufferOf(plate), plateEdited);
        EXPECT_EQ(lpr->findChild<QLabel *>("labellabelLicensePlatePrefixShow")->text(), QString::fromUtf8("沪S"));
        container->tabs()->setCurrentIndex(1);
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return face->readSucceeded() && face->isEnabled(); }, 8000));
        EXPECT_EQ(bufferOf(face), faceEdited);
    }
}
