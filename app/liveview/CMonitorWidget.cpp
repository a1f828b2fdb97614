/*
 * Fills the caption bar inherited from CVideoWidget with the controls of a live window and reports
 * their use as signals. A click first emits sig_activWnd with this window's handle and then the
 * signal for the action, so receivers learn the target before the request. The lists go straight
 * to slots of the base class. In the other direction, setFishModeList, setVideoProportion and
 * slot_setBtnCheck bring the controls in line with a state decided elsewhere.
 */
#include "CMonitorWidget.h"

#include "CToolButtonPainter.h"
#include "QSubWidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
const char *const ListSheet = "QComboBox{background-color:transparent;color:rgb(0,255,0);}";
}

CMonitorWidget::CMonitorWidget(QWidget *parent, int number, int style)
    : CVideoWidget(parent, number, style, VideoWndKind::Live)
{
    QWidget *b = bar();
    m_status = new QLabel(b);
    m_status->setMinimumWidth(20);
    m_status->setMaximumWidth(150);
    m_status->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_status->setFocusPolicy(Qt::NoFocus);

    m_fishList = makeList(tr("Fish Mode"));
    m_fishList->hide();
    m_proportionList = makeList(tr("Video Proportion"));
    // Filling a list moves its current index, but the connection to the base slot is made further
    // down, so this setup triggers no proportion change.
    m_proportionList->addItems({tr("Auto"), tr("Original"), tr("4:3"), tr("16:9")});
    m_proportionList->setCurrentIndex(0);

    m_record = makeButton(tr("Record"), "unrecord.png", "record.png", true, true);
    m_snapshot = makeButton(tr("Snapshot"), "snapshot.png", "snapshot2.png", false, true);
    m_audio = makeButton(tr("Audio"), "unaudio.png", "audio.png", true, true);
    m_ptz = makeButton(tr("PTZ"), "ptz.png", "ptz2.png", false, true);
    m_color = makeButton(tr("Video Color"), "color.png", "color2.png", false, true);
    m_close = makeButton(tr("Close"), "close.png", nullptr, false, false);

    QHBoxLayout *row = barLayout();
    for (QWidget *w : std::initializer_list<QWidget *>{m_status, m_fishList, m_proportionList, m_record, m_snapshot,
                                                       m_audio, m_ptz, m_color, m_close})
        row->addWidget(w);

    b->setFixedHeight(QSubWidget::BarHeight);
    // Lifts the bar above its sibling widgets so they cannot cover it; it then stays hidden until
    // showEvent or hideWndTitle shows it.
    b->raise();
    b->hide();
    surface()->setSizePolicy(QSizePolicy::Expanding, surface()->sizePolicy().verticalPolicy());

    connect(m_fishList, &QComboBox::currentIndexChanged, this, &CVideoWidget::slot_OnChangeFishMode);
    connect(m_proportionList, &QComboBox::currentIndexChanged, this, &CVideoWidget::slot_OnChangeProtortion);
    // The buttons are wired through clicked, not toggled, so setChecked calls from code do not
    // come back as user requests.
    connect(m_record, &QToolButton::clicked, this, &CMonitorWidget::slot_onRecordClick);
    connect(m_close, &QToolButton::clicked, this, &CMonitorWidget::slot_onStopClick);
    connect(m_audio, &QToolButton::clicked, this, &CMonitorWidget::slot_onAudioClick);
    connect(m_snapshot, &QToolButton::clicked, this, &CMonitorWidget::slot_onCaptureClick);
    connect(m_ptz, &QToolButton::clicked, this, &CMonitorWidget::onPtzClick);
    connect(m_color, &QToolButton::clicked, this, &CMonitorWidget::onColorClick);
    connect(this, &CVideoWidget::hideFunction, this, &CMonitorWidget::hideWndTitle);
    connect(surface(), &QSubWidget::sig_setText, m_status, &QLabel::setText);
}

QComboBox *CMonitorWidget::makeList(const QString &tip)
{
    auto *list = new QComboBox(bar());
    list->setToolTip(tip);
    list->setMinimumWidth(20);
    list->setMaximumWidth(80);
    list->view()->setFixedWidth(80);
    list->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Without focus the list does not take the keyboard away from the window when it is clicked.
    list->setFocusPolicy(Qt::NoFocus);
    list->setStyleSheet(QLatin1String(ListSheet));
    return list;
}

