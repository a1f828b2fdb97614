#pragma once

#include <QByteArray>

#include <chrono>

// Slows down guessing of a local user's password: after three failed logins
// of one name each further attempt of that name waits, 1 s after the third
// failure and twice as long after each further one, at most 30 s. A
// successful login of the name starts it afresh.
namespace LoginThrottle {

using Clock = std::chrono::steady_clock;

constexpr int kFreeFailures = 3;
constexpr std::chrono::milliseconds kFirstWait{1000};
constexpr std::chrono::milliseconds kLongestWait{30000};

// How long an attempt of the name would wait now.
std::chrono::milliseconds waitFor(const QByteArray &name);
// Blocks until an attempt of the name may be checked.
void waitTurn(const QByteArray &name);
void noteResult(const QByteArray &name, bool succeeded);

} // namespace LoginThrottle
