#pragma once

// A buffer one thread fills and hands to another through Qt's event queue (a
// queued signal carrying its pointer): QtCore orders the two under a lock
// that ThreadSanitizer does not see, so a build with it is told of the order
// here. Nothing in other builds.

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace handover {

// On the filling thread, after its last write and before the signal.
inline void sent(const void *buffer)
{
#if defined(__SANITIZE_THREAD__)
    if (buffer)
        __tsan_release(const_cast<void *>(buffer));
#else
    (void)buffer;
#endif
}

// On the receiving thread, before its first read.
inline void received(const void *buffer)
{
#if defined(__SANITIZE_THREAD__)
    if (buffer)
        __tsan_acquire(const_cast<void *>(buffer));
#else
    (void)buffer;
#endif
}

} // namespace handover
