#pragma once
// VideoMediaKind: what kind of media a source holds, chosen from a path's extension or taken
// from a clip's m_Format. Kinds 1, 2 and 5 occur only as attribute kinds of the outputs.
//
// GetVideoMediaKind: the extension is the text after the last "." of the last path component
// (a "/" found first means none), cut at its last "?" (a URL's query), compared ignoring
// ASCII case. Without a match a local path or a "file://" URL is undetermined, any other URL
// (letters, then "://") is the platform's.

enum VideoMediaKind
{
    kVideoMediaPlatform = 0,      // decoded by the platform's media back end
    kVideoMediaAlpha = 1,         // attribute kinds only
    kVideoMediaSplitAlpha = 2,
    kVideoMediaOgg = 3,
    kVideoMediaWebM = 4,          // WebM with VP8 video: the engine's own decoder
    kVideoMediaOpaque = 5,
    kVideoMediaUndetermined = 6,  // decided later by the resource path's extension
};

VideoMediaKind GetVideoMediaKind(const char* path);
// One or more ASCII letters, then "://".
bool IsVideoURL(const char* path);
