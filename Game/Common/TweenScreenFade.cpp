// The screen fade overlay: creating, re-layering, re-texturing and destroying the one
// full-screen GUI texture that the screen fades drive, and its default solid picture.
#include "Game/Common/Tween.h"
#include "Managed/Api/Core/Screen.h"
#include "Managed/Api/Rendering/GUIElements.h"
#include "Managed/Api/Rendering/Texture.h"

namespace game
{
    using MorvaEngine::Color;
    using MorvaEngine::Vector3;

    namespace
    {
        constexpr float kFadeCentre = 0.5f;  // the screen's centre in normalised screen units
        constexpr float kFadeGrey = 0.5f;    // its tint; alpha 0 keeps it invisible until faded
    }

    Tween::ObjectRef Tween::ScreenFadeAdd(Ref<MorvaEngine::Texture> texture, int32_t depth)
    {
        TypeInit<Tween>();
        if (MorvaEngine::Object::op_Implicit(fadeObject))
            return nullptr;
        fadeObject = New<MorvaEngine::GameObject>(StringRef(QuoraxStringNew(kFadeObjectName)));
        fadeObject->get_transform()->set_position(Vector3(kFadeCentre, kFadeCentre, (float)depth));
        Ref<MorvaEngine::GUITexture> overlay = fadeObject->AddComponent<MorvaEngine::GUITexture>();
        overlay->set_texture(texture);
        overlay->set_color(Color(kFadeGrey, kFadeGrey, kFadeGrey, 0.0f));
        return fadeObject;
    }

    Tween::ObjectRef Tween::ScreenFadeAdd(Ref<MorvaEngine::Texture> texture) { return ScreenFadeAdd(texture, Defaults::screenFadeDepth); }

    Tween::ObjectRef Tween::ScreenFadeAdd()
    {
        TypeInit<Tween>();
        // The screen-sized picture only for an overlay that will be made.
        if (MorvaEngine::Object::op_Implicit(fadeObject))
            return nullptr;
        return ScreenFadeAdd(SolidScreenTexture(Color::get_black()), Defaults::screenFadeDepth);
    }

    void Tween::ScreenFadeDepth(int32_t depth)
    {
        TypeInit<Tween>();
        if (!MorvaEngine::Object::op_Implicit(fadeObject))
            return;
        Ref<MorvaEngine::Transform> transform = fadeObject->get_transform();
        const Vector3 position = transform->get_position();
        transform->set_position(Vector3(position.x, position.y, (float)depth));
    }

    void Tween::ScreenFadeSwap(Ref<MorvaEngine::Texture> texture)
    {
        TypeInit<Tween>();
        if (MorvaEngine::Object::op_Implicit(fadeObject))
            fadeObject->GetComponent<MorvaEngine::GUITexture>()->set_texture(texture);
    }

    void Tween::ScreenFadeDestroy()
    {
        TypeInit<Tween>();
        if (MorvaEngine::Object::op_Implicit(fadeObject))
            MorvaEngine::Object::Destroy(fadeObject);
    }

    Ref<MorvaEngine::Texture2D> Tween::SolidScreenTexture(Color color)
    {
        Ref<MorvaEngine::Texture2D> texture = New<MorvaEngine::Texture2D>(MorvaEngine::Screen::get_width(), MorvaEngine::Screen::get_height(),
                                                                         static_cast<MorvaEngine::TextureFormat>(kSolidTextureFormat), false);
        // The screen's size read again, as the texture's was.
        const int32_t count = MorvaEngine::Screen::get_width() * MorvaEngine::Screen::get_height();
        Ref<Array<Color>> pixels = Array<Color>::New(count);
        for (int32_t i = 0; i < count; ++i)
            pixels->at(i) = color;
        texture->SetPixels(pixels);
        texture->Apply();
        return texture;
    }
}
