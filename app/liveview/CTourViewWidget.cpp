/*
 * Puts a close button in the caption bar and turns a click on it into activation of the window
 * followed by a stop request, both carrying its handle.
 */
#include "CTourViewWidget.h"

#include <QHBoxLayout>
#include <QToolButton>

CTourViewWidget::CTourViewWidget(QWidget *parent, int number, int style, int kind)
    : CVideoWidget(parent, number, style, kind)
{
    m_close = new QToolButton(bar());
    m_close->setMaximumSize(18, 18);
    m_close->setFocusPolicy(Qt::TabFocus);
    m_close->setToolTip(tr("Close"));
    m_close->setIcon(QIcon(QStringLiteral(":/resources/images/close.png")));
    barLayout()->addWidget(m_close);
    connect(m_close, &QToolButton::clicked, this, &CTourViewWidget::slot_onStopClick);
}

void CTourViewWidget::slot_onStopClick()
{
    emit sig_activWnd(handle());
    emit sig_OnBtnClick(handle(), Btn_Stop);
}

void CTourViewWidget::OnActive(bool selected, bool)
{
    // The qualified call is needed because this class's setSelected override calls OnActive; a
    // virtual call here would recurse without end.
    CVideoWidget::setSelected(selected, false);
    bar()->setVisible(selected);
}

void CTourViewWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
}
