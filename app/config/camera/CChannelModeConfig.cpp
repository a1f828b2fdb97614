/*
 * Shows the modes a device offers as a table of channel counts, one row per mode, and lets single
 * channels be switched between analog and digital where the device has that ability. Reading the
 * record builds the table, sets the current mode in m_mode and then restores the stored custom
 * assignment. A click on a row changes m_mode, which decides the channel counts offered, the
 * number of switches and their limits. A chosen count resets and lays out the switches, and a
 * toggled switch redraws them all, because labels and permitted toggles depend on the neighbours.
 * Nothing reaches the record until writeRecord collects the checked row and the switch types.
 */
#include "CChannelModeConfig.h"

#include "ui_CChannelModeConfig.h"

#include "CChnDAModeWnd.h"
#include "CConfigTarget.h"
#include "ConfigLog.h"

#include <QButtonGroup>
#include <QStandardItemModel>

#include <cmath>

namespace {

// Byte offsets into the record. Channel numbers start at 1, so CustomTypes is the byte before the
// first entry: channel 1 is at 2196 and channel 64 at 2259, just before CustomValid.
constexpr size_t PlaybackPresent = 0, ModeCount = 132, StoredMode = 2184, CustomOn = 2188, CustomCount = 2192,
                 CustomTypes = 2195, CustomValid = 2260;
// Start, entry size and number of entries: 136 + 64 * 32 = 2184, which is where StoredMode begins.
constexpr ConfigTable Modes{136, 64, 32};
constexpr ConfigTable Customs{2264, 76, 32};
// Offsets within one Customs entry. The 64 bytes before them are flags, one for each channel count
// from 1 to 64.
constexpr size_t MaxDigital = 64, MaxAnalog = 68, Switches = 72;
// Offsets within one Modes entry.
constexpr size_t PlaybackMax = 6, PlaybackDefault = 38;
constexpr int MaxChannels = 64;
constexpr int CustomAbility = 10, PoeAbility = 199;

struct Column
{
    // Used both as the header text and, for the analog columns, as the key for tr().
    const char *title;
    int byte;
};
// The columns in the order they are shown.
constexpr Column Analog[] = {{"AHDH", 35}, {"AHDNH", 44}, {"AHDM", 34}, {"AHDL", 33}, {"D1", 32}, {"HD1", 37},
                             {"CIF", 36},  {"4M", 45},    {"720N", 46}, {"3M", 41},   {"5M", 42}, {"4K", 48},
                             {"3M_N", 49}, {"4M_N", 50},  {"5M_N", 51}, {"4K_N", 52}};
// These titles go into the header untranslated, unlike the analog ones.
constexpr Column Digital[] = {{"1080P", 3}, {"960P", 8},  {"720P", 2},   {"960H", 1},  {"D1", 0},
                              {"3M", 9},    {"5M", 10},   {"1080N", 12}, {"4M", 13},   {"720N", 14},
                              {"4K", 16},   {"3M_N", 17}, {"4M_N", 18},  {"5M_N", 19}, {"4K_N", 20}};

} // namespace

CChannelModeConfig::CChannelModeConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CChannelModeConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CChannelModeConfig"));
    initConfigBuffer(Type, &m_pConfig, Length);
    ui->setupUi(this);
    m_model = new QStandardItemModel(this);
    ui->tableViewChannelMode->setModel(m_model);
    ui->tableViewChannelMode->horizontalHeader()->setSectionsClickable(false);
    m_group = new QButtonGroup(this);
    // The button's text doubles as its id, so a button reading 16 stands for 16 channels. Text
    // that is not a number gives id 0, which onButtonGroupClicked ignores.
    for (QRadioButton *b : ui->radioFrame->findChildren<QRadioButton *>())
        m_group->addButton(b, b->text().toInt());
    ui->radioBtn1->setEnabled(false);
    ui->toolButtonApply->hide();
    for (QToolButton *b : {ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    connect(ui->tableViewChannelMode, &QTableView::clicked, this, &CChannelModeConfig::onClickedDevicesTable);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CConfigPageBase::onOK);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CConfigPageBase::onApply);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CConfigPageBase::returnToMainPanel);
    connect(m_group, &QButtonGroup::idClicked, this, &CChannelModeConfig::onButtonGroupClicked);
    connect(ui->checkBoxCustom, &QCheckBox::clicked, this, &CChannelModeConfig::onCheckBoxCustomClicked);
}

CChannelModeConfig::~CChannelModeConfig() = default;

ConfigRecord CChannelModeConfig::custom(int mode) const
{
    return record().entry(Customs, mode);
}

