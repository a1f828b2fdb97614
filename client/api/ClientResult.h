#pragma once

// Turns an answer of the cloud library into a client result code. Answers
// above 0 are successes and come back unchanged.
int TranslateCloudResult(int cloudCode);
