#pragma once
// [SECTION] TableController: the controller half of a 136-tile table (a ControllerBase whose
// Awake adds the table behaviour of its tableType, MahjongTable when none is configured, to
// its object through AttachView), the variants' three hooks and object test (nothing, false),
// the table's sound player (its table set once the table is attached) and the voice line
// player (PlayVoice: the sound player's seat voice of the category, the seat slot and the
// name); the effect player comes with the variants. DoneFlag: the
// plain flag through which one coroutine waits for
// another. SeatNumbers: the per-seat figures of the variants' score display (x, y and the
// per-seat totals v that the variants fill): SeatFactor is SeatUtil's tuning6 for x, tuning7
// for y (x first), else 0; NetAmount(i) is v[i] times the player count minus the sum of v (an
// index outside v raises).

#include "Game/Common/ControllerBase.h"
#include "Game/Games/Common/Mahjong/TableSound.h"

namespace game
{
    class TableController : public ControllerBase
    {
        QUORAX_CLASS(TableController, "", "TableController", ControllerBase)

    public:
        TableController() { sound = New<TableSound>(); }
        void Awake();  // engine message
        void PlayVoice(int32_t category, int32_t slot, Ref<System::String> name);
        virtual void HookA() {}
        virtual void HookB() {}
        virtual void HookC() {}
        virtual bool TakesObject(Ref<System::Object> value) { (void)value; return false; }

        Ref<TableSound> sound;
        Ref<System::Type> tableType;
    };

    class DoneFlag final : public System::Object
    {
        QUORAX_CLASS(DoneFlag, "", "DoneFlag", System::Object)

    public:
        DoneFlag() {}
        bool done;
    };

    class SeatNumbers final : public System::Object
    {
        QUORAX_CLASS(SeatNumbers, "", "SeatNumbers", System::Object)

    public:
        SeatNumbers() {}
        int32_t SeatFactor(int32_t seat);
        int32_t NetAmount(int32_t index);

        int32_t x;
        int32_t y;
        Ref<Array<int32_t>> v;
    };
}
