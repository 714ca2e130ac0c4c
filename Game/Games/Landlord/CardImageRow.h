#pragma once
// [SECTION] CardImageRow: up to kImages cards shown as flat images in one centred row (the
// wild-card chooser shows one reading of the selection per row). Build makes the images from
// a prefab, kStep apart from kFirstX at height kRowY, hidden; Show fills positions
// c .. c + n - 1 with c = (kImages - n) / 2 (so 3 cards take 6-8, and from 16 cards on the
// row starts at 0 and shows the first 16), hiding the rest. A card's sprite is entry
// rank + 13 x suit of the sprite array (the deck's card image table).
// chooserItem: the click item the chooser stores the row's reading on.

#include "Game/Common/CardListUtil.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class GameObject;
    class Sprite;
    namespace UI
    {
        class Image;
    }
}

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class UiItem;
}

namespace game::landlord
{
    class CardImageRow : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CardImageRow, "", "CardImageRow", MorvaEngine::ManagedBehaviour)

    public:
        using ImageList = System::Collections::Generic::List<Ref<MorvaEngine::UI::Image>>;
        static constexpr int32_t kImages = 16;
        static constexpr float kFirstX = -220.0f;
        static constexpr float kStep = 30.0f;
        static constexpr float kRowY = -64.0f;
        static constexpr int32_t kSuitStride = 13;

        CardImageRow() {}

        void Build(Ref<MorvaEngine::GameObject> prefab);
        void Show(Ref<CardList> cards, Ref<Array<Ref<MorvaEngine::Sprite>>> sprites);

        Ref<UiItem> chooserItem;
        Ref<MorvaEngine::Component> imageParent;
        Ref<ImageList> images;
    };
}
