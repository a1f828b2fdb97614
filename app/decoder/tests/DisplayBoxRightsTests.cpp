// Writes to a decoder check the device-configuration right where they are
// made, on a scripted library.
#include "CDecoderDisplayBox.h"
#include "CVideoWnd.h"
#include "FacadeTestSupport.h"
#include "FancyMessageBox.h"
#include "FixedText.h"

#include <QCheckBox>

#include <gtest/gtest.h>

namespace {

// Device 7 answers as type 3 with four digital channels and device 8 as type 0 with four analog
// ones; another id gets -2, so a stray lookup fails.
class DisplayBoxRights : public facadetest::FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        script().handlers.GetDeviceInfo = [](int id, Halvo_DeviceInfo *out) {
            if (id != 7 && id != 8)
                return -2;
            *out = Halvo_DeviceInfo{};
            out->ID = id;
            out->DeviceType = id == 7 ? 3 : 0;
            out->DigitalChan = id == 7 ? 4 : 0;
            out->AnalogChan = id == 7 ? 0 : 4;
            out->LoginHandle = 5;
            FixedText::write(out->Address, "127.0.0.12");
            return 1;
        };
        // Configuration reads and writes succeed here, so whether a write is made depends on the
        // right alone.
        script().handlers.GetDeviceConfig_V2 = [](int, int, int, void *, int, int, int) { return 1; };
        script().handlers.SetDeviceConfig_V2 = [](int, int, int, const void *, int, int) { return 1; };
        script().handlers.SetDeviceConfigByFunction = [](int, int, int, const void *, int, int, const char *) {
            return 1;
        };
        // Right 3 is looked up in configRight at call time, so a test can change it after the box
        // exists; other rights are granted.
        script().handlers.GetUserPower = [this](int right) { return right == 3 ? configRight : 1; };
    }

    int configRight = 0;
};

TEST_F(DisplayBoxRights, BindingAndSyncNeedTheDeviceConfigurationRight)
{
    CDecoderDisplayBox box(nullptr);
    ASSERT_TRUE(box.setDecoder(7));
    void *window = box.grid()->GetWnd(1);
    // The value is also the expected number of calls: 0 writes when refused, 1 when granted.
    for (int right : {0, 1}) {
        SCOPED_TRACE(right);
        configRight = right;
        // The call log grows over both rounds, so each round compares against the count at its
        // start.
        const qsizetype writes = script().callsTo("SetDeviceConfig_V2").size();
        const qsizetype splits = script().callsTo("SetDeviceConfigByFunction").size();
        FancyMessageBox::Instance()->setText(QString());
        box.bindChannelToWnd(window, 8, 2);
        EXPECT_EQ(script().callsTo("SetDeviceConfig_V2").size() - writes, right);
        box.syncBox()->setChecked(true);
        box.onSyncWndMode(true);
        EXPECT_EQ(script().callsTo("SetDeviceConfigByFunction").size() - splits, right);
        box.syncBox()->setChecked(false);
        // The text was emptied above, so "No Power!" can only come from this round.
        EXPECT_EQ(FancyMessageBox::Instance()->text(), right ? QString() : QStringLiteral("No Power!"));
    }
}

} // namespace
