/*
 * Edits one remote device entry in its own 604-byte copy, m_entry. initRemoteDevice loads the copy
 * and asks for the capabilities record (type 64), whose answer fills the form and enables OK. A
 * search (type 65) fills the table from one of two list formats, and a clicked row is carried into
 * the form. The network dialog can send an address change (type 66) for the chosen device. Answers
 * are taken only while a matching request is outstanding, and the form reaches m_entry only in
 * onbtnOK.
 */
#include "CRemoteChannelDlg.h"

#include "ui_CRemoteChannelDlg.h"

#include "CDeviceConfigWidget.h"
#include "CMainIni.h"
#include "CRemoteNetSetDlg.h"
#include "ConfigRecord.h"
#include "DeviceText.h"
#include "FancyMessageBox.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace {

// The 604-byte record of one remote device.
constexpr size_t EntryUser = 1;
constexpr size_t EntryPassword = 65;
constexpr size_t EntryAddress = 129;
constexpr size_t EntryAddressRoom = 131; // the text may run up to offset 259
// Reading covers the whole 131-byte room, but onbtnOK passes this smaller width when it writes the
// address.
constexpr size_t EntryAddressStored = 64;
constexpr size_t EntryProtocol = 260;
constexpr size_t EntryPort = 264;
constexpr size_t EntryChannel = 268;
constexpr size_t EntryName = 276;
constexpr size_t EntryDeviceType = 340;
constexpr size_t EntryStream = 344;
constexpr size_t TextField = 64;

// The capabilities record.
constexpr size_t InfoModel = 0;
constexpr size_t InfoProtocolChoice = 64;
constexpr size_t InfoMac = 65;
constexpr size_t InfoNat = 66;
constexpr size_t InfoExtendedSearch = 67;
constexpr size_t InfoNetButton = 68;
constexpr size_t InfoNoStream = 69;
constexpr int InfoNvrAddress = 136;
constexpr int InfoNvrMask = 140;
constexpr int InfoNvrGateway = 144;

// The extended search list: a count, then 256 elements of 560 bytes.
constexpr int Elements = 256;
constexpr int ElementSize = 560;
constexpr int ElementAddress = 64;
constexpr int ElementServicePort = 240;
constexpr int ElementProtocolKind = 256;
constexpr int ElementMac = 269;
// The serial number follows the 32 MAC bytes (269 + 32 = 301) and is read up to the end of the
// element, 560 - 301 = 259 bytes.
constexpr int ElementSerial = 301;

// The older list: 500 device entries of 144 bytes.
constexpr int LegacyEntries = 500;
constexpr int NetCommonSize = 144;
constexpr int CommonAddress = 64;
constexpr int CommonServicePort = 80;
constexpr int CommonProtocolKind = 96;
// The MAC text is the last field: 109 + 35 = 144, the entry size.
constexpr int CommonMac = 109;

constexpr int ProtocolNat = 3;
constexpr int ProtocolMac = 2;
// The device type list has the indexes 0 to 2, so this value can come from a stored entry but
// cannot be chosen in the form.
constexpr int DeviceTypeLocked = 3;
// The modify record holds a 144-byte device entry from offset 8, and the address lies 64 bytes
// into that entry.
constexpr int ModifyDeviceAddress = 8 + 64;

// Takes a non-const array because data() detaches it from any array sharing its bytes, so a write
// through the pointer cannot change those others. The array must outlive the use of its pointer
// and must not be resized meanwhile.
ConfigRecord view(QByteArray &bytes)
{
    return ConfigRecord(bytes.data(), size_t(bytes.size()));
}

ConfigRecord view(const std::unique_ptr<char[]> &buffer, int size)
{
    return ConfigRecord(buffer.get(), size_t(size));
}

QString dottedAt(const ConfigRecord &r, size_t offset)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(r.uint8(offset))
        .arg(r.uint8(offset + 1))
        .arg(r.uint8(offset + 2))
        .arg(r.uint8(offset + 3));
}

// Matches anywhere in the model text and is case-sensitive. One hit reduces the protocol list to a
// single, fixed TCP item.
bool limitedModel(const QString &model)
{
    for (const char *release : {"R07", "R08", "R09", "R10"})
        if (model.contains(QLatin1String(release)))
            return true;
    return false;
}

} // namespace

