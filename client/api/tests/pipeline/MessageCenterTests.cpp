/*
 * Tests the message center alone, without starting the library, so no dispatch thread empties the
 * inbox behind the test's back. It covers the windows the center keeps for live view, playback and
 * alarms, and the three stores from which entries are taken by number: inbox, tracked requests and
 * event objects. Taking an entry removes it, and a take that finds nothing returns -1. Numbers
 * start at 1 in each new center, which the tests rely on.
 */
#include "CMessageCenter.h"
#include "PipelineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Each test gets a fresh center and releases it again.
class MessageCenterTest : public ::testing::Test
{
protected:
    void SetUp() override { center = CMessageCenter::Instance(); }
    void TearDown() override { CMessageCenter::Release(); }
    // Borrowed from the center's own singleton; Release in TearDown ends its life, so the fixture
    // must not delete it.
    CMessageCenter *center = nullptr;
};
} // namespace

TEST_F(MessageCenterTest, NewCenterHasItsFixedWindows)
{
    // The checks sit on the edges of each range: live windows 0 to 255, playback windows 0 to 63
    // and alarm windows 0 to 8. One step outside gives null.
    for (int n : {0, 1, 128, 255})
        ASSERT_NE(center->GetPlayWindow(n), nullptr) << "live window " << n;
    EXPECT_EQ(center->GetPlayWindow(256), nullptr);
    EXPECT_EQ(center->GetPlayWindow(-1), nullptr);
    for (int n : {0, 63})
        ASSERT_NE(center->GetPlaybackWindow(n), nullptr) << "playback window " << n;
    EXPECT_EQ(center->GetPlaybackWindow(64), nullptr);
    EXPECT_EQ(center->GetPlaybackWindow(-1), nullptr);
    EXPECT_EQ(center->GetPlayWindow(17)->GetWindowNumber(), 17);
    EXPECT_EQ(center->GetPlayWindow(17)->GetDisplayHandle(), 0);
    EXPECT_EQ(center->GetPlayWindow(17)->GetPlaySpeed(), 1024);

    struct Case
    {
        int index;
        bool exists;
    } alarms[] = {{-1, false}, {0, true}, {8, true}, {9, false}};
    for (const Case &c : alarms)
        EXPECT_EQ(center->GetAlarmWindow(c.index) != nullptr, c.exists) << "alarm window " << c.index;
}

TEST_F(MessageCenterTest, RegisteringReplacesOnlyTheDisplayHandle)
{
    // Number 300 lies outside the fixed range, so registering it has to add a window.
    center->RegisterPlaybackWindow(0x300, 300);
    ASSERT_NE(center->GetPlaybackWindow(300), nullptr);
    EXPECT_EQ(center->GetPlaybackWindow(300)->GetDisplayHandle(), 0x300);

    PlayWindow *w = center->GetPlayWindow(5);
    w->SetPlayState(1);
    w->SetPlayType(1);
    center->RegisterLiveWindow(0x55, 5);
    // The pointer stays the same when a window is registered again, so code that holds it keeps a
    // valid window with its play state.
    EXPECT_EQ(center->GetPlayWindow(5), w) << "the same record";
    EXPECT_EQ(w->GetDisplayHandle(), 0x55);
    EXPECT_EQ(w->GetPlayState(), 1);
    center->RegisterLiveWindow(0x400, 400);
    EXPECT_EQ(center->GetPlayWindow(400)->GetDisplayHandle(), 0x400);
}

TEST_F(MessageCenterTest, ResetKeepsHandleNumberAndStream)
{
    // Each setter gets a value that differs from the idle one, so that a field Reset forgets shows
    // up in the comparison.
    PlayWindow *w = center->GetPlayWindow(9);
    w->SetDisplayHandle(0x99);
    w->SetStreamType(1);
    w->SetPlayState(2);
    w->SetPlayType(3);
    w->SetPreviewRequested(1);
    w->SetAutoOpen(1);
    w->SetDeviceId(4);
    w->SetChannel(2);
    w->SetPlaySpeed(2048);
    w->SetPlaybackValueA(7);
    w->SetPlaybackValueB(8);
    w->SetAuxHandle(3);
    w->SetPlayHandle(11);
    w->SetBeginTime(100);
    w->SetEndTime(200);
    w->SetCurrentTime(150);
    w->SetByTime(1);
    w->SetFileEnd(1);
    w->SetRecording(1);
    w->SetSoundOn(1);
    w->SetOpenTime(99);
    w->Reset();

    PlayWindowState expected;
    // Clears the padding between the fields as well, because memcmp below compares the bytes of
    // the whole struct.
    std::memset(&expected, 0, sizeof expected);
    expected.DisplayHandle = 0x99;
    expected.WindowNumber = 9;
    expected.StreamType = 1;
    expected.PlaySpeed = 1024;
    const PlayWindowState s = w->State();
    EXPECT_EQ(0, std::memcmp(&s, &expected, sizeof s)) << "every other field goes back to its idle value";
}

