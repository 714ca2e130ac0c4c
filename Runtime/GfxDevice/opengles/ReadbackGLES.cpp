// Pixels out of the target being drawn: read-back into CPU images and grabs into render
// textures. A multisampled source is resolved into a temporary single-sample copy first.
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FramebufferCacheGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Textures/Image/ImageView.h"

namespace
{
    // A single-sample colour texture with its framebuffer, made for one read.
    struct ResolvedCopy
    {
        uint32_t texture = 0;
        uint32_t framebuffer = 0;
    };
}

// Chooses the format table row for a surface. The surface's own row wins when it is zero or more,
// so row 0 counts as set and only a negative row falls through to the lookup by internal format,
// then to the default render texture format. A null surface gives row 3, the row that
// GrabIntoRenderTexture uploads as four-byte RGBA.
int GfxDeviceGLES::SurfaceRow(const RenderSurfaceGLES* surface) const
{
    if (surface == nullptr)
        return 3;
    if (surface->row >= 0)
        return surface->row;
    if (surface->format != 0)
        return RowFromInternalFormat(surface->format);
    return RenderTextureFormatRow(GetGraphicsCaps().gl.defaultRenderTextureFormat, false);
}

// The read framebuffer holding the source's pixels: the bound one, or a resolved copy of it.
uint32_t GfxDeviceGLES::BindReadSource(const RenderSurfaceGLES* source, int row, uint32_t& copyTexture,
                                       uint32_t& copyFramebuffer)
{
    // Binding point 0 is the draw framebuffer and 1 the read framebuffer. The draw binding is
    // remembered because the resolve below has to borrow it.
    const GLBindingGLES draw = m_GL.GetFramebufferBinding(0);
    // Both names stay zero when nothing is resolved. ReleaseReadSource skips zero names, so
    // callers can pass them on without knowing which path ran.
    copyTexture = copyFramebuffer = 0;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool multisampled = source != nullptr && source->head.samples > 1;
    // glReadPixels and glCopyTexSubImage2D refuse a multisampled framebuffer, hence the copy. With
    // multisampled render-to-texture the driver resolves by itself when the target is read, so the
    // bound framebuffer serves directly.
    if (!multisampled || !caps.hasMultiSampleRenderTargets || caps.hasMultisampledRenderToTexture ||
        !caps.gl.hasBlitFramebuffer)
    {
        m_GL.BindFramebuffer(1, draw.name, draw.context);
        return draw.name;
    }
    const int width = source->head.width, height = source->head.height;
    copyTexture = m_GL.CreateTexture(GL_TEXTURE_2D, row, 1, width, height, 1);
    m_GL.gl.glGenFramebuffers(1, &copyFramebuffer);
    // The copy must be bound for drawing before the attach: GL_FRAMEBUFFER means the draw binding,
    // and otherwise the texture would be attached to the target in use.
    m_GL.BindFramebuffer(0, copyFramebuffer, m_GL.GetContextHandle());
    m_GL.gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copyTexture, 0);
    m_GL.BindFramebuffer(1, draw.name, draw.context);
    // Resolves read into draw. GLES wants equal source and destination rectangles for a
    // multisampled source, so the whole surface is resolved, even for a small read.
    m_GL.gl.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    ++m_Stats.GetCounters().resolves;
    // Drawing goes back to the original target before the copy becomes the read source, so later
    // draws do not land in the copy.
    m_GL.BindFramebuffer(0, draw.name, draw.context);
    m_GL.BindFramebuffer(1, copyFramebuffer, m_GL.GetContextHandle());
    return copyFramebuffer;
}

// Undoes BindReadSource, and must follow each call of it once the pixels are taken. The read
// binding moves back to the draw framebuffer first, because deleting a framebuffer that is still
// bound makes GL fall back to framebuffer 0. The framebuffer goes before the texture attached to
// it.
void GfxDeviceGLES::ReleaseReadSource(uint32_t copyTexture, uint32_t copyFramebuffer)
{
    const GLBindingGLES draw = m_GL.GetFramebufferBinding(0);
    m_GL.BindFramebuffer(1, draw.name, draw.context);
    if (copyFramebuffer != 0)
        m_GL.gl.glDeleteFramebuffers(1, &copyFramebuffer);
    if (copyTexture != 0)
        m_GL.DeleteTexture(copyTexture);
}

