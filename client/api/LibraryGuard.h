#pragma once

#include "HalvoClient.h"

// Whether the library runs: from the end of Halvo_Client_Init to the start of
// Halvo_Client_UnInit. Exports that hand work to the pipeline, the media
// handles or a thread of their own answer HALVO_CLIENT_ERROR_INVALID_PARAM
// outside that span, so a call before Init or after UnInit starts nothing that
// no UnInit would stop.
namespace LibraryGuard {

bool Running();
// Called by Init (true) and UnInit (false) only.
void SetRunning(bool running);

// The one guard of those exports: op's answer while the library runs, else -1.
template <typename Op> int WhenRunning(Op op)
{
    return Running() ? op() : HALVO_CLIENT_ERROR_INVALID_PARAM;
}

// True while the calling thread is inside the client callback. The library
// cannot be stopped from there: the callback runs on a thread that the stop
// waits for, or inside an export that is still using what the stop frees.
bool InClientCallback();

// Marks the calling thread as inside the client callback for its lifetime.
class CallbackScope
{
public:
    CallbackScope();
    ~CallbackScope();
    CallbackScope(const CallbackScope &) = delete;
    CallbackScope &operator=(const CallbackScope &) = delete;
};

} // namespace LibraryGuard
