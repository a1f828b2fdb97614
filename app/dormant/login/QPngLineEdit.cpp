/*
 * Lays an icon button over the left end of a line edit and widens the edit's text margin so that
 * typing starts beside it. On request a second, checkable button is put at the right end, and its
 * clicks are passed on through clickedRightBtn().
 */
#include "QPngLineEdit.h"

#include "CSkinManager.h"

#include <QHBoxLayout>
#include <QLineEdit>

QPngLineEdit::QPngLineEdit(QLineEdit *edit, const QString &iconName, bool rightButton, const QString &rightIconBase,
                           const QString &, const QString &)
    : IconButton(edit)
{
    setFixedSize(ButtonSize, ButtonSize);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFader(1.0f);

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addStretch();
    layout->addWidget(this);
    // The reversed direction puts the stretch, added first, on the right and the picture at the
    // left end.
    layout->setDirection(QBoxLayout::RightToLeft);

    if (rightButton) {
        auto *right = new QToolButton(edit);
        right->setFixedSize(ButtonSize, ButtonSize);
        right->setFocusPolicy(Qt::NoFocus);
        right->setCursor(Qt::PointingHandCursor);
        // Placed once: the button stays where the edit's first width put it.
        right->move(edit->width() - ButtonSize, 0);
        right->setCheckable(true);
        right->setChecked(false);
        right->setStyleSheet(QStringLiteral("QToolButton{border-image: url(%1/icons/%2_unselect.png);}")
                                 .arg(CSkinManager::skinPath(), rightIconBase));
        right->setObjectName(QStringLiteral("PasswordToolButton"));
        // clicked carries the new checked state, so the first click reports true and the second
        // false.
        connect(right, &QToolButton::clicked, this, &QPngLineEdit::clickedRightBtn);
    }

    edit->setLayout(layout);
    // Only the left margin makes room for a button.
    edit->setTextMargins(ButtonSize, 1, 1, 1);
    const QString picture = CSkinManager::skinPath() + QStringLiteral("/icons/") + iconName;
    setIcon(QIcon(picture));
    setStyleSheet(QStringLiteral("QPngLineEdit{border-image: url(%1);}").arg(picture));
}

QPngLineEdit::~QPngLineEdit() = default;
