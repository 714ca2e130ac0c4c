/*
 * Keeps the state of one seat and reports it to the board the seat belongs to. The switch setters
 * all pass through SetSwitch, and SetNumber follows the same path: store the value, then call the
 * board's callback if there is one. A seat without a board still keeps its values.
 */
#include "Game/Games/Mahjong136/TileSeat.h"

#include "Game/Common/CallRecord.h"
#include "Game/Requests/TileSeatBoard.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    TileSeat::TileSeat(int32_t viewPosition_, int32_t mySeat, Ref<TileSeatBoard> board_)
    {
        playerId = -1;
        viewPosition = viewPosition_;
        // Adding 4 keeps the sum from going negative for seats 0 to 3: mySeat 1 and view position
        // 3 give (1 - 3 + 4) % 4 = 2.
        position = (mySeat - viewPosition_ + 4) % 4;
        if (position > 3)
            MorvaEngine::Debug::LogError(System::String::Concat(QUORAX_STR("A tile seat's position is out of range: "), System::ToString(position)));
        board = board_;
    }

    void TileSeat::SetSwitch(int32_t kind, bool& field, bool value)
    {
        // The field is written before the callback runs, so a listener that reads the seat sees
        // the new value. Setting an unchanged value reports again.
        field = value;
        if (board.Get() != nullptr && board->onSeatSwitch.Get() != nullptr)
            board->onSeatSwitch->Invoke(viewPosition, kind, value);
    }

    void TileSeat::SetNumber(int32_t value)
    {
        number = value;
        if (board.Get() != nullptr && board->onSeatValue.Get() != nullptr)
            board->onSeatValue->Invoke(viewPosition, 0, value);
    }

    void TileSeat::Refresh() { CallRecord::Add(System::String::Concat(QUORAX_STR("TileSeat.Refresh("), System::ToString(viewPosition), QUORAX_STR(")"))); }

    Ref<TileSeat> TileSeat::CopyFor(Ref<TileSeatBoard> other)
    {
        Ref<TileSeat> copy = New<TileSeat>();
        // The fields are copied directly, not through the setters, so neither board is notified.
        copy->playerId = playerId;
        copy->position = position;
        copy->viewPosition = viewPosition;
        copy->switch6 = switch6;
        copy->switch7 = switch7;
        copy->switch8 = switch8;
        copy->number = number;
        copy->board = other;
        return copy;
    }
}

QUORAX_REGISTER(game::TileSeat, game::kGameImage)
{
    QUORAX_FIELD(playerId);
    QUORAX_FIELD(position);
    QUORAX_FIELD(viewPosition);
    QUORAX_FIELD(switch6);
    QUORAX_FIELD(switch7);
    QUORAX_FIELD(switch8);
    QUORAX_FIELD(number);
    QUORAX_FIELD(board);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t, int32_t, Ref<game::TileSeatBoard>);
    QUORAX_METHOD(get_PlayerId);
    QUORAX_METHOD(SetSwitch6);
    QUORAX_METHOD(SetSwitch7);
    QUORAX_METHOD(SetSwitch8);
    QUORAX_METHOD(SetNumber);
    QUORAX_METHOD(Refresh);
}
