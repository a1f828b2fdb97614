#pragma once

#include <QString>
#include <functional>

namespace torvin::player {

// Rewraps the pictures of a record file (elementary stream or private
// frames) into an AVI file without decoding them again. progress(done, total)
// is called as frames are written, last with done == total.
bool convertToAvi(const QString &source, const QString &target, const std::function<void(int, int)> &progress);

} // namespace torvin::player
