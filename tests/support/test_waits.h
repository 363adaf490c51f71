#pragma once
// How long a test waits for an event it needs before it calls it missing: a
// bound far above what the event takes in the sanitizer build with every core
// busy, so only a real hang ends a wait. Tests wait for events, never for a
// fixed time.

#include <chrono>

inline constexpr int kEventWaitMs = 60000;
inline constexpr std::chrono::milliseconds kEventWait{kEventWaitMs};
