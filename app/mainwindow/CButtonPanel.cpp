/*
 * Builds a group box with a flow of picture buttons above a tip label, and reports clicks by
 * button id. appendButton creates a button, registers it under its id in the button group and
 * installs the panel as its event filter; setButtonHidden later finds it by that id. The filter
 * copies the hovered button's whatsThis text into the tip label and clears the label when the
 * mouse leaves.
 */
#include "CButtonPanel.h"

#include "CFunToolButton.h"
#include "CSkinManager.h"
#include "FlowLayout.h"
#include "sTabInfo.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Shared by all panels of the process, so automatic ids keep counting up from one panel to the
// next: 1, 2, 3.
int s_nextAutoId = 1;
}

CButtonPanel::CButtonPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ButtonPannel"));
    setAcceptDrops(false);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addSpacing(10);
    m_box = new QGroupBox(this);
    m_box->setObjectName(QStringLiteral("ButtonPanelGroup"));
    outer->addWidget(m_box);
    auto *column = new QVBoxLayout(m_box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_row = new FlowLayout(0, 20, 10);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSkipHidden(true);
    // The rows sit in the middle of the group's height.
    column->addStretch();
    column->addLayout(m_row);
    auto *tipRow = new QHBoxLayout();
    tipRow->setContentsMargins(30, 0, 0, 0);
    m_tip = new QLabel(m_box);
    m_tip->setObjectName(QStringLiteral("ButtonPannelTip"));
    m_tip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The fixed height keeps the rows still when the tip comes and goes.
    m_tip->setFixedHeight(20);
    tipRow->addWidget(m_tip);
    column->addLayout(tipRow);
    column->addStretch();
    m_group = new QButtonGroup(this);
    connect(m_group, &QButtonGroup::idClicked, this, &CButtonPanel::btnClicked);
}

// Returns the id the button ended up with, which a caller passing -1 needs for setButtonHidden.
// The pictures come from the skin folder by key, not from the icon argument: key abc loads
// abc_normal.png, abc_press.png and abc_dis.png.
int CButtonPanel::appendButton(const QString &title, const QString &tip, const QIcon &, int id, const QSize &size,
                               const QString &key)
{
    auto *button = new CFunToolButton(m_box, size);
    const QString caption = breakLongTitle(title);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const QString base = CSkinManager::skinPath() + QStringLiteral("/buttons/") + key;
    button->setImages(base + QStringLiteral("_normal.png"), base + QStringLiteral("_press.png"),
                      base + QStringLiteral("_press.png"), base + QStringLiteral("_dis.png"));
    button->setIconSize(size);
    button->setFixedSize(size);
    button->setContentsMargins(0, 0, 0, 0);
    // The top margin arrives with the first button; setting it again for later ones changes
    // nothing.
    m_row->setContentsMargins(0, 20, 0, 0);
    button->installEventFilter(this);
    button->setWhatsThis(tip);
    m_row->addWidget(button);
    if (id == -1)
        id = s_nextAutoId++;
    button->setButtonInfo(id, caption);
    connect(button, &CFunToolButton::btnClicked, this, &CButtonPanel::btnClicked);
    m_group->addButton(button, id);
    return id;
}

void CButtonPanel::setButtonHidden(int id, bool hidden)
{
    QAbstractButton *button = m_group->button(id);
    // An id that was never appended is ignored.
    if (!button)
        return;
    button->setHidden(hidden);
    // The caption is a label beside the button: a button hidden before it was
    // ever shown gets no hide event that would take its caption along.
    if (auto *fun = qobject_cast<CFunToolButton *>(button))
        fun->caption()->setHidden(hidden);
}

void CButtonPanel::setTitle(const QString &title)
{
    m_box->setTitle(title);
}

bool CButtonPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *button = qobject_cast<CFunToolButton *>(watched)) {
        if (event->type() == QEvent::Enter)
            m_tip->setText(button->whatsThis());
        else if (event->type() == QEvent::Leave)
            m_tip->clear();
    }
    // Events are only watched here: the base class filter returns false, so the button still gets
    // its own enter and leave.
    return QWidget::eventFilter(watched, event);
}
