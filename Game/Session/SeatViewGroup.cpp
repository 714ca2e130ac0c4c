/*
 * Turns server seat numbers into local view slots and passes records, layout flags, states and
 * animator values on to the view in each slot. ShowPlayer converts the seat, looks the player up
 * in SessionState by seat, then shows or hides the view found by slot. Work on a single view goes
 * through At, which gives null for a slot that cannot be used, so callers test only its result.
 * Views must be filled before the group-wide setters run, since these reach only the views present
 * at that moment.
 */
#include "Game/Session/SeatViewGroup.h"

#include "Game/Session/PlayerInfo.h"
#include "Game/Session/SessionState.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Debug;
    using System::String;

    namespace
    {
        // Seat -1 passes on purpose: with offset 0, mySeat 0 and count 4 it gives slot 3.
        bool InRange(int32_t seat, int32_t count) { return seat >= -1 && seat < count; }

        // Signed 32-bit arithmetic that wraps, as the managed code's does.
        int32_t SeatSlot(int32_t seat, int32_t offset, int32_t mySeat, int32_t count)
        {
            // The sum is made unsigned because signed overflow is undefined in C++. Adding count
            // keeps ordinary seats from going negative: seat 2 seen from mySeat 3 of 4 is 2 + 0 +
            // 4 - 3 = 3, and seat 3 itself gives 4, which reduces to slot 0.
            const int32_t v = (int32_t)((uint32_t)seat + (uint32_t)offset + (uint32_t)count - (uint32_t)mySeat);
            // A count of 0 gets this far only with seat -1, and the test avoids a division by
            // zero.
            return count == 0 ? v : Rem(v, count);
        }
    }

    int32_t SeatViewGroup::ToViewIndex(int32_t seat, int32_t offset, int32_t mySeat, int32_t count)
    {
        if (InRange(seat, count))
            return SeatSlot(seat, offset, mySeat, count);
        Debug::Log(String::Concat(QUORAX_STR("Seat group: no view for seat "), System::ToString(seat)));
        return -1;
    }

    int32_t SeatViewGroup::SeatToView(int32_t seat, int32_t offset, int32_t mySeat, int32_t count)
    {
        if (InRange(seat, count))
            return SeatSlot(seat, offset, mySeat, count);
        Debug::Log(String::Concat(QUORAX_STR("Seat group: no view for seat "), System::ToString(seat), QUORAX_STR(" of seat count "),
                                  System::ToString(count)));
        return -1;
    }

    Ref<SeatView> SeatViewGroup::At(int32_t slot)
    {
        // The order matters: get_Count is 0 for a missing list, so Views is not touched until the
        // slot is known to be inside it.
        if (slot < 0 || slot >= get_Count() || !MorvaEngine::Object::op_Implicit(Views->at(slot)))
            return Ref<SeatView>();
        return Views->at(slot);
    }

    void SeatViewGroup::HideSlot(int32_t slot)
    {
        if (Ref<SeatView> view = At(slot); view.Get() != nullptr)
            view->get_gameObject()->SetActive(false);
    }

    void SeatViewGroup::SetHideAvatars(bool flag)
    {
        HideAvatars = flag;
        for (int32_t i = 0; i < get_Count(); ++i)
        {
            // Only the flag changes here; a PlayerSeatView acts on it at its next ShowPlayer.
            if (Ref<SeatView> view = At(i); view.Get() != nullptr)
                view->hideAvatar = flag;
        }
    }

    void SeatViewGroup::SetCompactAll(bool flag)
    {
        Compact = flag;
        for (int32_t i = 0; i < get_Count(); ++i)
        {
            // Unlike the hide-avatar flag, this switches the layout objects at once.
            if (Ref<SeatView> view = At(i); view.Get() != nullptr)
                view->SetCompact(flag);
        }
    }

    void SeatViewGroup::ShowPlayer(int32_t mySeat, int32_t seat)
    {
        if (Views.Get() == nullptr)
        {
            Debug::LogError(QUORAX_STR("Seat group: there are no seat views."));
            return;
        }
        if (seat < 0)
        {
            Debug::LogError(String::Concat(QUORAX_STR("Seat group: cannot show seat "), System::ToString(seat)));
            return;
        }
        if (mySeat == -1)
        {
            Debug::Log(QUORAX_STR("Seat group: the local player has no seat; the seat's view is hidden."));
            // Without a local seat there is nothing to rotate by, so the seat number itself is
            // used as the slot.
            HideSlot(seat);
            return;
        }
        // For example, mySeat 6 with seat 0 and four views gives 0 + 4 - 6 = -2, which the range
        // test below turns away.
        const int32_t slot = ToViewIndex(seat, 0, mySeat, get_Count());
        // Any slot outside the views, not only -1: a mySeat past the seats gives a negative one.
        if (slot < 0 || slot >= get_Count())
            return;
        Ref<SessionState::PlayerList> players = SessionState::get_Instance()->get_Players();
        // The player list is indexed by server seat and the views by slot; mixing them up would
        // show a player in the wrong place.
        if (players.Get() != nullptr && seat < players->get_Count() && players->get_Item(seat).Get() != nullptr)
        {
            if (Ref<SeatView> view = At(slot); view.Get() != nullptr)
                view->Show(players->get_Item(seat), slot);
            return;
        }
        // No player sits there, so the view is hidden and does not keep showing an earlier one.
        HideSlot(slot);
    }

    void SeatViewGroup::ShowRecordAt(int32_t slot, Ref<PlayerInfo> record)
    {
        if (record.Get() == nullptr)
        {
            HideSlot(slot);
            return;
        }
        // The slot is used as given, without seat conversion.
        if (Ref<SeatView> view = At(slot); view.Get() != nullptr)
            view->Show(record, slot);
    }

    void SeatViewGroup::SetAnimInt(int32_t slot, int32_t id, int32_t value)
    {
        if (Ref<SeatView> view = At(slot); view.Get() != nullptr)
            view->SetAnimInt(id, value);
    }

    void SeatViewGroup::ForEachSetState(int32_t value)
    {
        for (int32_t i = 0; i < get_Count(); ++i)
            SetStateAt(i, value);
    }

    void SeatViewGroup::SetStateAt(int32_t slot, int32_t value)
    {
        // SetState is virtual, so a derived seat view can react to the value instead of only
        // storing it.
        if (Ref<SeatView> view = At(slot); view.Get() != nullptr)
            view->SetState(value);
    }
}

// The private helpers At and HideSlot are not listed.
QUORAX_REGISTER(game::SeatViewGroup, game::kGameImage)
{
    QUORAX_FIELD(Views);
    QUORAX_FIELD(Compact);
    QUORAX_FIELD(HideAvatars);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ToViewIndex);
    QUORAX_METHOD(SeatToView);
    QUORAX_METHOD(get_Count);
    QUORAX_METHOD(get_HideAvatars);
    QUORAX_METHOD(SetHideAvatars);
    QUORAX_METHOD(SetCompactAll);
    QUORAX_METHOD(ShowPlayer);
    QUORAX_METHOD(ShowRecordAt);
    QUORAX_METHOD(SetAnimInt);
    QUORAX_METHOD(ForEachSetState);
    QUORAX_METHOD(SetStateAt);
}
