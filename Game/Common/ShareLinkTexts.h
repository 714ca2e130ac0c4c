#pragma once
// [SECTION] The fixed parts of ShareLink's link (SharedRecords.h), chosen once.

namespace game::share_link_texts
{
    inline constexpr const char* kPrefix = "game://open?";
    inline constexpr const char* kModeOne = "&room=";
    inline constexpr const char* kOtherMode = "&club=";
    inline constexpr const char* kSuffix = "&from=app";
}
