#pragma once
// [SECTION] TableController: the controller half of a 136-tile table (a ControllerBase that
// adds the table behaviour to its object through AttachView) and the table's sound player;
// its effect player comes with the variants. DoneFlag: the plain flag through which one coroutine waits for
// another.

#include "Game/Games/Mahjong136/ControllerBase.h"
#include "Game/Games/MahjongVariants/TableSound.h"

namespace game
{
    class TableController : public ControllerBase
    {
        QUORAX_CLASS(TableController, "", "TableController", ControllerBase)

    public:
        TableController() { sound = New<TableSound>(); }

        Ref<TableSound> sound;
    };

    class DoneFlag final : public System::Object
    {
        QUORAX_CLASS(DoneFlag, "", "DoneFlag", System::Object)

    public:
        DoneFlag() {}
        bool done;
    };
}