CRemoteChannelDlg::CRemoteChannelDlg(QWidget *parent, int)
    : CBoxDialog(parent), ui(std::make_unique<Ui::CRemoteChannelDlg>()), m_entry(EntrySize, '\0'),
      m_storedDevice(NetCommonSize, '\0'), m_modifyRecord(ModifySize, '\0')
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("BoxDialog_CRemoteChannelDlg"));
    ui->setupUi(this);
    setWindowTitle(tr("Remote Channel Config"));
    resize(586, 687);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->geometry();
        // Needs the size set by resize above: on a 1920 x 1080 screen this gives (1920 - 586) / 2
        // = 667 and (1080 - 687) / 2 = 196.
        move((desk.width() - width()) / 2, (desk.height() - height()) / 2);
    }
    // The answer buffers are allocated once, zeroed by make_unique, and keep their place, because
    // requests hand out their addresses and the answers are read from them later.
    m_searchList = std::make_unique<char[]>(SearchListSize);
    m_legacyList = std::make_unique<char[]>(LegacyListSize);
    m_remoteInfo = std::make_unique<char[]>(RemoteInfoSize);

    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels(
        {tr("No."), tr("Device Name"), tr("MAC"), tr("IP Address"), tr("PortNum"), tr("SN")});
    QTableView *table = ui->tableViewDevice;
    table->setModel(m_model);
    const int widths[] = {50, 100, 130, 100, 100, 130};
    for (int c = 0; c < 6; ++c)
        table->setColumnWidth(c, widths[c]);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionsClickable(true);
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    // Owned by this dialog as its parent, so it is reused for each address change and keeps its
    // fields between them.
    m_netSet = new CRemoteNetSetDlg(this);
    ui->lineEditOtherAddress->hide();

    connect(table, &QTableView::clicked, this, &CRemoteChannelDlg::onClickedRow);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CRemoteChannelDlg::onbtnCancel);
    connect(ui->toolButtonOk, &QToolButton::clicked, this, &CRemoteChannelDlg::onbtnOK);
    connect(ui->toolButtonNetCommonConfig, &QToolButton::clicked, this, &CRemoteChannelDlg::onbtnSetNetConfig);
    connect(ui->toolButtonSearch, &QToolButton::clicked, this, &CRemoteChannelDlg::onbtnSearch);
    // The table is disabled from the start of a search until its answer, so no row can be clicked
    // while its list is being replaced.
    connect(this, &CRemoteChannelDlg::searchStateChanged, table, &QWidget::setDisabled);
    connect(ui->comboBoxProtocol, &QComboBox::currentIndexChanged, this, &CRemoteChannelDlg::onProtocolChanged);
    for (QToolButton *b : {ui->toolButtonOk, ui->toolButtonCancel, ui->toolButtonNetCommonConfig, ui->toolButtonSearch})
        b->setObjectName(QStringLiteral("NormalControlButton"));
}

CRemoteChannelDlg::~CRemoteChannelDlg() = default;

// Called before requests rather than once in the constructor, since the window may not exist yet
// at that time. UniqueConnection keeps repeated calls from delivering one signal twice.
void CRemoteChannelDlg::connectToWindow()
{
    CDeviceConfigWidget *window = CDeviceConfigWidget::instance();
    if (!window)
        return;
    connect(this, &CRemoteChannelDlg::getDeviceConfigFor, window, &CDeviceConfigWidget::onGetDeviceConfigFor,
            Qt::UniqueConnection);
    connect(this, &CRemoteChannelDlg::saveDeviceConfig, window, &CDeviceConfigWidget::onSaveDeviceConfig,
            Qt::UniqueConnection);
}

// A null entry means a new device, and index then serves to propose its name. Otherwise entry must
// point to at least EntrySize readable bytes, which are copied, so the caller's bytes are not
// touched by edits here.
void CRemoteChannelDlg::initRemoteDevice(const char *entry, int index, int, long lDeviceID, int nChannel)
{
    m_lDeviceID = lDeviceID;
    m_nChannel = nChannel;
    if (entry) {
        m_entry = QByteArray(entry, EntrySize);
        // A NAT entry opens on the configured default port; the page's
        // record keeps its own until the dialog is accepted.
        ConfigRecord r = view(m_entry);
        if (r.int32(EntryProtocol) == ProtocolNat)
            r.setInt32(EntryPort, CMainIni::getDefaultPort().toInt());
        // A negative index marks an existing entry and keeps the capabilities answer from
        // proposing a new name.
        m_newIndex = -1;
    } else {
        m_entry.fill('\0');
        ui->lineEditIPAddress->setText(QString());
        m_newIndex = index;
    }
    m_selectedRow = m_previousRow = -1;
    m_extendedSearch = false;
    // The form is the capabilities answer's to fill: until it came, OK
    // would store what an earlier opening left.
    ui->toolButtonOk->setEnabled(false);
    ui->toolButtonSearch->setEnabled(false);
    connectToWindow();
    // Set before the emit, because a directly connected receiver could deliver the answer inside
    // that call and it would be dropped.
    m_capabilitiesOutstanding = true;
    emit getDeviceConfigFor(-1, 64, m_remoteInfo.get(), RemoteInfoSize, -1);
}

