#pragma once

#include <QString>

// The question after a device answered -100 (the change needs a restart):
// the text names the device that Yes restarts, so an answer can never be
// taken for another device's. GUI thread.
namespace ConfigRestart {

// done, the separator, the device's name in brackets and "Whether to restart
// immediately?".
QString question(long device, const QString &done, const QString &separator);
// Asks; on Yes the device is restarted. True when it was.
bool ask(long device, const QString &done, const QString &separator);

} // namespace ConfigRestart
