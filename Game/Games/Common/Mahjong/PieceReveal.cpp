/*
 * Plays the reveal of a tally: ShowTally turns the integer block into per-seat records and deltas,
 * Reveal starts one coroutine per recorded seat, and each seat's Show presents its numbers and
 * rolls its total. The running totals live in PieceReveal, not in the seats, so a seat gets its
 * starting value as an argument. ShowTally waits for the started coroutines before it raises
 * onFinished, so work that needs the finished picture belongs there.
 */
#include "Game/Games/Common/Mahjong/PieceReveal.h"

#include "Game/Common/SeatTiles.h"
#include "Game/Common/Tween.h"
#include "Game/Common/SpriteNumber.h"
#include "Game/Games/Common/Mahjong/TileTally.h"
#include "Game/Common/TextLabel.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Core/Coroutine.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace piece_reveal
    {
        // A null array counts as empty, so the loops below need no null test of their own.
        template<class T>
        int32_t RevealLength(const Ref<Array<T>>& values) { return values.Get() != nullptr ? values->get_Length() : 0; }

        void ShowSigned(const Ref<TextLabel>& label, int32_t value) { label->SetText(SeatUtil::SignedText(value)); }
    }
    using namespace piece_reveal;

    // Two loops, because each is cut to its own shortest array: with 2 sprites, 2 numbers and 1
    // label, both sprites appear but only the first text.
    void PieceRevealSeat::ShowNumbers(Ref<SeatRevealRecord> record)
    {
        const int32_t count = RevealLength(record->sprites);
        for (int32_t i = 0; i < count && i < RevealLength(numberSprites); ++i)
            numberSprites->at(i)->Show(record->sprites->at(i));
        for (int32_t i = 0; i < count && i < RevealLength(record->numbers) && i < RevealLength(numberLabels); ++i)
            numberLabels->at(i)->SetText(System::String::Concat(Ref<System::String>(QuoraxStringNew(kNumberPrefix)), System::ToString(record->numbers->at(i))));
    }

    // Only the display rolls here. Reveal books the delta in the running total itself, so the
    // score does not depend on this routine reaching its end.
    Ref<System::Collections::IEnumerator> PieceRevealSeat::Show(Ref<SeatRevealRecord> record, int32_t baseTotal, int32_t delta)
    {
        get_gameObject()->SetActive(true);
        root->SetActive(true);
        markA->SetActive(record->flagA);
        markB->SetActive(record->flagB);
        Ref<MorvaEngine::Transform> deltaTransform = deltaLabel->get_transform();
        // The flight moves the label itself, so its resting place is read once, before the first
        // flight, and put back on later shows. Reading it again after a flight would take the
        // total's position as home.
        if (hasDeltaHome)
            deltaTransform->set_position(deltaHome);
        else
        {
            deltaHome = deltaTransform->get_position();
            hasDeltaHome = true;
        }
        ShowNumbers(record);

        if (delta == 0)
        {
            deltaLabel->SetText(System::String::Empty());
            ShowSigned(totalLabel, baseTotal);
            co_yield New<MorvaEngine::WaitForSeconds>(kHoldSeconds);
            root->SetActive(false);
            co_return;
        }

        int32_t current = baseTotal;
        const int32_t target = baseTotal + delta;
        deltaLabel->SetText(SeatUtil::SignedText(delta));
        ShowSigned(totalLabel, baseTotal);
        co_yield New<MorvaEngine::WaitForSeconds>(kDeltaSeconds);

        Tween::MoveToPosition(deltaLabel->get_gameObject(), totalLabel->get_transform()->get_position(), kFlightSeconds);
        co_yield New<MorvaEngine::WaitForSeconds>(kFlightSeconds);

        // The delta has landed on the total; its text is cleared so the two do not overlap while
        // the total counts.
        deltaLabel->SetText(System::String::Empty());
        // Dividing by 15 but taking 14 steps leaves the rest to the target line after the loop.
        // Delta 30 gives step 2: the total shows base + 0, + 2 and so on up to + 26, then base +
        // 30.
        const float step = static_cast<float>(delta) / kStepDivisor;
        for (int32_t b = 0; b < kCountSteps; ++b)
        {
            // Small deltas count by one and stop at the target: delta 3 gives step 0.2, so the
            // total moves on the first three ticks and stands still for the other eleven.
            if (step >= 0.0f && step <= 1.0f)
            {
                if (current < target)
                    ShowSigned(totalLabel, ++current);
            }
            else if (step >= -1.0f && step < 0.0f)
            {
                if (current > target)
                    ShowSigned(totalLabel, --current);
            }
            else
            {
                // Worked out from the base each time, not added to current, so the cut to a whole
                // number does not build up: base 100 with delta 20 shows 100, 101, 102 on the
                // first ticks.
                current = static_cast<int32_t>(step * static_cast<float>(b) + static_cast<float>(baseTotal));
                ShowSigned(totalLabel, current);
            }
            co_yield New<MorvaEngine::WaitForSeconds>(kStepSeconds);
        }
        // Closes the gap the loop leaves for larger deltas, and for exactly 15 or -15, where 14
        // single steps end one short.
        ShowSigned(totalLabel, target);
        co_yield New<MorvaEngine::WaitForSeconds>(kTargetSeconds);
        root->SetActive(false);
    }

    void PieceRevealSeat::Hide()
    {
        get_gameObject()->SetActive(false);
    }

    // Calls each seat's Reset and leaves the running totals alone, so the next reveal counts on
    // from them.
    void PieceReveal::ResetSeats()
    {
        for (int32_t i = 0; i < RevealLength(seats); ++i)
            seats->at(i)->Reset();
    }

    int32_t PieceReveal::TotalOf(int32_t seat)
    {
        return seat >= 0 && seat < RevealLength(totals) ? totals->at(seat) : 0;
    }

    Ref<PieceReveal::ShowList> PieceReveal::Reveal(Ref<Array<Ref<SeatRevealRecord>>> records, Ref<Array<int32_t>> deltas)
    {
        Ref<ShowList> started = New<ShowList>();
        // Totals may be null or short on entry: old values are copied over and the new places
        // start at 0, so every seat index below is valid.
        if (RevealLength(totals) < RevealLength(seats))
        {
            Ref<Array<int32_t>> grown = Array<int32_t>::New(RevealLength(seats));
            for (int32_t i = 0; i < RevealLength(totals); ++i)
                grown->at(i) = totals->at(i);
            totals = grown;
        }
        for (int32_t i = 0; i < RevealLength(seats) && i < RevealLength(records); ++i)
        {
            // A seat without a record gets neither a coroutine nor a change of its total.
            if (records->at(i).Get() == nullptr)
                continue;
            const int32_t delta = i < RevealLength(deltas) ? deltas->at(i) : 0;
            Ref<PieceRevealSeat> seat = seats->at(i);
            // The show must get the total from before this delta, so it is started ahead of the
            // addition; the other way round the roll would begin at its end value. From the next
            // line on, TotalOf gives the new total while the screen still counts.
            started->Add(seat->StartCoroutine(seat->Show(records->at(i), totals->at(i), delta)));
            totals->at(i) += delta;
        }
        return started;
    }

    Ref<System::Collections::IEnumerator> PieceReveal::ShowTally(Ref<PieceReveal> reveal, Ref<TileSeatBoard> seats, Ref<Array<int32_t>> block,
                                                                 Ref<MahjongRoundState> tiles, int32_t viewpoint)
    {
        // The reveal is an argument of a static method, so a missing one can be tested here.
        // onFinished is not raised in that case.
        if (!MorvaEngine::Object::op_Implicit(reveal))
            co_return;
        Ref<TileTally> tally = TileTally::FromBlock(block, viewpoint);
        const int32_t codes[] = { tally->tileCode, SeatUtil::NextTileCode(tally->tileCode) };
        const int32_t count = RevealLength(reveal->seats);
        Ref<Array<Ref<SeatRevealRecord>>> records = Array<Ref<SeatRevealRecord>>::New(count);
        Ref<Array<int32_t>> deltas = Array<int32_t>::New(count);
        Ref<Array<Ref<SeatTiles>>> seatTiles = tiles.Get() != nullptr ? tiles->get_SeatTiles() : Ref<Array<Ref<SeatTiles>>>();
        // The second limit keeps i within the tally's seats, which are read with the same index.
        for (int32_t i = 0; i < count && i < TileTally::kSeats; ++i)
        {
            // A skipped seat keeps a null record, which Reveal passes over.
            if (seats.Get() == nullptr || !seats->HasPlayerAt(i))
                continue;
            Ref<SeatTiles> held = i < RevealLength(seatTiles) ? seatTiles->at(i) : Ref<SeatTiles>();
            Ref<SeatRevealRecord> record = New<SeatRevealRecord>();
            record->sprites = Array<int32_t>::New(2);
            record->numbers = Array<int32_t>::New(2);
            for (int32_t k = 0; k < 2; ++k)
            {
                record->sprites->at(k) = codes[k];
                record->numbers->at(k) = TileTally::SeatCopies(held, codes[k]);
            }
            Ref<SeatTally> entry = tally->seats->at(i);
            record->flagA = entry->excess > 0;
            record->flagB = entry->singleHolder;
            records->at(i) = record;
            deltas->at(i) = entry->total;
        }
        reveal->ResetSeats();
        Ref<ShowList> shows = reveal->Reveal(records, deltas);
        // The shows run side by side, so waiting for them in turn ends with the longest: a seat
        // with delta 0 (3 s) and a rolling seat (about 2.9 s) take about 3 s together.
        for (int32_t i = 0; i < shows->get_Count(); ++i)
            co_yield shows->get_Item(i);
        if (reveal->onFinished.Get() != nullptr)
            reveal->onFinished->Invoke();
    }

    Ref<System::Collections::IEnumerator> PieceReveal::ShowStored(Ref<PieceReveal> reveal, Ref<TileSeatBoard> seats, Ref<Array<int32_t>> block,
                                                                  Ref<MahjongRoundState> tiles, int32_t viewpoint)
    {
        return ShowTally(reveal, seats, block, tiles, viewpoint);
    }

    // Hides the seat objects but keeps the totals, so TotalOf still answers afterwards.
    void PieceReveal::Clear()
    {
        for (int32_t i = 0; i < RevealLength(seats); ++i)
            seats->at(i)->Hide();
    }
}

