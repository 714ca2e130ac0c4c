// Card table game 2: the voice clip of the play just made, the team result animations and the
// end-of-round display with the seat totals.
#include "Game/Games/CardGame2/CardGame2Rules.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/HandCard.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Games/CardGame2/CardGame2View.h"
#include "Game/Games/CardGame2/CardText.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Random.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame2
{
    using System::String;
    using StringRef = Ref<String>;

    namespace card_game2_voices
    {
        StringRef VoiceText(const char* text) { return StringRef(QuoraxStringNew(text)); }

        template<class T>
        int32_t VoiceLength(const Ref<Array<T>>& a) { return a.Get() != nullptr ? a->get_Length() : 0; }

        // Checks the index against this row's own length, so ShowRoundEnd can walk rows of
        // different lengths with a single counter.
        void HideSlot(const CardGame2Rules::HandCards& row, int32_t i)
        {
            if (i < VoiceLength(row) && MorvaEngine::Object::op_Implicit(row->at(i)))
                row->at(i)->get_gameObject()->SetActive(false);
        }
    }

    using namespace card_game2_voices;

    // Picks at most one clip for an ordinary play, by priority: the low-card warning first, then
    // the pass, then a clip by number of cards. Clip names are assembled from a common head, so
    // the text constants and the numbers must match the names of the existing clips.
    void CardGame2Rules::PlayPlayVoice()
    {
        const CardGame2PlayRecord& play = state.currentPlay;
        const int32_t seat = play.seat;
        if (play.rank > kLongestVoicedRank || !IsSeat(seat))
            return;
        // Seats and view positions are both one-based but differ: seat indexes the game state, p
        // indexes what is arranged around the local player. GetPlayerAtView takes the position
        // zero-based, hence p - 1.
        const int32_t p = ViewPosition(seat);
        Ref<CardGame2View> view = get_TypedView();
        const int32_t seatCount = view.Get() != nullptr ? view->SeatCount() : kSeatCount;
        Ref<PlayerInfo> player = RequestApi::get_Instance()->GetPlayerAtView(p - 1, seatCount, true);
        if (player.Get() == nullptr)
        {
            LevelLog::Warning(String::Concat(VoiceText(texts::kNoVoicePlayer), System::ToString(p)));
            return;
        }
        // P V S a: every clip of this speaker starts so.
        const StringRef separator = String::Create(kSeparator, 1);
        const StringRef head = String::Concat(VoiceText(texts::kPlayClipPrefix), get_VoiceSet(), separator, System::ToString(player->Attr5));
        auto play3 = [&](const char* a, StringRef b, const char* c) {
            PlayClip(String::Concat(head, VoiceText(a), b, VoiceText(c)));
        };

        const int32_t left = state.cardsLeft->at(seat - 1);
        // The warning replaces the play's own clip and is spoken once per position while its flag
        // stays set. Requiring cardCount of at least 1 keeps a pass from triggering it. cardsLeft
        // goes by seat, cardsLeftAnnounced by view position.
        if (left >= 1 && left < kCardsLeftWarning && play.cardCount >= 1 && cardsLeftAnnounced->at(p - 1) == 0)
        {
            cardsLeftAnnounced->at(p - 1) = 1;
            play3(texts::kPlayClipLeft, System::ToString(left), texts::kPlayClipEndX);
            return;
        }
        // A play without card text is a pass. There is no return here; a cardCount of 0 ends the
        // method at the check that follows.
        if (String::IsNullOrEmpty(CardText::Read(play.cardText)))
            PlayClip(String::Concat(head, VoiceText(texts::kPlayClipPass)));

        const int32_t n = play.cardCount;
        if (n == 0)
            return;
        if (n == 1 || n == 2)
        {
            if (play.rank == kUnvoicedRank)
                return;
            if (play.rank >= kSmallJoker)
            {
                // The jokers have their own clips, two numbers below their rank.
                play3("", String::Concat(separator, System::ToString(play.rank - 2)), texts::kPlayClipEndY);
                return;
            }
            // The highest plain rank uses the clip numbered one below it, and lower ranks use
            // their own number. This goes with the shift of two applied to the jokers above.
            const int32_t rank = play.rank == kHighestPlain ? kHighestPlain - 1 : play.rank;
            // The card count is part of the name, so a single and a pair of the same rank have
            // separate clips.
            PlayClip(String::Concat(head, separator, System::ToString(n),
                                    String::Concat(VoiceText(texts::kPlayClipMiddle), System::ToString(rank), VoiceText(texts::kPlayClipEndX))));
            return;
        }
        if (n == 3)
        {
            // Only this voice set has several clips for three cards. Range excludes its upper
            // bound, so the variants run from 0 to kThreeVariants - 1.
            if (String::Equals(get_VoiceSet(), VoiceText(texts::kVoiceSetMarked)))
                play3(texts::kPlayClipThreeA, System::ToString(MorvaEngine::Random::Range(0, kThreeVariants)), texts::kPlayClipEndY);
            else
                PlayClip(String::Concat(head, VoiceText(texts::kPlayClipThreeB)));
            return;
        }
        // Reached with four or more cards. Counts from kBombSize to 6 share one clip; 7 and above
        // take the other.
        PlayClip(String::Concat(head, VoiceText(n >= kBombSize && n <= 6 ? texts::kPlayClipFour : texts::kPlayClipLong)));
    }

    void CardGame2Rules::ShowBottomOnDealCards()
    {
        // Fills bottomFaces, so it has to run before the loop reads the array's length and values.
        ComputeBottomCards();
        // Stops at the shortest of the three limits, so missing deal cards or faces leave the
        // remaining cards as they are.
        for (int32_t k = 0; k < kBottomCardsOptionA && k < VoiceLength(dealCards) && k < VoiceLength(bottomFaces); ++k)
        {
            if (!MorvaEngine::Object::op_Implicit(dealCards->at(k)))
                continue;
            Ref<CardMesh> mesh = dealCards->at(k)->GetComponent<CardMesh>();
            if (MorvaEngine::Object::op_Implicit(mesh))
                ShowCardFace(System::ToString(bottomFaces->at(k)), mesh, 1, 1, true);
        }
    }

    // Gives each position's result object the won or lost state as seen from the local seat.
    // Without a view or a valid seat of one's own there is no side to judge from, and nothing
    // plays.
    void CardGame2Rules::PlayTeamResultAnims()
    {
        Ref<CardGame2View> view = get_TypedView();
        const int32_t m = MySeat();
        if (view.Get() == nullptr || !IsSeat(m))
            return;
        const bool won = state.seatResult->at(m - 1) >= 1;
        for (int32_t i = 0; i < VoiceLength(openHandMarks) && i < VoiceLength(view->seatResultAnimObjects); ++i)
        {
            // Positions 1 and 3 (indexes 0 and 2) are my side.
            const bool mySide = i % 2 == 0;
            // The comparison covers both teams: if my side lost, won is false, and at index 1
            // mySide is false too, so the two are equal and the opponent gets the won state.
            PlayAnimatorState(view->seatResultAnimObjects->at(i), VoiceText(won == mySide ? texts::kWonState : texts::kLostState), kAnimLayer,
                              kAnimFromStart);
        }
    }

    // Runs between rounds for a seated session with optionA set. Each seat is mapped to its view
    // position, where a fresh SeatResult replaces the last round's and the total is read again
    // from the room.
    void CardGame2Rules::RefreshSeatTotals()
    {
        if (!IsSessionSeated() || options.optionA == 0)
            return;
        for (int32_t i = 1; i - 1 < VoiceLength(openHandMarks); ++i)
        {
            const int32_t p = ViewPosition(i);
            // A seat without a place in the view is skipped, as p - 1 would index outside the
            // arrays.
            if (p < 1 || p > kSeatCount)
                continue;
            seatResults->at(p - 1) = New<SeatResult>();
            seatTotals->at(p - 1) = RoomMemberValue(p - 1);
        }
    }

    // Handles two endings. While state.options.roundEnded is false, the table is cleared and the
    // next round starts; once it is true, the final result is shown, voiced and settled. Both
    // paths share the two lambdas that hide hands and hints.
    void CardGame2Rules::ShowRoundEnd()
    {
        Ref<CardGame2View> view = get_TypedView();
        const bool seated = IsSessionSeated();
        if (!seated && view.Get() != nullptr)
            view->RefreshSeatViews();
        MorvaEngine::Debug::LogError(VoiceText(texts::kRoundEndLog));
        if (!seated)
            for (int32_t q = 1; q <= kSeatCount; ++q)
                SetSeatPanelLayout(q, 1);

        auto hideHands = [&]() {
            // The length of myHandCards drives the loop for all four rows. HideSlot tolerates
            // shorter rows, but slots past that length in a longer row are not reached.
            for (int32_t i = 0; i < VoiceLength(myHandCards); ++i)
                for (const HandCards* row : { &myHandCards, &partnerHandCards, &prevSeatHandCards, &nextSeatHandCards })
                    HideSlot(*row, i);
            for (int32_t j = 0; j < VoiceLength(cardsLeftLabels); ++j)
            {
                ShowComponent(cardsLeftLabels->at(j), false);
                if (view.Get() != nullptr && j < VoiceLength(view->cardsLeftBacks))
                    ShowObject(view->cardsLeftBacks->at(j), false);
            }
        };
        auto hideHints = [&]() {
            ShowComponent(hintLabel1, false);
            ShowComponent(hintLabel2, false);
            if (view.Get() != nullptr)
            {
                ShowObject(view->callPanel1, false);
                ShowObject(view->callPanel2, false);
            }
        };

        if (!state.options.roundEnded)
        {
            MorvaEngine::Debug::Log(VoiceText(texts::kNextRoundLog));
            RefreshSeatTotals();
            if (view.Get() != nullptr)
                view->SetDeckCardsVisible(false);
            hideHints();
            hideHands();
            // Comes last, because the hiding steps above would otherwise clear what the new round
            // has put on the table.
            StartRound();
            return;
        }

        MorvaEngine::Debug::Log(VoiceText(texts::kGameEndLog));
        if (view.Get() != nullptr)
            view->SetDeckCardsVisible(false);
        if (!seated)
            ShowResult(true);
        idleTicks = 0;
        hideHints();
        if (options.optionA != 0)
            ShowBottomOnDealCards();
        hideHands();
        const int32_t m = MySeat();
        // Without a valid seat won stays false, so the lost clip is played. The seat test must
        // come first, as it guards the m - 1 index.
        const bool won = IsSeat(m) && state.seatResult->at(m - 1) >= 1;
        PlayClip(VoiceText(won ? texts::kWonClip : texts::kLostClip));
        SettleRound();
        PlayTeamResultAnims();
        if (view.Get() != nullptr && view->prefabComponent.Get() != nullptr)
            view->prefabComponent->ForEachSetState(kResultItemState);
        if (view.Get() != nullptr)
        {
            // Exactly one of the two result objects is visible: A needs flagB and a bigWin of 0,
            // and any other combination shows B.
            const bool objectA = state.options.flagB && bigWin == 0;
            ShowObject(view->resultObjectA, objectA);
            ShowObject(view->resultObjectB, !objectA);
        }
    }
}
