/*
 * Tracks which render targets are wanted and which ones GL has bound, and makes GL framebuffers
 * for them on demand. SetPending and MakeBackBufferPending only record a setup; ApplyPending later
 * turns it into a binding through FramebufferFor, then sends the viewport and scissor.
 * ForgetSurface deletes the affected framebuffers at once, while QueueRemoval stores GL names for
 * ProcessRemovals, because framebuffers belong to a single context. ContextMapGLES keeps one cache
 * per context handle and runs the queued removals when a known context is made current again.
 */
#include "Runtime/GfxDevice/opengles/FramebufferCacheGLES.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

namespace
{
    // Surfaces are compared by pointer, not by GL name. Colour slots at or past colorCount are
    // ignored, so leftover pointers there do not make two setups differ.
    bool SameTargets(const RenderTargetSetup& a, const RenderTargetSetup& b)
    {
        if (a.colorCount != b.colorCount || a.depth != b.depth || a.mipLevel != b.mipLevel ||
            a.cubemapFace != b.cubemapFace || a.depthSlice != b.depthSlice)
            return false;
        for (int i = 0; i < a.colorCount && i < kGfxMaxRenderTargets; ++i)
            if (a.color[i] != b.color[i])
                return false;
        return true;
    }

    // A back buffer counts as storage even when its GL names are all 0, since the default
    // framebuffer has no texture or renderbuffer to show.
    bool HasStorage(const RenderSurfaceGLES* surface)
    {
        return surface != nullptr && (surface->head.backBuffer != 0 || surface->texture != 0 ||
                                      surface->renderbuffer != 0 || surface->framebuffer != 0);
    }

    // Decides both the attachment point in MakeFramebuffer and whether Clear passes the stencil
    // part on.
    bool FormatHasStencil(uint32_t format)
    {
        return format == GL_DEPTH24_STENCIL8 || format == GL_DEPTH32F_STENCIL8 || format == GL_STENCIL_INDEX8;
    }

    // Relies on head lying at offset 0 of RenderSurfaceGLES, so that a pointer to the base is also
    // a pointer to the whole record.
    const RenderSurfaceGLES* AsGLES(const RenderSurfaceBase* surface)
    {
        return reinterpret_cast<const RenderSurfaceGLES*>(surface);
    }
}

FramebufferCacheGLES::FramebufferCacheGLES(GfxDeviceGLES& device, uint64_t context)
    : m_Device(device), m_Context(context), m_RemovedNames(kMemGfxDevice), m_Entries(kMemGfxDevice)
{
    for (int i = 0; i < 2; ++i)
    {
        RenderSurfaceGLES* record = MORVA_NEW(RenderSurfaceGLES, kMemGfxDevice)();
        // Leaves the GL names at 0, so GetBackBufferFramebuffer returns framebuffer 0 until the
        // record is given another one.
        memset(static_cast<void*>(record), 0, sizeof(*record));
        record->head.samples = 1;
        record->head.depth = 1;
        record->head.dim = 2;
        record->head.backBuffer = 1;
        record->head.colorSurface = i == 0 ? 1 : 0;
        // A negative row means there is no format row; InvalidateAttachments tests for this before
        // it looks the row up.
        record->row = -1;
        (i == 0 ? m_BackColor : m_BackDepth) = record;
    }
    MakeBackBufferPending();
    // With both setups equal, ApplyPending binds only if m_Dirty is set or other targets have
    // become pending.
    m_Bound = m_Pending;
}

FramebufferCacheGLES::~FramebufferCacheGLES()
{
    GLWrapperGLES& gl = m_Device.GetGL();
    // Framebuffers are not shared between contexts: only the current one may delete them.
    if (gl.GetContextHandle() == m_Context)
        for (const Entry& entry : m_Entries)
            gl.gl.glDeleteFramebuffers(1, &entry.framebuffer);
    MORVA_DELETE(m_BackColor, kMemGfxDevice);
    MORVA_DELETE(m_BackDepth, kMemGfxDevice);
}

