/*
 * Edits the list of channels planned for recording, shown as tiles beside a device tree. Channels
 * arrive from the tree's signal or from a drop on the scroll area, and both ways end in
 * addChannel, which checks the channel, stores it in a free slot and adds a tile. Showing the page
 * rebuilds the tiles from the stored entries. Save numbers the tiles from 1 without gaps and
 * empties the slots behind them. m_tiles holds the order on screen, and each change to it must be
 * followed by layoutTiles.
 */
#include "CSelvaneDeviceSetWidget.h"
#include "ui_CSelvaneDeviceSetWidget.h"

#include "CDeviceTreeWidget.h"
#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CScrollArea.h"
#include "CSelvaneDeviceSetItem.h"
#include "FancyMessageBox.h"
#include "FixedText.h"

#include <QApplication>
#include <QDrag>
#include <QGridLayout>
#include <QMimeData>
#include <QScreen>
#include <QSet>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int TileWidth = 170;
constexpr int TileHeight = 140;

// The buffer is made at full size for the call and then cut to the number returned; a negative
// result counts as no entries.
std::vector<Halvo_SelvaneDeviceInfo> storedEntries()
{
    std::vector<Halvo_SelvaneDeviceInfo> entries(HALVO_SELVANE_SLOTS);
    const int n = CGlobalLogic::Instance()->getAllSelvaneDevices(entries.data(), HALVO_SELVANE_SLOTS);
    entries.resize(size_t(std::clamp(n, 0, HALVO_SELVANE_SLOTS)));
    return entries;
}

} // namespace

CSelvaneDeviceSetWidget::CSelvaneDeviceSetWidget(QWidget *parent) : QWidget(parent), ui(new Ui::CSelvaneDeviceSetWidget)
{
    setMouseTracking(true);
    setAcceptDrops(true);
    ui->setupUi(this);
    // The tree takes its plan mode when it is made, so the form leaves its
    // cell to the code.
    m_tree = new CDeviceTreeWidget(this, TreeMode);
    m_tree->setFixedWidth(220);
    m_tree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    ui->gridLayout->addWidget(m_tree, 0, 0, 2, 1);
    m_scroll = ui->scrollArea;
    m_tileArea = ui->widgetTileArea;
    m_tileGrid = ui->gridLayoutTiles;
    m_save = ui->toolButtonSave;
    m_scroll->setObjectName(QStringLiteral("ButtonPanelGroup"));
    m_tileArea->setObjectName(QStringLiteral("ButtonPanelGroup"));
    m_save->setObjectName(QStringLiteral("CommonToolButton"));

    connect(m_save, &QToolButton::clicked, this, &CSelvaneDeviceSetWidget::onBtnSave);
    connect(m_tree, &CDeviceTreeWidget::addDeviceToSelvane, this, &CSelvaneDeviceSetWidget::onAddDeviceToSelvane);
    connect(m_tree, &CDeviceTreeWidget::dragStart, this, &CSelvaneDeviceSetWidget::onDragStart);
    connect(m_scroll, &CScrollArea::addDevicePlanByDrag, this, &CSelvaneDeviceSetWidget::onAddDevicePlanByDrag);
}

CSelvaneDeviceSetWidget::~CSelvaneDeviceSetWidget() = default;

CSelvaneDeviceSetItem *CSelvaneDeviceSetWidget::makeTile()
{
    // The page must be the parent at this point, because the tile connects its close button only
    // to a parent of this type. layoutTiles moves it into the tile area later.
    auto *tile = new CSelvaneDeviceSetItem(0, this);
    tile->setFixedSize(TileWidth, TileHeight);
    return tile;
}

// Finds the slot number for a new channel, 1 to MaxChannels, or 0 if the tiles use them all.
// Numbers that are still stored are avoided at first, even when no tile has them: with tiles in 1
// and 3 and entries stored in 1, 2 and 3, the result is 4. If every number is stored, the second
// pass gives 2.
int CSelvaneDeviceSetWidget::freeSlot() const
{
    QSet<int> tileSlots;
    QSet<long long> planned;
    for (const CSelvaneDeviceSetItem *tile : m_tiles) {
        tileSlots.insert(tile->deviceInfo().ID);
        planned.insert((long long)tile->deviceInfo().DeviceID << 32 | uint32_t(tile->deviceInfo().RecordChannel));
    }
    QSet<int> storedSlots;
    for (const Halvo_SelvaneDeviceInfo &entry : storedEntries())
        storedSlots.insert(entry.ID);
    for (int slot = 1; slot <= MaxChannels; ++slot) {
        if (!tileSlots.contains(slot) && !storedSlots.contains(slot))
            return slot;
    }
    // Every slot is stored: the entries of removed tiles go at the next Save anyway.
    for (int slot = 1; slot <= MaxChannels; ++slot) {
        if (!tileSlots.contains(slot))
            return slot;
    }
    return 0;
}