void CRemoteChannelDlg::onUpdateDigRemoteChannelConfig(long, int, int) {}

// Rebuilds the form in two passes: defaults for a new device first, then the values of m_entry
// over them if it has an address. A failed answer returns before the outstanding flag is cleared,
// so OK stays disabled and a later good answer is still accepted.
void CRemoteChannelDlg::onUpdateDeviceCofnig(long lDeviceID, int, int nType, char *, int nResult)
{
    if (nType != 64 || lDeviceID != m_lDeviceID || !m_capabilitiesOutstanding || nResult <= 0)
        return;
    m_capabilitiesOutstanding = false;
    const ConfigRecord info = view(m_remoteInfo, RemoteInfoSize);
    const bool mac = info.uint8(InfoMac) != 0;
    const bool nat = info.uint8(InfoNat) != 0;
    const bool choice = info.uint8(InfoProtocolChoice) != 0;

    ui->comboBoxDevType->clear();
    ui->comboBoxDevType->addItems({tr("IPC"), tr("DVR"), tr("HVR")});
    // Blocked so that onProtocolChanged does not run on a half-filled list. The first item added
    // becomes current by itself, so setCurrentIndex(0) below emits nothing and the layout has to
    // be refreshed by the direct call.
    ui->comboBoxProtocol->blockSignals(true);
    ui->comboBoxProtocol->clear();
    if (limitedModel(DeviceText::read(info, InfoModel, TextField))) {
        ui->comboBoxProtocol->addItem(tr("TCP"), 0);
        ui->comboBoxProtocol->setEnabled(false);
    } else {
        ui->comboBoxProtocol->addItem(tr("NETIP"), 0);
        ui->comboBoxProtocol->addItem(tr("ONVIF"), 1);
        // The protocol value travels as item data because the position varies: without MAC, the
        // NAT item sits at index 2 but still carries the value 3.
        if (mac)
            ui->comboBoxProtocol->addItem(tr("MAC"), ProtocolMac);
        if (nat)
            ui->comboBoxProtocol->addItem(tr("NAT"), ProtocolNat);
        ui->comboBoxProtocol->setEnabled(choice || mac || nat);
    }
    ui->comboBoxProtocol->blockSignals(false);
    ui->comboBoxProtocol->setCurrentIndex(0);
    onProtocolChanged(0); // undoes a NAT layout an earlier opening left
    ui->comboBoxStream->clear();
    ui->comboBoxStream->addItems({tr("MainStream"), tr("ExtStream")});
    ui->lineEditRemoteChannel->clear();
    // The proposed name counts from one: index 4 gives "chConfig5".
    if (m_newIndex >= 0)
        ui->lineEditCfgName->setText(QStringLiteral("chConfig%1").arg(m_newIndex + 1));
    ui->lineEditUserName->setText(QStringLiteral("tirbo"));
    ui->lineEditPortNum->setText(CMainIni::getDefaultPort());
    // Decides which request onbtnSearch sends, and with it which list format the answer is read
    // in.
    m_extendedSearch = info.uint8(InfoExtendedSearch) != 0;
    ui->comboBoxProtocol1->clear();
    ui->comboBoxProtocol1->addItem(tr("NETIP"), SearchNetIp);
    ui->comboBoxProtocol1->addItem(tr("ONVIF"), SearchOnvif);
    if (mac)
        ui->comboBoxProtocol1->addItem(tr("MAC"), SearchMac);
    ui->comboBoxProtocol1->addItem(tr("All"), SearchAll);
    ui->comboBoxProtocol1->setCurrentIndex(0);
    ui->comboBoxProtocol1->setEnabled(choice || mac);
    ui->toolButtonNetCommonConfig->setEnabled(false);
    ui->toolButtonNetCommonConfig->setVisible(info.uint8(InfoNetButton) != 0);
    ui->lineEditIPAddress->setText(QString());
    ui->lineEditOtherAddress->clear();
    ui->lineEditPassword->setText(CMainIni::getDefaultPwd());
    // Each opening starts unlocked; an entry of the locked device type
    // locks its own opening only.
    for (QWidget *w : {static_cast<QWidget *>(ui->toolButtonSearch), static_cast<QWidget *>(ui->comboBoxDevType),
                       static_cast<QWidget *>(ui->lineEditRemoteChannel)})
        w->setEnabled(true);
    ui->lineEditIPAddress->setEditEnabled(true);
    m_locked = false;
    ui->labelStream->show();
    ui->comboBoxStream->show();

    const ConfigRecord e = view(m_entry);
    const QString address = DeviceText::read(e, EntryAddress, EntryAddressRoom);
    // An entry without an address counts as empty, so the defaults set above stay in the form.
    if (!address.isEmpty()) {
        ui->lineEditCfgName->setText(DeviceText::read(e, EntryName, TextField));
        ui->lineEditUserName->setText(DeviceText::read(e, EntryUser, TextField));
        ui->lineEditPassword->setText(DeviceText::read(e, EntryPassword, TextField));
        ui->lineEditPortNum->setText(QString::number(e.int32(EntryPort)));
        // Channels are stored from zero and shown from one: a stored 0 appears as 1, and onbtnOK
        // subtracts the one again.
        ui->lineEditRemoteChannel->setText(QString::number(e.int32(EntryChannel) + 1));
        ui->lineEditIPAddress->setText(address);
        ui->comboBoxDevType->setCurrentIndex(e.int32(EntryDeviceType));
        ui->comboBoxStream->setCurrentIndex(e.int32(EntryStream));
        const int protocol = e.int32(EntryProtocol);
        // Selecting another item runs onProtocolChanged, which swaps the address editors, so the
        // NAT and MAC text set below lands in the visible one.
        selectProtocolValue(protocol);
        if (protocol == ProtocolNat) {
            ui->comboBoxProtocol->hide();
            ui->labelProtocol1->hide();
        }
        if (protocol == ProtocolNat || protocol == ProtocolMac)
            ui->lineEditOtherAddress->setText(address);
        ui->toolButtonNetCommonConfig->setEnabled(false);
        // Type 3 lies beyond the list, so the selection above leaves the box without a current
        // item. The flag keeps onbtnOK from storing that as the type.
        m_locked = e.int32(EntryDeviceType) == DeviceTypeLocked;
        if (m_locked) {
            ui->toolButtonSearch->setEnabled(false);
            ui->comboBoxDevType->setEnabled(false);
            ui->lineEditRemoteChannel->setEnabled(false);
            ui->lineEditIPAddress->setEditEnabled(false);
            ui->toolButtonNetCommonConfig->setEnabled(false);
            ui->comboBoxProtocol->setEnabled(false);
        }
        const bool noStream = info.uint8(InfoNoStream) != 0;
        ui->labelStream->setVisible(!noStream);
        ui->comboBoxStream->setVisible(!noStream);
    }
    // Comes last, once every field onbtnOK reads belongs to this opening.
    ui->toolButtonOk->setEnabled(true);
}

