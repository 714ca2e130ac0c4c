#pragma once
// [SECTION] ListEntryRecord: the record behind one entry of the application services'
// lists: its three texts, its number and its style index, and the class's two text tables
// (the first names number 0; the second names each style index), made on first use.

#include "Game/GameImages.h"

namespace game
{
    class ListEntryRecord final : public System::Object
    {
        QUORAX_CLASS(ListEntryRecord, "", "ListEntryRecord", System::Object)
        QUORAX_CCTOR(ListEntryRecord)

    public:
        using TextArray = Ref<Array<Ref<System::String>>>;

        ListEntryRecord() { TypeInit<ListEntryRecord>(); }
        static TextArray get_NumberTexts()
        {
            TypeInit<ListEntryRecord>();
            return NumberTexts;
        }
        static TextArray get_StyleTexts()
        {
            TypeInit<ListEntryRecord>();
            return StyleTexts;
        }

        Ref<System::String> Text1;
        Ref<System::String> Text2;
        Ref<System::String> Text3;
        int32_t Number;
        int32_t StyleIndex;

    private:
        static inline TextArray NumberTexts;
        static inline TextArray StyleTexts;
    };
}
