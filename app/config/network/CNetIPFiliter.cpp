/*
 * Edits two address lists that share one table. A load copies the whole record into m_work; the
 * table is filled from the list chosen in the combo box, and Add and Delete change the table first
 * and then write it back to that list in m_work. Changing the combo box only redraws the table, so
 * each edit must have reached m_work by then. The save adds the switch and puts m_work back into
 * the record.
 */
#include "CNetIPFiliter.h"

#include "ui_CNetIPFiliter.h"

#include "ConfigLog.h"
#include "FancyMessageBox.h"
#include "NetAddress.h"

#include <QHeaderView>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

constexpr size_t Enable = 0;
// Offset, entry size and number of entries of each list, indexed by Kind. 64 slots of 4 bytes take
// 256 bytes, so the first list runs from 4 to 260 and the second from 260 to 516, the record's
// Length.
constexpr ConfigTable Lists[2] = {{4, 4, CNetIPFiliter::ListRoom}, {260, 4, CNetIPFiliter::ListRoom}};

// These values index Lists and are also the combo box's item positions, so the order of the items
// there must match.
enum Kind
{
    Banned = 0,
    Trusted = 1,
};

// The PC's own addresses from its interfaces: no name look-up, so adding an
// address never waits on (or sends anything to) a name server.
bool isHostAddress(uint32_t hostOrder)
{
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && a.toIPv4Address() == hostOrder)
            return true;
    return false;
}

} // namespace

CNetIPFiliter::CNetIPFiliter(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetIPFiliter>()), m_work(Length, '\0')
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetIPFiliter"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    // The first item added becomes current and signals it. The slot is connected only at the end
    // of the constructor, so showList can't run before m_model exists.
    ui->comboBoxRestrictType->addItems({tr("Black list"), tr("White list")});
    ui->lineEditIPAddress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("IP")});
    QTableView *table = ui->tableViewIPAddressList;
    table->setModel(m_model);
    table->setColumnWidth(0, 40);
    table->setColumnWidth(1, 200);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    ui->toolButtonAddIPAddress->setObjectName(QStringLiteral("NormalFunctionToolButton"));
    ui->toolButtonDeleteIPaddress->setObjectName(QStringLiteral("NormalFunctionToolButton"));
    connect(ui->toolButtonAddIPAddress, &QToolButton::clicked, this, &CNetIPFiliter::onAddIPAddress);
    connect(ui->toolButtonDeleteIPaddress, &QToolButton::clicked, this, &CNetIPFiliter::onDeleteIPAddress);
    connect(ui->checkBoxEnableIPFiliter, &QCheckBox::stateChanged, this, &CNetIPFiliter::onstateChanged);
    connect(ui->comboBoxRestrictType, &QComboBox::currentIndexChanged, this,
            &CNetIPFiliter::onCurrentChangedIndexRestrictType);
}

CNetIPFiliter::~CNetIPFiliter() = default;

void CNetIPFiliter::setListControlsEnabled(bool on)
{
    ui->comboBoxRestrictType->setEnabled(on);
    ui->lineEditIPAddress->setEditEnabled(on);
    ui->toolButtonAddIPAddress->setEnabled(on);
    ui->toolButtonDeleteIPaddress->setEnabled(on);
    ui->tableViewIPAddressList->setEnabled(on);
}

void CNetIPFiliter::onstateChanged(int state)
{
    // A partially checked state leaves the controls as they are.
    if (state == Qt::Unchecked || state == Qt::Checked)
        setListControlsEnabled(state == Qt::Checked);
}

// Adds a row of two items, which the model then owns. Column 0 carries the tick that Delete looks
// for, and column 1 the address text that storeList reads back, so the column order matters to
// both.
void CNetIPFiliter::appendRow(const QString &address)
{
    auto *tick = new QStandardItem;
    tick->setCheckable(true);
    tick->setCheckState(Qt::Unchecked);
    tick->setTextAlignment(Qt::AlignCenter);
    auto *ip = new QStandardItem(address);
    ip->setTextAlignment(Qt::AlignCenter);
    m_model->appendRow({tick, ip});
}

void CNetIPFiliter::showList(int kind)
{
    m_model->removeRows(0, m_model->rowCount());
    // The combo box gives -1 when it has no current item; the table then stays empty and Lists
    // isn't indexed.
    if (kind != Banned && kind != Trusted)
        return;
    const ConfigRecord work(m_work.data(), size_t(m_work.size()));
    for (int i = 0; i < ListRoom; ++i) {
        const ConfigRecord slot = work.entry(Lists[kind], i);
        if (slot.int32(0) != 0)
            appendRow(NetAddress::text(slot, 0));
    }
}

