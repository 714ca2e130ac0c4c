#pragma once
// [SECTION] Path names as text. "/" is the only separator; nothing here touches the file
// system. Results are new engine strings in label String. Lists of path components are in
// SplitString.h (FindSeparatedPathComponents).

#include <stddef.h>

#include "Runtime/Core/Utilities/CoreString.h"

// a and b joined by exactly one "/" where both are non-empty: a/ + /b and a + b give a/b,
// a/ + //b gives a//b; an empty side gives the other.
core::string AppendPathName(const core::string& a, const core::string& b);
// path + "." + extension, or the path when the extension is empty.
core::string AppendPathNameExtension(const core::string& path, const core::string& extension);

// The text after the last "." of the last component; "" when that component has none.
core::string GetPathNameExtension(const core::string& path);
// The path without that extension and its "."; unchanged when there is none.
core::string DeletePathNameExtension(const core::string& path);

// The text after the last "/", or the whole path.
core::string GetLastPathNameComponent(const core::string& path);
// Without the last component and the separators before it: a/b/c -> a/b, a/b/ -> a,
// /a -> /, a -> "" (and a path made only of separators -> "").
core::string DeleteLastPathNameComponent(const core::string& path);
core::string DeleteLastPathNameComponent(const core::string& path, const char* separators);
// The text after the first "/", or "".
core::string DeleteFirstPathNameComponent(const core::string& path);

// Drops a single leading "/": "/x" -> "x"; "/", "//x" and "x" stay as they are.
core::string RemoveLeadingSlash(const core::string& path);

// Replaces every backslash by "/" in place; answers the position of the terminating NUL.
char* ConvertBackslashesToSlashes(char* path);

// With atStart: past the prefix when the path begins with it; without: past its first
// occurrence anywhere. After a match any "/" that follow are skipped too; without a match
// the path itself. Answers a position inside path.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart);

// Backslashes become "/"; the first size(oldBase) characters of the path are removed
// (whether or not they match oldBase) and the rest is appended to newBase.
core::string RebasePath(const core::string& path, const core::string& oldBase, const core::string& newBase);
