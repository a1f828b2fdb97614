/*
 * Pins the text shown for result codes by two separate lookups, one for general results and one
 * for upgrades. Each table is run through its function and compared as exact text, so spelling and
 * case count. The same code can mean different things in the two: -1 is "Invalid Param" in one and
 * "Device is not connected" in the other.
 */
#include "ResultText.h"

#include <gtest/gtest.h>

TEST(ResultText, GeneralResults)
{
    // Code 0 shares its text with the fallback, so it reads the same as a code that has no row.
    const struct
    {
        int code;
        const char *text;
    } cases[] = {
        {1, "Success"},
        {0, "Unknow Error"},
        {-1, "Invalid Param"},
        {-2, "Device Not Exist"},
        {-3, "Offline"},
        {-4, "Timeout"},
        {-5, "Connect Server Error!"},
        {-6, "Group Not Exist"},
        {-7, "Invalid Password"},
        {-8, "User Not Exist"},
        {-12, "Device Name Is Exist"},
        {-13, "Device IP Is Exist"},
        {-14, "Group Is Exist"},
        {-15, "No power"},
        {-25, "Function is not supported"},
        {-27, "User is Locked"},
        {-28, "In BlackList"},
        {-100, "Success,Take effect affter reboot device"},
        // Codes without a row fall back, positive ones included.
        {2, "Unknow Error"},
        {-9, "Unknow Error"},
        {-23, "Unknow Error"},
        {-33, "Unknow Error"},
        {-37, "Unknow Error"},
        {-38, "Unknow Error"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResultText::general(c.code), QString(c.text)) << "code " << c.code;
}

TEST(ResultText, UpgradeResults)
{
    // -10007, -11803 and -11812 are direct neighbours of known codes and must fall back. So must
    // -100, which has a text only among the general results.
    const struct
    {
        int code;
        const char *text;
    } cases[] = {
        {1, "Success"},
        {0, "Unkown error"},
        {-1, "Device is not connected"},
        {-2, "Device is not existing"},
        {-10008, "Open file error"},
        {-11804, "No enough Memory"},
        {-11805, "Invalid Format"},
        {-11806, "Update part fail"},
        {-11807, "Invalid hardware"},
        {-11808, "Invalid vendor"},
        {-11809, "Invalid compalible"},
        {-11810, "Invalid version"},
        {-11811, "Invalid wifi drive"},
        {-9, "Unkown error"},
        {-10007, "Unkown error"},
        {-11803, "Unkown error"},
        {-11812, "Unkown error"},
        {-100, "Unkown error"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResultText::upgrade(c.code), QString(c.text)) << "code " << c.code;
}