// Row j goes to slot j and the slots behind the last row are cleared, which closes gaps and wipes
// deleted addresses. With two rows, slots 0 and 1 are written and 2 to 63 become 0. The table must
// be showing this same kind, or one list would overwrite the other.
void CNetIPFiliter::storeList(int kind)
{
    if (kind != Banned && kind != Trusted)
        return;
    // A view on m_work's own bytes, so setting a slot changes the working copy directly.
    ConfigRecord work(m_work.data(), size_t(m_work.size()));
    for (int j = 0; j < ListRoom; ++j) {
        ConfigRecord slot = work.entry(Lists[kind], j);
        if (j < m_model->rowCount())
            NetAddress::store(slot, 0, m_model->item(j, 1)->text());
        else
            slot.setInt32(0, 0);
    }
}

void CNetIPFiliter::onCurrentChangedIndexRestrictType(int index)
{
    showList(index);
}

void CNetIPFiliter::onAddIPAddress()
{
    const int kind = ui->comboBoxRestrictType->currentIndex();
    const QString text = ui->lineEditIPAddress->text();
    // The address edit gives just its three dots when nothing has been typed.
    if (text == QLatin1String("...")) {
        FancyMessageBox::showMessage(tr("Please input IpAdress"));
        return;
    }
    uint32_t address = 0;
    const bool parsed = NetAddress::parse(text, &address);
    if (parsed && isHostAddress(address)) {
        FancyMessageBox::showMessage(tr("IP is HostIP!"));
        return;
    }
    // A free slot holds 0, so an address that does not parse (value 0)
    // meets the first free slot here.
    const ConfigRecord work(m_work.data(), size_t(m_work.size()));
    // Both lists are searched, whichever is shown, so an address can't be added to one while it
    // stands in the other. This runs before the room check, so a duplicate is reported as such
    // even when the list is full.
    for (int i = 0; i < ListRoom; ++i) {
        if (NetAddress::hostOrder(work.entry(Lists[Banned], i), 0) == address) {
            FancyMessageBox::showMessage(tr("IP is existed in BannedList !"));
            return;
        }
        if (NetAddress::hostOrder(work.entry(Lists[Trusted], i), 0) == address) {
            FancyMessageBox::showMessage(tr("IP is existed in TrustList !"));
            return;
        }
    }
    // The record has no slot for a 65th address.
    if (m_model->rowCount() >= ListRoom) {
        FancyMessageBox::showMessage(tr("IP list is full!"));
        return;
    }
    // The row gets its text from the parsed number, so it has the usual dotted form however it was
    // typed.
    appendRow(QHostAddress(address).toString());
    // Without this the new row would be gone at the next change of list, and the search for
    // duplicates would miss it.
    storeList(kind);
}

void CNetIPFiliter::onDeleteIPAddress()
{
    const int kind = ui->comboBoxRestrictType->currentIndex();
    QList<int> ticked;
    // The ticks count here, not the selected row. Rows are gathered in ascending order, which the
    // removal below relies on.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->item(row, 0)->checkState() == Qt::Checked)
            ticked << row;
    if (ticked.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select one item!"));
        return;
    }
    // Removed from the bottom up, so the row numbers still to come stay valid. With rows 1 and 3
    // ticked, removing 1 first would move row 3 to 2.
    for (auto it = ticked.crbegin(); it != ticked.crend(); ++it)
        m_model->removeRow(*it);
    storeList(kind);
}

void CNetIPFiliter::readRecord(int nResult)
{
    qCDebug(lcConfig) << "update IPFiliterConfig";
    setChildWidgetsEnabled(nResult != 0);
    // Replaces the working copy, so list edits not yet saved are dropped by a load.
    m_work = record().bytes(0, Length);
    const bool on = record().uint8(Enable) != 0;
    ui->checkBoxEnableIPFiliter->setChecked(on);
    setListControlsEnabled(on);
    // Every load shows the banned list, whatever was shown before.
    {
        // Kept quiet so that a change of index doesn't fill the table a second time. The direct
        // call below is needed anyway, as an unchanged index sends no signal.
        const QSignalBlocker quiet(ui->comboBoxRestrictType);
        ui->comboBoxRestrictType->setCurrentIndex(Banned);
    }
    showList(Banned);
}

bool CNetIPFiliter::writeRecord()
{
    // The switch is the one value not yet in m_work; the lists got there with each Add and Delete.
    m_work[int(Enable)] = char(ui->checkBoxEnableIPFiliter->isChecked() ? 1 : 0);
    ConfigRecord r = record();
    return r.setBytes(0, m_work);
}
