#pragma once
// [SECTION] CardGroupRows: groups of cards shown as centred horizontal rows of card images
// (the hands at the end of a round) over a background chosen from a list. Each row is an
// existing child of the rows container; each card is a copy of the card template whose
// sprite is loaded by card index. Empty groups take no row; groups beyond the rows are not
// shown. Clear hides every card at once and destroys them staggered, 0.1 s apart from the
// last card down (the first at once).
// Card code (16 bits): low byte the suit (signed; 1..4, 5 the jokers), high byte the number
// (signed); CodeToIndex is the card index rule (CardIndex.FromCode).

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class Sprite;
    namespace UI
    {
        class Image;
    }
}

namespace System::Collections::Generic
{
    template<class T>
    class List;
}

namespace game
{
    // One group as passed in: its card codes and how many of them count.
    class CardRowGroup final : public System::Object
    {
        QUORAX_CLASS(CardRowGroup, "", "CardRowGroup", System::Object)

    public:
        CardRowGroup() {}
        Ref<Array<uint16_t>> codes;
        int32_t count;
    };

    class CardGroupRows : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CardGroupRows, "", "CardGroupRows", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kCardBundle = "cards";
        static constexpr const char* kCardPrefix = "card_";
        static constexpr float kDestroyStep = 0.1f;

        CardGroupRows() {}
        void Show(Ref<Array<Ref<CardRowGroup>>> groups, int32_t background, float spacing);
        void SetBackground(int32_t index);
        void BuildRow(Ref<Array<uint16_t>> codes, int32_t count, int32_t row, float spacing);
        static int32_t CodeToIndex(uint16_t code);
        void Clear();
        static void DestroyChildren(Ref<MorvaEngine::Transform> parent);

        Ref<System::Collections::Generic::List<Ref<MorvaEngine::Sprite>>> backgrounds;
        Ref<MorvaEngine::Component> cardTemplate;
        Ref<MorvaEngine::Transform> rowsContainer;
        Ref<MorvaEngine::UI::Image> backgroundImage;
    };
}
