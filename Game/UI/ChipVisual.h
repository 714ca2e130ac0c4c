#pragma once
// [SECTION] ChipVisual: the face of a 3D chip, one sprite of its list per chip kind, shown on
// the chip's sprite renderer: ShowSprite (index) shows that sprite of the list when the list
// exists. LineList: the side panel's list of text lines; AddLine appends a line entry holding
// the text.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class Sprite;
    class SpriteRenderer;
}

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class ChipVisual : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ChipVisual, "", "ChipVisual", MorvaEngine::ManagedBehaviour)

    public:
        ChipVisual() : shown(-1) {}
        // Nothing without a sprite list; an index outside it shows nothing either.
        void ShowSprite(int32_t index);

        Ref<Array<Ref<MorvaEngine::Sprite>>> sprites;
        Ref<MorvaEngine::SpriteRenderer> face;
        int32_t shown;  // the index last shown, -1 before
    };

    class LineList : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(LineList, "", "LineList", MorvaEngine::ManagedBehaviour)

    public:
        LineList() {}
        void AddLine(Ref<System::String> text);

        Ref<System::Collections::Generic::List<Ref<System::String>>> lines;
    };
}
