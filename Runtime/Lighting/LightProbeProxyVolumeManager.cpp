#include "Runtime/Lighting/LightProbeProxyVolumeManager.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    constinit LightProbeProxyVolumeManager* s_ProxyVolumeManager = nullptr;
}

LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManagerPtr()
{
    return s_ProxyVolumeManager;
}

void InitializeLightProbeProxyVolumeManager()
{
    if (s_ProxyVolumeManager == nullptr)
        s_ProxyVolumeManager = MORVA_NEW(LightProbeProxyVolumeManager, kMemRenderer)();
}

void CleanupLightProbeProxyVolumeManager()
{
    if (s_ProxyVolumeManager != nullptr)
        MORVA_DELETE(s_ProxyVolumeManager, kMemRenderer);
    s_ProxyVolumeManager = nullptr;
}
