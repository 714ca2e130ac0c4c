#pragma once
// [SECTION] The fixed texts of NamedItemList's text form (SharedRecords.h), chosen once.

namespace game::named_item_list_texts
{
    inline constexpr const char* kHeader = ":";         // after the list's name
    inline constexpr const char* kSeparator = ",";      // after each text and the first number
    inline constexpr const char* kItemSeparator = ";";  // between items
}
