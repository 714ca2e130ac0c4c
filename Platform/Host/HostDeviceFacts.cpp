#include "Platform/Host/HostDeviceFacts.h"

#include "Platform/Host/HostDeviceProfile.h"

namespace
{
    constinit HostDeviceFactHandlers s_Handlers = {};
    constinit bool s_IdleTimerEnabled = true;

    const char* TextOrNull(const core::string& text) { return text.empty() ? nullptr : text.c_str(); }
}

float HostDeviceScreenDpi()
{
    return s_Handlers.screenDpi != nullptr ? s_Handlers.screenDpi() : 0.0f;
}

const char* HostDeviceSystemName()
{
    return s_Handlers.systemName != nullptr ? s_Handlers.systemName() : TextOrNull(host::GetDeviceProfile().systemName);
}

const char* HostDeviceSystemVersion()
{
    return s_Handlers.systemVersion != nullptr ? s_Handlers.systemVersion()
                                               : TextOrNull(host::GetDeviceProfile().systemVersion);
}

const char* HostDeviceModel()
{
    return s_Handlers.model != nullptr ? s_Handlers.model() : TextOrNull(host::GetDeviceProfile().model);
}

const char* HostDeviceAdvertisingIdentifier()
{
    return s_Handlers.advertisingIdentifier != nullptr ? s_Handlers.advertisingIdentifier() : nullptr;
}

const char* HostDeviceUniqueIdentifier()
{
    return s_Handlers.uniqueIdentifier != nullptr ? s_Handlers.uniqueIdentifier()
                                                  : TextOrNull(host::GetDeviceProfile().vendorIdentifier);
}

bool HostDeviceAdvertisingTrackingEnabled()
{
    return s_Handlers.advertisingTrackingEnabled != nullptr && s_Handlers.advertisingTrackingEnabled();
}

int HostDeviceMemorySizeMB()
{
    return host::GetDeviceProfile().memorySizeMB;
}

unsigned HostDeviceGeneration()
{
    return s_Handlers.generation != nullptr ? s_Handlers.generation() : 0u;
}

void HostSetIdleTimerEnabled(bool enabled) { s_IdleTimerEnabled = enabled; }
bool HostIsIdleTimerEnabled() { return s_IdleTimerEnabled; }

void HostInstallDeviceFactHandlers(const HostDeviceFactHandlers* handlers)
{
    s_Handlers = handlers != nullptr ? *handlers : HostDeviceFactHandlers{};
}
