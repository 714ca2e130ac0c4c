#include "Game/Games/MahjongVariants/ResultArea.h"

#include "Game/Games/MahjongVariants/TileTally.h"
#include "Game/Requests/TileSeatBoard.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    Ref<System::Collections::IEnumerator> SeatMarkerBoard::StartShow(Ref<SeatTally> entry)
    {
        (void)entry;
        co_return;
    }

    void ResultArea::ShowSeatMarkers(Ref<TileSeatBoard> seats, Ref<TileTally> tally)
    {
        if (boardMarkers.Get() == nullptr || seats.Get() == nullptr)
            return;
        for (int32_t i = 0; i < boardMarkers->get_Length(); ++i)
        {
            Ref<SeatMarkerBoard> marker = boardMarkers->at(i);
            if (seats->HasPlayerAt(i) && MorvaEngine::Object::op_Implicit(marker))
                marker->StartCoroutine(marker->StartShow(tally->seats->at(i)));
        }
    }
}

QUORAX_REGISTER(game::SeatMarkerBoard, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(StartShow);
}

QUORAX_REGISTER(game::ResultArea, game::kGameImage)
{
    QUORAX_FIELD(boardMarkers);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowSeatMarkers);
}
