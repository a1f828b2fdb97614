/*
 * Turns clicks and list choices into signals for the page and paints the state that comes back.
 * The constructor sets up the lists, icons and connections, and its order matters because filling
 * a list already fires its signals. Play state arrives through the panel's own signals, which the
 * page emits into and which lead to onPlayOrPauseState(). The last source and the sync state are
 * remembered, since the two together decide whether the frame buttons may be used.
 */
#include "CPlaybackToolBtnPanel.h"

#include "CSkinManager.h"
#include "FancyMessageBox.h"
#include "PlaybackDialogs.h"
#include "RecordKinds.h"
#include "ui_CPlaybackToolBtnPanel.h"

#include <QButtonGroup>
#include <QDir>

namespace {

// In both looks %1 is the skin folder and %2 the picture's stem; setPlayLook() fills them in.
const char *const CheckedLook =
    "QToolButton:checked{border:0px;background-image:url(%1/buttons/%2Normal.png)}QToolButton:hover{border:0px;"
    "background-image:url(%1/buttons/%2Normal.png);color:rgb(250,250,250)}QToolButton:pressed{border:0px;"
    "background-image:url(%1/buttons/%2Normal.png);color:rgb(250,250,250)}";
const char *const UncheckedLook =
    "QToolButton{border:0px;background-image:url(%1/buttons/%2Normal.png);}QToolButton:hover{border:0px;"
    "background-image:url(%1/buttons/%2Normal.png);color:rgb(250,250,250)}QToolButton:pressed{border:0px;"
    "background-image:url(%1/buttons/%2Normal.png);color:rgb(250,250,250)}";

struct Images
{
    int id;
    const char *normal;
    const char *disabled;
};

// PlayPause has no row because setPlayLook() draws it with a style sheet.
constexpr Images ButtonImages[] = {
    {CPlaybackToolBtnPanel::OpenFile, "/buttons/OpenFile.png", nullptr},
    {CPlaybackToolBtnPanel::Slow, "/buttons/SlowNormal.png", "/buttons/SlowDisabled.png"},
    {CPlaybackToolBtnPanel::PreFrame, "/buttons/PreFrameNormal.png", "/buttons/PreFrameDisabled.png"},
    {CPlaybackToolBtnPanel::NextFrame, "/buttons/NextFrameNormal.png", "/buttons/NextFrameDisabled.png"},
    {CPlaybackToolBtnPanel::Fast, "/buttons/FastNormal.png", "/buttons/FastDisabled.png"},
    {CPlaybackToolBtnPanel::Stop, "/buttons/StopNormal.png", "/buttons/StopDisabled.png"}};

} // namespace

CPlaybackToolBtnPanel::CPlaybackToolBtnPanel(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::CPlaybackToolBtnPanel>())
{
    m_ui->setupUi(this);
    m_ui->buttonBox->setObjectName("VToolBtnPanelGroup");
    // Hidden until the record view "Time" is chosen.
    connect(m_ui->recordViewList, &QComboBox::currentIndexChanged, this, &CPlaybackToolBtnPanel::onPlayModeChanged);
    // Adding to the empty list moves its index from -1 to 0, so the slot connected above runs with
    // row 0 and hides the sync box and the status label. The signal to the outside is connected
    // after this, so the start-up change is not passed on.
    m_ui->recordViewList->addItems({tr("File"), tr("Time")});
    connect(m_ui->recordViewList, &QComboBox::currentIndexChanged, this,
            &CPlaybackToolBtnPanel::emitChangeRecordPanelType);
    connect(this, &CPlaybackToolBtnPanel::setCurrentIndex, m_ui->recordViewList, &QComboBox::setCurrentIndex);
    connect(m_ui->syncPlay, &QCheckBox::stateChanged, this, &CPlaybackToolBtnPanel::changeSynPlayState);
    connect(m_ui->syncPlay, &QCheckBox::stateChanged, this, &CPlaybackToolBtnPanel::onSynPlayStateChanged);

    m_buttons = new QButtonGroup(this);
    // In an exclusive group Qt refuses to uncheck the checked button, so setPlayLook(false, ...)
    // could not clear the play button.
    m_buttons->setExclusive(false);
    // The order must match enum Button, because the array index becomes the group id that button()
    // looks up: playButton at 3 is PlayPause.
    const QToolButton *const all[] = {m_ui->openFileButton,  m_ui->slowButton, m_ui->preFrameButton, m_ui->playButton,
                                      m_ui->nextFrameButton, m_ui->fastButton, m_ui->stopButton};
    for (int id = 0; id < int(std::size(all)); ++id) {
        auto *b = const_cast<QToolButton *>(all[id]);
        b->setObjectName("VToolBtn");
        m_buttons->addButton(b, id);
    }
    const QString skin = CSkinManager::skinPath();
    for (const Images &i : ButtonImages) {
        QIcon icon;
        icon.addFile(skin + i.normal, QSize(48, 48), QIcon::Normal);
        if (i.disabled)
            icon.addFile(skin + i.disabled, QSize(48, 48), QIcon::Disabled);
        button(i.id)->setIcon(icon);
    }
    m_ui->preFrameButton->setEnabled(false);
    m_ui->playButton->setCheckable(true);
    setPlayLook(true, "Play");

    // The parent is known here only as a QWidget, so its slot is found and called by name. With
    // the parent as context object, the connection ends when the parent is destroyed.
    if (parent && parent->metaObject()->indexOfSlot("onOpenFile()") >= 0)
        connect(m_ui->openFileButton, &QToolButton::clicked, parent,
                [parent] { QMetaObject::invokeMethod(parent, "onOpenFile"); });
    connect(m_ui->slowButton, &QToolButton::clicked, this, &CPlaybackToolBtnPanel::slow);
    connect(m_ui->preFrameButton, &QToolButton::clicked, this, &CPlaybackToolBtnPanel::preFrame);
    connect(m_ui->playButton, &QToolButton::clicked, this, &CPlaybackToolBtnPanel::playOrPause);
    connect(m_ui->nextFrameButton, &QToolButton::clicked, this, &CPlaybackToolBtnPanel::nextFrame);
    connect(m_ui->fastButton, &QToolButton::clicked, this, &CPlaybackToolBtnPanel::fast);
    connect(m_ui->stopButton, &QToolButton::clicked, this, &CPlaybackToolBtnPanel::stop);
    connect(this, &CPlaybackToolBtnPanel::emitChangedPausedStyle, this, &CPlaybackToolBtnPanel::onPlayOrPauseState);
    connect(this, &CPlaybackToolBtnPanel::emitChangedPausedStyleFrame, this,
            &CPlaybackToolBtnPanel::onPlayOrPauseState);
    connect(this, &CPlaybackToolBtnPanel::emitChangedStopedStyle, m_ui->stopButton, &QToolButton::setEnabled);

    m_ui->splitList->addItems({tr("Split 1"), tr("Split 4"), tr("Split 9"), tr("Split 16"), tr("Full Screen")});
    // Row 1, four windows, matches the start value of m_lastSplit. It is set before the connect
    // below, so building the panel asks for no window change.
    m_ui->splitList->setCurrentIndex(1);
    connect(m_ui->splitList, &QComboBox::currentIndexChanged, this, &CPlaybackToolBtnPanel::onWndModeChanged);
    connect(this, &CPlaybackToolBtnPanel::setCurWndMode, m_ui->splitList, &QComboBox::setCurrentIndex);
}

