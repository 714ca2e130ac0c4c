/*
 * The cutting functions look up a slash or a dot and hand the offsets to Piece, which clamps them
 * and builds a new string, so their arguments stay untouched. The extension functions share
 * ExtensionDot, and RebasePath ends in AppendPathName. Two functions work on raw characters
 * instead: ConvertBackslashesToSlashes writes into the caller's buffer, and SkipPathPrefix returns
 * a pointer that lives only as long as its argument.
 */
#include "Runtime/Core/Utilities/PathNameUtility.h"

#include <string.h>

namespace
{
    const size_t npos = core::string::npos;

    // [first, first + n) of text as a new string in label String.
    core::string Piece(const core::string& text, size_t first, size_t n = npos)
    {
        // A start at the end is legal and gives "", so callers can pass slash + 1 unchecked: for
        // "a/" that is 2, the size.
        if (first >= text.size())
            return core::string();
        const size_t available = text.size() - first;
        // Comparing n with what is left, rather than computing first + n, keeps npos from
        // overflowing.
        return core::string(text.data() + first, n < available ? n : available);
    }

    // Position of the "." that starts the last component's extension, or npos.
    size_t ExtensionDot(const core::string& path)
    {
        const size_t dot = path.rfind('.');
        if (dot == npos)
            return npos;
        const size_t slash = path.rfind('/');
        // A dot before the last slash belongs to a directory: "a.b/c" has dot 1 and slash 3, so no
        // extension. A leading dot does count: ".x" has the extension "x".
        return slash == npos || dot > slash ? dot : npos;
    }
}

core::string AppendPathName(const core::string& a, const core::string& b)
{
    if (a.empty())
        return Piece(b, 0);
    if (b.empty())
        return Piece(a, 0);
    core::string result;
    result.reserve(a.size() + b.size() + 1);
    result.append(a);
    const bool aSlash = a[a.size() - 1] == '/';
    const bool bSlash = b[0] == '/';
    if (aSlash && bSlash)
        result.append(b.data() + 1, b.size() - 1);
    else
    {
        if (!aSlash && !bSlash)
            result.push_back('/');
        result.append(b);
    }
    return result;
}

core::string AppendPathNameExtension(const core::string& path, const core::string& extension)
{
    if (extension.empty())
        return Piece(path, 0);
    core::string result;
    result.reserve(path.size() + 1 + extension.size());
    result.append(path);
    result.push_back('.');
    result.append(extension);
    return result;
}

core::string GetPathNameExtension(const core::string& path)
{
    const size_t dot = ExtensionDot(path);
    return dot == npos ? core::string() : Piece(path, dot + 1);
}

core::string DeletePathNameExtension(const core::string& path)
{
    const size_t dot = ExtensionDot(path);
    // Without an extension dot is npos, which Piece takes as the whole path.
    return Piece(path, 0, dot);
}

core::string GetLastPathNameComponent(const core::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == npos ? Piece(path, 0) : Piece(path, slash + 1);
}

core::string DeleteLastPathNameComponent(const core::string& path, const char* separators)
{
    // Trailing separators belong to the last component.
    const size_t last = path.find_last_not_of(separators);
    if (last == npos)
        return core::string();
    const size_t separator = path.find_last_of(separators, last);
    if (separator == npos)
        return core::string();
    // The whole run of separators goes: for "a//b/" last is 3, separator is 2 and keep is 0, which
    // leaves "a".
    const size_t keep = path.find_last_not_of(separators, separator);
    if (keep == npos)
        return Piece(path, 0, 1);  // the root separator
    return Piece(path, 0, keep + 1);
}

core::string DeleteLastPathNameComponent(const core::string& path)
{
    return DeleteLastPathNameComponent(path, "/");
}

core::string DeleteFirstPathNameComponent(const core::string& path)
{
    const size_t slash = path.find('/');
    return slash == npos ? core::string() : Piece(path, slash + 1);
}

core::string RemoveLeadingSlash(const core::string& path)
{
    if (path.size() > 1 && path[0] == '/' && path[1] != '/')
        return Piece(path, 1);
    return Piece(path, 0);
}

char* ConvertBackslashesToSlashes(char* path)
{
    char* p = path;
    for (; *p != 0; ++p)
        if (*p == '\\')
            *p = '/';
    return p;
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart)
{
    const char* rest;
    if (atStart)
    {
        // strnlen comes first so that memcmp never reads beyond the end of a path shorter than the
        // prefix.
        if (strnlen(path, prefixLength) < prefixLength || memcmp(path, prefix, prefixLength) != 0)
            return path;
        rest = path + prefixLength;
    }
    else
    {
        const void* found = memmem(path, strlen(path), prefix, prefixLength);
        if (found == nullptr)
            return path;
        rest = static_cast<const char*>(found) + prefixLength;
    }
    while (*rest == '/')
        ++rest;
    return rest;
}

core::string RebasePath(const core::string& path, const core::string& oldBase, const core::string& newBase)
{
    // A path no longer than oldBase leaves "" here, and the result is then the converted newBase
    // alone.
    core::string rest = Piece(path, oldBase.size());
    ConvertSeparatorsInString(rest);
    // Copied because the conversion edits its argument and newBase is const.
    core::string base = Piece(newBase, 0);
    ConvertSeparatorsInString(base);
    return AppendPathName(base, rest);
}
