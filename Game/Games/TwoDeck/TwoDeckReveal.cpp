// The 108-card rules' deal-end reveal: the play controls put away and, in the trick area of
// each seat with a positive first bonus count, the cards the record lists for it; and the
// outcome voice lines the view plays with its hand-outcome effects.
#include "Game/Games/TwoDeck/TwoDeckRules.h"

#include <algorithm>

#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::twodeck
{
    namespace
    {
        Ref<System::String> RevealText(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }

        constexpr int32_t kRevealUnusedView = 2;  // view position 3, empty at three players
    }

    // Clears the table first, then fills revealCounts and revealedCards, and shows the cards last.
    // Both arrays are filled for seats without a positive count too, while the display skips those
    // seats.
    void TwoDeckRules::OnDealReveal()
    {
        trumpSuitItem->get_gameObject()->SetActive(true);
        bidPanel->SetActive(false);
        trumpPanel->SetActive(false);
        buryButton->get_gameObject()->SetActive(false);
        for (const ComponentRef& button : playButtons)
            button->get_gameObject()->SetActive(false);
        infoPanel->get_gameObject()->SetActive(false);
        for (int32_t i = 0; i < 3; ++i)
            phaseObjects->at(i)->SetActive(false);
        // passMarkers sets the length of the loop for both arrays, so bidValueMarkers needs at
        // least as many entries.
        for (int32_t i = 0; i < passMarkers->get_Length(); ++i)
        {
            passMarkers->at(i)->get_gameObject()->SetActive(false);
            bidValueMarkers->at(i)->SetActive(false);
        }
        // At three players the row of the unused position is left as it is.
        for (int32_t position = 0; position < (int32_t)trickSlots.size(); ++position)
            if (position != kRevealUnusedView || playerCount != kThreePlayers)
                SetAllActive(trickSlots[position], false);
        const int32_t n = std::min((int32_t)record.playerCount, TableRecord::kSeatCount);
        for (int32_t s = 1; s <= n; ++s)
            revealCounts->at(SeatToView(s) - 1) = BySeat(record.seatValuesA, s);
        // New lists replace the old ones ahead of the early return below, so a record without
        // players leaves empty lists and no cards from an earlier reveal.
        revealedCards = Array<CardList>::New(kSeats);
        for (int32_t i = 0; i < kSeats; ++i)
            revealedCards->at(i) = CardList::Create();
        if (n == 0)
            return;
        for (int32_t s = 1; s <= n; ++s)
        {
            const int32_t v = SeatToView(s);
            const CardList& list = BySeat(record.seatLists, s);
            CardList& kept = revealedCards->at(v - 1);
            // The cards are copied one by one into the list's own array, so they stay as they are
            // when the next record replaces this one. CheckRecord has already limited list.count
            // to the capacity.
            for (int32_t i = 0; i < list.count; ++i)
                kept.cards->at(i) = list.cards->at(i);
            kept.count = list.count;
            const Ref<System::String> where = System::String::Concat(System::ToString(v), RevealText(" "), System::ToString(s - 1));
            LevelLog::Info(System::String::Concat(RevealText(texts::kRevealInfo), System::ToString(list.count), RevealText(" "), where));
        }
        const Ref<TwoDeckTableView> view = get_View108();
        for (int32_t s = 1; s <= n; ++s)
        {
            // The rows were switched off above, so a seat skipped here stays without cards.
            if (BySeat(record.seatValuesA, s) <= 0)
                continue;
            const int32_t v = SeatToView(s);
            const Components& slots = trickSlots.at(v - 1);
            const Ref<Array<MorvaEngine::Vector3>>& places = view->cardLocalPositions->at(v - 1);
            const Ref<Array<MorvaEngine::Vector3>>& angles = view->cardLocalAngles->at(v - 1);
            for (int32_t m = 0; m < slots->get_Length(); ++m)
            {
                // Slots go back to the position and angle stored in the view before cards are
                // shown on them; both arrays need an entry for each slot of the row.
                const Ref<MorvaEngine::Transform> slot = slots->at(m)->get_transform();
                slot->set_localPosition(places->at(m));
                slot->set_localEulerAngles(angles->at(m));
            }
            const CardList& list = BySeat(record.seatLists, s);
            for (int32_t h = 0; h < list.count; ++h)
            {
                // The slot depends on the card's index and on the length of the list, so the same
                // index can land elsewhere in a list of another length.
                const int32_t k = TrickSlot(h, list.count);
                // A list longer than the row shows what fits.
                if (k >= slots->get_Length())
                    break;
                // The face is asked for by a number one above the image index: index 0 gives the
                // text "1".
                TwoDeckTableView::SetCardFace(System::ToString(TwoDeckTableView::CardImageIndex(list.cards->at(h)) + 1), slots->at(k), true);
            }
            revealFrames->at(v - 1)->SetActive(true);
        }
    }

    // kind counts from 1 and outcomeLineNames from 0, so kind must lie between 1 and the length of
    // that array. The speaker comes from the player's Attr5, which VoiceName gets together with
    // the line.
    void TwoDeckRules::PlayOutcomeLine(int32_t kind)
    {
        const int32_t voice = RequestApi::get_Instance()->get_MyPlayer()->Attr5;
        const Ref<System::String> line =
            System::String::Concat(RevealText(texts::kVoiceSeparator), outcomeLineNames->at(kind - 1), RevealText(texts::kNumberEnd));
        PlayLine(VoiceName(texts::kPlayVoicePrefix, voice, line));
    }
}