// Looks the value up in the item data. A protocol the current list does not offer, such as MAC
// without that capability, falls back to the first item, so callers must ask protocolValue() for
// what was really selected.
void CRemoteChannelDlg::selectProtocolValue(int value)
{
    const int i = ui->comboBoxProtocol->findData(value);
    ui->comboBoxProtocol->setCurrentIndex(i >= 0 ? i : 0);
}

int CRemoteChannelDlg::protocolValue() const
{
    // An empty list has no current data, and toInt() then gives 0.
    return ui->comboBoxProtocol->currentData().toInt();
}

// Both the layout and onbtnOK use this test, so the stored address comes from the editor the user
// sees.
bool CRemoteChannelDlg::otherAddressShown() const
{
    const int v = protocolValue();
    return v == ProtocolNat || v == ProtocolMac;
}

// Ignores the index and reads the selected value itself, so it can also be called directly to
// refresh the layout. MAC swaps the address editor but keeps port and search, while NAT hides
// those too.
void CRemoteChannelDlg::onProtocolChanged(int)
{
    const int value = protocolValue();
    const bool nat = value == ProtocolNat;
    // A NAT device is named by its serial number and a MAC one by its MAC
    // text, neither of which the IPv4 editor holds.
    ui->lineEditOtherAddress->setVisible(otherAddressShown());
    ui->lineEditIPAddress->setVisible(!otherAddressShown());
    ui->labelIPAddress->setText(nat ? tr("SeriesID") : value == ProtocolMac ? tr("MACAddress") : tr("IPAddress"));
    for (QWidget *w : {static_cast<QWidget *>(ui->labelPortNum), static_cast<QWidget *>(ui->lineEditPortNum),
                       static_cast<QWidget *>(ui->labelProtocol1), static_cast<QWidget *>(ui->comboBoxProtocol1),
                       static_cast<QWidget *>(ui->toolButtonSearch), static_cast<QWidget *>(ui->tableViewDevice)})
        w->setVisible(!nat);
}

