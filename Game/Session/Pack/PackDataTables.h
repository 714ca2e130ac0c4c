#pragma once
// [SECTION] The message assembly's constant data (Data/PackData.json, generated into
// PackData.inc): the option table, the level thresholds, the code texts and the default
// wear slots. The data-folder builder's configuration table uses the same option ids.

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
    Ref<System::String> NewText(const char16_t* units);  // a managed string of a table text
}
