#pragma once
// [SECTION] AtlasedSystem: a GI system whose output lands in the atlas textures of its
// lightmap atlas. First cut: the system with no atlas textures attached, as the update
// manager's factory makes it; the atlas outputs come with the atlas lightmaps.

#include "Platform/GIKit/GIUpdateManager.h"

class Texture2D;

class AtlasedSystem : public gikit::BaseSystem
{
public:
    static constexpr int kAtlasTextureCount = 3;  // irradiance, directionality, RGBX

    using gikit::BaseSystem::BaseSystem;
    Texture2D* GetAtlasTexture(int i) const { return i >= 0 && i < kAtlasTextureCount ? m_AtlasTextures[i] : nullptr; }

private:
    Texture2D* m_AtlasTextures[kAtlasTextureCount] = {};
};
