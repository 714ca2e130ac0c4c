#pragma once
// [SECTION] MorvaEngine.UI.RawImage (first cut): a maskable graphic that shows a texture
// through a rectangle of its UV space ("m_Texture", "m_UVRect", the whole texture by
// default); a change marks the graphic dirty. Its own geometry comes with the UI system's
// widgets.

#include "Managed/Api/Math/Geometry.h"
#include "Managed/UI/Core/MaskableGraphic.h"

namespace MorvaEngine
{
    class Texture;
}

namespace MorvaEngine::UI
{
    class RawImage : public MaskableGraphic
    {
        QUORAX_CLASS(RawImage, "MorvaEngine.UI", "RawImage", MaskableGraphic)

    public:
        RawImage() : m_UVRect(0.0f, 0.0f, 1.0f, 1.0f) {}
        Ref<Texture> get_texture() { return m_Texture; }
        void set_texture(Ref<Texture> value);
        Rect get_uvRect() { return m_UVRect; }
        void set_uvRect(Rect value);

    private:
        Ref<Texture> m_Texture;
        Rect m_UVRect;
    };
}