void CRemoteChannelDlg::clearRows()
{
    m_model->removeRows(0, m_model->rowCount());
    // Until a new list is complete, element() and legacyEntry() find no device for any row.
    m_rows = Rows::None;
    m_selectedRow = m_previousRow = -1;
}

// The cells must come in the order of the six column headings; onUpdateModifyDeviceIP relies on
// the address being column 3.
void CRemoteChannelDlg::appendRow(const QStringList &cells)
{
    QList<QStandardItem *> items;
    for (const QString &text : cells) {
        auto *item = new QStandardItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        items.append(item);
    }
    m_model->appendRow(items);
}

void CRemoteChannelDlg::onbtnSearch()
{
    emit searchStateChanged(true);
    clearRows();
    connectToWindow();
    if (!m_extendedSearch) {
        // The older list is filled in place: the window copies an answer
        // into the buffer the request named, which stays for the dialog's
        // life.
        std::memset(m_legacyList.get(), 0, LegacyListSize);
        // Searches are counted per kind, with -1 standing for the older list, and the answer
        // brings the same number back in nLen. The count is raised before the emit so that an
        // immediate answer is recognised.
        ++m_searchesOutstanding[-1];
        emit getDeviceConfigFor(-1, 65, m_legacyList.get(), LegacyListSize, -1);
        return;
    }
    const int filter = ui->comboBoxProtocol1->currentData().toInt();
    if (filter != SearchNetIp && filter != SearchOnvif && filter != SearchMac && filter != SearchAll)
        return;
    ++m_searchesOutstanding[filter];
    // The filter is the last argument of the request and the key under which the answer is looked
    // up.
    emit getDeviceConfigFor(-1, 65, m_searchList.get(), SearchListSize, filter);
}

void CRemoteChannelDlg::onUpdateSearchDevice(long lDeviceID, int, int nType, char *, int nResult, int nLen)
{
    // Only the answer of a search this dialog sent, of the kind it asked.
    const auto pending = m_searchesOutstanding.find(nLen);
    if (nType != 65 || lDeviceID != m_lDeviceID || pending == m_searchesOutstanding.end() || pending->second <= 0)
        return;
    // Two searches of one kind count to 2; the first answer leaves 1 and the second removes the
    // key, after which further answers of that kind are ignored.
    if (--pending->second == 0)
        m_searchesOutstanding.erase(pending);
    // Sent for a failed answer too, otherwise the table would stay disabled. The rows were already
    // cleared when the search began.
    emit searchStateChanged(false);
    if (nResult <= 0)
        return;
    clearRows();
    if (nLen == -1) {
        m_legacyMap.clear();
        for (int i = 0; i < LegacyEntries; ++i) {
            const QByteArray entry(m_legacyList.get() + size_t(i) * NetCommonSize, NetCommonSize);
            int32_t key = 0;
            std::memcpy(&key, entry.constData() + CommonAddress, sizeof key);
            // Keyed by the four address bytes, so entries with the same address collapse into one
            // row and the last of them wins.
            m_legacyMap[key] = entry;
        }
        int row = 0;
        // Rows are numbered in the order of the map, and legacyEntry() finds a device by walking
        // the same order.
        for (const auto &item : m_legacyMap) {
            QByteArray entry = item.second;
            const ConfigRecord r = view(entry);
            appendRow({QString::number(++row), DeviceText::read(r, 0, 64), DeviceText::read(r, CommonMac, 35),
                       dottedAt(r, CommonAddress), QString::number(r.int32(CommonServicePort)), QString()});
        }
        m_rows = Rows::Legacy;
        return;
    }
    const ConfigRecord list = view(m_searchList, SearchListSize);
    m_extendedCount = list.count(0, Elements);
    for (int i = 0; i < m_extendedCount; ++i) {
        // The elements begin behind the 4-byte count: row 2 starts at 4 + 2 * 560 = 1124.
        QByteArray e(m_searchList.get() + 4 + size_t(i) * ElementSize, ElementSize);
        const ConfigRecord r = view(e);
        appendRow({QString::number(i + 1), DeviceText::read(r, 0, 64), DeviceText::read(r, ElementMac, 32),
                   dottedAt(r, ElementAddress), QString::number(r.int32(ElementServicePort)),
                   DeviceText::read(r, ElementSerial, ElementSize - ElementSerial)});
    }
    m_rows = Rows::Extended;
}

