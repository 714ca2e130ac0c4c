/*
 * Picks the lights that feed the realtime GI and gives a light a hash to detect changes by. The
 * hash folds the light's transform, its settings and two project-wide graphics switches into one
 * chain, so the order of the steps is part of the result. The rounding of floats to integers is
 * shared with the environment hash.
 */
#include "Runtime/GI/Enlighten/GILightHashes.h"

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"

namespace
{
    constexpr float kGIQuantizeScale = 1000.0f;

    template<class T>
    void ChainGIHash(Hash128& hash, const T& value)
    {
        Hash128Spooky(&value, sizeof(value), &hash.u64[0], &hash.u64[1]);
    }
}

int32_t QuantizeGIValue(float value)
{
    // 0.0126 gives 12.6 + 0.5 = 13.1, so 13, while -0.0126 gives -12.1, so -12. The scaled value
    // must fit in 32 bits, which limits the input to about 2.1 million either way.
    return int32_t(value * kGIQuantizeScale + 0.5f);
}

Hash128 ComputeLightGIHash(const Light& light)
{
    const SharedLightData& data = *light.GetLightData();
    Matrix4x4f worldToLocal = data.m_WorldToLocal;
    if (data.m_Type == kLightDirectional)
    {
        // The matrix is a copy, so clearing its translation column leaves the light's own data as
        // it was.
        worldToLocal.Get(0, 3) = 0.0f;
        worldToLocal.Get(1, 3) = 0.0f;
        worldToLocal.Get(2, 3) = 0.0f;
        worldToLocal.Get(3, 3) = 1.0f;
    }
    int32_t quantized[16];
    for (int i = 0; i < 16; ++i)
        quantized[i] = QuantizeGIValue(worldToLocal.m_Data[i]);
    Hash128 matrixHash;
    ChainGIHash(matrixHash, quantized);

    Hash128 hash;
    ChainGIHash(hash, data.m_Type);
    ChainGIHash(hash, matrixHash);
    ChainGIHash(hash, data.GetEffectiveRange());
    ChainGIHash(hash, data.m_SpotAngle);
    ChainGIHash(hash, data.m_Color);
    ChainGIHash(hash, data.m_Intensity);
    ChainGIHash(hash, data.m_BounceIntensity);
    ChainGIHash(hash, data.m_Shadows.m_Type);
    ChainGIHash(hash, data.m_ColorTemperature);
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    // These switches change how a light's colour is worked out, so flipping one must give every
    // light a new hash. Missing graphics settings count as both off.
    const uint8_t linearIntensity = graphics && graphics->GetLightsUseLinearIntensity() ? 1 : 0;
    const uint8_t colorTemperature = graphics && graphics->GetLightsUseColorTemperature() ? 1 : 0;
    ChainGIHash(hash, linearIntensity);
    ChainGIHash(hash, colorTemperature);
    const uint32_t zeroWords[2] = {0, 0};
    const uint64_t zeroLong = 0;
    // Constant steps that carry no setting; removing them would change every light's hash.
    ChainGIHash(hash, zeroWords);
    ChainGIHash(hash, zeroLong);
    return hash;
}

int CollectGILights(dynamic_array<Light*>& list, uint32_t mask)
{
    LightManager* manager = GetLightManagerPtr();
    if (!manager)
        return 0;
    int count = 0;
    const LightManager::LightList& lights = manager->GetAllLights();
    for (const Light::LightListNode* node = lights.front(); node != nullptr; node = lights.next(*node))
    {
        Light* light = node->GetData();
        if (light->IsPersistent() || !light->GetEnabled())
            continue;
        const GameObject* go = light->GetGameObjectPtr();
        if (!go || !go->IsActiveInHierarchy())
            continue;
        const SharedLightData* data = light->GetLightData();
        // A mask of 0 shares no bit with anything, so it rejects every light and the result is
        // empty.
        if (data->m_Intensity <= 0.0f || (GetLightmappingMask(*data) & mask) == 0)
            continue;
        list.push_back(light);
        ++count;
    }
    return count;
}
