/*
 * Shows a two-byte storage record as two check boxes and writes it back on Save. setLogStorage
 * must run first, since it fills the boxes and sets the device that onSave writes to; until then
 * m_device is -1. The flash box can be used only while the memory box is checked.
 */
#include "CLogStorage.h"

#include "CGlobalLogic.h"
#include "FancyMessageBox.h"
#include "ui_CLogStorage.h"

namespace {

// The bit of the device-configuration right in a user's rights.
constexpr int DeviceConfigRight = 3;

} // namespace

CLogStorage::CLogStorage(QWidget *parent) : CBoxDialog(parent), m_ui(std::make_unique<Ui::CLogStorage>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("BoxDialog_LogStorageDlg"));
    setFixedSize(340, 200);
    for (QWidget *button : {m_ui->toolButtonSave, m_ui->toolButtonCancel})
        button->setObjectName(QStringLiteral("CommonToolButton"));
    connect(m_ui->toolButtonSave, &QToolButton::clicked, this, &CLogStorage::onSave);
    connect(m_ui->toolButtonCancel, &QToolButton::clicked, this, &CLogStorage::close);
    connect(m_ui->checkBoxMemory, &QCheckBox::clicked, this, &CLogStorage::onCheckBoxMemoryClicked);
}

// Defaulted here because the unique_ptr needs the complete Ui::CLogStorage, which the header only
// declares.
CLogStorage::~CLogStorage() = default;

QCheckBox *CLogStorage::memoryBox() const
{
    return m_ui->checkBoxMemory;
}

QCheckBox *CLogStorage::flashBox() const
{
    return m_ui->checkBoxFlash;
}

// Takes at least two readable bytes. The clicked signal does not fire for setChecked, so the flash
// box is enabled or disabled here directly.
void CLogStorage::setLogStorage(int device, const unsigned char *record)
{
    const bool memory = record[0] != 0;
    m_ui->checkBoxMemory->setChecked(memory);
    m_ui->checkBoxFlash->setEnabled(memory);
    m_ui->checkBoxFlash->setChecked(record[1] != 0);
    m_device = device;
}

void CLogStorage::onCheckBoxMemoryClicked()
{
    if (m_ui->checkBoxMemory->isChecked()) {
        m_ui->checkBoxFlash->setEnabled(true);
        return;
    }
    m_ui->checkBoxFlash->setEnabled(false);
    m_ui->checkBoxFlash->setChecked(false);
}

// Closes with accept even when the right is lacking, so an accepted result does not prove a write.
void CLogStorage::onSave()
{
    m_record = {};
    m_record[0] = m_ui->checkBoxMemory->isChecked() ? 1 : 0;
    m_record[1] = m_ui->checkBoxFlash->isChecked() ? 1 : 0;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // The right is asked at the moment of the write: it may have been taken
    // away since the page opened.
    if (facade->getUserPower(DeviceConfigRight) <= 0)
        FancyMessageBox::showMessage(tr("No Power!"));
    else
        facade->setDeviceConfig(m_device, -1, RecordType, m_record.data(), RecordSize);
    accept();
}
