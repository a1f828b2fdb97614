// The licence-plate pages over the facade, the real library and the
// simulated licence-plate camera: each record read, edited, saved and read
// back, with every byte a page does not own arriving on the camera as read.
#include "CLPRPlateAreaSetDialog.h"
#include "CLprFunctionExchange.h"
#include "DevSimFleet.h"
#include "FleetFacade.h"
#include "LprRecords.h"
#include "SimulatedGrid.h"
#include "ui_CLPRPlateAreaSetDialog.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

constexpr char Address[] = "127.0.0.31"; // "Demo LPR Camera"
constexpr int PlateCheckCommand = 2000 + 72;
constexpr int FunctionCommand = 3100;

devsim::Device camera()
{
    devsim::Device out;
    for (const devsim::Device &d : devsim::Fleet::instance().devices())
        if (d.address == QLatin1String(Address))
            out = d;
    return out;
}

class PlateFleetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_live = std::make_unique<SimulatedGrid>();
        ASSERT_TRUE(m_live->addDevice(Address, 34567, "Demo LPR Camera", 10000));
        fleetfacade::start();
    }
    void TearDown() override
    {
        fleetfacade::detach();
        m_live.reset();
        fleetfacade::stop();
    }
    long device() const { return m_live->deviceId(); }

    // Reads or writes a record through an exchange; the answer's result, or
    // 0 when none came.
    static int exchange(CLprFunctionExchange &x, bool write, void *record, int length)
    {
        QSignalSpy spy(&x, write ? &CLprFunctionExchange::writeAnswered : &CLprFunctionExchange::readAnswered);
        if (!(write ? x.write(record, length) : x.read(record, length)))
            return 0;
        if (!SimulatedGrid::waitFor([&] { return !spy.isEmpty(); }, 8000))
            return 0;
        return spy.at(0).at(0).toInt();
    }

    std::unique_ptr<SimulatedGrid> m_live;
};

TEST_F(PlateFleetTest, FunctionRecordsTravelToTheCameraAndBack)
{
    struct Case
    {
        int code;
        QByteArray factory; // what a camera fresh from the factory answers
        QByteArray edited;
    };
    QByteArray entryExit(25, '\0');
    entryExit[0] = 1;
    std::memcpy(entryExit.data() + 1, "Gate 2", 6);
    QByteArray factoryEntryExit(25, '\0');
    std::memcpy(factoryEntryExit.data() + 1, "LPR Camera", 10);
    const Case cases[] = {
        {LPRAutoControlGateConfig, QByteArray("\x01\x00", 2), QByteArray("\x00\x01", 2)},
        {LPRBlackWhiteListMode, QByteArray("\x00\x00\x01\x01\x01\x02\x01\x01", 8),
         QByteArray("\x00\x01\x05\x03\x01\x00\x02\x02", 8)},
        {LPRLedShowConfig, QByteArray("\x00\x01\x05\x00\x64\x00\x00\x00", 8),
         QByteArray("\x01\x02\x0a\x00\x39\x30\x00\x00", 8)},
        {LPREntryExitSetConfig, factoryEntryExit, entryExit},
    };
    for (const Case &c : cases) {
        CLprFunctionExchange x(c.code, nullptr);
        x.setDeviceChannel(device(), 0);
        QByteArray record(c.factory.size(), '\x5a');
        ASSERT_GT(exchange(x, false, record.data(), int(record.size())), 0) << c.code;
        EXPECT_EQ(record, c.factory) << c.code;
        QByteArray edited = c.edited;
        ASSERT_GT(exchange(x, true, edited.data(), int(edited.size())), 0) << c.code;
        EXPECT_EQ(camera().configs.value({FunctionCommand + c.code, 0}), c.edited) << c.code << ": kept as sent";
        record.fill('\0');
        ASSERT_GT(exchange(x, false, record.data(), int(record.size())), 0) << c.code;
        EXPECT_EQ(record, c.edited) << c.code << ": read back";
    }
    // A read answer of the wrong size fails and leaves the record alone.
    CLprFunctionExchange gate(LPRAutoControlGateConfig, nullptr);
    gate.setDeviceChannel(device(), 0);
    QByteArray wide(4, '\x33');
    EXPECT_LE(exchange(gate, false, wide.data(), int(wide.size())), 0);
    EXPECT_EQ(wide, QByteArray(4, '\x33'));
}

TEST_F(PlateFleetTest, PlateAreaDialogSavesOnlyWhatItOwns)
{
    QTemporaryDir dir;
    CLPRPlateAreaSetDialog dialog;
    dialog.setDeviceChannel(device(), 0);
    dialog.show();
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return dialog.readSucceeded(); }, 8000));
    const QByteArray before(dialog.deviceRecord(), PlateCheckRecordSize);
    EXPECT_EQ(dialog.form()->lineEditMaxWidth->text(), "160");
    EXPECT_EQ(dialog.form()->labellabelLicensePlatePrefixShow->text(), QString::fromUtf8("京A"));

    dialog.form()->lineEditMaxWidth->setText("200");
    dialog.form()->comboBoxVehicleSizeType->setItemChecked(1, true);
    dialog.form()->toolButtonOK->click();
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !dialog.isVisible(); }, 8000)) << "closes on success";

    const QByteArray stored = camera().configs.value({PlateCheckCommand, 0});
    ASSERT_EQ(stored.size(), PlateCheckRecordSize);
    LprPlateAreaRecord read, saved;
    std::memcpy(&read, before.constData() + PlateAreaOffset, sizeof read);
    std::memcpy(&saved, stored.constData() + PlateAreaOffset, sizeof saved);
    EXPECT_EQ(saved.maxPlateWidth, 200);
    EXPECT_EQ(saved.vehicleSizeMask, read.vehicleSizeMask | 2);
    // The line lies across the area at its second end's height.
    EXPECT_EQ(saved.lineX1, read.areaLeft);
    EXPECT_EQ(saved.lineX2, read.areaLeft + read.areaWidth);
    EXPECT_EQ(saved.lineY1, read.lineY2);
    EXPECT_EQ(0, std::memcmp(&saved.areaLeft, &read.areaLeft, 16)) << "area units round-trip exactly";
    EXPECT_EQ(stored.left(PlateAreaOffset), before.left(PlateAreaOffset)) << "bytes before the plate area";
    EXPECT_EQ(stored.mid(PlateAreaOffset + 156), before.mid(PlateAreaOffset + 156)) << "bytes after it";
    EXPECT_EQ(stored.mid(PlateAreaOffset + 48, 96), before.mid(PlateAreaOffset + 48, 96)) << "unused middle";
    EXPECT_EQ(stored.mid(PlateAreaOffset + 152, 4), before.mid(PlateAreaOffset + 152, 4));
    EXPECT_EQ(stored.at(PlateAreaOffset + 11), before.at(PlateAreaOffset + 11));

    CLPRPlateAreaSetDialog again;
    again.setDeviceChannel(device(), 0);
    again.show();
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return again.readSucceeded(); }, 8000));
    EXPECT_EQ(again.form()->lineEditMaxWidth->text(), "200");
    EXPECT_TRUE(again.form()->comboBoxVehicleSizeType->isItemChecked(1));
}

} // namespace
