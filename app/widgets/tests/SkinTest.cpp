#include "CSkinManager.h"

#include <gtest/gtest.h>

TEST(SkinDefaults, EveryRoleIsDarkBlueBeforeAnyLoad)
{
    for (int role = 0; role <= 40; ++role)
        EXPECT_EQ(CSkinManager::getColor(role), QColor(Qt::darkBlue)) << "role " << role;
}
