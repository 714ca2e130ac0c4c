#pragma once
// [SECTION] Platform facts: the fixed answers of this build about its platform, and the
// ISO 639-1 code of an engine language number.

#include "Runtime/Core/Utilities/CoreString.h"

enum { kRuntimePlatformIPhonePlayer = 8 };

int GetRuntimePlatform();                 // 8
core::string GetRuntimePlatformName();    // "iPhonePlayer"
int GetOperatingSystemFamily();           // 0: no desktop family
// Bits 1 and 2 of the online services' device-capability mask.
bool DeviceCapabilityBit1();
bool DeviceCapabilityBit2();

// "af" for 0 ... "vi" for 39 (the engine's system-language order); "" for every other
// number, the Chinese scripts (40, 41) and unknown (42) among them.
core::string GetSystemLanguageCode(int language);
