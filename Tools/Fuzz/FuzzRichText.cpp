// Rich-text markup over UTF-16 text (the input's bytes in pairs): every format change lies
// inside the text, in text order without overlaps (a quad's end shares its quad's place),
// and drives the format stack without running it below its base.
#include <string.h>

#include <vector>

#include "Runtime/Text/RichText.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char16_t> text(size / 2 + 1);
    if (size >= 2)
        memcpy(text.data(), data, size / 2 * 2);
    const int length = (int)(size / 2);
    dynamic_array<FormatChange> changes(kMemFont);
    ParseRichText(text.data(), length, changes);
    int end = 0;
    dynamic_array<FormatStackEntry> stack(kMemFont);
    stack.push_back(FormatStackEntry());
    for (const FormatChange& change : changes)
    {
        // A quad's own end follows it with no characters of its own.
        const bool quadEnd = change.length == 0 && (change.flags & FormatChange::kQuad) != 0;
        if (change.start + change.length > length)
            fuzz::Fail("a format change past the end of the text");
        if (!quadEnd && (change.start < end || change.length <= 0))
            fuzz::Fail("format changes out of order or overlapping");
        if (!quadEnd)
            end = change.start + change.length;
        ApplyFormatChange(stack, change);
        if (stack.empty())
            fuzz::Fail("the format stack lost its base");
    }
    return 0;
}
