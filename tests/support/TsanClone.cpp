// Linked into every program of a ThreadSanitizer build (see
// torvin_tsan_clone_without_shared_memory in cmake/TorvinHelpers.cmake), and
// built without the tool itself.
//
// QProcess starts its child with clone(CLONE_VM | CLONE_VFORK): until the exec
// the child runs in the parent's memory, the tool's state of the starting
// thread included. The tool's clone passes such a call through untouched, and
// what the child's interceptors do to that state before its exec stays with
// the parent: from then on the starting thread's locks go unseen, and every
// access after them under a lock reads as a race (a test that ran sqlite3 or
// ffprobe and then stops a worker reports the worker's flag). Without
// CLONE_VM the child gets a copy of the memory, the tool treats the call as
// the fork it then is, and the child still only runs exec (or reports its
// failure through QProcess's pipe), so the program sees no difference.

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

// Visible to the libraries whatever the build hides by default: they must
// find this clone before the C library's.
extern "C" __attribute__((visibility("default"))) int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...)
{
    // The optional arguments are read whether or not the caller passed them:
    // they travel in registers, and the next clone looks only at those its
    // flags name.
    va_list rest;
    va_start(rest, arg);
    auto *parentTid = va_arg(rest, pid_t *);
    void *tls = va_arg(rest, void *);
    auto *childTid = va_arg(rest, pid_t *);
    va_end(rest);
    using Clone = int (*)(int (*)(void *), void *, int, void *, ...);
    static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK) && !(flags & CLONE_THREAD))
        flags &= ~(CLONE_VM | CLONE_VFORK);
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