// A channel without a switch counts as digital, because a missing key yields a null pointer and so
// 0.
int CChannelModeConfig::typeOf(int k) const
{
    const CChnDAModeWnd *s = m_switches.value(k);
    return s ? s->type() : 0;
}

// Rebuilds the table from the record. A resolution gets a column only if at least one mode has a
// nonzero count for it, and row numbers equal mode numbers, which the click handler and
// writeRecord rely on.
void CChannelModeConfig::buildTable()
{
    const ConfigRecord r = record();
    const int modes = r.count(ModeCount, Modes.room);
    const auto present = [&](int byte) {
        for (int m = 0; m < modes; ++m)
            if (r.entry(Modes, m).uint8(size_t(byte)) > 0)
                return true;
        return false;
    };
    QList<int> bytes; // per column; -1 for a blank column
    QStringList titles;
    QList<int> analog, digital;
    for (const Column &c : Analog)
        if (present(c.byte))
            analog << c.byte;
    for (const Column &c : Digital)
        if (present(c.byte))
            digital << c.byte;
    // Columns without a title of their own still count towards the sides.
    const bool analogSide = !analog.isEmpty() || present(40) || present(43) || present(47);
    const bool digitalSide = !digital.isEmpty();
    // Each side opens with a blank column. Its negative entry in bytes keeps the cell loop from
    // reading a count for it.
    if (analogSide) {
        titles << QStringLiteral(" ");
        bytes << -1;
        for (const Column &c : Analog)
            if (analog.contains(c.byte))
                titles << tr(c.title), bytes << c.byte;
    }
    if (digitalSide) {
        titles << QStringLiteral(" ");
        bytes << -2;
        for (const Column &c : Digital)
            if (digital.contains(c.byte))
                titles << QString::fromLatin1(c.title), bytes << c.byte;
    }
    m_model->clear();
    m_model->setHorizontalHeaderLabels(titles);
    ui->tableViewChannelMode->setModel(m_model);
    const int columns = int(titles.size());
    const int width = ui->tableViewChannelMode->width();
    // Shares the width evenly but keeps at least 50 pixels: 800 pixels give 80 each for 10
    // columns, and 50 rather than 40 for 20. With no columns the loop does not run, so there is no
    // division by zero.
    for (int c = 0; c < columns; ++c)
        ui->tableViewChannelMode->setColumnWidth(c, width / columns > 50 ? width / columns : 50);
    if (analogSide && !digitalSide) {
        ui->widgetSpace->hide();
        ui->labelNetChannel->hide();
    } else if (digitalSide && !analogSide) {
        ui->labelVirtualChannel->hide();
        ui->widgetSpace->hide();
    }
    // Only the very first column carries check marks. When both sides are shown, the blank column
    // before the digital side stays empty.
    m_checkColumn = analogSide || digitalSide ? 0 : -1;
    const int stored = r.int32(StoredMode);
    for (int m = 0; m < modes; ++m) {
        const ConfigRecord mode = r.entry(Modes, m);
        QList<QStandardItem *> row;
        for (int c = 0; c < columns; ++c) {
            auto *item = new QStandardItem;
            item->setEditable(false);
            item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            if (c == m_checkColumn) {
                item->setCheckable(true);
                item->setCheckState(m == stored ? Qt::Checked : Qt::Unchecked);
            } else if (bytes[c] >= 0) {
                const int n = mode.uint8(size_t(bytes[c]));
                item->setText(n ? QString::number(n) : QStringLiteral("."));
            }
            row << item;
        }
        m_model->appendRow(row);
    }
}

// Makes the mode current and shows its playback counts. The default appears only when it differs
// from the maximum: 8 and 4 show both, 8 and 8 show just the maximum.
void CChannelModeConfig::setPlayback(int mode)
{
    m_mode = mode;
    const ConfigRecord r = record();
    const ConfigRecord m = r.entry(Modes, mode);
    const int max = m.uint8(PlaybackMax), def = m.uint8(PlaybackDefault);
    const bool shown = r.uint8(PlaybackPresent) != 0 && max != 0;
    ui->labelPlayback->setVisible(shown);
    ui->labelPlsybackNum->setVisible(shown);
    ui->labelPlsybackNum->setNum(max);
    ui->labelPlaybackDefault->setVisible(shown && def != max);
    ui->labelPlaybackDefaultNum->setVisible(shown && def != max);
    ui->labelPlaybackDefaultNum->setNum(def);
}

void CChannelModeConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "update ChannelModeConfig";
    setChildWidgetsEnabled(nResult != 0, ui->toolButtonCancel);
    const ConfigRecord r = record();
    // buildTable only ever hides these, so they must be shown again before each rebuild.
    for (QWidget *w : {static_cast<QWidget *>(ui->labelVirtualChannel), ui->widgetSpace,
                       static_cast<QWidget *>(ui->labelNetChannel)})
        w->show();
    buildTable();
    // Must come before restoreCustom, which looks up the limits and switches by m_mode.
    setPlayback(r.int32(StoredMode));
    const bool custom = CConfigTarget::current().ability(CustomAbility);
    for (QWidget *w : {static_cast<QWidget *>(ui->moduleFrame), static_cast<QWidget *>(ui->checkBoxCustom),
                       static_cast<QWidget *>(ui->radioFrame)})
        w->setVisible(custom);
    ui->checkBoxCustom->setChecked(r.uint8(CustomOn) != 0);
    if (custom)
        restoreCustom();
}

void CChannelModeConfig::onClickedDevicesTable(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The model does not make check marks exclusive, so the other rows are cleared by hand.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (QStandardItem *item = m_model->item(row, m_checkColumn))
            item->setCheckState(row == index.row() ? Qt::Checked : Qt::Unchecked);
    ui->tableViewChannelMode->setCurrentIndex(index);
    setPlayback(index.row());
    if (!CConfigTarget::current().ability(CustomAbility))
        return;
    const ConfigRecord r = record();
    // Returning to the stored mode brings back the saved assignment instead of the defaults set up
    // below for other modes.
    if (m_mode == r.int32(StoredMode) && r.uint8(CustomOn)) {
        restoreCustom();
        return;
    }
    ui->checkBoxCustom->setEnabled(true);
    ui->checkBoxCustom->setChecked(false);
    // setChecked does not emit clicked, so the handler that enables or disables the frames is
    // called directly.
    onCheckBoxCustomClicked();
    uncheckRadios();
    offerRadios(m_mode);
    // Picks the highest count offered. isHidden looks at the button's own flag, so this also works
    // while a parent is not on screen.
    QAbstractButton *last = nullptr;
    for (QAbstractButton *b : m_group->buttons())
        if (!b->isHidden() && (!last || m_group->id(b) > m_group->id(last)))
            last = b;
    if (last) {
        last->setChecked(true);
        onButtonGroupClicked(m_group->id(last));
    }
    ui->moduleFrame->setVisible(last != nullptr);
}

void CChannelModeConfig::onCheckBoxCustomClicked()
{
    ui->radioFrame->setEnabled(ui->checkBoxCustom->isChecked());
    ui->moduleFrame->setEnabled(ui->checkBoxCustom->isChecked());
}

// An exclusive group refuses to leave all its buttons unchecked, so exclusivity is lifted for the
// loop.
void CChannelModeConfig::uncheckRadios()
{
    m_group->setExclusive(false);
    for (QAbstractButton *b : m_group->buttons())
        b->setChecked(false);
    m_group->setExclusive(true);
}

// Shows the radio buttons for the counts the mode allows; count 8 is flagged in byte 7 of its
// entry. CustomValid is itself an accepted mode number. For a mode outside the range nothing
// changes, including m_radioAllowed.
void CChannelModeConfig::offerRadios(int mode)
{
    if (mode < 0 || mode > record().int32(CustomValid) || mode >= Customs.room)
        return;
    const ConfigRecord c = custom(mode);
    m_radioAllowed = false;
    for (QAbstractButton *b : m_group->buttons()) {
        const int id = m_group->id(b);
        const bool offered = id >= 1 && id <= MaxChannels && c.uint8(size_t(id - 1)) == 1;
        b->setVisible(offered);
        m_radioAllowed = m_radioAllowed || offered;
    }
    for (QWidget *w : {static_cast<QWidget *>(ui->checkBoxCustom), static_cast<QWidget *>(ui->radioFrame),
                       static_cast<QWidget *>(ui->moduleFrame)})
        w->setVisible(true);
}

