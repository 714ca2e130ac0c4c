#pragma once
// [SECTION] MorvaEngine.UI.RawImage: a maskable graphic that draws any texture as one quad over
// its rectangle, showing the part of the texture its UV rectangle picks ("m_Texture", also read
// from "m_Tex"; "m_UVRect", the whole texture by default). Without a texture it draws the
// material's main texture, else the shared white texture, in the graphic's colour. The UVs are
// used as they are, so a negative width mirrors the image. SetNativeSize sizes the element to
// the shown texels (whole pixels, halves to even) with its anchors collapsed.
//   raw->set_texture(photo);  raw->set_uvRect(Rect(0.5f, 0, 0.5f, 1));  raw->SetNativeSize();
// Main thread only.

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
        RawImage();
        Ref<Texture> get_mainTexture() override;
        Ref<Texture> get_texture() { return m_Texture; }
        void set_texture(Ref<Texture> value);
        Rect get_uvRect() { return m_UVRect; }
        void set_uvRect(Rect value);
        void SetNativeSize() override;

    protected:
        void OnPopulateMesh(Ref<VertexHelper> vh) override;
        using MaskableGraphic::OnPopulateMesh;

    private:
        Ref<Texture> m_Texture;
        Rect m_UVRect;
    };
}