CPlaybackToolBtnPanel::~CPlaybackToolBtnPanel() = default;

QToolButton *CPlaybackToolBtnPanel::button(int id) const
{
    return qobject_cast<QToolButton *>(m_buttons->button(id));
}

// setChecked() does not emit clicked, so showing a reported state here cannot start playOrPause
// again.
void CPlaybackToolBtnPanel::setPlayLook(bool checked, const QString &stem)
{
    m_ui->playButton->setChecked(checked);
    m_ui->playButton->setStyleSheet(QString(checked ? CheckedLook : UncheckedLook).arg(CSkinManager::skinPath(), stem));
}

void CPlaybackToolBtnPanel::onOpenFile()
{
    const QString path = playbackDialogs().openFileName(this, tr("Open File"), QDir::currentPath(),
                                                        tr("Record File") + "(*.h264 *.h265 *.avi)");
    // Empty means the dialog was cancelled.
    if (path.isEmpty())
        return;
    if (RecordKinds::fitsFileName(path))
        emit emitPlayLocalFile(path);
    else
        FancyMessageBox::showMessage(tr("Open file failed, the record file path was too long"));
}

void CPlaybackToolBtnPanel::onLocalStyle() {}

void CPlaybackToolBtnPanel::onRemoteStyle() {}

void CPlaybackToolBtnPanel::onWndModeChanged(int row)
{
    if (row < 0)
        return;
    // Rows 0 to 3 are square grids, so row 2 gives 3 * 3 = 9 windows. Full screen, row 4, is not
    // kept in m_lastSplit, which lets onSetWndModeNum() return to the grid used before.
    if (row <= 3) {
        m_lastSplit = row;
        emit changeWindowMode((row + 1) * (row + 1));
    } else {
        emit emitMaximizeWindow(true);
    }
}

void CPlaybackToolBtnPanel::onPlayModeChanged(int row)
{
    m_ui->syncPlay->setVisible(row == 1);
    m_ui->statusLabel->setVisible(row == 1);
}

// Speeds are in units where 1024 is normal, so 256 is a quarter. A value outside the three cases,
// such as 1024 or a fast speed, clears the suffix.
void CPlaybackToolBtnPanel::onSlowedSpeed(int speed)
{
    QString suffix;
    if (speed == 128)
        suffix = " X1/8";
    else if (speed == 256)
        suffix = " X1/4";
    else if (speed == 512)
        suffix = " X1/2";
    m_ui->slowButton->setToolTip(tr("Slow") + suffix);
}

void CPlaybackToolBtnPanel::onFastedSpeed(int speed)
{
    QString suffix;
    if (speed == 2048)
        suffix = " X2";
    else if (speed == 4096)
        suffix = " X4";
    else if (speed == 8192)
        suffix = " X8";
    m_ui->fastButton->setToolTip(tr("Fast") + suffix);
}

void CPlaybackToolBtnPanel::onSetWndModeNum()
{
    // Moves the split list back to the last grid. If the row really changes, onWndModeChanged()
    // runs and requests that window count again; if it is already there, nothing is sent.
    emit setCurWndMode(m_lastSplit);
}

void CPlaybackToolBtnPanel::onPlayOrPauseState(bool playing)
{
    m_ui->playButton->setToolTip(playing ? tr("Pause") : tr("Play"));
    setPlayLook(playing, playing ? "Pause" : "Play");
}

void CPlaybackToolBtnPanel::onPlaySourceChanged(int source)
{
    m_source = source;
    // Stepping back is offered for source 0 alone. Stepping forward is blocked just for source 1
    // with sync play on.
    m_ui->preFrameButton->setEnabled(source == 0);
    m_ui->nextFrameButton->setEnabled(true);
    if (source == 1 && m_syncState != 0)
        m_ui->nextFrameButton->setEnabled(false);
}

void CPlaybackToolBtnPanel::onSynPlayStateChanged(int state)
{
    // Stored first, because onPlaySourceChanged() reads it when it works out the frame buttons
    // again for the unchanged source.
    m_syncState = state;
    onPlaySourceChanged(m_source);
}
