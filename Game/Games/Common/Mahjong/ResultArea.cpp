/*
 * Puts a tally on screen in two places: a card with the title and the tile pair, and a board
 * marker for each seated player. ResultCard::Show is a routine whose caller waits out the holding
 * time, whereas ShowSeatMarkers starts one coroutine per marker and returns at once. Both read the
 * tally and leave it unchanged.
 */
#include "Game/Games/Common/Mahjong/ResultArea.h"

#include "Game/Common/SpriteNumber.h"
#include "Game/Games/Common/Mahjong/CentreBoard.h"
#include "Game/Games/Common/Mahjong/PieceReveal.h"
#include "Game/Games/Common/Mahjong/TileTally.h"
#include "Game/Common/SeatUtil.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Game/Common/TextLabel.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    // Only the flash is timed; the marks and the total stay as set when the routine ends.
    Ref<System::Collections::IEnumerator> SeatMarkerBoard::StartShow(Ref<SeatTally> entry)
    {
        excessMark->SetActive(entry->excess > 0);
        holderMark->set_enabled(entry->singleHolder);
        Ref<System::String> total = System::ToString(entry->total);
        // A negative number brings its own sign, so the plus is added from 0 up: 120 gives +120, 0
        // gives +0, -40 stays -40.
        totalLabel->SetText(entry->total >= 0 ? System::String::Concat(Ref<System::String>(QuoraxStringNew(kPlusSign)), total) : total);
        flash->get_gameObject()->SetActive(true);
        co_yield New<MorvaEngine::WaitForSeconds>(kFlashSeconds);
        flash->get_gameObject()->SetActive(false);
    }

    // Starts the routine on this marker without handing it back, so a caller that must wait for
    // the flash needs StartShow instead.
    void SeatMarkerBoard::Show(Ref<SeatTally> entry)
    {
        StartCoroutine(StartShow(entry));
    }

    Ref<System::Collections::IEnumerator> ResultCard::Show(Ref<ResultCard> card, Ref<TileTally> tally, Ref<MorvaEngine::Sprite> title,
                                                           int32_t mode)
    {
        using MorvaEngine::Object;
        // The card is an argument of a static method, so a missing card ends the routine here and
        // callers need no test of their own.
        if (!Object::op_Implicit(card))
            co_return;
        card->shownMode = mode;
        if (Object::op_Implicit(card->cardRoot))
            card->cardRoot->get_gameObject()->SetActive(true);
        if (Object::op_Implicit(card->cardExtra))
            card->cardExtra->SetActive(false);
        if (Object::op_Implicit(card->titleImage))
            card->titleImage->set_sprite(title);
        const int32_t codes[] = { tally->tileCode, SeatUtil::NextTileCode(tally->tileCode) };
        // Stops at the shorter of the views and the two codes. A missing view is passed over
        // without shifting the other: view 1 still gets the follower.
        for (int32_t i = 0; card->tileNumbers.Get() != nullptr && i < card->tileNumbers->get_Length() && i < 2; ++i)
            if (Object::op_Implicit(card->tileNumbers->at(i)))
                card->tileNumbers->at(i)->Show(codes[i]);
        // The wait only holds up the caller; the card stays visible after it.
        co_yield New<MorvaEngine::WaitForSeconds>(kShowSeconds);
    }

    void ResultArea::ShowOverlay(bool on)
    {
        if (MorvaEngine::Object::op_Implicit(overlay))
            overlay->SetActive(on);
    }

    // A marker's index is also its seat's index in the board and in the tally, so the tally needs
    // an entry for every seated index that has a live marker.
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
    QUORAX_FIELD(excessMark);
    QUORAX_FIELD(holderMark);
    QUORAX_FIELD(totalLabel);
    QUORAX_FIELD(flash);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(StartShow);
    QUORAX_METHOD(Reset);
}

QUORAX_REGISTER(game::ResultCard, game::kGameImage)
{
    QUORAX_FIELD(cardRoot);
    QUORAX_FIELD(cardExtra);
    QUORAX_FIELD(titleImage);
    QUORAX_FIELD(tileNumbers);
    QUORAX_FIELD(shownMode);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
}

QUORAX_REGISTER(game::ResultArea, game::kGameImage)
{
    QUORAX_FIELD(overlay);
    QUORAX_FIELD(boardMarkers);
    QUORAX_FIELD(resultCard);
    QUORAX_FIELD(pieceReveal);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowSeatMarkers);
    QUORAX_METHOD(ShowOverlay);
}

// TallyView has only references and an empty constructor, so this registration is all it needs
// here.
QUORAX_REGISTER(game::TallyView, game::kGameImage)
{
    QUORAX_FIELD(cardAnimator);
    QUORAX_FIELD(cardImage);
    QUORAX_FIELD(centreBoard);
    QUORAX_FIELD(resultArea);
    QUORAX_CONSTRUCTOR();
}
