// The AI card rules' playing phase: the play step, the card counts, the user's hand layout
// and the hand-type sound.
#include "Game/Games/CardAiGame/AiCardGameRules.h"

#include "Game/Common/CardItem.h"
#include "Game/Common/CardMesh.h"
#include "Game/UI/CardPicker.h"
#include "Game/Common/GameUtil.h"
#include "Game/Games/CardAiGame/AiCardGameView.h"
#include "Game/Games/CardAiGame/AiCardRulesParts.h"
#include "Game/Common/TextLabel.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game::aicard
{
    using namespace parts;

    // Maps a table position to the row holding that position's played cards: 1 is the user, 2 the
    // next seat, 3 the previous one. Position 0, meaning no seat, throws like other values outside
    // 1 to 3, so callers check before they ask.
    AiCardGameRules::Components AiCardGameRules::RowAt(int32_t position)
    {
        switch (position)
        {
            case 1: return playedRowSelf;
            case 2: return playedRowNext;
            case 3: return playedRowPrev;
            default: quorax::detail::ThrowIndexOutOfRange();
        }
    }

    // Applies one play record to the table. The order matters: the texts are unpacked before they
    // are split, the last play is shown before the turn is handed on, and cardsLeft is refilled
    // before the loop at the end reads it.
    void AiCardGameRules::OnPlay()
    {
        RecordHeader& h = Header();
        const int32_t mine = MySeat();
        if (!System::String::IsNullOrEmpty(h.play.cards))
            PlayCue(kPlayCue);
        SetObjectActive(choiceButtonYes, false);
        SetObjectActive(choiceButtonNo, false);
        HideRow(bidButtons);
        for (int32_t i = 0; playPhaseObjects.Get() != nullptr && i < playPhaseObjects->get_Length(); ++i)
            SetObjectActive(playPhaseObjects->at(i), true);
        playStarted = 1;
        hintIndex = 0;
        HideActionItems();
        HideRow(landlordMarks);

        // h is a reference to the header, so the unpacked text replaces the packed one there.
        // PlayHandSound fetches the header again and splits this text, so it has to run after this
        // step.
        h.play.cards = GameUtil::UnpackText(h.play.cards);
        h.bottomCards = GameUtil::UnpackText(h.bottomCards);
        if (!System::String::IsNullOrEmpty(h.bottomCards))
        {
            Ref<Array<StringRef>> bottom = h.bottomCards->Split(texts::kSeparator);
            // Card l goes to item l, so bottomCardItems needs at least as many entries as the list
            // has cards.
            for (int32_t l = 0; l < bottom->get_Length(); ++l)
                ShowCardValueOn(bottom->at(l), bottomCardItems->at(l));
        }
        // A play without cards is a pass. This is tested on the unpacked text and chooses between
        // throwing cards and showing the pass label below.
        const bool passed = System::String::IsNullOrEmpty(h.play.cards);
        if (!passed)
        {
            Ref<Array<StringRef>> played = h.play.cards->Split(texts::kSeparator);
            // The counter is a running total, and this takes one off for each card played.
            // Handling the same record a second time would take its cards off twice. Text that is
            // not a number is treated as value 0.
            for (int32_t l = 0; l < played->get_Length(); ++l)
                --cardCounter->at(CounterIndex(CardImageIndex(GameUtil::ParseIntOr(played->at(l), 0)) + 1));
        }
        // No landlord yet: no mark (the position would be 0).
        if (const int32_t landlord = PositionOfSeat(h.landlordSeat); landlord != 0)
            SetObjectActive(landlordMarks->at(landlord - 1), true);
        // Drawn on every call, although just the pass branch uses it, for the seat timer.
        const int32_t variant = DrawVariant() <= kVariantSplit ? kVariantLow : kVariantHigh;

        Ref<AiCardGameView> view = get_View();
        // Seat 0 means that nobody has played yet in this deal. RowAt would throw for its
        // position, so the whole display of the last play is skipped.
        if (h.play.seat != 0)
        {
            // t is the position from 1, as RowAt and ShowSeatTimer take it. i is the same place
            // from 0, for the arrays and PlayHand.
            const int32_t t = PositionOfSeat(h.play.seat), i = t - 1;
            HideRow(RowAt(t));
            if (!passed)
            {
                if (view.Get() != nullptr)
                    view->PlayHand(i, h.play.cards, Text(texts::kPlayThrowKind));
            }
            else
            {
                SetRoleSprite(i);
                SetSeatLabel(i, Text(texts::kPassLabel));
                ComponentRef icon = roleIcons->at(i);
                if (view.Get() != nullptr)
                {
                    // The live check comes before get_gameObject, which needs an existing icon.
                    // PlaySeatEffect accepts the null and then does nothing.
                    view->PlaySeatEffect(MorvaEngine::Object::op_Implicit(icon) ? icon->get_gameObject() : nullptr);
                    view->ShowSeatTimer(t, kTurnSeatKind, variant);
                }
            }
            PlayHandSound();
        }
        // Called for its side effect: it refills cardsLeft, which the last loop of this method
        // reads. The returned flag is not used here.
        CountCardsLeft(h.play.seat);
        // Cards the user has already picked stay raised while another seat plays. The selection is
        // reset when the user made the play, or when there has been no play yet.
        LayoutHand(true, h.play.seat != 0 && h.play.seat != mine);

        const int32_t v = PositionOfSeat(h.turnSeat);
        if (v == 1)
        {
            SetObjectActive(playButton, true);
            SetObjectActive(actionItemHint, false);
            // Passing needs something to pass on: with an empty lead the user opens the round and
            // must play.
            SetObjectActive(passButton, !System::String::IsNullOrEmpty(h.lead.cards));
            FillHints();
        }
        if (v >= 1 && v <= kSeats)
        {
            // A clearing hand empties the rows of the seats that are not to move: with v = 2, rows
            // 1 and 3 are hidden and row 2 stays. After other hands just the row of the seat to
            // move is emptied, so the cards it must beat remain in view.
            if (h.play.handType == kClearingHand)
            {
                for (int32_t other = 1; other <= kSeats; ++other)
                    if (other != v)
                        HideRow(RowAt(other));
            }
            else
                HideRow(RowAt(v));
        }
        if (v <= 0)
            return;
        MarkTurnPlayer(v);
        // A seat without unplayed cards has ended the play, so the action items are hidden again,
        // even if the user's buttons were switched on above.
        for (int32_t k = 0; k < kSeats; ++k)
            if (cardsLeft->at(k) == 0)
            {
                HideActionItems();
                break;
            }
    }

    // Recounts the unplayed cards from the card table instead of adjusting old numbers, so
    // repeated calls give the same counts. Returns true when the given seat has no card left.
    // Owners start at 1, so seat 0 gives true.
    bool AiCardGameRules::CountCardsLeft(int32_t seat)
    {
        for (int32_t k = 0; k < kSeats; ++k)
            cardsLeft->at(k) = 0;
        bool none = true;
        Ref<Array<CardInfo>> cards = state.cardTable.cards;
        for (int32_t i = 0; cards.Get() != nullptr && i < cards->get_Length(); ++i)
        {
            const CardInfo& card = cards->at(i);
            // Played cards and owners outside the table are left out, so the index below is built
            // from real seats alone.
            if (card.played != 0 || card.owner < 1 || card.owner > kSeats)
                continue;
            // The counts are stored by position as the user sees the table, not by seat number;
            // entry 0 belongs to position 1.
            ++cardsLeft->at(PositionOfSeat(card.owner) - 1);
            none = none && card.owner != seat;
        }
        return none;
    }

    // Finds a card value's strength by searching the table. Played cards are not filtered out, so
    // a hand that has just been laid down can still be looked up. An unknown value gives 0, below
    // the strengths PlayHandSound has names for.
    int32_t AiCardGameRules::StrengthOf(int32_t value)
    {
        Ref<Array<CardInfo>> cards = state.cardTable.cards;
        for (int32_t i = 0; cards.Get() != nullptr && i < cards->get_Length(); ++i)
            if (cards->at(i).value == value)
                return cards->at(i).strength;
        return 0;
    }

    // Returns indexes into state.cardTable.cards, not card values, so the list is good only while
    // that table stays unchanged. It is empty when there is no table, so a caller that finds an
    // entry may read the table without a further check.
    Ref<System::Collections::Generic::List<int32_t>> AiCardGameRules::SortedHand(int32_t seat)
    {
        // Unplayed cards of the seat in table order (at most a hand), then strongest first by
        // an exchange sort: equal strengths may change places.
        Ref<System::Collections::Generic::List<int32_t>> work = New<System::Collections::Generic::List<int32_t>>();
        Ref<Array<CardInfo>> cards = state.cardTable.cards;
        for (int32_t i = 0; cards.Get() != nullptr && i < cards->get_Length() && work->get_Count() < kHandItems; ++i)
            if (cards->at(i).owner == seat && cards->at(i).played == 0)
                work->Add(i);
        const int32_t n = work->get_Count();
        for (int32_t m = 0; m < n; ++m)
            for (int32_t g = m + 1; g < n; ++g)
                if (cards->at(work->get_Item(m)).strength < cards->at(work->get_Item(g)).strength)
                {
                    const int32_t swap = work->get_Item(m);
                    work->set_Item(m, work->get_Item(g));
                    work->set_Item(g, swap);
                }
        return work;
    }

    // Empties the old hints, then writes at most one: a card the user can lead with. When
    // following, the list stays empty.
    void AiCardGameRules::FillHints()
    {
        for (int32_t i = 0; hintTexts.Get() != nullptr && i < hintTexts->get_Length(); ++i)
            hintTexts->at(i) = System::String::Empty();
        hintIndex = 0;
        // Following, a pass is always allowed; leading, it is refused, so the lead is the
        // lowest single card, which always is.
        if (hintTexts.Get() == nullptr || hintTexts->get_Length() == 0 || !System::String::IsNullOrEmpty(Header().lead.cards))
            return;
        Ref<System::Collections::Generic::List<int32_t>> work = SortedHand(MySeat());
        if (work->get_Count() == 0)
            return;
        // The hand is sorted strongest first, so the last entry is the weakest card. The hint
        // holds the card's value, not its strength.
        hintTexts->at(0) = Num(state.cardTable.cards->at(work->get_Item(work->get_Count() - 1)).value);
    }

    // Rebuilds the user's hand in two passes: every item is emptied, placed and hidden, then the
    // first n are filled with the sorted cards. Items beyond the hand therefore show nothing from
    // an earlier layout.
    void AiCardGameRules::LayoutHand(bool visible, bool keepRaised)
    {
        Ref<System::Collections::Generic::List<int32_t>> work = SortedHand(MySeat());
        if (!keepRaised && CardPicker::Current.Get() != nullptr)
            CardPicker::Current->ResetSelection();
        const int32_t n = work->get_Count();
        // Centres the row: n cards have n - 1 gaps, and half of that width is taken off the
        // centre. One card sits on kHandCentreX itself. A hand of kSpreadHandOf cards starts at a
        // fixed place instead.
        const int32_t x0 = n == kSpreadHandOf ? kFullHandX : kHandCentreX - (kHandStep * n - kHandStep) / 2;
        // The more cards, the closer they lie: each further card takes one unit off the distance.
        const int32_t step = kHandStepBase - n;
        for (int32_t l = 0; handItems.Get() != nullptr && l < handItems->get_Length(); ++l)
        {
            Ref<CardItem> item = handItems->at(l);
            if (!MorvaEngine::Object::op_Implicit(item))
                continue;
            item->Value = 0;
            item->Rank = 0;
            item->SelectionIndex = -1;
            Ref<MorvaEngine::Transform> transform = item->get_transform();
            // The place is read first and just x is replaced, so the item keeps its own y and z.
            MorvaEngine::Vector3 place = transform->get_localPosition();
            place.x = (float)(x0 + l * step);
            transform->set_localPosition(place);
            SetObjectActive(ComponentRef(item), false);
        }
        for (int32_t g = 0; g < n; ++g)
        {
            const CardInfo& card = state.cardTable.cards->at(work->get_Item(g));
            // A card with value 0 is not drawn. Its slot stays hidden and leaves a gap, because
            // the later cards keep their own index.
            if (card.value == 0)
                continue;
            Ref<CardItem> item = handItems->at(g);
            item->Value = card.value;
            item->Rank = card.strength;
            item->DisplayC = false;
            item->DisplayB = visible;
            item->DisplayA = true;
            ShowItemFace(item);
            if (visible)
                SetObjectActive(ComponentRef(item), true);
        }
    }

    // Shows the hand effect and plays the matching sound for the last play. Position 0 cannot
    // reach the p - 1 below, because a record without a seat returns first.
    void AiCardGameRules::PlayHandSound()
    {
        const RecordHeader& h = Header();
        Ref<AiCardGameView> view = get_View();
        if (h.play.seat == 0 || view.Get() == nullptr)
            return;
        const int32_t p = PositionOfSeat(h.play.seat);
        view->ShowHandEffect(h.play.handType, p - 1);
        const StringRef base = Join({ SoundBase(p - 1), Sep() });
        const auto& names = texts::kHandTypeNames;  // T0 .. T11
        // Strengths 3 to 14 are spoken by number. Two has its own name, and 15 has none, so it
        // falls through to the bare base.
        constexpr int32_t kLowStrength = 3, kHighStrength = 14, kTwoStrength = 16, kSmallJoker = 17, kBigJoker = 18;
        StringRef name;
        switch (h.play.handType)
        {
            case kPassHand: name = System::String::Concat(base, Text(names[0])); break;
            case kSingleHand:
            {
                const int32_t s = StrengthOf(GameUtil::ParseIntOr(h.play.cards, 0));
                if (s >= kLowStrength && s <= kHighStrength)
                    name = Join({ base, Text(texts::kSinglePart), Num(s), Text(texts::kValueSuffix) });
                else if (s == kSmallJoker || s == kBigJoker)
                    name = Join({ base, Num(s - 1), Text(texts::kJokerSuffix) });
                else
                    name = s == kTwoStrength ? System::String::Concat(base, Text(names[1])) : base;
                break;
            }
            case kPairHand:
            {
                // Both cards of a pair have the same strength, so the first one decides. An empty
                // text is passed on unsplit and parses to 0.
                StringRef first = System::String::IsNullOrEmpty(h.play.cards) ? h.play.cards : h.play.cards->Split(texts::kSeparator)->at(0);
                const int32_t s = StrengthOf(GameUtil::ParseIntOr(first, 0));
                if (s >= kLowStrength && s <= kHighStrength)
                    name = Join({ base, Text(texts::kPairPart), Num(s), Text(texts::kValueSuffix) });
                else
                    name = s == kTwoStrength ? System::String::Concat(base, Text(names[2])) : base;
                break;
            }
            case 3:
            case 4:
            case 5:
            case 6:
            case 7:
            case 9:
            // From 3 on, the hand type is itself the index into the names: type 9 plays "bomb".
            // Types 11 and 12 share one name, as do 8, 13 and 14.
            case 10: name = System::String::Concat(base, Text(names[h.play.handType])); break;
            case 11:
            case 12: name = System::String::Concat(base, Text(names[11])); break;
            case 8:
            case 13:
            case 14: name = System::String::Concat(base, Text(names[8])); break;
            // An unknown hand type plays no sound, although ShowHandEffect has already run for it.
            default: return;
        }
        PlayEffect(name);
    }

    // Switches the slot on and gives its mesh the face for a card value held as text. A slot
    // without a CardMesh is still switched on but keeps its look.
    void AiCardGameRules::ShowCardOnSlot(StringRef text, ComponentRef slot)
    {
        SetObjectActive(slot, true);
        if (!MorvaEngine::Object::op_Implicit(slot))
            return;
        if (Ref<CardMesh> mesh = slot->GetComponent<CardMesh>(); MorvaEngine::Object::op_Implicit(mesh))
            mesh->SetCard(CardImageIndex(GameUtil::ParseIntOr(text, 0)));
    }
}
