/*
 * Edits the wireless record and lets the user pick a network from a search. onbtnSearch emits the
 * request, ongetSeviceWifiDevices copies the answer into m_list and fills the table, and
 * onClickedRow remembers the row in m_chosen. writeRecord first stores the controls, then lets a
 * chosen entry overwrite the network fields. Entries are therefore read from m_list long after the
 * answer arrived, and table rows must keep the order of the list.
 */
#include "CNetWifiConfig.h"

#include "ui_CNetWifiConfig.h"

#include "ConfigLog.h"
#include "DeviceText.h"
#include "FancyMessageBox.h"
#include "NetAddress.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>

#include <cstring>

namespace {

// Byte positions, with the Width names giving sizes. Three 32-byte texts follow one another from
// 212, so 276 + 32 = 308 is KeyType, and the key's 128 bytes from 312 end at Ip, 440.
enum Offset : size_t
{
    DhcpOffered = 0,
    DhcpOn = 67,
    Enable = 168,
    Ssid = 169,
    SsidWidth = 36,
    ResetWord = 208,
    NetworkType = 212,
    Encryption = 244,
    Authentication = 276,
    TypeWidth = 32,
    KeyType = 308,
    Key = 312,
    KeyWidth = 128,
    Ip = 440,
    Mask = 444,
    Gateway = 448,
};

constexpr size_t ListCount = 0;
// Entries start after the four-byte count and are 140 bytes apart; with 32 of them the list takes
// 4 + 32 * 140 = 4484 bytes, which is ListLength.
constexpr ConfigTable Entries{4, 140, CNetWifiConfig::ListRoom};

// Positions counted from the start of one entry, not of the list. The last text ends at 108 + 32 =
// 140, the entry size.
enum EntryOffset : size_t
{
    EntrySsid = 0,
    EntrySignal = 36,
    EntryNetworkType = 44,
    EntryEncryption = 76,
    EntryAuthentication = 108,
};

// Indexed by signal level 0 to 5. The texts are only marked for translation here; tr() translates
// them when a row is built.
const char *const Signals[] = {
    QT_TRANSLATE_NOOP("CNetWifiConfig", "NoSignal"), QT_TRANSLATE_NOOP("CNetWifiConfig", "VeryLow"),
    QT_TRANSLATE_NOOP("CNetWifiConfig", "Low"),      QT_TRANSLATE_NOOP("CNetWifiConfig", "Good"),
    QT_TRANSLATE_NOOP("CNetWifiConfig", "VeryGood"), QT_TRANSLATE_NOOP("CNetWifiConfig", "Excellent"),
};

// The match is exact and case sensitive; any other text, the empty one included, counts as not WEP
// and hides the key type.
bool isWep(const QString &encryption)
{
    return encryption == QLatin1String("WEP");
}

QString dotted(uint32_t hostOrder)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(hostOrder >> 24)
        .arg((hostOrder >> 16) & 0xFF)
        .arg((hostOrder >> 8) & 0xFF)
        .arg(hostOrder & 0xFF);
}

} // namespace

CNetWifiConfig::CNetWifiConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetWifiConfig>()), m_list(size_t(ListLength), '\0')
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetWifiConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({tr("SSID"), tr("AuthMode"), tr("Signal")});
    QTableView *table = ui->tableViewAPList;
    table->setModel(m_model);
    for (int c = 0; c < 3; ++c)
        table->setColumnWidth(c, 150);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    ui->comboBoxKeyType->addItems({tr("Hex"), tr("ASCII")});
    ui->toolButtonSearch->setObjectName(QStringLiteral("NormalFunctionToolButton"));
    ui->lineEditSSID->setEnabled(false);
    ui->comboBoxKeyType->hide();
    ui->comboBoxEncrypType->hide();
    // Connected after the lists are filled: adding items to the empty key type combo selects index
    // 0, and the slot would then move m_lastKeyType away from its initial 1.
    connect(ui->checkBoxEnableWifi, &QCheckBox::stateChanged, this, &CNetWifiConfig::onstateChangedWifi);
    connect(ui->checkBoxEnableNetDHCP, &QCheckBox::stateChanged, this, &CNetWifiConfig::onstateChangedDHCP);
    connect(ui->comboBoxKeyType, &QComboBox::currentIndexChanged, this, &CNetWifiConfig::onIndexChangedKeyType);
    connect(ui->toolButtonSearch, &QToolButton::clicked, this, &CNetWifiConfig::onbtnSearch);
    connect(table, &QTableView::clicked, this, &CNetWifiConfig::onClickedRow);
}

CNetWifiConfig::~CNetWifiConfig() = default;

void CNetWifiConfig::setAddressesEditable(bool on)
{
    ui->lineEditIPAddress->setEditEnabled(on);
    ui->lineEditNetMask->setEditEnabled(on);
    ui->lineEditDefaultGateWay->setEditEnabled(on);
}

