#include "Runtime/Lighting/ReflectionProbeManager.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    constinit ReflectionProbeManager* s_ReflectionProbeManager = nullptr;
}

void ReflectionProbeManager::SetDefaultReflection(InstanceID texture, float intensity)
{
    m_DefaultTexture = texture;
    m_DefaultIntensity = intensity;
}

ReflectionProbeManager* GetReflectionProbeManagerPtr()
{
    return s_ReflectionProbeManager;
}

void InitializeReflectionProbeManager()
{
    if (s_ReflectionProbeManager == nullptr)
        s_ReflectionProbeManager = MORVA_NEW(ReflectionProbeManager, kMemRenderer)();
}

void CleanupReflectionProbeManager()
{
    if (s_ReflectionProbeManager != nullptr)
        MORVA_DELETE(s_ReflectionProbeManager, kMemRenderer);
    s_ReflectionProbeManager = nullptr;
}
