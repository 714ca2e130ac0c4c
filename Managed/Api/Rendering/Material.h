#pragma once
// [SECTION] MorvaEngine.Material: a shader and its property sheet. Properties are addressed by
// the ID of their name (Shader.PropertyToID); every member taking a name converts it and calls
// the form taking the ID. color and texture are the main colour "_Color" and main texture
// "_MainTex". An absent property reads as zero or null.

#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Rendering/Shader.h"

namespace MorvaEngine
{
    namespace Rendering
    {
        // What a pixel that passes the stencil test does to the stencil buffer.
        enum class StencilOp : int32_t
        {
            Keep = 0, Zero = 1, Replace = 2, IncrementSaturate = 3, DecrementSaturate = 4, Invert = 5, IncrementWrap = 6,
            DecrementWrap = 7
        };
        QUORAX_ENUM(StencilOp, "MorvaEngine.Rendering", "StencilOp")
        enum class CompareFunction : int32_t
        {
            Disabled = 0, Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6, GreaterEqual = 7, Always = 8
        };
        QUORAX_ENUM(CompareFunction, "MorvaEngine.Rendering", "CompareFunction")
        // The colour channels a pass writes, one bit each.
        enum class ColorWriteMask : int32_t { Alpha = 1, Blue = 2, Green = 4, Red = 8, All = 15 };
        QUORAX_ENUM(ColorWriteMask, "MorvaEngine.Rendering", "ColorWriteMask")
    }

    class Material : public Object
    {
        QUORAX_CLASS(Material, "MorvaEngine", "Material", Object)

    public:
        explicit Material(Ref<Shader> shader);   // a new engine material for the shader
        explicit Material(Ref<Material> source); // a copy of the source
        static void Internal_CreateWithShader(Ref<Material> self, Ref<Shader> shader);
        static void Internal_CreateWithMaterial(Ref<Material> self, Ref<Material> source);

        Ref<Shader> get_shader();  // the error shader when there is none
        Color get_color();
        void set_color(Color value);
        Ref<Texture> get_texture();
        void set_texture(Ref<Texture> value);

        void SetFloat(Ref<System::String> propertyName, float value);
        void SetFloat(int32_t nameID, float value);
        void SetInt(Ref<System::String> propertyName, int32_t value);
        void SetInt(int32_t nameID, int32_t value);  // stored as a float
        void SetColor(Ref<System::String> propertyName, Color value);
        void SetColor(int32_t nameID, Color value);
        void SetTexture(Ref<System::String> propertyName, Ref<Texture> value);
        void SetTexture(int32_t nameID, Ref<Texture> value);  // null clears
        float GetFloat(Ref<System::String> propertyName);
        float GetFloat(int32_t nameID);
        Color GetColor(Ref<System::String> propertyName);
        Color GetColor(int32_t nameID);
        Ref<Texture> GetTexture(Ref<System::String> propertyName);
        Ref<Texture> GetTexture(int32_t nameID);
        bool HasProperty(Ref<System::String> propertyName);
        bool HasProperty(int32_t nameID);
        void set_renderQueue(int32_t value);
        void EnableKeyword(Ref<System::String> keyword);
        void DisableKeyword(Ref<System::String> keyword);

        void SetFloatImpl(int32_t nameID, float value);
        void SetIntImpl(int32_t nameID, int32_t value);
        static void INTERNAL_CALL_SetColorImpl(Ref<Material> self, int32_t nameID, Color& color);
        void SetTextureImpl(int32_t nameID, Ref<Texture> value);
        float GetFloatImpl(int32_t nameID);
        static void INTERNAL_CALL_GetColorImpl(Ref<Material> self, int32_t nameID, Color& value);
        Ref<Texture> GetTextureImpl(int32_t nameID);
    };
}
