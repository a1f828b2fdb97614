/*
 * Runs the linked tests under a QCoreApplication, without a GUI.
 */
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Must precede any other thread, or a sanitizer's own goes unrecognised.
    torvin::test::prepareEnvironment();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    torvin::test::freshDataRootPerTest();
    return RUN_ALL_TESTS();
}