// The common end of both ways to add a channel. An unknown device only refreshes the layout, while
// a device that isn't logged in, a full page and a channel already planned each show a message.
void CSelvaneDeviceSetWidget::addChannel(long device, int channel)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    Halvo_DeviceInfo info{};
    if (facade->getDeviceInfo(int(device), &info) <= 0) {
        layoutTiles();
        return;
    }
    if (info.LoginHandle < 1) {
        FancyMessageBox::showMessage(tr("Device is  not login,.And can not add."));
        return;
    }
    if (m_tiles.size() >= MaxChannels) {
        FancyMessageBox::showMessage(tr("Max record plan channel number."));
        return;
    }
    for (const CSelvaneDeviceSetItem *tile : m_tiles) {
        // Only the pair counts as a duplicate; other channels of the same device may be added.
        if (tile->deviceInfo().DeviceID == device && tile->deviceInfo().RecordChannel == channel) {
            FancyMessageBox::showMessage(tr("This device's id has added."));
            return;
        }
    }
    const QString channelName = CModelManager::Instance()->channelDisplayName(device, channel);
    const int slot = freeSlot();
    if (slot <= 0)
        return;
    Halvo_SelvaneDeviceInfo entry{};
    entry.ID = slot;
    entry.DeviceID = info.ID;
    // The length comes from the target field, so each source field must be at least as large.
    std::memcpy(entry.Name, info.Name, sizeof entry.Name);
    std::memcpy(entry.Address, info.Address, sizeof entry.Address);
    entry.Port = info.Port;
    std::memcpy(entry.CloudID, info.CloudID, sizeof entry.CloudID);
    std::memcpy(entry.MAC, info.MAC, sizeof entry.MAC);
    std::memcpy(entry.UserName, info.UserName, sizeof entry.UserName);
    std::memcpy(entry.Password, info.Password, sizeof entry.Password);
    entry.RecordChannel = channel;
    FixedText::write(entry.ChannelName, channelName);
    entry.StreamType = 0;
    entry.DeviceType = info.DeviceType;
    entry.LoginType = info.LoginType;
    entry.VendorType = info.Vendor;
    entry.RecordLen = 10;
    entry.AlarmRecordLen = 60;
    // Stored before the tile exists, so a refused entry leaves no tile behind.
    if (facade->addSelvaneDevice(entry) <= 0)
        return;
    CSelvaneDeviceSetItem *tile = makeTile();
    tile->setDeviceInfo(entry);
    m_tiles << tile;
    layoutTiles();
}

void CSelvaneDeviceSetWidget::onAddDeviceToSelvane(long device, int channel, QString)
{
    addChannel(device, channel);
}

// Takes the tile off the page and has the facade remove the channel's times. The tile's own slot
// isn't emptied here; onBtnSave does that.
void CSelvaneDeviceSetWidget::onRemoveDevice(long device, int channel, long)
{
    for (int i = 0; i < m_tiles.size(); ++i) {
        CSelvaneDeviceSetItem *tile = m_tiles.at(i);
        if (tile->deviceInfo().DeviceID == device && tile->deviceInfo().RecordChannel == channel) {
            m_tiles.removeAt(i);
            CGlobalLogic::Instance()->removeSelvaneTime(int(device), channel);
            // Hidden, not deleted: this runs inside the click signal of the tile's own button, and
            // the tile is still in use when the slot returns. Its parent widget deletes it later.
            tile->hide();
            break;
        }
    }
    layoutTiles();
}

