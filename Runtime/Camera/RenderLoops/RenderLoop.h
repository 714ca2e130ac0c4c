#pragma once
// [SECTION] RenderLoop: a camera's render-loop record (first cut).
// Owned by its camera from construction to destruction: the context of the render in
// progress (none yet) and the camera's image filters, those that run after opaque geometry
// and the rest. The render loops themselves come with camera rendering.

#include "Runtime/Core/Utilities/DynamicArray.h"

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
    RenderLoopContext* context = nullptr;
    ImageFilters filters;

    // Where Camera::AddImageFilter and RemoveImageFilter insert and remove entries.
    static ImageFilters& GetImageFilters(RenderLoop& loop) { return loop.filters; }
};

// Everything cleared.
RenderLoop* CreateRenderLoop();
// Frees both filter lists, then the record; null is ignored.
void DeleteRenderLoop(RenderLoop* loop);