// Returns a copy of the element behind a table row, or an empty array when the rows come from the
// older list or the row is out of range. Callers use the empty result to try the other list.
QByteArray CRemoteChannelDlg::element(int row) const
{
    if (m_rows != Rows::Extended || row < 0 || row >= m_extendedCount)
        return QByteArray();
    return QByteArray(m_searchList.get() + 4 + size_t(row) * ElementSize, ElementSize);
}

QByteArray CRemoteChannelDlg::legacyEntry(int row) const
{
    if (m_rows != Rows::Legacy || row < 0 || row >= int(m_legacyMap.size()))
        return QByteArray();
    // The row is checked against the size above because std::next must not step past the end of
    // the map.
    return std::next(m_legacyMap.begin(), row)->second;
}

void CRemoteChannelDlg::onClickedRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int row = index.row();
    // A second click on row 4 leaves both fields at 4, which onbtnSetNetConfig takes as the sign
    // to use m_storedDevice.
    m_previousRow = m_selectedRow;
    m_selectedRow = row;
    const ConfigRecord info = view(m_remoteInfo, RemoteInfoSize);
    if (QByteArray e = element(row); !e.isEmpty()) {
        const ConfigRecord r = view(e);
        ui->lineEditIPAddress->setText(dottedAt(r, ElementAddress));
        ui->lineEditPortNum->setText(QString::number(r.int32(ElementServicePort)));
        const bool nat = info.uint8(InfoNat) != 0;
        const int kind = r.int32(ElementProtocolKind);
        int value = -1;
        bool netButton = false;
        switch (kind) {
        case 0:
            // With the NAT capability each known kind selects NAT, whatever the device itself
            // reported; the kind then decides just whether the network button is enabled.
            value = nat ? ProtocolNat : 0;
            netButton = true;
            break;
        case 1:
        case 128:
            value = nat ? ProtocolNat : 1;
            break;
        case 2:
            value = nat ? ProtocolNat : ProtocolMac;
            netButton = true;
            break;
        default:
            // An unknown kind leaves the protocol and the network button as they were, though
            // address and port have already been taken over.
            return;
        }
        selectProtocolValue(value);
        ui->toolButtonNetCommonConfig->setEnabled(netButton);
        // Asks for the selected value again, because the wanted one may be missing from the list
        // and have fallen back to the first item.
        if (protocolValue() == ProtocolMac) {
            ui->lineEditOtherAddress->setText(DeviceText::read(r, ElementMac, 32));
            ui->labelIPAddress->setText(tr("MACAddress"));
        } else if (protocolValue() == ProtocolNat) {
            // A device behind NAT is reached by its serial number.
            ui->lineEditOtherAddress->setText(DeviceText::read(r, ElementSerial, ElementSize - ElementSerial));
        }
        return;
    }
    if (QByteArray e = legacyEntry(row); !e.isEmpty()) {
        const ConfigRecord r = view(e);
        ui->lineEditIPAddress->setText(dottedAt(r, CommonAddress));
        ui->lineEditPortNum->setText(QString::number(r.int32(CommonServicePort)));
        const int kind = r.int32(CommonProtocolKind);
        // Other kinds leave the button unchanged. Unlike a row of the extended list, an older row
        // never changes the selected protocol.
        if (kind == 1)
            ui->toolButtonNetCommonConfig->setEnabled(false);
        else if (kind == 0 || kind == 2)
            ui->toolButtonNetCommonConfig->setEnabled(true);
        if (protocolValue() == ProtocolMac) {
            ui->lineEditOtherAddress->setText(DeviceText::read(r, CommonMac, 35));
            ui->labelIPAddress->setText(tr("MACAddress"));
        }
    }
}

