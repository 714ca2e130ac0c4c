#pragma once
// [SECTION] The rendering surface record of one screen and its OpenGL ES steps. The shell
// owns the platform objects (layer, context, framebuffers, renderbuffers, textures, the
// texture cache's objects) and hands the engine opaque render-surface handles over them.
// Steps come in create/destroy pairs, run in the order system, target, depth, engine
// buffers on creation; each create step first runs its destroy step, so any may repeat.
// Every GL call goes through host::GL(); every step runs in a scope of the surface's own
// context. The thread that drives the graphics device; creation and teardown are
// serialised by the display manager.
//
// Index: [SECTION] Records, Process flags, Context helpers, Texture cache helpers, Surface steps.

#include <stdint.h>

namespace host
{
    class EAGLLayer;
    class GLContext;
    struct TextureCache;
    struct TextureCacheTexture;
    struct PixelBuffer;
}
namespace mtl
{
    class CommandQueue;
    class Device;
    class Drawable;
    class MetalLayer;
    class Texture;
}

// [SECTION] Records
// The part common to both rendering interfaces; zero-filled at creation (0 or null: not made).
struct MorvaDisplaySurfaceBase
{
    void* engineColorBuffer;
    void* engineDepthBuffer;
    void* systemColorBuffer;  // only while a target or multisample framebuffer exists
    void* systemDepthBuffer;
    host::TextureCache* cvTextureCache;
    host::TextureCacheTexture* cvTextureCacheTexture;
    host::PixelBuffer* cvImageBuffer;
    uint32_t targetWidth, targetHeight;  // the size the engine renders at
    uint32_t systemWidth, systemHeight;  // the screen's own buffers
    int32_t sampleCount;                 // 0 or 1: none
    int32_t useCVTextureCache;
    int32_t srgb;                        // Metal only
    int32_t disableDepthAndStencil;      // OpenGL ES only
    int32_t screenshotEnabled;
    int32_t api;
};

struct MorvaDisplaySurfaceGLES : MorvaDisplaySurfaceBase
{
    host::EAGLLayer* layer;
    host::GLContext* context;
    uint32_t systemFramebuffer;
    uint32_t systemColorRenderbuffer;
    uint32_t targetFramebuffer;
    uint32_t targetColorRT;  // a texture name
    uint32_t msaaFramebuffer;
    uint32_t msaaColorRenderbuffer;
    void* resolveColorBuffer;
    uint32_t depthRenderbuffer;
    uint32_t colorFormat;
    uint32_t depthFormat;
};

// The Metal form (its steps: MetalSurfaces.h). Every object reference is owned.
struct MorvaDisplaySurfaceMTL : MorvaDisplaySurfaceBase
{
    mtl::MetalLayer* layer;
    mtl::Device* device;
    mtl::CommandQueue* commandQueue;
    mtl::Drawable* drawable;             // the current frame's
    mtl::Texture* systemColorTexture;    // its texture
    mtl::Texture* targetColorRT;
    mtl::Texture* targetAAColorRT;
    mtl::Texture* depthTexture;
    mtl::Texture* stencilTexture;
    uint32_t colorFormat;
    uint32_t depthFormat;                // never set
};

// The interface chosen at launch (the current controller's; 0 without one).
int32_t SelectedRenderingAPI();

// [SECTION] Process flags, set by InitRenderingGLES when the engine reports graphics ready.
struct GlesSurfaceSupport
{
    bool supportsDiscard;
    bool supportsMSAA;
    bool supportsPackedDepthStencil;
};
const GlesSurfaceSupport& GetGlesSurfaceSupport();
// Tests: other flags than the context reports.
void SetGlesSurfaceSupport(const GlesSurfaceSupport& support);

// The selected API must be OpenGL ES 2 or 3, else the process stops.
void InitRenderingGLES();
// The same for a given interface (what InitRenderingGLES passes the selected one to).
void InitRenderingGLESForAPI(int32_t api);

// [SECTION] Context helpers
// A new context with the given one's API and share group (null: API 0, which fails).
host::GLContext* CreateSharedContextGLES(host::GLContext* context);
void SetCurrentContextGLES(host::GLContext* context);
host::GLContext* GetCurrentContextGLES();

// Makes a context current for its lifetime and tells the engine; restores the previous one.
class EAGLContextScope
{
public:
    explicit EAGLContextScope(host::GLContext* context);
    // A Metal surface switches nothing.
    explicit EAGLContextScope(const MorvaDisplaySurfaceBase* surface);
    ~EAGLContextScope();
    EAGLContextScope(const EAGLContextScope&) = delete;
    EAGLContextScope& operator=(const EAGLContextScope&) = delete;

private:
    void Enter(host::GLContext* context);
    host::GLContext* m_Previous = nullptr;
    host::GLContext* m_Made = nullptr;
};

// [SECTION] Texture cache helpers (OpenGL ES; the Metal forms are the Metal back end's)
// On the main display's context; null on failure (printed with the status).
host::TextureCache* CreateCVTextureCache();
void FlushCVTextureCache(host::TextureCache* cache);
host::TextureCacheTexture* CreateTextureFromCVTextureCache(host::TextureCache* cache, host::PixelBuffer* image,
                                                           int32_t width, int32_t height);
// Stops the process when the selected API is Metal.
uint32_t GetGLTextureFromCVTextureCache(host::TextureCacheTexture* texture);
host::PixelBuffer* CreatePixelBufferForCVTextureCache(int32_t width, int32_t height);
host::TextureCacheTexture* CreateTargetFromCVTextureCache(host::TextureCache* cache, int32_t width, int32_t height,
                                                          host::PixelBuffer** outPixelBuffer);

// [SECTION] Surface steps
void CreateSystemSurfaceGLES(MorvaDisplaySurfaceGLES* surface);
void DestroySystemSurfaceGLES(MorvaDisplaySurfaceGLES* surface);
void CreateTargetSurfaceGLES(MorvaDisplaySurfaceGLES* surface);
void DestroyTargetSurfaceGLES(MorvaDisplaySurfaceGLES* surface);
void CreateDepthBufferGLES(MorvaDisplaySurfaceGLES* surface);
void DestroyDepthBufferGLES(MorvaDisplaySurfaceGLES* surface);
void CreateEngineBuffersGLES(MorvaDisplaySurfaceGLES* surface);
void DestroyEngineBuffersGLES(MorvaDisplaySurfaceGLES* surface);
inline void StartFrameRenderingGLES(MorvaDisplaySurfaceGLES*) {}
inline void EndFrameRenderingGLES(MorvaDisplaySurfaceGLES*) {}
// Resolve, screenshot, blit to the screen, discard; creates no GL object.
void PreparePresentGLES(MorvaDisplaySurfaceGLES* surface);
void PresentSurfaceGLES(MorvaDisplaySurfaceGLES* surface);
