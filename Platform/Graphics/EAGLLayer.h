#pragma once
// [SECTION] The layer a view's OpenGL ES content is shown in. A context gives the bound
// renderbuffer storage "from the layer": a colour renderbuffer of the layer's size in
// pixels (bounds times contents scale). Presenting that renderbuffer reads it back into
// the layer's presented image, which tests inspect. Through the recording GL table nothing
// is read (the image stays black) but presents are counted all the same.
// A layer shown on a screen also hands each present to that screen's outputs (a desktop
// window, the picture writer), which is how what the client shows leaves the process.
// Render thread or main thread, one at a time.
//
// Index: [SECTION] Layer, Storage and present, Screen outputs.

#include <stdint.h>

#include <vector>

namespace host
{
    class GLContext;
    class Screen;

    // [SECTION] Layer
    class EAGLLayer
    {
    public:
        EAGLLayer() = default;
        EAGLLayer(const EAGLLayer&) = delete;
        EAGLLayer& operator=(const EAGLLayer&) = delete;
        // Forgets the storage link (the renderbuffer itself is its owner's to delete).
        ~EAGLLayer();
        // In points.
        void SetBounds(double width, double height);
        double GetWidth() const { return m_Width; }
        double GetHeight() const { return m_Height; }
        void SetContentsScale(double scale) { m_Scale = scale > 0.0 ? scale : 1.0; }
        double GetContentsScale() const { return m_Scale; }
        // The screen the layer's view is shown on (null: none; presents go nowhere else).
        void SetScreen(const Screen* screen) { m_Screen = screen; }
        const Screen* GetScreen() const { return m_Screen; }
        void SetOpaque(bool opaque) { m_Opaque = opaque; }
        bool IsOpaque() const { return m_Opaque; }
        // The drawable properties: retained backing and the colour format ("RGBA8").
        void SetDrawableProperties(bool retainedBacking, const char* colorFormat);
        bool RetainedBacking() const { return m_Retained; }
        const char* ColorFormat() const { return m_ColorFormat; }

        // The renderbuffer that holds this layer's storage; 0 when none.
        uint32_t StorageRenderbuffer() const { return m_Renderbuffer; }
        int32_t StorageWidth() const { return m_StorageWidth; }
        int32_t StorageHeight() const { return m_StorageHeight; }

        // What the last present showed: RGBA rows bottom-up, StorageWidth × StorageHeight.
        const std::vector<uint8_t>& PresentedImage() const { return m_Image; }
        int PresentCount() const { return m_Presents; }

    private:
        friend bool RenderbufferStorageFromDrawable(GLContext*, uint32_t, EAGLLayer*);
        friend bool PresentRenderbuffer(GLContext*, uint32_t);
        double m_Width = 0.0;
        double m_Height = 0.0;
        double m_Scale = 1.0;
        const Screen* m_Screen = nullptr;
        bool m_Opaque = false;
        bool m_Retained = false;
        char m_ColorFormat[16] = "RGBA8";
        uint32_t m_Renderbuffer = 0;
        uint32_t m_ReadFramebuffer = 0;  // the layer's own, to read its storage back
        int32_t m_StorageWidth = 0;
        int32_t m_StorageHeight = 0;
        std::vector<uint8_t> m_Image;
        int m_Presents = 0;
    };

    // [SECTION] Storage and present
    // The context gives the renderbuffer bound at `target` (GL_RENDERBUFFER) storage from the
    // layer; a null layer detaches the storage the bound renderbuffer had from its layer.
    // False when the context is null or not current, or the layer has no pixels.
    bool RenderbufferStorageFromDrawable(GLContext* context, uint32_t target, EAGLLayer* layer);
    // Shows the bound renderbuffer in the layer its storage came from, then on the outputs
    // of the layer's screen. False when it has none.
    bool PresentRenderbuffer(GLContext* context, uint32_t target);

    // [SECTION] Screen outputs
    // One present as an output sees it, on the presenting thread with the presenting context
    // current: the framebuffer that reads the layer's storage, and the pixels read back
    // (RGBA rows bottom-up, width × height; black through the recording GL table).
    struct PresentedFrame
    {
        GLContext* context;
        uint32_t readFramebuffer;
        int32_t width;
        int32_t height;
        const uint8_t* pixels;
    };

    class ScreenOutput
    {
    public:
        virtual ~ScreenOutput() = default;
        // Must leave the context current and its framebuffer bindings as it found them.
        virtual void ShowPresented(const PresentedFrame& frame) = 0;
    };

    // Outputs are told in the order they were added; at most 4 over all screens. An output
    // is added before the presents it should see and removed before it goes away; removal
    // waits for a present that is telling it. False (logged) when full or added already.
    bool AddScreenOutput(const Screen* screen, ScreenOutput* output);
    void RemoveScreenOutput(ScreenOutput* output);
}
