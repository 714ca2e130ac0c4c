/*
 * Gives managed code an off-screen render target by forwarding its calls to engine functions named
 * by their full managed signatures. The constructor makes the native texture before any setter
 * runs, because the setters act on that native object. Width and height go through the virtual
 * accessors inherited from Texture and end in the static Internal_ functions here, while depth and
 * format call the engine directly. The active target is engine state shared by all textures, so no
 * copy of it is kept here.
 */
#include "Managed/Api/Rendering/RenderTexture.h"

#include "Managed/Api/Settings/QualitySettings.h"

namespace MorvaEngine
{
    using Q = QuoraxObject*;

    RenderTexture::RenderTexture(int32_t width, int32_t height, int32_t depth)
    {
        // All of these are refused once the texture has been created on the device, so they
        // are made here, before first use.
        Internal_CreateRenderTexture(Ref<RenderTexture>(this));
        // The size setters resolve to this class's overrides even inside the constructor, so the
        // values reach the engine; the base versions in Texture throw instead.
        set_width(width);
        set_height(height);
        set_depth(depth);
        set_format(RenderTextureFormat::Default);
        // The flag is true only when the active colour space is exactly 1; any other value passes
        // false.
        Internal_SetSRGBReadWrite(Ref<RenderTexture>(this), QualitySettings::get_activeColorSpace() == 1);
    }

    void RenderTexture::Internal_CreateRenderTexture(Ref<RenderTexture> rt)
    {
        QUORAX_ICALL("MorvaEngine.RenderTexture::Internal_CreateRenderTexture(MorvaEngine.RenderTexture)", void (*)(Q))(rt.GetObject());
    }

    // A static managed method, so the texture travels as an ordinary argument; get_width passes
    // the object itself.
    int32_t RenderTexture::Internal_GetWidth(Ref<RenderTexture> mono)
    {
        return QUORAX_ICALL("MorvaEngine.RenderTexture::Internal_GetWidth(MorvaEngine.RenderTexture)", int32_t (*)(Q))(mono.GetObject());
    }

    void RenderTexture::Internal_SetWidth(Ref<RenderTexture> mono, int32_t width)
    {
        QUORAX_ICALL("MorvaEngine.RenderTexture::Internal_SetWidth(MorvaEngine.RenderTexture,System.Int32)", void (*)(Q, int32_t))(
            mono.GetObject(), width);
    }

    int32_t RenderTexture::Internal_GetHeight(Ref<RenderTexture> mono)
    {
        return QUORAX_ICALL("MorvaEngine.RenderTexture::Internal_GetHeight(MorvaEngine.RenderTexture)", int32_t (*)(Q))(mono.GetObject());
    }

    void RenderTexture::Internal_SetHeight(Ref<RenderTexture> mono, int32_t height)
    {
        QUORAX_ICALL("MorvaEngine.RenderTexture::Internal_SetHeight(MorvaEngine.RenderTexture,System.Int32)", void (*)(Q, int32_t))(
            mono.GetObject(), height);
    }

    void RenderTexture::Internal_SetSRGBReadWrite(Ref<RenderTexture> mono, bool sRGB)
    {
        QUORAX_ICALL("MorvaEngine.RenderTexture::Internal_SetSRGBReadWrite(MorvaEngine.RenderTexture,System.Boolean)", void (*)(Q, bool))(
            mono.GetObject(), sRGB);
    }

    void RenderTexture::set_depth(int32_t value)
    {
        QUORAX_ICALL("MorvaEngine.RenderTexture::set_depth(System.Int32)", void (*)(Q, int32_t))(this, value);
    }

    void RenderTexture::set_format(RenderTextureFormat value)
    {
        QUORAX_ICALL("MorvaEngine.RenderTexture::set_format(MorvaEngine.RenderTextureFormat)", void (*)(Q, RenderTextureFormat))(this, value);
    }

    // No object is passed, as the target belongs to the engine as a whole; the raw result is
    // wrapped again as a typed reference.
    Ref<RenderTexture> RenderTexture::get_active()
    {
        return Ref<RenderTexture>::FromObject(QUORAX_ICALL("MorvaEngine.RenderTexture::get_active()", Q (*)())());
    }

    void RenderTexture::set_active(Ref<RenderTexture> value)
    {
        QUORAX_ICALL("MorvaEngine.RenderTexture::set_active(MorvaEngine.RenderTexture)", void (*)(Q))(value.GetObject());
    }
}

// The Internal_ functions are public in C++ but registered as private. Depth and format have
// setters only, so managed code cannot read them back here.
QUORAX_REGISTER(MorvaEngine::RenderTexture, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR(int32_t, int32_t, int32_t);
    QUORAX_METHOD(Internal_CreateRenderTexture, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_GetWidth, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_SetWidth, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_GetHeight, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_SetHeight, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_SetSRGBReadWrite, QUORAX_PRIVATE);
    QUORAX_METHOD(get_width);
    QUORAX_METHOD(set_width);
    QUORAX_METHOD(get_height);
    QUORAX_METHOD(set_height);
    QUORAX_METHOD(set_depth);
    QUORAX_METHOD(set_format);
    QUORAX_METHOD(get_active);
    QUORAX_METHOD(set_active);
}
