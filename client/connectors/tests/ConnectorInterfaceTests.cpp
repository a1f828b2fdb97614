/*
 * Checks what the connectors have in common: the factory's shared instances, the translation of
 * SDK error codes into one set of results, and the play callbacks kept by handle. The factory and
 * dispatch tests release the maker's connector at their end, so no instance or callback entry
 * carries over. In the dispatch test data runs from DispatchPlayData to onData, which notes it in
 * the Received passed as the user value.
 */
#include "connectors/ISocketInterFace.h"

#include <gtest/gtest.h>

TEST(ConnectorFactory, VendorsAndRelease)
{
    ISocketInterFace *maker = GetSocketInterFace(0, 0);
    ASSERT_NE(maker, nullptr);
    // The first argument differs from the call above on purpose: the vendor alone selects the
    // connector.
    for (int v : {8, 9, 10})
        EXPECT_EQ(GetSocketInterFace(2, v), maker) << "vendor " << v;
    for (int v : {-1, 4, 5, 6, 7, 11, 100})
        EXPECT_EQ(GetSocketInterFace(0, v), nullptr) << "vendor " << v;
    ReleaseSocketInterFace(0, 2); // not the maker's: leaves it alone
    EXPECT_EQ(GetSocketInterFace(0, 9), maker);
    ReleaseSocketInterFace(0, 9);
    // The new pointer is not compared with the old one, because the allocator may reuse the same
    // address; the empty callback map is checked instead.
    ISocketInterFace *fresh = GetSocketInterFace(0, 0);
    ASSERT_NE(fresh, nullptr);
    PlayCallbackEntry e;
    EXPECT_EQ(fresh->GetPlayCallback(1, &e), -1) << "a fresh connector starts with an empty map";
    ReleaseSocketInterFace(0, 0);
}

// The same number can mean different things per kind, so the kind must select the table: -11405
// gives -41 for kind 0 but -40 for kind 1, and 0 is a success for kinds 0 and 3 only.
TEST(ConnectorErrors, TranslatesEachSdkCodeSpace)
{
    struct Case
    {
        int kind;
        // Wide enough to hold a Dahua code in both forms a caller may pass: 0x80000064 as the
        // positive 2147483748, or sign-extended from int32_t as a negative number. Both must give
        // -7.
        int64_t code;
        int expected;
    } cases[] = {
        // maker
        {0, 0, 1},
        {0, 5, 1},
        {0, -11700, -42},
        {0, -11613, -4},
        {0, -11405, -41},
        {0, -11404, -40},
        {0, -11401, -100},
        {0, -11400, -100},
        {0, -11318, -7},
        {0, -11315, -7},
        {0, -11314, -7},
        {0, -11301, -7},
        {0, -11307, -3},
        {0, -11304, -28},
        {0, -11303, -27},
        {0, -11302, -8},
        {0, -11300, -15},
        {0, -11202, -10},
        {0, -11200, -10},
        {0, -11201, -21},
        {0, -11001, -25},
        {0, -11000, -25},
        {0, -10007, -2},
        {0, -10005, -4},
        {0, -10002, -1},
        {0, -10001, -11},
        {0, -10000, -25},
        {0, -11801, -1006},
        {0, -11802, -1007},
        {0, -11803, -1008},
        {0, -11804, -1009},
        {0, -11805, -1010},
        {0, -11806, -1011},
        {0, -11807, -1013},
        {0, -99999, 0},
        // ONVIF: 0 and positive codes are not success here
        {1, 0, 0},
        {1, 3, 0},
        {1, -11405, -40},
        {1, -11404, -41},
        {1, -11402, -100},
        {1, -11401, -100},
        {1, -11315, -7},
        {1, -11314, -7},
        {1, -11301, -7},
        {1, -11304, -28},
        {1, -11303, -27},
        {1, -11302, -8},
        {1, -11300, -15},
        {1, -10016, -18},
        {1, -10015, -18},
        {1, -10013, -10},
        {1, -10012, -3},
        {1, -10006, -17},
        {1, -10005, -4},
        {1, -10002, -1},
        {1, -10000, -11},
        {1, -11307, 0},
        // Hikvision last-error numbers
        {2, 1, -7},
        {2, 2, -15},
        {2, 3, -11},
        {2, 7, -5},
        {2, 14, -4},
        {2, 17, -1},
        {2, 47, -8},
        {2, 0, 0},
        {2, 4, 0},
        // Dahua
        {3, 0, 1},
        {3, 0x80000001, 1},
        {3, 0x80000003, -25},
        {3, 0x8000004F, -25},
        {3, 0x80000004, -1},
        {3, 0x80000007, -1},
        {3, 0x80000005, -10},
        {3, 0x80000008, -11},
        {3, 0x8000001D, -11},
        {3, 0x80000019, -15},
        {3, 0x80000094, -15},
        {3, 0x8000017B, -15},
        {3, 0x80000064, -7},
        {3, 0x80000096, -7},
        {3, 0x80000097, -7},
        {3, 0x80000065, -8},
        {3, 0x80000093, -8},
        {3, 0x80000068, -27},
        {3, 0x80000069, -28},
        {3, 0x8000006B, -3},
        {3, 0x8000006C, -3},
        {3, int32_t(0x80000064), -7},
        {3, 0x80000002, 0},
        // unknown kind
        {4, 0, 0},
        {-1, -11301, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TranslateSdkError(c.code, c.kind), c.expected) << "kind " << c.kind << " code " << c.code;
}

namespace {

struct Received
{
    int calls = 0;
    int handle = 0;
    int length = 0;
};

// Counts without a lock, since the test calls DispatchPlayData on its own thread and reads the
// counters straight afterwards.
void onData(int32_t handle, int32_t, const uint8_t *, int32_t length, void *user)
{
    auto *r = static_cast<Received *>(user);
    r->calls++;
    r->handle = handle;
    r->length = length;
}

} // namespace

TEST(ConnectorPlayMap, DispatchesOnlyToRegisteredHandlesWithUser)
{
    ISocketInterFace *c = GetSocketInterFace(0, 0);
    ASSERT_NE(c, nullptr);
    Received r;
    const uint8_t data[4] = {};
    EXPECT_EQ(c->SetPlayCallback(7, onData, &r), 0);
    // Registering without a user value succeeds; it is the dispatch that drops the data. Otherwise
    // onData would write through a null pointer.
    EXPECT_EQ(c->SetPlayCallback(8, onData, nullptr), 0);
    c->DispatchPlayData(7, 0, data, 4);
    c->DispatchPlayData(8, 0, data, 4); // no user value: dropped
    c->DispatchPlayData(9, 0, data, 4); // never registered: dropped
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.handle, 7);
    PlayCallbackEntry e;
    ASSERT_EQ(c->GetPlayCallback(7, &e), 0);
    EXPECT_EQ(e.User, &r);
    EXPECT_EQ(c->RemovePlayCallback(7), 0);
    // The second removal finds no entry and reports -1, and the dispatch after it must leave the
    // count at 1.
    EXPECT_EQ(c->RemovePlayCallback(7), -1);
    c->DispatchPlayData(7, 0, data, 4);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(c->SetCallback(5, nullptr, nullptr), 5) << "unknown kinds come back unchanged";
    EXPECT_FALSE(c->StopDownload(0, 0, 0));
    EXPECT_FALSE(c->StopPlayback(0, 0, 0));
    ReleaseSocketInterFace(0, 0);
}
