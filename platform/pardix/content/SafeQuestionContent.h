#pragma once

#include "PardixContent.h"

namespace pardix {

// A device's security questions: the questions it offers and the answers
// (their hashes) it was given, with the reset contact.
extern const ContentFamily kSafeQuestionContent;

} // namespace pardix
