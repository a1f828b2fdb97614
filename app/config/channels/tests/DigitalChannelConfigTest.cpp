// The digital channel page on the fake host: the channel list and "All",
// single and multiple link, the tour time, the time list forced by a zone
// time device, decode priorities, and adding, editing and deleting remote
// devices through the remote channel dialog.
#include "CDigitalChannelConfig.h"
#include "CMyIpAddrEdit.h"
#include "CRemoteChannelDlg.h"
#include "ConfigPageHarness.h"
#include "DigitalChannelRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <functional>
#include <memory>

using namespace digitalrecord;

namespace {

// Drives the page for function 40 by building a record, handing it to the fake host through
// openWith(), working the widgets and the model, and reading back at item() and slot() offsets
// what save() made the page write. Records are built with 4 as their first channel, so panel
// channel 5 is digital channel 1, whose list entry reads 6, and channel -1 is the device row. The
// helpers share the page pointer that openWith() sets, so openWith() comes first.
constexpr int Function = 40;

// The page pointer stays null until openWith() runs, and the helpers use it unchecked.
class DigitalChannelConfigTest : public confharness::ConfigPageHarness
{
protected:
    // The page for panel channel (-1: the device row) over this record.
    CDigitalChannelConfig *openWith(const QByteArray &r, int channel)
    {
        // A page left on show by an earlier call is sent back to the main panel before the new
        // record is stored, so that open() below shows it again for that record.
        if (QWidget *shown = window().page(Function); shown && shown->isVisible())
            emit static_cast<CConfigPageBase *>(shown)->returnToMainPanel();
        host().setRecord(1, channel, 63, r);
        bind(1, channel);
        page = qobject_cast<CDigitalChannelConfig *>(open(Function));
        return page;
    }
    template <class W> W *child(const char *name) { return page->findChild<W *>(name); }
    QStandardItemModel *rows() { return page->model(); }
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < rows()->rowCount(); ++r)
            out << rows()->item(r, c)->text();
        return out;
    }
    // Clicks row r's check box as the table does: the state flips, then
    // the click arrives.
    void clickCheck(int r)
    {
        QStandardItem *cell = rows()->item(r, 0);
        cell->setCheckState(cell->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        page->onClickedRow(rows()->index(r, 0));
    }
    QByteArray save()
    {
        // Earlier writes are dropped first, so the loop below sees what this Apply caused. It
        // keeps the last record of type 63; without one the result is an empty array, which a size
        // check such as the one in the "All" test reveals.
        host().forget();
        buttonByText(page, "Apply")->click();
        settle();
        QByteArray saved;
        for (const auto &w : host().writes())
            if (w.type == 63)
                saved = w.record;
        return saved;
    }
    // The capabilities the dialog asks for each opening.
    void setCapabilities()
    {
        QByteArray info(216, '\0');
        putText(info, 0, 64, QStringLiteral("V4.03.R11"));
        for (int b = 64; b <= 68; ++b)
            info[b] = 1;
        host().setRecord(1, -1, 64, info);
    }
    // Runs act on the dialog once it shows its capabilities, while the
    // page waits in exec(); a dialog that never gets them is rejected.
    void whenDialogReady(const std::function<void(CRemoteChannelDlg *)> &act)
    {
        // Call this before the click that opens the dialog: exec() does not return until the
        // dialog closes, so act has to run from a timer inside its event loop. The timer belongs
        // to the dialog and polls every 5 ms.
        CRemoteChannelDlg *dlg = page->remoteDialog();
        auto *timer = new QTimer(dlg);
        auto ticks = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, dlg, [=] {
            QToolButton *ok = buttonByText(dlg, "OK");
            if (!dlg->isVisible() || !ok->isEnabled()) {
                // After 800 waiting ticks of 5 ms, about 4 seconds, the test is marked failed and
                // the dialog rejected, so exec() returns instead of blocking the run.
                if (++*ticks > 800) {
                    timer->stop();
                    ADD_FAILURE() << "the dialog did not get its capabilities";
                    dlg->reject();
                }
                return;
            }
            timer->stop();
            timer->deleteLater();
            act(dlg);
        });
        timer->start(5);
    }

    CDigitalChannelConfig *page = nullptr;
};

// A record whose channel 1 the page can show: four channels from 5 on,
// channel 1 in multiple link with a valid time mode.
void showable(QByteArray &r)
{
    put32(r, 4, 4);
    put32(r, 8, 4);
    put32(r, item(1) + 4, 1);
    put32(r, TimeModes + 4, 2);
}

