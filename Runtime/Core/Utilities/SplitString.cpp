/*
 * Both functions scan once, with start at the first character of the current piece, and drop empty
 * pieces; nothing is cleared, so Split adds to what output already holds.
 */
#include "Runtime/Core/Utilities/SplitString.h"

void Split(const core::string& text, char separator, std::vector<core::string>& output, int maxParts)
{
    if (maxParts == 1)
    {
        output.push_back(text);
        return;
    }
    const char* chars = text.data();
    const size_t length = text.size();
    size_t start = 0;
    int cut = 0;
    for (size_t i = 0; i < length; ++i)
    {
        if (chars[i] != separator)
            continue;
        if (i > start)
        {
            output.emplace_back(chars + start, i - start);
            ++cut;
        }
        start = i + 1;
        // Stops with start just past the separator: "a,,b,c" with maxParts 2 gives "a" and ",b,c".
        if (maxParts > 1 && cut == maxParts - 1)
            break;
    }
    if (start < length)
        output.emplace_back(chars + start, length - start);
}

std::vector<core::string> FindSeparatedPathComponents(const char* characters, size_t length, char separator)
{
    std::vector<core::string> components;
    size_t start = 0;
    // Running to i == length lets the end close the last piece; characters[length] is not read.
    for (size_t i = 0; i <= length; ++i)
    {
        if (i < length && characters[i] != separator)
            continue;
        if (i > start)
            components.emplace_back(characters + start, i - start);
        start = i + 1;
    }
    return components;
}
