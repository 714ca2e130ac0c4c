#pragma once
// [SECTION] ContentFilter: the shared utilities' check of user texts. IsClean is false (one
// error line, without the text) when any of the fixed patterns matches, case-insensitive;
// null reads as clean. The patterns are made once.

#include "Game/GameImages.h"

namespace System::Text::RegularExpressions
{
    class Regex;
}

namespace game
{
    class ContentFilter final : public System::Object
    {
        QUORAX_CLASS(ContentFilter, "", "ContentFilter", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr int32_t kPatternCount = 7;
        static constexpr const char* kPatterns[kPatternCount] = {
            "https?://", "www\\.", "\\bqq\\b", "wei\\s*xin", "\\bvx\\b", "\\d{7,}", "<[^>]*>",
        };
        static constexpr const char* kRefusedLine = "A text was refused by the content filter";
        static bool IsClean(Ref<System::String> text);

    private:
        static inline Ref<Array<Ref<System::Text::RegularExpressions::Regex>>> s_Patterns;
    };
}
