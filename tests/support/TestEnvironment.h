#pragma once

#include <QString>

namespace torvin::test {

// Prepares the process for a test run: TZ (UTC unless the caller already set
// one), the offscreen Qt platform (unless set), and a fresh, empty data root
// in TORVIN_HOME that is removed at exit.
void prepareEnvironment();

// From now on every test gets a fresh, empty data root of its own in
// TORVIN_HOME (the previous test's is removed). Called after InitGoogleTest.
void freshDataRootPerTest();

// Whether the thread is one a sanitizer started for itself (none in a plain
// build): not a thread of the program under test.
bool isToolThread(int tid);

// The data root the running test uses.
QString dataRoot();

// Sets TZ for the rest of the process and re-reads it.
void setTimeZone(const char *tz);

} // namespace torvin::test
