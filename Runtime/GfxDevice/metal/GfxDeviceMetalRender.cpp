// GfxDeviceMetal: frames, render targets and passes, clears, viewport and scissor, render
// state, shaders and draws.

#include <string.h>

#include <vector>

#include "Platform/Host/HostShell.h"
#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/ConstantBlockRing.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalDeviceContext.h"
#include "Runtime/GfxDevice/metal/MetalDynamicVBO.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

namespace
{
    // Maps a topology to the Metal primitive type for the draw methods below. Metal has no quad
    // primitive, so quads share the default branch with triangles and must reach this point as
    // triangle indices.
    uint32_t PrimitiveType(int topology)
    {
        switch (topology)
        {
            case kGfxTopologyStrip: return mtl::kPrimitiveTriangleStrip;
            case kGfxTopologyLines: return mtl::kPrimitiveLine;
            case kGfxTopologyLineStrip: return mtl::kPrimitiveLineStrip;
            case kGfxTopologyPoints: return mtl::kPrimitivePoint;
            default: return mtl::kPrimitiveTriangle;  // triangles, and quads already split
        }
    }

    // Number of primitives for the statistics, with integer division dropping an incomplete tail.
    // For example 10 triangle indices give 3, a strip of 5 gives 3, and 8 quad vertices give 8 / 4
    // * 2 = 4 triangles.
    uint64_t PrimitiveCount(int topology, uint32_t count)
    {
        switch (topology)
        {
            case kGfxTopologyTriangles: return count / 3;
            // The guard matters because count is unsigned: a strip of 1 vertex would otherwise
            // wrap to a huge number. The line strip case guards an empty draw in the same way.
            case kGfxTopologyStrip: return count >= 2 ? count - 2 : 0;
            case kGfxTopologyQuads: return count / 4 * 2;
            case kGfxTopologyLines: return count / 2;
            case kGfxTopologyLineStrip: return count >= 1 ? count - 1 : 0;
            case kGfxTopologyPoints: return count;
            default: return 0;
        }
    }

    // The cast to the Metal surface happens after the null test, so an empty slot in the target
    // setup gives a null texture.
    mtl::Texture* AttachmentTexture(const RenderSurfaceBase* surface)
    {
        return surface != nullptr ? AsMetalSurface(surface)->texture : nullptr;
    }

    // Picks how an attachment starts its pass. A requested clear wins over the load code of the
    // setup, and a setup code of kRenderTargetClear clears even when the caller asked for nothing.
    // Codes that are neither clear nor don't-care keep the old contents.
    uint32_t LoadAction(bool clear, uint8_t code)
    {
        if (clear || code == kRenderTargetClear)
            return mtl::kLoadClear;
        return code == kRenderTargetDontCareLoad ? mtl::kLoadDontCare : mtl::kLoadLoad;
    }

    // The words an indirect draw or dispatch reads.
    bool IndirectArgumentsInside(BufferMetal* buffer, uint32_t offset, uint32_t words)
    {
        const uint64_t size = buffer->GetDesc().size;
        // The sum is done in 64 bits so that an offset near the 32-bit limit can't wrap and pass
        // the test. Three words at offset 8 need 8 + 12 = 20 bytes, so a buffer of 20 bytes passes
        // and one of 19 does not.
        if ((uint64_t)offset + (uint64_t)words * 4 <= size)
            return true;
        ErrorString(Format("Indirect arguments at offset %u lie outside the buffer", offset).c_str());
        return false;
    }

    // The indirect arguments read on the CPU, once the GPU's writes to them are done.
    void ReadArguments(ComputeBufferMetal* buffer, uint32_t offset, uint32_t* words, uint32_t count)
    {
        // GetData takes no start offset here, so the buffer is read from its beginning up to the
        // last wanted word and the tail is copied out. The cost therefore grows with the offset.
        std::vector<uint8_t> bytes((size_t)offset + count * 4);
        buffer->GetData(bytes.data(), bytes.size());
        memcpy(words, bytes.data() + offset, count * 4);
    }
}

// [SECTION] State
void GfxDeviceMetal::InvalidateState()
{
    // Marks what the encoder was told as unknown, so PrepareDraw sends it again. The recorded
    // m_BoundTextures stay as they are, because the dirty flag makes PrepareDraw rebind from that
    // record. BeginRenderPass relies on this, since a new Metal encoder starts with default state.
    GfxDevice::InvalidateState();
    m_RasterDirty = 1;
    m_DepthStencilDirty = 1;
    m_TexturesDirty = 1;
    m_CurrentPipeline = nullptr;
    m_CurrentComputePipeline = nullptr;
    m_StencilRef = -1;
}

// Projection inversion feeds two pieces of state: the winding computed in PrepareDraw and the
// frontFaceFlip field of the depth-stencil key. Both have to be marked dirty together.
void GfxDeviceMetal::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    m_RasterDirty = 1;
    m_DepthStencilDirty = 1;
}

// The state setters here record and mark dirty; PrepareDraw does the sending. State objects are
// compared by address, so changing the contents of an object that is already set goes unnoticed.
void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    if (state != m_RasterState)
        m_RasterDirty = 1;
    m_RasterState = state;
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    if (state != m_DepthState)
        m_DepthStencilDirty = 1;
    m_DepthState = state;
}

void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The reference is part of the test because SendDepthStencil sends it together with the state
    // object. The same state with a new reference must still reach the encoder.
    if (state != m_StencilState || stencilRef != m_StencilRef)
        m_DepthStencilDirty = 1;
    m_StencilState = state;
    m_StencilRef = stencilRef;
}

void GfxDeviceMetal::SetInvertCulling(bool enable)
{
    if (enable != m_InvertCulling)
        m_RasterDirty = 1;
    m_InvertCulling = enable;
}

// A mode of -1 means no override, in which case PrepareDraw takes the cull mode from the raster
// state.
void GfxDeviceMetal::SetForceCullMode(int mode)
{
    if (mode != m_ForceCullMode)
        m_RasterDirty = 1;
    m_ForceCullMode = mode;
}

void GfxDeviceMetal::SetWireframe(bool enable)
{
    if ((enable ? 1 : 0) != m_FillMode)
        m_RasterDirty = 1;
    // Kept as 0 or 1 because PrepareDraw passes the number straight to the encoder as Metal's
    // triangle fill mode, where 0 fills and 1 draws lines.
    m_FillMode = enable ? 1 : 0;
}

void GfxDeviceMetal::SetOddNegativeScale(bool oddNegativeScale)
{
    if ((oddNegativeScale ? 1 : 0) != m_OddNegativeScale)
        m_RasterDirty = 1;
    m_OddNegativeScale = oddNegativeScale ? 1 : 0;
}

// Unlike the other setters this one does not compare with the old values, so each call makes the
// next draw resend the raster state.
void GfxDeviceMetal::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    m_RasterDirty = 1;
}

