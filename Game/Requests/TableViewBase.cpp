#include "Game/Requests/TableViewBase.h"

#include "Game/Common/CallRecord.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    void TableViewBase::RefreshSeat(int32_t seat)
    {
        CallRecord::Add(String::Concat(QUORAX_STR("TableViewBase.RefreshSeat("), System::ToString(seat), QUORAX_STR(")")));
    }

    void TableViewBase::OnPlayerState(int32_t key)
    {
        CallRecord::Add(String::Concat(QUORAX_STR("TableViewBase.OnPlayerState("), System::ToString(key), QUORAX_STR(")")));
    }

    void TableViewBase::OnRoundEnd() { CallRecord::Add(QUORAX_STR("TableViewBase.OnRoundEnd()")); }
}

QUORAX_REGISTER(game::TableViewBase, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(RefreshSeat);
    QUORAX_METHOD(OnPlayerState);
    QUORAX_METHOD(OnRoundEnd);
}
