#pragma once
// [SECTION] The device the headless host stands in for: its system name and version, model
// and name, processor count, whether the system has the Metal and advertising frameworks,
// the user's preferred language, the device's identifiers and the Wi-Fi interface's
// hardware address, whether the screen senses pressure, the main screen's size in points
// and its scale. The platform's answers about the device (and the shell's
// system-version gates) read it. Defaults describe a current phone; a JSON profile changes
// any of them:
//   { "systemName": "iOS", "systemVersion": "7.1", "model": "iPhone5,1",
//     "name": "Test phone", "processorCount": 1, "metalFramework": false,
//     "preferredLanguage": "pt-BR", "vendorIdentifier": "...", "advertisingIdentifier": "...",
//     "advertisingTrackingEnabled": true, "adSupportFramework": true,
//     "en0Address": "00:1A:2B:3C:4D:5E", "memorySizeMB": 2048, "forceTouch": true,
//     "screenWidth": 667, "screenHeight": 375, "screenScale": 2 }
// An empty text means the device gives none.
// Main thread.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"

namespace host
{
    struct DeviceProfile
    {
        core::string systemName = core::string("iOS");
        core::string systemVersion = core::string("10.3");
        core::string model = core::string("iPhone9,1");
        core::string name = core::string("Orlavo");
        int32_t processorCount = 0;  // 0: this machine's
        bool metalFramework = true;
        core::string preferredLanguage;
        core::string vendorIdentifier = core::string("5B8E0C64-3B2F-4C5E-9A61-2D7F0E4A9C11");
        core::string advertisingIdentifier;
        bool advertisingTrackingEnabled = false;
        bool adSupportFramework = false;
        core::string en0Address;  // "%02X:%02X:%02X:%02X:%02X:%02X"
        int32_t memorySizeMB = 0;  // 0: this machine's
        bool forceTouch = false;   // the main screen senses touch pressure
        // The main screen in points and its scale; 0: the headless display's pixels
        // (HostShell.h) at scale 1. Read when the main screen is first asked for.
        double screenWidth = 0.0;
        double screenHeight = 0.0;
        double screenScale = 0.0;
    };

    const DeviceProfile& GetDeviceProfile();
    void SetDeviceProfile(const DeviceProfile& profile);
    void ResetDeviceProfile();  // the defaults
    // Keys that are absent keep their defaults; unknown keys are ignored. False (profile
    // unchanged) with a reason for text that is not a JSON object or a key of the wrong type
    // (a screen size or scale must be a number above 0).
    bool SetDeviceProfileFromJson(const char* json, core::string* error = nullptr);
    bool LoadDeviceProfileFile(const char* path, core::string* error = nullptr);
}
