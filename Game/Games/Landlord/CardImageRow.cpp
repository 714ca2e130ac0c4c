/*
 * Makes a fixed set of hidden card images once and then shows a list of cards by giving sprites to
 * the middle images and switching the others off. Build has to run before Show, which reads the
 * images list that Build creates.
 */
#include "Game/Games/Landlord/CardImageRow.h"

#include "Game/Common/UiItem.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game::landlord
{
    using MorvaEngine::GameObject;
    using MorvaEngine::UI::Image;

    void CardImageRow::Build(Ref<GameObject> prefab)
    {
        images = New<ImageList>();
        for (int32_t k = 0; k < kImages; ++k)
        {
            // Only x changes with k: the first image is at -220 and the last at -220 + 30 x 15 =
            // 230.
            const MorvaEngine::Vector3 at(kFirstX + kStep * (float)k, kRowY, 0.0f);
            Ref<GameObject> clone = As<GameObject>(MorvaEngine::Object::Instantiate(prefab, at, MorvaEngine::Quaternion::get_identity()));
            clone->get_transform()->SetParent(imageParent->get_transform());
            clone->SetActive(false);
            images->Add(clone->GetComponent<Image>());
        }
    }

    void CardImageRow::Show(Ref<CardList> cards, Ref<Array<Ref<MorvaEngine::Sprite>>> sprites)
    {
        const int32_t count = images->get_Count();
        const int32_t shown = cards->size;
        // Integer division leaves the spare image on the right: 13 cards give start 1, with one
        // hidden image before them and two after.
        const int32_t start = (count - shown) / 2;
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<Image> image = images->get_Item(i);
            const bool occupied = i >= start && i - start < shown;
            if (occupied)
            {
                Ref<Card> card = ItemAt(cards, i - start);
                // The original rank and suit pick the picture: rank 5 of suit 2 is entry 5 + 13 x
                // 2 = 31.
                image->set_sprite(sprites->at(card->OriginalValue + kSuitStride * card->OriginalSuit));
            }
            // Set for each image on each call, so images left over from a longer row are hidden
            // again.
            image->get_gameObject()->SetActive(occupied);
        }
    }
}

QUORAX_REGISTER(game::landlord::CardImageRow, game::kGameImage)
{
    QUORAX_FIELD(chooserItem);
    QUORAX_FIELD(imageParent);
    QUORAX_FIELD(images);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Build);
    QUORAX_METHOD(Show);
}