// Plain data: ShowTally fills one per seated player, and PieceRevealSeat::Show reads it.
QUORAX_REGISTER(game::SeatRevealRecord, game::kGameImage)
{
    QUORAX_FIELD(sprites);
    QUORAX_FIELD(numbers);
    QUORAX_FIELD(flagA);
    QUORAX_FIELD(flagB);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::PieceRevealSeat, game::kGameImage)
{
    QUORAX_FIELD(totalLabel);
    QUORAX_FIELD(deltaLabel);
    QUORAX_FIELD(numberSprites);
    QUORAX_FIELD(numberLabels);
    QUORAX_FIELD(markA);
    QUORAX_FIELD(markB);
    QUORAX_FIELD(root);
    QUORAX_FIELD(deltaHome);
    QUORAX_FIELD(hasDeltaHome);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Reset);
    QUORAX_METHOD(Show);
    QUORAX_METHOD(Hide);
}

QUORAX_REGISTER(game::PieceReveal, game::kGameImage)
{
    QUORAX_FIELD(seats);
    QUORAX_FIELD(onFinished);
    QUORAX_FIELD(totals);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ResetSeats);
    QUORAX_METHOD(Reveal);
    QUORAX_METHOD(ShowTally);
    QUORAX_METHOD(ShowStored);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(TotalOf);
}
