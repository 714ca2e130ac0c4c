#pragma once
// [SECTION] ItemList: the seat views of a card table in seat order (items, scene data; no game
// code creates or resizes it), and one operation applied to one seat or to all of them. The
// index checks differ on purpose, as the tables rely on them:
//   - SetItemData ignores an index outside the list and null data; SetAnimInt logs
//     kIndexWarning followed by the index instead;
//   - SetItemActive logs kIndexWarning for an index outside or a missing seat view, and
//     kNoObjectWarning for a seat view without a first object, and changes nothing (seat
//     indexes come from the server);
//   - ForEachSetState (reading the count again before each element) checks nothing: a
//     missing element raises the runtime's error;
//   - without an array the count is 0.

#include "Game/Session/SeatView.h"

namespace game
{
    class ItemList : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ItemList, "", "ItemList", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kIndexWarning = "ItemList: no seat view at index ";
        static constexpr const char* kNoObjectWarning = "ItemList: no object to show in the seat view at index ";

        ItemList() {}
        int32_t get_Count();
        void ForEachSetState(int32_t state);
        void SetItemData(int32_t index, Ref<System::Object> data);
        void SetAnimInt(int32_t index, int32_t parameter, int32_t value);
        void ShowAll(bool visible);
        // The first object of the seat view's object array.
        void SetItemActive(int32_t index, bool visible);

        Ref<Array<Ref<SeatView>>> items;
    };
}
