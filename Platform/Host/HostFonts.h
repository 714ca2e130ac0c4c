#pragma once
// [SECTION] System fonts for the engine's dynamic text: the ordered fallback family list of
// this platform, and the installed font that matches a family and style (fontconfig in place
// of the phone's font descriptors). Main thread (the thread that builds text).
//
// Tests point the lookup at a private fontconfig configuration over given folders
// (HostUsePrivateFontFolders) or answer it from a table (HostFontsStandIn.h).

#include "Runtime/Core/Utilities/CoreString.h"

// The phone's 15 families, then 7 families of this platform ahead of ".LastResort".
enum { kFallbackFontCount = 22, kFontFilePathCapacity = 256 };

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
// the family is not installed or its file path does not fit kFontFilePathCapacity (a cut
// path would open another file or none).
SystemFontDescription LookupSystemFont(const char* familyName, bool bold, bool italic);

// Tests: from now on the lookup sees only the fonts of these folders, with fontconfig's cache
// in cacheFolder; never the system configuration. Null folders go back to the system's.
// False when the configuration could not be made (the system's stays).
bool HostUsePrivateFontFolders(const char* const* folders, int folderCount, const char* cacheFolder);
