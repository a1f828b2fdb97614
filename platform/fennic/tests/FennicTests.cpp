/*
 * Checks the C interface as far as it works without an OpenGL context: the order of the setup
 * calls, the refusal of bad arguments and the reading back of settings. Each test makes its own
 * handle and releases it, so they share no state. Nothing is rendered here.
 */
#include "Fennic.h"

#include <QByteArray>
#include <gtest/gtest.h>

TEST(Fennic, InitNeedsPrepareAndPicturesMustBeWhole)
{
    FennicHandle r = Fennic_Create();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Fennic_Init(r, 640, 360), -1) << "before prepare";
    EXPECT_EQ(Fennic_SetAttribute(r, "PLATFORM", "Windows"), 0);
    EXPECT_EQ(Fennic_Prepare(r), 0);
    EXPECT_EQ(Fennic_Init(r, 640, 360), 0);
    // Exactly the bytes 640 x 360 needs, 230400 + 2 * 57600 = 345600, so one byte less must be
    // refused.
    const QByteArray yuv(640 * 360 * 3 / 2, char(128));
    struct Case
    {
        const char *name;
        int size, width, height, result;
    } cases[] = {{"whole picture", int(yuv.size()), 640, 360, 0},
                 {"short buffer", int(yuv.size()) - 1, 640, 360, -1},
                 {"no width", int(yuv.size()), 0, 360, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            Fennic_SetYUV420PTexture(r, reinterpret_cast<const uint8_t *>(yuv.constData()), c.size, c.width, c.height),
            c.result);
    }
    // Size and picture are set by now, so the missing context is what makes the draw fail.
    EXPECT_EQ(Fennic_Drawself(r), -1) << "no OpenGL context is current";
    EXPECT_EQ(Fennic_Release(r), 0);
    EXPECT_EQ(Fennic_Init(nullptr, 1, 1), -1);
}

TEST(Fennic, ViewStateFollowsTheClientsSettings)
{
    FennicHandle r = Fennic_Create();
    struct Case
    {
        const char *name;
        int (*set)(FennicHandle, int32_t);
        int (*get)(FennicHandle);
        // Differs from the initial 0 in each case, so a setter that stored nothing would be
        // noticed.
        int value;
    } cases[] = {{"type", Fennic_SetType, Fennic_GetType, 1},
                 {"mount", Fennic_SetCameraMount, Fennic_GetCameraMount, 3},
                 {"shape", Fennic_SetShape, Fennic_GetShape, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.set(r, c.value), 0);
        EXPECT_EQ(c.get(r), c.value);
    }
    EXPECT_EQ(Fennic_OnTouchPinchScale(r, 1.06f), 0);
    EXPECT_EQ(Fennic_OnTouchPinchScale(r, 0.f), -1);
    EXPECT_EQ(Fennic_DisplayRect(r, 0, 0, 4096, 4096, 8192, 8192), 0);
    // Right lies left of left: an error, not the empty rectangle that clears the list.
    EXPECT_EQ(Fennic_DisplayRect(r, 10, 0, 5, 4096, 8192, 8192), -1);
    Fennic_Release(r);
}
