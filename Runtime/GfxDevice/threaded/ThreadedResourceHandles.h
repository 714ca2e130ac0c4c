#pragma once
// [SECTION] The recording client's handles for render surfaces, compute programs, compute
// constant buffers and asynchronous command data.
// The client hands these out at once, in both modes; the real object arrives in the
// handle when the creating command runs (at once when forwarding, on the render thread
// when recording). Later commands name the handle and the worker (or forwarding) uses
// the real object it holds. The engine never looks past a surface handle's head, so it
// cannot tell the modes apart. Handles are made and freed in the graphics-thread label,
// asynchronous command data in the graphics-device label.
//
//   ThreadedRenderSurface* handle = AllocThreadedRenderSurface(true);   // client
//   SetRealSurface(*handle, real.AllocRenderSurface(true));             // worker
//   real.SetRenderTargets(... RealSurfaceOrBackBuffer(handle, real) ...);

#include <stdint.h>

#include "Runtime/GfxDevice/RenderSurface.h"

class GfxDevice;
struct ComputeProgram;

// The client's render surface (48 bytes): the common head, the real device's record, a
// value copied with the description and the statistics mark (main thread only).
struct ThreadedRenderSurface : RenderSurfaceBase
{
    RenderSurfaceBase* real;
    uint32_t extra;
    uint32_t statsMark;
};
static_assert(sizeof(ThreadedRenderSurface) == 48);
static_assert(sizeof(RenderSurfaceBase) == 32);

enum ThreadedSurfaceMark : uint32_t
{
    kSurfaceMarkNone = 0,
    kSurfaceMarkCleared = 1,
    kSurfaceMarkDrawn = 2,
    kSurfaceMarkUnbound = 3,
};

// Zero but samples 1, dimension 2 and the colour flag.
ThreadedRenderSurface* AllocThreadedRenderSurface(bool colorSurface);
void FreeThreadedRenderSurface(RenderSurfaceBase* surface);

inline ThreadedRenderSurface* AsThreadedSurface(RenderSurfaceBase* surface)
{
    return static_cast<ThreadedRenderSurface*>(surface);
}

// The real record is written by one thread and may be read by the other as a plain value.
inline RenderSurfaceBase* RealSurfaceOf(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? __atomic_load_n(&static_cast<const ThreadedRenderSurface*>(surface)->real, __ATOMIC_ACQUIRE)
                              : nullptr;
}
inline void SetRealSurface(RenderSurfaceBase* surface, RenderSurfaceBase* real)
{
    __atomic_store_n(&static_cast<ThreadedRenderSurface*>(surface)->real, real, __ATOMIC_RELEASE);
}

// The 32-byte head, which the real record takes before it is created or renamed.
void CopySurfaceHead(RenderSurfaceBase& destination, const RenderSurfaceBase& source);
// The real record a bound handle stands for: its own, or the device's back-buffer record
// of that kind for a null handle or one without a real record.
RenderSurfaceBase* RealSurfaceOrBackBuffer(const RenderSurfaceBase* surface, const GfxDevice& device, bool color);

// What a client's compute program is: a cell for the real program.
struct ThreadedComputeProgram
{
    ComputeProgram* real;
};

// A compute constant buffer: the real id, then the size given at creation.
struct ThreadedComputeConstantBuffer
{
    uint64_t realID;
    uint32_t size;
    uint32_t padding;
};
static_assert(sizeof(ThreadedComputeConstantBuffer) == 16);
