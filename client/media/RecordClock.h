#pragma once

#include <QDateTime>

#include <functional>

// The time local recording reads: the file names, start and end times and the
// one-second package check. Tests replace it to step through hours at once.
namespace RecordClock {

QDateTime now();
int64_t nowSeconds();
// null: the system clock again.
void set(std::function<QDateTime()> clock);

} // namespace RecordClock
