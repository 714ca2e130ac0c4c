/*
 * Maps a path or URL to a media kind by comparing its extension with a small table, and falls back
 * on the URL scheme when no entry matches. The extension is held as a pointer and a length into
 * the caller's string, so nothing is copied or allocated, and the comparison has to work on text
 * that does not end where the extension ends.
 */
#include "Runtime/Video/Playback/VideoMediaKind.h"

#include <stddef.h>
#include <string.h>
#include <strings.h>

namespace
{
    struct VideoExtensionKind
    {
        const char* extension;
        VideoMediaKind kind;
    };

    // Entries must be lower case: only the path's side is lowered before comparing.
    const VideoExtensionKind kVideoExtensionKinds[] = {
        {"mov", kVideoMediaPlatform}, {"dv", kVideoMediaPlatform},   {"mp4", kVideoMediaPlatform},
        {"m4v", kVideoMediaPlatform}, {"mpg", kVideoMediaPlatform},  {"mpeg", kVideoMediaPlatform},
        {"ogv", kVideoMediaOgg},      {"vp8", kVideoMediaWebM},      {"webm", kVideoMediaWebM},
        {"resource", kVideoMediaWebM},
    };

    char VideoKindLower(char c)
    {
        return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
    }

    // The test for lowered's terminator comes first, so a longer text never reads past it: "webmx"
    // fails at i = 4, while "web" passes the loop and fails the final check.
    bool VideoKindEqualsIgnoringCase(const char* text, size_t length, const char* lowered)
    {
        for (size_t i = 0; i < length; ++i)
            if (lowered[i] == '\0' || VideoKindLower(text[i]) != lowered[i])
                return false;
        return lowered[length] == '\0';
    }

}  // namespace

bool IsVideoURL(const char* path)
{
    size_t i = 0;
    while ((path[i] >= 'a' && path[i] <= 'z') || (path[i] >= 'A' && path[i] <= 'Z'))
        ++i;
    return i > 0 && strncmp(path + i, "://", 3) == 0;
}

VideoMediaKind GetVideoMediaKind(const char* path)
{
    if (path == nullptr)
        return kVideoMediaUndetermined;
    const size_t length = strlen(path);
    const char* extension = path + length;
    for (size_t i = length; i > 0; --i)
    {
        const char c = path[i - 1];
        if (c == '/')
            break;
        if (c == '.')
        {
            extension = path + i;
            break;
        }
    }
    size_t extensionLength = (size_t)(path + length - extension);
    // For "a.MP4?t=1" the extension starts as "MP4?t=1", 7 characters, and is cut to 3.
    for (size_t i = extensionLength; i > 0; --i)
        if (extension[i - 1] == '?')
        {
            extensionLength = i - 1;
            break;
        }
    for (const VideoExtensionKind& entry : kVideoExtensionKinds)
        if (VideoKindEqualsIgnoringCase(extension, extensionLength, entry.extension))
            return entry.kind;
    if (!IsVideoURL(path))
        return kVideoMediaUndetermined;
    return strncasecmp(path, "file://", 7) == 0 ? kVideoMediaUndetermined : kVideoMediaPlatform;
}
