// The timed snapshot upload page on the fake host: the time point table
// (its checks at Add, its order, what a save writes), the intervals and
// their minimum, the mode, "Breviary", and the channel's block alone.
#include "CSnapScheduleConfig.h"
#include "ConfigPageHarness.h"
#include "FancyMessageBox.h"
#include "RecordBytes.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>

#include <cstring>

namespace {

// Layout behind these sizes: a block is a 20-byte head plus 256 points of 36 bytes, 9236 in all.
// 64 blocks take 591104 bytes, and 8 more bytes follow them.
constexpr int Function = 52;
constexpr int Type = 252;
constexpr int Length = 591112;
constexpr int Block = 9236;

// Point k (0 to 255) of a channel's block, behind its 20-byte head. Channel 1, point 2 starts at
// 9236 + 20 + 72 = 9328.
size_t pointAt(int channel, int k)
{
    return size_t(channel) * Block + 20 + 36 * size_t(k);
}

class SnapScheduleConfigTest : public confharness::ConfigPageHarness
{
protected:
    // Byte 176 of the ability record decides whether "Breviary" is offered. The same ability is
    // stored for the device row and for the channel, so either lookup gives one answer. All
    // records must be set before the page opens, and a page still visible is closed first so that
    // it loads afresh.
    CSnapScheduleConfig *openWith(const QByteArray &r, int channel = 1, bool breviary = false)
    {
        QByteArray ability(204, '\0');
        ability[176] = breviary ? 1 : 0;
        host().setRecord(1, -1, 0, ability);
        host().setRecord(1, channel, 0, ability);
        host().setRecord(1, channel, Type, r);
        if (QWidget *shown = window().page(Function); shown && shown->isVisible())
            emit static_cast<CConfigPageBase *>(shown)->returnToMainPanel();
        bind(1, channel);
        page = qobject_cast<CSnapScheduleConfig *>(open(Function));
        return page;
    }
    QStandardItemModel *model()
    {
        return static_cast<QStandardItemModel *>(page->findChild<QTableView *>("tableView")->model());
    }
    // Joins the running number of column 0 with the time of column 1, so one comparison checks
    // both order and numbering.
    QStringList times()
    {
        QStringList out;
        for (int r = 0; r < model()->rowCount(); ++r)
            out << model()->item(r, 0)->text() + " " + model()->item(r, 1)->text();
        return out;
    }
    void add(const QTime &t)
    {
        page->findChild<QTimeEdit *>("timeEdit")->setTime(t);
        page->onAddClicked();
    }
    // Forgets earlier writes first, so the result comes from this save alone; it is empty if the
    // page wrote nothing of this type.
    QByteArray save()
    {
        host().forget();
        page->onSaveConfig();
        settle();
        QByteArray saved;
        for (const auto &w : host().writes())
            if (w.type == Type)
                saved = w.record;
        return saved;
    }

