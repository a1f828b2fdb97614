#include "CNetKeyBoardConfig.h"

#include "ui_CNetKeyBoardConfig.h"

#include "ConfigLog.h"
#include "DeviceText.h"

namespace {

enum Offset : size_t
{
    Enable = 0,
    TransferPro = 1,
    TransferProWidth = 7,
    Port = 8,
    Protocol = 12,
    ProtocolWidth = 32,
    Address = 44,
    TransferProNum = 48,
    ProtocolNum = 1076,
    NameWidth = 32,
};

constexpr ConfigTable TransferProList{52, NameWidth, 32};
constexpr ConfigTable ProtocolList{1080, NameWidth, 32};

// The names the device offers, then the stored one made current by exact
// text; no current item when it is not offered.
void loadNames(const ConfigRecord &r, size_t countOffset, const ConfigTable &list, const QString &chosen,
               QComboBox *combo)
{
    combo->clear();
    const int n = r.count(countOffset, list.room);
    for (int i = 0; i < n; ++i)
        combo->addItem(DeviceText::read(r.entry(list, i), 0, NameWidth));
    combo->setCurrentIndex(combo->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

CNetKeyBoardConfig::CNetKeyBoardConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetKeyBoardConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetKeyBoardConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    connect(ui->checkBox, &QCheckBox::stateChanged, this, &CNetKeyBoardConfig::onStateChanged);
}

CNetKeyBoardConfig::~CNetKeyBoardConfig() = default;

void CNetKeyBoardConfig::onStateChanged(int state)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->comboBoxTransferPro), static_cast<QWidget *>(ui->lineEditHostPort),
                       static_cast<QWidget *>(ui->comboBoxProtocol), static_cast<QWidget *>(ui->lineEditAddress)})
        w->setEnabled(state == Qt::Checked);
}

void CNetKeyBoardConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "update NetKeyBoardConfig";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    // Only a change of the box's state re-applies its rule.
    ui->checkBox->setChecked(r.uint8(Enable) != 0);
    ui->lineEditHostPort->setText(QString::number(r.int32(Port)));
    ui->lineEditAddress->setText(QString::number(r.int32(Address)));
    loadNames(r, TransferProNum, TransferProList, DeviceText::read(r, TransferPro, TransferProWidth),
              ui->comboBoxTransferPro);
    loadNames(r, ProtocolNum, ProtocolList, DeviceText::read(r, Protocol, ProtocolWidth), ui->comboBoxProtocol);
}

bool CNetKeyBoardConfig::writeRecord()
{
    ConfigRecord r = record();
    r.setUInt8(Enable, ui->checkBox->isChecked() ? 1 : 0);
    r.setInt32(Port, ui->lineEditHostPort->text().toInt());
    r.setInt32(Address, ui->lineEditAddress->text().toInt());
    // A name that fills its field has no NUL, as the load reads it; a longer
    // one is cut at a character boundary, so nothing reaches Port or Address
    // behind the fields. No current item gives the empty text.
    DeviceText::write(r, TransferPro, TransferProWidth, ui->comboBoxTransferPro->currentText(), DeviceText::FullWidth);
    DeviceText::write(r, Protocol, ProtocolWidth, ui->comboBoxProtocol->currentText(), DeviceText::FullWidth);
    return true;
}