// [SECTION] Viewport and scissor
RectInt GfxDeviceMetal::FlipForBackBuffer(const RectInt& rect) const
{
    // Turns a rectangle measured from the bottom edge into one measured from the top, for the back
    // buffer alone; other targets get the rectangle unchanged. The answer depends on the active
    // color target, so the targets must be set before the viewport or scissor.
    const RenderSurfaceBase* target = m_ActiveSetup.color[0];
    if (target == nullptr || target->backBuffer == 0)
        return rect;
    const int h = target->height;
    // With a target height of 100, y = 10 and height = 20 give a = 70 and b = 90, so the result
    // starts at 70 with height 20. Sorting the two edges lets a negative height work too: y = 20
    // and height = -10 give 90 and 80, hence y = 80 and height 10.
    const int a = h - rect.y - rect.height, b = h - rect.y;
    const int low = a < b ? a : b, high = a < b ? b : a;
    RectInt result = rect;
    // A start above the top edge is cut to 0 and the height shrinks with it: y = 90 and height =
    // 20 on a target of 100 give the edges -10 and 10, so the result is y = 0 and height 10.
    result.y = low > 0 ? low : 0;
    result.height = high - result.y > 0 ? high - result.y : 0;
    return result;
}

// The caller's rectangle is saved unflipped and the flipped one goes to the encoder. Without an
// open pass nothing is sent now, as BeginRenderPass applies m_Viewport itself. BindRenderTargets
// resets m_Viewport to the whole target, so a custom viewport has to be set after the targets.
void GfxDeviceMetal::SetViewport(const RectInt& rect)
{
    m_SavedViewport = rect;
    m_Viewport = FlipForBackBuffer(rect);
    if (m_PassOpen)
        ApplyViewport();
}

void GfxDeviceMetal::SetScissorRect(const RectInt& rect)
{
    m_SavedScissor = rect;
    m_ScissorOn = 1;
    m_ScissorRect = FlipForBackBuffer(rect);
    if (m_PassOpen)
        ApplyScissor();
}

// Metal has no switch that turns the scissor test off, so disabling it means sending a rectangle
// that covers the target.
void GfxDeviceMetal::DisableScissor()
{
    const RenderSurfaceBase* target = m_ActiveSetup.color[0];
    m_ScissorRect = RectInt{0, 0, target != nullptr ? target->width : 0, target != nullptr ? target->height : 0};
    // Tests the old value of m_ScissorOn, which is why the flag is cleared last: a scissor that
    // was already off needs no new rectangle on the encoder.
    if (m_PassOpen && m_ScissorOn != 0)
        if (mtl::RenderCommandEncoder* encoder = GetRenderEncoder())
            encoder->SetScissorRect((uint32_t)m_ScissorRect.x, (uint32_t)m_ScissorRect.y,
                                    (uint32_t)m_ScissorRect.width, (uint32_t)m_ScissorRect.height);
    m_ScissorOn = 0;
}

void GfxDeviceMetal::ApplyViewport()
{
    if (mtl::RenderCommandEncoder* encoder = GetRenderEncoder())
        encoder->SetViewport(m_Viewport.x, m_Viewport.y, m_Viewport.width, m_Viewport.height, 0.0, 1.0);
}

// Sends nothing while the scissor is off. A fresh encoder already covers the whole target by
// default, so BeginRenderPass can call this without a test of its own.
void GfxDeviceMetal::ApplyScissor()
{
    if (!IsScissorEnabled())
        return;
    if (mtl::RenderCommandEncoder* encoder = GetRenderEncoder())
        encoder->SetScissorRect((uint32_t)m_ScissorRect.x, (uint32_t)m_ScissorRect.y, (uint32_t)m_ScissorRect.width,
                                (uint32_t)m_ScissorRect.height);
}

// [SECTION] Frames
mtl::CommandBuffer* GfxDeviceMetal::EnsureCommandBuffer()
{
    // The host's queue is asked for on each call, so a queue that the host replaces is picked up
    // here. A null answer leaves the queue of the context as it was.
    if (mtl::CommandQueue* queue = static_cast<mtl::CommandQueue*>(HostGetMainCommandQueue()))
        m_Context->SetCommandQueue(queue);
    return m_Context->GetCommandBuffer();
}

// Asks for the current command buffer without handing the host's queue to the context, unlike
// EnsureCommandBuffer. Code that is about to record should go through EnsureCommandBuffer.
mtl::CommandBuffer* GfxDeviceMetal::GetCurrentCommandBuffer() const
{
    return m_Context->GetCurrentCommandBuffer();
}

void GfxDeviceMetal::BeginFrame()
{
    // BeginFrame can run several times within one frame of the context. The host is notified and
    // the back buffer records are aliased on the first call for a frame number; later calls just
    // make sure of a command buffer and set m_InsideFrame.
    if (m_LastBegunFrame != m_Context->GetFrame())
    {
        HostStartFrameRendering();
        GfxDevice& current = GetGraphicsDevice();
        RenderSurfaceBase* color = static_cast<RenderSurfaceBase*>(HostGetMainColorBuffer());
        RenderSurfaceBase* depth = static_cast<RenderSurfaceBase*>(HostGetMainDepthBuffer());
        // The host's surfaces are first resolved through the current device, and the device's own
        // records are then pointed at the result. The rest of the code refers to the records, so
        // those pointers stay the same while the surfaces behind them change.
        AliasRenderSurface(m_BackBufferColorRecord, color != nullptr ? current.GetRealRenderSurface(color) : nullptr);
        AliasRenderSurface(m_BackBufferDepthRecord, depth != nullptr ? current.GetRealRenderSurface(depth) : nullptr);
        m_LastBegunFrame = m_Context->GetFrame();
    }
    EnsureCommandBuffer();
    m_InsideFrame = true;
}

void GfxDeviceMetal::EndFrame()
{
    m_InsideFrame = false;
}

void GfxDeviceMetal::PresentFrame(int)
{
    // The pass has to end first, so that its store and resolve actions are recorded before the
    // frame is handed to the host.
    EndRenderPass();
    MorvaFrameStats stats = {};
    const GfxFrameCounters& counters = m_Stats.GetCounters();
    // The slots of counters64 are told apart by position alone, so this order must match what the
    // host reads.
    stats.counters64[0] = counters.triangles;
    stats.counters64[1] = counters.secondTriangles;
    stats.counters64[2] = counters.vertices;
    stats.counters64[3] = counters.batches;
    stats.counters64[4] = counters.drawCalls;
    stats.counters64[5] = counters.setPassCalls;
    stats.counters64[6] = counters.renderTargetChanges;
    CopyFrameStatsToDestination();
    HostPresent(&stats);
    InvalidateState();
    HostEndFrameRendering();
    // The order counts: the finished frame is committed before the next command buffer is started,
    // and the surfaces are asked for again afterwards because the host may offer different ones
    // for the new frame.
    CommitFrame();
    StartFrameCommandBuffer(static_cast<RenderSurfaceBase*>(HostGetMainColorBuffer()),
                            static_cast<RenderSurfaceBase*>(HostGetMainDepthBuffer()));
}

// Limits how many frames the GPU can have outstanding. Each commit takes one count from
// m_FrameSemaphore, and the GPU gives it back when it completes the buffer, so the CPU blocks here
// once the counts are used up.
void GfxDeviceMetal::CommitFrame()
{
    m_FrameSemaphore.Wait();
    if (m_Context->HasCommandBuffer())
    {
        // The handler runs later, on a thread of Metal's choosing, and captures just the semaphore
        // pointer. The semaphore must therefore outlive every command buffer that was committed
        // with this handler. Metal also wants handlers added before the commit.
        Semaphore* semaphore = &m_FrameSemaphore;
        m_Context->GetCommandBuffer()->AddCompletedHandler([semaphore](mtl::CommandBuffer*) { semaphore->Signal(); });
    }
    else
    {
        // Nothing was recorded, so no completion will come. The count is returned at once;
        // otherwise each empty frame would lose one and Wait would in the end block forever.
        m_FrameSemaphore.Signal();
    }
    m_Context->CommitCommandBuffer(false);
}