// Offsets and widths the page may rewrite for channel k: the switch, link mode, tour time, one
// byte at 16, the decode value, the time mode and the first byte of each of the 32 slots, which is
// the device's enabled flag. The word at offset 12, the connected device, is left out, so in
// multiple link it has to survive a save.
confharness::Fields channelFields(int k)
{
    confharness::Fields f = {{item(k), 1},      {item(k) + 4, 4},        {item(k) + 8, 4},
                             {item(k) + 16, 1}, {40 + 4 * size_t(k), 4}, {TimeModes + 4 * size_t(k), 4}};
    for (int i = 0; i < 32; ++i)
        f.push_back({slot(k, i), 1});
    return f;
}

} // namespace

TEST_F(DigitalChannelConfigTest, KeepsTheBytesItDoesNotOwnAndSavesOnlyAfterAGoodRead)
{
    confharness::PageCase c = confharness::PageCase::forFunction(Function, 63, Length);
    c.channel = 5; // digital channel 1
    c.prepareRecord = showable;
    c.ownedFields = [](int) { return channelFields(1); };
    for (uint32_t seed : {1u, 9u, 33u})
        EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
    EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
    EXPECT_TRUE(checkIgnoresForeignAnswers(c));

    // The device row edits "All": every channel's item, decode value and
    // time mode follow channel 0; the header stays.
    confharness::PageCase all = c;
    all.channel = -1;
    all.ownedFields = [](int) {
        return confharness::Fields{{40, 64 * 4}, {ItemBase, 64 * ItemSize}, {TimeModes, 64 * 4}};
    };
    EXPECT_TRUE(checkPreservesUnownedBytes(all, 5));
}

TEST_F(DigitalChannelConfigTest, TheChannelListOffersAllOnlyForSeveralChannels)
{
    struct Case
    {
        int count, channel;
        QStringList items;
        int selected;
        bool listEnabled;
    };
    // With four channels the device row selects "All" at index 4. Panel channel 6 selects index 6
    // - 4 = 2 and locks the list. With a single channel "All" is missing and index 0 is selected,
    // though the list stays enabled.
    const Case cases[] = {
        {4, -1, {"5", "6", "7", "8", "All"}, 4, true},
        {4, 6, {"5", "6", "7", "8", "All"}, 2, false},
        {1, -1, {"5"}, 0, true},
    };
    for (const Case &k : cases) {
        openWith(record(k.count, 4), k.channel);
        auto *list = child<QComboBox>("comboBoxChannel");
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        EXPECT_EQ(items, k.items) << k.count << " " << k.channel;
        EXPECT_EQ(list->currentIndex(), k.selected) << k.count << " " << k.channel;
        EXPECT_EQ(list->isEnabled(), k.listEnabled) << k.count << " " << k.channel;
    }
}

TEST_F(DigitalChannelConfigTest, SavingAllCopiesChannelZeroToEveryChannel)
{
    QByteArray r = record(4, 4);
    putRemote(r, slot(0, 0), {"127.0.0.13"});
    put32(r, item(0) + 12, 1);
    put32(r, 40, 60);
    put32(r, TimeModes, 2);
    r[1] = 1; // per-channel time modes
    // Channel 2 is switched off, so it differs from channel 0 in its first byte and the comparison
    // below also proves that the switch is copied.
    r[int(item(2))] = 0;
    openWith(r, -1);
    EXPECT_EQ(column(3), QStringList{"127.0.0.13"});
    const QByteArray saved = save();
    ASSERT_EQ(saved.size(), Length);
    for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(saved.mid(int(item(k)), int(ItemSize)), saved.mid(int(item(0)), int(ItemSize))) << k;
        EXPECT_EQ(get32(saved, 40 + 4 * size_t(k)), 60) << k;
        EXPECT_EQ(get32(saved, TimeModes + 4 * size_t(k)), 2) << k;
    }
    EXPECT_EQ(get32(saved, 40 + 4 * 4), 30) << "a channel the device does not have stays";
}

TEST_F(DigitalChannelConfigTest, TourTimeIsClampedWhileTypingAndWhenLeft)
{
    QByteArray r = record(4, 4);
    put32(r, item(1) + 4, 1);
    openWith(r, 5);
    auto *tour = child<QLineEdit>("lineEditTourTime");
    ASSERT_TRUE(tour->isVisibleTo(page));
    struct Case
    {
        const char *typed, *whileTyping, *left;
    };
    // The range is 10 to 600. Too large a number is cut at once, 700 to 600, while a small one has
    // to wait, because 5 may be the start of 50; leaving the field raises it to 10. Text that is
    // no number also becomes 10 on leaving.
    const Case cases[] = {{"700", "600", "600"}, {"5", "5", "10"},   {"", "", "10"},
                          {"abc", "abc", "10"},  {"30", "30", "30"}, {"600", "600", "600"}};
    for (const Case &k : cases) {
        tour->setText(QString::fromLatin1(k.typed));
        EXPECT_EQ(tour->text(), k.whileTyping) << k.typed;
        emit tour->editingFinished();
        EXPECT_EQ(tour->text(), k.left) << k.typed;
    }
    tour->setText("45");
    EXPECT_EQ(get32(save(), item(1) + 8), 45);
}