// Puts back the stored count and types. The count comes first, since applying it creates the
// switches and gives them default types, which the stored ones then overwrite.
void CChannelModeConfig::restoreCustom()
{
    const ConfigRecord r = record();
    ui->checkBoxCustom->setChecked(r.uint8(CustomOn) != 0);
    const int stored = r.int32(CustomCount);
    m_count = qBound(0, stored, MaxChannels);
    onCheckBoxCustomClicked();
    offerRadios(m_mode);
    onButtonGroupClicked(stored);
    for (auto it = m_switches.begin(); it != m_switches.end(); ++it) {
        const uint8_t type = r.uint8(CustomTypes + size_t(it.key()));
        it.value()->setType(type ? 1 : 0);
        it.value()->setDAStatus(type != 0);
    }
    uncheckRadios();
    // Uses the stored value unclamped: a count without a button leaves every radio button
    // unchecked.
    if (QAbstractButton *b = m_group->button(stored))
        b->setChecked(true);
    // The types changed after the refresh in onButtonGroupClicked, so totals and labels have to be
    // worked out again.
    RefushAllChannelMode();
}

// Applies a channel count. This also resets the mode's switches to their default types, so earlier
// toggles are lost.
void CChannelModeConfig::onButtonGroupClicked(int id)
{
    if (id < 1 || id > MaxChannels)
        return;
    m_count = id;
    SetChannelMode(id);
    m_countBound = id;
    RefushAllChannelMode();
}

// Switches are created on first need and kept for later modes, hidden when unused. By default the
// first MaxAnalog channels are analog: with 16 of 24 switches, 1 to 16 get type 1 and 17 to 24 get
// type 0.
void CChannelModeConfig::SetChannelMode(int nChnNum)
{
    for (CChnDAModeWnd *s : m_switches)
        s->hide();
    const ConfigRecord c = custom(m_mode);
    const int n = qBound(0, c.int32(Switches), MaxChannels);
    for (int k = 1; k <= n; ++k) {
        if (!m_switches.contains(k)) {
            auto *s = new CChnDAModeWnd(ui->moduleFrame, k);
            connect(s, &CChnDAModeWnd::updateChannelMode, this, &CChannelModeConfig::onUpdateChannelMode);
            m_switches.insert(k, s);
        }
        m_switches[k]->setType(k <= c.int32(MaxAnalog) ? 1 : 0);
    }
    layoutSwitches(nChnNum);
    for (CChnDAModeWnd *s : m_switches)
        s->setDAStatus(true);
}

void CChannelModeConfig::layoutSwitches(int a)
{
    // A widget holds only one layout, so the old grid must go first. Deleting it leaves the
    // switches alive, as they belong to moduleFrame.
    delete m_grid;
    m_grid = new QGridLayout(ui->moduleFrame);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    const auto put = [&](int k, int row, int column, int rows = 1, int columns = 1) {
        if (CChnDAModeWnd *s = m_switches.value(k))
            m_grid->addWidget(s, row, column, rows, columns);
    };
    switch (a) {
    case 2:
    case 3:
        for (int k = 1; k <= a; ++k)
            put(k, 0, k - 1);
        break;
    case 5:
        for (int k = 1; k <= 4; ++k)
            put(k, 0, k - 1);
        put(5, 1, 0, 1, 4);
        break;
    // A large first tile, with 2 to 6 running down the right side and back along the bottom.
    case 6:
        put(1, 0, 0, 2, 2);
        put(2, 0, 2);
        put(3, 1, 2);
        put(4, 2, 2);
        put(5, 2, 1);
        put(6, 2, 0);
        break;
    // Tiles 2 to 5 fill the right column downwards, then 6 to 8 go right to left along the bottom.
    case 8:
        put(1, 0, 0, 3, 3);
        for (int k = 2; k <= 5; ++k)
            put(k, k - 2, 3);
        for (int k = 6; k <= 8; ++k)
            put(k, 3, 8 - k);
        break;
    case 20:
        put(1, 0, 0, 3, 3);
        put(2, 0, 3, 3, 3);
        // Three rows of six under the two large tiles: 3 lands at row 3, column 0, and 20 at row
        // 5, column 5.
        for (int k = 3; k <= 20; ++k)
            put(k, 3 + (k - 3) / 6, (k - 3) % 6);
        break;
    default: {
        // The root is rounded down and extra tiles spill into further rows: 16 gives 4 by 4, while
        // 10 gives three columns with the tenth tile alone in a fourth row.
        const int s = int(std::sqrt(double(std::max(a, 0))));
        if (s <= 0)
            break;
        for (int i = 0; i < a; ++i)
            put(i + 1, i / s, i % s);
    }
    }
}

void CChannelModeConfig::RefushAllChannelMode()
{
    // The total must be complete before any label is set, because digital numbers are derived from
    // it. Stopping at the first key above m_countBound relies on m_switches running in ascending
    // order.
    m_analogTotal = 0;
    for (auto it = m_switches.cbegin(); it != m_switches.cend() && it.key() <= m_countBound; ++it)
        m_analogTotal += it.value()->type() == 1;
    for (auto it = m_switches.cbegin(); it != m_switches.cend(); ++it) {
        if (it.key() > m_count) {
            it.value()->hide();
        } else {
            it.value()->show();
            RefushChannelMode(it.key());
        }
    }
}