TEST_F(MessageCenterTest, InboxIsTakenInArrivalOrder)
{
    TaskRecord out;
    EXPECT_EQ(center->TakeFirst(out), -1);
    const int first = center->PushResult(MakeRecord(5, TaskKind_Notify, 1));
    const int second = center->PushResult(MakeRecord(29, TaskKind_Notify, 2));
    const int third = center->PushResult(MakeRecord(30, TaskKind_Notify, 3));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // Takes the middle entry by its number. The other two must keep their order, so TakeFirst then
    // gives device 1 and device 3.
    ASSERT_EQ(center->TakeResult(second, out), 0);
    EXPECT_EQ(out.DeviceId, 2);
    EXPECT_EQ(center->TakeResult(second, out), -1);
    ASSERT_EQ(center->TakeFirst(out), 0);
    EXPECT_EQ(out.DeviceId, 1);
    ASSERT_EQ(center->TakeFirst(out), 0);
    EXPECT_EQ(out.DeviceId, 3);
    EXPECT_EQ(third, 3);
    EXPECT_EQ(center->TakeFirst(out), -1);
}

TEST_F(MessageCenterTest, TrackedRequestIsTakenOnce)
{
    TaskRecord a = MakeRecord(202, TaskKind_Notify, 1), b = MakeRecord(202, TaskKind_Notify, 2);
    // Writes the assigned number into the record passed in, which is why a.Sequence and b.Sequence
    // can be read afterwards.
    center->TrackRequest(a);
    center->TrackRequest(b);
    EXPECT_EQ(a.Sequence, 1);
    EXPECT_EQ(b.Sequence, 2);
    TaskRecord out;
    // The later request is taken first: the lookup goes by number, not by age.
    ASSERT_EQ(center->TakeTrackedRequest(b.Sequence, out), 0);
    EXPECT_EQ(out.DeviceId, 2);
    EXPECT_EQ(center->TakeTrackedRequest(b.Sequence, out), -1);
    EXPECT_EQ(center->TakeTrackedRequest(99, out), -1);
}

TEST_F(MessageCenterTest, EventObjectsOwnTheirObject)
{
    auto owned = std::make_shared<int>(42);
    // Observes the object without keeping it alive, so it tells when the last owner has let go.
    std::weak_ptr<int> watch = owned;
    CMessageCenter::EventObject object{0, {1, 2, 3}, owned};
    owned.reset();
    const int id = center->StoreEventObject(object);
    // With owned already reset, clearing this copy leaves the store as the only owner.
    object = {};
    EXPECT_EQ(id, 1);
    CMessageCenter::EventObject out;
    ASSERT_EQ(center->TakeEventObject(id, out), 0);
    EXPECT_EQ(out.Id, id);
    EXPECT_EQ(out.Values[2], 3);
    EXPECT_EQ(center->TakeEventObject(id, out), -1);
    // The failed take above must leave out untouched, since the object it still holds is put back
    // here.
    center->StoreEventObject(out);
    out = {};
    EXPECT_FALSE(watch.expired());
    center->ReleaseAllEventObjects();
    EXPECT_TRUE(watch.expired()) << "releasing the store frees each owned object";
}

TEST_F(MessageCenterTest, LiveWindowWalkAndSearch)
{
    center->RegisterLiveWindow(0x1, 300);
    int count = 0, last = -1;
    bool ordered = true;
    // NextLiveWindow takes no position, so the center itself remembers where the walk stands. A
    // second walk started inside this loop would disturb it.
    for (PlayWindow *w = center->FirstLiveWindow(); w; w = center->NextLiveWindow()) {
        ordered = ordered && w->GetWindowNumber() > last;
        last = w->GetWindowNumber();
        ++count;
    }
    // The 256 fixed windows and the added number 300.
    EXPECT_EQ(count, 257);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(last, 300);

    // Two windows match device 4 and channel 1, and the search has to return the lower number, 12.
    for (int n : {12, 20}) {
        center->GetPlayWindow(n)->SetDeviceId(4);
        center->GetPlayWindow(n)->SetChannel(1);
        center->GetPlayWindow(n)->SetPlayType(1);
    }
    // Would be found before window 12 if the search looked only at device and channel and not at
    // the play type.
    center->GetPlayWindow(3)->SetDeviceId(4);
    center->GetPlayWindow(3)->SetChannel(1); // not playing live
    ASSERT_NE(center->FindLiveWindow(4, 1), nullptr);
    EXPECT_EQ(center->FindLiveWindow(4, 1)->GetWindowNumber(), 12);
    EXPECT_EQ(center->FindLiveWindow(4, 2), nullptr);

    struct Case
    {
        int playType;
        bool found;
    } types[] = {{0, false}, {1, false}, {2, true}, {3, true}};
    // Uses the same window in each pass and changes only its play type, so the type alone decides:
    // 2 and 3 count as playback, 0 and 1 do not.
    for (const Case &c : types) {
        PlayWindow *w = center->GetPlaybackWindow(40);
        w->SetDeviceId(6);
        w->SetChannel(2);
        w->SetPlayType(c.playType);
        EXPECT_EQ(center->FindPlaybackWindow(6, 2) == w, c.found) << "play type " << c.playType;
    }
}