// Opens the next frame: the context advances, a command buffer is secured, the back buffer records
// get their new surfaces and become the current targets. The constant ring and scratch allocator
// are told of the new frame last.
void GfxDeviceMetal::StartFrameCommandBuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    m_Context->BeginFrame();
    EnsureCommandBuffer();
    GfxDevice& current = GetGraphicsDevice();
    SetBackBufferSurfaces(color != nullptr ? current.GetRealRenderSurface(color) : nullptr,
                          depth != nullptr ? current.GetRealRenderSurface(depth) : nullptr);
    // Written after SetBackBufferSurfaces has aliased the records, so these values hold whatever
    // the aliasing put there.
    m_BackBufferColorRecord->storeState = 1;
    m_BackBufferDepthRecord->storeState = 1;
    if (GetGraphicsCaps().hasMultisampleDepthResolve)
    {
        // Clearing the flags also drops kSurfaceSingleSampleFallback, so the first pass of the
        // frame renders into the multisampled textures again.
        m_BackBufferColorRecord->metalFlags = 0;
        m_BackBufferDepthRecord->metalFlags = 0;
    }
    RenderSurfaceBase* backColor = m_BackBufferColorRecord;
    SetRenderTargets(*this, MakeRenderTargetSetup(1, &backColor, m_BackBufferDepthRecord));
    m_ConstantRing->StartFrame();
    m_ScratchAllocator->BeginFrame();
    m_Context->ProcessRetiredScratchEntries(false);
}

// Points the two back buffer records at new surfaces. The backBuffer mark is set after the
// aliasing because FlipForBackBuffer depends on it to recognise the target. A pass that is still
// open is ended, as it was begun with the earlier surfaces.
void GfxDeviceMetal::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    AliasRenderSurface(m_BackBufferColorRecord, color);
    AliasRenderSurface(m_BackBufferDepthRecord, depth);
    m_BackBufferColorRecord->backBuffer = 1;
    m_BackBufferDepthRecord->backBuffer = 1;
    EndRenderPass();
}

// [SECTION] Render targets and passes
RenderSurfaceBase* GfxDeviceMetal::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < kGfxMaxRenderTargets ? m_ActiveSetup.color[index] : nullptr;
}

void GfxDeviceMetal::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    // Only the surfaces, counts, mip, face and slice matter: load and store actions alone
    // never rebind.
    if (memcmp(&setup, &m_ActiveSetup, offsetof(RenderTargetSetup, flags)) == 0)
        return;
    ++m_Stats.GetCounters().renderTargetChanges;
    // A change of targets also changes the formats and sample count in the pipeline key, so the
    // recorded pipeline and encoder state can't be reused.
    InvalidateState();
    BindRenderTargets(setup);
}

void GfxDeviceMetal::BindRenderTargets(const RenderTargetSetup& setup)
{
    // Multisampled surfaces that leave the setup lose their flags, and with them the single-sample
    // fallback, so they start multisampled when next bound. This has to run while m_ActiveSetup
    // still holds the old targets.
    if (GetGraphicsCaps().clearMSAAFlagsOnRebind)
    {
        for (int i = 0; i < m_ActiveSetup.colorCount; ++i)
        {
            RenderSurfaceBase* old = m_ActiveSetup.color[i];
            // The comparison is per slot: a surface that moves from slot 0 to slot 1 counts as
            // leaving slot 0 and has its flags cleared as well.
            if (old != nullptr && old->samples > 1 && (i >= setup.colorCount || setup.color[i] != old))
                AsMetalSurface(old)->metalFlags = 0;
        }
        if (m_ActiveSetup.depth != nullptr && m_ActiveSetup.depth->samples > 1 && m_ActiveSetup.depth != setup.depth)
            AsMetalSurface(m_ActiveSetup.depth)->metalFlags = 0;
    }
    // Must come before the assignment. EndRenderPass needs the old setup to find the surfaces
    // whose mipmaps it generates, and it then resets m_ActiveSetup to the back buffer, which would
    // overwrite the new targets.
    EndRenderPass();
    m_ActiveSetup = setup;
    m_PassOpen = false;
    // A depth-only setup takes its size from the depth surface. The shift gives the size of the
    // chosen mip: a width of 1024 at level 3 becomes 128. With no surface at all the viewport is
    // empty.
    const RenderSurfaceBase* target = setup.color[0] != nullptr ? setup.color[0] : setup.depth;
    const int w = target != nullptr ? target->width >> setup.mipLevel : 0;
    const int h = target != nullptr ? target->height >> setup.mipLevel : 0;
    m_Viewport = RectInt{0, 0, w, h};
    m_ScissorRect = m_Viewport;
}

// Makes the back buffer the target that the next pass will use, with a viewport and scissor
// covering it. Just color slot 0, the depth surface and the mip level are replaced; the other
// members of the setup keep their values.
void GfxDeviceMetal::ResetToBackBuffer()
{
    m_ActiveSetup.color[0] = m_BackBufferColorRecord;
    m_ActiveSetup.depth = m_BackBufferDepthRecord;
    m_ActiveSetup.mipLevel = 0;
    m_Viewport = RectInt{0, 0, m_BackBufferColorRecord->width, m_BackBufferColorRecord->height};
    m_ScissorRect = m_Viewport;
}

// Closes the open pass, fills in mipmaps for its color targets and falls back to the back buffer.
// Code that wants to go on drawing to another target must bind it again afterwards. Without an
// open pass this does nothing, and the active setup stays as it is.
void GfxDeviceMetal::EndRenderPass()
{
    if (!m_PassOpen)
        return;
    // Metal allows one open encoder per command buffer, so the render encoder has to end before a
    // blit encoder can be started for the mipmaps.
    m_Context->EndRenderPass();
    for (int i = 0; i < m_ActiveSetup.colorCount; ++i)
    {
        RenderSurfaceMetal* surface = m_ActiveSetup.color[i] != nullptr ? AsMetalSurface(m_ActiveSetup.color[i]) : nullptr;
        // Both bits of 0x82 must be set on the surface: flags of 0x80 or 0x02 alone skip the
        // mipmap generation.
        if (surface == nullptr || surface->texture == nullptr || (surface->flags & 0x82) != 0x82)
            continue;
        if (mtl::BlitCommandEncoder* blit = m_Context->BeginBlit())
            blit->GenerateMipmaps(surface->texture);
        m_Context->EndEncoding();
    }
    ResetToBackBuffer();
    m_PassOpen = false;
}

// Returns null when no pass is open, which callers use as the sign to record state and leave the
// sending for later. The cast rests on a rule: while m_PassOpen is set, the encoder open in the
// context must be a render encoder.
mtl::RenderCommandEncoder* GfxDeviceMetal::GetRenderEncoder() const
{
    mtl::CommandEncoder* open = m_PassOpen ? m_Context->GetOpenEncoder() : nullptr;
    return static_cast<mtl::RenderCommandEncoder*>(open);
}

// Opens a pass without asking for a clear, so the load actions of the active setup decide what
// happens to the old contents. The values given here matter just for attachments whose load action
// is itself a clear: transparent black, depth 1 and stencil 0.
mtl::RenderCommandEncoder* GfxDeviceMetal::EnsureRenderPass()
{
    if (!m_PassOpen)
    {
        const float color[4] = {0, 0, 0, 0};
        BeginRenderPass(0, color, 1.0f, 0);
    }
    return GetRenderEncoder();
}

