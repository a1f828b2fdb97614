// The PTZ port page over the facade and the real library with a simulated
// recorder: the device's protocols, an edit of both ports saved, and the
// record read back.
#include "CDeviceConfigWidget.h"
#include "CPTZConfig.h"
#include "FleetPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

// Edits channel 2's lines through the widgets and proves the result twice: by the texts after a
// second read and by comparing the whole record byte for byte. reopenPage supplies a page whose
// read has finished, and clickAndSettle waits for the write before the page is opened again. The
// copy of the record has to be taken between the first read and the first edit.
TEST(PTZFleet, ReadsEditsSavesAndReadsBackAChannelsPtzLines)
{
    FleetWindow fleet;
    ASSERT_TRUE(fleet.start("127.0.0.12", "Demo DVR", 2));
    CDeviceConfigWidget &window = *fleet.window;
    {
        CPTZConfig *page = reopenPage<CPTZConfig>(window, 19);
        ASSERT_TRUE(page && page->readSucceeded());
        auto *protocol = page->findChild<QComboBox *>("comboBoxProtocol");
        auto *protocol485 = page->findChild<QComboBox *>("comboBoxProtocol485");
        EXPECT_EQ(protocol->count(), 3);
        EXPECT_EQ(protocol485->count(), 4);
        EXPECT_EQ(protocol->currentText(), "PELCOD");
        EXPECT_EQ(protocol485->currentText(), "NONE");
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxBaudRate")->currentText(), "9600");

        // This constructor copies the bytes, so the later edits and the second read of the page
        // cannot change the side compared against.
        const QByteArray before(page->configBuffer(), CPTZConfig::Length);
        protocol->setCurrentText("PELCOP");
        protocol485->setCurrentText("VISCA");
        page->findChild<QLineEdit *>("lineEditAddress485")->setText("42");
        page->findChild<QComboBox *>("comboBoxBaudRate485")->setCurrentText("19200");
        clickAndSettle(window, page, "Apply");

        page = reopenPage<CPTZConfig>(window, 19);
        ASSERT_TRUE(page && page->readSucceeded());
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxProtocol")->currentText(), "PELCOP");
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxProtocol485")->currentText(), "VISCA");
        EXPECT_EQ(page->findChild<QLineEdit *>("lineEditAddress485")->text(), "42");
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxBaudRate485")->currentText(), "19200");
        const QByteArray after(page->configBuffer(), CPTZConfig::Length);
        // Only channel 2's two protocol names, the RS485 address and rate.
        const auto edited = [](int i) {
            // For channel 2 these are 3204 and 10248. The open ranges are then 3204 to 3235, 10248
            // to 10283 and 10304 to 10307.
            const int ptz = 3084 + 2 * 60, rs485 = 10128 + 2 * 60;
            return (i >= ptz && i < ptz + 32) || (i >= rs485 && i < rs485 + 36) || (i >= rs485 + 56 && i < rs485 + 60);
        };
        for (int i = 0; i < CPTZConfig::Length; ++i) {
            // The assertion stops at the first changed byte, so one shifted field does not print
            // thousands of failures.
            if (!edited(i)) {
                ASSERT_EQ(before[i], after[i]) << "byte " << i;
            }
        }
    }
}
