#pragma once
// [SECTION] The device the headless host stands in for: its system name and version, model
// and name, processor count and whether the system has the Metal framework. The
// platform's answers about the device (and the shell's system-version gates) read it.
// Defaults describe a current phone; a JSON profile changes any of them:
//   { "systemName": "iOS", "systemVersion": "7.1", "model": "iPhone5,1",
//     "name": "Test phone", "processorCount": 1, "metalFramework": false }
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
    };

    const DeviceProfile& GetDeviceProfile();
    void SetDeviceProfile(const DeviceProfile& profile);
    void ResetDeviceProfile();  // the defaults
    // Keys that are absent keep their defaults; unknown keys are ignored. False (profile
    // unchanged) with a reason for text that is not a JSON object or a key of the wrong type.
    bool SetDeviceProfileFromJson(const char* json, core::string* error = nullptr);
    bool LoadDeviceProfileFile(const char* path, core::string* error = nullptr);
}