// Reads a rectangle of the first colour target into the image at the destination offset. False
// means no pixel was read: the image format is not in the list, the image is empty, or clipping
// left nothing.
bool GfxDeviceGLES::ReadbackImage(ImageView& image, int x, int y, int width, int height, int destinationX,
                                  int destinationY)
{
    int bytesPerPixel = 0;
    const TextureFormat format = image.GetFormat();
    switch (format)
    {
        case kTexFormatAlpha8: bytesPerPixel = 1; break;
        case kTexFormatRGB24: bytesPerPixel = 3; break;
        case kTexFormatRGBA32:
        case kTexFormatARGB32: bytesPerPixel = 4; break;
        case kTexFormatARGBFloat:
        case kTexFormatRGBAFloat: bytesPerPixel = 16; break;
        case kTexFormatRGB565: bytesPerPixel = 2; break;
        case kTexFormatRGBAHalf: bytesPerPixel = 8; break;
        default: return false;
    }
    if (image.IsEmpty())
        return false;
    FramebufferCacheGLES& cache = GetFramebufferCache();
    // Pending targets are applied first, so that the framebuffer bound in GL is the one GetPending
    // describes.
    cache.ApplyPending();
    const RenderTargetSetup& bound = cache.GetPending();
    const RenderSurfaceGLES* source =
        bound.colorCount > 0 ? reinterpret_cast<const RenderSurfaceGLES*>(bound.color[0]) : nullptr;

    // The rectangle is clipped to the source and to the image: nothing is written outside.
    const int sourceWidth = source != nullptr ? source->head.width : image.GetWidth();
    const int sourceHeight = source != nullptr ? source->head.height : image.GetHeight();
    // Source and destination corners move together, so a pixel keeps its place when an edge is
    // cut. With x = -10, width = 50 and destinationX = 0, x0 becomes 0, x1 is 40 and dx is 10: 40
    // columns land from column 10 on.
    int x0 = x, y0 = y, dx = destinationX, dy = destinationY;
    int x1 = x + width, y1 = y + height;
    if (x0 < 0) { dx -= x0; x0 = 0; }
    if (y0 < 0) { dy -= y0; y0 = 0; }
    // A negative destination cuts the source's near edge instead: x = 0, width = 50 and
    // destinationX = -5 give x0 = 5, dx = 0 and 45 columns.
    if (dx < 0) { x0 -= dx; dx = 0; }
    if (dy < 0) { y0 -= dy; dy = 0; }
    if (x1 > sourceWidth) x1 = sourceWidth;
    if (y1 > sourceHeight) y1 = sourceHeight;
    // The far edge also stops at the image: for a 64 wide image with dx = 40, a 50 wide read from
    // x0 = 0 is cut to 24 columns.
    if (x1 - x0 > image.GetWidth() - dx) x1 = x0 + image.GetWidth() - dx;
    if (y1 - y0 > image.GetHeight() - dy) y1 = y0 + image.GetHeight() - dy;
    const int w = x1 - x0, h = y1 - y0;
    // A rectangle wholly outside leaves a zero or negative size and ends here, before any GL
    // object is made.
    if (w <= 0 || h <= 0)
        return false;

    uint32_t copyTexture = 0, copyFramebuffer = 0;
    BindReadSource(source, SurfaceRow(source), copyTexture, copyFramebuffer);
    const bool floatImage = format == kTexFormatARGBFloat || format == kTexFormatRGBAHalf || format == kTexFormatRGBAFloat;
    GLint readFormat = GL_RGBA, readType = floatImage ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE;
    // The answer depends on the framebuffer bound for reading, so the query has to come after
    // BindReadSource.
    if (GetGraphicsCaps().gl.canQueryReadFormat)
    {
        m_GL.gl.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
        m_GL.gl.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
    }
    uint8_t* destination = image.GetImageData() + (size_t)image.GetRowBytes() * dy + (size_t)dx * bytesPerPixel;
    // The queried format decides only whether the image can take the pixels as they come.
    const bool direct = w == image.GetWidth() && format == kTexFormatRGBA32 && readFormat == GL_RGBA &&
                        readType == GL_UNSIGNED_BYTE && image.GetRowBytes() == w * 4;
    // glReadPixels writes tightly packed rows, so the direct path needs rows of exactly w * 4
    // bytes. A w equal to the image width also means that dx is 0.
    if (direct)
        m_GL.gl.glReadPixels(x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, destination);
    else
    {
        // Other cases read RGBA bytes or floats into a temporary image, and BlitImage converts
        // them to the image's format.
        const TextureFormat readAs = floatImage ? kTexFormatRGBAFloat : kTexFormatRGBA32;
        ImageBuffer temporary(w, h, readAs);
        m_GL.gl.glReadPixels(x0, y0, w, h, GL_RGBA, floatImage ? GL_FLOAT : GL_UNSIGNED_BYTE, temporary.GetImageData());
        ImageView target = image.GetSubImage(dx, dy, w, h);
        target.BlitImage(temporary, 0);
    }
    ReleaseReadSource(copyTexture, copyFramebuffer);
    ++m_Stats.GetCounters().readbacks;
    return true;
}