void CNetWifiConfig::setKeyTypeShown(bool shown)
{
    ui->comboBoxKeyType->setVisible(shown);
    ui->labelKeyType->setVisible(shown);
}

// The address edits need wireless on and DHCP off together; the key and the two combos follow the
// wireless box alone.
void CNetWifiConfig::onstateChangedWifi(int state)
{
    const bool on = state > 0;
    setAddressesEditable(on && !ui->checkBoxEnableNetDHCP->isChecked());
    for (QWidget *w : {static_cast<QWidget *>(ui->lineEditPPPoEPassWord),
                       static_cast<QWidget *>(ui->comboBoxEncrypType), static_cast<QWidget *>(ui->comboBoxKeyType)})
        w->setEnabled(on);
}

void CNetWifiConfig::onstateChangedDHCP(int state)
{
    setAddressesEditable(ui->checkBoxEnableWifi->isChecked() && state == 0);
}

// A key typed as hex does not fit the ASCII setting or the reverse, so a real change of type
// empties the key edit. The remembered index prevents a repeated selection from wiping it, and -1,
// no selection, is ignored.
void CNetWifiConfig::onIndexChangedKeyType(int index)
{
    if (index == -1 || index == m_lastKeyType)
        return;
    ui->lineEditPPPoEPassWord->clear();
    m_lastKeyType = ui->comboBoxKeyType->currentIndex();
}

void CNetWifiConfig::onbtnSearch()
{
    // Raised before the signal, because a directly connected receiver may answer before emit
    // returns and the answer would otherwise be dropped.
    m_searching = true;
    emit emitSearchWifiDevices(m_list.data());
}

// Accepts one answer per search. pList must point to at least ListLength bytes, since that many
// are copied whatever count the answer carries.
void CNetWifiConfig::ongetSeviceWifiDevices(char *pList)
{
    // Only the answer of this page's own search, copied before anything is
    // read from it.
    if (!m_searching || !pList)
        return;
    m_searching = false;
    std::memcpy(m_list.data(), pList, m_list.size());
    m_model->removeRows(0, m_model->rowCount());
    const ConfigRecord list(m_list.data(), m_list.size());
    const int count = list.count(ListCount, ListRoom);
    for (int i = 0; i < count; ++i) {
        const ConfigRecord e = list.entry(Entries, i);
        const int level = e.int32(EntrySignal);
        // A level outside the table falls back to index 0, so both -1 and 7 appear as NoSignal.
        const QString signal = tr(Signals[level >= 0 && level <= 5 ? level : 0]);
        QList<QStandardItem *> row;
        for (const QString &text :
             {DeviceText::read(e, EntrySsid, SsidWidth), DeviceText::read(e, EntryAuthentication, TypeWidth), signal}) {
            auto *item = new QStandardItem(text);
            item->setTextAlignment(Qt::AlignCenter);
            row << item;
        }
        // Table row i is list entry i. onClickedRow uses the row number as the entry index, so
        // sorting or filtering the model would select the wrong network.
        m_model->insertRow(i, row);
        ui->tableViewAPList->setRowHeight(i, 20);
    }
}

void CNetWifiConfig::onClickedRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const ConfigRecord list(m_list.data(), m_list.size());
    // The row has to exist in the table and in the list. Otherwise the choice is dropped, and the
    // next save keeps the network fields already in the record.
    if (index.row() >= m_model->rowCount() || index.row() >= list.count(ListCount, ListRoom)) {
        m_chosen = -1;
        return;
    }
    m_chosen = index.row();
    const ConfigRecord e = list.entry(Entries, m_chosen);
    const QString encryption = DeviceText::read(e, EntryEncryption, TypeWidth);
    ui->comboBoxEncrypType->clear();
    ui->comboBoxEncrypType->addItem(encryption);
    ui->comboBoxEncrypType->setCurrentIndex(0);
    setKeyTypeShown(isWep(encryption));
    // When the combo stood at 1, this change runs onIndexChangedKeyType, which empties the key
    // entered for the previous network.
    if (isWep(encryption))
        ui->comboBoxKeyType->setCurrentIndex(0);
    ui->lineEditSSID->setText(DeviceText::read(e, EntrySsid, SsidWidth));
}

void CNetWifiConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "updateWIFIConfig";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    // Cleared first so that ticking it at the end is a change and runs onstateChangedDHCP, which
    // locks the address edits that setChildWidgetsEnabled may have opened.
    ui->checkBoxEnableNetDHCP->setChecked(false);
    // Locked again after the general enabling above: the name comes from the record or from a
    // clicked row.
    ui->lineEditSSID->setEnabled(false);
    ui->checkBoxEnableWifi->setChecked(r.uint8(Enable) != 0);
    ui->lineEditSSID->setText(DeviceText::read(r, Ssid, SsidWidth));
    NetAddress::show(ui->lineEditIPAddress, r, Ip);
    NetAddress::show(ui->lineEditNetMask, r, Mask);
    NetAddress::show(ui->lineEditDefaultGateWay, r, Gateway);
    const QString key = DeviceText::read(r, Key, KeyWidth);
    ui->lineEditPPPoEPassWord->setText(key);
    m_model->removeRows(0, m_model->rowCount());

    const QString encryption = DeviceText::read(r, Encryption, TypeWidth);
    ui->comboBoxEncrypType->clear();
    if (!encryption.isEmpty())
        ui->comboBoxEncrypType->addItem(encryption);
    if (!isWep(encryption)) {
        // The index and m_lastKeyType are set together because setCurrentIndex emits nothing when
        // the index is unchanged; the remembered value must match the combo either way.
        ui->comboBoxKeyType->setCurrentIndex(1);
        m_lastKeyType = 1;
        setKeyTypeShown(false);
    } else {
        const int keyType = r.int32(KeyType);
        ui->comboBoxKeyType->setCurrentIndex(keyType);
        m_lastKeyType = keyType;
        setKeyTypeShown(true);
    }
    ui->comboBoxEncrypType->setCurrentIndex(0);
    // Set a second time because the combo change above can clear it. Going from type 1 to a record
    // with type 0 runs onIndexChangedKeyType, and without this line the next save would store an
    // empty key.
    ui->lineEditPPPoEPassWord->setText(key);
    const bool dhcpOffered = r.uint8(DhcpOffered) != 0;
    ui->checkBoxEnableNetDHCP->setVisible(dhcpOffered);
    ui->checkBoxEnableNetDHCP->setChecked(r.uint8(DhcpOn) != 0);
}

bool CNetWifiConfig::writeRecord()
{
    ConfigRecord r = record();
    const bool on = ui->checkBoxEnableWifi->isChecked();
    r.setUInt8(Enable, on ? 1 : 0);
    DeviceText::write(r, Ssid, SsidWidth, ui->lineEditSSID->text(), DeviceText::FullWidth);
    // This is still the encryption that was read; a chosen entry replaces it only further down.
    const bool wep = isWep(DeviceText::read(r, Encryption, TypeWidth));
    // The condition covers the whole && chain: 0 is stored only for WEP with the first key type
    // and wireless on. WEP with wireless off gives 1.
    r.setInt32(KeyType, wep && ui->comboBoxKeyType->currentIndex() == 0 && on ? 0 : 1);
    DeviceText::write(r, Key, KeyWidth, ui->lineEditPPPoEPassWord->text());
    NetAddress::store(r, Ip, ui->lineEditIPAddress->text());
    NetAddress::store(r, Mask, ui->lineEditNetMask->text());
    NetAddress::store(r, Gateway, ui->lineEditDefaultGateWay->text());
    const uint32_t ip = NetAddress::hostOrder(r, Ip);
    const uint32_t mask = NetAddress::hostOrder(r, Mask);
    const uint32_t gateway = NetAddress::hostOrder(r, Gateway);
    qCDebug(lcConfig) << "Wifi IP:" << dotted(ip);
    qCDebug(lcConfig) << "Wifi Submask:" << dotted(mask);
    qCDebug(lcConfig) << "Wifi Gateway:" << dotted(gateway);
    // Host-order values again: the parts covered by the mask must be equal. The test precedes the
    // copying of a chosen entry, so a refusal leaves those fields alone.
    if ((ip & mask) != (gateway & mask)) {
        FancyMessageBox::showMessage(tr("SetGatewayFailed!"));
        return false;
    }
    const ConfigRecord list(m_list.data(), m_list.size());
    const ConfigRecord chosen = list.entry(Entries, m_chosen);
    // With no choice m_chosen is -1 and the entry is not valid, so the record's own network stays.
    // A valid entry replaces the SSID and KeyType stored above, and brings its encryption,
    // authentication and network type along as raw bytes.
    if (chosen.isValid()) {
        const bool chosenWep = isWep(DeviceText::read(chosen, EntryEncryption, TypeWidth));
        r.setInt32(KeyType, chosenWep ? ui->comboBoxKeyType->currentIndex() : 1);
        r.setBytes(Encryption, QByteArray(TypeWidth, '\0'));
        r.setBytes(Encryption, chosen.bytes(EntryEncryption, TypeWidth));
        r.setInt32(ResetWord, 0);
        r.setBytes(Authentication, chosen.bytes(EntryAuthentication, TypeWidth));
        r.setBytes(Ssid, chosen.bytes(EntrySsid, SsidWidth));
        r.setBytes(NetworkType, chosen.bytes(EntryNetworkType, TypeWidth));
    }
    // When DHCP is not offered its box is hidden, and the byte goes back as read.
    if (r.uint8(DhcpOffered) != 0)
        r.setUInt8(DhcpOn, ui->checkBoxEnableNetDHCP->isChecked() ? 1 : 0);
    return true;
}