uint32_t FramebufferCacheGLES::GetBackBufferFramebuffer() const
{
    return m_BackColor != nullptr ? m_BackColor->framebuffer : 0;
}

void FramebufferCacheGLES::MakeBackBufferPending()
{
    RenderSurfaceBase* color = m_BackColor != nullptr ? &m_BackColor->head : nullptr;
    m_Pending = MakeRenderTargetSetup(color != nullptr ? 1 : 0, &color, m_BackDepth != nullptr ? &m_BackDepth->head : nullptr);
}

bool FramebufferCacheGLES::IsPending(const RenderTargetSetup& setup) const
{
    return SameTargets(setup, m_Pending);
}

void FramebufferCacheGLES::SetPending(const RenderTargetSetup& setup)
{
    m_Pending = setup;
}

// Creates a framebuffer, attaches the surfaces and leaves it bound on binding 0. Each colour slot
// below colorCount must hold a surface, as it is read without a null test.
uint32_t FramebufferCacheGLES::MakeFramebuffer(const RenderTargetSetup& setup)
{
    GLWrapperGLES& gl = m_Device.GetGL();
    uint32_t name = 0;
    gl.gl.glGenFramebuffers(1, &name);
    gl.BindFramebuffer(0, name, m_Context);
    GLenum drawBuffers[kGfxMaxRenderTargets];
    int drawCount = 0;
    int level = setup.mipLevel;
    // The fallback changes only the attached level. FramebufferFor still caches the entry under
    // the requested level, so the warning comes when the framebuffer is made, not at each bind.
    if (level != 0 && GetGraphicsCaps().gl.mipRenderingUnsupported)
    {
        WarningString("Warning: Rendering to mipmap levels other than zero is not supported on this device");
        level = 0;
    }
    for (int i = 0; i < setup.colorCount && i < kGfxMaxRenderTargets; ++i)
    {
        const RenderSurfaceGLES* color = AsGLES(setup.color[i]);
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + (GLenum)i;
        if (color->texture != 0)
        {
            // A negative cubemapFace means a plain 2D texture. Face 2 gives
            // GL_TEXTURE_CUBE_MAP_POSITIVE_X + 2, which is the positive Y face.
            const GLenum target = setup.cubemapFace >= 0 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum)setup.cubemapFace
                                                         : GL_TEXTURE_2D;
            gl.gl.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, color->texture, level);
        }
        else if (color->renderbuffer != 0)
            gl.gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, color->renderbuffer);
        // GL ES wants entry i of the list to be colour attachment i or GL_NONE, so a surface
        // without storage must keep its place instead of being left out.
        drawBuffers[drawCount++] = color->texture != 0 || color->renderbuffer != 0 ? attachment : GL_NONE;
    }
    if (const RenderSurfaceGLES* depth = AsGLES(setup.depth); depth != nullptr)
    {
        const GLenum attachment = FormatHasStencil(depth->format) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        if (depth->texture != 0)
            gl.gl.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, depth->texture, 0);
        else if (depth->renderbuffer != 0)
            gl.gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth->renderbuffer);
    }
    if (gl.gl.glDrawBuffers != nullptr)
    {
        // A depth-only setup still passes one GL_NONE, which turns colour output off for this
        // framebuffer.
        if (drawCount == 0)
            drawBuffers[drawCount++] = GL_NONE;
        gl.gl.glDrawBuffers(drawCount, drawBuffers);
    }
    return name;
}

