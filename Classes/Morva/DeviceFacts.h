#pragma once
// [SECTION] Device facts the shell reads itself: the system version and the processor
// count (from the host's device profile, computed once), and the numeric comparison of
// version texts. Main thread.

#include <stdint.h>

// The system version text (the device profile's); null when it has none.
const char* DeviceSystemVersion();
// The profile's processor count when it names one, else this machine's; at least 1.
int32_t DeviceProcessorCount();
// Tests: computed again at the next question.
void ForgetDeviceFacts();

// Compares dotted version texts number by number ("10.10" > "10.3"; missing parts count as
// 0; a part's leading digits are its number). Negative, 0 or positive.
int CompareVersionStrings(const char* a, const char* b);
// The system version compared numerically with the text is not lower.
bool IsOSVersionAtLeast(const char* version);
