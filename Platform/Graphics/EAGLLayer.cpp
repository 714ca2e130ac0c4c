/*
 * Ties renderbuffers to the layers that show them and carries presented pixels to screen outputs.
 * RenderbufferStorageFromDrawable sizes the bound renderbuffer from a layer and records a link of
 * context, renderbuffer and layer; PresentRenderbuffer looks that link up, reads the storage into
 * the layer's image and hands the frame to the outputs of its screen. Storage must therefore be
 * given before a present can succeed, with the same context current. The link list has no lock of
 * its own, while the output table is guarded by a mutex.
 */
#include "Platform/Graphics/EAGLLayer.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#include <GLES3/gl3.h>

#include "Platform/Graphics/GLFunctions.h"
#include "Platform/Host/HostGraphics.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"

namespace host
{
    namespace
    {
        // Which layer each renderbuffer's storage came from, per context.
        struct StorageLink
        {
            GLContext* context;
            // Names are counted per context, so the same number can mean different renderbuffers;
            // a lookup compares both fields.
            uint32_t renderbuffer;
            EAGLLayer* layer;
        };
        std::vector<StorageLink>& Links()
        {
            static std::vector<StorageLink> links;
            return links;
        }

        // Asks through GL(), so under the recording table the answer comes from the recorder and
        // the query adds an entry to its log.
        uint32_t BoundRenderbuffer()
        {
            int32_t name = 0;
            GL().GetIntegerv(GL_RENDERBUFFER_BINDING, &name);
            return (uint32_t)name;
        }

        // The result points into the vector and is good only until the next link is added or
        // erased.
        StorageLink* FindLink(GLContext* context, uint32_t renderbuffer)
        {
            for (StorageLink& link : Links())
                if (link.context == context && link.renderbuffer == renderbuffer)
                    return &link;
            return nullptr;
        }

        struct OutputEntry
        {
            const Screen* screen;
            ScreenOutput* output;
        };
        enum { kMaxScreenOutputs = 4 };
        constinit OutputEntry s_Outputs[kMaxScreenOutputs] = {};
        // Added and removed on the main thread, told on the presenting one.
        constinit Mutex s_OutputsMutex;

        void TellScreenOutputs(const EAGLLayer& layer, const PresentedFrame& frame)
        {
            if (layer.GetScreen() == nullptr)
                return;
            // Held while the outputs draw, so a RemoveScreenOutput on another thread returns only
            // after the frame has been shown.
            Mutex::AutoLock lock(s_OutputsMutex);
            for (const OutputEntry& entry : s_Outputs)
                if (entry.output != nullptr && entry.screen == layer.GetScreen())
                    entry.output->ShowPresented(frame);
        }

        void Unlink(EAGLLayer* layer, StorageLink* link)
        {
            (void)layer;
            std::vector<StorageLink>& links = Links();
            // The index is the pointer's distance from the start, so link must point into the
            // vector as it is now.
            links.erase(links.begin() + (link - links.data()));
        }
    }

    EAGLLayer::~EAGLLayer()
    {
        std::vector<StorageLink>& links = Links();
        // Runs backwards so that an erase shifts only entries already visited.
        for (size_t i = links.size(); i-- > 0;)
            if (links[i].layer == this)
                links.erase(links.begin() + (ptrdiff_t)i);
    }

    void EAGLLayer::SetBounds(double width, double height)
    {
        // The comparison is false for NaN as well, so NaN and negative sizes both become 0.
        m_Width = width > 0.0 ? width : 0.0;
        m_Height = height > 0.0 ? height : 0.0;
    }

    void EAGLLayer::SetDrawableProperties(bool retainedBacking, const char* colorFormat)
    {
        m_Retained = retainedBacking;
        // At most 15 characters are kept; strncpy adds no terminator when it cuts the text, hence
        // the explicit one.
        strncpy(m_ColorFormat, colorFormat != nullptr ? colorFormat : "RGBA8", sizeof(m_ColorFormat) - 1);
        m_ColorFormat[sizeof(m_ColorFormat) - 1] = '\0';
    }