// Tries three sources in order: a framebuffer that comes with the surface, a cached entry with the
// same targets, and last a new framebuffer, which is then cached. Framebuffers from the first
// source are not put into m_Entries, so this cache never deletes them.
uint32_t FramebufferCacheGLES::FramebufferFor(const RenderTargetSetup& setup)
{
    const RenderSurfaceGLES* color0 = setup.colorCount > 0 ? AsGLES(setup.color[0]) : nullptr;
    // The shell's surfaces and those over a VR provider's framebuffer come with it.
    if (color0 != nullptr && (color0->head.backBuffer != 0 || color0->external != 0 || color0->framebuffer != 0))
        return color0->framebuffer;
    if (color0 == nullptr && setup.depth != nullptr && setup.depth->backBuffer != 0)
        return AsGLES(setup.depth)->framebuffer;
    for (const Entry& entry : m_Entries)
    {
        // The probe lets SameTargets work on an Entry. Each field that SameTargets compares has to
        // be copied from the entry below; one left out would be compared with itself and hide a
        // mismatch.
        RenderTargetSetup probe = setup;
        memcpy(probe.color, entry.color, sizeof(probe.color));
        probe.depth = entry.depth;
        probe.colorCount = entry.colorCount;
        probe.mipLevel = entry.mipLevel;
        probe.cubemapFace = entry.cubemapFace;
        probe.depthSlice = entry.depthSlice;
        if (SameTargets(probe, setup))
            return entry.framebuffer;
    }
    Entry entry;
    memset(&entry, 0, sizeof(entry));
    for (int i = 0; i < setup.colorCount && i < kGfxMaxRenderTargets; ++i)
        entry.color[i] = setup.color[i];
    entry.depth = setup.depth;
    entry.colorCount = setup.colorCount;
    entry.mipLevel = setup.mipLevel;
    entry.cubemapFace = setup.cubemapFace;
    entry.depthSlice = setup.depthSlice;
    // GL names are kept beside the pointers because ProcessRemovals may run after the surface
    // record is gone. Colour slot i takes places 2i and 2i + 1, so slot 1 uses 2 and 3, and depth
    // takes the last two. A place left at 0 has no object.
    for (int i = 0; i < setup.colorCount && i < kGfxMaxRenderTargets; ++i)
    {
        entry.names[2 * i] = AsGLES(setup.color[i])->texture;
        entry.names[2 * i + 1] = AsGLES(setup.color[i])->renderbuffer;
    }
    if (setup.depth != nullptr)
    {
        entry.names[2 * kGfxMaxRenderTargets] = AsGLES(setup.depth)->texture;
        entry.names[2 * kGfxMaxRenderTargets + 1] = AsGLES(setup.depth)->renderbuffer;
    }
    entry.framebuffer = MakeFramebuffer(setup);
    m_Entries.push_back(entry);
    return entry.framebuffer;
}

void FramebufferCacheGLES::ApplyPending()
{
    // m_Dirty forces a bind even when the two setups match, which ForgetSurface and QueueRemoval
    // rely on after they reset both to the back buffer.
    if (m_Dirty || !SameTargets(m_Pending, m_Bound))
    {
        // This has to come before the new bind: the invalidation acts on the framebuffer GL still
        // has bound, and m_Bound still describes it. If only m_Dirty is set, no surface is being
        // left.
        if (!SameTargets(m_Pending, m_Bound))
            InvalidateLeavingSurfaces();
        const uint32_t framebuffer = FramebufferFor(m_Pending);
        m_Device.GetGL().BindFramebuffer(0, framebuffer, m_Context);
        m_Bound = m_Pending;
        m_Dirty = false;
        // Rendering into the textures before has ended: their mips are made now; these
        // targets' once they are left in turn.
        m_Device.RegeneratePendingMips();
        // The new targets are queued after the regeneration above, or their mips would be made
        // before anything is drawn into them. A surface needs the full flag mask to be queued.
        for (int i = 0; i < m_Bound.colorCount && i < kGfxMaxRenderTargets; ++i)
            if (m_Bound.color[i] != nullptr && (m_Bound.color[i]->flags & kSurfaceMipsAfterRendering) ==
                                                   kSurfaceMipsAfterRendering)
                m_Device.AddPendingMipSurface(m_Bound.color[i]);
    }
    // Done even when the targets did not change, as scissoring may have been switched on since the
    // rectangle was stored.
    IssueViewportAndScissor();
}

