// The scene's realtime lights as kit light records: hashed, compared with what the kit has,
// and sent as removals and additions.
#include <math.h>
#include <string.h>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Math/Vector3.h"  // SharedLightData.h uses it without including it
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GILightHashes.h"
#include "Runtime/GI/Enlighten/GIObjectLookups.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightShaderValues.h"
#include "Runtime/Renderers/LightmapSettings.h"

namespace
{
    constexpr float kGIPi = 3.1415927f;
    constexpr double kGISpotInnerTangentScale = 0.71875;
    constexpr size_t kLightKeysOnStack = 2000;  // bytes

    // Callers pass w = 1 for positions and w = 0 for directions.
    void CopyVector(const Vector3f& v, float w, float out[4])
    {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
        out[3] = w;
    }

    void CopyColor(const ColorRGBAf& c, float out[4])
    {
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = c.a;
    }
}

// [SECTION] GILightSet
void GILightSet::RemoveKeys(const dynamic_array<GILightEntry>& removed)
{
    if (removed.empty())
        return;
    // The indices of the keys; on the stack while they need under 2000 bytes.
    size_t stackIndices[kLightKeysOnStack / sizeof(size_t) - 1];
    dynamic_array<size_t> heapIndices(kMemTempAlloc);
    size_t* indices = stackIndices;
    // With an 8-byte size_t the stack array holds 2000 / 8 - 1 = 249 indices. 249 keys need 1992
    // bytes and stay there; 250 need 2000 and move to the heap.
    if (removed.size() * sizeof(size_t) >= kLightKeysOnStack)
    {
        heapIndices.resize_without_fill(removed.size());
        indices = heapIndices.data();
    }
    size_t count = 0;
    for (const GILightEntry& entry : removed)
    {
        // Entries the set doesn't hold are skipped, so count may end up below removed.size(). All
        // positions are looked up before anything is removed, because a removal would shift the
        // later ones.
        const_iterator it = find(entry);
        if (it != end())
            indices[count++] = size_t(it - begin());
    }
    // The entries come in the caller's order, but the removal takes its indices sorted.
    std::sort(indices, indices + count);
    RemoveAtSortedIndices(indices, count);
}

// [SECTION] Light values
ColorRGBAf GetGILightColor(const SharedLightData& light)
{
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    if (graphics && graphics->GetLightsUseLinearIntensity())
    {
        // In linear-intensity mode the light's final colour is used as it stands, and only the
        // bounce intensity is applied here.
        const ColorRGBAf& c = light.m_FinalColor;
        const float b = light.m_BounceIntensity;
        return ColorRGBAf(c.r * b, c.g * b, c.b * b, c.a * b);
    }
    const ColorRGBAf& c = light.m_Color;
    // Here the intensities scale the gamma colour before it is converted, so doubling the
    // intensity more than doubles a linear channel. Alpha is scaled but not converted.
    const float scale = light.m_Intensity * light.m_BounceIntensity;
    return ColorRGBAf(GammaToLinear(scale * c.r), GammaToLinear(scale * c.g), GammaToLinear(scale * c.b), scale * c.a);
}

float GetGISpotInnerAngle(const SharedLightData& light)
{
    if (light.m_Type != kLightSpot)
        return 0.0f;
    // Takes the full cone angle in degrees and returns a full angle in radians. For 90 degrees,
    // half is 0.785 rad with tangent 1; scaled to 0.71875, its arc tangent is 0.623, and doubling
    // gives about 1.246 rad, or 71.4 degrees.
    const double half = double(light.m_SpotAngle) * 0.5 / 360.0 * 2.0 * double(kGIPi);
    return float(2.0 * atan(tan(half) * kGISpotInnerTangentScale));
}

void FillGILightFalloffTable(gikit::LightFalloffTable& table)
{
    table.m_Reserved0 = 0;
    table.m_Reserved1 = 0;
    for (int i = 0; i < gikit::kFalloffSampleCount; ++i)
    {
        const float d = gikit::kFalloffSampleDistances[i];
        // The attenuation function takes a squared distance, so a sample at 0.5 would pass 0.25.
        table.m_Values[i] = LightAttenuateNormalized(d * d);
    }
}

const gikit::LightFalloffTable* EnlightenRuntimeManager::GetLightFalloffTable()
{
    // Built on first use and then kept by the manager. Spot and point records store this pointer,
    // not a copy, so the table has to outlive them.
    if (!m_LightFalloffTable)
    {
        void* memory = MORVA_MALLOC_ALIGNED(kMemGI, sizeof(gikit::LightFalloffTable), 16);
        m_LightFalloffTable = new (memory) gikit::LightFalloffTable();
        FillGILightFalloffTable(*m_LightFalloffTable);
    }
    return m_LightFalloffTable;
}

