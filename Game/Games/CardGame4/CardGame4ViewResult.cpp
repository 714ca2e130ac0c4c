// The climbing table view's deal result, the dealer draw and the delayed start hooks.
#include "Game/Games/CardGame4/CardGame4View.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Session/ItemList.h"
#include "Game/Session/SeatView.h"
#include "Game/Common/Tween.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Game/Games/CardGame4/CardGame4Texts.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame4
{
    using MorvaEngine::Vector3;
    namespace vt = view_texts;

    namespace card_game4_view_result
    {
        Ref<System::String> ResultText(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }
        bool ResultLive(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }
        // Does nothing for an object that is not live, so callers can pass optional scene objects
        // without testing them first.
        void ResultShow(const Ref<MorvaEngine::GameObject>& object, bool active)
        {
            if (ResultLive(object))
                object->SetActive(active);
        }
        // MoveNext tests the player count against these bounds before it calls ChooseDrawRank,
        // which divides by that count. A lower bound below 1 would let a zero divisor through.
        constexpr int32_t kMinPlayers = 3, kMaxPlayers = 5;
        constexpr int32_t kEaseKind = 17, kLoopKind = 0;
        constexpr float kSecondTime = 0.01f;
    }

    using namespace card_game4_view_result;

    // Clears the table first, then picks the win or lose side from my own result line, and opens
    // the settlement panel last. Marks, animation ranges, sound and variant all hang on the single
    // lost flag, so they cannot disagree. ClearDealResult takes the table back to waiting.
    void CardGame4View::ShowDealResult()
    {
        if (seatGroup.Get() != nullptr)
            seatGroup->ForEachSetState(0);
        LevelLog::Info(ResultText(vt::kDealResultLog));
        // The null test sits in the loop condition, so a view without these labels skips the loop.
        for (int32_t i = 0; cardsLeftLabels.Get() != nullptr && i < cardsLeftLabels->get_Length(); ++i)
            ResultShow(cardsLeftLabels->at(i), false);
        seatList->ShowAll(false);
        seatList->ForEachSetState(1);
        HideHandEffects();
        ResultShow(autoPlayOverlay, false);
        // Both marks go off before one is shown; otherwise the mark of an earlier deal could stay
        // beside the new one.
        ResultShow(winMark, false);
        ResultShow(loseMark, false);
        ResultShow(resultPanel, false);
        if (ResultLive(settleButton))
            settleButton->get_gameObject()->SetActive(false);
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        // While this flag is set, OnRoomEvent returns early for nearly every event code, which
        // keeps room traffic from resetting the view under the result. ClearDealResult drops it
        // again.
        rules->settlementShown = true;
        // My line decides: the room's in a room session (the coin lines stay empty there); a
        // missing line counts as even.
        Ref<CardGame4Result> mine = (CardGame4Rules::IsSeatedInRoom() ? rules->roomResults : rules->coinResults)->at(0);
        // A total of -20 is lost, while 0 and 20 both take the other branch.
        const bool lost = mine.Get() != nullptr && mine->total < 0;
        int32_t variantKind, from, to;
        if (lost)
        {
            ResultShow(loseMark, true);
            seatList->SetAnimInt(0, seatAnimHash, kLoseAnim);
            variantKind = kLoseVariant;
            from = kLoseFrom;
            to = kLoseTo;
        }
        else
        {
            // An even deal counts as won.
            ResultShow(winMark, true);
            // These delayed actions are queued in this branch alone; a lost deal starts none and
            // sets kLoseAnim directly instead.
            StartDelayedAction(kShowSeatItems, 0, kWinShowItems);
            StartDelayedAction(2, 0, kWinAction2);
            StartDelayedAction(3, 0, kWinAction3);
            variantKind = kWinVariant;
            from = kWinFrom;
            to = kWinTo;
        }
        if (seatGroup.Get() != nullptr)
            seatGroup->SetAnimInt(0, seatAnimHash, DrawRange(from, to + 1));
        PlayViewSound(ResultText(lost ? vt::kLoseClip : vt::kWinClip));
        // Starts at -1 so that a pick which yields nothing leaves the animation alone. On a loss,
        // a picked variant replaces the kLoseAnim value set above, because both write the same
        // parameter of slot 0.
        int32_t variant = -1;
        GameUtil::PickRandomVariant(kVariantCount, kVariantPick, variantFlag, variantCounter, variant, 0, variantKind);
        if (variant >= 0)
            seatList->SetAnimInt(0, seatAnimHash, variant);
        settlePanel->SetActive(true);
        settlementObject = settlePanel;  // the object the rules' round reset hides
        rules->countdownLabel = countdownLabel;
        GameUtil::HideAllPanels();
    }

    // Phase and flag are set before ResetView so that the reset already runs in the waiting state.
    // With settlementShown false, room events can reset the table again.
    void CardGame4View::ClearDealResult()
    {
        seatList->ForEachSetState(0);
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        rules->state.phase = CardGame4Rules::kWaiting;
        rules->settlementShown = false;
        rules->ResetView();
        // ResetView returns at once while the view is not ready, but this cell is zeroed either
        // way.
        get_SeatGrid()->at(kResultCell)->at(kResultCellColumn) = 0;
    }

    void CardGame4View::ResetSeatListAnims()
    {
        ResetSeatAnims();
        seatList->SetAnimInt(0, seatAnimHash, 0);
    }

    // [SECTION] The dealer draw
    void CardGame4View::StartDealerDraw(int32_t seat) { StartCoroutine(DealerDraw(seat)); }

    // Only builds the routine. The card is not touched until the first MoveNext call, so the
    // conditions for a draw are tested there and not here.
    CardGame4View::IteratorRef CardGame4View::DealerDraw(int32_t seat)
    {
        return New<CardGame4Routine>(CardGame4Routine::kDealerDraw, seat, Ref<CardGame4View>(this));
    }

    // Looks for a rank that counts round to the given seat: its remainder by the player count must
    // equal the seat number less the zero entries among the first seat values. With seat 3, values
    // 5, 0, 7 and three players, one entry is empty, so the wanted remainder is 2 and ranks such
    // as 2, 5 or 8 fit.
    int32_t CardGame4View::ChooseDrawRank(int32_t seat)
    {
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        Ref<Array<int32_t>> values = rules->get_SeatValues();
        int32_t empty = 0;
        // Stops at the shorter of seat and the array length; a null array counts as no empty
        // seats.
        for (int32_t i = 0; i < seat && values.Get() != nullptr && i < values->get_Length(); ++i)
            empty += values->at(i) == 0 ? 1 : 0;
        const int32_t want = seat - empty;
        // Used as a divisor below, so it must not be zero. MoveNext checks the range before it
        // calls this method.
        const int32_t players = rules->state.playerCount;
        int32_t r = 0;
        bool matched = false;
        // The number of tries is capped so that bad luck cannot keep the frame in this loop. A
        // miss on every try is settled by the fallback below.
        for (int32_t i = 0; i < kDrawTries && !matched; ++i)
        {
            r = DrawRange(1, kDrawRanks + 1);
            matched = r % players == want;
        }
        if (!matched)
        {
            // Tries the seat number itself, then the wanted remainder plus one full round. With
            // seat 4, two empty entries and three players, 2 is wanted; 4 leaves 1, so the result
            // is 2 + 3 = 5. When the wanted number equals the player count no remainder can match:
            // seat 3 of 3 without empty entries ends here with 6.
            r = seat;
            if (r % players != want)
                r = want + players;
        }
        LevelLog::Error(System::String::Concat(
            System::String::Concat(ResultText(vt::kDrawLog), System::ToString(seat), ResultText(vt::kDrawLogEmpty)),
            System::String::Concat(System::ToString(empty), ResultText(vt::kDrawLogRank), System::ToString(r))));
        return r;
    }

    void CardGame4View::ShowRandomDrawFace() { CardGame4Rules::ShowMeshCardById(System::ToString(DrawRange(1, CardGame4Rules::kDeckSize)), drawCard); }

    // Seats count from 1, so seat 1 reads view 0. Any seat outside 1 to the player count gives the
    // zero vector, and that includes the 0 which MoveNext stores when it skips the final card.
    Vector3 CardGame4View::DrawTarget(int32_t seat)
    {
        if (seat < 1 || seat > get_PlayerCount())
            return Vector3(0.0f, 0.0f, 0.0f);
        return seatGroup->Views->at(seat - 1)->get_transform()->get_position();
    }

    // Closes a dealer draw. Setting turnMode to 0 matters for later draws too, since a routine
    // that starts while it is 0 ends without showing the card.
    void CardGame4View::DealerDrawDone(int32_t seat)
    {
        if (seat == kDealerSeat && ResultLive(playButtons))
            playButtons->get_gameObject()->SetActive(true);
        drawCard->get_gameObject()->SetActive(false);
        // The next draw records the card's position at that moment as its home, so a card left at
        // the seat would make that seat the new home.
        drawCard->get_transform()->set_position(drawCardHome);
        CardGame4Rules::get_Current()->state.turnMode = 0;
    }

    // [SECTION] The delayed start hooks
    void CardGame4View::StartCountdownLater() { StartCoroutine(CountdownLater()); }

    CardGame4View::IteratorRef CardGame4View::CountdownLater()
    {
        return New<CardGame4Routine>(CardGame4Routine::kCountdown, 0, Ref<CardGame4View>(this));
    }

    void CardGame4View::StartRulesRefreshLater() { StartCoroutine(RulesRefreshLater()); }

    // The kPass routine waits kPassDelay and then calls SendPlay(false) on the rules.
    CardGame4View::IteratorRef CardGame4View::RulesRefreshLater()
    {
        return New<CardGame4Routine>(CardGame4Routine::kPass, 0, Ref<CardGame4View>(this));
    }

    // [SECTION] The routines
    CardGame4Routine::CardGame4Routine(Kind kind_, int32_t seat_, Ref<CardGame4View> view_)
        : kind(kind_), faceCount(0), seat(seat_), finalCard(0), delay(0.0f), action(0), view(view_), disposing(false), state(kStart)
    {
    }

    // The slot is kept in the seat field, and MoveNext hands it back as the second argument of
    // RunDelayedAction.
    CardGame4Routine::CardGame4Routine(float delay_, int32_t action_, int32_t slot_, Ref<CardGame4View> view_)
        : kind(kDelayed), faceCount(0), seat(slot_), finalCard(0), delay(delay_), action(action_), view(view_), disposing(false),
          state(kStart)
    {
    }

    // Ends a step that wants to go on: it stores the pause in current, names the state to resume
    // in, and returns true for MoveNext to pass on.
    bool CardGame4Routine::Wait(float seconds, int32_t next)
    {
        current = New<MorvaEngine::WaitForSeconds>(seconds);
        // MoveNext has already set kDone, so a routine that is being disposed stays finished
        // instead of being armed again.
        if (!disposing)
            state = next;
        return true;
    }

    // Each call takes the saved state and marks the routine done before it works. Only Wait sets a
    // further state, so a plain return false ends the routine for good. The three short kinds wait
    // once and act in state 1; the dealer draw shows faces in state 1 and starts the flight in
    // state 2.
    bool CardGame4Routine::MoveNext()
    {
        const int32_t at = state;
        state = kDone;
        if (at == kDone)
            return false;
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        switch (kind)
        {
            case kCountdown:
                if (at == kStart)
                    return Wait(CardGame4View::kCountdownDelay, 1);
                rules->countdownRunning = true;
                rules->countdownTicks = 0;
                view->StartCountdown();
                return false;
            case kPass:
                if (at == kStart)
                    return Wait(CardGame4View::kPassDelay, 1);
                rules->SendPlay(false);
                return false;
            case kDelayed:
                if (at == kStart)
                    return Wait(delay, 1);
                view->RunDelayedAction(action, seat);
                return false;
            case kDealerDraw: break;
        }
        // Only kDealerDraw leaves the switch; the other kinds have returned by now.
        Ref<CardMesh> card = view->drawCard;
        if (at == kStart)
        {
            // Tested before the home position is stored, so a draw that is refused changes
            // nothing.
            if (!ResultLive(card) || rules->state.turnMode == 0)
                return false;
            view->drawCardHome = card->get_transform()->get_position();
            card->get_gameObject()->SetActive(true);
            faceCount = 0;
            view->ShowRandomDrawFace();
            return Wait(CardGame4View::kFaceSeconds, 1);
        }
        if (at == 1)
        {
            // The first face was shown in the start state, so kDrawFaces counts that one as well.
            // If it were 3, this step would show two more faces and go on to the final card at the
            // third call.
            if (++faceCount < CardGame4View::kDrawFaces)
            {
                view->ShowRandomDrawFace();
                return Wait(CardGame4View::kFaceSeconds, 1);
            }
            const int32_t players = rules->state.playerCount;
            if (players < kMinPlayers || players > kMaxPlayers)
            {
                // Server data the draw cannot count around: no final card, the card flies home.
                LevelLog::Error(System::String::Concat(ResultText(vt::kDrawSkipped), System::ToString(players)));
                // Seat 0 makes DrawTarget return the zero vector and is also the argument passed
                // on when the flight completes.
                seat = 0;
                return Wait(CardGame4View::kFinalSeconds, 2);
            }
            const int32_t rank = view->ChooseDrawRank(seat);
            // The rank is the offset inside a block of kDrawRanks ids, and the random factor picks
            // the block. Factor 2 with rank 5 gives 2 * kDrawRanks + 5, so the chosen rank
            // survives whichever block is drawn.
            finalCard = view->DrawRange(1, 4) * CardGame4View::kDrawRanks + rank;
            CardGame4Rules::ShowMeshCardById(System::ToString(finalCard), card);
            return Wait(CardGame4View::kFinalSeconds, 2);
        }
        target = view->DrawTarget(seat);
        Ref<Array<Ref<System::Object>>> pairs = Array<Ref<System::Object>>::New(20);
        int32_t i = 0;
        // Writes a key and then its value in neighbouring slots. The index i is captured by
        // reference, so after the last call it holds the number of slots filled.
        auto put = [&](const char* key, Ref<System::Object> value) {
            pairs->at(i++) = ResultText(key);
            pairs->at(i++) = value;
        };
        put(Tween::kPosition, Box(target));
        put(Tween::kTime, Box(CardGame4View::kFlightSeconds));
        put(Tween::kDelay, Box(kSecondTime));
        put(Tween::kEase, Box(kEaseKind));
        put(Tween::kLoop, Box(kLoopKind));
        put(Tween::kComplete, ResultText(vt::kDrawDoneMethod));
        put(Tween::kCompleteArgument, Box(seat));
        put(Tween::kCompleteTarget, view->get_gameObject());
        // Eight pairs fill 16 of the 20 slots. The copy holds just those 16, so no empty keys
        // reach Tween::Hash.
        Ref<Array<Ref<System::Object>>> used = Array<Ref<System::Object>>::New(i);
        for (int32_t k = 0; k < i; ++k)
            used->at(k) = pairs->at(k);
        // The routine ends here while the tween carries the card on; whatever follows the flight
        // depends on the completion entries above.
        Tween::MoveTo(card->get_gameObject(), Tween::Hash(used));
        return false;
    }

    // A finished routine cannot be rewound; running it again takes a new object from the view's
    // factory methods.
    void CardGame4Routine::Reset() { Throw(New<System::NotSupportedException>()); }

    // The flag covers a Wait that happens after this call, and the state makes any later MoveNext
    // return false.
    void CardGame4Routine::Dispose()
    {
        disposing = true;
        state = kDone;
    }
}

QUORAX_REGISTER(game::cardgame4::CardGame4Routine, game::kGameImage)
{
    QUORAX_FIELD(faceCount);
    QUORAX_FIELD(seat);
    QUORAX_FIELD(finalCard);
    QUORAX_FIELD(delay);
    QUORAX_FIELD(action);
    QUORAX_FIELD(target);
    QUORAX_FIELD(view);
    QUORAX_FIELD(current);
    QUORAX_FIELD(disposing);
    QUORAX_FIELD(state);
    QUORAX_METHOD(MoveNext);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(Reset);
    QUORAX_METHOD(Dispose);
}
