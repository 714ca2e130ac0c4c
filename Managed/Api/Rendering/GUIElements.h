#pragma once
// [SECTION] The legacy screen-space GUI elements: MorvaEngine.GUIElement, its text element
// MorvaEngine.GUIText and its texture element MorvaEngine.GUITexture.

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"

namespace MorvaEngine
{
    class Material;
    class Texture;

    class GUIElement : public Behaviour
    {
        QUORAX_CLASS(GUIElement, "MorvaEngine", "GUIElement", Behaviour)
    };

    class GUIText final : public GUIElement
    {
        QUORAX_CLASS(GUIText, "MorvaEngine", "GUIText", GUIElement)

    public:
        // Its own material; without one the engine gives an instance of the built-in font material.
        Ref<Material> get_material();
    };

    class GUITexture final : public GUIElement
    {
        QUORAX_CLASS(GUITexture, "MorvaEngine", "GUITexture", GUIElement)

    public:
        Color get_color();
        void set_color(Color value);
        void set_texture(Ref<Texture> value);
    };
}