    bool RenderbufferStorageFromDrawable(GLContext* context, uint32_t target, EAGLLayer* layer)
    {
        if (context == nullptr || GetCurrentGLContext() != context || target != GL_RENDERBUFFER)
            return false;
        const uint32_t renderbuffer = BoundRenderbuffer();
        if (renderbuffer == 0)
            return false;
        if (StorageLink* old = FindLink(context, renderbuffer))
        {
            // The previous layer is cleared before the size check below, so a call that fails for
            // want of pixels still leaves the renderbuffer detached.
            EAGLLayer* previous = old->layer;
            if (previous->m_ReadFramebuffer != 0 && !IsRecordingGL())
                GL().DeleteFramebuffers(1, &previous->m_ReadFramebuffer);
            previous->m_ReadFramebuffer = 0;
            previous->m_Renderbuffer = 0;
            previous->m_StorageWidth = previous->m_StorageHeight = 0;
            Unlink(previous, old);
        }
        if (layer == nullptr)
            return true;
        // Points times scale, rounded to the nearest pixel: 100.3 points at scale 2 give 200.6, so
        // 201.
        const int32_t width = (int32_t)lround(layer->m_Width * layer->m_Scale);
        const int32_t height = (int32_t)lround(layer->m_Height * layer->m_Scale);
        if (width <= 0 || height <= 0)
        {
            ErrorString("EAGLLayer: a layer without pixels cannot give storage");
            return false;
        }
        GL().RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        layer->m_Renderbuffer = renderbuffer;
        layer->m_StorageWidth = width;
        layer->m_StorageHeight = height;
        // The layer reads its storage back through a framebuffer of its own (not through the
        // recorder: it is the system's, not the caller's).
        if (!IsRecordingGL())
        {
            // Only the read binding is changed, and it is put back, so the caller's framebuffer
            // bindings stay as they were.
            int32_t previousRead = 0;
            glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
            glGenFramebuffers(1, &layer->m_ReadFramebuffer);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, layer->m_ReadFramebuffer);
            glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, (uint32_t)previousRead);
        }
        Links().push_back({context, renderbuffer, layer});
        return true;
    }

    bool PresentRenderbuffer(GLContext* context, uint32_t target)
    {
        if (context == nullptr || GetCurrentGLContext() != context || target != GL_RENDERBUFFER)
            return false;
        StorageLink* link = FindLink(context, BoundRenderbuffer());
        if (link == nullptr)
            return false;
        EAGLLayer* layer = link->layer;
        // Four bytes per pixel, so 2 by 3 pixels take 24 bytes. The zero fill is what leaves the
        // image black when the read below is skipped.
        layer->m_Image.assign((size_t)layer->m_StorageWidth * (size_t)layer->m_StorageHeight * 4, 0);
        if (!IsRecordingGL() && layer->m_ReadFramebuffer != 0)
        {
            int32_t previousRead = 0;
            glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, layer->m_ReadFramebuffer);
            glReadPixels(0, 0, layer->m_StorageWidth, layer->m_StorageHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                         layer->m_Image.data());
            glBindFramebuffer(GL_READ_FRAMEBUFFER, (uint32_t)previousRead);
        }
        ++layer->m_Presents;
        // The pixels point into the layer's image, which the next present rewrites, so an output
        // has to use or copy them inside ShowPresented.
        const PresentedFrame frame = {context, layer->m_ReadFramebuffer, layer->m_StorageWidth, layer->m_StorageHeight,
                                      layer->m_Image.data()};
        TellScreenOutputs(*layer, frame);
        return true;
    }

    // [SECTION] Screen outputs
    bool AddScreenOutput(const Screen* screen, ScreenOutput* output)
    {
        FAIL_IF_RET(screen == nullptr || output == nullptr, false, "AddScreenOutput: no screen or output");
        Mutex::AutoLock lock(s_OutputsMutex);
        // The screen is not compared, so an output registered for one screen is refused for
        // another until it is removed.
        for (const OutputEntry& entry : s_Outputs)
            FAIL_IF_RET(entry.output == output, false, "AddScreenOutput: the output is there already");
        for (OutputEntry& entry : s_Outputs)
        {
            if (entry.output == nullptr)
            {
                entry = OutputEntry{screen, output};
                return true;
            }
        }
        ErrorString("AddScreenOutput: too many screen outputs");
        return false;
    }

    void RemoveScreenOutput(ScreenOutput* output)
    {
        Mutex::AutoLock lock(s_OutputsMutex);
        // A null output marks a slot as free for AddScreenOutput; an output that is not in the
        // table changes nothing.
        for (OutputEntry& entry : s_Outputs)
            if (entry.output == output)
                entry = OutputEntry{};
    }
}
