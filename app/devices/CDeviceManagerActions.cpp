// The device table's actions of the device manager page: remove, rename,
// the per-row dialogs and the status display.
#include "CDeviceManagerWidget.h"

#include "CAddGroupDlg.h"
#include "CDeviceEditDlg.h"
#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CModifyDeviceIP.h"
#include "CShowDimenCode.h"
#include "DeviceFormRules.h"
#include "DeviceInputCheck.h"
#include "FixedText.h"
#include "ResultText.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QToolButton>

namespace {

// Offsets of the device status block.
constexpr int ConnectionsOffset = 0;
// Each disk entry takes 12 bytes from offset 8 on, so entry 2 starts at 8 + 2 * 12 = 32, with its
// total at 36 and its free space at 40. One state byte per channel follows the last disk, and the
// version text closes the block.
constexpr int DisksOffset = 8;
constexpr int DiskEntrySize = 12; // present flag, 3 bytes of padding, total MB, free MB
constexpr int RecordStatesOffset = DisksOffset + CDeviceManagerWidget::DiskCount * DiskEntrySize;
constexpr int VersionOffset = RecordStatesOffset + CDeviceManagerWidget::RecordChannels;
constexpr int VersionSize = 64;
// Changing the number of disks or channels without adjusting StatusBlockSize stops the build here,
// before any read can use a wrong offset.
static_assert(VersionOffset + VersionSize == CDeviceManagerWidget::StatusBlockSize, "status block layout");
static_assert(ConnectionsOffset == 0, "connection count first");

} // namespace

void CDeviceManagerWidget::onAddManual()
{
    // The dialog is shared with onDeviceInfo, so the id has to be set before every run; otherwise
    // it would open on the device edited last.
    m_editDialog->setDeviceId(-1);
    runDialog(*m_editDialog);
}

void CDeviceManagerWidget::onDeviceInfo(int device)
{
    focusStep(device);
    m_editDialog->setDeviceId(device);
    runDialog(*m_editDialog);
}

void CDeviceManagerWidget::onShowDimenCode(int device)
{
    focusStep(device);
    Halvo_DeviceInfo record{};
    // A device that cannot be read or has no cloud id opens nothing and gets no message.
    if (CGlobalLogic::Instance()->getDeviceInfo(device, &record) <= 0 || record.CloudID[0] == '\0')
        return;
    m_dimenCodeDialog->setDeviceId(device);
    runDialog(*m_dimenCodeDialog);
}

void CDeviceManagerWidget::onModifyIP(int device)
{
    focusStep(device);
    Halvo_DeviceInfo record{};
    // A record left zeroed by this call passes the vendor test as vendor 0 and then stops at the
    // empty MAC.
    CGlobalLogic::Instance()->getDeviceInfo(device, &record);
    if (record.Vendor != 0 && record.Vendor != 8 && record.Vendor != 9 && record.Vendor != 10) {
        toast(tr("This device isn't support Modify IP!"));
        return;
    }
    if (record.MAC[0] == '\0') {
        toast(tr("Manually add device isn't support Modify IP!"));
        return;
    }
    // Created at the first use and then reused. The page is its parent, so Qt deletes it together
    // with the page.
    if (!m_modifyIpDialog) {
        m_modifyIpDialog = new CModifyDeviceIP(this);
        centreDialog(m_modifyIpDialog);
    }
    // Any result below 1 means the dialog is not run for this device.
    if (m_modifyIpDialog->setDevice(FixedText::read(record.CloudID), FixedText::read(record.MAC)) < 1) {
        m_modifyIpDialog->hide();
        return;
    }
    runDialog(*m_modifyIpDialog);
}

void CDeviceManagerWidget::onAddGroup()
{
    // Lives on the stack without a parent, so runDialog must not return before the dialog is done.
    CAddGroupDlg dialog(nullptr);
    runDialog(dialog);
}

void CDeviceManagerWidget::onRefreshDeviceStatusInfo(int device)
{
    focusStep(device);
    CModelManager *models = CModelManager::Instance();
    // The service is optional; without it a refresh request does nothing.
    if (models->services().getOemDeviceStatusInfo)
        models->services().getOemDeviceStatusInfo(device);
}

void CDeviceManagerWidget::onSelectAllExistDevices(int state)
{
    setAllChecked(deviceModel(), state);
}

void CDeviceManagerWidget::onRemoveDeviceGroupBtn(long device)
{
    // removeButton only ends the membership in the group; the widget itself is not deleted.
    if (QAbstractButton *edit = m_editGroup->button(int(device)))
        m_editGroup->removeButton(edit);
}

void CDeviceManagerWidget::onRemoveDevice()
{
    QStandardItemModel *model = deviceModel();
    if (!hasCheckedRow(model)) {
        toast(tr("Please select a device."));
        return;
    }
    // 0 stands for the first button, Yes; any other result leaves the devices alone.
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), tr("Are you sure to remove the devices?"),
                              tr("Yes"), tr("No"), QString(), 0, -1, false) != 0)
        return;

    // The return inside the callback ends the work for this row only. A device that could not be
    // removed keeps its edit button in the group.
    walkCheckedRows(model, [this](QStandardItem *first, int) {
        const int device = first->data(DeviceRole::Id).toInt();
        if (CGlobalLogic::Instance()->removeDevice(device) < 0) {
            toast(tr("remove device failed, please try again"));
            return;
        }
        onRemoveDeviceGroupBtn(device);
    });
    // Only the box: the rows that failed stay checked for another try.
    const QSignalBlocker quiet(m_deviceSelectAll);
    m_deviceSelectAll->setChecked(false);
}