// The bound surfaces whose contents were discarded are invalidated as they are left.
void FramebufferCacheGLES::InvalidateLeavingSurfaces()
{
    uint32_t colors = 0;
    bool depth = false;
    for (int i = 0; i < m_Bound.colorCount && i < kGfxMaxRenderTargets; ++i)
        if (m_Bound.color[i] != nullptr && m_Bound.color[i]->keepState == 1)
        {
            // Cleared as it is consumed, so one DiscardContents leads to at most one invalidation.
            m_Bound.color[i]->keepState = 0;
            // Bit i stands for colour slot i: leaving slots 0 and 2 gives mask 5.
            colors |= 1u << i;
        }
    if (m_Bound.depth != nullptr && m_Bound.depth->keepState == 1)
    {
        m_Bound.depth->keepState = 0;
        depth = true;
    }
    if (colors != 0 || depth)
        InvalidateAttachments(colors, depth);
}

// Expects the framebuffer concerned on binding 0 and its surfaces in m_Bound. Where the call is
// not supported nothing happens, which is harmless because invalidation is only a hint to the
// driver.
void FramebufferCacheGLES::InvalidateAttachments(uint32_t colorMask, bool depth)
{
    if (!GetGraphicsCaps().gl.hasInvalidateFramebuffer)
        return;
    GLWrapperGLES& gl = m_Device.GetGL();
    if (gl.gl.glInvalidateFramebuffer == nullptr)
        return;
    // GL names the parts of framebuffer 0 with GL_COLOR, GL_DEPTH and GL_STENCIL, and those of
    // other framebuffers by attachment point; the wrong kind is a GL error.
    const bool defaultFramebuffer = gl.GetFramebufferBinding(0).name == 0;
    // The two extra places are for depth and stencil, which are added together.
    GLenum attachments[kGfxMaxRenderTargets + 2];
    GLsizei count = 0;
    for (int i = 0; i < kGfxMaxRenderTargets; ++i)
        if ((colorMask & (1u << i)) != 0)
            attachments[count++] = defaultFramebuffer ? GL_COLOR : GL_COLOR_ATTACHMENT0 + (GLenum)i;
    if (depth)
    {
        const RenderSurfaceGLES* surface = AsGLES(m_Bound.depth);
        // On the default framebuffer, depth and stencil are listed only if the format row of the
        // surface has the depth flag; a row of -1 leaves both out.
        const bool hasDepth = !defaultFramebuffer || (surface != nullptr && surface->row >= 0 &&
                                                      (gl.GetFormatRow(surface->row).flags & kFormatFlagDepth) != 0);
        if (hasDepth)
        {
            attachments[count++] = defaultFramebuffer ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
            attachments[count++] = defaultFramebuffer ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
        }
    }
    if (count > 0)
        gl.gl.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
}

// Invalidates the depth and stencil of the back buffer. If another framebuffer is bound it either
// returns, with onlyIfBound, or switches to the back buffer for the call and restores the binding
// afterwards.
void FramebufferCacheGLES::DiscardBackBufferDepth(bool onlyIfBound)
{
    if (!GetGraphicsCaps().gl.hasInvalidateFramebuffer)
        return;
    GLWrapperGLES& gl = m_Device.GetGL();
    const GLBindingGLES bound = gl.GetFramebufferBinding(0);
    const uint32_t back = GetBackBufferFramebuffer();
    // While m_Dirty is set, m_Bound may not describe what GL has bound, so the back buffer then
    // counts as not bound.
    const bool isBound = !m_Dirty && bound.name == back && m_Bound.colorCount > 0 && m_Bound.color[0] == &m_BackColor->head;
    if (onlyIfBound && !isBound)
        return;
    const RenderTargetSetup previous = m_Bound;
    if (!isBound)
        gl.BindFramebuffer(0, back, m_Context);
    RenderSurfaceBase* color = &m_BackColor->head;
    // InvalidateAttachments takes its depth surface from m_Bound, so the back-buffer setup stands
    // in there during the call.
    m_Bound = MakeRenderTargetSetup(1, &color, &m_BackDepth->head);
    InvalidateAttachments(0, true);
    m_Bound = previous;
    if (!isBound)
        gl.BindFramebuffer(0, bound.name, bound.context);
}