namespace
{
    // The level of a surface's attachment and its slice or depth plane.
    void SetAttachmentSlice(const RenderTargetSetup& setup, const RenderSurfaceBase* surface,
                            mtl::AttachmentDescriptor& attachment)
    {
        // Expects attachment.texture to be set already, because the mip level is clamped to the
        // levels of that texture. With 3 levels, a request for level 5 becomes 2 and a negative
        // one becomes 0.
        int level = setup.mipLevel;
        const int levels = attachment.texture != nullptr ? (int)attachment.texture->GetDescriptor().mipmapLevelCount : 1;
        level = level < 0 ? 0 : (level > levels - 1 ? levels - 1 : level);
        attachment.level = attachment.texture != nullptr ? (uint32_t)level : 0;
        attachment.slice = 0;
        const int slice = setup.depthSlice > 0 ? setup.depthSlice : 0;
        if (surface->dim == 3 || surface->dim == 5)
            attachment.slice = (uint32_t)slice;  // the stand-in keeps depth planes as slices
        else if (surface->dim == 4)
            attachment.slice = (uint32_t)(setup.cubemapFace < 0 ? 0 : (setup.cubemapFace > 5 ? 5 : setup.cubemapFace));
    }
}

// Builds the pass descriptor from m_ActiveSetup, starts the encoder and brings viewport and
// scissor up to date. Clear values are filled in whatever clearFlags says, because a load action
// in the setup can ask for a clear too.
void GfxDeviceMetal::BeginRenderPass(uint32_t clearFlags, const float color[4], float depth, uint32_t stencil)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    mtl::RenderPassDescriptor pass;
    for (int i = 0; i < m_ActiveSetup.colorCount && i < kGfxMaxRenderTargets; ++i)
    {
        RenderSurfaceMetal* surface = m_ActiveSetup.color[i] != nullptr ? AsMetalSurface(m_ActiveSetup.color[i]) : nullptr;
        // An empty slot is skipped and keeps its index, so targets 0 and 2 stay at attachments 0
        // and 2 and match the color formats in FillTargetKey.
        if (surface == nullptr || surface->texture == nullptr)
            continue;
        mtl::AttachmentDescriptor& attachment = pass.colorAttachments[i];
        mtl::Texture* texture = surface->texture;
        mtl::Texture* resolve = nullptr;
        if (surface->samples >= 2)
        {
            // On a multisampled surface secondTexture is the single-sampled texture that receives
            // the resolve. In fallback mode, on a device that can't store and resolve together,
            // the pass draws straight into it and needs no resolve. FillTargetKey must reach the
            // same decision, or the pipeline's sample count would not match the pass.
            resolve = surface->secondTexture;
            if (resolve != nullptr && (surface->metalFlags & kSurfaceSingleSampleFallback) != 0 &&
                !caps.hasStoreAndMultisampleResolve)
            {
                texture = resolve;
                resolve = nullptr;
            }
        }
        attachment.texture = texture;
        SetAttachmentSlice(m_ActiveSetup, surface, attachment);
        for (int c = 0; c < 4; ++c)
            pass.clearColors[i][c] = color[c];
        attachment.loadAction = LoadAction((clearFlags & kGfxClearColor) != 0, m_ActiveSetup.colorLoadAction[i]);
        // Don't-care comes first and so also suppresses the resolve. Otherwise a surface with 4
        // samples and a resolve texture stores and resolves where the device can do both, or else
        // just resolves, which leaves the multisampled contents undefined after the pass. Without
        // a resolve texture the contents are stored.
        if (m_ActiveSetup.colorStoreAction[i] == kRenderTargetDontCareStore)
            attachment.storeAction = mtl::kStoreDontCare;
        else if (resolve != nullptr)
            attachment.storeAction =
                caps.hasStoreAndMultisampleResolve ? mtl::kStoreStoreAndMultisampleResolve : mtl::kStoreMultisampleResolve;
        else
            attachment.storeAction = mtl::kStoreStore;
        attachment.resolveTexture = resolve;
        attachment.resolveLevel = attachment.level;
        attachment.resolveSlice = attachment.slice;
    }

    RenderSurfaceMetalDepth* d = AsMetalDepthSurface(m_ActiveSetup.depth);
    if (d != nullptr)
    {
        const bool fallback = (d->metalFlags & kSurfaceSingleSampleFallback) != 0 && !caps.hasStoreAndMultisampleResolve;
        if (d->samples >= 2)
        {
            // The single-sampled depth textures are created the first time a pass needs them and
            // are then found on the surface.
            if (fallback && d->fallbackDepth == nullptr)
                CreateDepthFallbacks(d, d->depthFormat != 0 ? d->depthFormat : m_BackEndSurfaceOption);
            // Multisampled depth is not kept after the pass. The change is made in the active
            // setup itself, so it lasts until another setup is bound.
            m_ActiveSetup.depthStoreAction = kRenderTargetDontCareStore;
        }
        const uint8_t load = m_ActiveSetup.depthLoadAction;
        const uint32_t store =
            m_ActiveSetup.depthStoreAction == kRenderTargetDontCareStore ? mtl::kStoreDontCare : mtl::kStoreStore;
        if (d->texture != nullptr)
        {
            mtl::AttachmentDescriptor& attachment = pass.depthAttachment;
            // Depth has to follow the color targets into the fallback, since Metal requires the
            // attachments of a pass to have the same sample count.
            attachment.texture = fallback && d->fallbackDepth != nullptr ? d->fallbackDepth : d->texture;
            SetAttachmentSlice(m_ActiveSetup, d, attachment);
            pass.clearDepth = 1.0 - (double)depth;  // reversed depth: the far value 1 becomes 0
            attachment.loadAction = LoadAction((clearFlags & kGfxClearDepth) != 0, load);
            attachment.storeAction = store;
            // Replaces the store action chosen above: a multisampled depth pass resolves into
            // fallbackDepth, so a later pass in fallback mode can go on with that depth.
            if (d->fallbackDepth != nullptr && (d->metalFlags & kSurfaceSingleSampleFallback) == 0 &&
                caps.hasMultisampleDepthResolve && !caps.hasStoreAndMultisampleResolve)
            {
                attachment.storeAction = mtl::kStoreMultisampleResolve;
                attachment.resolveTexture = d->fallbackDepth;
            }
        }
        if (d->secondTexture != nullptr)
        {
            mtl::AttachmentDescriptor& attachment = pass.stencilAttachment;
            // Stencil lives in the surface's secondTexture and has an attachment of its own, but
            // shares the load and store actions of depth. A clear can still ask for one without
            // the other, because each tests its own clear flag.
            attachment.texture = fallback && d->fallbackStencil != nullptr ? d->fallbackStencil : d->secondTexture;
            SetAttachmentSlice(m_ActiveSetup, d, attachment);
            pass.clearStencil = stencil;
            attachment.loadAction = LoadAction((clearFlags & kGfxClearStencil) != 0, load);
            attachment.storeAction = store;
            if (d->fallbackStencil != nullptr && (d->metalFlags & kSurfaceSingleSampleFallback) != 0 &&
                caps.hasMultisampleDepthResolve && !caps.hasStoreAndMultisampleResolve)
                attachment.loadAction = mtl::kLoadClear;
        }
    }

    // The command buffer must exist before the context can open an encoder for the descriptor.
    EnsureCommandBuffer();
    m_Context->SetRenderPass(pass);
    m_Context->EnsureRenderPass();
    // The new encoder knows nothing of earlier state, so everything is marked for sending.
    // m_PassOpen has to be set before the two calls below it, because GetRenderEncoder returns
    // null until then and they would send nothing.
    InvalidateState();
    m_PassOpen = true;
    ApplyViewport();
    ApplyScissor();
}

