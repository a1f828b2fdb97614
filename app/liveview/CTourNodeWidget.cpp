/*
 * Builds one tour's tile and reports clicks on it with the project index it was last given. The
 * tile changes nothing itself: the owner connects to its edit and remove signals and decides what
 * follows.
 */
#include "CTourNodeWidget.h"

#include "CTourNodeWnd.h"
#include "FixedText.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

CTourNodeWidget::CTourNodeWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_caption = new QLabel(tr("Project 1"), this);
    m_caption->setFixedHeight(20);
    auto *gap = new QFrame(this);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_close = new QToolButton(this);
    m_close->setFixedSize(20, 20);
    m_close->setObjectName(QStringLiteral("TabCloseButton"));
    m_wnd = new CTourNodeWnd(this);
    m_wnd->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_caption, 0, 0);
    layout->addWidget(gap, 0, 1);
    layout->addWidget(m_close, 0, 2);
    // The miniature spans all three columns. With no margins or spacing, a tile 135 high leaves it
    // 115 below the caption of 20.
    layout->addWidget(m_wnd, 1, 0, 1, 3);
    connect(m_close, &QToolButton::clicked, this, &CTourNodeWidget::onClose);
    connect(m_wnd, &QToolButton::clicked, this, &CTourNodeWidget::onEdit);
}

void CTourNodeWidget::setProject(int index, const Halvo_ProjectInfo &project)
{
    // A tour named Gate with a stay time of 20 reads "Gate--Stay 20 S" when untranslated.
    m_caption->setText(QStringLiteral("%1--%2 %3 %4")
                           .arg(FixedText::read(project.Name), tr("Stay"))
                           .arg(project.StayTime)
                           .arg(QStringLiteral("S")));
    m_index = index;
    m_wnd->setWndNum(project.WindowMode);
}

void CTourNodeWidget::onClose()
{
    // The tile stays as it is; the owner may still refuse or ask first.
    emit remove(m_index);
}

void CTourNodeWidget::onEdit()
{
    emit edit(m_index);
}
