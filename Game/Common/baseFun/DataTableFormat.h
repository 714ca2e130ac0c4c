#pragma once
// [SECTION] The fixed texts and numbers of data-table files, shared by the reader and the
// data-table builder (plain constants: the builder is no managed code).
//   Table n of folder F is the file F + kDataTableSeparator + n + kDataTableSuffix.

#include <stdint.h>

namespace game::data_table
{
    inline constexpr const char* kSeparator = "/";
    inline constexpr const char* kSuffix = ".bytes";
    inline constexpr const char* kFallbackText = "--";  // no such key, no text column, not readable
    inline constexpr const char* kMarkerText = "[#]";   // removed from every decoded text
    inline constexpr int32_t kTableCount = 512;
    inline constexpr int32_t kHeaderBytes = 20;

    // Column type codes.
    inline constexpr int32_t kInt8 = 11;
    inline constexpr int32_t kInt16 = 12;
    inline constexpr int32_t kInt32 = 14;
    inline constexpr int32_t kUInt8 = 21;
    inline constexpr int32_t kUInt16 = 22;
    inline constexpr int32_t kUInt32 = 24;
    inline constexpr int32_t kFloat32 = 34;
    inline constexpr int32_t kText = -1;
    inline constexpr int32_t kKeyMark = 1000;   // a numeric key column stores code + 1000
    inline constexpr int32_t kTextKey = -1001;  // a text key column
}
