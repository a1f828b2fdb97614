/*
 * Builds a line edit with a clear button laid over its end and tells listeners what text to filter
 * by. Typing reaches them through the edit's textEdited signal, while reset and the show event
 * emit filterChanged themselves, because textEdited stays silent when code changes the text. Any
 * change of the text, typed or not, also passes checkButton, which fades the button.
 */
#include "FilterWidget.h"

#include "HintLineEdit.h"
#include "IconButton.h"
#include "ResourceIcon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QStyle>

FilterWidget::FilterWidget(QWidget *parent, int layoutMode)
    : QWidget(parent), m_edit(new HintLineEdit(this)), m_button(new IconButton(m_edit))
{
    setObjectName(QStringLiteral("FileterWidget"));
    m_edit->setPlaceholderText(tr("Filter"));
    QSize area(22, 18);
    if (QApplication::style()->inherits("OxygenStyle"))
        area.setWidth(std::max(24, area.width()));
    QMargins margins = m_edit->textMargins();
    if (layoutDirection() == Qt::LeftToRight)
        margins.setRight(area.width());
    else
        margins.setLeft(area.width());
    // Keeps typed text from running under the button. resizeEvent reads this margin back to size
    // the button, so both must use the same side.
    m_edit->setTextMargins(margins);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (layoutMode == 0)
        layout->addStretch();
    layout->addWidget(m_edit);

    const bool ltr = layoutDirection() == Qt::LeftToRight;
    QIcon icon = QIcon::fromTheme(ltr ? QStringLiteral("edit-clear-locationbar-rtl")
                                      : QStringLiteral("edit-clear-locationbar-ltr"),
                                  QIcon::fromTheme(QStringLiteral("edit-clear")));
    if (icon.isNull())
        icon = resourceIcon(QStringLiteral("cleartext.png"));
    m_button->setIcon(icon);
    m_button->setToolTip(tr("Clear text"));
    connect(m_button, &QToolButton::clicked, this, &FilterWidget::reset);
    connect(m_edit, &QLineEdit::textChanged, this, &FilterWidget::checkButton);
    connect(m_edit, &QLineEdit::textEdited, this, &FilterWidget::filterChanged);
}

QString FilterWidget::text() const
{
    return m_edit->text();
}

void FilterWidget::setText(const QString &text)
{
    m_edit->setText(text);
}

void FilterWidget::setEditHeight(int height)
{
    setFixedHeight(height);
    m_edit->setFixedHeight(height);
}

void FilterWidget::checkButton(const QString &text)
{
    // Fades only when the text turns from empty to filled or back: "" to "a" fades in, "a" to "ab"
    // starts nothing.
    if (m_oldText.isEmpty() || text.isEmpty())
        m_button->animateShow(!m_edit->text().isEmpty());
    m_oldText = text;
}

void FilterWidget::reset()
{
    if (!m_edit->text().isEmpty()) {
        m_edit->clear();
        // clear() raises textChanged but not textEdited, so the empty filter has to be announced
        // here.
        emit filterChanged(QString());
    }
}

void FilterWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QMargins margins = m_edit->textMargins();
    const bool ltr = layoutDirection() == Qt::LeftToRight;
    // With a right margin of 22, m is 26, and in an edit 200 pixels wide the button starts at x =
    // 174.
    const int m = (ltr ? margins.right() : margins.left()) + 4;
    QRect r = m_edit->rect();
    if (ltr)
        r.setLeft(r.left() + r.width() - m);
    else
        r.setRight(r.right() - (r.width() - m));
    m_button->setGeometry(r);
}

void FilterWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit filterChanged(m_edit->text());
}
