/*
 * Gives the iOS shell plain functions over the engine: player and quality settings, render
 * surfaces, per-display screen records and checked text. Surfaces cross this boundary as void
 * pointers and are cast back to RenderSurfaceBase without a check, so callers must pass only what
 * the create functions returned. Where a call serves both graphics back ends, it asks for the
 * current rendering API each time and goes to the Metal or the GLES function. The setting readers
 * give a fallback when the engine's settings object does not exist. The only state kept here is
 * the table of display records, written by SetDisplayBackBuffer and read through
 * GetDisplayScreenRecord.
 */
#include "Classes/ShellEngine/ShellEngineHelpers.h"

#include <string.h>

#include "Classes/ShellEngine/GlesContextHooks.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Player/Screenshot.h"
#include "Runtime/Renderers/QualitySettings.h"

namespace
{
    enum { kMetalApi = 4, kMaxAntiAliasingSamples = 4 };

    // Zeroed at compile time, so a display never set reads as size 0 with a null back buffer, even
    // during static initialisation.
    constinit DisplayScreenRecord s_ScreenRecords[kMaxDisplayScreenRecords] = {};

    int32_t Clamp(int32_t value, int32_t low, int32_t high)
    {
        return value < low ? low : (value > high ? high : value);
    }

    // Decodes each sequence and checks the value as well as the bit pattern. E2 82 AC starts with
    // code 2, becomes 0x82 and then 0x20AC, which is above the three-byte minimum of 0x800 and
    // passes. C0 80 has the right pattern but decodes to 0, below 0x80, and is refused. Empty text
    // is valid.
    bool IsValidUtf8(const char* text, size_t length)
    {
        const unsigned char* p = (const unsigned char*)text;
        const unsigned char* end = p + length;
        while (p < end)
        {
            const unsigned char c = *p++;
            int continuation;
            uint32_t minimum;
            uint32_t code;
            if (c < 0x80)
                continue;
            else if ((c & 0xe0) == 0xc0) { continuation = 1; minimum = 0x80; code = c & 0x1f; }
            else if ((c & 0xf0) == 0xe0) { continuation = 2; minimum = 0x800; code = c & 0x0f; }
            else if ((c & 0xf8) == 0xf0) { continuation = 3; minimum = 0x10000; code = c & 0x07; }
            else return false;
            // A sequence cut off by the end of the text is refused before its missing bytes would
            // be read.
            if (end - p < continuation)
                return false;
            for (int i = 0; i < continuation; ++i)
            {
                if ((p[i] & 0xc0) != 0x80)
                    return false;
                code = (code << 6) | (p[i] & 0x3f);
            }
            p += continuation;
            // Overlong forms, surrogates and values past the last code point are not UTF-8.
            if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return false;
        }
        return true;
    }
}

// [SECTION] Settings readers
bool PlayerSettingUseOSAutorotation()
{
    // Like the other readers below, this can be called before the player settings are loaded; a
    // flag then reads as false and a number as 0.
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings != nullptr && settings->useOSAutorotation;
}

int32_t PlayerSettingAccelerometerFrequency()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings != nullptr ? settings->accelerometerFrequency : 0;
}

int32_t PlayerSettingAppInBackgroundBehavior()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings != nullptr ? settings->iosAppInBackgroundBehavior : 0;
}

bool PlayerSettingDisableDepthAndStencil()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings != nullptr && settings->disableDepthAndStencilBuffers;
}

// The current quality level, when there is one, replaces defaultSamples entirely. Either value is
// clamped, so 8 becomes 4 and -1 becomes 0.
int32_t QualityAntiAliasingSamples(int32_t defaultSamples)
{
    int32_t samples = defaultSamples;
    if (const QualitySettings* quality = GetQualitySettingsPtr())
        samples = quality->GetCurrent().antiAliasing;
    return Clamp(samples, 0, kMaxAntiAliasingSamples);
}

bool IsLinearColorSpace()
{
    return GetActiveColorSpace() == 1;
}

// A target of zero or less means that none is set and gives 30; higher targets are capped at 60.
// So -1 gives 30, 45 stays 45 and 120 gives 60.
int32_t DisplayLinkTargetFrameRate()
{
    const int32_t rate = GetTargetFrameRate();
    if (rate <= 0)
        return 30;
    return rate > 60 ? 60 : rate;
}

// [SECTION] Surfaces
void ReleaseSurfaceTargets(void* colorSurface, void* depthSurface)
{
    const int32_t api = CurrentRenderingApi();
    // The check for a device comes first because this may run before one is created. Finish comes
    // before the cameras are reset, so work already submitted is done with the surfaces.
    if (IsGraphicsDeviceCreated() && (api == 2 || api == 3))
        GetGraphicsDevice().Finish();
    // Cameras still rendering into either surface are reset, so none keeps a target that is being
    // released.
    GetRenderManager().ResetCamerasRenderingInto(colorSurface, depthSurface);
}

void SetBackBufferSurfaces(void* colorSurface, void* depthSurface)
{
    FAIL_IF_RET(!IsGraphicsDeviceCreated(), , "SetBackBufferSurfaces: no graphics device");
    GetGraphicsDevice().SetBackBufferSurfaces(static_cast<RenderSurfaceBase*>(colorSurface), static_cast<RenderSurfaceBase*>(depthSurface));
}

