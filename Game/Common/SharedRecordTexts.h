#pragma once
// [SECTION] The fixed texts of the shared records (SharedRecords.h), one block per class,
// chosen once. KeyValueRecord's log lines name fields, never a value.

namespace game::named_item_list_texts
{
    inline constexpr const char* kHeader = ":";            // after the list's name
    inline constexpr const char* kSeparator = ",";         // after each text and the first number
    inline constexpr const char* kItemSeparator = ";";     // between items
}

namespace game::key_value_record_texts
{
    inline constexpr const char* kFormat = "id={0} name={1} host={2} channel={3} version={4} platform={5} mode={6} region={7} "
                                           "language={8} device={9} note={10}";
    inline constexpr const char* kUnknownField = "No setting named ";
    inline constexpr const char* kNotANumber = "The setting wants a number: ";
    inline constexpr const char* kFilled = "Settings: ";
}

namespace game::share_link_texts
{
    inline constexpr const char* kPrefix = "game://open?";
    inline constexpr const char* kModeOne = "&room=";
    inline constexpr const char* kOtherMode = "&club=";
    inline constexpr const char* kSuffix = "&from=app";
}
