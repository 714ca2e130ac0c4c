#pragma once
// [SECTION] PackTables: the message assembly's region table (Data/PackData.json): a row per
// region, its region text first and its place texts after, and the row map from each row to
// its second row. Lookups answer -1 for a text or row that is not there.

#include "Game/GameImages.h"

namespace game
{
    class PackTables final : public System::Object
    {
        QUORAX_CLASS(PackTables, "", "PackTables", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static int32_t RowOf(Ref<System::String> region);
        static int32_t IndexInRow(int32_t row, Ref<System::String> text);
        static int32_t SecondRow(int32_t row);
        // Every row's region text, in table order; a row's place texts (empty for no row).
        static Ref<Array<Ref<System::String>>> RegionNames();
        static Ref<Array<Ref<System::String>>> PlacesOf(int32_t row);
    };
}
