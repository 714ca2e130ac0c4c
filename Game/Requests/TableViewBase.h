#pragma once
// [SECTION] TableViewBase: the current table view. First cut: the three operations the
// router calls, virtual, recording "TableViewBase.RefreshSeat(<seat>)" (-1 all seats),
// "TableViewBase.OnPlayerState(<key>)" and "TableViewBase.OnRoundEnd()".

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class TableViewBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TableViewBase, "", "TableViewBase", MorvaEngine::ManagedBehaviour)

    public:
        TableViewBase() {}
        virtual void RefreshSeat(int32_t seat);
        virtual void OnPlayerState(int32_t key);
        virtual void OnRoundEnd();
    };
}