TEST_F(DigitalChannelConfigTest, SingleLinkChecksOneRowWhichIsTheConnectedDevice)
{
    QByteArray r = record(4, 4);
    for (int i = 0; i < 3; ++i)
        putRemote(r, slot(1, i), {QStringLiteral("127.0.0.%1").arg(20 + i)});
    // The stored number counts from one: 1 is row 0, and 0 means no device. Checking row 2
    // therefore clears row 0 and saves 3, and clicking the same row again clears it and saves 0.
    put32(r, item(1) + 12, 1);
    openWith(r, 5);
    EXPECT_EQ(rows()->item(0, 0)->checkState(), Qt::Checked);
    clickCheck(2);
    EXPECT_EQ(rows()->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(rows()->item(2, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(get32(save(), item(1) + 12), 3);
    clickCheck(2);
    EXPECT_EQ(rows()->item(2, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(get32(save(), item(1) + 12), 0) << "no device connected";
}

TEST_F(DigitalChannelConfigTest, MultipleLinkChecksAreTheDevicesEnabledFlags)
{
    QByteArray r = record(4, 4);
    put32(r, item(1) + 4, 1);
    for (int i = 0; i < 3; ++i)
        putRemote(r, slot(1, i), {QStringLiteral("127.0.0.%1").arg(20 + i), 0, i == 1});
    openWith(r, 5);
    EXPECT_EQ(rows()->item(1, 0)->checkState(), Qt::Checked);
    // The states change here without onClickedRow(), which in single link moves the one check; in
    // multiple link the rows are independent and the saved flags follow the check states.
    rows()->item(0, 0)->setCheckState(Qt::Checked);
    rows()->item(1, 0)->setCheckState(Qt::Unchecked);
    const QByteArray saved = save();
    EXPECT_EQ(saved[int(slot(1, 0))], 1);
    EXPECT_EQ(saved[int(slot(1, 1))], 0);
    EXPECT_EQ(saved[int(slot(1, 2))], 0);
    // Back to single link: the check boxes show the connected device.
    child<QComboBox>("comboBoxMode")->setCurrentIndex(0);
    EXPECT_FALSE(child<QLineEdit>("lineEditTourTime")->isVisibleTo(page));
    EXPECT_EQ(get32(save(), item(1) + 4), 0);
}

TEST_F(DigitalChannelConfigTest, AnEnabledZoneTimeDeviceForcesTheTimeList)
{
    struct Case
    {
        int mode;
        bool enabled;
        int connected;
        bool forced;
    };
    // The device in slot 0 has type 3. In multiple link (mode 1) it forces the list when its
    // enabled flag is set. In single link (mode 0) what counts is being the connected device, so a
    // connected one forces it with the flag clear and an enabled but unconnected one does not.
    const Case cases[] = {{1, true, 0, true}, {1, false, 0, false}, {0, false, 1, true}, {0, true, 0, false}};
    for (const Case &k : cases) {
        QByteArray r = record(4, 4);
        r[2] = 1; // the time list in place of the box
        put32(r, item(1) + 4, k.mode);
        put32(r, item(1) + 12, k.connected);
        putRemote(r, slot(1, 0), {"127.0.0.20", 3, k.enabled});
        openWith(r, 5);
        auto *time = child<QComboBox>("comboBoxTime");
        EXPECT_EQ(!time->isEnabled(), k.forced) << k.mode << k.enabled << k.connected;
        if (k.forced) {
            EXPECT_EQ(time->currentIndex(), 3);
        }
        EXPECT_FALSE(child<QCheckBox>("checkBoxSync")->isVisibleTo(page));
    }
}

TEST_F(DigitalChannelConfigTest, HeaderByteZeroKeepsTheSyncBoxDisabledAndTheSwitchDisablesTheChannel)
{
    QByteArray r = record(4, 4);
    openWith(r, 5);
    EXPECT_TRUE(child<QCheckBox>("checkBoxSync")->isEnabled());
    // Switching the channel off disables its settings, but the switch itself and Apply stay
    // usable; otherwise the channel could be neither saved as off nor switched on again.
    child<QCheckBox>("checkBoxEnable")->setChecked(false);
    for (const char *name : {"checkBoxSync", "comboBoxDecode", "comboBoxMode", "lineEditTourTime"})
        EXPECT_FALSE(page->findChild<QWidget *>(name)->isEnabled()) << name;
    EXPECT_FALSE(child<QTableView>("tableViewNetConfigList")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("checkBoxEnable")->isEnabled());
    EXPECT_TRUE(buttonByText(page, "Apply")->isEnabled());
    EXPECT_TRUE(buttonByText(page, "Add")->isVisible());
    EXPECT_FALSE(buttonByText(page, "Add")->isEnabled());

    // The unchecked switch was never applied and r still has the channel on, so after reopening
    // the box is checked and the disabled sync box is due to byte 0 alone.
    r[0] = 1;
    openWith(r, 5);
    EXPECT_TRUE(child<QCheckBox>("checkBoxEnable")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("checkBoxSync")->isEnabled());
    EXPECT_TRUE(child<QComboBox>("comboBoxMode")->isEnabled());
}

TEST_F(DigitalChannelConfigTest, DecodeValuesSelectTheirLevel)
{
    struct Case
    {
        uint32_t value;
        int index; // -1: the selection stays
    };
    // The levels from record() run from 10 to 70 in steps of 10, and a value picks the first level
    // that is not below it: 10 gives index 0, 11 gives 1 and 31 gives 3. 71 lies above the last
    // level and picks none.
    const Case cases[] = {{0, 0}, {10, 0}, {11, 1}, {30, 2}, {31, 3}, {70, 6}, {71, -1}, {0xFFFFFFF0u, -1}};
    for (const Case &k : cases) {
        QByteArray r = record(4, 4);
        put32(r, 40 + 4, int32_t(k.value));
        openWith(r, 5);
        auto *decode = child<QComboBox>("comboBoxDecode");
        ASSERT_EQ(decode->count(), 7);
        EXPECT_EQ(decode->itemText(0), "RealPriority1");
        EXPECT_EQ(decode->itemText(6), "FlowPriority4");
        // Value 71 comes right after 70, which selected index 6, so finding 0 shows that the
        // selection does not carry over from the record shown before.
        if (k.index >= 0)
            EXPECT_EQ(decode->currentIndex(), k.index) << k.value;
        else
            EXPECT_EQ(decode->currentIndex(), 0) << k.value << ": the first item stays selected";
    }
    QByteArray r = record(4, 4);
    r[3] = 0;
    openWith(r, 5);
    EXPECT_FALSE(child<QComboBox>("comboBoxDecode")->isVisibleTo(page));
    put32(r, 40 + 4, 12345);
    openWith(r, 5);
    EXPECT_EQ(get32(save(), 40 + 4), 12345) << "no decode value written when the device offers none";
}

TEST_F(DigitalChannelConfigTest, DeletingCompactsTheSlotsAndKeepsTheSingleLinkOnItsDevice)
{
    struct Case
    {
        int mode, connected, deleted, connectedAfter;
    };
    // The connected number counts from one, the deleted row from zero. Deleting row 1 moves device
    // 3 up to 2, deleting the connected device itself gives 0, and deleting a later row leaves the
    // number alone. Multiple link shifts the number too: 3 becomes 2 when row 0 goes.
    const Case cases[] = {{0, 3, 1, 2}, {0, 2, 1, 0}, {0, 1, 2, 1}, {1, 3, 0, 2}};
    for (const Case &k : cases) {
        QByteArray r = record(4, 4);
        put32(r, item(1) + 4, k.mode);
        put32(r, item(1) + 12, k.connected);
        for (int i = 0; i < 3; ++i)
            putRemote(r, slot(1, i), {QStringLiteral("127.0.0.%1").arg(20 + i)});
        // A slot without an address gets no row, but its bytes must still move from slot 31 to
        // slot 30, and slot 31 must be zeroed; the pattern makes that move visible.
        std::memset(r.data() + slot(1, 31), 0x5A, SlotSize); // the last slot, without an address
        r[int(slot(1, 31)) + 129] = 0;
        openWith(r, 5);
        page->onClickedRow(rows()->index(k.deleted, 1));
        buttonByText(page, "Delete")->click();
        QStringList numbers = {"1", "2", "3"};
        numbers.removeAt(k.deleted);
        EXPECT_EQ(column(0), numbers) << "the numbers stay until the channel is shown again";
        const QByteArray saved = save();
        QStringList addresses;
        for (int i = 0; i < 3; ++i)
            addresses << getText(saved, slot(1, i) + 129, 64);
        QStringList expected = {"127.0.0.20", "127.0.0.21", "127.0.0.22"};
        expected.removeAt(k.deleted);
        expected << QString();
        EXPECT_EQ(addresses, expected) << k.deleted;
        EXPECT_EQ(saved.mid(int(slot(1, 30)), int(SlotSize)), r.mid(int(slot(1, 31)), int(SlotSize)));
        EXPECT_EQ(saved.mid(int(slot(1, 31)), int(SlotSize)), QByteArray(int(SlotSize), '\0'));
        EXPECT_EQ(get32(saved, item(1) + 12), k.connectedAfter) << k.connected << " " << k.deleted;
        // A second delete without a new selection does nothing.
        buttonByText(page, "Delete")->click();
        EXPECT_EQ(rows()->rowCount(), 2);
    }
}

TEST_F(DigitalChannelConfigTest, AddingAndEditingGoThroughTheDialogAndCancelChangesNothing)
{
    setCapabilities();
    QByteArray r = record(4, 4);
    // Protocol 3 with port 9000: the dialog shows 34567 for this entry, so a cancel that wrote the
    // form back would be seen at offset 264.
    putRemote(r, slot(1, 0), {"127.0.0.20", 0, false, 3, 9000, "natcam"});
    openWith(r, 5);

    // Add: the dialog proposes the next name; OK appends the device.
    whenDialogReady([](CRemoteChannelDlg *dlg) {
        EXPECT_EQ(dlg->findChild<QLineEdit *>("lineEditCfgName")->text(), "chConfig2");
        dlg->findChild<QLineEdit *>("lineEditRemoteChannel")->setText("2");
        dlg->findChild<CMyIpAddrEdit *>("lineEditIPAddress")->setText("127.0.0.13");
        dlg->onbtnOK();
    });
    buttonByText(page, "Add")->click();
    ASSERT_EQ(rows()->rowCount(), 2);
    EXPECT_EQ(column(1), (QStringList{"natcam", "chConfig2"}));
    EXPECT_EQ(column(3), (QStringList{"127.0.0.20", "127.0.0.13"}));
    EXPECT_EQ(column(4), (QStringList{"1", "2"}));

    // Editing the NAT device and cancelling leaves its port as it was.
    whenDialogReady([](CRemoteChannelDlg *dlg) {
        EXPECT_EQ(dlg->findChild<QLineEdit *>("lineEditPortNum")->text(), "34567");
        dlg->onbtnCancel();
    });
    page->onDoubleClickedRow(rows()->index(0, 1));
    QByteArray saved = save();
    EXPECT_EQ(get32(saved, slot(1, 0) + 264), 9000);
    EXPECT_EQ(getText(saved, slot(1, 1) + 129, 64), "127.0.0.13");
    EXPECT_EQ(getText(saved, slot(1, 1) + 276, 64), "chConfig2");
    // Remote channels are shown from one and stored from zero: the typed 2 is saved as 1.
    EXPECT_EQ(get32(saved, slot(1, 1) + 268), 1);

    // Editing with OK rewrites the row and the whole slot.
    whenDialogReady([](CRemoteChannelDlg *dlg) {
        dlg->findChild<QLineEdit *>("lineEditCfgName")->setText("renamed");
        dlg->onbtnOK();
    });
    page->onDoubleClickedRow(rows()->index(1, 1));
    EXPECT_EQ(rows()->item(1, 1)->text(), "renamed");
    EXPECT_EQ(rows()->item(1, 0)->text(), "2");
    saved = save();
    EXPECT_EQ(getText(saved, slot(1, 1) + 276, 64), "renamed");
}

TEST_F(DigitalChannelConfigTest, AThirtyThirdDeviceIsRefused)
{
    setCapabilities();
    QByteArray r = record(4, 4);
    for (int i = 0; i < 32; ++i)
        putRemote(r, slot(1, i), {QStringLiteral("127.0.1.%1").arg(i + 1)});
    openWith(r, 5);
    ASSERT_EQ(rows()->rowCount(), 32);
    // Clearing the reads lets the check below prove that Add stopped before the dialog asked for
    // its capabilities.
    host().forget();
    buttonByText(page, "Add")->click();
    settle();
    EXPECT_FALSE(page->remoteDialog()->isVisible());
    EXPECT_TRUE(host().reads().isEmpty()) << "no dialog was prepared";
    EXPECT_EQ(rows()->rowCount(), 32);
}
