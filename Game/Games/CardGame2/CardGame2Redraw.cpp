// Card table game 2: the whole table redrawn from a received state: counters, finishing
// places, the play just made, the shown plays, the four hands, the turn, the buttons and the
// end-of-hand reveal.
#include "Game/Games/CardGame2/CardGame2Rules.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Games/CardGame2/CardGame2View.h"
#include "Game/Games/CardGame2/CardText.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Random.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame2
{
    using System::String;
    using StringRef = Ref<String>;

    namespace card_game2_redraw
    {
        constexpr int32_t kPassBadgeTicks = 2;
        constexpr int32_t kRandomFirst = 1;
        constexpr int32_t kRandomEnd = 100;  // exclusive: draws 1..99

        // A missing array counts as empty, so one comparison with this length covers both a null
        // array and an index past its end.
        template<class T>
        int32_t RedrawLength(const Ref<Array<T>>& a) { return a.Get() != nullptr ? a->get_Length() : 0; }

        StringRef RedrawText(const char* text) { return StringRef(QuoraxStringNew(text)); }

        // The seat's 48-byte block of the state's four card texts.
        StringRef SeatPlayText(const CardGame2StateRecord& state, int32_t index)
        {
            constexpr int32_t n = CardGame2PlayRecord::kCardTextBytes;
            Ref<Array<uint8_t>> block = Array<uint8_t>::New(n);
            // The four texts lie one after another in a single byte array. Index 2, for example,
            // starts at byte 96; the block is copied out so that CardText::Read gets just that
            // seat's bytes.
            for (int32_t i = 0; i < n; ++i)
                block->at(i) = state.seatPlayTexts->at(index * n + i);
            return CardText::Read(block);
        }
    }

    using namespace card_game2_redraw;

    void CardGame2Rules::ShowStateSaved()
    {
        // The counter is saved first, ahead of anything ShowState and the methods it calls may do.
        savedCounter = baseCounter;
        ShowState();
    }

    // Works in a fixed order: clear the rows and buttons, draw the play, then the hands, then the
    // buttons for the turn. Several early returns end the redraw, so a step added further down
    // does not run for every state.
    void CardGame2Rules::ShowState()
    {
        const int32_t m = MySeat();
        // Without an own seat nothing can be drawn, since m - 1 is used as an index throughout.
        if (m == 0)
            return;
        const int32_t q = PartnerOf(m);
        const int32_t t = state.turnSeat;
        const int32_t c = state.currentPlay.seat;
        Ref<CardGame2View> view = get_TypedView();
        Ref<RequestApi> api = RequestApi::get_Instance();
        // Stays 0 when the turn belongs to no seat, so it matches none of the positions 1 to 4
        // tested below.
        const int32_t turnPosition = IsSeat(t) ? ViewPosition(t) : 0;

        // Counters, finishing places and the emptied play rows.
        if (MorvaEngine::Object::op_Implicit(readyPanel) && readyPanel->get_activeSelf())
            ShowObject(readyPanel, false);
        if (t != m)
        {
            ShowComponent(playButton, false);
            ShowComponent(passButton, false);
        }
        if (view.Get() != nullptr)
        {
            ShowObject(view->counterMark, state.counterB > 0);
            for (int32_t u = 0; u < RedrawLength(view->pointsMarkers) && u < kSeatCount; ++u)
            {
                // The state is indexed by seat but the markers by view position, so each seat is
                // converted first. Markers are only switched on here; ResetTable switches them
                // off.
                const int32_t p = ViewPosition(u + 1);
                if (state.pointsTaken->at(u) > 0 && p >= 1 && p <= view->pointsMarkers->get_Length())
                    ShowObject(view->pointsMarkers->at(p - 1), true);
                if (u < RedrawLength(view->bonusShowObjects))
                    ShowObject(view->bonusShowObjects->at(u), false);
            }
        }
        // Hidden even on the own turn, and shown again further down only if there is a play to
        // pass on.
        ShowComponent(passButton, false);
        for (int32_t u = 0; u < kSeatCount; ++u)
        {
            const int32_t p = ViewPosition(u + 1);
            // The row has to be emptied before ShowPlays, because DrawPlayRow sets only the slots
            // that the new cards need.
            for (int32_t j = 0; j < playedColumns && playedCardGrid.Get() != nullptr; ++j)
                if (Ref<CardMesh> cell = playedCardGrid->at(u * playedColumns + j); MorvaEngine::Object::op_Implicit(cell))
                    cell->get_gameObject()->SetActive(false);
            if (state.handShown->at(u) == 1 && p <= RedrawLength(openHandMarks))
                ShowObject(openHandMarks->at(p - 1), true);
            const int32_t left = state.cardsLeft->at(u);
            // From kCardsLeftWarning cards upwards a seat's count is left untouched; below it the
            // count is shown, or hidden once it reaches 0.
            if (left >= kCardsLeftWarning)
                continue;
            const ObjectRef back = view.Get() != nullptr && p <= RedrawLength(view->cardsLeftBacks) ? view->cardsLeftBacks->at(p - 1) : ObjectRef();
            const ComponentRef label = p <= RedrawLength(cardsLeftLabels) ? cardsLeftLabels->at(p - 1) : ComponentRef();
            if (left == 0)
            {
                ShowObject(back, false);
                ShowComponent(label, false);
                for (int32_t k = 0; k < kSeatCount; ++k)
                    if (state.finishOrder->at(k) == u + 1)
                        SetFinishBadge(p, k + 1, true);
            }
            else if (p != 1)
            {
                // Position 1 gets no count, as that is the player's own hand.
                ShowObject(back, true);
                ShowComponent(label, true);
                SetBadgeText(label, System::ToString(left));
            }
        }
        // Drawn before the returns below, although only a pass uses the number.
        const int32_t r = MorvaEngine::Random::Range(kRandomFirst, kRandomEnd);

        // The play just made.
        if (c == 0)
        {
            // With no current play the redraw ends here; the hands and turn buttons further down
            // are not touched.
            if (state.handShown->at(m - 1) == 1)
                SetSeatPanelLayout(ViewPosition(q), 1);
            return;
        }
        if (!IsSeat(c))
            return;
        // Six cards do not trigger this, seven do.
        if (state.currentPlay.cardCount > 6 && options.optionA != 0)
            RecomputeBonusScores();
        // An empty text means that the seat passed.
        const StringRef played = CardText::Read(state.currentPlay.cardText);
        if (!String::IsNullOrEmpty(played))
        {
            // This call takes a row counted from 0, while PlaySeatVariant below takes the position
            // counted from 1.
            if (view.Get() != nullptr)
                view->ShowPlayedCards(ViewPosition(c) - 1, played, RedrawText(texts::kPlayedKind));
        }
        else
        {
            SetSeatBadge(c, kPassBadge, kPassBadgeTicks, 0, 0);
            if (view.Get() != nullptr)
                view->PlaySeatVariant(ViewPosition(c), kTurnArrowOn, r < kPassVariantBelow ? kPassVariantA : kPassVariantB);
        }
        // The texts of all seats are read again from the state, so that ShowPlays does not work on
        // those of the previous redraw.
        for (int32_t u = 0; u < kSeatCount; ++u)
            seatTexts->at(u) = SeatPlayText(state, u);
        ShowPlays(seatTexts);
        PlayPlayVoice();
        AdvanceSeatCardsLocation((uint8_t)c);
        UpdateVisibleHands();

        // The hands.
        if (c == m)
        {
            // The own play has changed the own hand, so it is laid out anew.
            LayoutMyHand();
            // Once the own hand is empty and the partner still has cards, the partner's hand is
            // laid out and its panel set to the normal layout.
            if (state.cardsLeft->at(m - 1) == 0 && state.cardsLeft->at(q - 1) > 0)
            {
                LayoutPartnerHand();
                if (view.Get() != nullptr && view->seatGroup.Get() != nullptr)
                    view->seatGroup->SetStateAt(kPartnerSeatView, kNormalLayout);
            }
        }
        else if (resuming)
            LayoutMyHand();
        // MarkPlayerAtSeat counts from 0, so position 1 is passed as 0. The other positions are
        // marked in closedHand, and only when their hand is closed.
        if (turnPosition == 1)
            api->MarkPlayerAtSeat(0);
        const bool partnerOpen = state.handShown->at(q - 1) == 1 || state.handShown->at(m - 1) == 1 || state.cardsLeft->at(m - 1) == 0 ||
                                 state.seatMarksC->at(m - 1) != 0;
        // A hand that is not shown is hidden, and the turn marked at its position.
        auto closedHand = [&](int32_t position, void (CardGame2Rules::*hide)()) {
            // The hide method is passed as a member pointer, so the partner's and both neighbours'
            // hands share these steps.
            if (turnPosition == position)
                api->MarkPlayerAtSeat(position - 1);
            (this->*hide)();
        };
        if (partnerOpen)
        {
            if (c == q || resuming)
                LayoutPartnerHand();
        }
        else
            closedHand(3, &CardGame2Rules::HidePartnerHand);
        // prevSeat and nextSeat can be 0 when no own seat was known, and IsSeat keeps that from
        // becoming index -1. The previous seat sits at position 4, the next one at 2.
        if (IsSeat(prevSeat) && state.handShown->at(prevSeat - 1) == 1)
            LayoutPrevSeatHand();
        else
            closedHand(4, &CardGame2Rules::HidePrevSeatHand);
        if (IsSeat(nextSeat) && state.handShown->at(nextSeat - 1) == 1)
            LayoutNextSeatHand();
        else
            closedHand(2, &CardGame2Rules::HideNextSeatHand);

        // The turn's buttons.
        if (!IsSeat(t) || state.turnHold->at(t - 1) > 0 || state.phase == kResultPhase)
            return;
        const int32_t control = state.handControl->at(m - 1);
        // Passing needs a play on the table; the seat that leads gets the play button without the
        // pass button.
        const bool canPass = state.lastPlay.cardCount >= 1;
        if (turnPosition == 1)
        {
            const bool mine = !autoPlaying && control != kControlledHand;
            ShowComponent(playButton, mine);
            ShowComponent(passButton, mine && canPass);
        }
        // With this control value the player also acts for the partner, so the second pair of
        // buttons follows the turn at position 3.
        if (control == kPartnerControl)
        {
            const bool partners = turnPosition == 3 && !autoPlaying;
            ShowComponent(partnerPlayButton, partners);
            ShowComponent(partnerPassButton, partners && canPass);
        }
        // Has to come after the buttons were set above, because it hides them again when automatic
        // play takes over.
        if (state.autoPlay->at(m - 1).autoOn == 1 && !IsSessionSeated())
        {
            autoPlaying = true;
            if (view.Get() != nullptr)
                ShowObject(view->autoPlayOverlay, true);
            ShowComponent(playButton, false);
            ShowComponent(passButton, false);
        }

        // The end of the hand.
        if (state.options.roundEnded)
        {
            StopDecision();
            const int32_t first = state.finishOrder->at(0);
            // A second finisher, or none at all, is the ordinary end and reveals the hands. Only a
            // single finisher leads to the big win test.
            if (first < 1 || state.finishOrder->at(1) != 0)
                RevealHands();
            else if (IsSeat(first))
            {
                // Points count for the pair, so the finisher's and the partner's are added. The
                // sum must exceed kBigWinPoints; reaching it exactly is not enough.
                const int32_t points = state.pointsTaken->at(first - 1) + state.pointsTaken->at(PartnerOf(first) - 1);
                if (points > kBigWinPoints)
                {
                    // Set before the reveal below, where RevealHands then returns without opening
                    // any hand.
                    bigWin = 1;
                    if (view.Get() != nullptr)
                        ShowObject(view->bigWinObject, true);
                }
            }
        }
        if (state.options.handsRevealed)
        {
            // Revealed hands end automatic play, so its overlay goes as well.
            autoPlaying = false;
            if (view.Get() != nullptr)
                ShowObject(view->autoPlayOverlay, false);
            RevealHands();
        }
        // Repeats on each redraw that gets this far with an empty own hand, until emptyHandHandled
        // is set.
        if (state.cardsLeft->at(m - 1) == 0 && !emptyHandHandled)
            HideDecisionButtons();
        // The team buttons change only when the partner has no cards left and the two hands are
        // not both shown.
        if (state.cardsLeft->at(q - 1) > 0 || (state.handShown->at(m - 1) != 0 && state.handShown->at(q - 1) != 0))
            return;
        ShowComponent(teamButtonA, false);
        // Offered only while neither partner has control of the other's hand set.
        ShowComponent(teamButtonB, control == 0 && state.handControl->at(q - 1) == 0);
    }

    void CardGame2Rules::RevealHands()
    {
        // Done ahead of the big win test, so the mark moves from -1 to 0 even when no hand is
        // opened.
        if (resumeMark == -1)
            resumeMark = 0;
        if (bigWin != 0)
            return;
        LayoutPartnerHand();
        LayoutPrevSeatHand();
        LayoutNextSeatHand();
        // Seats without cards keep their present panel; the own seat is included here, though its
        // hand is not laid out above.
        for (int32_t s = 1; s <= kSeatCount; ++s)
            if (state.cardsLeft->at(s - 1) > 0)
                SetSeatPanelLayout(ViewPosition(s), 1);
    }
}
