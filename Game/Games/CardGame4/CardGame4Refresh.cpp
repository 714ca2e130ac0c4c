// CardGame4Rules' table refresh while playing, the card states of the card table, the seat
// change effects, my hand's layout and the dealing step (CardGame4Rules.h).
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame4/CardGame4HandCard.h"
#include "Game/Games/CardGame4/CardGame4Parts.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Game/Games/CardGame4/CardGame4View.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Components/Components.h"

namespace game::cardgame4
{
    using namespace parts;

    namespace
    {
        // Tells a card list from the two texts that show no cards: the empty one and the pass
        // text.
        bool RefreshIsShownText(const StringRef& text)
        {
            return !System::String::IsNullOrEmpty(text) && !System::String::op_Equality(text, T(texts::kPassText));
        }

        // Rounds a half upwards: 5 gives 3 and 4 gives 2.
        int32_t RefreshHalfUp(int32_t n) { return (n + 1) / 2; }
    }

    // Takes an index from 0. Callers pass SeatToView's result minus 1, which is -1 for an unknown
    // seat, so an index out of range is ignored.
    void CardGame4Rules::HideRow(int32_t viewIndex)
    {
        if (playedCardSlots.Get() == nullptr || viewIndex < 0 || viewIndex >= playedCardSlots->get_Length())
            return;
        MeshRow row = playedCardSlots->at(viewIndex);
        for (int32_t i = 0; row.Get() != nullptr && i < row->get_Length(); ++i)
            if (Live(row->at(i)))
                row->at(i)->get_gameObject()->SetActive(false);
    }

    // A code of 0 means the seat is still playing. Otherwise the number shown is kFinishBase -
    // code, so kFinishBase - 2 shows 2; when that number plus one equals playerCount, the
    // last-place text takes its stead.
    void CardGame4Rules::ShowBadges()
    {
        for (int32_t seat = 1; seat <= kSeats; ++seat)
        {
            const int32_t code = state.finished->at(seat - 1);
            if (code == 0)
                continue;
            ObjectRef badge = rankBadges->at(SeatToView(seat) - 1);
            SetText(badge, state.playerCount == kFinishBase + 1 - code
                               ? T(texts::kLastPlaceText)
                               : Join({ T(texts::kPlacePrefix), Num(kFinishBase - code), T(texts::kPlaceSuffix) }));
            Show(badge, true);
        }
    }

    // View position 1 is my own seat. For other positions nothing is hidden here; RefreshPlay has
    // already hidden the buttons by then.
    void CardGame4Rules::ShowMyTurnButtons(int32_t viewPosition)
    {
        if (viewPosition == 1)
            Show(playButtons, true);
    }