void SetDisplayBackBuffer(int32_t display, int32_t api, void* surface, int32_t width, int32_t height)
{
    FAIL_IF_RET(display < 0 || display >= kMaxDisplayScreenRecords, , "SetDisplayBackBuffer: no such display");
    DisplayScreenRecord& record = s_ScreenRecords[display];
    record.width = width;
    record.height = height;
    // A zero or negative size gives an inverse of 0 instead of a division by zero.
    record.inverseWidth = width > 0 ? 1.0f / (float)width : 0.0f;
    const float inverseHeight = height > 0 ? 1.0f / (float)height : 0.0f;
    // Metal gets the inverse height with its sign turned: for 200 by 100 the record holds 0.005
    // and -0.01 under Metal, 0.005 and 0.01 otherwise. Readers must expect the negative value.
    record.inverseHeight = api == kMetalApi ? -inverseHeight : inverseHeight;
    // Only the pointer is stored; the record does not release the surface, so it must be set again
    // when the surface is replaced.
    record.backBuffer = surface;
}

const DisplayScreenRecord* GetDisplayScreenRecord(int32_t display)
{
    // Null for a display out of range. Otherwise the pointer is into the static table: it stays
    // valid, and its contents change with the next SetDisplayBackBuffer for that display.
    if (display < 0 || display >= kMaxDisplayScreenRecords)
        return nullptr;
    return &s_ScreenRecords[display];
}

// [SECTION] Texts
core::string EngineStringFromNSString(const char* text)
{
    // Null and malformed text both come back as an empty string, so a caller cannot tell them from
    // text that was empty.
    if (text == nullptr)
        return core::string();
    const size_t length = strlen(text);
    if (!IsValidUtf8(text, length))
        return core::string();
    return core::string(text, length);
}

core::string NSStringFromEngineString(const core::string& text)
{
    // An engine string carries its length and may hold a zero byte, which a C string would end at.
    // Such text is refused whole: "ab", a zero and "cd" give an empty string, not "ab".
    if (!IsValidUtf8(text.data(), text.size()) || memchr(text.data(), 0, text.size()) != nullptr)
        return core::string();
    return core::string(text.data(), text.size());
}

// [SECTION] Surfaces over the shell's GL objects
void* CreateRenderSurfaceGLES(void* handle, bool isColor, uint32_t texture, uint32_t renderbuffer, uint32_t format,
                              const RenderBufferDesc& desc)
{
    // The surface returned is the one to use from here on; it is also the one registered under the
    // texture id. A surface over a renderbuffer has texture 0 and skips the registration.
    RenderSurfaceBase* surface = GLESCreateRenderSurface(static_cast<RenderSurfaceBase*>(handle), isColor, 2, texture,
                                                         renderbuffer, format, desc.width, desc.height, desc.samples);
    // The engine samples a texture by its texture id (the blit to the screen does).
    if (texture != 0)
        GLESRegisterNativeTexture(surface, texture);
    return surface;
}

namespace
{
    bool MetalInUse()
    {
        return CurrentRenderingApi() == kMetalApi;
    }
}

void* CreateRenderSurfaceMTL(void* handle, bool isColor, void* texture, const RenderBufferDesc& desc)
{
    // No resolve texture here; CreateColorSurfaceMTL is the one that passes it.
    return MetalCreateRenderSurface(static_cast<RenderSurfaceBase*>(handle), isColor, static_cast<mtl::Texture*>(texture),
                                    nullptr, desc.width, desc.height, desc.samples);
}

void* CreateColorSurfaceMTL(void* handle, void* texture, void* resolveTexture, const RenderBufferDesc& desc)
{
    return MetalCreateRenderSurface(static_cast<RenderSurfaceBase*>(handle), true, static_cast<mtl::Texture*>(texture),
                                    static_cast<mtl::Texture*>(resolveTexture), desc.width, desc.height, desc.samples);
}

void* CreateDepthSurfaceMTL(void* handle, void* depthTexture, void* stencilTexture, const RenderBufferDesc& desc)
{
    // The second texture argument depends on the kind of surface: a colour surface passes its
    // resolve texture there, a depth surface its stencil texture.
    return MetalCreateRenderSurface(static_cast<RenderSurfaceBase*>(handle), false,
                                    static_cast<mtl::Texture*>(depthTexture), static_cast<mtl::Texture*>(stencilTexture),
                                    desc.width, desc.height, desc.samples);
}

void* CreateStoragelessSurface(void* handle, bool isColor, const RenderBufferDesc& desc)
{
    if (MetalInUse())
        return MetalCreateStoragelessSurface(static_cast<RenderSurfaceBase*>(handle), isColor, desc.width, desc.height,
                                             desc.samples);
    return GLESCreateStoragelessSurface(static_cast<RenderSurfaceBase*>(handle), isColor, desc.width, desc.height,
                                        desc.samples);
}

void DestroyRenderSurface(void* handle)
{
    // The back end is chosen by the API in use now, not by anything stored in the surface, so a
    // surface must be destroyed under the same API it was created with.
    if (MetalInUse())
        MetalDestroyRenderSurface(static_cast<RenderSurfaceBase*>(handle));
    else
        GLESDestroyRenderSurface(static_cast<RenderSurfaceBase*>(handle));
}

void BlitTargetToSystemSurface(void* source, void* color, void* depth)
{
    if (MetalInUse())
    {
        MetalBlitToBackBuffer(static_cast<RenderSurfaceBase*>(source), static_cast<RenderSurfaceBase*>(color),
                              static_cast<RenderSurfaceBase*>(depth));
        return;
    }
    // Unlike the Metal path, the GLES blit draws with a shader program, which is fetched at each
    // call.
    GLESBlitToBackBuffer(static_cast<RenderSurfaceBase*>(source), static_cast<RenderSurfaceBase*>(color),
                         static_cast<RenderSurfaceBase*>(depth), GetBackBufferBlitProgram());
}

// IsScreenshotRequested is the player's own (Screenshot.h).
void CaptureRequestedScreenshot()
{
    CaptureScreenshotIfRequested();
}