// Closes the gaps that removed tiles left. With tiles in slots 1, 3 and 4, the last two are
// written again as 2 and 3, and the slots from 4 on are overwritten with empty entries. A tile
// already in its place isn't sent again, as its entry was stored when it was added. A failed call
// doesn't stop the loop.
void CSelvaneDeviceSetWidget::onBtnSave()
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    bool ok = true;
    for (int i = 0; i < MaxChannels; ++i) {
        if (i < m_tiles.size()) {
            Halvo_SelvaneDeviceInfo &info = m_tiles.at(i)->deviceInfo();
            if (info.ID != i + 1) {
                info.ID = i + 1;
                ok = facade->addSelvaneDevice(info) > 0 && ok;
            }
        } else {
            Halvo_SelvaneDeviceInfo empty{};
            empty.ID = i + 1;
            // The -1 in device and channel marks the slot as empty, since 0 is a usable channel
            // number.
            empty.DeviceID = -1;
            empty.RecordChannel = -1;
            ok = facade->addSelvaneDevice(empty) > 0 && ok;
        }
    }
    FancyMessageBox::showMessage(ok ? tr("Save Success") : tr("Save Failed"));
}

// Packs the drag as "<device>_<channel>", the form CScrollArea::parse reads back. Drags from a
// tree in another mode are ignored.
void CSelvaneDeviceSetWidget::onDragStart(long device, int channel, int mode)
{
    if (mode != TreeMode)
        return;
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(CScrollArea::MimeFormat),
                  QStringLiteral("%1_%2").arg(device).arg(channel).toLocal8Bit());
    auto *drag = new QDrag(this);
    // The drag takes ownership of the mime data, so it isn't deleted here.
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void CSelvaneDeviceSetWidget::onAddDevicePlanByDrag(long device, int channel)
{
    if (device <= 0)
        return;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    Halvo_DeviceInfo info{};
    // Channel -1 stands for the whole device. After a confirmation the channels are added one at a
    // time, analog and digital counted together: 4 and 2 give channels 0 to 5. Each passes the
    // checks in addChannel, so those already planned are skipped with a message.
    if (channel == -1) {
        if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                                  tr("Do you want to add all channel of this device?"), tr("Yes"), tr("No")) != 0)
            return;
        if (facade->getDeviceInfo(int(device), &info) <= 0)
            return;
        const int channels = info.AnalogChan + info.DigitalChan;
        for (int c = 0; c < channels; ++c)
            addChannel(device, c);
        return;
    }
    if (channel < 0)
        return;
    if (facade->getDeviceInfo(int(device), &info) <= 0) {
        FancyMessageBox::showMessage(tr("Device is not existing."));
        return;
    }
    addChannel(device, channel);
}

// Reuses the tiles that exist, makes the ones that are lacking and deletes the surplus, so tile i
// shows stored entry i afterwards.
void CSelvaneDeviceSetWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const std::vector<Halvo_SelvaneDeviceInfo> entries = storedEntries();
    const int count = int(entries.size());
    for (int i = 0; i < count; ++i) {
        if (i >= m_tiles.size())
            m_tiles << makeTile();
        m_tiles.at(i)->setFixedSize(TileWidth, TileHeight);
        m_tiles.at(i)->setDeviceInfo(entries[size_t(i)]);
    }
    while (m_tiles.size() > count)
        delete m_tiles.takeLast();
    layoutTiles();
}

void CSelvaneDeviceSetWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The number of columns depends on the width, so the tiles are placed again.
    layoutTiles();
}

int CSelvaneDeviceSetWidget::columns() const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int desktop = screen ? screen->geometry().width() : 1920;
    // Six columns only when the page nearly fills the screen: on a 1920 wide screen that is from
    // 1621 pixels, otherwise four.
    return width() > desktop - 300 ? 6 : 4;
}

void CSelvaneDeviceSetWidget::layoutTiles()
{
    const int cols = columns();
    // Rounds up: 5 tiles in 4 columns make (5 + 3) / 4 = 2 rows. The area is then 4 * 170 + 3 * 20
    // + 40 = 780 wide and 2 * 140 + 20 + 40 = 340 high.
    const int rows = (int(m_tiles.size()) + cols - 1) / cols;
    m_tileArea->setFixedSize(cols * TileWidth + (cols - 1) * 20 + 40, rows * TileHeight + (rows - 1) * 20 + 40);
    // Deletes only the layout items; the tiles themselves live on and are placed again below. A
    // removed tile is no longer in m_tiles and so doesn't return to the grid.
    while (m_tileGrid->count() > 0)
        delete m_tileGrid->takeAt(0);
    for (int j = 0; j < m_tiles.size() && j < MaxChannels; ++j) {
        CSelvaneDeviceSetItem *tile = m_tiles.at(j);
        if (tile->parentWidget() != m_tileArea)
            tile->setParent(m_tileArea);
        m_tileGrid->addWidget(tile, j / cols, j % cols);
        // Needed because setParent hides a widget, which would leave new tiles invisible.
        tile->show();
    }
}
