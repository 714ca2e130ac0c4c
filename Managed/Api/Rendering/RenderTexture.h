#pragma once
// [SECTION] MorvaEngine.RenderTexture: an off-screen target a camera renders into (the game's
// screenshots). The constructor creates the native texture and makes every setting the engine
// accepts only before first use: width, height, depth, the device's default format (7) and
// sRGB reading and writing after the project's colour space.

#include "Managed/Api/Rendering/Shader.h"

namespace MorvaEngine
{
    enum class RenderTextureFormat : int32_t { Default = 7 };  // other codes pass through unchanged
    QUORAX_ENUM(RenderTextureFormat, "MorvaEngine", "RenderTextureFormat")

    class RenderTexture final : public Texture
    {
        QUORAX_CLASS(RenderTexture, "MorvaEngine", "RenderTexture", Texture)

    public:
        RenderTexture(int32_t width, int32_t height, int32_t depth);
        static void Internal_CreateRenderTexture(Ref<RenderTexture> rt);

        static int32_t Internal_GetWidth(Ref<RenderTexture> mono);
        static void Internal_SetWidth(Ref<RenderTexture> mono, int32_t width);
        static int32_t Internal_GetHeight(Ref<RenderTexture> mono);
        static void Internal_SetHeight(Ref<RenderTexture> mono, int32_t height);
        static void Internal_SetSRGBReadWrite(Ref<RenderTexture> mono, bool sRGB);

        int32_t get_width() override { return Internal_GetWidth(Ref<RenderTexture>(this)); }
        void set_width(int32_t value) override { Internal_SetWidth(Ref<RenderTexture>(this), value); }
        int32_t get_height() override { return Internal_GetHeight(Ref<RenderTexture>(this)); }
        void set_height(int32_t value) override { Internal_SetHeight(Ref<RenderTexture>(this), value); }
        void set_depth(int32_t value);  // bits of the depth buffer
        void set_format(RenderTextureFormat value);

        // The current render target's texture; null is the screen.
        static Ref<RenderTexture> get_active();
        static void set_active(Ref<RenderTexture> value);
    };
}