// [SECTION] UpdateLights
void EnlightenRuntimeManager::UpdateLights()
{
    // With realtime lightmaps off the mask is 0 and no light is collected, so the comparison below
    // turns every light the kit has into a removal.
    const uint32_t mask = RealtimeLightmapsEnabledForScene() ? kGIRealtimeLightmappingMask : 0;
    dynamic_array<Light*> lights(kMemTempAlloc);
    CollectGILights(lights, mask);
    GILightSet current;
    current.Reserve(lights.size());
    for (Light* light : lights)
    {
        Hash128 key = ComputeLightGIHash(*light);
        const uint32_t lightMask = light->GetLightData() ? GetLightmappingMask(*light->GetLightData()) : 0;
        // The lightmapping mask isn't part of the light's own hash, so it is chained on here; a
        // change of mask then gives a new key.
        Hash128Spooky(&lightMask, sizeof(lightMask), &key.u64[0], &key.u64[1]);
        // The key is both identity and version. An edited light shows up as its old key removed
        // and a new key added, so there is no separate path for changes.
        current.Insert(GILightEntry{key, light->GetInstanceID()});
    }
    dynamic_array<GILightEntry> added, removed;
    // A false result ends the update before m_Lights or the kit is touched.
    if (!GILightSet::Difference(m_Lights, current, added, removed))
        return;
    // The kit knows a light by the guid made from its key, so the old key is enough to remove it,
    // even if the Light object no longer exists.
    for (const GILightEntry& entry : removed)
        if (m_UpdateManager)
            m_UpdateManager->RemoveLight(GuidFromHash(entry.key));
    m_Lights.RemoveKeys(removed);
    for (const GILightEntry& entry : added)
    {
        // The entry is recorded whether or not a record reaches the kit. A light that sends none,
        // for instance because of its type, is not tried again until its key changes.
        m_Lights.Insert(entry);
        Light* light = GetLightByInstanceID(entry.instanceID);
        if (light && light->GetLightData())
            EnqueueLightUpdate(entry, *light->GetLightData());
    }
}

bool EnlightenRuntimeManager::EnqueueLightUpdate(const GILightEntry& entry, const SharedLightData& light)
{
    // A light without bounce adds nothing to indirect lighting. Bounce intensity is part of the
    // key, so raising it later brings the light back here as an addition.
    if (!m_UpdateManager || light.m_BounceIntensity == 0.0f)
        return false;
    const gikit::Guid guid = GuidFromHash(entry.key);
    float colour[4];
    CopyColor(GetGILightColor(light), colour);
    switch (light.m_Type)
    {
        case kLightSpot:
        {
            gikit::Spotlight record;
            CopyVector(light.GetPosition(), 1.0f, record.m_Position);
            CopyVector(light.GetForward(), 0.0f, record.m_Direction);
            memcpy(record.m_Colour, colour, sizeof(colour));
            record.m_Range = light.m_Range;
            // Degrees to radians for the full cone: 90 / 360 * 2 * pi = 1.571.
            record.m_ConeAngle = light.m_SpotAngle / 360.0f * 2.0f * kGIPi;
            record.m_InnerAngle = GetGISpotInnerAngle(light);
            record.m_FalloffTable = GetLightFalloffTable();
            m_UpdateManager->Enqueue<gikit::UpdateLightCommandGeneric<gikit::Spotlight>>(record, guid, false, true);
            return true;
        }
        case kLightDirectional:
        {
            // A directional record has a direction and a colour only; position, range and falloff
            // table are left to the spot and point lights.
            gikit::DirectionalLight record;
            CopyVector(light.GetForward(), 0.0f, record.m_Direction);
            memcpy(record.m_Colour, colour, sizeof(colour));
            m_UpdateManager->Enqueue<gikit::UpdateLightCommandGeneric<gikit::DirectionalLight>>(record, guid, true, true);
            return true;
        }
        case kLightPoint:
        {
            gikit::PointLight record;
            CopyVector(light.GetPosition(), 1.0f, record.m_Position);
            memcpy(record.m_Colour, colour, sizeof(colour));
            record.m_Range = light.m_Range;
            record.m_FalloffTable = GetLightFalloffTable();
            m_UpdateManager->Enqueue<gikit::UpdateLightCommandGeneric<gikit::PointLight>>(record, guid, false, true);
            return true;
        }
        default:
            // Other light types have no kit record here and send nothing.
            return false;
    }
}
