/*
 * Runs widget tests, offscreen by default: QApplication reads the platform variable set just
 * before it.
 */
#include "TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    torvin::test::prepareEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    torvin::test::freshDataRootPerTest();
    return RUN_ALL_TESTS();
}
