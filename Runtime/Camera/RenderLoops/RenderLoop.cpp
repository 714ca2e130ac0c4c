#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/Core/Memory/MemoryManager.h"

RenderLoop* CreateRenderLoop()
{
    return MORVA_NEW(RenderLoop, kMemRenderer)();
}

void DeleteRenderLoop(RenderLoop* loop)
{
    if (loop != nullptr)
        MORVA_DELETE(loop, kMemRenderer);
}
