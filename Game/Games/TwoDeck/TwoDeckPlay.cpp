// The 108-card rules' play update: the table put in line with a type-5 record (the trick laid
// out per view position, the declarer's line, the played cards' voice, trump counts, finished
// tricks into the history, the turn), the trick markers, the kitty display and the suggested
// play.
#include "Game/Games/TwoDeck/TwoDeckRules.h"

#include <algorithm>

#include "Game/Common/SeatData.h"
#include "Game/Common/Tween.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Animation/Animator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::twodeck
{
    namespace
    {
        Ref<System::String> PlayText(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }

        // The image index counts from 0 and the face text from 1, so index 0 gives "1".
        Ref<System::String> FaceText(Card card) { return System::ToString(TwoDeckTableView::CardImageIndex(card) + 1); }

        constexpr int32_t kPlayPlayerStep = 3;  // the base's per-player step during play
        constexpr int32_t kPlayBurialPhase = 2;
        constexpr int32_t kFirstPointMark = 40;   // points above the bid of the first effect
        constexpr int32_t kSecondPointMark = 80;  // and of the second
        constexpr int32_t kUnusedThreePlayerView = 2;  // view position 3, empty at three players
        constexpr float kPanelX = -1137.7f, kPanelY = -117.7f, kTopViewPanelY = -117.9f, kPanelZ = -21.3f;
        constexpr float kPanelMoveTime = 0.5f;
        constexpr int32_t kWideTrick = 9;  // tricks of this many cards start at slot 0


        // Adds one card at the end of the pile and moves its count on. A full pile stays as it is
        // and the card is dropped without a message, so no write goes past kCapacity.
        void AppendPileCard(const Ref<CardPile>& pile, Card card)
        {
            if (pile->count < CardPile::kCapacity)
                pile->cards->at(pile->count++) = card;
        }
    }

    // Gives the 0-based row slot of the k-th card, so that a short trick sits around the middle of
    // the row. Two cards take slots 3 and 4, three cards 2 to 4, five cards 1 to 5, and eight
    // cards 0 to 7.
    int32_t TwoDeckRules::TrickSlot(int32_t k, int32_t count)
    {
        if (count >= kWideTrick)
            return k;
        // The start is a 1-based slot, which is why the return takes 1 off. An odd count is
        // rounded up to even first: for 5 cards (5 + 1) / 2 is 3, start is 2, and k = 0 lands in
        // slot 1.
        const int32_t start = count == 8 ? 1 : count <= 2 ? 4 : 5 - (count + count % 2) / 2;
        return k - 1 + start;
    }

    // Sends the panel to the position over kPanelMoveTime. ApplyPlay may call this twice in one
    // update, with the later target given last.
    void TwoDeckRules::MoveTweenTarget(MorvaEngine::Vector3 position) { Tween::MoveToPosition(get_View108()->tweenTarget, position, kPanelMoveTime); }

    // [SECTION] The play update
    void TwoDeckRules::ApplyPlay()
    {
        if (mySeatValue < 0)
            RefreshMySeat();
        if (phaseObjects->at(kPlayBurialPhase)->get_activeSelf())
            phaseObjects->at(kPlayBurialPhase)->SetActive(false);
        PlayerStep(kPlayPlayerStep);
        const Ref<TwoDeckTableView> view = get_View108();
        // The point effects belong to a table where the user is not seated. Each has its own latch
        // in pointEffectShown, which ResetDeal clears, so it shows once per deal.
        if (!IsSeatedTable())
        {
            const int32_t p = record.attackerPoints, b = record.bid;
            if (b <= p - kFirstPointMark)
            {
                // With a bid of 80, 120 points reach the first effect and 160 the second. A single
                // update that jumps from below 120 to 160 shows the second one alone, since one
                // latch is looked at per call.
                const bool second = b <= p - kSecondPointMark;
                int32_t& shown = pointEffectShown->at(second ? 1 : 0);
                if (shown == 0)
                {
                    view->ShowPointEffect(second);
                    shown = 1;
                }
            }
        }
        // Seat 0 means that nobody has acted yet, so it must not count as a play by another seat.
        const bool otherPlayed = record.actorSeat != 0 && record.actorSeat != mySeatValue;
        LayoutHand(1, otherPlayed, CardList::Create());
        view->kittyToggleObject->SetActive(true);
        // Passing false also clears kittyFlag; the calls at the end of the hand pass true and keep
        // it.
        RefreshKitty(false);
        trumpSuitItem->get_gameObject()->SetActive(true);
        bidPanel->SetActive(false);
        trumpPanel->SetActive(false);
        buryButton->get_gameObject()->SetActive(false);
        concedeButton->get_gameObject()->SetActive(false);
        for (const ComponentRef& button : playButtons)
            button->get_gameObject()->SetActive(false);
        infoPanel->get_gameObject()->SetActive(false);
        // Markers of the previous trick go off at every view position before this update may light
        // the winner's. The loop runs over the seat data, and ShowTrickMarkers ignores an index
        // without a slot row.
        for (int32_t i = 0; i < get_SeatData()->get_Length(); ++i)
            ShowTrickMarkers(i, false);
        for (int32_t i = 0; i < passMarkers->get_Length(); ++i)
            passMarkers->at(i)->get_gameObject()->SetActive(false);
        for (int32_t i = 0; i < bidValueMarkers->get_Length(); ++i)
            bidValueMarkers->at(i)->SetActive(false);
        // At three players the row at index 2 has no player and is left untouched.
        for (int32_t position = 0; position < (int32_t)trickSlots.size(); ++position)
            if (position != kUnusedThreePlayerView || playerCount != kThreePlayers)
                SetAllActive(trickSlots[position], false);
        // SeatToView counts view positions from 1 while the arrays count from 0, hence the - 1
        // here and in the calls below.
        declarerMarks->at(SeatToView(record.declarerSeat) - 1)->get_gameObject()->SetActive(true);

        const int32_t seats = std::min(playerCount, TableRecord::kSeatCount);
        // n becomes the number of seats with cards in the current trick: 0 means that nobody has
        // led yet, and n equal to playerCount means that the trick is complete.
        int32_t n = 0;
        for (int32_t s = 1; s <= seats; ++s)
            n += BySeat(record.seats, s).played.count > 0 ? 1 : 0;
        const CardList& actor = record.actorCards;
        // The latest play goes to the view before the slots are filled below, because that loop
        // reads the view's animator to decide whether it may draw.
        if (actor.count > 0)
            view->ShowPlay(SeatToView(record.actorSeat) - 1, actor);
        for (int32_t s = 1; s <= seats; ++s)
        {
            const CardList& played = BySeat(record.seats, s).played;
            if (played.count <= 0)
                continue;
            const int32_t v = SeatToView(s);
            const Components& slots = trickSlots.at(v - 1);
            // Read once per seat. While the animator's integer is not 0 the loop below leaves this
            // seat's slots alone, so the cards are not drawn over a running animation.
            const bool holderIdle = view->playedSlots->at(v - 1)->GetInteger(view->playAnimHash) == 0;
            for (int32_t k = 0; k < played.count; ++k)
            {
                // Slots rise with k, so the first one past the row ends the loop for this seat.
                const int32_t slot = TrickSlot(k, played.count);
                // A trick longer than the row shows what fits.
                if (slot >= slots->get_Length())
                    break;
                // A slot that is already active keeps its face. Repeated updates within a trick
                // therefore fill in what is missing without drawing the shown cards again.
                if (!slots->at(slot)->get_gameObject()->get_activeSelf() && holderIdle)
                    TwoDeckTableView::SetCardFace(FaceText(played.cards->at(k)), slots->at(slot), true);
            }
        }
        // With no cards out, the declarer's lead line is spoken and the panel moves to its place,
        // whose height depends on the view in use. A declarer without a player at that position is
        // passed over silently.
        if (n == 0)
        {
            if (const Ref<PlayerInfo> declarer = PlayerAtView(SeatToView(record.declarerSeat)); declarer.Get() != nullptr)
                PlayLine(VoiceName(texts::kPlayVoicePrefix, declarer->Attr5, PlayText(texts::kDeclarerLeadLine)));
            MoveTweenTarget(MorvaEngine::Vector3(kPanelX, view->topView ? kTopViewPanelY : kPanelY, kPanelZ));
        }
        // Set by OnPlayersInfo when the user comes into a running game. It is used up here: the
        // panel gets the normal height even if the block above has just chosen another, and the
        // cleared handLaidOut marks the hand as not laid out.
        if (panelMoveFlag)
        {
            MoveTweenTarget(MorvaEngine::Vector3(kPanelX, kPanelY, kPanelZ));
            panelMoveFlag = false;
            handLaidOut = false;
            view->ShowBidText();
        }

        CardList pairs = CardList::Create();
        CardList runs = CardList::Create();
        // A single card can hold neither a pair nor a run, so both lists stay empty for it.
        if (actor.count >= 2)
        {
            // The cards are copied into a set of their own, so sorting does not change the order
            // in record.actorCards.
            Ref<CardSet> set = New<CardSet>();
            for (int32_t i = 0; i < actor.count && i < CardList::kCapacity; ++i)
                set->cards->at(set->count++) = actor.cards->at(i);
            SortCardSet(set, false);
            pairs = FindGroupsInSet(set, 2);
            // A run joins neighbouring pairs, so it takes at least two of them.
            if (pairs.count >= 2)
            {
                runs = FindRunNeighbours(pairs.cards, pairs.count);
                SortCards(runs, false);
            }
        }
        // The voice gets n as well as the groups, so it can tell the first play of a trick from a
        // later one.
        PlayCardsVoice(n, pairs, runs, SeatToView(record.actorSeat) - 1);
        const bool complete = n == playerCount;
        UpdateTrumpCounts(complete);
        // Seat 1 stands for the whole table here. It may have laid its last card while others
        // still have to play, so handOver counts only together with complete, as in the tests
        // below.
        const bool handOver = BySeat(record.seats, 1).hand.count == 0;
        if (complete)
        {
            // The history is indexed by record seat and then by trick, not by view position. The
            // first seat without cards ends the loop, which at three players is the empty fourth
            // seat.
            for (int32_t i = 0; i < trickHistory->get_Length() && i < TableRecord::kSeatCount; ++i)
            {
                const CardList& played = record.seats->at(i).played;
                if (played.count <= 0)
                    break;
                // Tricks past the history's size are not stored, but trickIndex still counts them.
                if (trickIndex >= kHistoryTricks)
                    continue;
                Ref<CardPile>& pile = trickHistory->at(i)->at(trickIndex);
                // The history renewed by a table kind has no piles until the deal reset.
                if (pile.Get() == nullptr)
                    pile = New<CardPile>();
                for (int32_t k = 0; k < played.count; ++k)
                    AppendPileCard(pile, played.cards->at(k));
            }
            // Moves on once per complete trick, after all seats have been filed under the same
            // index. Each call with a complete trick files a new one, so a record is to be applied
            // once.
            ++trickIndex;
            if (handOver)
            {
                RefreshKitty(true);
                for (const ComponentRef& button : playButtons)
                    button->get_gameObject()->SetActive(false);
                view->ResetSeatItemAnims();
            }
            // These are the markers that the start of the next update switches off again.
            ShowTrickMarkers(SeatToView(record.trickWinnerSeat) - 1, true);
            if (!handOver)
                view->ShowPointsPopup();
        }
        if (handOver && complete)
            RefreshKitty(true);

        // View index 0 is the user's own position; any other index is another player's.
        const int32_t t = SeatToView(record.turnSeat) - 1;
        const Ref<RequestApi> api = RequestApi::get_Instance();
        if (t == 0)
        {
            // The play buttons need cards to play, so after the last card they stay hidden even if
            // the record names this seat.
            if (BySeat(record.seats, mySeatValue).hand.count > 0)
            {
                api->MarkPlayerAtSeat(api->get_MyPlayer()->Place);
                for (const ComponentRef& button : playButtons)
                    button->get_gameObject()->SetActive(true);
                RefreshPlayButton();
            }
            if (record.trickWinnerCards.count > 1)
                SuggestPlay(1);
        }
        else if (const Ref<PlayerInfo> player = PlayerAtView(t + 1); player.Get() != nullptr)
            api->MarkPlayerAtSeat(player->Place);
    }

    // Switches the marker child of each slot in one view position's row. An index outside the rows
    // does nothing, and a slot without such a child is skipped.
    void TwoDeckRules::ShowTrickMarkers(int32_t viewIndex, bool show)
    {
        if (viewIndex < 0 || viewIndex >= (int32_t)trickSlots.size())
            return;
        const Components& slots = trickSlots[viewIndex];
        for (int32_t i = 0; i < slots->get_Length(); ++i)
            if (const Ref<MorvaEngine::Transform> marker = slots->at(i)->get_transform()->Find(PlayText(texts::kTrickMarkerChild)); marker.Get() != nullptr)
                marker->get_gameObject()->SetActive(show);
    }

    // [SECTION] Trump counts
    void TwoDeckRules::UpdateTrumpCounts(bool trickComplete)
    {
        // Without an actor no hand has changed through a play, so the counts of the last update
        // stand.
        if (record.actorSeat == 0)
            return;
        const Ref<TwoDeckTableView> view = get_View108();
        // Shows that a view position is out of trumps. The sound and the view's mark come with the
        // change from inactive to active, so repeated calls for the same seat stay quiet. A
        // position without a mark object is skipped.
        auto markOut = [&](int32_t v) {
            const ObjectRef& mark = trumpInfoObjects->at(v - 1);
            if (!MorvaEngine::Object::op_Implicit(mark))
                return;
            if (!mark->get_activeSelf())
            {
                view->SetNoTrumpMark(v - 1, true);
                PlayLine(PlayText(texts::kNoTrumpSound));
            }
            mark->SetActive(true);
        };
        // At three players the empty fourth place counts as out from the start. The test out > 1
        // below is then met by one player without trumps, while four players need two.
        int32_t out = playerCount == kThreePlayers ? 1 : 0;
        const int32_t seats = std::min((int32_t)record.playerCount, TableRecord::kSeatCount);
        for (int32_t s = 1; s <= seats; ++s)
        {
            const int32_t v = SeatToView(s);
            const CardList& hand = BySeat(record.seats, s).hand;
            CardList trumps = FilterGroup(hand.cards, hand.count, kTrumpGroup);
            if (trumps.count == 0)
            {
                trumpCountByView->at(v - 1) = 0;
                trumpPairsByView->at(v - 1) = 0;
                ++out;
                // The user's own seat adds to out but gets no mark.
                if (v != 1)
                    markOut(v);
                continue;
            }
            trumpCountByView->at(v - 1) = trumps.count;
            // Sorted before the pairs are looked for, as the grouping code works on neighbouring
            // cards.
            SortCards(trumps, false);
            trumpPairsByView->at(v - 1) = FindGroups(trumps, 2).count;
        }
        // The latch closes when a trick is complete, not in the middle of one, and stays closed
        // until ResetDeal. Until then, seats that still hold trumps do not get their info object
        // shown here.
        if (out > 1 && noTrumpLatch == 0)
            noTrumpLatch = trickComplete ? 1 : 0;
        // Once latched, every other seat's trump info is shown: those without trumps through
        // markOut, the rest by simply switching the object on, without a sound.
        if (out > 1 && noTrumpLatch != 0)
            for (int32_t s = 1; s <= seats; ++s)
            {
                const int32_t v = SeatToView(s);
                if (v == 1)
                    continue;
                if (trumpCountByView->at(v - 1) == 0)
                    markOut(v);
                else if (MorvaEngine::Object::op_Implicit(trumpInfoObjects->at(v - 1)))
                    trumpInfoObjects->at(v - 1)->SetActive(true);
            }
    }

    // [SECTION] The suggested play
    void TwoDeckRules::SuggestPlay(int32_t groupOnly)
    {
        // Following a lead asks ChooseFollow, where groupOnly takes effect. With no lead yet the
        // suggestion is the seat's last card and groupOnly plays no part.
        const CardList suggestion = record.leadCount != 0 ? ChooseFollow(mySeatValue, groupOnly != 0) : LastCardOf(mySeatValue);
        // An empty suggestion leaves the hand's layout and the user's own selection alone; the
        // button is refreshed either way.
        if (suggestion.count > 0)
            LayoutHand(1, false, suggestion);
        RefreshPlayButton();
    }

    // [SECTION] The kitty
    void TwoDeckRules::RefreshKitty(bool keepFlag)
    {
        LevelLog::Info(PlayText(texts::kKittyInfo));
        if (!keepFlag)
            kittyFlag = false;
        const int32_t type = record.recordType;
        // The declarer sees the kitty in any record. During the trump choice and the burial the
        // panel is shown whatever the user's seat.
        const bool visible = mySeatValue == record.declarerSeat || type == kTrumpChoice || type == kBurial;
        const CardList& kitty = record.kitty;
        // A wrong count is logged and the display goes on; missing cards are filled with the
        // default card below.
        if (visible && kitty.count != kKittySize)
            LevelLog::Error(System::String::Concat(PlayText(texts::kKittyCountError), System::ToString(kitty.count)));
        const Ref<TwoDeckTableView> view = get_View108();
        LevelLog::Info(System::String::Concat(PlayText(texts::kKittyViewInfo), System::ToString(visible && view->topView)));
        kittyPanel->get_gameObject()->SetActive(visible);
        // The slots are written even when the panel is hidden. They then get default cards, so no
        // face from an earlier kitty stays in them.
        for (int32_t i = 0; i < kittySlots->get_Length(); ++i)
        {
            const Card card = visible && i < kitty.count ? kitty.cards->at(i) : Card{};
            TwoDeckTableView::SetCardFace(FaceText(card), kittySlots->at(i), type != kPlay);
        }
    }
}
