/*
 * Fills the snapshot page from the encode record and writes the user's choices back. readRecord
 * picks the entry to show, keeps its number in m_entry and builds three lists from it; writeRecord
 * later saves into that same entry, so a read must come before a write. Each list item carries the
 * value the record stores as its item data, which lets both directions work on values and not on
 * list positions.
 */
#include "CEncodeSnapShotConfig.h"

#include "ui_CEncodeSnapShotConfig.h"

#include "CConfigTarget.h"
#include "ConfigLog.h"
#include "EncodeConfigInfo.h"
#include "EncodeResolutionTable.h"

namespace {

constexpr int64_t Largest = 2073600; // 1080P
constexpr int NetworkCamera = 2;

// Gives 0 when nothing is selected, as with an empty list.
int dataOf(const QComboBox *box)
{
    return box->currentIndex() >= 0 ? box->currentData().toInt() : 0;
}

// Falls back to the position otherwise when the stored value is not among the items, so an
// unexpected value still leaves a choice selected. On an empty list nothing gets selected.
void selectData(QComboBox *box, int value, int otherwise)
{
    const int i = box->findData(value);
    box->setCurrentIndex(i >= 0 ? i : otherwise);
}

} // namespace

CEncodeSnapShotConfig::CEncodeSnapShotConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CEncodeSnapShotConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CEncodeSnapShotConfig"));
    initConfigBuffer(Type, &m_pConfig, EncodeConfigInfo::Length);
    ui->setupUi(this);
}

CEncodeSnapShotConfig::~CEncodeSnapShotConfig() = default;

// The sign of the item data tells the unit: negative is seconds per picture, positive is pictures
// per second. So "0.5" is stored as 2, "1" as 1 and "5" as -5.
void CEncodeSnapShotConfig::fillIntervals(bool networkCamera)
{
    QComboBox *box = ui->comboBoxInterval;
    box->clear();
    if (networkCamera) {
        for (int s = 5; s <= 120; ++s)
            box->addItem(QString::number(s), -s);
        for (int s = 300; s <= 3600; s += 300)
            box->addItem(QString::number(s), -s);
        return;
    }
    box->addItem(tr("0.5"), 2);
    box->addItem(tr("1"), 1);
    for (int s = 2; s <= 5; ++s)
        box->addItem(QString::number(s), -s);
}

void CEncodeSnapShotConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "Update Encode SnapShot Config";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    const int c = CConfigTarget::current().nChannel;
    const EncodeResolutionTable table(r.int32(EncodeConfigInfo::VideoStandard) != 0);

    uint32_t mask = 0;
    if (c >= 0 && c < EncodeConfigInfo::Channels)
        mask = uint32_t(r.int32(EncodeConfigInfo::SnapResolutionMask + 4 * size_t(c)));
    // A channel whose own mask is zero takes the mask shared by the record.
    if (mask == 0)
        mask = uint32_t(r.int32(EncodeConfigInfo::SnapResolutionMaskDefault));
    // Channels beyond the digital table have no snapshot block of their own
    // there and show (and save) channel 0's entry.
    const ConfigRecord block = EncodeConfigInfo::digitalEntry(r, c, c);
    m_entry = block.isValid() && block.uint8(EncodeConfigInfo::Snapshot + EncodeConfigInfo::VideoEnabled) == 1 ? c : 0;
    const ConfigRecord e = EncodeConfigInfo::ownEntry(r, m_entry);
    const int64_t bound = table.pixels(e.int32(EncodeConfigInfo::Main + EncodeConfigInfo::Resolution));

    ui->comboBoxResolution->clear();
    // Bit i of the mask allows table index i. With a main stream of 921600 pixels nothing above
    // that is listed; with one above 2073600, Largest is the limit. The index goes in as item data
    // because skipped sizes shift the positions.
    for (int i = 0; i < EncodeResolutionTable::Count; ++i)
        if (table.pixels(i) <= bound && table.pixels(i) <= Largest && ((mask >> i) & 1u))
            ui->comboBoxResolution->addItem(tr(EncodeResolutionTable::name(i)), i);
    selectData(ui->comboBoxResolution, e.int32(EncodeConfigInfo::Snapshot + EncodeConfigInfo::Resolution), 0);

    ui->comboBoxQuality->clear();
    // Quality is stored from 1 (Worst) to 6 (Best).
    int q = 1;
    for (const char *text : {"Worst", "Worse", "General", "Good", "Better", "Best"})
        ui->comboBoxQuality->addItem(tr(text), q++);
    selectData(ui->comboBoxQuality, e.int32(EncodeConfigInfo::Snapshot + EncodeConfigInfo::Quality), 0);

    fillIntervals(CConfigTarget::current().nDeviceType == NetworkCamera);
    selectData(ui->comboBoxInterval, e.int32(EncodeConfigInfo::Snapshot + EncodeConfigInfo::FramesPerSecond), 0);
}

bool CEncodeSnapShotConfig::writeRecord()
{
    // The entry shown is the one saved, so a channel showing channel 0's
    // settings never copies them over its own.
    ConfigRecord e = EncodeConfigInfo::ownEntry(record(), m_entry);
    e.setInt32(EncodeConfigInfo::Snapshot + EncodeConfigInfo::Resolution, dataOf(ui->comboBoxResolution));
    e.setInt32(EncodeConfigInfo::Snapshot + EncodeConfigInfo::Quality, dataOf(ui->comboBoxQuality));
    e.setInt32(EncodeConfigInfo::Snapshot + EncodeConfigInfo::FramesPerSecond, dataOf(ui->comboBoxInterval));
    return true;
}
