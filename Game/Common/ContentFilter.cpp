#include "Game/Common/ContentFilter.h"

#include "Game/Common/GameText.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/RegularExpressions/Regex.h"

namespace game
{
    bool ContentFilter::IsClean(Ref<System::String> text)
    {
        using System::Text::RegularExpressions::Regex;
        using System::Text::RegularExpressions::RegexOptions;
        if (text.Get() == nullptr)
            return true;
        if (s_Patterns.Get() == nullptr)
        {
            Ref<Array<Ref<Regex>>> patterns = Array<Ref<Regex>>::New(kPatternCount);
            for (int32_t i = 0; i < kPatternCount; ++i)
                patterns->at(i) = New<Regex>(Text(kPatterns[i]), RegexOptions::IgnoreCase);
            s_Patterns = patterns;
        }
        for (int32_t i = 0; i < kPatternCount; ++i)
            if (s_Patterns->at(i)->IsMatch(text))
            {
                MorvaEngine::Debug::LogError(Text(kRefusedLine));
                return false;
            }
        return true;
    }
}

QUORAX_REGISTER(game::ContentFilter, game::kGameImage)
{
    QUORAX_FIELD(s_Patterns, QUORAX_PRIVATE);
    QUORAX_METHOD(IsClean);
}
