#pragma once
// [SECTION] CardTable3: the third card table. First cut: the component the table's pick
// objects reach, and OnPickAction, recorded as "CardTable3.OnPickAction(<number>)" until the
// table's rules land.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class CardTable3 final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CardTable3, "", "CardTable3", MorvaEngine::ManagedBehaviour)

    public:
        CardTable3() {}
        static void OnPickAction(int32_t number);
    };
}
