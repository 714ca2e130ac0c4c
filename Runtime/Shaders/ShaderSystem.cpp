/*
 * Starts and stops the shader system's global state, writes the time vectors shaders read, and
 * carries out queued shader rechecks and resets. Ids are queued at any point and handled together
 * by ProcessQueuedShaderChanges, which runs rechecks first because a recheck can add a reset.
 * Several entry points also raise a counter in s_Counts, which can be read and zeroed.
 */
#include "Runtime/Shaders/ShaderSystem.h"

#include <cmath>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/GrabPasses.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderStaticState.h"

namespace
{
    constinit bool s_Initialized = false;
    constinit ShaderSystemCallCounts s_Counts{};
}

void InitializeShaderSystem()
{
    CreateGlobalShaderState();
    InitializeGrabPasses();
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
    ReleaseDefaultRuntimeShader();
    s_Initialized = false;
    ++s_Counts.releaseGraphicsState;
}

float ClampShaderDeltaTime(float delta)
{
    // NaN fails both comparisons below and would pass through unchanged, so it is caught first.
    if (std::isnan(delta))
        return 0.2f;
    // The lower bound keeps the reciprocals in SetShaderTimeValues finite: they stay between about
    // 5 and 200.
    return delta < 0.005f ? 0.005f : (delta > 0.2f ? 0.2f : delta);
}

void SetShaderTimeValues(float time)
{
    ++s_Counts.setShaderTimeValues;
    const TimeManager* timeManager = GetTimeManagerIfExists();
    float t = time;
    // A negative time asks for the time manager's clock plus its level load offset, or 0 without a
    // manager. Zero or more is used as given.
    if (time < 0.0f)
        t = timeManager != nullptr ? static_cast<float>(timeManager->GetTime() + timeManager->GetLevelLoadOffset()) : 0.0f;
    // Without a time manager the delta of 0 is raised to 0.005, so its reciprocal is about 200.
    const float d = ClampShaderDeltaTime(timeManager != nullptr ? timeManager->GetDeltaTime() : 0.0f);
    const float s = ClampShaderDeltaTime(timeManager != nullptr ? timeManager->GetSmoothDeltaTime() : 0.0f);

    GfxDevice* device = GetUncheckedGraphicsDevice();
    // The call has already been counted here, even though no vector is written without a device.
    if (device == nullptr)
        return;
    constexpr float kPi = 3.1415927f;
    BuiltinVector* vectors = device->GetBuiltinParamValues().vectors;
    // For t = 10 this gives 0.5, 10, 20, 30.
    vectors[kShaderVecTime] = BuiltinVector{t * 0.05f, t, 2.0f * t, 3.0f * t};
    const float angles[4] = {t / 8.0f, t / 4.0f, t / 2.0f, t};
    float sines[4], cosines[4];
    for (int i = 0; i < 4; ++i)
    {
        sines[i] = std::sin(angles[i]);
        cosines[i] = std::cos(angles[i]);
    }
    vectors[kShaderVecSinTime] = BuiltinVector{sines[0], sines[1], sines[2], sines[3]};
    vectors[kShaderVecCosTime] = BuiltinVector{cosines[0], cosines[1], cosines[2], cosines[3]};
    // Multiples of t wrapped to stay below pi: t = 4 gives about 0.858, 1.717, 2.575 and 0.292.
    vectors[kShaderVecPiTime] = BuiltinVector{std::fmod(t, kPi), std::fmod(2.0f * t, kPi), std::fmod(3.0f * t, kPi),
                                              std::fmod(4.0f * t, kPi)};
    vectors[kShaderVecDeltaTime] = BuiltinVector{d, 1.0f / d, s, 1.0f / s};
}

void QueueShaderForReset(InstanceID shader)
{
    GetShaderResetList().push_back(static_cast<int32_t>(shader));
}

void QueueShaderForRecheck(InstanceID shader)
{
    GetShaderRecheckList().push_back(static_cast<int32_t>(shader));
}

void ProcessQueuedShaderChanges()
{
    ++s_Counts.processQueuedShaderChanges;
    dynamic_array<int32_t>& recheck = GetShaderRecheckList();
    dynamic_array<int32_t>& reset = GetShaderResetList();
    // With nothing queued the materials are not touched either.
    if (recheck.empty() && reset.empty())
        return;
    // Indexed: a shader that builds on resolve could queue more.
    for (size_t i = 0; i < recheck.size(); ++i)
    {
        Shader* shader = PPtr<Shader>::FromInstanceID(recheck[i]).Get();
        // An id whose shader no longer exists is dropped. One with nothing left to draw joins the
        // reset list and is reset in this same call.
        if (shader != nullptr && shader->RecheckSupport())
            reset.push_back(recheck[i]);
    }
    recheck.free_memory();
    for (size_t i = 0; i < reset.size(); ++i)
        if (Shader* shader = PPtr<Shader>::FromInstanceID(reset[i]).Get())
            shader->ResetToDefaultRuntimeShader();
    reset.free_memory();
    // Runs once, after the last reset, so the materials are handled with all shaders in their
    // final state.
    ReplaceShaderInMaterials(nullptr);
}

void ReleaseAllMaterialGraphicsState()
{
    ++s_Counts.releaseMaterialGraphicsState;
    // Every material is gone by now: the cached built-in ones are forgotten, not destroyed.
    ForgetBuiltinMaterials();
}

void ReapplyCurrentQualityLevel()
{
    ++s_Counts.reapplyQualityLevel;
    // Without quality settings only the counter changes.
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
