/*
 * Builds a one-row tool bar that turns clicks into two signals, changePageNum for a grid size and
 * wndBtnClicked for a window action. The grid sizes are checkable actions in one exclusive group,
 * whether they sit on a split button or in the More menu, so a single handler reads the number
 * from the action's data. Window buttons share one slot that tells them apart by sender. State
 * comes back through setWndBtnState, SetShowWndNo and setWndBtnEnabled, which change the buttons
 * without emitting either signal.
 */
#include "CMonitorToolBar.h"

#include "CVoiceControl.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace {
// The index ties three things together: the count, the entry in m_splits and the picture number,
// which is index + 1. Index 3, for example, means 8 windows and the picture "button4 normal.png".
// The loops below run to a literal 6, so a new count needs them changed too.
const int SplitCounts[] = {1, 4, 6, 8, 9, 16};
}

CMonitorToolBar::CMonitorToolBar(QWidget *parent) : QWidget(parent), m_voiceMenu(new CVoiceControl)
{
    registerVideoMetaTypes();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setFixedHeight(25);

    auto makeWindowButton = [this](const QString &text, const char *icon, int width, bool checkable) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setIcon(QIcon(QStringLiteral(":/resources/images/") + QLatin1String(icon)));
        b->setFixedSize(width, 25);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setCheckable(checkable);
        // All four buttons share this slot, which identifies them by pointer, so a new button also
        // needs a branch there or it is reported as Btn_Stop.
        connect(b, &QToolButton::clicked, this, &CMonitorToolBar::OnWndBtnClicked);
        return b;
    };
    m_stop = makeWindowButton(tr("Stop"), "stop.png", 75, false);
    m_capture = makeWindowButton(tr("Capture"), "snapshot.png", 80, false);
    m_record = makeWindowButton(tr("Record"), "unrecord.png", 75, true);
    m_audio = makeWindowButton(tr("Audio"), "audio.png", 75, true);
    m_voice = new QToolButton(this);
    m_voice->setFixedSize(15, 25);
    m_voice->setPopupMode(QToolButton::InstantPopup);
    // QToolButton does not take ownership of a menu; the unique_ptr member keeps it alive.
    m_voice->setMenu(m_voiceMenu.get());
    for (QWidget *w : std::initializer_list<QWidget *>{m_stop, m_capture, m_record, m_audio, m_voice})
        layout->addWidget(w);
    layout->addStretch();

    // One group spans the split buttons and the More entries, so picking 25 in the menu also
    // releases a checked split button.
    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    for (int i = 0; i < 6; ++i) {
        auto *b = new QToolButton(this);
        b->setFixedSize(41, 25);
        auto *a = new QAction(this);
        a->setCheckable(true);
        a->setData(SplitCounts[i]);
        m_group->addAction(a);
        // The button mirrors its default action, so checking the action is what makes the
        // QToolButton:checked picture appear.
        b->setDefaultAction(a);
        b->setStyleSheet(QStringLiteral("QToolButton{background-image:url(:/resources/images/button%1 normal.png)}"
                                        "QToolButton:checked{background-image:url(:/resources/images/button%1 "
                                        "press.png)}")
                             .arg(i + 1));
        layout->addWidget(b);
        m_splits.append(b);
    }
    m_more = new QToolButton(this);
    m_more->setText(tr("More"));
    m_more->setFixedSize(50, 25);
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator {image: None;}"));
    auto *menu = new QMenu(m_more);
    m_action25 = menu->addAction(QStringLiteral("25"));
    m_action36 = menu->addAction(QStringLiteral("36"));
    for (QAction *a : {m_action25, m_action36}) {
        a->setCheckable(true);
        // The number comes from the entry's own text, "25" giving 25, so these texts must stay
        // plain digits.
        a->setData(a->text().toInt());
        m_group->addAction(a);
    }
    m_more->setMenu(menu);
    layout->addWidget(m_more);

    connect(m_group, &QActionGroup::triggered, this, &CMonitorToolBar::onFrameButtonClick);
    setStyleSheet(QStringLiteral(
        "QWidget{border-bottom:1px solid #cccccc;background:qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, "
        "stop:0 rgba(249, 249, 249, 255),stop:1 rgba(221, 218, 217, 255));}QToolButton{border-top:0px;border-left:"
        "1px outset #dddddd;border-right:1px outset #cccccc}QToolButton:checked{border-left:1px inset "
        "#dddddd;border-right:1px inset #cccccc}"));
}

// Defaulted here rather than in the header because deleting the unique_ptr needs the complete
// CVoiceControl type.
CMonitorToolBar::~CMonitorToolBar() = default;

QList<QAction *> CMonitorToolBar::countActions() const
{
    return m_group->actions();
}

// Runs when a user triggers an action, not on setChecked. Picking the size that is already checked
// emits it again.
void CMonitorToolBar::onFrameButtonClick(QAction *action)
{
    emit changePageNum(action->data().toInt());
}

void CMonitorToolBar::OnWndBtnClicked()
{
    QObject *s = sender();
    Btn_Type_EX type = Btn_Stop;
    if (s == m_capture)
        type = Btn_Capture;
    else if (s == m_record)
        type = Btn_Record;
    else if (s == m_audio)
        type = Btn_Audio;
    emit wndBtnClicked(type);
}

// setChecked does not emit clicked, so reporting a state here cannot loop back into wndBtnClicked.
// Types other than record and audio have no lasting state and are ignored.
void CMonitorToolBar::setWndBtnState(Btn_Type_EX type, int state)
{
    if (type == Btn_Record)
        m_record->setChecked(state != 0);
    else if (type == Btn_Audio)
        m_audio->setChecked(state != 0);
}

void CMonitorToolBar::SetShowWndNo(int count)
{
    if (m_lastChecked) {
        m_lastChecked->defaultAction()->setChecked(false);
        m_lastChecked->setChecked(false);
        m_lastChecked = nullptr;
    }
    // An exclusive group would keep its old action checked; nothing may stay
    // checked for a count without a button.
    m_group->setExclusive(false);
    for (QAction *a : m_group->actions())
        a->setChecked(false);
    m_group->setExclusive(true);
    // For count 9 the match is at index 4, so m_splits[4] is checked and remembered. A count of 25
    // or 36 falls through to the menu actions and leaves m_lastChecked null; a count such as 5
    // leaves everything unchecked.
    for (int i = 0; i < 6; ++i) {
        if (SplitCounts[i] == count) {
            m_splits[i]->defaultAction()->setChecked(true);
            m_lastChecked = m_splits[i];
            return;
        }
    }
    if (count == 25)
        m_action25->setChecked(true);
    else if (count == 36)
        m_action36->setChecked(true);
}

// Covers the window actions only; the split buttons and More stay usable while these are disabled.
void CMonitorToolBar::setWndBtnEnabled(bool enabled)
{
    for (QToolButton *b : {m_stop, m_capture, m_record, m_audio, m_voice})
        b->setEnabled(enabled);
}