// [SECTION] Clear
void GfxDeviceMetal::Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    const float values[4] = {color.r, color.g, color.b, color.a};
    // Before a pass is open the clear becomes the load action of the new pass, which spares
    // loading the old contents. Once drawing has begun a load action is too late, so a quad is
    // drawn instead.
    if (!m_PassOpen)
    {
        BeginRenderPass(flags, values, depth, stencil);
        return;
    }
    DrawClearQuad(flags, values, depth, stencil);
}

// [SECTION] Shaders
void GfxDeviceMetal::SetShadersMainThread(const Pictrix::SubProgram* const*, const ShaderPropertySheet*, const void*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

namespace
{
    // Where the value stream of a program goes on this device.
    class DeviceSink : public MetalParameterSink
    {
    public:
        // Keeps references alone, so the sink must not outlive the device or the ring. The methods
        // below create it on the stack for a single call.
        DeviceSink(GfxDeviceMetal& device, ConstantBlockRing& ring) : m_Device(device), m_Ring(ring) {}
        // There is no place for loose constants on this device; constants go through constant
        // buffers in the ring.
        uint8_t* GetGlobalConstants(int) override { return nullptr; }
        uint8_t* GetConstantBufferMemory(int stage, int bindIndex) override
        {
            // Hands out memory of the ring, so the values are written directly to where the GPU
            // reads them. The buffer must have been reserved through the layout step in
            // SetShadersThreadable.
            return m_Ring.GetBufferMemory(stage, bindIndex);
        }
        void SetTextures(int stage, int count, const GfxTextureBinding* bindings) override
        {
            m_Device.SetTextures(stage, count, bindings);
        }
        void BindBuffer(int stage, int binding, int32_t computeBufferId) override
        {
            MetalBindComputeBuffer(m_Device.GetContext(), computeBufferId, stage, binding, false);
        }

    private:
        GfxDeviceMetal& m_Device;
        ConstantBlockRing& m_Ring;
    };
}

// Overrides parameters of the programs already set with the values found in a property sheet. It
// works from m_Programs and m_Parameters, so it has an effect just after SetShadersThreadable has
// filled them.
void GfxDeviceMetal::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    EnsureRenderPass();
    DeviceSink sink(*this, *m_ConstantRing);
    dynamic_array<uint8_t> block(kMemGfxDevice);
    for (int stage = 1; stage < kStageSlots; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_Parameters[stage] == nullptr)
            continue;
        // The block is reused between stages and must be emptied, or values of the previous stage
        // would be applied to this one. A sheet that has nothing for a stage leaves the block
        // empty, and the stage keeps its values.
        block.clear();
        WriteSheetParameterValues(*m_Parameters[stage], properties, block);
        if (!block.empty())
            ApplyMetalProgramParameters(*m_Programs[stage], *m_Parameters[stage], block.data(), sink);
    }
}

void GfxDeviceMetal::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                          const uint8_t* const* values)
{
    // Comes first because applying the values binds textures and buffers, which needs an open
    // encoder to take effect at once.
    EnsureRenderPass();
    // Works in two rounds. The first records the programs and reserves room for the constant
    // buffers of each stage; the second writes the values. They can't be merged, because the sink
    // hands out ring memory that is settled when FinishLayout has seen every reservation.
    m_ConstantRing->BeginLayout();
    for (int stage = 1; stage < kStageSlots; ++stage)
    {
        m_Programs[stage] = programs != nullptr ? static_cast<GpuProgramMetal*>(programs[stage]) : nullptr;
        m_Parameters[stage] = parameters != nullptr ? parameters[stage] : nullptr;
        if (m_Parameters[stage] == nullptr)
            continue;
        for (int b = 0; b < m_Parameters[stage]->GetConstantBufferCount(); ++b)
        {
            const GpuProgramConstantBuffer& buffer = m_Parameters[stage]->GetConstantBuffer(b);
            m_ConstantRing->Reserve(stage, buffer.size, buffer.bindIndex);
        }
    }
    m_ConstantRing->FinishLayout();
    DeviceSink sink(*this, *m_ConstantRing);
    for (int stage = 1; stage < kStageSlots; ++stage)
        if (m_Programs[stage] != nullptr && m_Parameters[stage] != nullptr && values != nullptr && values[stage] != nullptr)
            ApplyMetalProgramParameters(*m_Programs[stage], *m_Parameters[stage], values[stage], sink);
    // The slots for built-in matrices come from the parameter tables, so they are rebuilt once
    // m_Parameters holds the new set. BeforeDrawCall uses them to place the matrices.
    m_BuiltinSlots->Rebuild(m_Parameters);
}

bool GfxDeviceMetal::IsShaderActive(int shaderStage) const
{
    // The range is tested before the array is read, so an unknown stage simply counts as inactive.
    return shaderStage >= 0 && shaderStage < kShaderStageCount && m_Programs[shaderStage] != nullptr;
}

void GfxDeviceMetal::DestroySubProgram(Pictrix::SubProgram*)
{
    // Sub-programs belong to their shader; the device keeps nothing of them.
}

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    // Pipelines are recognised by pointer. Forgetting the current one avoids taking a later
    // pipeline at the same address for the one that is already set.
    m_CurrentPipeline = nullptr;
    m_Caches->DestroyGpuProgram(static_cast<GpuProgramMetal*>(program));
    // A program can be recorded for more than one stage, so the search goes on after a match. The
    // parameter table is dropped with its program, as the two are used as a pair.
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        if (m_Programs[stage] == program)
        {
            m_Programs[stage] = nullptr;
            m_Parameters[stage] = nullptr;
        }
}