// Puts a name back after a refused rename, both in the role data of the first column and in the
// visible cell. Rows are matched by device id, so it does not depend on the row number the editor
// was opened with.
void CDeviceManagerWidget::restoreName(int device, const QString &name)
{
    QStandardItemModel *model = deviceModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStandardItem *first = model->item(row, 0);
        if (!first || first->data(DeviceRole::Id).toInt() != device)
            continue;
        first->setData(name, DeviceRole::role(9));
        if (QStandardItem *cell = model->item(row, 1)) {
            cell->setData(name, Qt::EditRole);
            cell->setTextAlignment(Qt::AlignCenter);
        }
    }
}

void CDeviceManagerWidget::onCloseEditDeviceName(QWidget *editor, QAbstractItemDelegate::EndEditHint)
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return;
    const QString name = line->text();
    bool rowOk = false;
    // The editor carries its row number in the placeholder text. Text that is no number, or a row
    // the model does not have, leaves first null and ends the handler.
    const int row = line->placeholderText().toInt(&rowOk);
    const QStandardItem *first = rowOk ? deviceModel()->item(row, 0) : nullptr;
    if (!first)
        return;
    const int device = first->data(DeviceRole::Id).toInt();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    Halvo_DeviceInfo record{};
    // The whole record is read because editDevice takes all of it; only the name is changed below.
    if (facade->getDeviceInfo(device, &record) <= 0)
        return;
    const QString oldName = FixedText::read(record.Name);

    if (name.isEmpty() || DeviceInputCheck::hasForbiddenCharacter(name)) {
        toast(name.isEmpty() ? tr("Device name can't be Empty")
                             : tr("Device name can't contains ") + DeviceFormRules::forbiddenNameCharacters());
        restoreName(device, oldName);
        return;
    }
    // An unchanged name needs no call to the library.
    if (name == oldName)
        return;
    FixedText::write(record.Name, name);
    const int result = facade->editDevice(device, &record);
    if (result >= 0)
        return;
    // Translates the library's result into a code for ResultText: -1 becomes -12, -2 stays -2, and
    // any other failure, say -5, becomes 0.
    toast(ResultText::general(result == -1 ? -12 : result == -2 ? -2 : 0));
    restoreName(device, oldName);
}

void CDeviceManagerWidget::onUpdateOemDeviceStatusInfo(long device)
{
    Halvo_DeviceInfo record{};
    if (CGlobalLogic::Instance()->getDeviceInfo(int(device), &record) < 1)
        return;
    QByteArray block = hooks().statusBlock ? hooks().statusBlock(record) : QByteArray();
    // An offline device's block reads as cleared, as the device list shows it.
    if (CModelManager::Instance()->isStatusCleared(device))
        block.clear();
    // The block gets its exact size either way: a short one is padded with zeros and a long one is
    // cut, so the offsets above are within it.
    block.resize(StatusBlockSize, '\0'); // a device without a block has no version text
    // Taken after the resize, which may move the data.
    const char *b = block.constData();
    // An empty version text serves as the sign that there is no status, and disables both buttons
    // below.
    const QString version = RecordField::getText(b, StatusBlockSize, VersionOffset, VersionSize);

    if (auto *disk = qobject_cast<QToolButton *>(m_diskGroup->button(int(device)))) {
        if (version.isEmpty()) {
            disk->setEnabled(false);
            disk->setToolTip(tr("Disk status unkown"));
        } else {
            quint64 total = 0, remain = 0;
            for (int i = 0; i < DiskCount; ++i) {
                const size_t entry = size_t(DisksOffset + i * DiskEntrySize);
                // A present flag of 0 marks an empty slot, which must not count in the sums.
                if (RecordField::getUInt8(b, StatusBlockSize, entry) == 0)
                    continue;
                // The cast to unsigned keeps a size with the top bit set from being added as a
                // negative number, and the 64-bit sum has room for all disks. Disks of 1000 and
                // 2000 MB with 300 and 500 MB free show 3000MB and 800MB.
                total += uint32_t(RecordField::getInt32(b, StatusBlockSize, entry + 4));
                remain += uint32_t(RecordField::getInt32(b, StatusBlockSize, entry + 8));
            }
            disk->setEnabled(true);
            disk->setToolTip(QStringLiteral("%1:%2MB\n%3:%4MB")
                                 .arg(tr("Total Space"))
                                 .arg(total)
                                 .arg(tr("Remain Space"))
                                 .arg(remain));
        }
    }
    if (auto *recordButton = qobject_cast<QToolButton *>(m_recordGroup->button(int(device)))) {
        if (version.isEmpty()) {
            recordButton->setEnabled(false);
            recordButton->setToolTip(tr("Record status unkown"));
        } else {
            // Added in 64 bits so that two large counts cannot overflow, then limited to the
            // number of state bytes, as reading on would run into the version text. 4 analog and 2
            // digital channels give 6 lines.
            const int channels =
                int(qBound<qint64>(0, qint64(record.AnalogChan) + record.DigitalChan, qint64(RecordChannels)));
            QString tip;
            for (int n = 1; n <= channels; ++n) {
                // Read as a signed byte: 1 to 127 means recording, while 0 and a value such as
                // 0xFF, which becomes -1, do not.
                const auto state =
                    int8_t(RecordField::getUInt8(b, StatusBlockSize, size_t(RecordStatesOffset + n - 1)));
                // Channels are numbered from 1 but stored from 0. The line break is left out after
                // the last one, so the tip has no empty line at its end.
                tip += QStringLiteral("%1%2:%3%4")
                           .arg(tr("Channel"))
                           .arg(n)
                           .arg(state > 0 ? tr("Recording") : tr("unRecord"))
                           .arg(n < channels ? QStringLiteral("\n") : QString());
            }
            recordButton->setEnabled(true);
            recordButton->setToolTip(tip);
        }
    }
}
