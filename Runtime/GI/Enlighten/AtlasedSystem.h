#pragma once
// [SECTION] AtlasedSystem: a GI system whose output lands in the atlas textures of its
// lightmap atlas (GIAtlasTextures, EnlightenRuntimeManager.h). The update manager's factory
// makes it with no record; the runtime attaches the record while it prepares the system's
// two outputs, and the destructor gives both uses back (atomically: the kit destroys
// systems). Writing finished output also marks the record's textures for upload and notes
// which outputs have content.

#include "Platform/GIKit/GIUpdateManager.h"

struct GIAtlasTextures;

class AtlasedSystem : public gikit::BaseSystem
{
public:
    using gikit::BaseSystem::BaseSystem;
    ~AtlasedSystem() override;

    GIAtlasTextures* GetAtlas() const { return m_Atlas; }
    void SetAtlas(GIAtlasTextures* atlas) { m_Atlas = atlas; }
    void UpdateGpuTextures() override;

    // Destroys and frees a system the kit does not hold.
    static void Destroy(AtlasedSystem* system);

private:
    GIAtlasTextures* m_Atlas = nullptr;
};
