// Path names as text: the input split at its first two zero bytes into a path and two
// other texts (extension or prefix, bases), through every helper. Results must stay inside
// their inputs where the helpers promise it, and joins must have exactly one separator.
#include <string.h>

#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/SplitString.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    // The next text up to a zero byte (or the end); the cursor moves past the zero.
    core::string NextText(const uint8_t*& cursor, const uint8_t* end)
    {
        const uint8_t* zero = static_cast<const uint8_t*>(memchr(cursor, 0, (size_t)(end - cursor)));
        const uint8_t* stop = zero != nullptr ? zero : end;
        core::string text(reinterpret_cast<const char*>(cursor), (size_t)(stop - cursor));
        cursor = zero != nullptr ? zero + 1 : end;
        return text;
    }

    bool Within(const core::string& part, const core::string& whole) { return part.size() <= whole.size(); }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* cursor = data;
    const uint8_t* end = data + size;
    const core::string path = size != 0 ? NextText(cursor, end) : core::string();
    const core::string other = cursor < end ? NextText(cursor, end) : core::string();
    const core::string third = cursor < end ? NextText(cursor, end) : core::string();

    const core::string joined = AppendPathName(path, other);
    if (!path.empty() && !other.empty() && path[path.size() - 1] != '/' && other[0] != '/' &&
        (joined.size() != path.size() + 1 + other.size() || memcmp(joined.c_str(), path.c_str(), path.size()) != 0 ||
         joined[path.size()] != '/' || memcmp(joined.c_str() + path.size() + 1, other.c_str(), other.size()) != 0))
        fuzz::Fail("AppendPathName did not join with one separator");
    AppendPathNameExtension(path, other);
    if (!Within(GetPathNameExtension(path), path) || !Within(DeletePathNameExtension(path), path) ||
        !Within(GetLastPathNameComponent(path), path) || !Within(DeleteLastPathNameComponent(path), path) ||
        !Within(DeleteLastPathNameComponent(path, other.c_str()), path) ||
        !Within(DeleteFirstPathNameComponent(path), path) || !Within(RemoveLeadingSlash(path), path))
        fuzz::Fail("a path helper answered more than its path");

    std::vector<char> writable(path.c_str(), path.c_str() + path.size() + 1);
    const char* stop = ConvertBackslashesToSlashes(writable.data());
    if (stop != writable.data() + strlen(writable.data()))
        fuzz::Fail("ConvertBackslashesToSlashes did not answer the terminator");

    for (bool atStart : { true, false })
    {
        const char* skipped = SkipPathPrefix(path.c_str(), other.c_str(), other.size(), atStart);
        if (skipped < path.c_str() || skipped > path.c_str() + path.size())
            fuzz::Fail("SkipPathPrefix answered outside the path");
    }
    RebasePath(path, other, third);
    std::vector<core::string> parts;
    Split(path, other.empty() ? '/' : other[0], parts, third.empty() ? 0 : (unsigned char)third[0] % 8);
    FindSeparatedPathComponents(path.c_str(), path.size(), '/');
    fuzz::ReleaseFreedShadow();
    return 0;
}
