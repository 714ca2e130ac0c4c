#pragma once
// [SECTION] TextLineList: an array of texts and a count. The capacity grows to at least 16,
// then by doubling (or to what is asked when that is more); a capacity below the count is
// ArgumentOutOfRangeException; the count stops at the largest int32 (OverflowException).

#include "Game/GameImages.h"

namespace game
{
    class TextLineList final : public System::Object
    {
        QUORAX_CLASS(TextLineList, "", "TextLineList", System::Object)

    public:
        static constexpr const char* kLineEnd = "\n";

        explicit TextLineList(int32_t capacity);
        int32_t Count() { return count; }
        int32_t get_Capacity() { return lines->get_Length(); }
        void set_Capacity(int32_t value);
        Ref<System::String> get_Item(int32_t index);  // IndexOutOfRangeException past the count
        int32_t Add(Ref<System::String> line);         // the new count
        void AddLines(Ref<System::String> text);        // each line of the text; null or empty adds nothing
        Ref<System::String> Join();                     // each text followed by kLineEnd

    private:
        void Grow(int32_t needed);

        Ref<Array<Ref<System::String>>> lines;
        int32_t count;
    };
}