// m_GLViewport and m_GLScissor hold the values last sent, so an unchanged rectangle costs no GL
// call. A scissor set while scissoring is off stays in m_Scissor until a later call finds it
// enabled.
void FramebufferCacheGLES::IssueViewportAndScissor()
{
    GLWrapperGLES& gl = m_Device.GetGL();
    if (m_Viewport != m_GLViewport)
    {
        gl.gl.glViewport(m_Viewport.x, m_Viewport.y, m_Viewport.width, m_Viewport.height);
        m_GLViewport = m_Viewport;
    }
    if (m_Device.IsScissorEnabled() && m_Scissor != m_GLScissor)
    {
        gl.gl.glScissor(m_Scissor.x, m_Scissor.y, m_Scissor.width, m_Scissor.height);
        m_GLScissor = m_Scissor;
    }
}

void FramebufferCacheGLES::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    // Sent now only if the pending targets are already bound; otherwise the rectangle waits for
    // ApplyPending and goes out after the new framebuffer is bound.
    if (!m_Dirty && SameTargets(m_Pending, m_Bound))
        IssueViewportAndScissor();
}

void FramebufferCacheGLES::SetScissor(const RectInt& rect)
{
    m_Scissor = rect;
    if (!m_Dirty && SameTargets(m_Pending, m_Bound))
        IssueViewportAndScissor();
}

// Binds the pending targets first, so that the clear reaches them, then reduces the flags to parts
// the surfaces have. Asking for colour, depth and stencil with only a GL_DEPTH_COMPONENT24 texture
// bound passes on depth alone.
void FramebufferCacheGLES::Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    ApplyPending();
    uint32_t parts = 0;
    bool anyColor = false;
    // One colour surface with storage is enough to keep the colour part.
    for (int i = 0; i < m_Bound.colorCount && i < kGfxMaxRenderTargets; ++i)
        anyColor |= HasStorage(AsGLES(m_Bound.color[i]));
    if ((flags & kGfxClearColor) != 0 && anyColor)
        parts |= kGfxClearColor;
    const RenderSurfaceGLES* depthSurface = AsGLES(m_Bound.depth);
    if (HasStorage(depthSurface))
    {
        if ((flags & kGfxClearDepth) != 0)
            parts |= kGfxClearDepth;
        if ((flags & kGfxClearStencil) != 0 && FormatHasStencil(depthSurface->format))
            parts |= kGfxClearStencil;
    }
    if (parts != 0)
        m_Device.ClearBody(parts, color, depth, stencil);
}

// Drops a surface that is about to be destroyed from the entries and from both setups. It deletes
// framebuffers straight away, so the context of this cache must be current.
void FramebufferCacheGLES::ForgetSurface(const RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    GLWrapperGLES& gl = m_Device.GetGL();
    auto uses = [surface](const RenderSurfaceBase* const* colors, int count, const RenderSurfaceBase* depth) {
        if (depth == surface)
            return true;
        for (int i = 0; i < count && i < kGfxMaxRenderTargets; ++i)
            if (colors[i] == surface)
                return true;
        return false;
    };
    // Walking backwards keeps the indices still to be visited valid after an erase.
    for (size_t i = m_Entries.size(); i-- > 0;)
    {
        const Entry& entry = m_Entries[i];
        if (!uses(entry.color, entry.colorCount, entry.depth))
            continue;
        // Deleting a bound framebuffer makes GL fall back to name 0 by itself. Binding the back
        // buffer through the wrapper first keeps its record right, and the back buffer may have a
        // name other than 0.
        if (gl.GetFramebufferBinding(0).name == entry.framebuffer)
            gl.BindFramebuffer(0, GetBackBufferFramebuffer(), m_Context);
        gl.gl.glDeleteFramebuffers(1, &entry.framebuffer);
        m_Entries.erase(m_Entries.begin() + i);
    }
    const bool bound = uses(m_Bound.color, m_Bound.colorCount, m_Bound.depth);
    const bool pending = uses(m_Pending.color, m_Pending.colorCount, m_Pending.depth);
    if (bound || pending)
    {
        if (bound)
            WarningString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        MakeBackBufferPending();
        // Overwriting m_Bound keeps ApplyPending from invalidating through the surface being
        // destroyed. As both setups are now equal, m_Dirty is what makes it bind.
        m_Bound = m_Pending;
        m_Dirty = true;
        ApplyPending();
    }
}

