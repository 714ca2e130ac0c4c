#include "Runtime/Objects/GameManagers/RenderSettings.h"

#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(RenderSettings, 104, nullptr, &RenderSettings::PostInitializeClass,
                               &RenderSettings::CleanupClass);

namespace
{
    constinit RenderSettings::PostInitializeFunction s_PostInitialize = nullptr;
    constinit RenderSettings::CleanupFunction s_Cleanup = nullptr;
}

void RenderSettings::PostInitializeClass()
{
    if (s_PostInitialize != nullptr)
        s_PostInitialize();
}

void RenderSettings::SetPostInitializeFunction(PostInitializeFunction function)
{
    s_PostInitialize = function;
}

void RenderSettings::CleanupClass()
{
    if (s_Cleanup != nullptr)
        s_Cleanup();
}

void RenderSettings::SetCleanupFunction(CleanupFunction function)
{
    s_Cleanup = function;
}

template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(RenderSettings)
