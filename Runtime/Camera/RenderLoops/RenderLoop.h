#pragma once
// [SECTION] RenderLoop: a camera's render-loop record.
// Owned by its camera from construction to destruction: the camera, the context of the
// render in progress and the camera's image filters, those that run after opaque geometry
// and the rest. DoRenderLoop runs the stages in their order; the object lists, the forward
// and deferred loops and the image-effect chains come with the render-loop issue, so the
// forward stage only clears the camera's target as its clear flags say.

#include "Runtime/Core/Utilities/DynamicArray.h"

class Camera;
class CullResults;
class Object;
struct RenderLoopContext;

// One image filter: the component, its method and two flags.
struct ImageFilter
{
    Object* component;
    void* method;
    bool opaqueOnly;
    bool transformsToLDR;
};

struct ImageFilters
{
    dynamic_array<ImageFilter> afterOpaque;
    dynamic_array<ImageFilter> afterEverything;
};

struct RenderLoop
{
    Camera* camera = nullptr;
    RenderLoopContext* context = nullptr;
    ImageFilters filters;

    // Where Camera::AddImageFilter and RemoveImageFilter insert and remove entries.
    static ImageFilters& GetImageFilters(RenderLoop& loop) { return loop.filters; }
};

// Everything cleared but the camera.
RenderLoop* CreateRenderLoop(Camera& camera);
// Frees both filter lists, then the record; null is ignored.
void DeleteRenderLoop(RenderLoop* loop);

// The stages of one camera's render: path 3 deferred shading, 2 legacy deferred lighting,
// else forward. Device wireframe kept, sRGB writing as the colour space says.
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, void* shadowMapCache, bool nodesComplete);
// Events 12 and 13 (opaque only) or 18 and 19 around the filters; the camera's setup is
// applied again with its targets after them.
void RenderImageEffects(RenderLoop& loop, bool opaqueOnly);
// The camera's view and its own projection (regular) or the render projection.
void SetupCameraMatricesForPass(Camera& camera, bool regularProjection);
