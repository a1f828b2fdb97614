/*
 * Covers a table with a spinner overlay while the table is disabled. Callers drive it through
 * setEnabled: changeEvent and showEvent turn the enabled state into showLoading or hideLoading,
 * which are connected to the overlay's show and hide.
 */
#include "CLoadingTableView.h"

#include "LoadingSpinner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QScrollBar>

CLoadingTableView::CLoadingTableView(QWidget *parent, int a, bool b) : FreezeTableWidget(parent, a, b)
{
    m_overlay = new QWidget(this, Qt::WindowStaysOnTopHint);
    auto *layout = new QHBoxLayout(m_overlay);
    layout->setAlignment(Qt::AlignCenter);
    QLabel *spinner = LoadingSpinner::create(m_overlay, QStringLiteral("/image/loading_64_64.gif"), &m_movie);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    connect(this, &CLoadingTableView::showLoading, m_overlay, &QWidget::show);
    connect(this, &CLoadingTableView::hideLoading, m_overlay, &QWidget::hide);
}

void CLoadingTableView::showEvent(QShowEvent *event)
{
    // Puts the overlay above child widgets added after it was made.
    m_overlay->raise();
    if (isEnabled())
        emit hideLoading();
    else
        emit showLoading();
    FreezeTableWidget::showEvent(event);
}

void CLoadingTableView::changeEvent(QEvent *event)
{
    // Also arrives when a parent widget is disabled or enabled, so the overlay follows that as
    // well.
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            emit hideLoading();
        else
            emit showLoading();
    }
    FreezeTableWidget::changeEvent(event);
}

void CLoadingTableView::resizeEvent(QResizeEvent *event)
{
    // No layout manages the overlay, so its size has to follow the table's here.
    m_overlay->resize(size());
    FreezeTableWidget::resizeEvent(event);
}
