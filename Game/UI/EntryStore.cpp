/*
 * Parses platform texts into entries held in static slots, filled in arrival order and sorted
 * once. Prepare has to come first, since without a slot array a text is logged and dropped. Each
 * accepted text goes to the slot at count; the last one triggers Sort and sets full, and nothing
 * more is taken until the next Prepare. The fixed texts are independent of the slots.
 */
#include "Game/UI/EntryStore.h"

#include "Game/Common/LobbyTexts.h"
#include "Game/Common/debug/LevelLog.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    void EntryStore::Prepare(int32_t slotCount)
    {
        // With a slotCount of 0 the store takes nothing, because count already equals the array
        // length.
        slots = Array<Ref<StoreEntry>>::New(slotCount);
        count = 0;
        full = false;
    }

    void EntryStore::AddFromText(Ref<String> text)
    {
        LevelLog::Error(String::Concat(QUORAX_STR("List entry: "), text));
        if (String::IsNullOrEmpty(text))
            return;
        Ref<Array<Ref<String>>> parts = text->Split(Ref<System::String>(QuoraxStringNew(lobby_texts::kRecordSeparator))->ToCharArray());
        // Parts beyond the fourth are tolerated but not stored.
        if (parts->get_Length() < 4)
            return;
        if (slots.Get() == nullptr || full || count >= slots->get_Length())
            return;
        int32_t number = 0;
        if (!System::TryParse<int32_t>(parts->at(3), number))
            return;
        if (count > 0)
        {
            int32_t slot = 0;
            while (slot < slots->get_Length() && slots->at(slot).Get() != nullptr && String::op_Equality(slots->at(slot)->idText, parts->at(2)))
                ++slot;
            if (slot == slots->get_Length())
                return;
        }
        Ref<Array<Ref<System::Object>>> line = Array<Ref<System::Object>>::New(9);
        line->at(0) = System::ToString(count);
        line->at(1) = QUORAX_STR(" entry: ");
        for (int32_t i = 0; i < 4; ++i)
        {
            // The four parts land at 2, 4, 6 and 8 and the separators between them at 3, 5 and 7,
            // which fills the nine places exactly.
            line->at(2 + 2 * i) = parts->at(i);
            if (i < 3)
                line->at(3 + 2 * i) = Ref<System::String>(QuoraxStringNew(lobby_texts::kRecordSeparator));
        }
        LevelLog::Error(String::Concat(line));
        Ref<StoreEntry> entry = New<StoreEntry>();
        entry->name = parts->at(0);
        entry->secondText = parts->at(1);
        entry->idText = parts->at(2);
        entry->number = number;
        slots->at(count) = entry;
        count += 1;
        if (count == slots->get_Length())
        {
            LevelLog::Error(QUORAX_STR("List entries complete: sorting."));
            Sort();
            full = true;
        }
        LevelLog::Error(QUORAX_STR("List entry taken."));
    }

    void EntryStore::Sort()
    {
        if (slots.Get() == nullptr)
            return;
        // Insertion sort over the first count slots, so empty slots are not touched. The strict
        // comparison keeps equal numbers in arrival order: 5, 3, 5 becomes 3, then the two fives
        // as they came.
        for (int32_t i = 1; i < count; ++i)
        {
            Ref<StoreEntry> moving = slots->at(i);
            int32_t at = i;
            while (at > 0 && slots->at(at - 1)->number > moving->number)
            {
                slots->at(at) = slots->at(at - 1);
                --at;
            }
            slots->at(at) = moving;
        }
    }

    Ref<Array<Ref<String>>> EntryStore::get_FixedTexts()
    {
        // Built on the first call; later calls return the same array, so a caller that changes it
        // changes it for everyone.
        if (s_FixedTexts.Get() == nullptr)
        {
            s_FixedTexts = Array<Ref<String>>::New(kFixedTextCount);
            for (int32_t i = 0; i < kFixedTextCount; ++i)
                s_FixedTexts->at(i) = Ref<String>(QuoraxStringNew(kFixedTexts[i]));
        }
        return s_FixedTexts;
    }
}

QUORAX_REGISTER(game::StoreEntry, game::kGameImage)
{
    QUORAX_FIELD(name);
    QUORAX_FIELD(secondText);
    QUORAX_FIELD(idText);
    QUORAX_FIELD(number);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::EntryStore, game::kGameImage)
{
    QUORAX_FIELD(slots);
    QUORAX_FIELD(count);
    QUORAX_FIELD(full);
    QUORAX_FIELD(s_FixedTexts, QUORAX_PRIVATE);
    QUORAX_METHOD(Prepare);
    QUORAX_METHOD(AddFromText);
    QUORAX_METHOD(Sort);
    QUORAX_METHOD(get_FixedTexts);
}
