#pragma once
// [SECTION] RenderBufferManager: the pool of temporary render buffers (first cut).
// Created by engine start-up, asked every frame to release the temporary buffers that
// went unused for a while, emptied after a scene load, deleted at shut-down. Nothing
// allocates temporary buffers yet, so the pool is empty; the releases are counted so
// tests can see the player's calls. Temporary buffers are not pooled yet: each take makes
// a new render texture and each release destroys it. Main thread.
//
//   InitializeRenderBufferManager();
//   GetRenderBufferManager().ReleaseTemporaryBuffers(15);   // each frame
//   CleanupRenderBufferManager();

class RenderTexture;
struct RenderTextureDesc;

class RenderBufferManager
{
public:
    RenderBufferManager() = default;
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;

    // Releases every temporary buffer not used for more than framesUnused frames (0: all
    // that are not in use).
    void ReleaseTemporaryBuffers(int framesUnused);

    // A render texture of the description (not yet created on the device; hidden, not saved).
    RenderTexture* GetTempBuffer(const RenderTextureDesc& desc);
    // Gives a taken texture back; null does nothing.
    void ReleaseTempBuffer(RenderTexture* texture);

    // [SECTION] Call counts (tests)
    int GetReleaseCallCount() const { return m_ReleaseCallCount; }
    // The argument of the last release; -1 before any.
    int GetLastFramesUnused() const { return m_LastFramesUnused; }

private:
    int m_ReleaseCallCount = 0;
    int m_LastFramesUnused = -1;
};

// Creates the process instance; a second call keeps the first.
void InitializeRenderBufferManager();
// Deletes it; nothing without one.
void CleanupRenderBufferManager();
// Null outside Initialize .. Cleanup.
RenderBufferManager* GetRenderBufferManagerPtr();
// Callers know it exists.
RenderBufferManager& GetRenderBufferManager();
