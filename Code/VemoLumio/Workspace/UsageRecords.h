#pragma once
// Usage records of user actions (action code, text). The program entry routes them to the
// web-service client once it is initialised; until then, and in tests, a recorder set here
// receives them, and without one they are logged.

#include <functional>
#include <string>

using UsageRecorder = std::function<void(int code, const std::wstring& text)>;

// Replaces the recorder (an empty one logs the records); answers the previous one.
UsageRecorder SetUsageRecorder(UsageRecorder recorder);
void CollectOperation(int code, const std::wstring& text);
