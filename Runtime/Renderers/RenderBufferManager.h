#pragma once
// [SECTION] RenderBufferManager: the pool of temporary render textures.
// Cameras, shadows, deferred shading, image effects and command buffers take a render
// target of a description and hand it back; a handed-back texture keeps its surfaces and
// is given again to the next request that matches it. Free buffers nobody asks for again
// are destroyed by the per-frame collection. The pool owns every texture it made, taken or
// free: callers never destroy one. Main thread, no lock.
//
//   InitializeRenderBufferManager();
//   RenderTexture* rt = GetRenderBufferManager().GetTempBuffer(0, 0, 1, 7, 0, 0, 0, 1);
//   ...  GetRenderBufferManager().ReleaseTempBuffer(rt);
//   GetRenderBufferManager().ReleaseTemporaryBuffers(15);   // each frame
//   CleanupRenderBufferManager();
//
// Steady state: a take and a release reach neither the device nor the general heap (list
// nodes come from a block pool, the taken table keeps its capacity).

#include <stdint.h>

#include "Runtime/Core/Memory/FixedBlockPool.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Textures/RenderTexture.h"

class RenderBufferManager
{
public:
    // The request flags of GetTempBuffer.
    enum : uint32_t
    {
        kCreateCubeMap = 0x01,
        kCreateLater = 0x02,        // the surfaces are made when first used
        kCreateDepthOption = 0x04,
        kCreateRandomWrite = 0x10,
        kCreate2DArray = 0x20,
    };
    // The description flags the pool matches on (sRGB, random write, 0x40, 0x100).
    enum : uint32_t { kCompareFlagsMask = 0x154 };

    RenderBufferManager();
    ~RenderBufferManager();
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;

    // Volume depth 1, otherwise as GetTempBufferWithVolumeDepth.
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t createFlags,
                                 int readWrite, int surfaceUsage, int antiAliasing);
    // readWrite 1 is linear, anything else asks for sRGB.
    RenderTexture* GetTempBufferWithVolumeDepth(int width, int height, int depthFormat, int colorFormat,
                                                uint32_t createFlags, int volumeDepth, int readWrite,
                                                int surfaceUsage, int antiAliasing);
    // The general form. The description is updated in place: the size resolved against the
    // current camera (0: its size, -n: 1/n of it), the sRGB bit corrected. Null for an
    // invalid request: a relative size without a current camera or for a cube map, a cube
    // map that is not square with a power-of-two side, samples other than 1, 2, 4, 8.
    RenderTexture* GetTempBufferFromDesc(RenderTextureDesc& desc);
    // Null is ignored; a texture the pool did not hand out is logged and left alone.
    void ReleaseTempBuffer(RenderTexture* texture);
    // Destroys every free buffer released more than framesUnused collections ago (0: all
    // free ones); taken buffers stay.
    void ReleaseTemporaryBuffers(int framesUnused);
    // Destroys every buffer, taken and free.
    void Cleanup();

    // [SECTION] State (tests)
    int GetFreeCount() const { return m_FreeCount; }
    int GetTakenCount() const { return (int)m_Taken.size(); }
    int GetCreatedCount() const { return m_CreatedCount; }
    int GetReleaseCallCount() const { return m_ReleaseCallCount; }
    // The argument of the last collection; -1 before any.
    int GetLastFramesUnused() const { return m_LastFramesUnused; }

private:
    struct Link
    {
        Link* prev;
        Link* next;
    };
    struct FreeNode : Link
    {
        int32_t releaseFrame;
        int32_t instanceID;
        RenderTextureDesc desc;
    };
    struct TakenEntry
    {
        int32_t instanceID;
        RenderTextureDesc desc;
    };

    TakenEntry* FindTaken(int32_t instanceID);
    void InsertTaken(int32_t instanceID, const RenderTextureDesc& desc);
    void Unlink(FreeNode& node);

    Link m_FreeList;  // the sentinel; oldest release at the front
    int m_FreeCount = 0;
    dynamic_array<TakenEntry> m_Taken;  // ascending by instance ID
    int32_t m_CreatedCount = 0;
    int32_t m_FrameIndex = 0;
    FixedBlockPool m_NodePool;
    int m_ReleaseCallCount = 0;
    int m_LastFramesUnused = -1;
};

// Creates the process instance; a second call keeps the first.
void InitializeRenderBufferManager();
// Destroys what the pool still holds and deletes it; nothing without one.
void CleanupRenderBufferManager();
// Null outside Initialize .. Cleanup.
RenderBufferManager* GetRenderBufferManagerPtr();
// Callers know it exists.
RenderBufferManager& GetRenderBufferManager();
