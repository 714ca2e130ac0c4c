#pragma once
// The fixed texts of the small shared components: the dice atlas, the effect player's state
// names, the score row's icon atlas, icon names and plus sign, and the row layout's error.

namespace game::small_component_texts
{
    inline constexpr const char* kDiceAtlas = "dice";
    inline constexpr const char* kEffectEndState = "End";
    inline constexpr const char* kEffectStates[] = { "Play0", "Play1", "Play2" };
    inline constexpr const char* kEffectDefaultState = "Play";
    inline constexpr const char* kIconAtlas = "scoreicons";
    inline constexpr const char* kIconNames[] = { "icon_first", "icon_second", "icon_third" };
    inline constexpr const char* kPlusSign = "+";
    inline constexpr const char* kRowLayoutError = "ChildRowLayout: only rows of 1 to 3 items are laid out, got ";
}
