#pragma once
// [SECTION] CardCounter: the two-deck table's card counter, which lays out lists of cards.
//   - Show (lists, mode, width): the counter's object is shown with the title of the mode
//     (titles[1] for true, titles[0] for false, the other hidden); the rows written before go
//     and every list that holds cards becomes one row, from the top down rowHeight apart:
//     one clone of cardTemplate per card, width apart, under rows (the counter's own
//     transform when unset), showing the card's face (TwoDeckTableView.CardImageIndex).
//     Without a template nothing is laid out (logged); a null array lays out no rows.
//   - Clear: the rows written go and the counter's object is hidden.
// Main thread only.

#include "Game/Common/Records/TwoDeckRecords.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game::twodeck
{
    class CardCounter final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CardCounter, "TwoDeck", "CardCounter", MorvaEngine::ManagedBehaviour)

    public:
        using ObjectRef = Ref<MorvaEngine::GameObject>;
        static constexpr const char* kNoTemplateLog = "CardCounter: no card template; nothing is laid out.";

        CardCounter() {}
        void Show(Ref<Array<CardList>> lists, bool mode, float width);
        void Clear();
        int32_t get_RowCount() { return rowCount; }

        Ref<Array<ObjectRef>> titles;  // mode false, mode true
        ObjectRef cardTemplate;
        Ref<MorvaEngine::Transform> rows;
        float rowHeight;
        int32_t rowCount;
        Ref<System::Collections::Generic::List<ObjectRef>> shownCards;

    private:
        void RemoveRows();
    };
}
