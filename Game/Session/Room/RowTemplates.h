#pragma once
// [SECTION] RowTemplates: the row templates of a screen that shows club table rows (the club
// screen's controller and the room screen, while no club screen lives, each hold one). It sits
// with the room screen, the lowest of its holders.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class RowTemplates final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(RowTemplates, "", "RowTemplates", MorvaEngine::ManagedBehaviour)

    public:
        RowTemplates() {}
        Ref<MorvaEngine::GameObject> tableRow;
    };
}
