#pragma once
// [SECTION] IEnlighten: what the engine asks of the realtime GI runtime.
// Reached through GetIEnlighten() (ModuleInterfaces.h), null while the GI module is absent.
// The lightmap settings load and unload a scene's GI, the renderers' material binding
// updates emission colours, and reflection probes wait for the GI output before they render.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Utilities/CoreString.h"

class Renderer;

class IEnlighten
{
public:
    // One renderer's emission colour without a meta pass; false when it has no system.
    virtual bool UpdateEmissiveColor(Renderer& renderer, const ColorRGBAf& color) = 0;
    // Queues the renderer's system for a material update; false when it has none.
    virtual bool QueueRendererMaterialUpdate(int32_t rendererInstanceID) = 0;
    // Builds the scene's GI data folder and brings the runtime in line with it.
    virtual void LoadSceneGI(int sceneHandle) = 0;
    // An empty folder when a scene is unloaded.
    virtual void UpdateSceneGI(const core::string& folder) = 0;
    virtual void QueueAllMaterialUpdates() = 0;
    // Whether realtime GI output exists (realtime reflection probes wait for it).
    virtual bool AreOutputsReady() const = 0;
    // The texture format of the realtime lightmaps (the irradiance output format).
    virtual int GetRealtimeLightmapFormat() const { return 0; }

    virtual ~IEnlighten() {}
};
