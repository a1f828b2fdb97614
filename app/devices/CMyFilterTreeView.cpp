/*
 * Shows a tree through a filter proxy that stays the view's model for good; setModel only
 * exchanges the source beneath it. The indexes sent with the click signals therefore belong to the
 * proxy and need mapToSource before use on the source model. Search text becomes the proxy's
 * filter, and mouse presses and releases are turned into the click and check signals.
 */
#include "CMyFilterTreeView.h"

#include "CMyFilterProxyModel.h"
#include "TreeMouse.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>

CMyFilterTreeView::CMyFilterTreeView(QWidget *parent) : QTreeView(parent), m_proxy(new CMyFilterProxyModel(this))
{
    setObjectName(QStringLiteral("FileterTreeView"));
    verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    setHeaderHidden(true);
    setAutoScroll(true);
    setRootIsDecorated(false);
    // The base version is called by name because the override would make the proxy its own source.
    QTreeView::setModel(m_proxy);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont f = font();
    f.setPointSize(9);
    setFont(f);
    connect(this, &QTreeView::collapsed, this, &CMyFilterTreeView::onexpand_collapse);
    connect(this, &QTreeView::expanded, this, &CMyFilterTreeView::onexpand_collapse);
}

void CMyFilterTreeView::setModel(QAbstractItemModel *model)
{
    m_proxy->setSourceModel(model);
}

QSize CMyFilterTreeView::sizeHint() const
{
    QSize size = QTreeView::sizeHint();
    size.setWidth(200);
    return size;
}

void CMyFilterTreeView::onexpand_collapse()
{
    resizeColumnToContents(0);
}

void CMyFilterTreeView::patternChanged(const QString &pattern)
{
    QString text = pattern;
    // A dot is taken literally, so "192.168" matches only that text. Other special characters keep
    // their meaning: "cam.*" becomes "cam\.*", which is "cam" followed by any number of dots.
    text.replace(QLatin1Char('.'), QLatin1String("\\."));
    QRegularExpression expression(text, QRegularExpression::CaseInsensitiveOption);
    // A pattern that is no regular expression (an open bracket, say) is
    // matched as plain text rather than hiding every row.
    if (!expression.isValid())
        expression = QRegularExpression(QRegularExpression::escape(pattern), QRegularExpression::CaseInsensitiveOption);
    m_proxy->setFilterRegularExpression(expression);
}

void CMyFilterTreeView::searchActived(const QString &text)
{
    patternChanged(text);
    expand();
}

void CMyFilterTreeView::expand()
{
    // Walks only the top-level rows that pass the filter; deeper levels keep their state.
    for (int r = 0; r < m_proxy->rowCount(); ++r) {
        const QModelIndex index = m_proxy->index(r, 0);
        if (!isExpanded(index))
            QTreeView::expand(index);
    }
}

void CMyFilterTreeView::mousePressEvent(QMouseEvent *event)
{
    // The base class goes first because it moves the current index to the pressed row, which the
    // signals then report.
    QTreeView::mousePressEvent(event);
    switch (TreeMouse::pressedClick(this, event)) {
    case 1:
        emit leftClicked(currentIndex());
        break;
    case 2:
        emit rightClicked(currentIndex());
        break;
    default:
        break;
    }
}

// A release that toggled a check box is not passed on, so the base class does not also report it
// as a click.
void CMyFilterTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex toggled = TreeMouse::toggleCheckAt(this, event->position().toPoint());
    if (toggled.isValid()) {
        emit checkChanged(toggled);
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}
