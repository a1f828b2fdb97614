/*
 * Checks that CLogicMdl brings each task to the module that owns its code. The tests drive the
 * router by hand: Route puts a record into the router's own queue with its target already set, and
 * ProcessOne then moves it to the owner's queue or consumes it. Results meant for the application
 * go to a callback and not to a queue. Counting all queues afterwards shows that no stray task was
 * left behind.
 */
#include "CLogicMdl.h"
#include "PipelineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Captured
{
    std::vector<TaskEnvelope> envelopes;
    // self is the pointer that was given to SetAppCallback; each envelope is copied, so it can be
    // checked after the call.
    static void Callback(const TaskEnvelope &e, void *self) { static_cast<Captured *>(self)->envelopes.push_back(e); }
};

// Sums the router's queue and those of its modules. The ids are the targets other than 0 that the
// border test expects.
std::size_t QueuedEverywhere(CLogicMdl &router)
{
    std::size_t n = router.QueuedCount();
    for (int id : {1, 2, 3, 4, 7})
        n += router.Module(id)->QueuedCount();
    return n;
}
} // namespace

TEST(Router, RoutesByCodeRangeAtTheBorders)
{
    CLogicMdl router(false);
    // The codes sit on both sides of each border: 152 and 199 belong to 1, 202 and 249 to 7, 252
    // and 349 to 4, 352 and 399 to 2, 402 and 499 to 3. Codes in the gaps, such as 200 and 201,
    // and outside the ranges, such as -1 and 500, get target 0.
    struct Case
    {
        int code;
        int target;
    } cases[] = {{1, 0},   {101, 0}, {151, 0}, {152, 1}, {199, 1}, {200, 0}, {201, 0}, {202, 7},
                 {249, 7}, {250, 0}, {251, 0}, {252, 4}, {349, 4}, {350, 0}, {351, 0}, {352, 2},
                 {399, 2}, {400, 0}, {401, 0}, {402, 3}, {499, 3}, {500, 0}, {-1, 0}};
    for (const Case &c : cases) {
        TaskRecord r = MakeRecord(c.code, TaskKind_Request);
        r.DeviceId = 77;
        router.Route(r);
        TaskEnvelope e;
        // Takes the task before ProcessOne can forward it, so this sees the target that Route
        // chose.
        ASSERT_TRUE(router.TakeFront(e)) << "code " << c.code;
        EXPECT_EQ(e.Target, c.target) << "code " << c.code;
        EXPECT_EQ(e.Source, Module_App) << "code " << c.code;
        EXPECT_EQ(e.Task.DeviceId, 77) << "code " << c.code;
    }
}

TEST(Router, DeliversToTheOwningModuleUnchanged)
{
    CLogicMdl router(false);
    for (int code : {152, 202, 252, 352, 402}) {
        TaskRecord r = MakeRecord(code, TaskKind_Request);
        r.Param2 = code;
        router.Route(r);
        ASSERT_TRUE(router.ProcessOne());
        CProcessBase *owner = router.Module(TaskCode::OwnerOf(code));
        TaskEnvelope e;
        ASSERT_TRUE(owner->TakeFront(e)) << "code " << code;
        EXPECT_EQ(e.Task.Param2, code);
        // The owner's copy is already taken out, so a count above 0 would mean a duplicate or a
        // task in the wrong queue.
        EXPECT_EQ(QueuedEverywhere(router), 0u) << "code " << code;
    }
}

TEST(Router, OwnCodesProduceNoReplyAndNoEvent)
{
    CLogicMdl router(false);
    Captured app;
    router.SetAppCallback(&Captured::Callback, &app);
    // All of these get target 0 in the border test: the router consumes them itself and forwards
    // nothing.
    for (int code : {151, 500, 200, 201, 250, 251, 350, 351, 400, 401}) {
        router.Route(MakeRecord(code, TaskKind_Request));
        ASSERT_TRUE(router.ProcessOne()) << "code " << code;
        EXPECT_EQ(QueuedEverywhere(router), 0u) << "code " << code;
    }
    EXPECT_TRUE(app.envelopes.empty());
}

// One offline notice turns into two notifications, 181 for Module_Monitor and 354 for
// Module_DevControl, both with the device id of the notice and the router as source.
TEST(Router, DeviceOfflineClosesVideosAndTalk)
{
    CLogicMdl router(false);
    TaskRecord offline = MakeRecord(TaskCode::DeviceOffline, TaskKind_Notify);
    offline.DeviceId = 7;
    router.Route(offline);
    ASSERT_TRUE(router.ProcessOne());

    struct Case
    {
        int module;
        int code;
    } cases[] = {{Module_Monitor, 181}, {Module_DevControl, 354}};
    for (const Case &c : cases) {
        CProcessBase *m = router.Module(c.module);
        ASSERT_EQ(m->QueuedCount(), 1u) << "module " << c.module;
        TaskEnvelope e;
        m->TakeFront(e);
        EXPECT_EQ(e.Task.Code, c.code);
        EXPECT_EQ(e.Task.Kind, TaskKind_Notify);
        EXPECT_EQ(e.Task.DeviceId, 7);
        EXPECT_EQ(e.Source, Module_Logic);
        EXPECT_EQ(e.Target, c.module);
    }
    EXPECT_EQ(QueuedEverywhere(router), 0u);
}

TEST(Router, ApplicationResultsGoToTheCallbackOrAreDropped)
{
    CLogicMdl router(false);
    TaskEnvelope result = TaskEnvelope::zeroed();
    result.Task.Code = 29;
    result.Task.Kind = TaskKind_Notify;
    result.Source = Module_Configure;
    result.Target = Module_App;
    router.HandleDirect(result); // no callback yet: dropped
    Captured app;
    router.SetAppCallback(&Captured::Callback, &app);
    // The new device id tells this result from the first one, so the check also shows that the
    // dropped result was not kept and delivered late.
    result.Task.DeviceId = 2;
    router.HandleDirect(result);
    ASSERT_EQ(app.envelopes.size(), 1u);
    EXPECT_EQ(app.envelopes[0].Task.DeviceId, 2);
    EXPECT_EQ(QueuedEverywhere(router), 0u);
}
