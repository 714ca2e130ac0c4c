/*
 * Starts, runs and ends the GLES device and manages the surfaces it renders into. Free functions
 * let the shell wrap its own GL objects and reach the active device, while hooks can replace the
 * default handling of contexts and presentation. Init makes a context current before any GL object
 * is created, and the destructor undoes the work with that context current. Each context has its
 * own framebuffer cache, in which render targets are first recorded as pending and bound later.
 * Surfaces share GL objects through a reference count, except external ones, whose objects stay
 * with the shell.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <stdint.h>
#include <string.h>

#include "Platform/Host/HostGraphics.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/GfxDevice/GfxBackEndRecord.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferCacheGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Camera/VRDevice.h"

namespace
{
    constinit void* s_ContextCallback = nullptr;
    // Every hook is optional, and each use in this file tests it for null before calling. Those
    // that create the context must be in place before Init, which looks for them only once.
    constinit GLESContextHooks s_ContextHooks = {};

    unsigned long long PointerBits(const void* pointer)
    {
        // The double cast gives a value that fits the %llx of the records on both 32-bit and
        // 64-bit platforms.
        return (unsigned long long)(uintptr_t)pointer;
    }
}

namespace
{
    // The OpenGL ES device in use, behind a client or not; null without one.
    GfxDeviceGLES* ActiveGlesDevice()
    {
        // The cast also gives null when the running device belongs to another API, so the
        // functions below do nothing to it and don't treat it as a GLES device.
        return dynamic_cast<GfxDeviceGLES*>(GetUncheckedRealGraphicsDevice());
    }
}

void GlesBackEndCreateSurfaceFramebuffers(void* surface, void* secondSurface, int)
{
    if (GfxDeviceGLES* device = ActiveGlesDevice())
        device->CreateSurfaceFramebuffers(static_cast<RenderSurfaceBase*>(surface),
                                          static_cast<RenderSurfaceBase*>(secondSurface));
}

void GlesBackEndInstallSurface(void* surface)
{
    if (GfxDeviceGLES* device = ActiveGlesDevice())
        device->InstallSurface(static_cast<RenderSurfaceBase*>(surface));
}

void GlesBackEndSurfaceCall(int index, int value)
{
    // The call is only written to the record; no device state changes.
    GfxBackEndRecordAdd("GlesBackEndSurfaceCall(%d, %d)", index, value);
}

void GlesBackEndSetContextCallback(void* function)
{
    GfxBackEndRecordAdd("GlesBackEndSetContextCallback(0x%llx)", PointerBits(function));
    s_ContextCallback = function;
}

void* GlesBackEndGetContextCallback()
{
    return s_ContextCallback;
}

void GLESSetContextHooks(const GLESContextHooks* hooks)
{
    // The hooks are copied, so the caller's structure need not outlive the call. Null puts the
    // empty set back, which restores the built-in behaviour at each place that tests a hook.
    s_ContextHooks = hooks != nullptr ? *hooks : GLESContextHooks{};
}

const GLESContextHooks& GLESGetContextHooks()
{
    return s_ContextHooks;
}

// [SECTION] Surfaces over the shell's GL objects
namespace
{
    // Counts records allocated by Fill and goes down in GLESDestroyRenderSurface. Filling an
    // existing record again doesn't change it.
    constinit int s_LiveSurfaces = 0;

    RenderSurfaceGLES* Fill(RenderSurfaceBase* surface, bool isColor, int dim, int width, int height, int samples)
    {
        // The engine passes surfaces around as RenderSurfaceBase, and this cast relies on that
        // head lying at the start of the GLES record. A surface passed in must therefore have been
        // allocated at the full GLES size.
        RenderSurfaceGLES* record = reinterpret_cast<RenderSurfaceGLES*>(surface);
        if (record == nullptr)
        {
            record = MORVA_NEW(RenderSurfaceGLES, kMemGfxDevice)();
            // Starts a new record with no texture id, no GL names and no reference count. A reused
            // record skips this and keeps such fields, so its texture id is found again by
            // RegisterExternalTexture.
            memset(record, 0, sizeof(*record));
            ++s_LiveSurfaces;
        }
        record->head.width = width;
        record->head.height = height;
        record->head.depth = 1;
        record->head.samples = samples > 1 ? samples : 1;
        record->head.dim = dim;
        record->head.colorSurface = isColor ? 1 : 0;
        record->head.backBuffer = 1;
        record->external = 1;
        // -1 stands for no known format row; a real row is filled in when the device wraps the
        // surface.
        record->row = -1;
        return record;
    }
}

RenderSurfaceBase* GLESCreateRenderSurface(RenderSurfaceBase* surface, bool isColor, int dim, uint32_t texture,
                                           uint32_t renderbuffer, uint32_t format, int width, int height, int samples)
{
    // The record is complete even with no device running, so the shell can make its surfaces
    // early. Only the texture id and the device's own bookkeeping need one.
    RenderSurfaceGLES* record = Fill(surface, isColor, dim, width, height, samples);
    record->texture = texture;
    record->renderbuffer = renderbuffer;
    record->format = format;
    GfxBackEndRecordAdd("GLESCreateRenderSurface(%s, %d, %u, %u, 0x%X, %d, %d, %d)", isColor ? "color" : "depth", dim,
                        texture, renderbuffer, format, width, height, samples);
    if (GfxDeviceGLES* device = ActiveGlesDevice())
    {
        // The texture gets its id and record first; the device then wraps what the shell made.
        const TextureID id = texture != 0 ? device->RegisterExternalTexture(&record->head, texture) : 0;
        const GfxDeviceGLES::ExternalSurfaceSize size = {width, height, 1, samples, 1};
        device->CreateExternalRenderSurface(&record->head, isColor, dim, id, renderbuffer,
                                            RowFromInternalFormat(format), 0, size);
        // Wrapping may have rewritten the texture name from the texture record. The shell's name
        // and the external mark are stored again so that destruction doesn't treat the objects as
        // the device's own.
        record->texture = texture;
        record->external = 1;
    }
    return &record->head;
}

RenderSurfaceBase* GLESCreateStoragelessSurface(RenderSurfaceBase* surface, bool isColor, int width, int height,
                                                int samples)
{
    RenderSurfaceGLES* record = Fill(surface, isColor, 2, width, height, samples);
    // There is no GL object behind this surface. The creation-failed flag passed below makes
    // CreateExternalRenderSurface stop early with a placeholder, before it would look up a
    // texture.
    record->texture = record->renderbuffer = record->format = 0;
    GfxBackEndRecordAdd("GLESCreateStoragelessSurface(%s, %d, %d, %d)", isColor ? "color" : "depth", width, height,
                        samples);
    if (GfxDeviceGLES* device = ActiveGlesDevice())
    {
        const GfxDeviceGLES::ExternalSurfaceSize size = {width, height, 1, samples, 1};
        device->CreateExternalRenderSurface(&record->head, isColor, 2, 0, 0, -1, kSurfaceCreationFailed, size);
        record->external = 1;
    }
    return &record->head;
}

void GLESDestroyRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    GfxBackEndRecordAdd("GLESDestroyRenderSurface(0x%llx)", PointerBits(surface));
    // No framebuffer of the device may keep using it; the texture id and record it was
    // given when it wrapped the shell's texture go with it.
    if (GfxDeviceGLES* device = ActiveGlesDevice())
    {
        // The device has to let go first, as its framebuffer caches hold pointers to the record
        // that is freed below.
        device->DestroyRenderSurfacePlatform(surface);
        if (surface->textureID != 0)
            device->UnregisterNativeTexture(surface->textureID);
    }
    RenderSurfaceGLES* record = reinterpret_cast<RenderSurfaceGLES*>(surface);
    // For an external surface the device has already freed the count and set the pointer to null.
    // One is left here only when no device was around to do so.
    if (record->refCount != nullptr)
        MORVA_DELETE(record->refCount, kMemGfxDevice);
    MORVA_DELETE(reinterpret_cast<RenderSurfaceGLES*>(surface), kMemGfxDevice);
    --s_LiveSurfaces;
}

// Only notes the framebuffer name and makes no GL call. A nonzero name on the colour surface also
// tells CreateSurfaceFramebuffers not to make one of its own.
void GLESAttachFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    GfxBackEndRecordAdd("GLESAttachFramebuffer(0x%llx, 0x%llx, %u)", PointerBits(color), PointerBits(depth), framebuffer);
    if (color != nullptr)
        reinterpret_cast<RenderSurfaceGLES*>(color)->framebuffer = framebuffer;
    if (depth != nullptr)
        reinterpret_cast<RenderSurfaceGLES*>(depth)->framebuffer = framebuffer;
}

uint32_t GLESSurfaceFramebuffer(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? reinterpret_cast<const RenderSurfaceGLES*>(surface)->framebuffer : 0;
}

uint32_t GLESSurfaceTexture(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? reinterpret_cast<const RenderSurfaceGLES*>(surface)->texture : 0;
}

uint32_t GLESSurfaceRenderbuffer(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? reinterpret_cast<const RenderSurfaceGLES*>(surface)->renderbuffer : 0;
}

void GLESBlitToBackBuffer(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth,
                          BlitProgramGLES* program)
{
    GfxBackEndRecordAdd("GLESBlitToBackBuffer(0x%llx, 0x%llx, 0x%llx)", PointerBits(source), PointerBits(color),
                        PointerBits(depth));
    GfxDeviceGLES* device = ActiveGlesDevice();
    // The source is sampled, so it needs a texture id; a surface with just a renderbuffer is left
    // alone. A program that hasn't been built has name 0 and is skipped too.
    if (device == nullptr || source == nullptr || color == nullptr || source->textureID == 0 || program == nullptr ||
        program->GetProgram() == 0)
        return;
    // The pair is the target of this one draw: the engine's own back buffer stays, and the
    // targets it had are pending again afterwards.
    FramebufferCacheGLES& cache = device->GetFramebufferCache();
    // This must be a copy, because SetPending overwrites the cache's own setup and the old one is
    // needed at the end.
    const RenderTargetSetup previous = cache.GetPending();
    RenderSurfaceBase* colors[1] = {color};
    cache.SetPending(MakeRenderTargetSetup(1, colors, depth));
    program->DrawRect(*device, source->width, source->height, source->textureID, 0, 0, source->width, source->height,
                      RectInt{0, 0, color->width, color->height});
    cache.SetPending(previous);
}

TextureID GLESRegisterNativeTexture(RenderSurfaceBase* surface, uint32_t glTexture)
{
    GfxDeviceGLES* device = ActiveGlesDevice();
    return device != nullptr ? device->RegisterExternalTexture(surface, glTexture) : 0;
}

int GLESLiveSurfaceCount()
{
    return s_LiveSurfaces;
}

namespace
{
    int ClampSamples(int samples)
    {
        // A driver limit of 0 counts as 1, so the result is at least one sample. With a limit of
        // 4, a request for 8 gives 4 and a request for 0 gives 1.
        const int most = GetGraphicsCaps().gl.maxSamples > 0 ? GetGraphicsCaps().gl.maxSamples : 1;
        return samples < 1 ? 1 : samples > most ? most : samples;
    }
}

// [SECTION] GfxDeviceGLES: start and end
GfxDeviceGLES::GfxDeviceGLES() : GfxThreadableDevice(kMemGfxDevice)
{
    m_IsThreadable = true;
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    // The deletes that follow act on the current context, so the master context has to be current
    // before the first of them.
    MakeMasterContextCurrent();
    ReleaseTransformFeedbackPrograms(m_GL);
    DeleteDefaultChannelBuffers();
    DeleteDynamicVBO();
    ReleaseComputeResources();
    m_State.m_UniformBuffers.Clear();
    ReleaseVertexDeclarations();
    // The pool goes after its users: the default channel buffers, dynamic buffers, compute
    // resources and uniform buffers above may still hand storage back to it.
    DataBufferPoolGLES::Destroy();
    if (GetGraphicsCaps().gl.hasSamplerObjects && m_GL.gl.glDeleteSamplers != nullptr)
        for (uint32_t& sampler : m_State.m_SamplerObjects)
            if (sampler != 0)
                m_GL.DeleteSampler(sampler);
    MORVA_DELETE(m_ContextMap, kMemGfxDevice);
    m_ContextMap = nullptr;
    // The shell's blit program goes while this wrapper can still delete its objects.
    if (s_ContextHooks.releaseBackBufferBlitProgram != nullptr)
        s_ContextHooks.releaseBackBufferBlitProgram();
    // The global pointers are cleared only if they still name this device, so a device made in the
    // meantime keeps its own.
    if (GetActiveGLWrapper() == &m_GL)
        SetActiveGLWrapper(nullptr);
    if (GetActiveDeviceStateGLES() == &m_State)
        SetActiveDeviceStateGLES(nullptr);
    SetGlslGpuProgramMaker(nullptr);
    // Only a context made by Init is destroyed; one that came from the shell is left alone. It is
    // released from the thread first, and this comes last because everything above still needed
    // it.
    if (m_OwnContext != nullptr)
    {
        host::MakeGLContextCurrent(nullptr);
        host::DestroyGLContext(m_OwnContext);
    }
}

void GfxDeviceGLES::MakeMasterContextCurrent()
{
    // The shell's hook takes precedence over the stored context. Without it, the switch is skipped
    // when the master context is already current, as changing contexts is costly.
    if (s_ContextHooks.makeMasterContextCurrent != nullptr)
        s_ContextHooks.makeMasterContextCurrent();
    else if (m_MasterContext != nullptr && host::GetCurrentGLContext() != m_MasterContext)
        host::MakeGLContextCurrent(m_MasterContext);
}

bool GfxDeviceGLES::Init(uint32_t level)
{
    // The shell's master context: the one its hook makes current, else the one current on
    // this thread, else one of our own.
    const int api = level == kGLContextLevelES20 ? 2 : 3;
    if (s_ContextHooks.createMasterGraphicsContext != nullptr)
    {
        if (!s_ContextHooks.createMasterGraphicsContext())
        {
            ErrorString("OPENGL: the shell made no master graphics context");
            return false;
        }
    }
    else if (host::GetCurrentGLContext() == nullptr && !m_GL.HasCustomResolver())
    {
        m_OwnContext = host::CreateGLContext(api);
        if (m_OwnContext == nullptr || !host::MakeGLContextCurrent(m_OwnContext))
        {
            ErrorString("OPENGL: cannot create the master graphics context");
            // Creation and activation can fail separately. A context that was made but couldn't be
            // activated is destroyed here, and the member is reset so that the destructor doesn't
            // destroy it twice.
            if (m_OwnContext != nullptr)
                host::DestroyGLContext(m_OwnContext);
            m_OwnContext = nullptr;
            return false;
        }
    }

    m_MasterContext = host::GetCurrentGLContext();
    SetActiveDeviceStateGLES(&m_State);
    if (level == kGLContextLevelES20)
        m_Renderer = kGfxRendererOpenGLES20;
    else if (level >= kGLContextLevelES30 && level <= kGLContextLevelES31AEP)
        m_Renderer = kGfxRendererOpenGLES3x;
    else if (level >= kGLContextLevelGL32 && level <= kGLContextLevelGL45)
        m_Renderer = kGfxRendererOpenGLCore;

    // Must exist before the first GetFramebufferCache, which uses the map without testing it.
    m_ContextMap = MORVA_NEW(ContextMapGLES, kMemGfxDevice)(*this);
    // The wrapper gets the address of the flag, so it can ask for the built-in matrices to be
    // uploaded again without knowing the device.
    m_GL.SetBuiltinsDirtyFlag(&m_State.m_BuiltinsDirty);
    m_GL.Init(level);
    m_State.m_GL = &m_GL;
    GetFramebufferCache();  // the master context's record
    MakeFixedStates();
    // Null selects the master context. This call also fills in the back buffer pointers and resets
    // the tracked state, so it needs the map, the wrapper and the fixed states made above.
    SetActiveContext(nullptr);

    m_GL.InsertDebugMessage("OPENGL LOG: GfxDeviceGLES::Init - CreateMasterGraphicsContext\n");
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The handle is a pointer's bits: printed whole, and only when asked for.
    char handle[48] = "";
    if (HasCommandLineArgument("verbose"))
        snprintf(handle, sizeof(handle), " ; Context handle %lld", (long long)m_GL.GetContextHandle());
    PrintfConsole("OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s%s\n",
                  IsGLESLevel(level) ? " ES " : "", caps.gl.majorVersion, caps.gl.minorVersion,
                  GetGLContextLevelLabel(level, HasCommandLineArgument("force-clamped")), handle);

    InvalidateState();
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    // Set last, so GLSL programs can be made only once the device is ready. The destructor takes
    // it back.
    SetGlslGpuProgramMaker(&CreateGlslGpuProgramGLES);
    return true;
}

FramebufferCacheGLES& GfxDeviceGLES::GetFramebufferCache() const
{
    // The current context's record is made current on first use. The reference belongs to that one
    // context, so don't keep it across SetActiveContext.
    if (!m_ContextMap->HasCurrent())
        m_ContextMap->MakeCurrent(m_GL.GetContextHandle());
    return m_ContextMap->GetCurrentFramebufferCache();
}

void GfxDeviceGLES::SetActiveContext(void* context)
{
    // Null and 1 name the master context.
    if (context != nullptr && context != reinterpret_cast<void*>(1))
        host::MakeGLContextCurrent(static_cast<host::GLContext*>(context));
    else
        MakeMasterContextCurrent();
    // The handle normally follows the context that is really current. With a custom resolver and
    // no current context there is nothing to ask, so the wrapper keeps the handle it has.
    m_GL.SetContextHandle(GetCurrentGraphicsContext() != kGLNoContext || !m_GL.HasCustomResolver()
                              ? GetCurrentGraphicsContext()
                              : m_GL.GetContextHandle());
    FramebufferCacheGLES& cache = m_ContextMap->MakeCurrent(m_GL.GetContextHandle()).framebufferCache;
    // Each context has its own back buffer (the shell's framebuffers are not shared).
    m_BackBufferColor = &cache.GetBackBufferColor()->head;
    m_BackBufferDepth = &cache.GetBackBufferDepth()->head;
    // The tracked state described the previous context. Without the reset, later calls could be
    // skipped as redundant although the new context never received them.
    m_State.ResetDeviceState(m_ContextMap);
    ApplyFrontFace();
    RegeneratePendingMips();
    cache.MakeBackBufferPending();
    // Pending targets alone may look already bound. Marking the cache dirty forces a real bind at
    // the next ApplyPending in this context.
    cache.MarkDirty();
    m_BackBufferColor = &cache.GetBackBufferColor()->head;
    m_BackBufferDepth = &cache.GetBackBufferDepth()->head;
}

void GfxDeviceGLES::InvalidateState()
{
    GfxDevice::InvalidateState();
    // Everything the device believes about GL is dropped, so the next draw sets it again: matrices
    // through this flag, state through the reset and framebuffers through MarkDirty. Call it after
    // outside code has used the context.
    m_State.m_BuiltinsDirty = true;
    m_State.ResetDeviceState(m_ContextMap);
    ApplyFrontFace();
    GetFramebufferCache().MarkDirty();
}

void GfxDeviceGLES::BeforeNativePluginCall()
{
    // A plug-in draws straight into the bound framebuffer, so targets that are only pending must
    // be bound first. Checking for errors here keeps earlier ones from being blamed on the
    // plug-in.
    GetFramebufferCache().ApplyPending();
    m_GL.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", __LINE__);
}

void GfxDeviceGLES::AfterNativePluginCall()
{
    // Errors are read before the state is set again, so that what is reported comes from the
    // plug-in's calls. It may have changed any binding, hence the full invalidation.
    m_GL.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", __LINE__);
    InvalidateState();
}

int GfxDeviceGLES::GetDeviceLevel() const
{
    return GetGraphicsCaps().gl.contextLevel;
}

void GfxDeviceGLES::BlendBarrier()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // With coherent blending the hardware already orders overlapping draws. The barrier is needed
    // only for the other kind, and the entry point may be missing.
    if (caps.hasExtendedBlendEquations && !caps.hasCoherentExtendedBlend && m_GL.gl.glBlendBarrier != nullptr)
        m_GL.gl.glBlendBarrier();
}

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetWorldMatrix(matrix);
    // The matrix isn't sent here. BeforeDrawCall uploads it once, so several changes before a draw
    // cost one upload.
    m_State.m_BuiltinsDirty = true;
}

// [SECTION] Clear
void GfxDeviceGLES::Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    GetFramebufferCache().Clear(flags, color, depth, stencil);
}

void GfxDeviceGLES::ClearBody(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    uint32_t bits = 0;
    if ((flags & kGfxClearColor) != 0)
    {
        // glClear obeys the write masks, so a mask left by the last material would leave parts
        // uncleared. Each requested part gets its current state with writing fully on: 15 is all
        // four colour channels, and 255 below is all eight stencil bits. Parts not requested keep
        // their state.
        ApplyBlendState(DeriveBlend(m_State.m_BlendState, 15), 1);
        bits |= GL_COLOR_BUFFER_BIT;
        if (GetGraphicsCaps().gl.hasCoverageSample)
            bits |= GL_COVERAGE_BUFFER_BIT_NV;
    }
    if ((flags & kGfxClearDepth) != 0)
    {
        ApplyDepthState(DeriveDepth(m_State.m_DepthState, true));
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & kGfxClearStencil) != 0)
    {
        ApplyStencilState(DeriveStencil(m_State.m_StencilState, 255), (int)m_State.m_StencilRef);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    m_GL.Clear(bits, color.GetPtr(), false, (int32_t)stencil, depth);
}

// [SECTION] Render targets
void GfxDeviceGLES::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    FramebufferCacheGLES& cache = GetFramebufferCache();
    const bool rebind = (setup.flags & kRenderTargetRebind) != 0;
    // Setting the same targets again costs nothing and isn't counted. The rebind flag overrides
    // this and binds at once, while an ordinary change waits for the next ApplyPending.
    if (cache.IsPending(setup) && !rebind)
        return;
    ++m_Stats.GetCounters().renderTargetChanges;
    cache.SetPending(setup);
    if (rebind)
    {
        cache.MarkDirty();
        cache.ApplyPending();
    }
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderColorSurface(int index) const
{
    // This answers from the pending setup, so it gives the targets last asked for even if GL
    // hasn't bound them yet.
    const RenderTargetSetup& pending = GetFramebufferCache().GetPending();
    return index >= 0 && index < pending.colorCount ? pending.color[index] : nullptr;
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderDepthSurface() const
{
    return GetFramebufferCache().GetPending().depth;
}

int GfxDeviceGLES::GetActiveRenderTargetCount() const
{
    return GetFramebufferCache().GetPending().colorCount;
}

void GfxDeviceGLES::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    FramebufferCacheGLES& cache = GetFramebufferCache();
    // The back buffer records belong to the current context's cache, so the pointers are fetched
    // again before the base class works with them.
    m_BackBufferColor = &cache.GetBackBufferColor()->head;
    m_BackBufferDepth = &cache.GetBackBufferDepth()->head;
    GfxDevice::SetBackBufferSurfaces(color, depth);
    // A back buffer bound now may have changed its framebuffer.
    if (cache.GetPending().colorCount > 0 && cache.GetPending().color[0] == m_BackBufferColor)
        cache.MarkDirty();
}

int GfxDeviceGLES::GetRenderSurfaceSize(bool) const
{
    // Code that allocates surfaces through the base type needs this size, because the device casts
    // them to RenderSurfaceGLES and uses the fields after the head.
    return (int)sizeof(RenderSurfaceGLES);
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceBase*& surface)
{
    GetFramebufferCache().DiscardContents(surface);
}

// [SECTION] Frames
void GfxDeviceGLES::BeginFrame()
{
    FramebufferCacheGLES& cache = GetFramebufferCache();
    // Old back buffer contents are not needed in a new frame. Saying so spares tile-based GPUs
    // from loading them into tile memory.
    cache.GetBackBufferColor()->head.storeState = kRenderTargetDontCareLoad;
    cache.GetBackBufferDepth()->head.storeState = kRenderTargetDontCareLoad;
    cache.MakeBackBufferPending();
    m_InsideFrame = true;
}

void GfxDeviceGLES::EndFrame()
{
    // Depth isn't presented, so it can be dropped before the frame is handed over. The buffer pool
    // then moves on by one frame, which makes this call necessary once per frame.
    GetFramebufferCache().DiscardBackBufferDepth(true);
    DataBufferPoolGLES::Get().AdvanceFrame();
    m_InsideFrame = false;
}

void GfxDeviceGLES::PresentFrame(int)
{
    // The statistics are copied before presenting, on both paths. With a hook the shell presents;
    // otherwise the host does and receives zeroed statistics.
    CopyFrameStatsToDestination();
    if (s_ContextHooks.presentFrame != nullptr)
    {
        s_ContextHooks.presentFrame();
        return;
    }
    MorvaFrameStats stats;
    memset(&stats, 0, sizeof(stats));
    HostPresent(&stats);
}

bool GfxDeviceGLES::IsValidState()
{
    // Without a hook the context is taken to be valid.
    return s_ContextHooks.isGraphicsContextValid == nullptr || s_ContextHooks.isGraphicsContextValid();
}

bool GfxDeviceGLES::HandleInvalidState()
{
    bool lost = false;
    // Resources are reloaded only if the query itself succeeds and reports a loss. In either case
    // the tracked state is dropped, since the context may not be as the device left it.
    if (s_ContextHooks.checkGraphicsContextLost != nullptr && s_ContextHooks.checkGraphicsContextLost(&lost) && lost)
        ReloadResources();
    InvalidateState();
    return true;
}

void GfxDeviceGLES::Flush()
{
    m_GL.Submit(0);
}

void GfxDeviceGLES::Finish()
{
    m_GL.Submit(1);
}

void GfxDeviceGLES::AcquireThreadOwnership()
{
    MakeMasterContextCurrent();
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    if (s_ContextHooks.clearCurrentGraphicsContext != nullptr)
    {
        // Commands are submitted before the context leaves this thread, so that another thread
        // taking it over doesn't wait on work still queued here. With no current context there is
        // nothing to submit.
        if (host::GetCurrentGLContext() != nullptr)
            m_GL.Submit(0);
        s_ContextHooks.clearCurrentGraphicsContext();
        return;
    }
    // Without the hook, only the master context is released. Any other context current on this
    // thread stays as it is.
    if (m_MasterContext != nullptr && host::GetCurrentGLContext() == m_MasterContext)
    {
        m_GL.Submit(0);
        host::MakeGLContextCurrent(nullptr);
    }
}

void GfxDeviceGLES::ReloadResources()
{
    // The device's own GL objects go first, then the engine reloads textures, shaders and render
    // textures. The state is invalidated last, because the reload itself binds objects.
    DataBufferPoolGLES::Get().ReleaseAll();
    ReleaseTransformFeedbackPrograms(m_GL);
    // Made again on its next use.
    DeleteDynamicVBO();
    ReloadGraphicsResources(kGfxReloadRenderTextures | kGfxReloadShaders | kGfxReloadTextures);
    InvalidateState();
}

int GfxDeviceGLES::GetDefaultRenderTextureFormat() const
{
    return GetGraphicsCaps().gl.defaultRenderTextureFormat;
}

int GfxDeviceGLES::GetDefaultHDRRenderTextureFormat() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Render texture format 2 is used when the driver supports it, and the ordinary default
    // otherwise, so callers always get a format.
    return caps.supportsRenderTextureFormat[2] ? 2 : caps.gl.defaultRenderTextureFormat;
}

// [SECTION] Read-back
bool GfxDeviceGLES::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    if (rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    // The pixels come from the targets last set, so a pending change has to be bound before
    // reading. The array needs four bytes a pixel: 1920 by 1080 takes 8,294,400 bytes. GL counts y
    // from the bottom and returns the bottom row first.
    GetFramebufferCache().ApplyPending();
    const GLBindingGLES draw = m_GL.GetFramebufferBinding(0);
    // glReadPixels reads from the read binding, which can differ from the draw binding. The
    // framebuffer being drawn to is therefore bound for reading as well.
    m_GL.BindFramebuffer(1, draw.name, draw.context);
    m_GL.gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}

// [SECTION] Factory
GfxDevice* CreateGfxDeviceGLES(int32_t rendererKind)
{
    uint32_t level = kGLContextLevelNone;
    switch (rendererKind)
    {
        case kGfxRendererOpenGLES20: level = kGLContextLevelES20; break;
        case kGfxRendererOpenGLES3x:
        {
            level = kGLContextLevelES31AEP;
            const int32_t shell = GetSelectedRenderingAPI();
            // The shell's choice replaces the highest level only when it lies between 2 and 5, and
            // is shifted down by one: 3 becomes level 2. Any other value keeps the default.
            if (shell >= 2 && shell <= 5)
                level = (uint32_t)(shell - 1);
            break;
        }
        case kGfxRendererOpenGLCore: level = kGLContextLevelGL45; break;
        default: return nullptr;
    }
    GfxDeviceGLES* device = MORVA_NEW_ALIGNED(GfxDeviceGLES, kMemGfxDevice, 16)();
    // A failed Init can stop before most members are set, and deleting the device runs its
    // destructor, so that must cope with a half-started one.
    if (!device->Init(level))
    {
        MORVA_DELETE(device, kMemGfxDevice);
        return nullptr;
    }
    return device;
}

// [SECTION] The shell's surfaces
void GfxDeviceGLES::CreateSurfaceFramebuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderSurfaceGLES* c = reinterpret_cast<RenderSurfaceGLES*>(color);
    RenderSurfaceGLES* d = reinterpret_cast<RenderSurfaceGLES*>(depth);
    // The pair is remembered before the early return, since InstallSurface needs it even when the
    // shell made the framebuffer.
    m_ShellColor = color;
    m_ShellDepth = depth;
    if (c == nullptr || c->framebuffer != 0)
        return;  // the shell made its framebuffer itself
    uint32_t framebuffer = 0;
    m_GL.gl.glGenFramebuffers(1, &framebuffer);
    // The current binding is noted and put back at the end, so building this framebuffer doesn't
    // disturb the targets in use.
    const GLBindingGLES previous = m_GL.GetFramebufferBinding(0);
    m_GL.BindFramebuffer(0, framebuffer, m_GL.GetContextHandle());
    if (c->texture != 0)
        m_GL.gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c->texture, 0);
    else if (c->renderbuffer != 0)
        m_GL.gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c->renderbuffer);
    if (d != nullptr && d->renderbuffer != 0)
    {
        // Formats that combine depth and stencil need the combined attachment point; attached as
        // depth alone, the stencil part would be unusable.
        const bool stencil = d->format == GL_DEPTH24_STENCIL8 || d->format == GL_DEPTH32F_STENCIL8;
        m_GL.gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                          GL_RENDERBUFFER, d->renderbuffer);
    }
    m_GL.BindFramebuffer(0, previous.name, previous.context);
    c->framebuffer = framebuffer;
    if (d != nullptr)
        d->framebuffer = framebuffer;
}

void GfxDeviceGLES::InstallSurface(RenderSurfaceBase* color)
{
    if (color == nullptr)
        return;
    // Depth is passed on only if this is the colour surface remembered by
    // CreateSurfaceFramebuffers. Any other surface is installed without depth, so it is never
    // paired with a buffer made for another.
    SetBackBufferSurfaces(color, color == m_ShellColor ? m_ShellDepth : nullptr);
    GetFramebufferCache().MakeBackBufferPending();
    GetFramebufferCache().MarkDirty();
}

RenderSurfaceBase* GfxDeviceGLES::CreateExternalRenderSurface(RenderSurfaceBase* surface, bool color, int dimension,
                                                              TextureID texture, uint32_t renderbuffer, int formatRow,
                                                              uint32_t flags, const ExternalSurfaceSize& size)
{
    // Noted before the pointer is replaced by a new allocation, because the texture record at the
    // end takes the real size only for a surface the caller supplied.
    const bool given = surface != nullptr;
    if (surface == nullptr)
        surface = AllocRenderSurface(color);
    RenderSurfaceGLES* gles = reinterpret_cast<RenderSurfaceGLES*>(surface);
    surface->colorSurface = color ? 1 : 0;
    surface->width = size.width;
    surface->height = size.height;
    surface->backBuffer = size.backBuffer;
    gles->external = 1;  // the GL objects stay the shell's
    // A surface wrapped a second time keeps its count. Allocating again would lose the first one.
    if (gles->refCount == nullptr)
        gles->refCount = MORVA_NEW(int32_t, kMemGfxDevice)(1);
    if ((flags & kSurfaceCreationFailed) != 0)
    {
        // A placeholder gets harmless 2D values with one sample and touches no texture or
        // renderbuffer.
        surface->dim = 2;
        surface->depth = 1;
        surface->samples = 1;
        surface->flags = kSurfaceCreationFailed;
        return surface;
    }
    surface->textureID = texture;
    surface->flags = flags;
    surface->dim = dimension;
    surface->depth = size.depth;
    surface->samples = ClampSamples(size.samples);
    gles->renderbuffer = renderbuffer;
    gles->row = formatRow;
    gles->format = formatRow >= 0 ? m_GL.GetFormatRow(formatRow).internalFormat : 0;
    // With both names given, the renderbuffer is what gets rendered to, and the texture record is
    // left alone.
    if (texture != 0 && renderbuffer == 0)
    {
        TextureGLES* record = EnsureTexture(texture, m_GL.translate.TextureTarget(dimension));
        if (formatRow >= 0)
            record->m_Format = (uint32_t)formatRow;
        record->m_Width = given ? (uint32_t)size.width : 1u;
        record->m_Height = given ? (uint32_t)size.height : 1u;
        record->m_Depth = 1;
        record->m_MipCount = 1;
        gles->texture = record->m_GLName;
    }
    return surface;
}

TextureID GfxDeviceGLES::RegisterExternalTexture(RenderSurfaceBase* surface, uint32_t glTexture)
{
    TextureID id = surface != nullptr ? surface->textureID : 0;
    // An id the surface already has is used again, so its users stay valid. A new one is made only
    // for a real texture; without either the result is 0 and nothing is registered.
    if (id == 0 && glTexture != 0)
        id = CreateTextureID();
    if (id == 0)
        return 0;
    RegisterNativeTexture(id, (intptr_t)glTexture, 2);
    if (TextureGLES* record = static_cast<TextureGLES*>(TextureIdMap::Find(id)))
    {
        const RenderSurfaceGLES* gles = reinterpret_cast<const RenderSurfaceGLES*>(surface);
        // A surface fresh from Fill has row -1, so it starts with row 3.
        // CreateExternalRenderSurface writes the proper row afterwards if it knows the format.
        record->m_Format = gles != nullptr && gles->row >= 0 ? (uint32_t)gles->row : 3u;
        record->m_Width = surface != nullptr ? (uint32_t)surface->width : 1u;
        record->m_Height = surface != nullptr ? (uint32_t)surface->height : 1u;
        record->m_Depth = 1;
        record->m_MipCount = 1;
    }
    if (surface != nullptr)
        surface->textureID = id;
    return id;
}

// [SECTION] Render surfaces of render textures
namespace
{
    enum { kTexDimCubeGLES = 4 };  // the texture dimension of cube render textures
}

uint32_t GfxDeviceGLES::MakeRenderbuffer(int samples, uint32_t internalFormat, int width, int height)
{
    uint32_t name = 0;
    m_GL.gl.glGenRenderbuffers(1, &name);
    m_GL.gl.glBindRenderbuffer(GL_RENDERBUFFER, name);
    // If multisampled targets aren't supported, the buffer is made with one sample and no error is
    // raised. The caller owns the returned name, which DestroyRenderSurfacePlatform deletes.
    if (samples > 1 && GetGraphicsCaps().hasMultiSampleRenderTargets)
        m_GL.gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height);
    else
        m_GL.gl.glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    m_GL.gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

void GfxDeviceGLES::RegisterSurfaceTexture(RenderSurfaceBase* surface, uint32_t texture, int row)
{
    // A surface without a texture id can't be sampled, so it needs no record. The mip count isn't
    // set here; the colour path writes it afterwards.
    if (surface->textureID == 0)
        return;
    RegisterNativeTexture(surface->textureID, (intptr_t)texture, surface->dim == kTexDimCubeGLES ? kTexDimCubeGLES : 2);
    if (TextureGLES* record = static_cast<TextureGLES*>(TextureIdMap::Find(surface->textureID)))
    {
        record->m_Format = (uint32_t)row;
        record->m_Width = (uint32_t)surface->width;
        record->m_Height = (uint32_t)surface->height;
        record->m_ImageFormat = m_GL.GetFormatRow(row).internalFormat;
    }
}

bool GfxDeviceGLES::CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format)
{
    RenderSurfaceGLES* gles = reinterpret_cast<RenderSurfaceGLES*>(surface);
    const int row = RenderTextureFormatRow(format, false);
    // An unsupported format fails before anything is allocated, so the caller has nothing to undo.
    if (row < 0)
        return false;
    const FormatRowGLES& info = m_GL.GetFormatRow(row);
    gles->row = row;
    gles->format = info.internalFormat;
    gles->refCount = MORVA_NEW(int32_t, kMemGfxDevice)(1);
    // Clamping comes before the choice below, as it can turn a multisampled request into a plain
    // one that gets a texture.
    surface->samples = ClampSamples(surface->samples);
    if ((surface->flags & kSurfaceCreationFailed) != 0)
        return true;  // a placeholder: no GL objects
    // If the VR provider declines, the surface is made in the ordinary way.
    if ((surface->flags & kSurfaceAllocateWithVRDevice) != 0 && CreateEyeColorSurface(gles, row))
        return true;
    // Multisampled surfaces go into a renderbuffer, which shaders can't sample.
    // ResolveColorSurface copies them into a texture-backed surface.
    if (surface->samples > 1 || surface->textureID == 0)
        gles->renderbuffer = MakeRenderbuffer(surface->samples, info.internalFormat, surface->width, surface->height);
    else
    {
        // With mips: the whole chain, made again after rendering when asked (flag 0x80).
        int mips = 1;
        // Each halving of the longer side adds a level: 256 by 64 goes through 128, 64, 32, 16, 8,
        // 4, 2 and 1, which makes 9 levels with the first.
        if ((surface->flags & kSurfaceWithMips) != 0)
            for (int extent = surface->width > surface->height ? surface->width : surface->height; extent > 1;
                 extent >>= 1)
                ++mips;
        // A cube render texture's faces are the six images of one cube texture.
        const uint32_t target = surface->dim == kTexDimCubeGLES ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        gles->texture = m_GL.CreateTexture(target, row, mips, surface->width, surface->height, 1);
        // Sampling the render texture finds its GL texture by the texture id.
        RegisterSurfaceTexture(surface, gles->texture, row);
        if (TextureGLES* record = static_cast<TextureGLES*>(TextureIdMap::Find(surface->textureID)))
            record->m_MipCount = (uint32_t)mips;
    }
    return true;
}

bool GfxDeviceGLES::CreateEyeColorSurface(RenderSurfaceGLES* gles, int row)
{
    IVRDevice* vr = GetIVRDevice();
    if (vr == nullptr)
        return false;
    RenderSurfaceBase* surface = &gles->head;
    uint32_t name = 0;
    m_GL.gl.glGenTextures(1, &name);
    bool providerOwned = false;
    intptr_t surfaceId = 0;
    // The provider is offered a texture name with no storage yet. If it refuses, the name is
    // deleted, and false sends the caller back to the ordinary path.
    if (!vr->OnEyeSurfaceCreated(name, surface, providerOwned, surfaceId))
    {
        m_GL.gl.glDeleteTextures(1, &name);
        return false;
    }
    gles->vrOwned = providerOwned ? 1 : 0;
    // Surface ids come from RegisterExternalFramebuffer and start at 1, so id 3 is entry 2. An id
    // of 0 or one beyond the list means that the provider used the texture name instead.
    if (surfaceId > 0 && (size_t)surfaceId <= m_ExternalFramebuffers.size())
    {
        // The provider's framebuffer: rendered into as it is, sampled through its colour.
        m_GL.gl.glDeleteTextures(1, &name);
        const ExternalFramebufferGLES& external = m_ExternalFramebuffers[(size_t)surfaceId - 1];
        gles->framebuffer = external.framebuffer;
        gles->texture = external.texture;
        gles->renderbuffer = external.renderbuffer;
    }
    else
    {
        // The provider gave the texture name storage of its own.
        gles->texture = name;
    }
    // A framebuffer whose colour is a renderbuffer has no texture, so there is nothing to sample
    // and no record to make.
    if (gles->texture != 0)
        RegisterSurfaceTexture(surface, gles->texture, row);
    return true;
}

GfxExternalFramebuffer GfxDeviceGLES::RegisterExternalFramebuffer(uint32_t nativeName, void*, uint32_t attachment)
{
    // Every early return leaves surfaceId at 0, which CreateEyeColorSurface takes as no
    // framebuffer.
    GfxExternalFramebuffer answer = {(intptr_t)nativeName, 0};
    if (nativeName == 0 || attachment != GL_COLOR_ATTACHMENT0 || m_GL.gl.glIsFramebuffer == nullptr ||
        !m_GL.gl.glIsFramebuffer(nativeName))
        return answer;
    const uint64_t context = m_GL.GetContextHandle();
    // The attachment queries work on the bound framebuffer, so the provider's has to be bound for
    // a moment.
    m_GL.BindFramebuffer(0, nativeName, context);
    GLint type = GL_NONE, object = 0;
    m_GL.gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    // Only a texture or a renderbuffer has an object name to ask for. For other attachment types
    // `object` stays 0 and the registration ends below.
    if (type == GL_TEXTURE || type == GL_RENDERBUFFER)
        m_GL.gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                      GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &object);
    // The device's own targets are bound again before their next use.
    GetFramebufferCache().MarkDirty();
    if (object == 0)
        return answer;
    ExternalFramebufferGLES record = {nativeName, context, type == GL_TEXTURE ? (uint32_t)object : 0u,
                                      type == GL_RENDERBUFFER ? (uint32_t)object : 0u};
    // A name made again (its swap chain was recreated) keeps its identifier.
    size_t index = 0;
    // The context is part of the key because framebuffer objects aren't shared between contexts:
    // name 5 in two contexts means two different framebuffers.
    while (index < m_ExternalFramebuffers.size() &&
           !(m_ExternalFramebuffers[index].framebuffer == nativeName && m_ExternalFramebuffers[index].context == context))
        ++index;
    if (index == m_ExternalFramebuffers.size())
        m_ExternalFramebuffers.push_back(record);
    else
        m_ExternalFramebuffers[index] = record;
    // One is added so that 0 stays free to mean failure. Entries are overwritten in place, which
    // keeps ids already given out valid.
    answer.surfaceId = (intptr_t)index + 1;
    return answer;
}

bool GfxDeviceGLES::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int depthFormat)
{
    RenderSurfaceGLES* gles = reinterpret_cast<RenderSurfaceGLES*>(surface);
    const int row = DepthFormatRow(depthFormat);
    gles->row = -1;
    // The count is made before the early returns, so a surface without a depth buffer can still be
    // shared and destroyed like the others.
    gles->refCount = MORVA_NEW(int32_t, kMemGfxDevice)(1);
    surface->samples = ClampSamples(surface->samples);
    if (row <= 0)
        return true;  // no depth buffer asked for
    const FormatRowGLES& info = m_GL.GetFormatRow(row);
    gles->row = row;
    gles->format = info.internalFormat;
    if ((surface->flags & kSurfaceCreationFailed) != 0)
        return true;
    // As with colour, depth that is to be sampled needs a texture id and a single sample;
    // otherwise it goes into a renderbuffer.
    if (surface->textureID != 0 && surface->samples <= 1)
    {
        gles->texture = m_GL.CreateTexture(GL_TEXTURE_2D, row, 1, surface->width, surface->height, 1);
        RegisterSurfaceTexture(surface, gles->texture, row);
        // Shadow maps compare while sampling.
        if ((surface->flags & kSurfaceShadowComparison) != 0)
        {
            // glTexParameteri acts on the bound texture, so it is bound through the tracked state
            // first. With this comparison a sample passes when the reference depth is less than or
            // equal to the stored one.
            m_State.SetTextureUnit(gles->texture, GL_TEXTURE_2D, 0, 4);
            m_GL.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            m_GL.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
    }
    else
        gles->renderbuffer = MakeRenderbuffer(surface->samples, info.internalFormat, surface->width, surface->height);
    return true;
}

void GfxDeviceGLES::AssignRenderSurfaceTextureID(RenderSurfaceBase* surface, TextureID oldTexture)
{
    RenderSurfaceGLES* gles = reinterpret_cast<RenderSurfaceGLES*>(surface);
    if (gles == nullptr || gles->refCount == nullptr)
        return;
    // One more surface now uses the same GL objects through the shared count: it goes from 1 to 2,
    // and DestroyRenderSurfacePlatform deletes them only when it gets back to 0.
    __atomic_add_fetch(gles->refCount, 1, __ATOMIC_ACQ_REL);
    if (oldTexture == 0 || surface->textureID == 0)
        return;
    if (const TextureGLES* record = static_cast<const TextureGLES*>(TextureIdMap::Find(oldTexture)))
    {
        // The new id gets its own copy of the record, so either id can be unregistered alone while
        // both name the same GL texture. A record already under the new id is deleted first, or it
        // would leak.
        TextureGLES* copy = MORVA_NEW(TextureGLES, kMemGfxDevice)(*record);
        if (TextureGLES* previous = static_cast<TextureGLES*>(TextureIdMap::Find(surface->textureID)))
            MORVA_DELETE(previous, kMemGfxDevice);
        TextureIdMap::Update(surface->textureID, copy);
    }
}

void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // Framebuffers in this and other contexts, and the queue of mips to regenerate, must forget
    // the surface before its objects go. GL can give a deleted name out again, and a stale entry
    // would then match the wrong object.
    m_ContextMap->ForgetSurfaceInOtherContexts(surface);
    ForgetPendingMipSurface(surface);
    GetFramebufferCache().ForgetSurface(surface);
    RenderSurfaceGLES* gles = reinterpret_cast<RenderSurfaceGLES*>(surface);
    if (gles->external != 0)
    {
        // The GL objects are the shell's; only the count the device gave the surface goes.
        if (gles->refCount != nullptr)
            MORVA_DELETE(gles->refCount, kMemGfxDevice);
        gles->refCount = nullptr;
        return;
    }
    // The count is lowered atomically, and only the surface that brings it to 0 goes on to delete
    // the objects.
    if (gles->refCount != nullptr && __atomic_sub_fetch(gles->refCount, 1, __ATOMIC_ACQ_REL) > 0)
    {
        // Another surface still holds the GL objects: only this id's record goes.
        if (surface->textureID != 0)
            UnregisterNativeTexture(surface->textureID);
        gles->refCount = nullptr;
        return;
    }
    if (gles->refCount != nullptr)
        MORVA_DELETE(gles->refCount, kMemGfxDevice);
    gles->refCount = nullptr;
    // A provider's framebuffer and what it holds stay the provider's; storage it gave our
    // texture name stays when it says it still owns it.
    bool keep = gles->framebuffer != 0;
    if (gles->vrOwned != 0)
    {
        IVRDevice* vr = GetIVRDevice();
        // The release call stands first in the expression so that the provider is always told,
        // even if the framebuffer already decided to keep the objects.
        keep = (vr != nullptr && vr->OnEyeSurfaceReleased(surface)) || keep;
        gles->vrOwned = 0;
    }
    if (gles->texture != 0)
    {
        if (surface->textureID != 0)
            UnregisterNativeTexture(surface->textureID);
        // The tracked texture units must drop the name before GL can reuse it, or a new texture
        // with the same name would seem to be bound already.
        ForgetTextureName(gles->texture);
        if (!keep)
            m_GL.DeleteTexture(gles->texture);
    }
    if (gles->renderbuffer != 0 && !keep)
        m_GL.gl.glDeleteRenderbuffers(1, &gles->renderbuffer);
    // Clearing the names leaves nothing to delete twice if the record is used or destroyed again.
    gles->texture = gles->renderbuffer = gles->framebuffer = 0;
}

void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface)
{
    if (depthSurface == nullptr || !GetGraphicsCaps().gl.hasBlitFramebuffer)
        return;
    FramebufferCacheGLES& cache = GetFramebufferCache();
    // The depth to copy is that of the targets last set, so they are bound before the active
    // surfaces are read.
    cache.ApplyPending();
    RenderSurfaceBase* colors[kGfxMaxRenderTargets] = {};
    RenderSurfaceBase* activeDepth = nullptr;
    const int count = GetActiveRenderTargets(colors, activeDepth);
    // There is nothing to copy without an active depth buffer, and a surface can't be resolved
    // into itself.
    if (activeDepth == nullptr || activeDepth == depthSurface)
        return;
    const uint32_t read = cache.FramebufferFor(MakeRenderTargetSetup(count, colors, activeDepth));
    RenderSurfaceBase* destinationColor = colorSurface;
    const bool withColor = colorSurface != nullptr && colorSurface->colorSurface != 0 &&
                           reinterpret_cast<const RenderSurfaceGLES*>(colorSurface)->texture != 0;
    const uint32_t draw = cache.FramebufferFor(MakeRenderTargetSetup(withColor ? 1 : 0, &destinationColor, depthSurface));
    // Framebuffer 0 would name the default framebuffer, so the copy is dropped instead of writing
    // there.
    if (draw == 0)
        return;
    cache.Blit(read, draw, 0, RectInt{0, 0, activeDepth->width, activeDepth->height},
               RectInt{0, 0, depthSurface->width, depthSurface->height}, GL_DEPTH_BUFFER_BIT);
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (source == nullptr || destination == nullptr || source->colorSurface == 0 || destination->colorSurface == 0)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    const RenderSurfaceGLES* from = reinterpret_cast<const RenderSurfaceGLES*>(source);
    const RenderSurfaceGLES* to = reinterpret_cast<const RenderSurfaceGLES*>(destination);
    // The source must be held in a renderbuffer and the destination in a texture, as
    // CreateColorSurfacePlatform makes them for multisampled and plain surfaces.
    if (from->renderbuffer == 0 || to->texture == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    FramebufferCacheGLES& cache = GetFramebufferCache();
    cache.ApplyPending();
    RenderSurfaceBase* sourceColor = source;
    RenderSurfaceBase* destinationColor = destination;
    const uint32_t read = cache.FramebufferFor(MakeRenderTargetSetup(1, &sourceColor, nullptr));
    const uint32_t draw = cache.FramebufferFor(MakeRenderTargetSetup(1, &destinationColor, nullptr));
    // The blit averages the samples into the texture. GL ES rejects a multisampled blit between
    // rectangles that differ, so both surfaces should have the same size.
    cache.Blit(read, draw, 0, RectInt{0, 0, source->width, source->height},
               RectInt{0, 0, destination->width, destination->height}, GL_COLOR_BUFFER_BIT);
    ++m_Stats.GetCounters().resolves;
}