// Makes no GL calls, because the context of this cache need not be current. The names are copied
// now, while the surface can still be read.
void FramebufferCacheGLES::QueueRemoval(const RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    const RenderSurfaceGLES* gles = AsGLES(surface);
    if (gles->texture != 0)
        m_RemovedNames.push_back(gles->texture);
    if (gles->renderbuffer != 0)
        m_RemovedNames.push_back(gles->renderbuffer);
    // The record itself is about to go: no setup here may keep pointing at it.
    auto drop = [surface](RenderTargetSetup& setup) {
        // Only reports whether the setup refers to the surface; the reset to the back buffer
        // follows below.
        bool held = setup.depth == surface;
        for (int i = 0; i < setup.colorCount && i < kGfxMaxRenderTargets; ++i)
            held |= setup.color[i] == surface;
        return held;
    };
    if (drop(m_Pending) || drop(m_Bound))
    {
        MakeBackBufferPending();
        m_Bound = m_Pending;
        // GL keeps its old binding for now; the next ApplyPending binds the back buffer, or
        // whatever is pending by then.
        m_Dirty = true;
    }
    // The entries stay, since their framebuffers can be deleted only in their own context, and
    // their stored names still identify them. Without the null, a new surface at the same address
    // could match an old entry.
    for (Entry& entry : m_Entries)
    {
        for (int i = 0; i < entry.colorCount && i < kGfxMaxRenderTargets; ++i)
            if (entry.color[i] == surface)
                entry.color[i] = nullptr;
        if (entry.depth == surface)
            entry.depth = nullptr;
    }
}

// Deletes the framebuffers whose stored names include a queued one. The context of this cache must
// be current by now.
void FramebufferCacheGLES::ProcessRemovals()
{
    if (m_RemovedNames.empty())
        return;
    GLWrapperGLES& gl = m_Device.GetGL();
    for (size_t i = m_Entries.size(); i-- > 0;)
    {
        const Entry& entry = m_Entries[i];
        bool uses = false;
        for (uint32_t name : entry.names)
            for (uint32_t removed : m_RemovedNames)
                uses |= name != 0 && name == removed;
        if (!uses)
            continue;
        if (gl.GetFramebufferBinding(0).name == entry.framebuffer)
            gl.BindFramebuffer(0, GetBackBufferFramebuffer(), m_Context);
        gl.gl.glDeleteFramebuffers(1, &entry.framebuffer);
        m_Entries.erase(m_Entries.begin() + i);
    }
    // GL may give a deleted name to a new object, so a name left in the list could later remove
    // the framebuffer of an unrelated surface.
    m_RemovedNames.clear();
}