// Copies a rectangle of the first colour target to the origin of the surface's texture, level 0.
// It tries a straight resolve, then a texture copy, a converting blit and last a trip through CPU
// memory. Back buffers, surfaces without a texture and empty sizes are ignored silently.
void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceBase* surface, RenderSurfaceBase*, int x, int y, int width,
                                          int height)
{
    if (surface == nullptr || surface->backBuffer != 0 || width <= 0 || height <= 0)
        return;
    RenderSurfaceGLES* destination = reinterpret_cast<RenderSurfaceGLES*>(surface);
    if (destination->texture == 0)
        return;
    FramebufferCacheGLES& cache = GetFramebufferCache();
    cache.ApplyPending();
    const RenderTargetSetup& bound = cache.GetPending();
    const RenderSurfaceGLES* source =
        bound.colorCount > 0 ? reinterpret_cast<const RenderSurfaceGLES*>(bound.color[0]) : nullptr;
    const int o = SurfaceRow(source), f = SurfaceRow(destination);
    const GLBindingGLES draw = m_GL.GetFramebufferBinding(0);
    const GraphicsCaps& caps = GetGraphicsCaps();

    // A whole multisampled target of the same format resolves straight into the texture.
    if (source != nullptr && source->head.samples > 1 && caps.gl.hasBlitFramebuffer && x == 0 && y == 0 &&
        width == source->head.width && height == source->head.height && o == f)
    {
        RenderSurfaceBase* target = surface;
        const uint32_t framebuffer = cache.FramebufferFor(MakeRenderTargetSetup(1, &target, nullptr));
        m_GL.BindFramebuffer(1, draw.name, draw.context);
        m_GL.BindFramebuffer(0, framebuffer, m_GL.GetContextHandle());
        m_GL.gl.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        m_GL.BindFramebuffer(0, draw.name, draw.context);
        ++m_Stats.GetCounters().resolves;
        return;
    }

    uint32_t copyTexture = 0, copyFramebuffer = 0;
    const uint32_t read = BindReadSource(source, f, copyTexture, copyFramebuffer);
    ++m_Stats.GetCounters().grabs;
    // A resolved copy was created with the destination's row, so its pixels are judged by f, while
    // an unresolved source keeps its own row.
    const FormatRowGLES& from = m_GL.GetFormatRow(copyTexture != 0 ? f : o);
    const FormatRowGLES& to = m_GL.GetFormatRow(f);
    const bool sameClass = IsIntegerRow(from) == IsIntegerRow(to) && IsFloatRow(from) == IsFloatRow(to);
    if (o == f || copyTexture != 0 || (sameClass && from.format == to.format))
    {
        // glCopyTexSubImage2D writes to the texture bound at the active unit, so the destination
        // is bound first.
        m_State.SetTextureUnit(destination->texture, GL_TEXTURE_2D, 0, 4);
        m_GL.gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    }
    else if (caps.gl.hasBlitFramebuffer && IsIntegerRow(from) == IsIntegerRow(to))
    {
        RenderSurfaceBase* target = surface;
        const uint32_t framebuffer = cache.FramebufferFor(MakeRenderTargetSetup(1, &target, nullptr));
        m_GL.BindFramebuffer(0, framebuffer, m_GL.GetContextHandle());
        m_GL.BindFramebuffer(1, read, m_GL.GetContextHandle());
        // The blit converts between formats, though GL forbids mixing integer and other colour
        // formats, which the branch condition rules out. With x = 16 and width = 32, columns 16 to
        // 47 land in columns 0 to 31.
        m_GL.gl.glBlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        m_GL.BindFramebuffer(0, draw.name, draw.context);
    }
    else if (f == 3)
    {
        // Without a usable blit only row 3 can be filled, because the pixels travel as four RGBA
        // bytes each. This counts as a readback besides the grab.
        ++m_Stats.GetCounters().readbacks;
        uint8_t* pixels = static_cast<uint8_t*>(MORVA_MALLOC(kMemGfxDevice, (size_t)width * height * 4));
        m_GL.gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        m_GL.UploadTextureSubImage(destination->texture, GL_TEXTURE_2D, 3, 0, 0, 0, 0, width, height, 1,
                                   width * height * 4, pixels);
        MORVA_FREE(kMemGfxDevice, pixels);
    }
    else
        ErrorString(Format("Unsupported render texture format :%d", f).c_str());
    // Reached from each branch below BindReadSource, the error one included, so a resolved copy
    // does not leak.
    ReleaseReadSource(copyTexture, copyFramebuffer);
}
