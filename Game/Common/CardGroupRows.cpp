/*
 * Turns groups of card codes into rows of card images. Show activates the object, sets the
 * background and hands each non-empty group to BuildRow, which copies the template once per card
 * and picks the sprite through CodeToIndex. Clear empties the rows through DestroyChildren and
 * deactivates the object, which Show turns on again. BuildRow only adds cards, so Clear belongs
 * between two calls of Show.
 */
#include "Game/Common/CardGroupRows.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameText.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Object;
    using MorvaEngine::Vector2;
    using MorvaEngine::Vector3;

    // The code is split before the casts to signed bytes: 0x0D02 gives suit 2 and number 13, and a
    // byte of 0x80 or above turns negative.
    int32_t CardGroupRows::CodeToIndex(uint16_t code)
    {
        return CardIndex::FromCode((int8_t)(code & 0xff), (int8_t)(code >> 8));
    }

    void CardGroupRows::Show(Ref<Array<Ref<CardRowGroup>>> groups, int32_t background, float spacing)
    {
        if (groups.Get() == nullptr)
            return;
        if (!get_gameObject()->get_activeSelf())
            get_gameObject()->SetActive(true);
        SetBackground(background);
        int32_t row = 0;
        for (int32_t i = 0; i < groups->get_Length(); ++i)
        {
            Ref<CardRowGroup> group = groups->at(i);
            if (group->count == 0)
                continue;
            BuildRow(group->codes, group->count, row, spacing);
            // The row advances only past a group that has cards, so counts of 3, 0 and 2 go to
            // rows 0 and 1 with no gap.
            ++row;
        }
    }

    void CardGroupRows::SetBackground(int32_t index)
    {
        if (index >= backgrounds->get_Count())
            index = 0;
        backgroundImage->set_sprite(backgrounds->get_Item(index));
    }

    void CardGroupRows::BuildRow(Ref<Array<uint16_t>> codes, int32_t count, int32_t row, float spacing)
    {
        if (row >= rowsContainer->get_childCount())
            return;
        Ref<MorvaEngine::RectTransform> rowRect = Cast<MorvaEngine::RectTransform>(rowsContainer->GetChild(row));
        // Five cards at spacing 40 give a width of 200 and a row x of -100, with the cards at 0,
        // 40, 80, 120 and 160 inside the row. The row keeps its height and its y.
        const float width = (float)count * spacing;
        rowRect->set_sizeDelta(Vector2(width, rowRect->get_rect().get_height()));
        rowRect->set_localPosition(Vector3(width * -0.5f, rowRect->get_localPosition().y, 0.0f));
        for (int32_t k = 0; k < count; ++k)
        {
            Ref<MorvaEngine::GameObject> card = Cast<MorvaEngine::GameObject>(Object::Instantiate(cardTemplate->get_gameObject()));
            card->SetActive(true);
            Ref<MorvaEngine::UI::Image> image = card->GetComponent<MorvaEngine::UI::Image>();
            const Ref<System::String> name = System::String::Concat(Text(kCardPrefix), System::ToString(CodeToIndex(codes->at(k))));
            image->set_sprite(As<MorvaEngine::Sprite>(AssetLoader::Load(Text(kCardBundle), name, AssetLoader::kKindBySelector, false)));
            Ref<MorvaEngine::Transform> transform = card->get_transform();
            // Scale and position are local to the parent, so they are set after the card has
            // joined the row.
            transform->SetParent(rowRect);
            transform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
            transform->set_localPosition(Vector3((float)k * spacing, 0.0f, 0.0f));
        }
    }

    void CardGroupRows::Clear()
    {
        for (int32_t i = 0; i < rowsContainer->get_childCount(); ++i)
            DestroyChildren(rowsContainer->GetChild(i));
        get_gameObject()->SetActive(false);
    }

    void CardGroupRows::DestroyChildren(Ref<MorvaEngine::Transform> parent)
    {
        // Four children get delays of 0.3, 0.2, 0.1 and 0 seconds, in that order.
        for (int32_t n = parent->get_childCount() - 1; n >= 0; --n)
        {
            Ref<MorvaEngine::Transform> child = parent->GetChild(n);
            if (!Object::op_Implicit(child))
                continue;
            child->get_gameObject()->SetActive(false);
            Object::Destroy(child->get_gameObject(), (float)n * kDestroyStep);
        }
    }
}

QUORAX_REGISTER(game::CardRowGroup, game::kGameImage)
{
    QUORAX_FIELD(codes);
    QUORAX_FIELD(count);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::CardGroupRows, game::kGameImage)
{
    QUORAX_FIELD(backgrounds);
    QUORAX_FIELD(cardTemplate);
    QUORAX_FIELD(rowsContainer);
    QUORAX_FIELD(backgroundImage);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(SetBackground);
    QUORAX_METHOD(BuildRow);
    QUORAX_METHOD(CodeToIndex);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(DestroyChildren);
}