// Creates a bar button from one or two pictures. The second is optional: a null pointer, as for
// Close, leaves the icon with a single picture.
QToolButton *CMonitorWidget::makeButton(const QString &tip, const char *first, const char *second, bool checkable,
                                        bool painted)
{
    auto *button = new QToolButton(bar());
    button->setToolTip(tip);
    button->setMaximumSize(18, 18);
    button->setFocusPolicy(Qt::TabFocus);
    button->setCheckable(checkable);
    QIcon icon;
    icon.addFile(QStringLiteral(":/resources/images/") + QLatin1String(first), QSize(), QIcon::Normal, QIcon::Off);
    if (second) {
        const QString path = QStringLiteral(":/resources/images/") + QLatin1String(second);
        // A checkable button shows the second picture while it is checked, for example
        // "record.png" during recording. Other buttons have no On state, so theirs is filed under
        // the Selected mode instead.
        if (checkable)
            icon.addFile(path, QSize(20, 20), QIcon::Normal, QIcon::On);
        else
            icon.addFile(path, QSize(20, 20), QIcon::Selected, QIcon::Off);
    }
    button->setIcon(icon);
    if (painted)
        button->installEventFilter(CToolButtonPainter::Instance());
    return button;
}

// The second argument is ignored and the base gets false in its place, whatever the caller asks
// for.
void CMonitorWidget::setSelected(bool selected, bool)
{
    CVideoWidget::setSelected(selected, false);
}

// Rebuilds the fisheye list for a mode. Modes 0 to 3 share four ceiling entries and the mode is
// the row, so mode 2 selects "Ceil_2P". Mode 4 has a single wall entry at row 0, and -1 hides the
// list even if visible is true. Any other mode leaves the list empty.
void CMonitorWidget::setFishModeList(bool visible, int mode)
{
    m_fishList->setVisible(visible);
    // Clearing, adding the first item and selecting a row each can emit currentIndexChanged.
    // Without this disconnect the base slot would take the rebuild for a user's choice. Every path
    // must reach the connect at the end, so do not return early in between.
    disconnect(m_fishList, &QComboBox::currentIndexChanged, this, &CVideoWidget::slot_OnChangeFishMode);
    m_fishList->clear();
    if (mode == -1) {
        m_fishList->hide();
    } else if (mode >= 0 && mode <= 3) {
        for (const char *suffix : {"1O+3R", "4R", "2P", "1O"})
            m_fishList->addItem(tr("Ceil") + QLatin1Char('_') + QLatin1String(suffix));
        m_fishList->setCurrentIndex(mode);
    } else if (mode == 4) {
        m_fishList->addItem(tr("Wall") + QStringLiteral("_P180"));
        m_fishList->setCurrentIndex(0);
    }
    connect(m_fishList, &QComboBox::currentIndexChanged, this, &CVideoWidget::slot_OnChangeFishMode);
}

// The flag has to be raised first, because setCurrentIndex emits currentIndexChanged synchronously
// and the base slot runs before the call returns.
void CMonitorWidget::setVideoProportion(int row)
{
    setProgrammaticProportion(true);
    m_proportionList->setCurrentIndex(row);
}

void CMonitorWidget::hideWndTitle(bool hide)
{
    // Remembered as well as applied, so that showEvent can restore the same choice when the window
    // is shown again.
    m_hideTitle = hide;
    bar()->setVisible(!hide);
}

void CMonitorWidget::slot_onAudioClick()
{
    emit sig_activWnd(handle());
    emit sig_OnBtnClick(handle(), Btn_Audio);
}

void CMonitorWidget::slot_onRecordClick()
{
    emit sig_activWnd(handle());
    emit sig_OnBtnClick(handle(), Btn_Record);
}

void CMonitorWidget::slot_onStopClick()
{
    emit sig_activWnd(handle());
    emit sig_OnBtnClick(handle(), Btn_Stop);
}

void CMonitorWidget::slot_onCaptureClick()
{
    emit sig_activWnd(handle());
    emit sig_OnBtnClick(handle(), Btn_Capture);
}

// sig_onPtzClicked carries no handle, so the sig_activWnd before it is the only hint of which
// window was meant. The same holds for onColorClick.
void CMonitorWidget::onPtzClick()
{
    emit sig_activWnd(handle());
    emit sig_onPtzClicked();
}

void CMonitorWidget::onColorClick()
{
    emit sig_activWnd(handle());
    emit sig_colorBtnClicked();
}

// Only a request to show is passed on; false has no effect here.
void CMonitorWidget::onShowPtzWidget(bool show)
{
    if (show)
        emit sig_ptzBtnClicked();
}

// Sets the check mark from outside, replacing whatever the click itself toggled. Types without a
// checkable button are ignored.
void CMonitorWidget::slot_setBtnCheck(Btn_Type_EX type, bool on)
{
    if (type == Btn_Audio)
        m_audio->setChecked(on);
    else if (type == Btn_Record)
        m_record->setChecked(on);
}

void CMonitorWidget::slot_resetWnd()
{
    m_audio->setChecked(false);
    CVideoWidget::slot_resetWnd();
}

void CMonitorWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // An idle window leaves its bar as it is; a busy one shows it unless hideWndTitle asked for it
    // to be hidden.
    if (isBusy())
        bar()->setVisible(!m_hideTitle);
}

void CMonitorWidget::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
}
