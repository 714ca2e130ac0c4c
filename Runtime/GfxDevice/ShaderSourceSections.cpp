#include "Runtime/GfxDevice/ShaderSourceSections.h"

namespace
{
    bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

    // The position of the "#endif" that closes a block whose body starts at `at`; npos when none.
    size_t MatchingEndif(const core::string& source, size_t at)
    {
        int depth = 1;
        for (;;)
        {
            const size_t endif = source.find("#endif", at);
            if (endif == core::string::npos)
                return core::string::npos;
            const size_t opening = source.find("#if", at);
            if (opening != core::string::npos && opening < endif)
            {
                ++depth;
                at = opening + 1;
                continue;
            }
            if (--depth == 0)
                return endif;
            at = endif + 1;
        }
    }
}

core::string ExtractShaderSection(const char* sectionName, const core::string& source, core::string* rest)
{
    core::string result(source.get_memory_label());
    if (rest != nullptr)
        rest->clear();
    core::string marker("#ifdef ");
    marker += sectionName != nullptr ? sectionName : "";

    const size_t kEndifSkip = 7;  // "#endif" and the character after it
    bool taken = false;
    size_t lastEndif = 0;
    size_t position = source.find(marker);
    while (position != core::string::npos)
    {
        const size_t body = position + marker.size();
        if (body >= source.size() || !IsBlank(source.data()[body]))
        {
            position = source.find(marker, body);  // a longer name
            continue;
        }
        const size_t endif = MatchingEndif(source, body);
        if (endif == core::string::npos)
            break;
        result.append(source.data() + body, endif - body);
        if (rest != nullptr)
        {
            const size_t from = taken ? lastEndif + kEndifSkip : 0;
            if (position > from)
                rest->append(source.data() + from, position - from);
        }
        taken = true;
        lastEndif = endif;
        position = source.find(marker, endif);
    }
    if (rest != nullptr)
    {
        if (!taken)
            *rest = source;
        else if (lastEndif + kEndifSkip < source.size())
            rest->append(source.data() + lastEndif + kEndifSkip, source.size() - lastEndif - kEndifSkip);
    }
    return result;
}
