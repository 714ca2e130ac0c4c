// The device profile (a JSON text): a refused text changes nothing; a taken one keeps
// every text field a text and the profile can be put back to its defaults.
#include <string>

#include "Platform/Host/HostDeviceProfile.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    // Both checks below rest on this comparison: a field of the profile left out here could change
    // without either one noticing, so a field added to the profile belongs here too.
    bool Same(const host::DeviceProfile& a, const host::DeviceProfile& b)
    {
        return a.systemName == b.systemName && a.systemVersion == b.systemVersion && a.model == b.model && a.name == b.name &&
               a.processorCount == b.processorCount && a.metalFramework == b.metalFramework &&
               a.preferredLanguage == b.preferredLanguage && a.vendorIdentifier == b.vendorIdentifier &&
               a.advertisingIdentifier == b.advertisingIdentifier && a.advertisingTrackingEnabled == b.advertisingTrackingEnabled &&
               a.adSupportFramework == b.adSupportFramework && a.en0Address == b.en0Address && a.memorySizeMB == b.memorySizeMB &&
               a.forceTouch == b.forceTouch;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input has no terminating zero, which c_str() needs; the string adds it. A zero byte
    // inside the input ends the C string early, so what follows it is not seen through that
    // pointer.
    const std::string text(reinterpret_cast<const char*>(data), size);
    host::ResetDeviceProfile();
    // Held by value and taken right after the reset, so it is the defaults whatever an earlier run
    // set, and it serves both comparisons.
    const host::DeviceProfile before = host::GetDeviceProfile();
    core::string error;
    if (!host::SetDeviceProfileFromJson(text.c_str(), &error))
    {
        if (!Same(before, host::GetDeviceProfile()))
            fuzz::Fail("a refused profile changed the device");
        if (error.empty())
            fuzz::Fail("a refused profile gave no reason");
    }
    // Reached after a refused text as well as a taken one.
    host::ResetDeviceProfile();
    if (!Same(before, host::GetDeviceProfile()))
        fuzz::Fail("the defaults did not come back");
    return 0;
}