// Copies a rectangle from source to destination, where binding 0 is the draw framebuffer and 1 the
// read framebuffer. Both earlier bindings are saved first and restored at the end. The
// intermediate is used only for a scaled multisample copy the device cannot do in one step.
void FramebufferCacheGLES::Blit(uint32_t source, uint32_t destination, uint32_t intermediate, const RectInt& from,
                                const RectInt& to, uint32_t mask)
{
    GLWrapperGLES& gl = m_Device.GetGL();
    const GLBindingGLES draw = gl.GetFramebufferBinding(0);
    const GLBindingGLES read = gl.GetFramebufferBinding(1);
    // GL_SAMPLES is answered for the draw framebuffer, so the source is bound there just for the
    // query.
    gl.BindFramebuffer(0, source, m_Context);
    GLint samples = 0;
    gl.gl.glGetIntegerv(GL_SAMPLES, &samples);
    const bool scaled = from.width != to.width || from.height != to.height;
    const GLenum kScaledResolveFastest = 0x90BA;
    // Equal sizes use GL_NEAREST. Going from 1920x1080 to 960x540 uses GL_LINEAR for a source with
    // 0 samples and kScaledResolveFastest for one with 4, if the device can scale while resolving.
    const GLenum filter = !scaled ? GL_NEAREST : samples > 0 ? kScaledResolveFastest : GL_LINEAR;
    gl.BindFramebuffer(1, source, m_Context);
    if (scaled && samples > 0 && !GetGraphicsCaps().gl.hasScaledMultisampleBlit)
    {
        // The first blit resolves the samples at unchanged size and position, the second scales
        // the result. A source rectangle at 10, 20 of size 100x50 therefore needs an intermediate
        // of at least 110x70.
        gl.BindFramebuffer(0, intermediate, m_Context);
        gl.gl.glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, from.x, from.y,
                                from.x + from.width, from.y + from.height, mask, GL_NEAREST);
        gl.BindFramebuffer(1, intermediate, m_Context);
        gl.BindFramebuffer(0, destination, m_Context);
        gl.gl.glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, to.x, to.y, to.x + to.width,
                                to.y + to.height, mask, GL_LINEAR);
    }
    else
    {
        gl.BindFramebuffer(0, destination, m_Context);
        gl.gl.glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, to.x, to.y, to.x + to.width,
                                to.y + to.height, mask, filter);
    }
    gl.BindFramebuffer(1, read.name, read.context);
    gl.BindFramebuffer(0, draw.name, draw.context);
}

// Only marks the surface. A keepState of 1 asks InvalidateLeavingSurfaces to invalidate it when it
// stops being bound; a surface outside the pending setup gets 0.
void FramebufferCacheGLES::DiscardContents(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    surface->storeState = kRenderTargetDontCareLoad;
    bool active = m_Pending.depth == surface;
    for (int i = 0; i < m_Pending.colorCount && i < kGfxMaxRenderTargets; ++i)
        active = active || m_Pending.color[i] == surface;
    surface->keepState = active && GetGraphicsCaps().gl.hasInvalidateFramebuffer ? 1 : 0;
}

// [SECTION] ContextMapGLES
ContextRecordGLES::ContextRecordGLES(GfxDeviceGLES& device, uint64_t context)
    : handle(context), gl(&device.GetGL()), framebufferCache(device, context), defaultVertexArray{0, 0}
{
}

// Each cache deletes its GL framebuffers only if its own context is the current one; for the
// others just the records in memory go.
ContextMapGLES::~ContextMapGLES()
{
    for (ContextRecordGLES* record : m_Records)
        MORVA_DELETE(record, kMemGfxDevice);
}

uint32_t ContextMapGLES::GetBackBufferFramebuffer() const
{
    return m_Current != nullptr ? m_Current->framebufferCache.GetBackBufferFramebuffer() : 0;
}

// The current cache is left out, so it has to be told separately through ForgetSurface.
void ContextMapGLES::ForgetSurfaceInOtherContexts(const RenderSurfaceBase* surface)
{
    for (ContextRecordGLES* record : m_Records)
        if (record != m_Current)
            record->framebufferCache.QueueRemoval(surface);
}

// Updates the bookkeeping only and does not switch the GL context. The context must already be
// current, because ProcessRemovals may delete framebuffers in it.
ContextRecordGLES& ContextMapGLES::MakeCurrent(uint64_t context)
{
    for (ContextRecordGLES* record : m_Records)
        if (record->handle == context)
        {
            m_Current = record;
            record->framebufferCache.ProcessRemovals();
            return *record;
        }
    ContextRecordGLES* record = MORVA_NEW(ContextRecordGLES, kMemGfxDevice)(m_Device, context);
    m_Records.push_back(record);
    // The first context seen becomes the master; later ones do not replace it here.
    if (m_Master == nullptr)
        m_Master = record;
    m_Current = record;
    return *record;
}
