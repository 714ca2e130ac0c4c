/*
 * Reduces the ambient settings and a material's saved values to 128-bit hashes by feeding raw
 * bytes through a running hash whose two words seed the next step. Chaining makes order count, so
 * a material's properties are hashed one by one and sorted before they join the chain. The
 * environment hash builds on the material hash when a skybox is in use, adding the sun direction
 * and the ambient intensity; otherwise it takes ambient colours in linear space. Mode and salt
 * close every environment chain.
 */
#include "Runtime/GI/Enlighten/GIEnvironmentHashes.h"

#include <string.h>

#include <algorithm>

#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GI/Enlighten/GILightHashes.h"
#include "Runtime/GI/Enlighten/SortedHashArray.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Shaders/Material.h"

namespace
{
    void ChainBytes(Hash128& hash, const void* bytes, size_t size)
    {
        Hash128Spooky(bytes, size, &hash.u64[0], &hash.u64[1]);
    }
    template<class T>
    void ChainValue(Hash128& hash, const T& value)
    {
        // Hashes the object's bytes as they lie in memory, so T must be a plain value without
        // padding or pointers. Floats that compare equal but differ in bits, such as 0 and -0,
        // chain differently.
        ChainBytes(hash, &value, sizeof(value));
    }

    ColorRGBAf LinearRGB(const ColorRGBAf& c)
    {
        return ColorRGBAf(GammaToLinear(c.r), GammaToLinear(c.g), GammaToLinear(c.b), c.a);
    }

    Hash128 NamedHash(const char* name)
    {
        Hash128 hash;
        ChainBytes(hash, name, strlen(name));
        return hash;
    }

    float GIAlbedoBoost()
    {
        const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
        return lightmaps ? lightmaps->GetGISettings().m_AlbedoBoost : 1.0f;
    }
}

Vector3f GetGISunDirection(const RenderSettings& settings)
{
    const Vector3f forward(0.0f, 0.0f, -1.0f);
    const Light* sun = settings.GetSun();
    // Each lookup runs only if the one before it succeeded, so a missing sun, object or transform
    // ends in the same fallback.
    const GameObject* go = sun != nullptr ? sun->GetGameObjectPtr() : nullptr;
    const Transform* transform = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->TransformDirection(forward) : forward;
}

Hash128 ComputeMaterialHash(const Material* material)
{
    if (!material)
        return Hash128();
    Material& editable = const_cast<Material&>(*material);
    const MorvaPropertySheet& saved = editable.GetSavedProperties();
    dynamic_array<Hash128> properties(kMemTempAlloc);
    for (const auto& entry : saved.m_TexEnvs)
    {
        // The name's text starts the entry, so equal values under different names still give
        // different hashes.
        Hash128 h = NamedHash(entry.first.GetName());
        ChainValue(h, entry.second.m_Scale);
        ChainValue(h, entry.second.m_Offset);
        properties.push_back(h);
    }
    for (const auto& entry : saved.m_Floats)
    {
        Hash128 h = NamedHash(entry.first.GetName());
        ChainValue(h, entry.second);
        properties.push_back(h);
    }
    for (const auto& entry : saved.m_Colors)
    {
        Hash128 h = NamedHash(entry.first.GetName());
        ChainValue(h, entry.second);
        properties.push_back(h);
    }
    std::sort(properties.begin(), properties.end(), Hash128WordLess());
    Hash128 hash;
    // The sorted entries go in as one block of 16 bytes each, so three properties add 48 bytes in
    // a single step.
    ChainBytes(hash, properties.data(), properties.size() * sizeof(Hash128));
    ChainValue(hash, material->GetLightmapFlags());
    const core::string& keywords = material->GetShaderKeywords();
    ChainBytes(hash, keywords.c_str(), keywords.size());
    // The colour space and the albedo boost belong to the project and scene, yet changing either
    // must give every material a new hash.
    ChainValue(hash, int32_t(GetActiveColorSpace()));
    ChainValue(hash, GIAlbedoBoost());
    return hash;
}

Hash128 ComputeEnvironmentHash()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (!settings)
        return Hash128();
    const int32_t mode = settings->GetAmbientMode();
    Hash128 hash;
    // Skybox mode without a material leaves this null and falls through to the single-colour
    // branch below, while the mode chained at the end is still 0.
    const Material* skybox = mode == kGIAmbientSkybox ? settings->GetSkyboxMaterial() : nullptr;
    if (skybox)
    {
        hash = ComputeMaterialHash(skybox);
        // A constant step of 16 zero bytes. It carries no setting, but dropping it would change
        // every skybox hash.
        const uint8_t zeros[16] = {};
        ChainValue(hash, zeros);
        const Vector3f sun = GetGISunDirection(*settings);
        // Rounding to thousandths keeps tiny changes of the sun's rotation from counting: 0.7071
        // and 0.7072 both become 707.
        const int32_t quantized[3] = {QuantizeGIValue(sun.x), QuantizeGIValue(sun.y), QuantizeGIValue(sun.z)};
        Hash128 sunHash;
        ChainValue(sunHash, quantized);
        ChainValue(hash, sunHash);
        ChainValue(hash, settings->GetAmbientIntensity());
    }
    else if (mode == kGIAmbientTrilight)
    {
        ChainValue(hash, LinearRGB(settings->GetAmbientSkyColor()));
        ChainValue(hash, LinearRGB(settings->GetAmbientEquatorColor()));
        ChainValue(hash, LinearRGB(settings->GetAmbientGroundColor()));
    }
    else
    {
        const ColorRGBAf& sky = settings->GetAmbientSkyColor();
        // Black adds nothing to the chain, whatever its alpha, so its hash comes from mode and
        // salt alone.
        if (sky.r != 0.0f || sky.g != 0.0f || sky.b != 0.0f)
            ChainValue(hash, LinearRGB(sky));
    }
    ChainValue(hash, mode);
    ChainValue(hash, kGIEnvironmentHashSalt);
    return hash;
}