// Repacks a 560-byte search element into the 144-byte layout of the older list, so the network
// dialog gets one format from both. Input that is too short gives an entry of zeros.
QByteArray CRemoteChannelDlg::toNetCommon(const QByteArray &element)
{
    QByteArray out(NetCommonSize, '\0');
    if (element.size() < ElementSize)
        return out;
    // The 64-byte name and three 4-byte addresses, 76 bytes in all, have the same offsets in both
    // layouts.
    std::memcpy(out.data(), element.constData(), 76);               // name, address, mask, gateway
    // This block moves down by 160 bytes: the service port goes from 240 to 80 and the protocol
    // kind from 256 to 96. It ends at 76 + 32 = 108, where the next byte is placed.
    std::memcpy(out.data() + 76, element.constData() + 236, 8 * 4); // ports and settings
    out[108] = element[268];
    std::memcpy(out.data() + 109, element.constData() + ElementMac, 32);
    // The 32 copied MAC bytes fill 109 to 140, so the last one is overwritten to make sure the
    // text is terminated.
    out[140] = '\0';
    return out;
}

QString CRemoteChannelDlg::addressText(int offset) const
{
    // The method is const while view() needs an array it may detach, hence the copy.
    QByteArray copy = m_entry;
    return DeviceText::read(view(copy), size_t(offset), EntryAddressRoom);
}

// Prepares the network dialog for either the device already stored in the entry or one picked from
// the search table, then sends the record the user accepted. The stored device is meant as long as
// the address shown still equals the one in m_entry.
void CRemoteChannelDlg::onbtnSetNetConfig()
{
    // The device of the clicked row, from the list that row came from.
    auto rowDevice = [this](int row) {
        if (const QByteArray e = element(row); !e.isEmpty())
            return toNetCommon(e);
        return legacyEntry(row);
    };
    const QString shown = ui->lineEditIPAddress->text();
    const QString current = addressText(EntryAddress);
    m_netSet->userName = ui->lineEditUserName->text();
    m_netSet->password = ui->lineEditPassword->text();
    const QByteArray info(m_remoteInfo.get(), RemoteInfoSize);
    QByteArray device;
    if (!current.isEmpty()) {
        m_netSet->address = current;
        // A stored device is given the same mask and gateway fields of the capabilities record
        // that fill nvrMask and nvrGateway below.
        m_netSet->currentMask = CRemoteNetSetDlg::addressAt(info, InfoNvrMask);
        m_netSet->currentGateway = CRemoteNetSetDlg::addressAt(info, InfoNvrGateway);
        m_netSet->fromSearch = false;
        m_netSet->deviceType = 3;
        if (shown != current) {
            // After a repeated click on one row the device of the last address change is used in
            // place of the list's. Equal rows also occur before any click, when both are -1.
            device = m_previousRow == m_selectedRow ? m_storedDevice : rowDevice(m_selectedRow);
            m_netSet->deviceType = ui->comboBoxDevType->currentIndex();
            m_netSet->fromSearch = true;
        }
    } else {
        device = rowDevice(m_selectedRow);
        m_netSet->fromSearch = true;
        m_netSet->deviceType = ui->comboBoxDevType->currentIndex();
    }
    // Both lists yield 144 bytes for a valid row, so another size means that no row is selected or
    // its list is gone.
    if (m_netSet->fromSearch && device.size() != NetCommonSize)
        return; // no device of a row to change
    if (!device.isEmpty())
        m_netSet->device = device;
    m_netSet->nvrAddress = CRemoteNetSetDlg::addressAt(info, InfoNvrAddress);
    m_netSet->nvrMask = CRemoteNetSetDlg::addressAt(info, InfoNvrMask);
    m_netSet->nvrGateway = CRemoteNetSetDlg::addressAt(info, InfoNvrGateway);
    m_netSet->channel = m_nChannel;
    if (m_netSet->exec() != QDialog::Accepted)
        return;
    // Kept in a member because the signal passes a pointer to it, and the answer reads the new
    // address from it.
    m_modifyRecord = m_netSet->ipSetCfg;
    connectToWindow();
    m_modifyOutstanding = true;
    emit saveDeviceConfig(66, m_modifyRecord.data(), ModifySize);
}

