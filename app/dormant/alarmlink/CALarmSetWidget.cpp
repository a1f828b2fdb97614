/*
 * Lets the user pick a device channel in a tree and edit, on one tab per alarm type, how the
 * client reacts to its alarms. A click reads the channel's whole settings record into m_settings
 * and hands it to the editors, which keep their own copies. An editor's save signal brings its one
 * entry back into that record, which is then stored whole for the clicked channel. m_readOk links
 * the two halves: saving does nothing unless the last click ended in a successful read.
 */
#include "CALarmSetWidget.h"

#include "CAlarmLinkWidget.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalLogic.h"
#include "CTabWidget.h"
#include "FancyMessageBox.h"

#include <QFrame>
#include <QHBoxLayout>

#include <cstring>

namespace {

// The channel-selection tree without its title buttons.
constexpr int ChannelTreeKind = 3;

struct Tab
{
    const char *name;
    // Index of the entry in the settings record, not the tab position: Human Detect sits on tab 7
    // but has type 8.
    int type;
};
// Blur check (7) and entry 10 have no tab.
constexpr Tab Tabs[] = {
    {QT_TRANSLATE_NOOP("CALarmSetWidget", "Video Loss"), 0},
    {QT_TRANSLATE_NOOP("CALarmSetWidget", "Exteranl"), 1},
    {QT_TRANSLATE_NOOP("CALarmSetWidget", "Motion Detect"), 2},
    {QT_TRANSLATE_NOOP("CALarmSetWidget", "Video Analyse"), 3},
    {QT_TRANSLATE_NOOP("CALarmSetWidget", "Video Blind"), 4},
    {QT_TRANSLATE_NOOP("CALarmSetWidget", "Disk Full"), 5},
    {QT_TRANSLATE_NOOP("CALarmSetWidget", "Disk Error"), 6},
    {QT_TRANSLATE_NOOP("CALarmSetWidget", "Human Detect"), 8},
    {QT_TRANSLATE_NOOP("CALarmSetWidget", "Face Detect"), 9},
};

bool supportedVendor(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9;
}

} // namespace

// m_tabs takes m_frame as its parent, so m_frame must stay declared before m_tabs in the class;
// members are initialised in that order.
CALarmSetWidget::CALarmSetWidget(QWidget *parent)
    : QWidget(parent), m_tree(new CDeviceTreeWidget(this, ChannelTreeKind)), m_frame(new QFrame(this)),
      m_tabs(new CTabWidget(m_frame))
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(10, 10, 10, 10);
    m_tree->setFixedWidth(200);
    m_tree->setMinimumSize(200, 200);
    m_tree->setMaximumSize(200, 65535);
    m_tree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_frame->setObjectName(QStringLiteral("MainFrame"));
    auto *frameLayout = new QHBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_tabs);
    for (const Tab &tab : Tabs) {
        auto *editor = new CAlarmLinkWidget(this);
        // Set before the tab can be shown, since the editor picks the rows to hide from its type
        // when it is shown.
        editor->setAlarmType(tab.type);
        m_tabs->addTab(editor, tr(tab.name));
        connect(editor, &CAlarmLinkWidget::saveAlarmUnit, this, &CALarmSetWidget::onSaveAlarmUnit);
        m_editors.append(editor);
    }
    layout->addWidget(m_tree);
    layout->addWidget(m_frame);
    // No channel is chosen yet; a click that reads a record enables the editors.
    m_frame->setEnabled(false);
    connect(m_tree, &CDeviceTreeWidget::channelClicked, this, &CALarmSetWidget::onClickedDeviceChannel);
}

CALarmSetWidget::~CALarmSetWidget() = default;

void CALarmSetWidget::onClickedDeviceChannel(long device, int channel)
{
    m_device = device;
    m_channel = channel;
    // Cleared before the checks, so a click that returns early also blocks saving for the channel
    // just kept.
    m_readOk = false;
    if (device <= 0 || channel < 0) {
        FancyMessageBox::showMessage(tr("Please select an available channel!"));
        m_frame->setEnabled(false);
        return;
    }
    m_frame->setEnabled(true);
    CGlobalLogic *facade = CGlobalLogic::Instance();
    Halvo_DeviceInfo info{};
    if (facade->getDeviceInfo(int(device), &info) <= 0 || !supportedVendor(info.Vendor)) {
        FancyMessageBox::showMessage(tr("Device does not support!"));
        m_frame->setEnabled(false);
        return;
    }
    m_frame->setEnabled(true);
    if (!m_settings)
        m_settings = std::make_unique<AlarmTypeSettings>();
    // The buffer is reused between clicks; zeroing it drops the previous channel's values before
    // the read.
    std::memset(m_settings.get(), 0, sizeof(AlarmTypeSettings));
    if (facade->getDeviceAlarmSettingConfig(device, channel, m_settings.get()) > 0) {
        m_frame->setEnabled(true);
        m_readOk = true;
        for (CAlarmLinkWidget *editor : m_editors)
            editor->setAlarmSettings(*m_settings);
        return;
    }
    m_frame->setEnabled(false);
    FancyMessageBox::showMessage(tr("Get channel alarm configuration failed!"));
}

void CALarmSetWidget::onSaveAlarmUnit(int type)
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        auto *editor = qobject_cast<CAlarmLinkWidget *>(m_tabs->widget(i));
        if (!editor || editor->alarmType() != type)
            continue;
        // Only a record read for the kept channel goes back to it, never the
        // one of an earlier channel.
        if (!m_readOk)
            return;
        // Replaces only this type's entry; the others go back as read or as last applied, without
        // edits still pending on other tabs.
        editor->getAlarmSettings(*m_settings);
        const int result = CGlobalLogic::Instance()->setDeviceAlarmSettingConfig(m_device, m_channel, m_settings.get());
        FancyMessageBox::showMessage(result != 0 ? tr("Save Success!") : tr("Save Failed!"));
        return;
    }
}
