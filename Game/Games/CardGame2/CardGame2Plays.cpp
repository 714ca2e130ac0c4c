// Card table game 2: the seat arithmetic, the plays shown in the four play rows (centred in a
// row of 12, the seat to beat drawn last and lifted on top) and which seats' hands are shown.
#include "Game/Games/CardGame2/CardGame2Rules.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Games/CardGame2/CardGame2View.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame2
{
    using System::String;
    using StringRef = Ref<String>;

    namespace card_game2_plays
    {
        StringRef PlaysText(const char* text) { return StringRef(QuoraxStringNew(text)); }

        // A seat has no play when its text is missing, empty or equal to the kNoCards text. The
        // emptiness test comes first, so the comparison runs only on a real string. ShowPlays and
        // ShowSeatCardRows both skip such seats before anything is split into cards.
        bool PlayedNothing(const StringRef& text) { return String::IsNullOrEmpty(text) || String::op_Equality(text, PlaysText(texts::kNoCards)); }

        // Half of x rounded up: 5 gives (5 + 1) / 2 = 3 and 4 gives 2.
        int32_t HalfUp(int32_t x) { return (x + (x & 1)) / 2; }
    }

    using namespace card_game2_plays;

    // [SECTION] Seat arithmetic
    void CardGame2Rules::ComputeNeighbourSeats()
    {
        LoadSeatInfo();
        const int32_t m = MySeat();
        // Without an own seat, m is 0 and both neighbours become 0, which later code has to test
        // before using them as an index.
        prevSeat = PrevSeatOf(m);
        nextSeat = NextSeatOf(m);
        partnerSeat = PartnerOf(m);
    }

    // Returns 0 for anything outside 1..kSeatCount; otherwise it wraps, so with four seats 1 gives
    // 4 and 3 gives 2.
    int32_t CardGame2Rules::PrevSeatOf(int32_t seat) { return seat >= 1 && seat <= kSeatCount ? SeatBefore(seat) : 0; }

    // The remainder does the wrap: with four seats, 4 % 4 + 1 = 1 and 1 % 4 + 1 = 2.
    int32_t CardGame2Rules::NextSeatOf(int32_t seat) { return seat >= 1 && seat <= kSeatCount ? seat % kSeatCount + 1 : 0; }

    // Has no range check of its own, so callers pass a seat in 1..kSeatCount; PrevSeatOf tests
    // that first.
    int32_t CardGame2Rules::SeatBefore(int32_t seat) { return seat == 1 ? kSeatCount : seat - 1; }

    // Card numbers start at 1 and the faces repeat after kFaceCount numbers, so kFaceCount + 1 has
    // the same face as 1. The result is an index from 0.
    int32_t CardGame2Rules::CardFaceIndex(int32_t number)
    {
        const int32_t r = number % kFaceCount;
        // A remainder of 0 stands for the last face: kFaceCount itself gives kFaceCount - 1, and
        // so does number 0.
        return r == 0 ? kFaceCount - 1 : r - 1;
    }

    // The result counts from 1. For 5 cards in a width of 12 it is 6 - 3 + 1 = 4, so slots 4 to 8
    // are filled; 12 cards start at slot 1.
    int32_t CardGame2Rules::FirstSlotInRow(int32_t width, int32_t n) { return HalfUp(width) - HalfUp(n) + 1; }

    // [SECTION] Shown plays
    bool CardGame2Rules::IsCardRowInUse(int32_t row)
    {
        if (playedCardGrid.Get() == nullptr || row < 0 || row >= kSeatCount)
            return false;
        for (int32_t j = 0; j < playedColumns; ++j)
        {
            // The grid is one flat array stored row by row, playedColumns slots to a row.
            const Ref<CardMesh>& slot = playedCardGrid->at(row * playedColumns + j);
            if (MorvaEngine::Object::op_Implicit(slot) && slot->get_gameObject()->get_activeSelf())
                return true;
        }
        return false;
    }

    void CardGame2Rules::ShowPlays(Ref<Array<StringRef>> texts)
    {
        Ref<CardGame2View> view = get_TypedView();
        // Without a play to beat, the seat whose turn it is takes its place, both for the stacking
        // and for the bright row.
        const int32_t u = state.lastPlay.seat != 0 ? state.lastPlay.seat : state.turnSeat;
        if (u < 1 || u > kSeatCount || view.Get() == nullptr)
            return;
        const int32_t p = ViewPosition(u);
        if (p >= 1 && p <= kSeatCount && view->seatDealAnchors.Get() != nullptr && view->seatDealAnchors->get_Length() >= kSeatCount)
            for (int32_t k = 1; k <= kSeatCount; ++k)
            {
                // Heights rise from the position after p round to p itself. For p = 3 and four
                // seats the indexes are 3, 0, 1, 2 at heights 0.5, 1, 1.5 and 2, so p ends up
                // highest. Only y changes.
                Ref<MorvaEngine::Transform> t = view->seatDealAnchors->at((p - 1 + k) % kSeatCount)->get_transform();
                MorvaEngine::Vector3 at = t->get_localPosition();
                at.y = 0.5f * (float)k;
                t->set_localPosition(at);
            }
        Ints order = get_SeatOrder();
        for (int32_t k = 0; k < kSeatCount && k < texts->get_Length(); ++k)
        {
            // The order table has a block of kSeatCount entries for each seat. Its entries are
            // seat indexes from 0, hence the i + 1 below wherever a seat number is needed.
            const int32_t i = order->at((u - 1) * kSeatCount + k);
            const StringRef text = texts->at(i);
            if (PlayedNothing(text))
                continue;
            const int32_t row = ViewPosition(i + 1) - 1;
            Ref<MorvaEngine::Animator> animator;
            // With no animator for the row, the reference stays null and the cards are drawn at
            // once.
            if (view->seatAnimators.Get() != nullptr && row >= 0 && row < view->seatAnimators->get_Length())
                animator = view->seatAnimators->at(row);
            // While a seat's animation runs its cards appear when it ends.
            if (MorvaEngine::Object::op_Implicit(animator) && animator->get_gameObject()->get_activeSelf() && animator->GetInteger(view->playAnimHash) != 0)
                continue;
            DrawPlayRow(row, text, i + 1 == u);
        }
    }

    // Fills in only the rows that show no card yet, leaving those already drawn alone. Unlike
    // ShowPlays it goes in plain seat order and does not look at the animators.
    void CardGame2Rules::ShowSeatCardRows(Ref<Array<StringRef>> texts)
    {
        for (int32_t i = 0; i < texts->get_Length() && i < kSeatCount; ++i)
        {
            if (PlayedNothing(texts->at(i)))
                continue;
            const int32_t row = ViewPosition(i + 1) - 1;
            if (IsCardRowInUse(row))
                continue;
            DrawPlayRow(row, texts->at(i), state.lastPlay.seat == i + 1);
        }
    }

    // Clears no slot itself, so cards of a longer earlier play would remain at the sides unless
    // the row was emptied first, as ShowState does.
    void CardGame2Rules::DrawPlayRow(int32_t row, StringRef text, bool bright)
    {
        if (row < 0 || row >= kSeatCount || playedCardGrid.Get() == nullptr)
            return;
        Ref<Array<StringRef>> parts = text->Split(kSeparator);
        int32_t n = parts->get_Length();
        if (n > kRowWidth)
        {
            // The log gets the real count; after that only the first kRowWidth cards are drawn.
            LevelLog::Warning(String::Concat(PlaysText(texts::kTooManyShown), System::ToString(n)));
            n = kRowWidth;
        }
        // Made an index from 0: 5 cards start at 4 - 1 = 3 and fill columns 3 to 7.
        const int32_t first = FirstSlotInRow(kRowWidth, n) - 1;
        for (int32_t l = 0; l < n; ++l)
        {
            const int32_t column = first + l;
            // Columns only rise, so the first one past the grid's edge ends the row and keeps
            // cards out of the next row.
            if (column >= playedColumns)
                break;
            int32_t number = 0;
            // A part that is not a number leaves a gap, because the column follows from l and not
            // from the cards drawn so far.
            if (!System::TryParse<int32_t>(parts->at(l), number))
                continue;
            Ref<CardMesh>& slot = playedCardGrid->at(row * playedColumns + column);
            ShowCardFace(System::ToString(CardFaceIndex(number) + 1), slot, l, n, bright);
        }
    }

    // [SECTION] Visible hands
    void CardGame2Rules::UpdateVisibleHands()
    {
        const int32_t m = MySeat();
        if (m == 0)
            return;
        const int32_t o = PartnerOf(m);
        // The partner's hand opens when either partner's hand is shown or the own one is empty,
        // but counts as visible only while it still has cards. The entries go by view position,
        // not by seat, and keep their value when no condition holds.
        if (state.handShown->at(o - 1) == 1 || state.handShown->at(m - 1) == 1 || state.cardsLeft->at(m - 1) == 0)
            handVisible->at(ViewPosition(o) - 1) = state.cardsLeft->at(o - 1) >= 1 ? 1 : 0;
        for (int32_t s = 1; s <= kSeatCount; ++s)
            if (s != m && state.handShown->at(s - 1) != 0)
                handVisible->at(ViewPosition(s) - 1) = state.cardsLeft->at(s - 1) >= 1 ? 1 : 0;
        const bool wasResuming = resuming;
        // On a resume only the open hands get their layout; the other panels stay as they are.
        for (int32_t q = 1; q <= kSeatCount; ++q)
            if (!wasResuming || handVisible->at(q - 1) == 1)
                SetSeatPanelLayout(q, handVisible->at(q - 1));
        if (!wasResuming)
            return;
        if (options.optionA == 0)
            if (Ref<CardGame2View> view = get_TypedView(); view.Get() != nullptr)
                view->SetDeckCardsVisible(true);
        // Clearing the flag makes the steps above happen once for a resume.
        resuming = false;
        resumeMark = state.options.handsRevealed || state.options.roundEnded ? kResumeWaiting : -1;
    }

    void CardGame2Rules::SetCardMeshFace(StringRef numberText, Ref<CardMesh>& mesh)
    {
        int32_t number = 0;
        // A null text is let through with number 0, which shows the last face; text that is not a
        // number leaves the mesh as it was.
        if (numberText.Get() != nullptr && !System::TryParse<int32_t>(numberText, number))
            return;
        mesh->get_gameObject()->SetActive(true);
        mesh->SetCard(CardFaceIndex(number));
    }
}