// Last step before a draw: makes sure a pass is open, writes the built-in matrices into the
// constant ring, then binds the constant buffers and random write targets. Matrices must be
// written before the buffers are bound for this draw.
void GfxDeviceMetal::BeforeDrawCall()
{
    (void)GetWorldViewMatrix();  // brings the cached world-view up to date
    EnsureRenderPass();
    BuiltinMatrixSlots& slots = *m_BuiltinSlots;
    // The world matrix can change with each draw, so it has no dirty flag and is written whenever
    // the shader uses it. The inverse is computed just when a shader asks for it, as the inversion
    // costs time.
    if (slots.IsUsed(kShaderObjectMatObjectToWorld))
        slots.Write(*m_ConstantRing, kShaderObjectMatObjectToWorld, m_WorldMatrix.m_Data);
    if (slots.IsUsed(kShaderObjectMatWorldToObject))
    {
        Matrix4x4f inverse;
        Matrix4x4f::InvertGeneral3D(m_WorldMatrix, inverse);
        slots.Write(*m_ConstantRing, kShaderObjectMatWorldToObject, inverse.m_Data);
    }
    if (m_BuiltinDirtyFlags != 0)
    {
        const BuiltinShaderParamValues& values = m_BuiltinParamValues;
        if ((m_BuiltinDirtyFlags & kGfxBuiltinViewDirty) != 0)
        {
            slots.Write(*m_ConstantRing, kShaderObjectMatView, values.GetMatrix(kShaderMatView).m_Data);
            slots.Write(*m_ConstantRing, kShaderObjectMatInverseView, values.GetMatrix(kShaderMatInverseView).m_Data);
        }
        if ((m_BuiltinDirtyFlags & kGfxBuiltinProjectionDirty) != 0)
            slots.Write(*m_ConstantRing, kShaderObjectMatProjection, values.GetMatrix(kShaderMatProjection).m_Data);
        // View-projection depends on both matrices, so it is written when any flag is set, while
        // view and projection each wait for their own flag.
        slots.Write(*m_ConstantRing, kShaderObjectMatViewProjection, values.GetMatrix(kShaderMatViewProjection).m_Data);
        m_BuiltinDirtyFlags = 0;
    }
    for (int stage = 1; stage < kStageSlots; ++stage)
    {
        const GpuProgramParameters* table = m_Parameters[stage];
        if (m_Programs[stage] == nullptr || table == nullptr)
            continue;
        for (int b = 0; b < table->GetConstantBufferCount(); ++b)
            if (table->GetConstantBuffer(b).bindIndex >= 0)
                m_ConstantRing->BindConstantBuffer(stage, table->GetConstantBuffer(b).bindIndex);
    }
    m_ConstantRing->CarryForward();
    BindRandomWriteTargets();
}

// [SECTION] Textures bound to stages
bool GfxDeviceMetal::BindTexture(int stage, int textureIndex, int samplerIndex, TextureID texture)
{
    // Returns false when the texture id has no native texture, and SetTextures then leaves its
    // record alone, so the same id is tried again on the next call.
    MetalTextureEntry* entry = MetalFindTextureEntry(texture);
    if (entry == nullptr || entry->texture == nullptr)
        return false;
    mtl::SamplerState* sampler = m_Samplers->Get(entry->SamplerKey());
    if (stage == kShaderStageFragment || stage == kShaderStageVertex)
    {
        mtl::RenderCommandEncoder* encoder = GetRenderEncoder();
        if (encoder == nullptr)
            return true;  // recorded: the next pass binds it
        if (stage == kShaderStageFragment)
        {
            encoder->SetFragmentTexture(entry->texture, (uint32_t)textureIndex);
            if (samplerIndex >= 0)
                encoder->SetFragmentSamplerState(sampler, (uint32_t)samplerIndex);
        }
        else
        {
            encoder->SetVertexTexture(entry->texture, (uint32_t)textureIndex);
            if (samplerIndex >= 0)
                encoder->SetVertexSamplerState(sampler, (uint32_t)samplerIndex);
        }
        return true;
    }
    // Stage 0 is compute. The sampler goes to the same index as the texture and samplerIndex is
    // not used.
    if (stage == 0)
        if (mtl::ComputeCommandEncoder* compute = m_Context->EnsureComputeEncoder())
        {
            compute->SetTexture(entry->texture, (uint32_t)textureIndex);
            compute->SetSamplerState(sampler, (uint32_t)textureIndex);
        }
    return true;
}

void GfxDeviceMetal::SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings)
{
    if (shaderStage < 0 || shaderStage >= kShaderStageCount || bindings == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        const GfxTextureBinding& binding = bindings[i];
        if (binding.unit < 0 || binding.unit >= 32)
            continue;
        // A binding can be skipped just while the record matches the encoder. After
        // InvalidateState the record still holds the old ids but the encoder may not, so the dirty
        // flag forces a new bind.
        if (m_TexturesDirty == 0 && m_BoundTextures[shaderStage][binding.unit] == binding.texture)
            continue;
        if (BindTexture(shaderStage, binding.unit, binding.sampler, binding.texture))
            m_BoundTextures[shaderStage][binding.unit] = binding.texture;
    }
}

// [SECTION] Draw preparation
void GfxDeviceMetal::FillTargetKey(MetalPipelineKey& key, bool& hasDepth, bool& hasStencil) const
{
    // Describes the active targets in the terms of the pipeline key. This must agree with the
    // attachments that BeginRenderPass sets up, since Metal checks a pipeline's formats and sample
    // count against the pass. Empty slots get format 0.
    const GraphicsCaps& caps = GetGraphicsCaps();
    for (int i = 0; i < m_ActiveSetup.colorCount && i < kGfxMaxRenderTargets; ++i)
    {
        mtl::Texture* texture = AttachmentTexture(m_ActiveSetup.color[i]);
        key.colorFormats[i] = texture != nullptr ? (int64_t)texture->GetPixelFormat() : 0;
    }
    const RenderSurfaceMetal* depth = m_ActiveSetup.depth != nullptr ? AsMetalSurface(m_ActiveSetup.depth) : nullptr;
    // A depth surface whose creation failed is treated as absent, so both formats become 0 and the
    // two flags come out false.
    const bool usable = depth != nullptr && (depth->flags & kSurfaceCreationFailed) == 0;
    hasDepth = usable && depth->texture != nullptr && depth->texture->GetPixelFormat() != 0;
    hasStencil = usable && depth->secondTexture != nullptr && depth->secondTexture->GetPixelFormat() != 0;
    key.depthFormat = hasDepth ? (int64_t)depth->texture->GetPixelFormat() : 0;
    key.stencilFormat = hasStencil ? (int64_t)depth->secondTexture->GetPixelFormat() : 0;
    const RenderSurfaceMetal* color0 = m_ActiveSetup.color[0] != nullptr ? AsMetalSurface(m_ActiveSetup.color[0]) : nullptr;
    key.sampleCount = color0 != nullptr ? color0->samples : 1;
    // Mirrors the fallback in BeginRenderPass: the pass then draws into the single-sampled
    // texture, so a surface with 4 samples still needs a pipeline with a sample count of 1.
    if (color0 != nullptr && (color0->metalFlags & kSurfaceSingleSampleFallback) != 0 && !caps.hasStoreAndMultisampleResolve)
        key.sampleCount = 1;
}

void GfxDeviceMetal::SendDepthStencil(mtl::RenderCommandEncoder* encoder, const DeviceDepthState* depth,
                                      const DeviceStencilState* stencil, uint32_t stencilRef, bool hasDepth,
                                      bool hasStencil)
{
    MetalDepthStencilKey key;
    // The key holds what the native state is built from, and the cache returns the matching
    // object. The stencil reference is left out because Metal sets it separately on the encoder,
    // so a new reference needs no new state object.
    key.depthState = depth;
    key.stencilState = stencil;
    key.frontFaceFlip = m_InvertProjectionMatrix ? 1 : 0;
    key.hasDepth = hasDepth ? 1 : 0;
    key.hasStencil = hasStencil ? 1 : 0;
    mtl::DepthStencilState* state = m_Caches->GetDepthStencilState(key);
    // Without a depth target the state is not sent; the reference always is.
    if (hasDepth)
        encoder->SetDepthStencilState(state);
    encoder->SetStencilReferenceValue(stencilRef);
}

