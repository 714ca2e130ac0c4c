#pragma once
// [SECTION] EntryStore: the chip-betting game's static store of entry records, a fixed number
// of slots that its owner prepares (Prepare), filled in order from the platform's list-entry
// texts, sorted by number once the last slot is taken, then full. Main thread only.
//   AddFromText: "name/second/id/number" (the record separator); fewer than four parts, a
//   number that is no number, an unprepared or full store: the text is ignored. While the
//   store holds entries its slots are walked from the first: an entry of the text's id is
//   passed over, an empty slot or another id ends the walk and the text is taken.

#include "Game/GameImages.h"

namespace game
{
    class StoreEntry final : public System::Object
    {
        QUORAX_CLASS(StoreEntry, "", "StoreEntry", System::Object)

    public:
        StoreEntry() {}
        Ref<System::String> name;
        Ref<System::String> secondText;
        Ref<System::String> idText;
        int32_t number;
    };

    class EntryStore final : public System::Object
    {
        QUORAX_CLASS(EntryStore, "", "EntryStore", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr int32_t kFixedTextCount = 8;
        static constexpr const char* kFixedTexts[kFixedTextCount] = { "first", "second", "third",   "fourth",
                                                                      "fifth", "sixth",  "seventh", "eighth" };

        // Empty slots of that number; forgets what the store held.
        static void Prepare(int32_t slotCount);
        static void AddFromText(Ref<System::String> text);
        // The held entries by number, ascending; equal numbers keep their order.
        static void Sort();
        static Ref<Array<Ref<System::String>>> get_FixedTexts();

        static inline Ref<Array<Ref<StoreEntry>>> slots;
        static inline int32_t count;
        static inline bool full;

    private:
        static inline Ref<Array<Ref<System::String>>> s_FixedTexts;
    };
}