// Finishes the one outstanding address change. On success the new address is carried into the
// form, the table cell and the list behind the row, so that a later click on that row shows it as
// well.
void CRemoteChannelDlg::onUpdateModifyDeviceIP(long lDeviceID, int, int nType, int nResult)
{
    if (nType != 66 || lDeviceID != m_lDeviceID || !m_modifyOutstanding)
        return;
    m_modifyOutstanding = false;
    if (nResult > 0) {
        FancyMessageBox::showMessage(tr("Modify Device IP Success!"));
        const CRemoteNetSetDlg::Address moved = CRemoteNetSetDlg::addressAt(m_modifyRecord, ModifyDeviceAddress);
        const QString text = CRemoteNetSetDlg::dotted(moved);
        m_netSet->address = text;
        ui->lineEditIPAddress->setText(text);
        if (m_selectedRow >= 0 && m_selectedRow < m_model->rowCount()) {
            auto *cell = new QStandardItem(text);
            cell->setTextAlignment(Qt::AlignCenter);
            m_model->setItem(m_selectedRow, 3, cell);
        }
        // The list the row came from follows the device to its new address.
        if (!element(m_selectedRow).isEmpty()) {
            // The count, the row and the field offset add up: for row 2 the address lies at 4 + 2
            // * 560 + 64 = 1188.
            char *e = m_searchList.get() + 4 + size_t(m_selectedRow) * ElementSize + ElementAddress;
            std::copy(moved.begin(), moved.end(), reinterpret_cast<uint8_t *>(e));
        } else if (m_rows == Rows::Legacy && m_selectedRow >= 0 && m_selectedRow < int(m_legacyMap.size())) {
            // Changed through a reference while the map key keeps the old address, so the order of
            // the rows, and with it each row's device, stays the same.
            QByteArray &entry = std::next(m_legacyMap.begin(), m_selectedRow)->second;
            for (int i = 0; i < 4; ++i)
                entry[CommonAddress + i] = char(moved[size_t(i)]);
        }
    } else {
        FancyMessageBox::showMessage(tr("Modify Device IP failed!"));
    }
    // Runs after success and failure alike. The device must be 144 bytes long for the modify
    // record to keep its size.
    m_modifyRecord.replace(8, NetCommonSize, m_netSet->device);
    // This is the device a repeated click on the same row hands to the network dialog.
    m_storedDevice = m_netSet->device;
}

// Writes the form into m_entry and closes the dialog as accepted. Bytes of the entry that no field
// here covers keep the values they were loaded with.
void CRemoteChannelDlg::onbtnOK()
{
    ConfigRecord e = view(m_entry);
    DeviceText::write(e, EntryName, TextField, ui->lineEditCfgName->text());
    // Turns the shown number back into a stored one, 1 into 0. Text that is not a number counts as
    // 0 and is stored as -1.
    e.setInt32(EntryChannel, ui->lineEditRemoteChannel->text().toInt() - 1);
    e.setInt32(EntryStream, ui->comboBoxStream->currentIndex());
    e.setInt32(EntryProtocol, protocolValue());
    const QString address = otherAddressShown() ? ui->lineEditOtherAddress->text() : ui->lineEditIPAddress->text();
    // The whole address room is cleared so no earlier, longer text shows
    // behind the new one.
    e.setBytes(EntryAddress, QByteArray(int(EntryAddressRoom), '\0'));
    DeviceText::write(e, EntryAddress, EntryAddressStored, address);
    e.setInt32(EntryPort, ui->lineEditPortNum->text().toInt());
    DeviceText::write(e, EntryUser, TextField, ui->lineEditUserName->text());
    DeviceText::write(e, EntryPassword, TextField, ui->lineEditPassword->text());
    // The locked type is not one of the list's: it stays as it came.
    if (!m_locked)
        e.setInt32(EntryDeviceType, ui->comboBoxDevType->currentIndex());
    // The search results are dropped so that the next opening starts with an empty table.
    m_legacyMap.clear();
    clearRows();
    accept();
}

// Leaves m_entry as initRemoteDevice loaded it, since the edits live in the widgets until OK.
// Closing a visible QDialog this way ends it as rejected.
void CRemoteChannelDlg::onbtnCancel()
{
    m_legacyMap.clear();
    clearRows();
    close();
}
