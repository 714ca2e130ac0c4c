/*
 * Answers managed queries from platform facts, replacing a null device identifier with empty text
 * so that ScriptingStringNew is not handed a null pointer.
 */
#include "Runtime/Core/ScriptBindings/SystemInfoBindings.h"

#include "Platform/Host/HostDeviceFacts.h"
#include "Runtime/Core/Managers/PlatformFacts.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace SystemInfoBindings
{
    int32_t get_operatingSystemFamily() { return GetOperatingSystemFamily(); }

    ScriptingStringPtr get_deviceUniqueIdentifier()
    {
        const char* identifier = HostDeviceUniqueIdentifier();
        return ScriptingStringNew(identifier != nullptr ? identifier : "");
    }
}
