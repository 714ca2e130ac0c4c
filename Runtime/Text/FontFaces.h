#pragma once
// [SECTION] Font faces of dynamic fonts (FreeType): the library over the "Font" memory
// label, each font's face map, the process-wide cache of system font files, the order in
// which faces are searched for a character (the font's names, its fallback fonts, a fixed
// list of system families with the platform's CJK families, then the built-in "Arial.ttf"),
// and the rasterisation of one glyph with synthesised bold and italic.
//
// Style bits everywhere: bit 0 bold, bit 1 italic (FreeType's own flags are the other way
// round and are mapped when faces are keyed). Main thread; nothing here is locked.

#include <stdint.h>

#include <vector>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

struct FT_FaceRec_;

namespace TextRendering
{
    class Font;

    enum { kStyleBold = 1 << 0, kStyleItalic = 1 << 1 };

    // (family name, style), ordered by name, then style.
    struct FontRef
    {
        core::string family;
        uint32_t style;
        bool operator<(const FontRef& o) const;
    };

    // [SECTION] The library
    // False (after "Could not initialize FreeType") when it could not be made.
    bool InitFreeType();
    // The shared conversion bitmap, the system-font cache, the fallback list, the library.
    void ShutdownFontFaces();
    // Every block FreeType asked for, for tests.
    struct FreeTypeMemoryCounts
    {
        int64_t allocations;
        int64_t reallocations;
        int64_t frees;
        int64_t misaligned;  // blocks not on a 16-byte boundary
        int64_t live;
    };
    FreeTypeMemoryCounts GetFreeTypeMemoryCounts();

    // [SECTION] Faces
    class FontFaceMap;
    FontFaceMap* CreateFaceMap();
    void DestroyFaceMap(FontFaceMap* map);  // closes its faces
    int GetFaceCount(const FontFaceMap* map);

    // Opens m_FontData (once) and sets default metrics when m_Ascent is 0.
    void LoadEmbeddedFace(Font& font);
    FT_FaceRec_* FindFaceForKey(Font& font, const dynamic_array<PPtr<Font>>& fallbacks, const FontRef& key);
    FT_FaceRec_* FindFaceWithCharacter(Font& font, const std::vector<core::string>& names,
                                       const dynamic_array<PPtr<Font>>& fallbacks, uint32_t style, uint32_t c);
    // "Arial" ... "Nirmala UI", the platform's list, "LastResort"; built once.
    const std::vector<core::string>& GetSystemFallbackFontNames();
    // Tests: forget every system font file, marker and the fallback list.
    void ForgetSystemFontCache();

    // [SECTION] Rasterisation
    struct RasterisedGlyph
    {
        int width = 0;
        int rows = 0;
        int pitch = 0;
        const uint8_t* bitmap = nullptr;  // 8-bit coverage, valid until the next call; null when empty
        Rectf vert = Rectf(0, 0, 0, 0);
        float advance = 0.0f;
    };
    // False when no face has the glyph (or the scale is not finite and above 0).
    bool RasteriseGlyph(Font& font, uint32_t c, int size, uint32_t style, float scale, RasterisedGlyph& out);
}
