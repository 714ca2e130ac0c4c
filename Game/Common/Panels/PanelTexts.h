#pragma once
// [SECTION] The fixed texts of the small panels, chosen once.

namespace game::panel_texts
{
    inline constexpr const char* kBarStart = "0%";
    inline constexpr const char* kBarFormat = "F1";
    inline constexpr const char* kBarSuffix = "%";
}
