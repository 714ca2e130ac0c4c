/*
 * Holds the one GraphicsCaps record, derives rendering-path permission from it, and checks it
 * against the minimum graphics requirements. InitializeGraphicsCaps stores the renderer code that
 * CheckGraphicsRequirements later branches on, and the version and feature fields must be filled
 * in before that check or FinishSetup reads them. The initialized flag and the error text live in
 * statics outside the record, so resetting or destroying the record does not touch the error.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <string.h>

#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/PlatformFacts.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

GraphicsCapsGL* g_GraphicsCapsGL = nullptr;

namespace
{
    constinit RegisteredStatic<GraphicsCaps> s_Caps(kMemGfxDevice, 16, "GraphicsCaps", "GfxDevice");
    RegisteredStaticRegistrar s_CapsRegistrar(s_Caps, kRegisteredStaticCreateAtInitialize, 0);
    constinit bool s_Initialized = false;

    enum { kMaxErrorBytes = 255 };
    constinit char s_Error[kMaxErrorBytes + 1] = {};
    constinit bool s_HasError = false;

    enum { kRenderingPath2MinimumMemoryMB = 450 };

    // The format must take %s, %i, %i in that order: renderer name, major version, minor version.
    // The casts make the variadic arguments match %i.
    core::string VersionMessage(const char* format, const GraphicsCaps& caps)
    {
        return Format(format, caps.rendererString.c_str(), (int)caps.gl.majorVersion, (int)caps.gl.minorVersion);
    }
}

void GraphicsCaps::FinishSetup()
{
    FinishSetup(GetSystemMemorySizeMB());
}

void GraphicsCaps::FinishSetup(int physicalMemoryMB)
{
    // A size of 0 counts as enough memory, so only a nonzero size below the minimum blocks the
    // path: 449 fails, 450 and 0 pass.
    const bool enoughMemory = physicalMemoryMB == 0 || physicalMemoryMB >= kRenderingPath2MinimumMemoryMB;
    allowRenderingPath2 = shaderLevel >= 30 && hasCameraFeature && enoughMemory;
    allowRenderingPath3 = false;
    // Invoked last, so that callbacks see both path flags already set.
    GetEngineCallbacks().graphicsCapsComputed.Invoke();
}

void GraphicsCaps::ClearDescriptionStrings()
{
    // Fresh strings: clear() alone may keep a buffer.
    rendererString = core::string();
    vendorString = core::string();
    versionString = core::string();
    fullVersionString = core::string();
    driverVersionString = core::string();
}

GraphicsCaps& GetGraphicsCaps()
{
    return *s_Caps.Get();
}

GraphicsCaps* GetGraphicsCapsIfExists()
{
    return s_Caps.GetIfExists();
}

void CreateGraphicsCaps()
{
    s_Caps.Get();
}

void DestroyGraphicsCaps()
{
    s_Caps.Destroy();
    s_Initialized = false;
}

void InitializeGraphicsCaps()
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // Without a device the code is 0, and the caps still count as initialized.
    caps.rendererCode = IsGraphicsDeviceCreated() ? GetGraphicsDevice().GetRendererCode() : 0;
    s_Initialized = true;
}

void ReleaseGraphicsCaps()
{
    // Resets the record in place, so references from GetGraphicsCaps stay valid, unlike after
    // DestroyGraphicsCaps. If no record exists, only the flag is cleared.
    if (GraphicsCaps* caps = s_Caps.GetIfExists())
    {
        caps->ClearDescriptionStrings();
        *caps = GraphicsCaps();
    }
    s_Initialized = false;
}

bool IsGraphicsCapsInitialized()
{
    return s_Initialized;
}

// An empty string means the requirements are met; otherwise the result is the message to show. The
// linear rendering test comes first, so its message wins over a version message.
core::string CheckGraphicsRequirements(const GraphicsCaps& caps)
{
    const int renderer = caps.rendererCode;
    if (!caps.hasLinearRendering && renderer != kGfxRendererNone && GetActiveColorSpace() == 1)
        return Format("Your GPU (%s) or driver doesn't support linear rendering", caps.rendererString.c_str());

    // Packs the version into one number for the comparisons below: 3.1 gives 31 and passes "> 30",
    // while 3.0 gives 30 and is refused.
    const int version = caps.gl.majorVersion * 10 + caps.gl.minorVersion;
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x)
    {
        switch (caps.gl.contextLevel)
        {
            case 3:
            case 4:
                if (version > 30)
                    return core::string();
                return VersionMessage("OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports "
                                      "OpenGL %i.%i",
                                      caps);
            case 1:
                if (version > 19)
                    return core::string();
                return VersionMessage("OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports "
                                      "OpenGL %i.%i",
                                      caps);
            case 2:
                // Version 0.0 gets its own message, which leaves out the version numbers.
                if (version == 0)
                    return Format("Your GPU (%s) or driver doesn't support OpenGL ES 3", caps.rendererString.c_str());
                if (version > 29)
                    return core::string();
                return VersionMessage("OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports "
                                      "OpenGL %i.%i",
                                      caps);
            default:
                return core::string();
        }
    }
    if (renderer == kGfxRendererOpenGLCore && version <= 30)
        return VersionMessage("OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i",
                              caps);
    return core::string();
}

void SetGraphicsCapsError(const char* textOrNull)
{
    // The flag keeps an empty message distinct from no error: "" is returned as an empty string,
    // null as null.
    s_HasError = textOrNull != nullptr;
    if (!s_HasError)
    {
        s_Error[0] = '\0';
        return;
    }
    // Longer text is cut: of 300 bytes the first 255 are kept, and the terminator goes into the
    // last byte of the buffer.
    const size_t length = strnlen(textOrNull, kMaxErrorBytes);
    // memmove allows the text to overlap s_Error, as when a caller passes back the pointer from
    // GetGraphicsCapsError.
    memmove(s_Error, textOrNull, length);
    s_Error[length] = '\0';
}

// The pointer refers to the shared buffer, so the next SetGraphicsCapsError changes the text
// behind it.
const char* GetGraphicsCapsError()
{
    return s_HasError ? s_Error : nullptr;
}
