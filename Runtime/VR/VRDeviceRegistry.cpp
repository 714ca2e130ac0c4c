#include "Runtime/VR/VRDeviceRegistry.h"

#include <string.h>

#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Managers/PluginInterfaceRegistry.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/VR/VRProvider.h"

namespace
{
    // Each copy has its own block, so a loaded device's descriptor stays where it is while
    // others register; a replaced copy is kept until the registry is cleared.
    typedef dynamic_array<VRDeviceDescriptor*> DescriptorList;
    constinit DescriptorList* s_Devices = nullptr;
    constinit DescriptorList* s_Replaced = nullptr;

    DescriptorList& Devices()
    {
        if (s_Devices == nullptr)
        {
            s_Devices = MORVA_NEW(DescriptorList, kMemVR)(kMemVR);
            s_Replaced = MORVA_NEW(DescriptorList, kMemVR)(kMemVR);
        }
        return *s_Devices;
    }

    void FreeAll(DescriptorList*& list)
    {
        for (VRDeviceDescriptor* descriptor : *list)
            MORVA_DELETE(descriptor, kMemVR);
        MORVA_DELETE(list, kMemVR);
        list = nullptr;
    }

    bool IsEnabledInBuild(const char* name)
    {
        const BuildSettings* build = GetBuildSettingsPtr();
        if (build == nullptr)
            return false;
        for (const core::string& enabled : build->enabledVRDevices)
        {
            if (StrICmp(enabled.c_str(), name) == 0)
                return true;
        }
        return false;
    }

    void RequestEyeTextureRecreationOnCurrentDevice()
    {
        if (IVRDevice* device = GetIVRDevice())
            device->RequestEyeTextureRecreation();
    }

    constinit VRPluginInterface s_Interface = {&RegisterDevice, &RequestEyeTextureRecreationOnCurrentDevice};

    void PublishAtStartup(void*) { PublishVRPluginInterface(); }
    void ClearAtShutdown(void*) { ClearVRDeviceRegistry(); }
    // After the plug-in interface registry exists (its registrar runs at -1).
    InitializeAndCleanupRegistrar s_VRDeviceRegistryRegistrar(&PublishAtStartup, &ClearAtShutdown, 0);
}

void RegisterDevice(const VRDeviceDescriptor* descriptor)
{
    if (descriptor == nullptr)
        return;
    VRDeviceDescriptor copy;
    memcpy(&copy, descriptor, sizeof(copy));
    // A provider's unterminated name must not read past its field.
    copy.deviceName[63] = copy.productName[63] = '\0';
    for (char(&library)[64] : copy.libraryNames)
        library[63] = '\0';
    if (!IsEnabledInBuild(copy.deviceName))
        return;
    DescriptorList& devices = Devices();
    for (size_t i = 0; i < devices.size(); ++i)
    {
        if (StrICmp(devices[i]->deviceName, copy.deviceName) == 0)
        {
            s_Replaced->push_back(devices[i]);
            devices.erase(devices.begin() + i);
            break;
        }
    }
    devices.push_back(MORVA_NEW(VRDeviceDescriptor, kMemVR)(copy));
}

const VRDeviceDescriptor* FindVRDeviceDescriptor(const char* name)
{
    if (name == nullptr || s_Devices == nullptr)
        return nullptr;
    for (const VRDeviceDescriptor* descriptor : *s_Devices)
    {
        if (StrICmp(descriptor->deviceName, name) == 0)
            return descriptor;
    }
    return nullptr;
}

int GetRegisteredVRDeviceCount()
{
    return s_Devices != nullptr ? (int)s_Devices->size() : 0;
}

const VRDeviceDescriptor* GetRegisteredVRDevice(int index)
{
    if (index < 0 || index >= GetRegisteredVRDeviceCount())
        return nullptr;
    return (*s_Devices)[index];
}

void ClearVRDeviceRegistry()
{
    if (s_Devices == nullptr)
        return;
    FreeAll(s_Devices);
    FreeAll(s_Replaced);
}

void PublishVRPluginInterface()
{
    if (PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry())
        registry->RegisterInterfaceSplit(kVRPluginInterfaceHigh, kVRPluginInterfaceLow, &s_Interface);
}
