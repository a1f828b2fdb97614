/*
 * Shows one alarm-link project as a tile and turns clicks on it into edit and remove requests. The
 * tile changes nothing itself: its signals carry the index last given to setProject, and the owner
 * has to act on them. Before setProject that index is -1.
 */
#include "CAlarmLinkNodeWidget.h"

#include "CTourNodeWnd.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

CAlarmLinkNodeWidget::CAlarmLinkNodeWidget(QWidget *parent)
    : QWidget(parent), m_title(new QLabel(QStringLiteral("Project 1"), this)), m_close(new QToolButton(this)),
      m_miniature(new CTourNodeWnd(this))
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_title->setFixedHeight(20);
    auto *stretch = new QFrame(this);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_close->setFixedSize(20, 20);
    m_close->setObjectName(QStringLiteral("TabCloseButton"));
    m_miniature->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_title, 0, 0);
    layout->addWidget(stretch, 0, 1);
    layout->addWidget(m_close, 0, 2);
    layout->addWidget(m_miniature, 1, 0, 1, 3);
    connect(m_close, &QToolButton::clicked, this, &CAlarmLinkNodeWidget::onClose);
    connect(m_miniature, &CTourNodeWnd::clicked, this, &CAlarmLinkNodeWidget::onEdit);
}

// Of the record only the window count is used; the title is a fixed text. The index is kept as
// given, so when projects move in the list the owner must call this again.
void CAlarmLinkNodeWidget::setProject(int nIndex, const AlarmLinkSetInfo &info)
{
    m_title->setText(tr("Alarm Link Project"));
    m_index = nIndex;
    m_miniature->setWndNum(info.nWndNum);
}

void CAlarmLinkNodeWidget::onClose()
{
    emit remove(m_index);
}

void CAlarmLinkNodeWidget::onEdit()
{
    emit edit(m_index);
}
