#pragma once
// [SECTION] Engine-facing helpers of the shell: small functions between the shell's
// platform classes and the engine's internals, so that neither depends on the other's
// inside. Readers of the settings the shell needs, the surface hand-overs the shell makes
// before it drops or installs surfaces, the display's screen record, and the conversion of
// texts that cross between them. Main thread.
//
// Index: [SECTION] Settings readers, Surfaces, Texts.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreStringFwd.h"

// [SECTION] Settings readers (the defaults when the settings are not loaded)
bool PlayerSettingUseOSAutorotation();
int32_t PlayerSettingAccelerometerFrequency();
// 0 and 1 (compared unsigned) pause the engine on resign; negative keeps it running.
int32_t PlayerSettingAppInBackgroundBehavior();
bool PlayerSettingDisableDepthAndStencil();
// The current quality level's anti-aliasing when quality settings exist, else the
// default; clamped to 0..4 either way.
int32_t QualityAntiAliasingSamples(int32_t defaultSamples);
bool IsLinearColorSpace();
// The engine's target frame rate for the display link: 30 when it is 0 or less, at most 60.
int32_t DisplayLinkTargetFrameRate();

// [SECTION] Surfaces
// Before the shell drops a surface pair: on OpenGL ES the device finishes its work; then
// every camera rendering into either surface is set back to the back buffer.
void ReleaseSurfaceTargets(void* colorSurface, void* depthSurface);
// Makes the pair the graphics device's back buffer.
void SetBackBufferSurfaces(void* colorSurface, void* depthSurface);

// The description passed with every engine surface the shell creates.
struct RenderBufferDesc
{
    int32_t width;
    int32_t height;
    int32_t depth;    // always 1
    int32_t samples;
    bool backBuffer;  // always true
};
// Wraps GL objects (a texture name or a renderbuffer name) as an engine colour or depth
// surface; a non-null handle is updated in place and answered.
void* CreateRenderSurfaceGLES(void* handle, bool isColor, uint32_t texture, uint32_t renderbuffer, uint32_t format,
                              const RenderBufferDesc& desc);
// Metal: a surface over a texture (its pixel format the texture's), a colour surface that
// also resolves into resolveTexture (null: none), a depth surface over both textures. Each
// keeps strong references to its textures, replacing those it held; a non-null handle is
// updated in place and answered.
void* CreateRenderSurfaceMTL(void* handle, bool isColor, void* texture, const RenderBufferDesc& desc);
void* CreateColorSurfaceMTL(void* handle, void* texture, void* resolveTexture, const RenderBufferDesc& desc);
void* CreateDepthSurfaceMTL(void* handle, void* depthTexture, void* stencilTexture, const RenderBufferDesc& desc);
// A surface without GPU storage, of the current rendering interface's back end (the
// placeholder depth of an OpenGL ES surface without depth; Metal's frame-by-frame handles).
void* CreateStoragelessSurface(void* handle, bool isColor, const RenderBufferDesc& desc);
// Frees the surface's storage on the real device and destroys it.
void DestroyRenderSurface(void* handle);
// The back end's copy of a rendered target onto the screen's surfaces.
void BlitTargetToSystemSurface(void* source, void* color, void* depth);
bool IsScreenshotRequested();
void CaptureRequestedScreenshot();

// What the engine keeps of a display's back buffer: its size and inverse size (the inverse
// height is negative on Metal, whose images run top-down).
struct DisplayScreenRecord
{
    int32_t width;
    int32_t height;
    float inverseWidth;
    float inverseHeight;
    void* backBuffer;
};
enum { kMaxDisplayScreenRecords = 8 };
// display outside 0..7 is refused with an error; sizes of 0 or less store 0 inverses.
void SetDisplayBackBuffer(int32_t display, int32_t api, void* surface, int32_t width, int32_t height);
// Null outside 0..7.
const DisplayScreenRecord* GetDisplayScreenRecord(int32_t display);

// [SECTION] Texts
// The shell's texts are UTF-8: a copy of valid UTF-8, the empty string for null or
// invalid text.
core::string EngineStringFromNSString(const char* text);
core::string NSStringFromEngineString(const core::string& text);