    CSnapScheduleConfig *page = nullptr;
};

TEST_F(SnapScheduleConfigTest, KeepsTheBytesItDoesNotOwnAndSavesOnlyAfterAGoodRead)
{
    confharness::PageCase c = confharness::PageCase::forFunction(Function, Type, Length);
    c.channel = 2;
    // The block of the channel; "Breviary" is hidden without the ability.
    c.ownedFields = [](int ch) { return confharness::Fields{{size_t(ch) * Block, Block}}; };
    for (uint32_t seed : {4u, 8u})
        EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
    EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
    EXPECT_TRUE(checkIgnoresForeignAnswers(c));
}

TEST_F(SnapScheduleConfigTest, AddRefusesDuplicatesAndTimesCloserThanFiveSeconds)
{
    // Each case starts from a single point at 10:00:00. A gap of exactly 5 seconds is still
    // refused, on either side, and 6 seconds is accepted. The same time again is refused without a
    // message, so the marker toast stays.
    const struct
    {
        QTime time;
        const char *toast; // "-": none
        bool added;
    } cases[] = {
        {QTime(10, 0, 5), "The time interval cannot be less than 5s", false},
        {QTime(9, 59, 55), "The time interval cannot be less than 5s", false},
        {QTime(10, 0, 1), "The time interval cannot be less than 5s", false},
        {QTime(10, 0, 0), "-", false},
        {QTime(10, 0, 6), "-", true},
        {QTime(9, 59, 54), "-", true},
        {QTime(0, 0, 2), "-", true},
    };
    QByteArray r(Length, '\0');
    put32(r, 1 * Block, 1);
    put32(r, 1 * Block + 4, 1);
    put32(r, pointAt(1, 0) + 16, 10);
    for (const auto &k : cases) {
        SCOPED_TRACE(k.time.toString().toStdString());
        // Reopened for each case, because an accepted time would otherwise stay in the table and
        // affect the next one.
        openWith(r);
        FancyMessageBox::showMessage("-");
        add(k.time);
        EXPECT_EQ(lastToast(), k.toast);
        EXPECT_EQ(model()->rowCount(), k.added ? 2 : 1);
    }
    // The 257th point.
    put32(r, 1 * Block + 4, 256);
    // Fills the table with points one minute apart, from 00:00 to 04:15; k = 100 gives 01:40. They
    // are far enough from each other and from 20:00 that only the limit can refuse the next Add.
    for (int k = 0; k < 256; ++k)
        put32(r, pointAt(1, k) + 24, 0), put32(r, pointAt(1, k) + 16, k / 60), put32(r, pointAt(1, k) + 20, k % 60);
    openWith(r);
    // Without all 256 points loaded, the refusal below would prove nothing about the limit.
    ASSERT_EQ(model()->rowCount(), 256);
    add(QTime(20, 0, 0));
    EXPECT_EQ(lastToast(), "The number of time configurations cannot be more than 256");
    EXPECT_EQ(model()->rowCount(), 256);
}

TEST_F(SnapScheduleConfigTest, PointsAreListedAndSavedInTimeOrderWithTheirDestinations)
{
    QByteArray r(Length, '\0');
    put32(r, 1 * Block, 1);
    put32(r, pointAt(1, 0) + 4, 77); // written 0 by a save
    openWith(r);
    // Add takes the destination boxes as they are at that moment, so each point keeps its own set:
    // 15:00 e-mail, 08:30 FTP, the last two FTP and storage. The times are added out of order on
    // purpose.
    page->findChild<QCheckBox *>("checkBoxUpEmail")->setChecked(true);
    add(QTime(15, 0, 0));
    page->findChild<QCheckBox *>("checkBoxUpEmail")->setChecked(false);
    page->findChild<QCheckBox *>("checkBoxUpFtp")->setChecked(true);
    add(QTime(8, 30, 0));
    page->findChild<QCheckBox *>("checkBoxUpStorage")->setChecked(true);
    add(QTime(23, 59, 59));
    add(QTime(12, 0, 0));
    EXPECT_EQ(times(), QStringList({"1 08:30:00", "2 12:00:00", "3 15:00:00", "4 23:59:59"}));
    // Delete goes by the check boxes in column 0. The rows behind the removed one move up and are
    // renumbered.
    model()->item(1, 0)->setCheckState(Qt::Checked); // 12:00:00
    page->onDeleteClicked();
    EXPECT_EQ(times(), QStringList({"1 08:30:00", "2 15:00:00", "3 23:59:59"}));

    const QByteArray saved = save();
    ASSERT_EQ(saved.size(), Length);
    EXPECT_EQ(get32(saved, 1 * Block + 4), 3);
    const struct
    {
        int h, m, s;
        char ftp, email, storage;
    } expected[] = {{8, 30, 0, 1, 0, 0}, {15, 0, 0, 0, 1, 0}, {23, 59, 59, 1, 0, 1}};
    // The expected entry starts as 36 zero bytes, so this also proves that the 77 stored in point
    // 0 is gone. Hour, minute and second are words at 16, 20 and 24; the destinations are single
    // bytes at 32, 33 and 34.
    for (int k = 0; k < 3; ++k) {
        QByteArray e(36, '\0');
        put32(e, 16, expected[k].h);
        put32(e, 20, expected[k].m);
        put32(e, 24, expected[k].s);
        e[32] = expected[k].ftp;
        e[33] = expected[k].email;
        e[34] = expected[k].storage;
        EXPECT_EQ(saved.mid(int(pointAt(1, k)), 36).toHex(), e.toHex()) << k;
    }
    // The 253 entries behind the three saved points must be cleared too.
    EXPECT_EQ(saved.mid(int(pointAt(1, 3)), 36 * 253), QByteArray(36 * 253, '\0'));
}

TEST_F(SnapScheduleConfigTest, IntervalsTheModeAndBreviary)
{
    // Device 1 has 4 analog and 4 digital channels: 32 seconds at least.
    QByteArray r(Length, '\0');
    put32(r, 1 * Block, 7);         // a mode of its own
    put32(r, 1 * Block + 12, 10);   // e-mail below the minimum
    put32(r, 1 * Block + 8, 90000); // FTP above the maximum
    put32(r, 1 * Block + 16, 500);  // storage above 99
    // The first byte behind the 64 channel blocks holds "Breviary"; it belongs to no channel.
    r[591104] = 1;
    openWith(r);
    // Mode 7 matches no button, so the page shows Close. The save below must still return 7, since
    // no mode button was clicked.
    EXPECT_TRUE(page->findChild<QRadioButton *>("radioButtonClose")->isChecked());
    EXPECT_EQ(page->findChild<QSpinBox *>("lineEditEmail")->value(), 32);
    EXPECT_EQ(page->findChild<QSpinBox *>("lineEditFtp")->value(), 86400);
    EXPECT_EQ(page->findChild<QSpinBox *>("lineEditStorage")->value(), 99);
    EXPECT_FALSE(page->findChild<QCheckBox *>("checkBoxBreviary")->isVisibleTo(page));
    // Unticking disables the number but must not leave it in the record: 86400 is shown, yet 0 is
    // saved.
    page->findChild<QCheckBox *>("checkBoxInFtp")->setChecked(false);
    EXPECT_FALSE(page->findChild<QSpinBox *>("lineEditFtp")->isEnabled());
    QByteArray saved = save();
    ASSERT_EQ(saved.size(), Length);
    EXPECT_EQ(get32(saved, 1 * Block), 7) << "an unknown mode goes back as read";
    EXPECT_EQ(get32(saved, 1 * Block + 12), 32);
    EXPECT_EQ(get32(saved, 1 * Block + 8), 0) << "an unchecked interval saves 0";
    EXPECT_EQ(get32(saved, 1 * Block + 16), 99);
    EXPECT_EQ(saved.at(591104), 1) << "a hidden Breviary goes back as read";

    // Same record, now with the ability, so the box is shown and its change from 1 to 0 must be
    // saved. Clicking Interval replaces the unknown mode by 0.
    openWith(r, 1, true);
    auto *breviary = page->findChild<QCheckBox *>("checkBoxBreviary");
    EXPECT_TRUE(breviary->isVisibleTo(page));
    EXPECT_TRUE(breviary->isChecked());
    breviary->setChecked(false);
    page->findChild<QRadioButton *>("radioButtonInterval")->click();
    EXPECT_TRUE(page->findChild<QWidget *>("IntervalFrame")->isEnabled());
    EXPECT_FALSE(page->findChild<QWidget *>("UploadFrame")->isEnabled());
    saved = save();
    ASSERT_EQ(saved.size(), Length);
    EXPECT_EQ(saved.at(591104), 0);
    EXPECT_EQ(get32(saved, 1 * Block), 0);
}

TEST_F(SnapScheduleConfigTest, TheDeviceRowHasNoChannelBlockToWrite)
{
    // Channel -1 has no block. The mode and count here lie in block 0, which is channel 0's, so
    // the page must neither list its three points nor write it back.
    QByteArray r(Length, '\0');
    put32(r, 0, 1);
    put32(r, 4, 3);
    openWith(r, -1);
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_TRUE(save().isEmpty());
}

} // namespace
