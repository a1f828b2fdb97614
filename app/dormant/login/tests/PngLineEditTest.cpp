/*
 * Checks how the button sits in a line edit: its parent, size and focus policy, the text margins,
 * and the optional right button with its signal and position.
 */
#include "QPngLineEdit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(PngLineEdit, TextMarginsMakeRoomForThePictureOnly)
{
    for (bool right : {false, true}) {
        QLineEdit edit;
        edit.resize(300, 40);
        // Never deleted here: the edit is its parent and destroys it at the end of each pass.
        auto *button = new QPngLineEdit(&edit, QStringLiteral("user.png"), right, QStringLiteral("eye"));
        EXPECT_EQ(button->parent(), &edit);
        EXPECT_EQ(edit.textMargins(), QMargins(QPngLineEdit::ButtonSize, 1, 1, 1)) << right;
        EXPECT_EQ(button->size(), QSize(40, 40));
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(edit.findChild<QToolButton *>(QStringLiteral("PasswordToolButton")) != nullptr, right);
    }
}

TEST(PngLineEdit, RightButtonReportsEachToggleAndKeepsItsFirstPlace)
{
    QLineEdit edit;
    edit.resize(300, 40);
    auto *button = new QPngLineEdit(&edit, QStringLiteral("lock.png"), true, QStringLiteral("eye"));
    auto *right = edit.findChild<QToolButton *>(QStringLiteral("PasswordToolButton"));
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(right->isCheckable());
    EXPECT_FALSE(right->isChecked());
    // Edit width 300 less the button's 40 gives 260.
    EXPECT_EQ(right->pos(), QPoint(260, 0));
    EXPECT_TRUE(right->styleSheet().contains(QLatin1String("/icons/eye_unselect.png")));

    QSignalSpy clicked(button, &QPngLineEdit::clickedRightBtn);
    right->click();
    right->click();
    ASSERT_EQ(clicked.size(), 2);
    EXPECT_TRUE(clicked[0][0].toBool());
    EXPECT_FALSE(clicked[1][0].toBool());

    // A button that followed the right edge would now be at 460. Showing the edit delivers the
    // pending resize, so a move would be noticed.
    edit.resize(500, 40);
    edit.show();
    EXPECT_EQ(right->pos(), QPoint(260, 0));
}
