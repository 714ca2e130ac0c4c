#pragma once
// [SECTION] The fixed texts of KeyValueRecord (SharedRecords.h), chosen once. FillOne's log
// lines name a field, never a value; Fill's closing line is the whole record (kFormat).

namespace game::key_value_record_texts
{
    inline constexpr const char* kFormat = "id={0} name={1} host={2} channel={3} version={4} platform={5} mode={6} region={7} "
                                           "language={8} device={9} note={10}";
    inline constexpr const char* kUnknownField = "No setting named ";
    inline constexpr const char* kNotANumber = "The setting wants a number: ";
    inline constexpr const char* kFilled = "Settings: ";
}
