#pragma once
// [SECTION] FramebufferCacheGLES: the render targets of one GL context. A setup becomes
// pending when the device is given it and is bound lazily (before draws, clears and reads),
// so consecutive target changes cost one framebuffer bind. One framebuffer object per
// distinct setup, made on first use and kept until a surface of it goes. Viewport and
// scissor are handed here because they are issued only once the target is bound.
// ContextMapGLES keeps one ContextRecordGLES (framebuffer cache, default vertex array) per
// context. GL thread only.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"

class GfxDeviceGLES;
struct ColorRGBAf;
struct RenderSurfaceGLES;

class FramebufferCacheGLES
{
public:
    FramebufferCacheGLES(GfxDeviceGLES& device, uint64_t context);
    ~FramebufferCacheGLES();
    FramebufferCacheGLES(const FramebufferCacheGLES&) = delete;
    FramebufferCacheGLES& operator=(const FramebufferCacheGLES&) = delete;

    // This context's two back-buffer surfaces (shell framebuffers are per context).
    RenderSurfaceGLES* GetBackBufferColor() { return m_BackColor; }
    RenderSurfaceGLES* GetBackBufferDepth() { return m_BackDepth; }
    const RenderSurfaceGLES* GetBackBufferColor() const { return m_BackColor; }
    uint32_t GetBackBufferFramebuffer() const;
    // The back buffer becomes the pending target.
    void MakeBackBufferPending();

    bool IsPending(const RenderTargetSetup& setup) const;
    void SetPending(const RenderTargetSetup& setup);
    const RenderTargetSetup& GetPending() const { return m_Pending; }
    // Binds the pending setup unless bound, then the viewport and scissor it waits for.
    void ApplyPending();
    // After a state reset: bound again on the next apply.
    void MarkDirty() { m_Dirty = true; }

    void SetViewport(const RectInt& rect);
    void SetScissor(const RectInt& rect);

    // Keeps the parts the bound surfaces can take, binds, then the device's clear body.
    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil);

    // Forgets every framebuffer that uses the surface; when the surface is bound the back
    // buffer is bound instead, with a warning.
    void ForgetSurface(const RenderSurfaceBase* surface);
    // Another context is current: the GL names go when this context is current again.
    void QueueRemoval(const RenderSurfaceBase* surface);
    void ProcessRemovals();

    // Blits a rectangle from one framebuffer into another. A multisampled source that is
    // scaled without the scaled-resolve blit is resolved into `intermediate` first (nearest),
    // then scaled from there (linear).
    void Blit(uint32_t source, uint32_t destination, uint32_t intermediate, const RectInt& from, const RectInt& to,
              uint32_t mask);
    // The surface's next load is don't-care; bound now, it is invalidated once it is left.
    void DiscardContents(RenderSurfaceBase* surface);
    // Invalidates the back buffer's depth and stencil (bound or not, unless onlyIfBound).
    void DiscardBackBufferDepth(bool onlyIfBound);

    // The framebuffer a setup renders into (made on first use); 0 when it cannot be made.
    uint32_t FramebufferFor(const RenderTargetSetup& setup);
    int GetFramebufferCount() const { return (int)m_Entries.size(); }
    uint64_t GetContext() const { return m_Context; }

private:
    struct Entry
    {
        RenderSurfaceBase* color[kGfxMaxRenderTargets];
        RenderSurfaceBase* depth;
        int32_t colorCount;
        int32_t mipLevel;
        int32_t cubemapFace;
        int32_t depthSlice;
        uint32_t framebuffer;
        uint32_t names[2 * kGfxMaxRenderTargets + 2];  // textures and renderbuffers attached
    };
    uint32_t MakeFramebuffer(const RenderTargetSetup& setup);
    void IssueViewportAndScissor();
    void InvalidateLeavingSurfaces();
    // Of the bound framebuffer: the colours of the mask, depth and stencil with depth.
    void InvalidateAttachments(uint32_t colorMask, bool depth);

    GfxDeviceGLES& m_Device;
    uint64_t m_Context;
    RenderSurfaceGLES* m_BackColor = nullptr;  // owned
    RenderSurfaceGLES* m_BackDepth = nullptr;
    dynamic_array<uint32_t> m_RemovedNames;
    RenderTargetSetup m_Pending;
    RenderTargetSetup m_Bound;
    bool m_Dirty = true;
    RectInt m_Viewport = {0, 0, 0, 0};
    RectInt m_Scissor = {0, 0, 0, 0};
    RectInt m_GLViewport = {-1, -1, -1, -1};
    RectInt m_GLScissor = {-1, -1, -1, -1};
    dynamic_array<Entry> m_Entries;
};

// What the device keeps per GL context: its framebuffers (with the context's own back
// buffer) and the vertex array its vertex attributes are set on. Framebuffers and vertex
// arrays are not shared between contexts.
struct ContextRecordGLES
{
    ContextRecordGLES(GfxDeviceGLES& device, uint64_t context);
    ContextRecordGLES(const ContextRecordGLES&) = delete;
    ContextRecordGLES& operator=(const ContextRecordGLES&) = delete;

    uint64_t handle;
    GLWrapperGLES* gl;
    FramebufferCacheGLES framebufferCache;
    GLBindingGLES defaultVertexArray;  // made by the first state reset where vertex arrays exist
};

// One record per GL context the device was made current on; the first is the master.
class ContextMapGLES
{
public:
    explicit ContextMapGLES(GfxDeviceGLES& device) : m_Device(device), m_Records(kMemGfxDevice) {}
    ~ContextMapGLES();
    ContextMapGLES(const ContextMapGLES&) = delete;
    ContextMapGLES& operator=(const ContextMapGLES&) = delete;

    // The record of the context, made on first use; it becomes the current one. A context
    // made current again first drops the framebuffers of surfaces destroyed meanwhile.
    ContextRecordGLES& MakeCurrent(uint64_t context);
    bool HasCurrent() const { return m_Current != nullptr; }
    ContextRecordGLES* GetCurrent() const { return m_Current; }
    ContextRecordGLES* GetMaster() const { return m_Master; }
    FramebufferCacheGLES& GetCurrentFramebufferCache() const { return m_Current->framebufferCache; }
    // The current record's (null and 0 without one).
    GLBindingGLES* GetDefaultVertexArray() { return m_Current != nullptr ? &m_Current->defaultVertexArray : nullptr; }
    uint32_t GetBackBufferFramebuffer() const;
    // The other contexts drop their framebuffers of the surface once they are current.
    void ForgetSurfaceInOtherContexts(const RenderSurfaceBase* surface);
    int Count() const { return (int)m_Records.size(); }

private:
    GfxDeviceGLES& m_Device;
    dynamic_array<ContextRecordGLES*> m_Records;
    ContextRecordGLES* m_Current = nullptr;
    ContextRecordGLES* m_Master = nullptr;
};
