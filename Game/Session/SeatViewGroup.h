#pragma once
// [SECTION] SeatViewGroup: the seat views of a table, in slot order (slot 0 is the local
// player's place), and the server seat to slot conversion. A plain object: the table view
// creates it, fills Views from its scene objects and keeps it.
//   - ToViewIndex and SeatToView: for seat -1 up to count - 1, (seat + offset + count -
//     mySeat) with the truncating remainder by count (so a mySeat above seat + offset +
//     count gives a negative slot); a count of 0 gives the sum unreduced. Any other seat
//     logs (SeatToView's line also names the count) and gives -1.
//   - Every operation that takes a slot ignores one outside 0 .. Count - 1 (ShowPlayer too,
//     whatever negative slot the conversion gave); a missing list is empty and a missing
//     element is skipped.
//   - SetHideAvatars sets each view's flag without redrawing it.

#include "Game/Session/SeatView.h"

namespace game
{
    class SeatViewGroup final : public System::Object
    {
        QUORAX_CLASS(SeatViewGroup, "", "SeatViewGroup", System::Object)

    public:
        SeatViewGroup() : Compact(false), HideAvatars(false) {}
        static int32_t ToViewIndex(int32_t seat, int32_t offset, int32_t mySeat, int32_t count);
        static int32_t SeatToView(int32_t seat, int32_t offset, int32_t mySeat, int32_t count);
        int32_t get_Count() { return Views.Get() != nullptr ? Views->get_Length() : 0; }
        bool get_HideAvatars() { return HideAvatars; }
        void SetHideAvatars(bool flag);
        void SetCompactAll(bool flag);
        void ShowPlayer(int32_t mySeat, int32_t seat);
        void ShowRecordAt(int32_t slot, Ref<PlayerInfo> record);
        void SetAnimInt(int32_t slot, int32_t id, int32_t value);
        void ForEachSetState(int32_t value);
        void SetStateAt(int32_t slot, int32_t value);

        Ref<Array<Ref<SeatView>>> Views;
        bool Compact;
        bool HideAvatars;

    private:
        Ref<SeatView> At(int32_t slot);  // null for a slot outside or a missing element
        void HideSlot(int32_t slot);
    };
}