void CChannelModeConfig::RefushChannelMode(int nChm)
{
    CChnDAModeWnd *s = m_switches.value(nChm);
    if (!s || nChm < 1 || nChm > m_switches.size())
        return;
    s->setSwitchVisible(CheckChannelModule(nChm) && m_radioAllowed);
    const bool analog = s->type() == 1;
    const QString prefix = !analog ? tr("D") : CConfigTarget::current().ability(PoeAbility) ? tr("XPOE") : tr("A");
    // Digital channels are numbered from 1 after the analog ones: with 4 analog channels, channel
    // 6 reads D2. This holds as long as the analog channels come first.
    s->setChannelText(QStringLiteral("%1%2").arg(prefix).arg(analog ? nChm : nChm - m_analogTotal));
}

// Tells whether channel k may be toggled. Only channels at the border between the analog run and
// the digital run qualify, which keeps analog first. For A A D D, channels 2 and 3 may change,
// while 1 and 4 may not.
bool CChannelModeConfig::CheckChannelModule(int k)
{
    const ConfigRecord c = custom(m_mode);
    const int maxAnalog = c.int32(MaxAnalog), maxDigital = c.int32(MaxDigital);
    if (k <= 0 || k > m_count || maxAnalog == 0 || maxDigital == 0)
        return false;
    if (m_count == 1)
        return true;
    bool edge = false;
    if (k == 1) {
        if (typeOf(2) == 1)
            return false;
        edge = true;
        // With the first two alike there is no border here, so channel 1 may change only if the
        // channels checked after it have that same type.
        if (typeOf(1) == typeOf(2))
            for (int i = 3; i < m_count; ++i)
                if (typeOf(i) != typeOf(2))
                    edge = false;
    } else if (k == m_count) {
        if (typeOf(k - 1) == 0)
            return false;
        edge = true;
        if (typeOf(k) == typeOf(k - 1))
            for (int i = 2; i <= k - 2; ++i)
                if (typeOf(i) != typeOf(k - 1))
                    edge = false;
    } else {
        // Differing neighbours mean the border lies on one side of k, so either type for k keeps
        // both runs whole.
        edge = typeOf(k - 1) != typeOf(k + 1);
    }
    if (!edge)
        return false;
    // Counts are taken before the toggle, so the side that would gain a channel must still be
    // below its limit: with 8 digital channels and a limit of 8, no analog one may change.
    int analog = 0, digital = 0;
    for (int i = 1; i <= m_count; ++i)
        (typeOf(i) == 1 ? analog : digital) += 1;
    if (typeOf(k) == 1 && digital >= maxDigital)
        return false;
    if (typeOf(k) == 0 && analog >= maxAnalog)
        return false;
    return true;
}

// One toggle moves the border, so every switch is refreshed, not just the one clicked.
void CChannelModeConfig::onUpdateChannelMode(int nId)
{
    ChangeChannelMode(nId);
    RefushAllChannelMode();
}

void CChannelModeConfig::ChangeChannelMode(int nChm)
{
    if (nChm > 0 && nChm <= m_count)
        if (CChnDAModeWnd *s = m_switches.value(nChm))
            s->setType(1 - s->type());
}

bool CChannelModeConfig::writeRecord()
{
    ConfigRecord r = record();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem *item = m_model->item(row, m_checkColumn);
        if (item && item->checkState() == Qt::Checked) {
            // The row number is the mode number. If no row is checked, the stored mode stays as it
            // was.
            r.setInt32(StoredMode, row);
            break;
        }
    }
    r.setUInt8(CustomOn, ui->checkBoxCustom->isChecked() ? 1 : 0);
    // Without the custom controls the page never read the assignment: it
    // goes back as the device gave it.
    if (!CConfigTarget::current().ability(CustomAbility))
        return true;
    // Types are written for all of the mode's switches, including those hidden beyond m_count; the
    // count itself is stored separately.
    const int n = qBound(0, custom(m_mode).int32(Switches), MaxChannels);
    for (int k = 1; k <= n; ++k)
        if (const CChnDAModeWnd *s = m_switches.value(k))
            r.setUInt8(CustomTypes + size_t(k), uint8_t(s->type()));
    r.setInt32(CustomCount, m_count);
    return true;
}
