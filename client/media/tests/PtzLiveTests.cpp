// PTZ by window from the export down to the simulated camera.
#include "LiveTestSupport.h"

#include "DevSimFleet.h"
#include "PlayerTestSupport.h"

using torvin::player::test::waitFor;

namespace {

// Uses the stored device record, so the window can be opened by device id before it is steered.
class StoredPtzCamera : public LiveFixture
{
protected:
    bool UsesStore() const override { return true; }
};

TEST_F(StoredPtzCamera, APtzCommandOnAShowingWindowReachesTheDevice)
{
    LogIn();
    auto window = MakeWindow();
    // Window 3 shows channel 1. The numbers differ, so the check of call.channel fails if the
    // window number is passed on in place of the channel.
    const int kPtzWindow = 3;
    Halvo_Client_CreatePlayWindow(kPtzWindow, intptr_t(window->winId()), 0);
    ASSERT_EQ(Halvo_Client_StartPreview(m_device, kPtzWindow, 1, 1, 0), 1);
    ASSERT_TRUE(WaitEvent([&](const ClientEvent &e) { return e.category == 3 && e.code == 0 && e.p3 == kPtzWindow; }))
        << "video opened";

    struct Case
    {
        const char *name;
        int command, speed, value;
        int stop;
    };
    // The second case repeats the first with value 1, which must arrive as a stop of the same
    // command.
    const Case cases[] = {
        {"direction start", 2, 5, 0, 0},
        {"direction stop", 2, 5, 1, 1},
        {"zoom start", 9, 3, 0, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        ASSERT_EQ(Halvo_Client_SendPTZCommand(kPtzWindow, c.command, c.speed, c.value), 1) << c.name;
        // The simulator's list grows over the cases, so case i waits for more than i calls and
        // reads entry i. The zoom case waits for three and reads index 2.
        ASSERT_TRUE(waitFor([&] { return devsim::Fleet::instance().ptzCalls(m_simId).size() > qsizetype(i); }, 5000))
            << c.name << " reaches the simulated device";
        const devsim::PtzCall call = devsim::Fleet::instance().ptzCalls(m_simId).at(int(i));
        EXPECT_EQ(call.channel, 1) << c.name;
        EXPECT_EQ(call.command, c.command) << c.name;
        EXPECT_EQ(call.stop, c.stop) << c.name;
    }
}

} // namespace
