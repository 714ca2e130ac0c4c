#pragma once
// [SECTION] System fonts for the engine's dynamic text: the ordered fallback family list of
// this platform, and the installed font that matches a family and style (fontconfig in place
// of the phone's font descriptors). Main thread (the thread that builds text).

#include "Runtime/Core/Utilities/CoreString.h"

enum { kFallbackFontCount = 15, kFontFilePathCapacity = 256 };

struct SystemFontDescription
{
    core::string fontName;
    core::string familyName;
    core::string styleName;
    core::string filePath;  // at most kFontFilePathCapacity bytes
    bool bold = false;
    bool italic = false;
};

// kFallbackFontCount family names and a null, prepared on the first call for the preferred
// language (Korean and Chinese put their own families first); later calls answer the same.
const char* const* HostGetFallbackFontList();
// The engine's font code reads the list through this.
const char* const* GetFallbackFontListEntry();
// Tests: prepared again at the next call.
void ForgetFallbackFontList();

// The installed font of exactly that family, the style preferred; the empty description when
// the family is not installed.
SystemFontDescription LookupSystemFont(const char* familyName, bool bold, bool italic);
