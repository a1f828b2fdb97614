/*
 * Wraps each action in a FancyToolButton and keeps the buttons in an inner row. The outer layout
 * holds the gap of 8 pixels after that row, so insert positions count only the row's own entries.
 */
#include "FancyActionBar.h"

#include "FancyToolButton.h"

#include <QAction>
#include <QHBoxLayout>

FancyActionBar::FancyActionBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("actionbar"));
    m_actionRow = new QHBoxLayout;
    auto *outer = new QHBoxLayout;
    outer->addLayout(m_actionRow);
    outer->addSpacing(8);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setLayout(outer);
    setContentsMargins(0, 2, 0, 0);
}

FancyToolButton *FancyActionBar::makeButton(QAction *action)
{
    auto *button = new FancyToolButton(this);
    button->setDefaultAction(action);
    // Lets the button follow the action's visibility when the action changes.
    connect(action, &QAction::changed, button, &FancyToolButton::actionChanged);
    return button;
}

void FancyActionBar::insertActionAt(int index, QAction *action)
{
    // A negative index appends the button at the end.
    m_actionRow->insertWidget(index, makeButton(action));
}

void FancyActionBar::appendAction(QAction *action)
{
    m_actionRow->addWidget(makeButton(action));
}

QSize FancyActionBar::minimumSizeHint() const
{
    return sizeHint();
}

// Left empty so that the bar draws no background; the buttons still paint themselves.
void FancyActionBar::paintEvent(QPaintEvent *) {}
