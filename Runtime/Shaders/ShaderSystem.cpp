#include "Runtime/Shaders/ShaderSystem.h"

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Shaders/GlobalShaderState.h"

namespace
{
    constinit bool s_Initialized = false;
    constinit double s_GlobalTime = 0.0;
    constinit ShaderSystemCallCounts s_Counts{};
}

void InitializeShaderSystem()
{
    CreateGlobalShaderState();
    s_Initialized = true;
    ++s_Counts.initialize;
}

bool IsShaderSystemInitialized()
{
    return s_Initialized;
}

void ReleaseShaderSystemGraphicsState()
{
    DestroyGlobalShaderState();
    s_Initialized = false;
    ++s_Counts.releaseGraphicsState;
}

void SetGlobalShaderTimeParameters(double time)
{
    ++s_Counts.setGlobalTimeParameters;
    if (time == -1.0)
    {
        const TimeManager* timeManager = GetTimeManagerIfExists();
        time = timeManager != nullptr ? timeManager->GetTime() : 0.0;
    }
    s_GlobalTime = time;
}

double GetGlobalShaderTime()
{
    return s_GlobalTime;
}

void ProcessDeferredShaderUpdates()
{
    ++s_Counts.processDeferredUpdates;
}

void ReleaseAllMaterialGraphicsState()
{
    ++s_Counts.releaseMaterialGraphicsState;
}

void ReapplyCurrentQualityLevel()
{
    ++s_Counts.reapplyQualityLevel;
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings();
}

const ShaderSystemCallCounts& GetShaderSystemCallCounts()
{
    return s_Counts;
}

void ResetShaderSystemCallCounts()
{
    s_Counts = ShaderSystemCallCounts{};
}
