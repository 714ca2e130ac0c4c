#pragma once
// [SECTION] Facts about the device that the engine asks the shell for: screen density, system
// name and version, hardware model, the advertising identifier, and the system idle timer.
// The shell installs its answers at process entry (HostInstallDeviceFactHandlers); without
// them the headless answers come from the host's device profile (HostDeviceProfile.h):
// density 0, no advertising identifier. The idle timer is the host application's own
// switch, on at start. Main thread.

// Dots per inch; 0 when unknown.
float HostDeviceScreenDpi();
// Texts owned by their producer, valid until the next call; null when there is none.
const char* HostDeviceSystemName();
const char* HostDeviceSystemVersion();
const char* HostDeviceModel();
const char* HostDeviceAdvertisingIdentifier();
// The identifier scripts see as the device's (the headless answer: the profile's vendor
// identifier).
const char* HostDeviceUniqueIdentifier();
bool HostDeviceAdvertisingTrackingEnabled();
// The device profile's memory size in MiB; 0 when it names none (the machine's counts).
int HostDeviceMemorySizeMB();
// The shell's generation number of the hardware model (later models higher); 0 (unknown)
// without the shell. The graphics capabilities choose the shader tier by it.
unsigned HostDeviceGeneration();

// Whether the screen dims and locks after a while without touches.
void HostSetIdleTimerEnabled(bool enabled);
bool HostIsIdleTimerEnabled();

// One entry per fact; a null entry keeps the headless answer. The table is copied; null
// uninstalls every handler.
struct HostDeviceFactHandlers
{
    float (*screenDpi)();
    const char* (*systemName)();
    const char* (*systemVersion)();
    const char* (*model)();
    const char* (*advertisingIdentifier)();
    bool (*advertisingTrackingEnabled)();
    const char* (*uniqueIdentifier)();
    unsigned (*generation)();
};
void HostInstallDeviceFactHandlers(const HostDeviceFactHandlers* handlers);