// Brings the encoder to the state a draw needs and returns the pipeline, or null when the draw has
// to be dropped. It finds the pipeline, opens the pass if necessary, and then sends just what is
// marked dirty.
mtl::RenderPipelineState* GfxDeviceMetal::PrepareDraw(VertexDeclarationMetal* declaration, const VertexStreamSource* streams,
                                                      int streamCount, uint32_t channelMask)
{
    MetalPipelineKey key;
    bool hasDepth = false, hasStencil = false;
    FillTargetKey(key, hasDepth, hasStencil);
    key.vertexProgram = m_Programs[kShaderStageVertex];
    key.fragmentProgram = m_Programs[kShaderStageFragment];
    key.vertexDeclaration = declaration;
    key.blendState = m_BlendState;
    key.channelMask = channelMask;
    if (declaration != nullptr && streams != nullptr)
        for (int s = 0; s < 4 && s < streamCount; ++s)
            key.streamStrides[s] = streams[s].stride;
    // Without a depth target the write flag is forced to 0, so depth states that differ in nothing
    // else share one pipeline.
    key.depthWrite = hasDepth && m_DepthState != nullptr ? m_DepthState->sourceState.write : 0;
    key.hasStencil = hasStencil ? 1 : 0;
    if (declaration != nullptr)
        for (int c = 0; c < kShaderChannelCount; ++c)
            if ((channelMask & (1u << c)) != 0 && declaration->GetLayout().channels[c].dimension == 0)
                key.needsDefaultStream = 1;
    const GpuProgramParameters* vertexTable = m_Parameters[kShaderStageVertex];
    // Vertex streams share Metal's buffer table with the shader's own buffers and are placed after
    // them. With 2 buffer parameters and 3 constant buffers the first stream gets index 5, streams
    // occupy 5 to 8, and the default stream gets 9.
    key.firstVertexBufferIndex =
        vertexTable != nullptr ? (int32_t)vertexTable->GetBufferParams().size() + vertexTable->GetConstantBufferCount() : 0;

    mtl::RenderPipelineState* pipeline = m_Caches->GetRenderPipeline(key);
    if (pipeline == nullptr)
        return nullptr;
    // May open a pass, which resets m_CurrentPipeline and sets the dirty flags. The comparisons
    // below must therefore come after it, or a new encoder would be left without its pipeline and
    // state.
    BeforeDrawCall();
    mtl::RenderCommandEncoder* encoder = GetRenderEncoder();
    if (encoder == nullptr)
        return nullptr;
    // Kept for BindStreams and DrawBuffers, which place the buffers after this method has
    // returned.
    m_PipelineNeedsDefaultStream = key.needsDefaultStream != 0;
    m_FirstVertexBufferIndex = key.firstVertexBufferIndex;
    if (pipeline != m_CurrentPipeline)
    {
        encoder->SetRenderPipelineState(pipeline);
        m_CurrentPipeline = pipeline;
    }
    if (m_DepthStencilDirty != 0)
    {
        m_DepthStencilDirty = 0;
        SendDepthStencil(encoder, m_DepthState, m_StencilState, (uint32_t)m_StencilRef, hasDepth, hasStencil);
    }
    if (m_RasterDirty != 0 && m_RasterState != nullptr)
    {
        m_RasterDirty = 0;
        const GfxRasterState& raster = m_RasterState->sourceState;
        const int cull = m_ForceCullMode != -1 ? m_ForceCullMode : raster.cullMode;
        // The winding turns over once for each of odd negative scale, inverted culling and
        // inverted projection. None or two set give clockwise, one or all three give
        // counterclockwise. For example, odd scale alone gives (true == false) == false, which is
        // true. Without culling the winding is left clockwise.
        const bool counterClockwise =
            cull != 0 && ((m_OddNegativeScale != 0) == m_InvertCulling) == m_InvertProjectionMatrix;
        encoder->SetCullMode(cull == 1 ? mtl::kCullFront : cull == 2 ? mtl::kCullBack : mtl::kCullNone);
        encoder->SetFrontFacingWinding(counterClockwise ? mtl::kWindingCounterClockwise : mtl::kWindingClockwise);
        // The signs are turned around because depth is reversed here: moving away from the viewer
        // means a smaller depth value.
        encoder->SetDepthBias(-((float)raster.depthBias + m_GlobalDepthBias),
                              -(raster.slopeScaledDepthBias + m_GlobalSlopeDepthBias), 0.0f);
        encoder->SetTriangleFillMode(m_FillMode);
    }
    if (m_TexturesDirty != 0)
    {
        m_TexturesDirty = 0;
        for (int stage = 1; stage < kShaderStageCount; ++stage)
            for (int slot = 0; slot < 32; ++slot)
                if (m_BoundTextures[stage][slot] != -1)
                    BindTexture(stage, slot, slot, m_BoundTextures[stage][slot]);
    }
    return pipeline;
}

void GfxDeviceMetal::BindStreams(const VertexStreamSource* streams, int streamCount, uint32_t baseVertex)
{
    mtl::RenderCommandEncoder* encoder = GetRenderEncoder();
    if (encoder == nullptr)
        return;
    // The base vertex is applied by moving the start of each stream, so indices can stay relative
    // to it. A base vertex of 100 with a stride of 32 adds 3200 bytes; the product is taken in 64
    // bits to avoid overflow.
    for (int s = 0; s < streamCount && streams != nullptr; ++s)
    {
        BufferMetal* buffer = static_cast<BufferMetal*>(streams[s].buffer);
        if (buffer == nullptr)
            continue;
        const uint32_t stride = streams[s].stride;
        mtl::Buffer* native = buffer->GetNativeBuffer();
        encoder->SetVertexBuffer(native, buffer->GetStorage().offset + (uint64_t)baseVertex * stride,
                                 (uint32_t)(m_FirstVertexBufferIndex + s));
    }
    // Index first + 4 lies behind the four streams that the pipeline key describes, so the default
    // attributes don't collide with them.
    if (m_PipelineNeedsDefaultStream)
        encoder->SetVertexBuffer(m_DefaultAttributeBuffer, 0, (uint32_t)(m_FirstVertexBufferIndex + 4));
}

void GfxDeviceMetal::CountDraw(int topology, uint32_t elements, uint32_t vertices, uint32_t instances)
{
    GfxFrameCounters& counters = m_Stats.GetCounters();
    // Both totals are 64-bit before the multiplication by the instance count, so large instanced
    // draws don't overflow. A draw of 300 triangle indices with 1000 instances adds 100 * 1000 =
    // 100000 triangles.
    const uint64_t primitives = PrimitiveCount(topology, elements) * instances;
    ++counters.drawCalls;
    counters.triangles += primitives;
    counters.secondTriangles += primitives;
    counters.vertices += (uint64_t)vertices * instances;
}

