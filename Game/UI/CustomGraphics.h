#pragma once
// [SECTION] The game's own UI graphics that build their mesh themselves.
//   FillSlicedImage: a sliced image drawn as a horizontal three-piece bar (left cap,
//     stretched middle, right cap) whose length follows the fill amount; the caps never
//     stretch, and a fill too short for both caps halves the length between them. Any other
//     image type keeps the standard mesh.
//   RoundedImage: a W x W square (the rectangle's width; its height is not used) with
//     quarter-circle corners of CornerRatio / 2 of the side, a triangle fan of
//     4 (CornerSegments + 1) vertices around the rect transform's origin. Corner angles are
//     whole degrees (90 i / n, integer division); a CornerSegments of 0 raises
//     DivideByZeroException.

#include "Game/Common/GameImage.h"
#include "Managed/UI/Widgets/Image.h"

namespace game
{
    class FillSlicedImage : public MorvaEngine::UI::Image
    {
        QUORAX_CLASS(FillSlicedImage, "", "FillSlicedImage", MorvaEngine::UI::Image)

    public:
        FillSlicedImage() {}

    protected:
        void OnPopulateMesh(Ref<MorvaEngine::UI::VertexHelper> vh) override;
        using MorvaEngine::UI::Image::OnPopulateMesh;
    };

    class RoundedImage : public GameImage
    {
        QUORAX_CLASS(RoundedImage, "", "RoundedImage", GameImage)

    public:
        RoundedImage();

        float CornerRatio;
        int32_t CornerSegments;

    protected:
        void OnPopulateMesh(Ref<MorvaEngine::UI::VertexHelper> vh) override;
    };
}
