// Card table game 2: the four hands laid out as rank columns of HandCard slots (positions in
// the units of the slots' parent), the hides of the other seats' hands, the seat badges and
// countdowns, and where the cards of the card table lie.
#include "Game/Games/CardGame2/CardGame2Rules.h"

#include <algorithm>

#include "Game/Common/GameUtil.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/HandCard.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Games/CardGame2/CardGame2View.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Geometry.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame2
{
    using System::String;
    using StringRef = Ref<String>;
    using MorvaEngine::Vector3;

    namespace
    {
        StringRef LayoutText(const char* text) { return StringRef(QuoraxStringNew(text)); }

        // These values index the three tables below, so their order and the tables' order must
        // change together.
        enum CardGame2Side : int32_t
        {
            kMine = 0,
            kPartner = 1,
            kPrevSeat = 2,
            kNextSeat = 3,
        };
        // Per side: the x of the centre, the column step and the side hands' tilt.
        constexpr int32_t kCentreX[4] = { 569, 569, 391, 384 };
        constexpr int32_t kColumnStep[4] = { 50, 50, 30, 30 };
        constexpr float kSideTilt[4] = { 0.0f, 0.0f, 1.87f, -1.87f };
        // Added per slot over the whole hand and not per column, so later columns drift slightly
        // to the right as cards pile up.
        constexpr int32_t kCardStep = 2;
        constexpr float kSideTurn = 180.0f;
        constexpr float kTopDepth = 5.4f;
        // Each further slot lies this much lower in z: slot 0 at 5.4, slot 10 at 4.4.
        constexpr float kDepthStep = 0.1f;
        constexpr int32_t kFirstLayout = 0;

        bool LayoutAlive(const Ref<HandCard>& card) { return MorvaEngine::Object::op_Implicit(card); }

        // Cards without the marker child are passed over, so the rows may mix slots with and
        // without one.
        void ShowTurnMarker(const Ref<HandCard>& card, bool shown)
        {
            if (!LayoutAlive(card))
                return;
            Ref<MorvaEngine::Transform> marker = card->get_transform()->Find(LayoutText(texts::kTurnMarkerPath));
            if (MorvaEngine::Object::op_Implicit(marker))
                marker->get_gameObject()->SetActive(shown);
        }
    }

    // [SECTION] Hand layout
    void CardGame2Rules::LayoutMyHand() { LayoutHand(MySeat(), myHandCards, kMine, 0, myCardPositions); }

    // The partner is drawn at view position 3. The positions array makes LayoutHand run its depth
    // pass for this hand too.
    void CardGame2Rules::LayoutPartnerHand() { LayoutHand(PartnerOf(MySeat()), partnerHandCards, kPartner, 3, partnerCardPositions); }

    // The side hands pass an empty positions reference, so they get no depth pass and keep the z
    // chosen while the cards are placed.
    void CardGame2Rules::LayoutPrevSeatHand() { LayoutHand(prevSeat, prevSeatHandCards, kPrevSeat, 4, Positions()); }

    void CardGame2Rules::LayoutNextSeatHand() { LayoutHand(nextSeat, nextSeatHandCards, kNextSeat, 2, Positions()); }

    // Lays one seat's hand out in steps: group the cards into columns, reset the slots, place the
    // cards column by column, hide the slots left over and, if a positions array is given, set the
    // depths and record where the cards lie. The turn position is the view position this side is
    // drawn at, used to tell whether the seat is to move.
    void CardGame2Rules::LayoutHand(int32_t seat, HandCards row, int32_t side, int32_t turnPosition, Positions positions)
    {
        if (row.Get() == nullptr)
            return;
        layingOut = true;
        // Without a valid seat nothing is grouped and no columns are counted, so the whole row
        // ends up hidden.
        const bool seated = seat >= 1 && seat <= kSeatCount;
        if (seated)
            GroupHand(seat, true);
        const int32_t slots = row->get_Length();
        // The reset must come before the placing, which sets the flags, and stackCount on the last
        // card of a group only.
        for (int32_t i = 0; i < slots; ++i)
        {
            const Ref<HandCard>& card = row->at(i);
            if (!LayoutAlive(card))
                continue;
            card->flagE = false;
            card->flagD = false;
            card->ClearCard();
            card->stackCount = 0;
            card->get_gameObject()->SetActive(true);
        }
        int32_t n = 0;
        // Filled columns stand at the front, so the first empty one gives their number.
        while (seated && n < kColumns && ColumnAt(seat, n).count != 0)
            ++n;
        if (side == kPartner && n > 0)
            if (Ref<CardGame2View> view = get_TypedView(); view.Get() != nullptr && view->seatGroup.Get() != nullptr)
                view->seatGroup->SetStateAt(kPartnerSeatView, kFirstLayout);
        // The start moves left by half the columns, rounded up: for my hand, five columns give 569
        // - 50 * 3 = 419 and four give 569 - 50 * 2 = 469.
        const int32_t x0 = kCentreX[side] - kColumnStep[side] * ((n + 1) / 2);
        const bool turnHere = ViewPosition(state.turnSeat) == turnPosition;
        int32_t k = 0;
        for (int32_t j = 0; j < n; ++j)
        {
            const HandColumn& column = ColumnAt(seat, j);
            Ref<Array<StringRef>> parts = String::IsNullOrEmpty(column.ids) ? Ref<Array<StringRef>>() : column.ids->Split(kSeparator);
            // A column whose ids hold no separator is a single card, and the whole text is then
            // parsed as its id.
            const int32_t count = parts.Get() != nullptr && parts->get_Length() >= 2 ? parts->get_Length() : 1;
            for (int32_t l = 0; l < count && k + l < slots; ++l)
            {
                const Ref<HandCard>& card = row->at(k + l);
                if (!LayoutAlive(card))
                    continue;
                card->cardId = GameUtil::ParseIntOr(count == 1 ? column.ids : parts->at(l), 0);
                // A slot drawn by a card mesh shows its card's face; the others draw theirs alone.
                if (Ref<CardMesh> face = card->GetComponent<CardMesh>(); MorvaEngine::Object::op_Implicit(face))
                    face->SetCard(CardFaceIndex(card->cardId));
                card->rank = column.rank;
                card->selected = 0;
                card->column = j;
                card->columnSize = count;
                // A single card keeps a stack count of 0; in a longer column the last card shows
                // the number.
                if (count > 1 && l == count - 1)
                    card->stackCount = count;
                Ref<MorvaEngine::Transform> t = card->get_transform();
                float z = t->get_localPosition().z;
                // The other hands take the z of the same slot in my hand, as it is at this moment.
                // My hand should be laid out before them if its depths have changed, or they copy
                // the old ones.
                if (side != kMine && myHandCards.Get() != nullptr && k + l < myHandCards->get_Length() && LayoutAlive(myHandCards->at(k + l)))
                    z = myHandCards->at(k + l)->get_transform()->get_localPosition().z;
                // With five columns in my hand, the card in column 2 and slot 6 lies at 419 + 100
                // + 12 = 531.
                t->set_localPosition(Vector3((float)(x0 + kColumnStep[side] * j + kCardStep * (k + l)), 0.0f, z));
                card->flagD = false;
                card->flagB = true;
                card->flagC = false;
                card->flagA = true;
                if (side == kPrevSeat || side == kNextSeat)
                    t->set_localRotation(MorvaEngine::Quaternion::Euler(kSideTilt[side], kSideTurn, 0.0f));
            }
            // The cap keeps k within the row when a hand has more cards than slots, so that k - 1
            // below is a valid index.
            k = std::min(k + count, slots);
            // The marker goes on the last card of each column, and my own hand never gets one
            // here.
            if (side != kMine && turnHere && k > 0)
                ShowTurnMarker(row->at(k - 1), true);
        }
        // Hiding is the same after every column (the turn does not move during a layout): once.
        if (side != kMine && !turnHere && n > 0)
            for (int32_t i = 0; i < slots; ++i)
                ShowTurnMarker(row->at(i), false);
        // Every slot past the cards is hidden, the last one too: a card of an earlier, longer
        // hand would stay on the table otherwise.
        for (int32_t i = k; i < slots; ++i)
            if (LayoutAlive(row->at(i)))
                row->at(i)->get_gameObject()->SetActive(false);
        // Cleared before the early return below, so the flag cannot stay set for hands without a
        // positions array.
        layingOut = false;
        if (positions.Get() == nullptr)
            return;
        // The array is filled without gaps, but the depth follows the slot. If slot 0 holds no
        // card, slot 1 is stored as entry 0 with a depth of 5.3.
        int32_t d = 0;
        for (int32_t i = 0; i < slots && d < positions->get_Length(); ++i)
        {
            const Ref<HandCard>& card = row->at(i);
            if (!LayoutAlive(card) || card->cardId == 0)
                continue;
            Ref<MorvaEngine::Transform> t = card->get_transform();
            const Vector3 p = t->get_localPosition();
            const Vector3 placed(p.x, p.y, kTopDepth - kDepthStep * (float)i);
            positions->at(d++) = placed;
            t->set_localPosition(placed);
        }
    }

    // Hides up to count slots from the front. The bounds are tested on every pass, so a missing
    // row or a count beyond its length does no harm.
    void CardGame2Rules::HideRow(HandCards row, int32_t count)
    {
        for (int32_t i = 0; row.Get() != nullptr && i < count && i < row->get_Length(); ++i)
            if (LayoutAlive(row->at(i)))
                row->at(i)->get_gameObject()->SetActive(false);
    }

    void CardGame2Rules::HidePartnerHand() { HideRow(partnerHandCards, partnerHandCards.Get() != nullptr ? partnerHandCards->get_Length() : 0); }

    void CardGame2Rules::HidePrevSeatHand() { HideRow(prevSeatHandCards, partnerHandCards.Get() != nullptr ? partnerHandCards->get_Length() : 0); }

    void CardGame2Rules::HideNextSeatHand() { HideRow(nextSeatHandCards, partnerHandCards.Get() != nullptr ? partnerHandCards->get_Length() : 0); }

    // [SECTION] Seat badges and countdowns
    void CardGame2Rules::SetSeatBadge(int32_t seat, int32_t type, int32_t ticks, int32_t a, int32_t b)
    {
        // An invalid seat becomes position 0, so this and a seat without a place in the view are
        // refused by one check. Timers, badges and seat states are all indexed by position minus
        // 1.
        const int32_t position = seat >= 1 && seat <= kSeatCount ? ViewPosition(seat) : 0;
        if (position < 1 || position > kSeatCount)
        {
            LevelLog::Warning(String::Concat(LayoutText(texts::kBadBadgeSeat), System::ToString(seat)));
            return;
        }
        const int32_t c = position - 1;
        const bool mine = position == 1;
        // Held by reference, so the counters set below land in the stored state and not in a copy.
        SeatState& seatState = get_SeatStates()->at(c);
        const ObjectRef timer = seatTimers.Get() != nullptr && c < seatTimers->get_Length() ? seatTimers->at(c) : ObjectRef();
        const ComponentRef badge = seatBadges.Get() != nullptr && c < seatBadges->get_Length() ? seatBadges->at(c) : ComponentRef();
        auto countdownText = [ticks](const char* prefix) {
            return String::Concat(LayoutText(prefix), System::ToString(ticks), LayoutText(texts::kSecondsSuffix));
        };
        switch (type)
        {
            case kBonusCount:
                ShowObject(timer, true);
                // The bonus counts are indexed by seat, unlike the badge beside them, which goes
                // by position.
                SetBadgeText(badge, String::Concat(System::ToString(state.bonusCounts->at(seat - 1)), LayoutText(texts::kBonusSuffix)));
                seatState.waitTicks = ticks;
                break;
            case kPassBadge:
                ShowObject(timer, true);
                SetBadgeText(badge, LayoutText(texts::kPassText));
                seatState.waitTicks = ticks;
                break;
            case kCallBadge:
                ShowObject(timer, true);
                // Fetching the text also plays the seat's voice clip, for calls here and for
                // actions below, so it must happen once per badge.
                SetBadgeText(badge, GetCallText(a, b, seatState.voiceKind));
                seatState.waitTicks = ticks;
                break;
            case kActionBadge:
                ShowObject(timer, true);
                SetBadgeText(badge, GetActionStatus(a, b, seatState.voiceKind));
                seatState.waitTicks = ticks;
                // Once a seat has acted, its decision countdown is over.
                seatState.badgeTicks = 0;
                break;
            case kDecideCountdown:
                // The countdown text appears for the player's own seat alone, but the ticks are
                // stored for any seat.
                if (mine)
                {
                    SetBadgeText(badgePanel, countdownText(texts::kDecidePrefix));
                    ShowComponent(badgePanel, true);
                }
                seatState.badgeTicks = ticks;
                break;
            case kSettleCountdown:
                if (mine)
                {
                    SetBadgeText(badgePanel, countdownText(texts::kSettlePrefix));
                    ShowComponent(badgePanel, true);
                }
                seatState.settleTicks = ticks;
                // The settle countdown takes the place of the decision countdown, so the two do
                // not run together.
                seatState.badgeTicks = 0;
                break;
            case kStopDecide:
                if (mine)
                    ShowComponent(badgePanel, false);
                // Stops the decision countdown alone; a settle countdown keeps its ticks, which
                // kStopBoth clears as well.
                seatState.badgeTicks = 0;
                break;
            case kStopBoth:
                if (mine)
                    ShowComponent(badgePanel, false);
                seatState.badgeTicks = 0;
                seatState.settleTicks = 0;
                break;
            default: break;
        }
    }

    // [SECTION] Card locations
    void CardGame2Rules::SetCardsLocation(StringRef text, uint8_t location)
    {
        if (String::IsNullOrEmpty(text) || cards.Get() == nullptr)
            return;
        Ref<Array<StringRef>> parts = text->Split(kSeparator);
        for (int32_t p = 0; p < parts->get_Length(); ++p)
        {
            const int32_t code = ParseNumberAt(parts->at(p), 0);
            for (int32_t i = 0; i < cards->get_Length(); ++i)
                if (cards->at(i).cardCode == code)
                {
                    cards->at(i).location = location;
                    // Stops at the first card with this code, so one listed code changes at most
                    // one entry. Codes that match no card are passed over.
                    break;
                }
        }
    }

    // Moves the seat's cards from kPlayed to kPlayedEarlier and leaves other locations alone. It
    // has to run before the seat's new cards are marked kPlayed, or they would be moved along with
    // the old ones.
    void CardGame2Rules::AdvanceSeatCardsLocation(uint8_t seat)
    {
        for (int32_t i = 0; cards.Get() != nullptr && i < cards->get_Length(); ++i)
            if (cards->at(i).ownerSeat == seat && cards->at(i).location == kPlayed)
                cards->at(i).location = kPlayedEarlier;
    }

    StringRef CardGame2Rules::GetRankName(int32_t rank)
    {
        // Ranks 11 to 15 map to entries 0 to 4, so 13 reads entry 2. Other ranks have no name here
        // and give an empty text.
        return rank >= 11 && rank <= 15 ? LayoutText(texts::kRankNames[rank - 11]) : String::Empty();
    }
}