// [SECTION] Draws
void GfxDeviceMetal::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                                 const DrawBuffersRange* drawRanges, int drawRangeCount,
                                 VertexDeclaration* vertexDeclaration, uint32_t channelMask)
{
    if (PrepareDraw(static_cast<VertexDeclarationMetal*>(vertexDeclaration), vertexStreams, streamCount, channelMask) ==
            nullptr ||
        drawRanges == nullptr || drawRangeCount <= 0)
        return;
    mtl::RenderCommandEncoder* encoder = GetRenderEncoder();
    // One batch is counted for the whole call, while CountDraw adds a draw call per range: three
    // ranges add 1 batch and 3 draw calls.
    ++m_Stats.GetCounters().batches;
    BufferMetal* indices = static_cast<BufferMetal*>(indexBuffer);
    mtl::Buffer* nativeIndices = indices != nullptr ? indices->GetNativeBuffer() : nullptr;
    for (int r = 0; r < drawRangeCount; ++r)
    {
        const DrawBuffersRange& range = drawRanges[r];
        // Streams are bound for the first range and again when the base vertex differs from the
        // range before it, since the base vertex is part of the buffer offset. Ranges sorted by
        // base vertex thus save rebinds.
        if ((r == 0 || range.baseVertex != drawRanges[r - 1].baseVertex) && streamCount > 0)
            BindStreams(vertexStreams, streamCount, range.baseVertex);
        else if (r == 0 && m_PipelineNeedsDefaultStream)
            encoder->SetVertexBuffer(m_DefaultAttributeBuffer, 0, (uint32_t)(m_FirstVertexBufferIndex + 4));
        // An instance count of 0 stands for a plain draw without instancing and is drawn once.
        const uint32_t instances = range.instanceCount == 0 ? 1 : range.instanceCount;
        if (indices != nullptr)
        {
            // Indices are 16 bits wide. firstIndexByte is an offset in bytes, not an index number,
            // and is added to the place of the buffer in its native storage.
            encoder->DrawIndexedPrimitives(PrimitiveType(range.topology), range.indexCount, mtl::kIndexUInt16,
                                           nativeIndices, indices->GetStorage().offset + range.firstIndexByte, instances);
            CountDraw(range.topology, range.indexCount, range.vertexCount, instances);
        }
        else
        {
            encoder->DrawPrimitives(PrimitiveType(range.topology), range.firstVertex, range.vertexCount, instances);
            CountDraw(range.topology, range.vertexCount, range.vertexCount, instances);
        }
    }
}

void GfxDeviceMetal::DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                                         VertexDeclaration* vertexDeclaration, int topology, ComputeBufferID argsBuffer,
                                         uint32_t argsOffset)
{
    ComputeBufferMetal* args = m_Context->FindComputeBuffer(argsBuffer);
    if (args == nullptr)
        return;
    const bool indexed = indexBuffer != nullptr;
    const bool onCpu = !GetGraphicsCaps().hasIndirectDraw;
    // On the CPU path the arguments are checked before PrepareDraw, so a refused draw opens no
    // pass and changes no state. Indexed draws need 2 words here and others 3, because the start
    // vertex is read as well.
    if (onCpu && !IndirectArgumentsInside(args, argsOffset, indexed ? 2 : 3))
        return;
    // The full mask asks for every channel, so each one the declaration lacks is served from the
    // default attribute buffer.
    if (PrepareDraw(static_cast<VertexDeclarationMetal*>(vertexDeclaration), vertexStreams, streamCount, 0xFFFFFFFFu) ==
        nullptr)
        return;
    mtl::RenderCommandEncoder* encoder = GetRenderEncoder();
    BindStreams(vertexStreams, streamCount, 0);
    BufferMetal* indices = static_cast<BufferMetal*>(indexBuffer);
    if (!onCpu)
    {
        // The contents of a compute buffer begin kDataOffset bytes into its storage, so the
        // caller's offset counts from there.
        const uint64_t offset = args->GetStorage().offset + ComputeBufferMetal::kDataOffset + argsOffset;
        if (indexed)
            encoder->DrawIndexedPrimitivesIndirect(PrimitiveType(topology), mtl::kIndexUInt16, indices->GetNativeBuffer(),
                                                   indices->GetStorage().offset, args->GetNativeBuffer(), offset);
        else
            encoder->DrawPrimitivesIndirect(PrimitiveType(topology), args->GetNativeBuffer(), offset);
    }
    else
    {
        // The words are the vertex or index count, the instance count and, for draws without
        // indices, the first vertex.
        uint32_t words[3] = {};
        ReadArguments(args, argsOffset, words, indexed ? 2 : 3);
        const uint32_t instances = words[1] == 0 ? 1 : words[1];
        if (indexed)
            encoder->DrawIndexedPrimitives(PrimitiveType(topology), words[0], mtl::kIndexUInt16,
                                           indices->GetNativeBuffer(), indices->GetStorage().offset, instances);
        else
            encoder->DrawPrimitives(PrimitiveType(topology), words[2], words[0], instances);
    }
}

// Draws without vertex streams: the null declaration and empty mask give a pipeline with no vertex
// input, and the shader produces its vertices itself. An instance count of 0 or less draws once.
void GfxDeviceMetal::DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    if (PrepareDraw(nullptr, nullptr, 0, 0) == nullptr)
        return;
    const uint32_t instances = instanceCount <= 0 ? 1 : (uint32_t)instanceCount;
    // The encoder needs no null test here, because PrepareDraw returns null when there is none.
    // The other procedural draws rely on the same rule.
    GetRenderEncoder()->DrawPrimitives(PrimitiveType(topology), 0, (uint32_t)vertexCount, instances);
    ++m_Stats.GetCounters().batches;
    CountDraw(topology, (uint32_t)vertexCount, (uint32_t)vertexCount, instances);
}

void GfxDeviceMetal::DrawProceduralIndexed(int topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount)
{
    BufferMetal* indices = static_cast<BufferMetal*>(indexBuffer);
    // The index buffer is tested first, so a call without one returns before PrepareDraw can open
    // a pass or send state. The indirect variants test their buffers in the same order.
    if (indices == nullptr || PrepareDraw(nullptr, nullptr, 0, 0) == nullptr)
        return;
    const uint32_t instances = instanceCount <= 0 ? 1 : (uint32_t)instanceCount;
    GetRenderEncoder()->DrawIndexedPrimitives(PrimitiveType(topology), (uint32_t)indexCount, mtl::kIndexUInt16,
                                              indices->GetNativeBuffer(), indices->GetStorage().offset, instances);
    ++m_Stats.GetCounters().batches;
    CountDraw(topology, (uint32_t)indexCount, (uint32_t)indexCount, instances);
}

// The GPU reads the counts from the argument buffer when it runs the draw, so the CPU has no
// numbers for CountDraw and the frame counters are left as they are.
void GfxDeviceMetal::DrawProceduralIndirect(int topology, ComputeBufferID buffer, uint32_t offset)
{
    ComputeBufferMetal* args = m_Context->FindComputeBuffer(buffer);
    if (args == nullptr || PrepareDraw(nullptr, nullptr, 0, 0) == nullptr)
        return;
    GetRenderEncoder()->DrawPrimitivesIndirect(PrimitiveType(topology), args->GetNativeBuffer(),
                                               args->GetStorage().offset + ComputeBufferMetal::kDataOffset + offset);
}

void GfxDeviceMetal::DrawProceduralIndexedIndirect(int topology, GfxBuffer* indexBuffer, ComputeBufferID argsBuffer,
                                                   uint32_t offset)
{
    ComputeBufferMetal* args = m_Context->FindComputeBuffer(argsBuffer);
    BufferMetal* indices = static_cast<BufferMetal*>(indexBuffer);
    if (args == nullptr || indices == nullptr || PrepareDraw(nullptr, nullptr, 0, 0) == nullptr)
        return;
    GetRenderEncoder()->DrawIndexedPrimitivesIndirect(PrimitiveType(topology), mtl::kIndexUInt16,
                                                      indices->GetNativeBuffer(), indices->GetStorage().offset,
                                                      args->GetNativeBuffer(),
                                                      args->GetStorage().offset + ComputeBufferMetal::kDataOffset + offset);
}

// Allocated with new and not recorded by the device, so the caller takes over the object.
DynamicVBO* GfxDeviceMetal::CreateDynamicVBO()
{
    return new MetalDynamicVBO(*this, *m_ScratchAllocator);
}
