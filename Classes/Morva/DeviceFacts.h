#pragma once
// [SECTION] Device and application facts: identifiers, names, system version, hardware model
// and generation, processor count, preferred language, screen density and the application's
// distribution kind, answered from the host's device profile and bundle. Every answer is
// computed once and kept for the process (the advertising identifier is read again each
// time; a generation of 0 is computed again); texts stay owned here. Main thread.
//
// Sections: device facts, generations and densities, application facts, version texts,
// the engine's seam.

#include <stdint.h>

namespace host { class PropertyList; }

// [SECTION] Device facts
// Null where the device gives none.
const char* DeviceName();
const char* DeviceSystemName();
const char* DeviceSystemVersion();
// The hardware model ("iPhone9,3"): the profile's, else this machine's architecture name.
const char* DeviceModel();
const char* DeviceVendorIdentifier();
const char* DevicePreferredLanguage();
// The advertising identifier while the advertising framework is present; null without it.
const char* DeviceAdvertisingIdentifier();
bool DeviceAdvertisingTrackingEnabled();
// From system version 7 the vendor identifier; before, the lower-case MD5 of the Wi-Fi
// interface's hardware address as "%02X:%02X:%02X:%02X:%02X:%02X" (the vendor identifier
// when there is no address).
const char* DeviceUniqueIdentifier();
// The profile's processor count when it names one, else this machine's; at least 1.
int32_t DeviceProcessorCount();
// Tests: everything is computed again at the next question.
void ForgetDeviceFacts();

// [SECTION] Generations and densities
enum
{
    kDeviceGenerationUnknown = 0,
    kDeviceGenerationUnknownIPhone = 10001,
    kDeviceGenerationUnknownIPad = 10002,
    kDeviceGenerationUnknownIPod = 10003,
};
// The generation code of a model text; 0 for none of the three families.
uint32_t DeviceGenerationForModel(const char* model);
float DeviceScreenDpiForGeneration(uint32_t generation);
uint32_t DeviceGeneration();
float DeviceScreenDpi();
// The models whose touches carry stylus details.
bool DeviceSupportsStylus();

// [SECTION] Application facts
enum DistributionKind
{
    kDistributionStore = 1,
    kDistributionDevelopment = 2,
    kDistributionAdHoc = 3,
    kDistributionEnterprise = 4,
};
// The kind a provisioning profile gives (null: no profile, the store).
int DistributionKindForProfile(const host::PropertyList* profile);
// The bundle's provisioning profile's kind, computed once.
int GetDistributionKind();
const char* ApplicationBundleIdentifier();  // "" without one
// "CFBundleShortVersionString", else "CFBundleVersion"; "" without either.
const char* ApplicationVersion();
// "Apple Store" for the store kind, else "".
const char* ApplicationInstallerName();
// 1 rooted, 2 not rooted: this host offers no probe, so the device counts as not rooted.
int DeviceRootedIndicator();

// [SECTION] Version texts
// Compares dotted version texts number by number ("10.10" > "10.3"; missing parts count as
// 0; a part's leading digits are its number). Negative, 0 or positive.
int CompareVersionStrings(const char* a, const char* b);
// The system version compared numerically with the text is not lower.
bool IsOSVersionAtLeast(const char* version);

// [SECTION] The engine's seam
// Makes the engine's device questions (HostDeviceFacts.h) answer from here. Process entry.
void InstallDeviceFactHandlers();
