/*
 * Gives row-based access to constant tables that are stored flat, with all rows end to end. A
 * row's start is found by adding up the lengths of the rows before it. The accessors return
 * pointers into the static data and do not check the row or code, so range checks belong to the
 * callers; NewText and MakeWearSlots create managed objects instead.
 */
#include "Game/Session/Pack/PackDataTables.h"

#include <iterator>
#include <string>

namespace game::packdata
{
    namespace
    {
#include "Game/Session/Pack/PackData.inc"

        // These stop the build when a table's size disagrees with its count. The row lengths must
        // also add up to the size of the flat table they divide.
        static_assert(std::size(kLevelThresholds) == kLevelCount);
        static_assert(std::size(kCodeTexts) == kCodeTextCount);
        static_assert(std::size(kOptionIds) == std::size(kOptionNames));
        static_assert(std::size(kOptionRowLengths) == kOptionRowCount);
        static_assert(std::size(kRegionRowLengths) == kRegionRowCount);
        static_assert(std::size(kRegionSecondRows) == kRegionRowCount);

        // With row lengths 3, 4 and 2, row 2 starts at 3 + 4 = 7; row 0 always starts at 0.
        int32_t RowStart(int32_t row)
        {
            int32_t start = 0;
            for (int32_t r = 0; r < row; ++r)
                start += kOptionRowLengths[r];
            return start;
        }
    }

    int32_t RegionRowCount() { return kRegionRowCount; }
    int32_t RegionRowLength(int32_t row) { return kRegionRowLengths[row]; }
    int32_t RegionSecondRow(int32_t row) { return kRegionSecondRows[row]; }

    // Entry 0 of the result is the region text and the places follow. With lengths 5 and 3, row 1
    // starts at flat index 5 and its places are at 6 and 7.
    const char16_t* const* RegionTexts(int32_t row)
    {
        int32_t start = 0;
        for (int32_t r = 0; r < row; ++r)
            start += kRegionRowLengths[r];
        return kRegionTexts + start;
    }

    int32_t OptionRowCount() { return kOptionRowCount; }
    int32_t OptionRowLength(int32_t row) { return kOptionRowLengths[row]; }
    // Ids and names use the same start, which keeps them paired by offset.
    const int32_t* OptionIds(int32_t row) { return kOptionIds + RowStart(row); }
    const char16_t* const* OptionNames(int32_t row) { return kOptionNames + RowStart(row); }
    const char16_t* OptionTitle(int32_t row) { return kOptionTitles[row]; }
    int32_t OptionRowValue(int32_t row) { return kOptionRowValues[row]; }
    const char16_t* OptionDefaultName() { return kOptionDefaultName; }
    const int32_t* LevelThresholds() { return kLevelThresholds; }
    const char16_t* CodeText(int32_t code) { return kCodeTexts[code]; }
    const char16_t* CodeFixedText() { return kCodeFixedText; }

    // The text must be non-null and end with a zero unit, since its length is found by scanning
    // for that.
    Ref<System::String> NewText(const char16_t* units)
    {
        return Ref<System::String>(QuoraxStringNewUTF16(units, (int32_t)std::char_traits<char16_t>::length(units)));
    }

    // The caller owns the new array and can change it without affecting the constant defaults.
    Ref<Array<int32_t>> MakeWearSlots()
    {
        Ref<Array<int32_t>> slots = Array<int32_t>::New((int32_t)std::size(kWearSlots));
        for (size_t i = 0; i < std::size(kWearSlots); ++i)
            slots->data()[i] = kWearSlots[i];
        return slots;
    }
}
