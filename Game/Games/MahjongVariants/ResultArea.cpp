/*
 * Shows the outcome of a tally on the seats' board markers. ResultArea picks the markers whose
 * seat has a player and starts on each the routine that sets its marks and total, then lights the
 * flash for a moment. The marks and the total stay after the flash goes off.
 */
#include "Game/Games/MahjongVariants/ResultArea.h"

#include "Game/Games/MahjongVariants/TileTally.h"
#include "Game/Lobby/TextLabel.h"
#include "Game/Requests/TileSeatBoard.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    Ref<System::Collections::IEnumerator> SeatMarkerBoard::StartShow(Ref<SeatTally> entry)
    {
        excessMark->SetActive(entry->excess > 0);
        holderMark->set_enabled(entry->singleHolder);
        Ref<System::String> total = System::ToString(entry->total);
        // Zero takes the plus too: 0 shows as "+0", 3 as "+3" and -2 as "-2".
        totalLabel->SetText(entry->total >= 0 ? System::String::Concat(Ref<System::String>(QuoraxStringNew(kPlusSign)), total) : total);
        flash->get_gameObject()->SetActive(true);
        co_yield New<MorvaEngine::WaitForSeconds>(kFlashSeconds);
        flash->get_gameObject()->SetActive(false);
    }

    void SeatMarkerBoard::Show(Ref<SeatTally> entry)
    {
        StartCoroutine(StartShow(entry));
    }

    void ResultArea::ShowSeatMarkers(Ref<TileSeatBoard> seats, Ref<TileTally> tally)
    {
        if (boardMarkers.Get() == nullptr || seats.Get() == nullptr)
            return;
        for (int32_t i = 0; i < boardMarkers->get_Length(); ++i)
        {
            Ref<SeatMarkerBoard> marker = boardMarkers->at(i);
            // The tally needs an entry at i for each marker started here. The marker hosts its own
            // routine, just as it does in Show.
            if (seats->HasPlayerAt(i) && MorvaEngine::Object::op_Implicit(marker))
                marker->StartCoroutine(marker->StartShow(tally->seats->at(i)));
        }
    }
}

QUORAX_REGISTER(game::SeatMarkerBoard, game::kGameImage)
{
    QUORAX_FIELD(excessMark);
    QUORAX_FIELD(holderMark);
    QUORAX_FIELD(totalLabel);
    QUORAX_FIELD(flash);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(StartShow);
    QUORAX_METHOD(Reset);
}

QUORAX_REGISTER(game::ResultArea, game::kGameImage)
{
    QUORAX_FIELD(boardMarkers);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowSeatMarkers);
}
