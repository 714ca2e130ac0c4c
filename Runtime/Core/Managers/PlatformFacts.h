#pragma once
// [SECTION] Platform facts: the fixed answers of this build about its platform, the ISO 639-1
// code of an engine language number, and the system facts the engine's system-information,
// analytics and graphics-capability code ask for (operating system, processor, memory,
// language, advertising identifier). Main thread.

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

// [SECTION] System facts
// The device's system name and version joined by one space ("iOS 10.3").
core::string GetOperatingSystemString();
// This machine's architecture name; "UNKNOWN" when the system gives none.
core::string GetProcessorTypeString();
int GetProcessorFrequency();  // 0: not known on this platform
// Physical memory in MiB: the device profile's where it names one, else the machine's,
// computed once (a result of 0 is computed again); 0 when no source answers.
int GetSystemMemorySizeMB();
// The system memory rounded up to a power of two, divided by 4.
int GetGraphicsMemorySizeMB();
int GraphicsMemoryForSystemMemoryMB(int systemMemoryMB);
// The engine's language number of the user's preferred language.
int GetSystemLanguage();
// The device model's name begins with "iPhone".
bool IsIPhoneDevice();

struct AdvertisingIdentifier
{
    core::string identifier;  // empty when the device has none
    bool trackingEnabled = false;
};
// Fills the record; always true.
bool GetAdvertisingIdentifier(AdvertisingIdentifier& out);
