// Game5Rules' drawing of the table state: the turn, the finishing order, the round result
// and the seat-record result (Game5Rules.h).
#include <initializer_list>

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardGame5/Game5Rules.h"
#include "Game/Games/CardGame5/Game5TableView.h"
#include "Game/Games/CardGame5/Game5Texts.h"
#include "Game/Games/CardGame5/HandCard.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Random.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame5
{
    using System::String;
    using StringRef = Ref<String>;

    namespace
    {
        // Two calls with the same literal need not give the same object, so text from here is
        // compared with String::op_Equality, which goes by content.
        StringRef T(const char* text) { return StringRef(QuoraxStringNew(text)); }

        // Gathers the parts in a managed array because String::Concat takes any number of strings
        // only in that form; a null part adds nothing to the result.
        StringRef Join(std::initializer_list<StringRef> parts)
        {
            Ref<Array<StringRef>> array = Array<StringRef>::New((int32_t)parts.size());
            int32_t i = 0;
            for (const StringRef& part : parts)
                array->at(i++) = part;
            return String::Concat(array);
        }
        constexpr int32_t kScoreKind = 2;
        constexpr float kRoomResultY = -55.5f, kCoinResultY = -186.5f;
        constexpr int32_t kRoomResultLayout = 3;
        constexpr int32_t kNoSpriteIndex = -1;  // the base adds only its sprite suffix
        // With the high end excluded the draw gives 1 to 99: 1 to 50 pick kPassEffectShort and 51
        // to 99 pick kPassEffectLong.
        constexpr int32_t kPassDrawLow = 1, kPassDrawHigh = 100;  // high exclusive
        constexpr int32_t kPassShortBelow = 51, kPassEffectShort = 4, kPassEffectLong = 30;
        constexpr int32_t kTurnMark = 19;
        constexpr int32_t kVoiceKind = 5;
        constexpr int32_t kEffectScoreA = 1, kEffectCount = 2, kEffectScoreD = 3;
        constexpr int32_t kHighestAnnouncedRank = 17, kFewCards = 11, kBigLevel = 6;
        constexpr int32_t kLowestNamedRank = 3, kHighestNamedRank = 15, kTripleVariants = 4;
        constexpr int32_t kPhraseMode = 2;
    }

    // Orders count from 1 but picture names from 0. With 4 players, order 1 gives the prefix plus
    // "0", order 3 gives the prefix plus "2", and order 4 gives the last-place picture.
    StringRef Game5Rules::FinishPictureName(int32_t finishOrder, int32_t playerCount)
    {
        if (finishOrder == playerCount)
            return T(texts::kLastPlacePicture);
        return String::Concat(T(texts::kFinishPrefix), System::ToString(finishOrder - 1));
    }

    void Game5Rules::ShowFinishOrder()
    {
        for (int32_t seat = 1; seat <= kSeatCount; ++seat)
        {
            const int32_t order = State.FinishOrder->at(seat - 1);
            // An order of 0 means the seat has not gone out yet. The one seat left at the round's
            // end still has 0 here, and RefreshPlayPhase draws its picture itself.
            if (State.InRound->at(seat - 1) == 0 || order == 0)
                continue;
            // The state arrays are indexed by seat and the pictures by position as seen from my
            // place, so the index goes through SeatToView, which counts from 1.
            ObjectRef picture = FinishPictures->at(SeatToView(seat) - 1);
            SetObjectSprite(picture, FinishPictureName(order, State.PlayerCount), kNoSpriteIndex, true);
            ShowObject(picture, true);
        }
    }

    // Acts when the seat on turn is at view position 1, the local player's. RefreshPlayPhase hides
    // the action bar first, so a turn without a possible play leaves the bar hidden.
    void Game5Rules::ShowMyTurn()
    {
        if (SeatToView(State.TurnSeat) != 1)
            return;
        Ref<Game5TableView> view = get_TypedView();
        if (!CanBeat(State.TurnSeat))
        {
            // With no card that beats the table there is nothing to choose, so the view sends the
            // state after a delay. If the table already has auto play on for my seat, nothing is
            // sent from here.
            if (State.AutoPlay->at(MySeat - 1).second == 0 && view.Get() != nullptr)
                view->SendStateLater();
        }
        else if (Options.ResultMode < 2 && !AutoPlayOn)
            ShowObject(ActionBar, true);
    }

    // Shows the anchors of all seats, whether or not a player sits there; RefreshPlayPhase by
    // itself shows only those with a player.
    void Game5Rules::ShowHandPhase()
    {
        LayOutHand();
        for (int32_t p = 1; SeatAnchors.Get() != nullptr && p <= kSeatCount && p <= SeatAnchors->get_Length(); ++p)
            ShowObject(SeatAnchors->at(p - 1), true);
        RefreshPlayPhase();
    }

    // The result is indexed by seat minus 1, not by view position, so callers convert with
    // SeatToView before they touch the table's objects.
    Ref<Array<StringRef>> Game5Rules::DecodeSeatPlays()
    {
        Ref<Array<StringRef>> texts = Array<StringRef>::New(kSeatCount);
        for (int32_t seat = 1; seat <= kSeatCount; ++seat)
            texts->at(seat - 1) = DecodeText(State.SeatPlays->at(seat - 1).CardText, true);
        return texts;
    }

    // Tells real cards from the two other cases: no text at all, and the marker of a pass.
    bool Game5Rules::IsPlayText(const StringRef& text)
    {
        return !String::IsNullOrEmpty(text) && !String::op_Equality(text, T(texts::kPassMarker));
    }

    // Redraws the table from State. The steps depend on their order: UpdateSeatEffects switches
    // all played cards off, the seats' cards are then drawn again, the seat on turn is cleared,
    // and the round's end and my empty hand come last so that they override what was shown before.
    void Game5Rules::RefreshPlayPhase()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<Game5TableView> view = get_TypedView();
        for (int32_t p = 1; SeatAnchors.Get() != nullptr && p <= kSeatCount && p <= SeatAnchors->get_Length(); ++p)
            if (api->GetPlayerAtView(p - 1, kSeatCount, false).Get() != nullptr)
                ShowObject(SeatAnchors->at(p - 1), true);
        // Seat 0 means there is no play to show yet; that case is handled apart and returns early,
        // so the code after it can count on a play.
        const int32_t playSeat = State.MyPlay.Seat;
        if (FirstRefresh || playSeat == 0)
            LayOutHand();
        // Hidden on each refresh and shown again below only if it is my turn, so a bar from the
        // previous turn cannot stay.
        ShowObject(ActionBar, false);
        ShowObject(TableObject, true);
        UpdateSeatEffects();
        const int32_t r = MorvaEngine::Random::Range(kPassDrawLow, kPassDrawHigh);
        const bool meOnTurn = SeatToView(State.TurnSeat) == 1;
        // Guards each index with MySeat - 1 below; a viewer without a seat at this table fails the
        // test.
        const bool meInRange = MySeat >= 1 && MySeat <= kSeatCount;
        Ref<Array<StringRef>> plays = DecodeSeatPlays();
        StringRef mode = T(texts::kPlayMode);
        if (playSeat == 0)
        {
            // A new deal during a running table starts with the draw for the first player. On the
            // first refresh the draw is skipped and the current state is shown at once.
            if (State.DealCount > 0 && !FirstRefresh)
            {
                const int32_t p = SeatToView(State.TurnSeat);
                if (view.Get() != nullptr)
                    view->StartFirstPlayerDraw(p);
                // The turn mark is set here because the return leaves out the code at the end that
                // normally sets it.
                api->SetPlayerValueAtView(p - 1, kTurnMark, kSeatCount);
                return;
            }
            if (meOnTurn && Options.ResultMode < 2 && !AutoPlayOn)
                ShowObject(ActionBar, true);
            FirstRefresh = false;
            // Takes over auto play that the table already records for my seat, which matters when
            // this client's own flag was not set. It needs cards in my hand.
            if (meInRange && State.AutoPlay->at(MySeat - 1).second > 0 && State.CardsLeft->at(MySeat - 1) != 0)
            {
                AutoPlayOn = true;
                ShowObject(get_StateObject(), true);
            }
            // In this mode the plays already lying on the table are shown for each seat, not just
            // the latest one. The hand is laid out once after the loop, when all table cards are
            // marked.
            if (Options.ResultMode == kRoomResultLayout)
            {
                for (int32_t seat = 1; seat <= kSeatCount; ++seat)
                {
                    if (String::IsNullOrEmpty(plays->at(seat - 1)))
                        continue;
                    const int32_t p = SeatToView(seat);
                    if (view.Get() != nullptr)
                        view->ShowPlay(p - 1, plays->at(seat - 1), mode);
                    MarkTableCards(seat, plays->at(seat - 1));
                    ShowPlayCaption(p, State.SeatPlays->at(seat - 1));
                }
                LayOutHand();
            }
            return;
        }
        // Counts from 1. ShowPlay and GetPlayerAtView take positions from 0, hence c - 1, while
        // SeatLabelAt and SetSeatState take c itself.
        const int32_t c = SeatToView(playSeat);
        if (playSeat >= 1 && playSeat <= kSeatCount && IsPlayText(plays->at(playSeat - 1)))
        {
            if (view.Get() != nullptr)
                view->ShowPlay(c - 1, plays->at(playSeat - 1), mode);
            MarkTableCards(playSeat, plays->at(playSeat - 1));
            ShowPlayCaption(c, State.MyPlay);
        }
        else
        {
            // No cards in the text means a pass: the seat's label gets the pass text that matches
            // the player's voice number. A missing player counts as voice 0 and gets kPassTextB.
            Ref<PlayerInfo> player = api->GetPlayerAtView(c - 1, kSeatCount, false);
            const bool firstVoice = player.Get() != nullptr && GameBase::GetPlayerNumber(player->UserId, kVoiceKind) != 0;
            if (Ref<UiItem> label = SeatLabelAt(c); MorvaEngine::Object::op_Implicit(label))
            {
                GameUtil::SetItemVisual(label, String::Empty(), T(firstVoice ? texts::kPassTextA : texts::kPassTextB), false, StringRef());
                if (view.Get() != nullptr)
                    view->PulseScale(label->get_gameObject(), MorvaEngine::Vector3(1.0f, 1.0f, 1.0f), MorvaEngine::Vector3(0.1f, 0.1f, 0.1f));
            }
            if (view.Get() != nullptr)
                view->SetSeatState(c, kSeatStateTurn, r < kPassShortBelow ? kPassEffectShort : kPassEffectLong);
        }
        // Draws the cards of all seats again, since UpdateSeatEffects has just hidden them. k is a
        // seat, while l is the view row counted from 0.
        for (int32_t k = 1; SlotGrid.Get() != nullptr && k <= kSeatCount; ++k)
        {
            if (!IsPlayText(plays->at(k - 1)))
                continue;
            const int32_t l = SeatToView(k) - 1;
            Ref<Array<StringRef>> ids = plays->at(k - 1)->Split(texts::kSeparatorChar);
            const int32_t n = ids->get_Length();
            const int32_t b = PlayStartColumn(n);
            // While the seat's play animation object is active, its fixed cards stay hidden, or
            // the same play would be seen twice.
            const bool animating = view.Get() != nullptr && view->playAnimObjects.Get() != nullptr &&
                                   view->playAnimObjects->at(l)->get_gameObject()->get_activeSelf();
            if (animating)
                continue;
            // The cards start at column b; the second test drops cards that would fall past the
            // end of the row.
            for (int32_t i = 0; i < n && i + b < SlotGrid->at(l)->get_Length(); ++i)
            {
                // Folds ids into 1 to kDeckSize, so that copies from further decks show the same
                // face: kDeckSize + 5 becomes 5, and kDeckSize itself becomes 0 and is turned back
                // into kDeckSize. Text that is no number also ends as 0.
                int32_t f = 0;
                System::TryParse<int32_t>(ids->at(i), f);
                f %= kDeckSize;
                ShowPlayedCard(System::ToString(f == 0 ? kDeckSize : f), SlotGrid->at(l)->at(i + b), i, n, k == State.LastPlay.Seat, k);
            }
        }
        AnnouncePlay();
        ShowFinishOrder();
        // The hand needs a new layout when there is no play, when the play was mine, or when my
        // turn has come.
        if (playSeat == 0 || playSeat == MySeat || State.TurnSeat == MySeat)
            LayOutHand();
        // The range test comes first because it protects the array index. A turn seat outside the
        // table gives false here, so the next condition tests the range again.
        const bool turnSeatOut = State.TurnSeat >= 1 && State.TurnSeat <= kSeatCount && State.FinishOrder->at(State.TurnSeat - 1) != 0;
        if (!turnSeatOut && (Game5Phase)State.Phase != Game5Phase::RoundResult && State.TurnSeat >= 1 && State.TurnSeat <= kSeatCount)
        {
            // Removes the seat's previous play before it moves again. This has to come after the
            // drawing loop above, which would otherwise put those cards back.
            const int32_t turnRow = SeatToView(State.TurnSeat) - 1;
            for (int32_t i = 0; SlotGrid.Get() != nullptr && turnRow >= 0 && i < SlotGrid->at(turnRow)->get_Length(); ++i)
                if (Ref<CardMesh> slot = SlotGrid->at(turnRow)->at(i); MorvaEngine::Object::op_Implicit(slot))
                    slot->get_gameObject()->SetActive(false);
            ShowMyTurn();
            api->SetPlayerValueAtView(turnRow, kTurnMark, kSeatCount);
        }
        // The round's end is drawn even when the turn seat has just gone out: it is the last
        // refresh of the round.
        if (State.OutCount >= State.PlayerCount - 1)
        {
            if (view.Get() != nullptr)
                view->OnRoundEnd();
            ShowObject(ActionBar, false);
            api->MarkPlayerAtSeat(-1);
            for (int32_t seat = 1; seat <= kSeatCount; ++seat)
                if (State.InRound->at(seat - 1) != 0 && State.FinishOrder->at(seat - 1) == 0)
                {
                    ObjectRef picture = FinishPictures->at(SeatToView(seat) - 1);
                    SetObjectSprite(picture, T(texts::kLastPlacePicture), kNoSpriteIndex, true);
                    ShowObject(picture, true);
                }
        }
        if (meInRange && State.CardsLeft->at(MySeat - 1) == 0)
        {
            ShowObject(ActionBar, false);
            ShowObject(get_StateObject(), false);
        }
    }

    // Takes a position from 1 and returns an empty reference when there is no such label, so
    // callers must test the result before use.
    Ref<UiItem> Game5Rules::SeatLabelAt(int32_t viewPosition)
    {
        if (SeatLabels.Get() == nullptr || viewPosition < 1 || viewPosition > SeatLabels->get_Length())
            return Ref<UiItem>();
        return SeatLabels->at(viewPosition - 1);
    }

    // With s = 2 and c = 0 the text is kCaptionJokers plus "2"; with s = 2 and c = 3 it is
    // kCaptionJokers, "2", kCaptionAnd, "3". When both are 0 the seat's earlier text is left as it
    // is.
    void Game5Rules::ShowPlayCaption(int32_t viewPosition, const Game5Play& head)
    {
        const int32_t s = head.SmallJokers, c = head.CaptionCount;
        if (s == 0 && c == 0)
            return;
        StringRef text;
        if (c == 0)
            text = String::Concat(T(texts::kCaptionJokers), System::ToString(s));
        else if (s == 0)
            text = String::Concat(T(texts::kCaptionCount), System::ToString(c));
        else
            text = String::Concat(T(texts::kCaptionJokers), System::ToString(s), T(texts::kCaptionAnd), System::ToString(c));
        if (Ref<Game5TableView> view = get_TypedView(); view.Get() != nullptr)
            view->ShowSeatText(viewPosition - 1, text);
    }

    // Finds which seats have gained something since the last refresh by comparing State, indexed
    // by seat, with the Last arrays, indexed by view position.
    void Game5Rules::UpdateSeatEffects()
    {
        for (int32_t i = 1; i <= kSeatCount; ++i)
        {
            const int32_t p = SeatToView(i);
            if (p < 1)
                continue;
            const int32_t j = p - 1;
            int32_t effect = 0;
            // The later tests overwrite the earlier ones, so a rise in ScoreA wins over one in
            // ScoreD, and that over CountA. CountA also has to pass 2: going from 2 to 3 counts,
            // from 1 to 2 does not.
            if (State.CountA->at(i - 1) > 2 && LastCountA->at(j) < State.CountA->at(i - 1))
                effect = kEffectCount;
            if (LastScoreD->at(j) < State.ScoreD->at(i - 1))
                effect = kEffectScoreD;
            if (LastScoreA->at(j) < State.ScoreA->at(i - 1))
                effect = kEffectScoreA;
            SeatEffect->at(j) = effect;
            // Stored on each pass, so a rise gives its effect once; another refresh with the same
            // state yields 0.
            LastCountA->at(j) = State.CountA->at(i - 1);
            LastScoreD->at(j) = State.ScoreD->at(i - 1);
            LastScoreA->at(j) = State.ScoreA->at(i - 1);
            // Position 1 is my own, where the hand itself shows the number of cards. For the
            // others a count of 0 hides the label and leaves its text alone.
            if (p > 1)
            {
                const int32_t left = State.CardsLeft->at(i - 1);
                Ref<UiItem> label = SeatLabelAt(p);
                if (MorvaEngine::Object::op_Implicit(label))
                {
                    if (left != 0)
                        GameUtil::SetItemVisual(label, String::Empty(), String::Concat(T(texts::kCardsLeftPrefix), System::ToString(left)), false,
                                                StringRef());
                    ShowObject(label->get_gameObject(), left != 0);
                }
            }
            // Clears the row for the redraw that RefreshPlayPhase does after this call.
            if (SlotGrid.Get() != nullptr)
                for (int32_t k = 0; k < SlotGrid->at(j)->get_Length(); ++k)
                    if (Ref<CardMesh> slot = SlotGrid->at(j)->at(k); MorvaEngine::Object::op_Implicit(slot))
                        slot->get_gameObject()->SetActive(false);
            if (State.InRound->at(i - 1) != 0 && effect > 0)
                ToggleSeatMarker(p, true);
        }
    }

    void Game5Rules::ResetSeatViews()
    {
        // Game5TableView::Start sets ViewReady once the scene's references are bound; until then
        // there is nothing to reset.
        if (!ViewReady)
            return;
        for (int32_t j = 0; j < kSeatCount; ++j)
        {
            if (SeatAnchors.Get() != nullptr && j < SeatAnchors->get_Length())
                ShowObject(SeatAnchors->at(j), false);
            if (SeatMarkers.Get() != nullptr && j < SeatMarkers->get_Length())
                ShowObject(SeatMarkers->at(j), false);
            if (Ref<UiItem> label = SeatLabelAt(j + 1); MorvaEngine::Object::op_Implicit(label))
                label->get_gameObject()->SetActive(false);
            MarkerCountdown->at(j) = -1;
            SeatEffect->at(j) = 0;
        }
        HideAllCards();
        RequestApi::get_Instance()->MarkPlayerAtSeat(-1);
        ShowObject(TableObject, false);
        ShowObject(ActionBar, false);
        for (int32_t j = 0; FinishPictures.Get() != nullptr && j < FinishPictures->get_Length(); ++j)
            ShowObject(FinishPictures->at(j), false);
        if (Ref<Game5TableView> view = get_TypedView(); view.Get() != nullptr)
        {
            view->HideGradeEffects();
            view->StopSeatAnims();
            view->ShowSeatFlags();
            view->ResetPlayAnimPositions();
        }
    }

    // Nothing is added after part, so a part that needs an ending has to bring it along.
    StringRef Game5Rules::ClipName(int32_t voiceKind, StringRef part)
    {
        StringRef separator = T(texts::kSeparator);
        return Join({ T(texts::kClipPrefix), GameKey(), separator, System::ToString(voiceKind),
                                                                               separator, part });
    }

    // Picks one clip for the latest play. The warning about few cards takes the place of the
    // play's own clip, and a play that matches no case stays silent.
    void Game5Rules::AnnouncePlay()
    {
        const Game5Play& play = State.MyPlay;
        const int32_t s = play.Seat, l = play.Level, k = play.Rank;
        // Seat 0, meaning no play yet, stops here too, before s is used as an index.
        if (k > kHighestAnnouncedRank || s < 1 || s > kSeatCount)
            return;
        Ref<PlayerInfo> player = RequestApi::get_Instance()->GetPlayerAtView(SeatToView(s) - 1, kSeatCount, false);
        if (player.Get() == nullptr)
            return LevelLog::Error(T(texts::kNoClipPlayerLog));
        const int32_t voice = GameBase::GetPlayerNumber(player->UserId, kVoiceKind);
        const int32_t left = State.CardsLeft->at(s - 1);
        const int32_t j = SeatToView(s) - 1;
        // Spoken once per position until Announced is cleared: a seat that goes from 12 cards to 9
        // is announced with 9, and its later counts are not. Level 0 does not use up the warning,
        // so a pass leaves it for the next play.
        if (left != 0 && left <= kFewCards && l != 0 && Announced->at(j) == 0)
        {
            Announced->at(j) = 1;
            PlaySound(ClipName(voice, String::Concat(T(texts::kClipFewCards), System::ToString(left), T(texts::kClipSuffix))));
            return;
        }
        StringRef part;
        // Levels choose the clip: above 6 big, 4 to 6 bomb, 3 triple, 1 and 2 by rank, and 0 the
        // pass clip if the play has no cards.
        if (l > kBigLevel)
            part = T(texts::kClipBig);
        else if (l == 1 || l == 2)
        {
            // Ranks 3 to 16 have a name clip, with 16 sharing that of 15: level 2 and rank 16 give
            // "2", kClipRank, "15" and the suffix. Rank 17 leaves part null and so makes no sound.
            if (k >= kLowestNamedRank && k <= kHighestNamedRank + 1)
                part = String::Concat(System::ToString(l), T(texts::kClipRank), System::ToString(k > kHighestNamedRank ? kHighestNamedRank : k),
                                      T(texts::kClipSuffix));
        }
        else if (l == 3)
            part = String::op_Equality(GameKey(), T(texts::kSoundFolder))
                       ? String::Concat(T(texts::kClipTriple), System::ToString(MorvaEngine::Random::Range(0, kTripleVariants)))
                       : T(texts::kClipTriple);
        else if (l >= 4)
            part = T(texts::kClipBomb);
        else if (String::IsNullOrEmpty(DecodeText(play.CardText, true)))
            part = T(texts::kClipPass);
        if (part.Get() != nullptr)
            PlaySound(ClipName(voice, part));
    }

    StringRef Game5Rules::GameKey() { return T(texts::kSoundFolder); }

    // Handles phrases itself and leaves other modes to the base. The first part goes into the clip
    // name as it stands and the second must be a number; text that does not fit is dropped without
    // a sound.
    void Game5Rules::OnTableText(StringRef text, int32_t mode)
    {
        if (mode != kPhraseMode)
            return TableRulesBase::OnTableText(text, mode);
        Ref<Array<StringRef>> parts = text->Split(texts::kSeparatorChar);
        int32_t n = 0;
        if (parts->get_Length() < 2 || !System::TryParse<int32_t>(parts->at(1), n))
            return;
        StringRef separator = T(texts::kSeparator);
        // The number is written out again from n, so "07" asks for the same clip as "7".
        PlaySound(Join({ T(texts::kClipPrefix), GameKey(), separator, parts->at(0), T(texts::kClipPhrase), System::ToString(n), T(texts::kClipSuffix) }));
    }

    // Outside a room the lines hold scores multiplied by the level rate and are booked with
    // ApplyScore; in a room they hold the plain points and go to RoomTotals. Both ways end in
    // OnRoundOver.
    void Game5Rules::ShowRoundResult()
    {
        PhaseZeroTicks = 0;
        ShowObject(ActionBar, false);
        ShowObject(get_StateObject(), false);
        // The rate stays 0 until known (the table's reset clears it): every result line would
        // score 0 and show a win, so it is loaded from my level before the lines are made.
        if (levelRate <= 0)
        {
            RefreshMySeat();
            LoadLevelRate();
        }
        CountdownValue = 0;
        LayOutHand();
        Ref<RequestApi> api = RequestApi::get_Instance();
        if (!IsSeatedInRoom())
        {
            if (Ref<PlayerInfo> me = api->get_MyPlayer(); me.Get() != nullptr)
                MyCoins = (int32_t)me->get_Coins();
            for (int32_t seat = 1; seat <= kSeatCount; ++seat)
            {
                const int32_t p = SeatToView(seat);
                Ref<Game5ResultLine> line = New<Game5ResultLine>();
                // Each position gets a new line, even for a seat that was not in the round, so no
                // line of the last round is left behind.
                ResultLines->at(p - 1) = line;
                if (State.InRound->at(seat - 1) == 0)
                    continue;
                Ref<PlayerInfo> named = api->GetPlayerAtView(seat - 1, kSeatCount, false);
                SeatNames->at(seat - 1) = named.Get() != nullptr ? named->AvatarUrl : String::Empty();
                Ref<PlayerInfo> player = api->GetPlayerAtView(p - 1, kSeatCount, false);
                line->Column1 = State.ScoreA->at(seat - 1);
                line->Column3 = State.ScoreD->at(seat - 1);
                line->Column4 = State.ScoreB->at(seat - 1);
                // The line shows the multiplied score while ApplyScore gets the plain one: a round
                // score of 3 at rate 200 shows 600 and passes on 3.
                line->Score = State.RoundScore->at(seat - 1) * levelRate;
                // ApplySeatRecord sets Settled when it has booked a seat's score; without this
                // test that seat would be booked twice.
                if (player.Get() != nullptr && State.Settled->at(seat - 1) == 0)
                    GameBase::ApplyScore(seat - 1, kScoreKind, State.RoundScore->at(seat - 1));
            }
            for (int32_t i = 0; HandCards.Get() != nullptr && i < HandCards->get_Length(); ++i)
                ShowObject(HandCards->at(i)->get_gameObject(), false);
            GameUtil::HideAllPanels();
            if (Ref<Game5TableView> view = get_TypedView(); view.Get() != nullptr)
            {
                // The result was shown at the round's end, before these lines: its banner
                // follows my line now.
                if (GameResultShown && ResultLines->at(0).Get() != nullptr)
                    view->ShowResultBanner(ResultLines->at(0)->Score < 0);
                view->StartCountdownLater();
            }
            OnRoundOver();
            return;
        }
        if (MorvaEngine::Object::op_Implicit(ResultPanel))
            ResultPanel->set_localPosition(
                MorvaEngine::Vector3(0.0f, Options.ResultMode == kRoomResultLayout ? kRoomResultY : kCoinResultY, 0.0f));
        for (int32_t seat = 1; seat <= kSeatCount; ++seat)
        {
            const int32_t j = SeatToView(seat) - 1;
            Ref<Game5ResultLine> line = New<Game5ResultLine>();
            RoomResultLines->at(j) = line;
            // A seat outside the round keeps the line's default values, and its total below is
            // taken from them.
            if (State.InRound->at(seat - 1) != 0)
            {
                line->Column1 = State.ScoreA->at(seat - 1);
                line->Column2 = State.ScoreC->at(seat - 1);
                line->Column3 = State.ScoreD->at(seat - 1);
                line->Column4 = State.ScoreB->at(seat - 1);
                line->Score = State.RoundScore->at(seat - 1);
                line->Marked = seat == State.MarkedSeat;
            }
            RoomTotals->at(j) = line->Score;
            GameUtil::HideAllPanels();
            State.Phase = (uint8_t)Game5Phase::Waiting;
        }
        OnRoundOver();
    }

    // The text is made for my own record only, but ApplySeatRecord runs for the record of any
    // seat.
    void Game5Rules::ShowSeatRecordResult()
    {
        const Game5SeatRecord& r = SeatRecord;
        if (r.Seat == MySeat)
        {
            StringRef text = String::Empty();
            // The test is strict, so a value of 0 gets kLossSign, and a total of 0 below likewise
            // gets kTotalLoss.
            for (int32_t value : { r.ValueA, r.ValueB, r.ValueC })
                text = String::Concat(text, T(value > 0 ? texts::kGainSign : texts::kLossSign), System::ToString(value), T(texts::kPartEnd));
            // ValueB appears in the text but not in the sum. At rate 100, with A = 5, C = 1, D = 2
            // and an offset of 3, the total is 100 * 5 = 500. ApplySeatRecord uses the same sum,
            // so the two must change together.
            const int32_t total = levelRate * (r.ValueA + r.ValueC + r.ValueD - State.ScoreOffset);
            text = String::Concat(text, T(total > 0 ? texts::kTotalGain : texts::kTotalLoss), System::ToString(total));
            if (Ref<Game5TableView> view = get_TypedView(); view.Get() != nullptr)
                view->ShowSeatRecordText(text);
        }
        ApplySeatRecord();
    }

    // Books a single seat's result ahead of ShowRoundResult, which later replaces the line but
    // skips the booking for settled seats.
    void Game5Rules::ApplySeatRecord()
    {
        const Game5SeatRecord& r = SeatRecord;
        if (r.Seat < 1 || r.Seat > kSeatCount)
            return;
        Ref<RequestApi> api = RequestApi::get_Instance();
        if (Ref<PlayerInfo> me = api->get_MyPlayer(); me.Get() != nullptr)
            MyCoins = (int32_t)me->get_Coins();
        const int32_t p = SeatToView(r.Seat);
        if (p < 1)
            return;  // my own seat is unknown or outside the table
        const int32_t amount = r.ValueC + r.ValueA + r.ValueD - State.ScoreOffset;
        Ref<Game5ResultLine> line = ResultLines->at(p - 1);
        // An existing line is reused and only the fields set below change.
        if (line.Get() == nullptr)
            ResultLines->at(p - 1) = line = New<Game5ResultLine>();
        line->Column1 = r.ValueA;
        line->Column3 = r.ValueB;
        line->Column4 = r.ValueC;
        line->Score = levelRate * amount;
        if (api->GetPlayerAtView(p - 1, kSeatCount, false).Get() != nullptr)
        {
            GameBase::ApplyScore(r.Seat - 1, kScoreKind, amount);
            // Set only together with the booking. If no player is found at the position, the seat
            // stays open and ShowRoundResult can still book it.
            State.Settled->at(r.Seat - 1) = 1;
        }
    }
}
