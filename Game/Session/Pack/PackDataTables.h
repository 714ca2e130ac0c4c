#pragma once
// [SECTION] The message assembly's constant data (Data/PackData.json, generated into
// PackData.inc): the option table, the level thresholds, the code texts, the default
// wear slots and the region table (per row a region text, its place texts, its second row). The data-folder builder's configuration table uses the same option ids.

#include "Game/GameImages.h"

namespace game::packdata
{
    int32_t OptionRowCount();
    int32_t OptionRowLength(int32_t row);           // row in range
    const int32_t* OptionIds(int32_t row);          // OptionRowLength(row) entries
    const char16_t* const* OptionNames(int32_t row);
    const char16_t* OptionTitle(int32_t row);
    int32_t OptionRowValue(int32_t row);
    const char16_t* OptionDefaultName();
    const int32_t* LevelThresholds();               // kLevelCount ascending values
    inline constexpr int32_t kLevelCount = 100;
    const char16_t* CodeText(int32_t code);         // 0..69; 0 is the empty text
    inline constexpr int32_t kCodeTextCount = 70;
    const char16_t* CodeFixedText();
    Ref<Array<int32_t>> MakeWearSlots();            // a new array of the four default values
    int32_t RegionRowCount();
    int32_t RegionRowLength(int32_t row);           // row in range; the region text included
    const char16_t* const* RegionTexts(int32_t row);
    int32_t RegionSecondRow(int32_t row);           // row in range
    Ref<System::String> NewText(const char16_t* units);  // a managed string of a table text
}
