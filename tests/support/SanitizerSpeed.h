#pragma once

#include <cstdio>

// How much slower a sanitizer build runs the program under test, for the
// checks that measure real time. Functional checks hold in every build; a
// wait for a condition gets a longer bound, and a check of real-time speed
// (a rate, a reaction time) only means something where the build keeps up
// with real time.
namespace torvin::test {

#if defined(__SANITIZE_THREAD__)
// Every memory access and lock goes through the tool: five to fifteen times
// slower, and the software decoder plays at about a third of real time.
inline constexpr const char *kSanitizer = "ThreadSanitizer";
inline constexpr int kSanitizerSlowdown = 10;
inline constexpr bool kKeepsRealTime = false;
#elif defined(__SANITIZE_ADDRESS__)
// Two to three times slower: real time still holds, with room on a loaded
// machine.
inline constexpr const char *kSanitizer = "AddressSanitizer";
inline constexpr int kSanitizerSlowdown = 3;
inline constexpr bool kKeepsRealTime = true;
#else
inline constexpr const char *kSanitizer = nullptr;
inline constexpr int kSanitizerSlowdown = 1;
inline constexpr bool kKeepsRealTime = true;
#endif

constexpr bool sanitizerBuild()
{
    return kSanitizer != nullptr;
}

// The bound of a wait for a condition in this build: ms as given in a plain
// build, the sanitizer's slowdown times that under one.
constexpr int scaledMs(int ms)
{
    return ms * kSanitizerSlowdown;
}

// Whether a real-time check of `what` means anything in this build; where it
// does not, the test's output says so and why.
inline bool realTimeChecked(const char *what)
{
    if (kKeepsRealTime)
        return true;
    std::printf("[ REAL TIME ] %s: not checked, %s runs the program about %d times slower than real time\n", what,
                kSanitizer, kSanitizerSlowdown);
    std::fflush(stdout);
    return false;
}

} // namespace torvin::test