    // Redraws the table from state and compares it with the prev arrays to find what rose since
    // the last refresh. It first hides badges, rows and buttons, then shows what the current play
    // and turn call for, so the later parts rely on the earlier hiding.
    void CardGame4Rules::RefreshPlay()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<CardGame4View> v = get_View();
        for (int32_t p = 1; p <= kSeats; ++p)
            if (PlayerAtView(p).Get() != nullptr && seatFrames.Get() != nullptr && p <= seatFrames->get_Length())
                Show(seatFrames->at(p - 1), true);
        // The flag falls only after the layout is done, so a layout that throws is tried again at
        // the next refresh.
        if (pendingLayout)
        {
            LayoutHand();
            pendingLayout = false;
        }
        // finishedShown comes from an earlier refresh. The one that sets it further down does not
        // get here again, so ShowFinished is first called on the next refresh.
        if (finishedShown)
        {
            v->ShowFinished();
            Show(playButtons, false);
        }
        const int32_t mine = MySeat();
        if (InSeatRange(mine) && state.cardsLeft->at(mine - 1) == 0)
        {
            if (Live(get_StateObject()) && get_StateObject()->get_activeSelf())
                Show(get_StateObject(), false);
            autoPlaying = false;
            if (!IsSeatedInRoom() && firstRound && CountPlayingSeats() > 1)
                firstRound = false;
        }
        Show(playButtons, false);
        Show(playArea, true);
        int32_t finishedSeats = 0;
        for (int32_t seat = 1; seat <= kSeats; ++seat)
        {
            // Two index systems meet here: s follows the table's seats and indexes the arrays in
            // state, j follows the view and indexes the prev arrays, labels and badges. Mixing
            // them up shows one player's values at another's place.
            const int32_t p = SeatToView(seat), j = p - 1, s = seat - 1;
            // One effect per seat, and the later test wins: if place goes from 2 to 3 and points
            // rise as well, kPointsRose remains. A rise in place counts only above 2.
            int32_t kind = kNoEffect;
            if (state.place->at(s) > 2 && state.place->at(s) > prevPlace->at(j))
                kind = kPlaceRose;
            if (state.tally->at(s) > prevTally->at(j))
                kind = kTallyRose;
            if (state.points->at(s) > prevPoints->at(j))
                kind = kPointsRose;
            effectKinds->at(j) = kind;
            // Stored after the comparison, so the same state received twice starts no second
            // effect.
            prevPlace->at(j) = state.place->at(s);
            prevTally->at(j) = state.tally->at(s);
            prevPoints->at(j) = state.points->at(s);
            if (p != 1)
            {
                const int32_t left = state.cardsLeft->at(s);
                // The count and its alert appear from 1 to kFewCardsMax cards; at 0 both are
                // hidden again.
                const bool few = left >= 1 && left <= kFewCardsMax;
                if (few)
                    SetText(cardsLeftLabels->at(j), Num(left));
                Show(cardsLeftLabels->at(j), few);
                Show(cardsLeftAlerts->at(j), few);
            }
            Show(rankBadges->at(j), false);
            HideRow(j);
            if (state.seatPlayers->at(s) >= 0)
            {
                Show(passMarks->at(j), true);
                if (kind > kNoEffect)
                    ShowSeatEffect(p, true);
            }
            finishedSeats += state.finished->at(s) != 0 ? 1 : 0;
        }
        // The last-place badges follow the loop, which hides every badge first.
        if (finishedShown)
            for (int32_t seat = 1; seat <= kSeats; ++seat)
                if (state.finished->at(seat - 1) == 0)
                {
                    ObjectRef badge = rankBadges->at(SeatToView(seat) - 1);
                    SetText(badge, T(texts::kLastPlaceText));
                    Show(badge, true);
                }
        // Four finished seats set the flag; the badges above were decided with its old value.
        if (finishedSeats > 3)
            finishedShown = true;
        // Drawn from 1 to kDrawMax inclusive. On a pass, a value up to kPassSplit picks the short
        // effect and a larger one the long effect.
        const int32_t r = DrawNumber(1, kDrawMax);
        const CardGame4Play play = state.play;
        // Seat 0 means that no play has been made yet; the code after this block then handles the
        // opening turn.
        if (play.seat != 0)
        {
            Ref<Array<StringRef>> seatTexts = ReadSeatTexts();
            const int32_t p = SeatToView(play.seat);
            const StringRef seatText = seatTexts->at(play.seat - 1);
            const bool hasCards = !System::String::IsNullOrEmpty(play.cards);
            // The play's own cards come first, and the seat's text stands in when they are
            // missing. Only when neither shows cards is it treated as a pass.
            if (hasCards || RefreshIsShownText(seatText))
                v->PlayHand(p - 1, play.cards, T(texts::kPlayStyle));
            else if (Ref<PlayerInfo> player = PlayerAtView(p); player.Get() != nullptr)
            {
                ObjectRef mark = passMarks->at(p - 1);
                SetObjectSprite(mark, T(texts::kPassSprites[player->AvatarKind != 0 ? 1 : 0]), -1, true);
                v->PopIn(mark);
                v->SetSeatHighlight(p, kTurnKind, r <= kPassSplit ? kPassEffectShort : kPassEffectLong);
            }
            // Rebuilds the rows from the seat texts, so plays of earlier turns stay visible. A row
            // still in motion is left to its animation.
            for (int32_t seat = 1; seat <= kSeats && playedCardSlots.Get() != nullptr; ++seat)
            {
                const StringRef text = seatTexts->at(seat - 1);
                const int32_t row = SeatToView(seat) - 1;
                if (!RefreshIsShownText(text) || v->IsRowAnimating(row))
                    continue;
                MeshRow slots = playedCardSlots->at(row);
                Ref<Array<StringRef>> ids = text->Split(texts::kCardSeparator);
                const int32_t n = ids->get_Length(), width = slots->get_Length();
                // Long plays end on the row's last column instead of running past it.
                int32_t start = kRowCentreSlot - RefreshHalfUp(n);
                if (start + n > width)
                    start = width - n;
                // A play longer than the row starts at 0 and the loop cuts its end off: 12 cards
                // on 10 slots would start at -2, so the first 10 are shown.
                if (start < 0)
                    start = 0;
                for (int32_t i = 0; i < n && i + start < width; ++i)
                {
                    const int32_t id = System::Parse<int32_t>(ids->at(i));
                    CardById(id);
                    ShowMeshCard(Num(FaceNumber(id)), slots->at(i + start), i, n, seat == state.lead.seat);
                }
            }
            // The play came without cards although the seat's text has some, so the deck is marked
            // from that text to keep the card states in step.
            if (!hasCards && RefreshIsShownText(seatText))
            {
                MarkPlayed(play.seat, seatText);
                if (play.count > 0)
                    v->PlayHand(p - 1, seatText, T(texts::kPlayStyle));
                LevelLog::Info(System::String::Concat(T(texts::kShownAgain), seatText));
            }
            else
                MarkPlayed(play.seat, play.cards);
            PlayPlaySound();
            ShowBadges();
            if (play.seat == mine || state.currentSeat == mine)
                LayoutHand();
            const int32_t current = state.currentSeat;
            // Without a valid current seat, with one that has finished, or at settlement, there is
            // no turn to announce, and the last rows stay as they are.
            if (!InSeatRange(current) || state.finished->at(current - 1) != 0 || state.phase == kSettlement)
                return;
            const int32_t c = SeatToView(current);
            // The seat about to act loses its previous play, which makes room for the new one.
            HideRow(c - 1);
            if (c == 1)
            {
                if (HasPlayableGroup(mine))
                    Show(playButtons, true);
                else
                    v->StartRulesRefreshLater();
            }
            api->SetPlayerValueAtView(c - 1, kTurnValue, kSeats);
            return;
        }
        const int32_t c = SeatToView(state.currentSeat);
        if (state.turnMode == 1)
            v->StartDealerDraw(c);
        else
            ShowMyTurnButtons(c);
        api->SetPlayerValueAtView(c - 1, kTurnValue, kSeats);
    }

    // The seat's earlier table cards have to be moved on before the new ones are marked; in the
    // other order, the new cards would be demoted with the old. An empty text does only the first
    // half.
    void CardGame4Rules::MarkPlayed(int32_t seat, StringRef cards)
    {
        for (int32_t i = 0; i < kCardIds; ++i)
        {
            CardGame4Card& card = deck.cards->at(i);
            if (card.seat == seat && card.state == kOnTable)
                card.state = kPlayedEarlier;
        }
        if (!System::String::IsNullOrEmpty(cards))
            SetCardStates(cards, kOnTable);
    }

    // Gives the listed cards a new state in the deck. An empty text is skipped while the current
    // play is my own, and null in any case.
    void CardGame4Rules::SetCardStates(StringRef cards, uint8_t cardState)
    {
        if (state.play.seat == MySeat() && System::String::IsNullOrEmpty(cards))
            return;
        if (cards.Get() == nullptr)
            return;
        Ref<Array<StringRef>> ids = cards->Split(texts::kCardSeparator);
        for (int32_t k = 0; k < ids->get_Length(); ++k)
        {
            const int32_t id = GameUtil::ParseIntOr(ids->at(k), 0);
            CardGame4Card& expected = CardById(id);
            // CardById gives the place where the card is expected. If another card sits there, the
            // whole deck is searched, and an id found nowhere changes nothing.
            if (expected.id == id)
            {
                expected.state = cardState;
                continue;
            }
            for (int32_t i = 0; i < kCardIds; ++i)
                if (deck.cards->at(i).id == id)
                {
                    deck.cards->at(i).state = cardState;
                    break;
                }
        }
    }

    // With show true it starts the effect and its timer; with show false it flips the icon between
    // shown and hidden.
    void CardGame4Rules::ShowSeatEffect(int32_t viewPosition, bool show)
    {
        const int32_t i = viewPosition - 1;
        ObjectRef icon = effectIcons.Get() != nullptr ? effectIcons->at(i) : ObjectRef();
        if (show)
        {
            // The view needs the kind before it is reset to kNoEffect below.
            if (Ref<CardGame4View> v = get_View(); v.Get() != nullptr)
                v->PlaySeatEffect(viewPosition, effectKinds->at(i));
            Show(icon, true);
            effectTimers->at(i) = kEffectTicks;
            effectKinds->at(i) = kNoEffect;
            return;
        }
        // A timer of -1 shows the icon and restarts at kEffectTicks; a timer of 0 or more hides it
        // and goes to -1.
        const bool idle = effectTimers->at(i) < 0;
        Show(icon, idle);
        effectTimers->at(i) = idle ? kEffectTicks : -1;
    }

    // [SECTION] My hand and the dealing step
    void CardGame4Rules::LayoutHand()
    {
        const int32_t mine = MySeat();
        // The groups read below have to be up to date, so the analysis comes first; it also runs
        // when there are no hand cards to lay out.
        AnalyseHand(mine, true);
        LevelLog::Error(T(texts::kLayoutLog));
        if (handCards.Get() == nullptr)
            return;
        for (int32_t i = 0; i < handCards->get_Length(); ++i)
        {
            Ref<CardGame4HandCard> card = handCards->at(i);
            card->cardId = card->groupRank = card->selected = card->groupIndex = card->groupCount = card->lastCount = 0;
            card->extra = 0;
            card->get_gameObject()->SetActive(true);
        }
        int32_t groupTotal = 0;
        // Groups are packed from column 0, so the first rank of 0 ends the list.
        while (InSeatRange(mine) && groupTotal < kGroupColumns && GroupAt(mine, groupTotal).rank != 0)
            ++groupTotal;
        const int32_t x0 = kHandBaseX - kHandGroupShift * groupTotal;
        int32_t h = 0;
        for (int32_t j = 0; j < groupTotal; ++j)
        {
            const CardGame4Group& g = GroupAt(mine, j);
            Ref<Array<StringRef>> ids = g.cards->Split(texts::kCardSeparator);
            const int32_t n = ids->get_Length();
            for (int32_t k = 0; k < n; ++k)
            {
                // h counts cards across all groups while k starts again in each. The third card
                // overall, in the second group, has h = 2 and j = 1 and stands at x0 + 2 *
                // kHandCardStep + groupSpacing.
                Ref<CardGame4HandCard> card = handCards->at(h);
                card->cardId = GameUtil::ParseIntOr(ids->at(k), 0);
                card->groupRank = g.rank;
                card->selected = 0;
                card->groupIndex = j;
                card->groupCount = n == 1 ? 1 : g.count;
                // Only the last card of a group of several carries the count: three cards with
                // count 3 get 0, 0 and 3.
                card->lastCount = n > 1 && k == n - 1 ? g.count : 0;
                Ref<MorvaEngine::Transform> t = card->get_transform();
                const float z = t->get_localPosition().z;
                t->set_localPosition(MorvaEngine::Vector3((float)(x0 + kHandCardStep * h + groupSpacing * j), 0.0f, z));
                card->SetDisplayFlags(true, true, false, false);
                // A pooled card that carries a card mesh shows its face on it.
                if (Ref<CardMesh> face = card->GetComponentInChildren<CardMesh>(true); Live(face))
                    ShowMeshCardById(Num(card->cardId), face);
                ++h;
            }
        }
        // Every pooled card was switched on above, so those beyond the hand are switched off here.
        for (int32_t i = h; i < handCards->get_Length(); ++i)
            handCards->at(i)->get_gameObject()->SetActive(false);
        handLaidOut = true;
    }

    // Shows every seat frame, whereas RefreshPlay on its own shows those of seats that have a
    // player.
    void CardGame4Rules::EnterDealing()
    {
        LayoutHand();
        for (int32_t i = 0; seatFrames.Get() != nullptr && i < seatFrames->get_Length(); ++i)
            Show(seatFrames->at(i), true);
        RefreshPlay();
    }
}
