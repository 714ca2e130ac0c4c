/*
 * Opens FreeType faces for fonts and turns single characters into 8-bit coverage bitmaps with
 * their placement. InitFreeType has to run first, since without the library no face is opened and
 * no glyph is drawn. A lookup goes from a family and style to the font's own face map, then to its
 * fallback fonts' maps, then to a cache of system font files; faces opened from that cache go into
 * the asking font's map, which owns them. RasteriseGlyph walks the font's names this way, then the
 * system fallback names, then the builtin font. Library, cache and conversion bitmap are unguarded
 * statics shared by all fonts.
 */
#include "Runtime/Text/FontFaces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H
#include <math.h>
#include <string.h>

#include <map>
#include <set>
#include <string>

#include "Platform/Host/HostFonts.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Managers/BuiltinResourceNames.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Text/Font.h"

namespace TextRendering
{
    // Orders by the bytes of the family name, then by the style bits, as std::map needs for its
    // keys. The comparison is case-sensitive, so "Arial" and "arial" are two different keys.
    bool FontRef::operator<(const FontRef& o) const
    {
        const int order = strcmp(family.c_str(), o.family.c_str());
        return order != 0 ? order < 0 : style < o.style;
    }

    // Owns the faces a font has opened. The key is the family and style that were asked for, which
    // can differ from what the face reports when the platform substituted a font. Two entries must
    // not share one handle, because DestroyFaceMap closes every entry.
    class FontFaceMap
    {
    public:
        std::map<FontRef, FT_Face> faces;
    };

    namespace
    {
        // [SECTION] The library over the "Font" label
        FT_Library s_Library = nullptr;
        // Allocator record handed to FreeType, which keeps the pointer; it has to outlive
        // s_Library.
        FT_Memory s_Memory = nullptr;
        // Shared target for glyphs that do not come out as 8-bit grey. It is overwritten by the
        // next conversion, and its buffer belongs to s_Library.
        FT_Bitmap s_ConversionBitmap;
        bool s_ConversionBitmapReady = false;
        FreeTypeMemoryCounts s_MemoryCounts = {};

        // Counts blocks that are not on a 16-byte boundary, the alignment requested by the
        // allocation callbacks. Null is not counted.
        void CountBlock(void* block)
        {
            if (block != nullptr && ((uintptr_t)block & 15) != 0)
                ++s_MemoryCounts.misaligned;
        }

        void* FontAllocate(FT_Memory, long size)
        {
            void* block = AllocateWithLabel((size_t)size, 16, kMemFont, kAllocateOptionNone, __FILE__, __LINE__);
            ++s_MemoryCounts.allocations;
            if (block != nullptr)
                ++s_MemoryCounts.live;
            CountBlock(block);
            return block;
        }

        void FontFree(FT_Memory, void* block)
        {
            if (block == nullptr)
                return;
            ++s_MemoryCounts.frees;
            --s_MemoryCounts.live;
            FreeWithLabel(block, kMemFont);
        }

        // Only growth from a null block adds to the live count; moving an existing block leaves
        // the number of live blocks as it was.
        void* FontReallocate(FT_Memory, long, long newSize, void* block)
        {
            void* moved = ReallocateWithLabel(block, (size_t)newSize, 16, kMemFont, kAllocateOptionNone, __FILE__, __LINE__);
            ++s_MemoryCounts.reallocations;
            if (block == nullptr && moved != nullptr)
                ++s_MemoryCounts.live;
            CountBlock(moved);
            return moved;
        }

        // Builds the library by hand instead of through FT_Init_FreeType, so that FreeType's own
        // allocations go through the callbacks above. On failure both statics are null again, and
        // InitFreeType can be called once more.
        FT_Error CreateLibrary()
        {
            s_Memory = static_cast<FT_Memory>(AllocateWithLabel(sizeof(*s_Memory), 16, kMemFont, kAllocateOptionMayFail,
                                                               __FILE__, __LINE__));
            if (s_Memory == nullptr)
            {
                ErrorString("FT_Init_FreeType: cannot allocate memory manager");
                return FT_Err_Out_Of_Memory;
            }
            s_Memory->user = nullptr;
            s_Memory->alloc = FontAllocate;
            s_Memory->free = FontFree;
            s_Memory->realloc = FontReallocate;
            FT_Error error = FT_New_Library(s_Memory, &s_Library);
            if (error != 0)
            {
                FreeWithLabel(s_Memory, kMemFont);
                s_Memory = nullptr;
                s_Library = nullptr;
                return error;
            }
            // FT_New_Library starts with no modules; without this step there would be no font
            // drivers or rasterisers to open and draw faces.
            FT_Add_Default_Modules(s_Library);
            return 0;
        }

        // Reduces FreeType's flags to the two bits used in keys. RasteriseGlyph compares the same
        // bits with the requested style to decide what it must imitate.
        uint32_t StyleOfFace(FT_Face face)
        {
            uint32_t style = 0;
            if ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0)
                style |= kStyleBold;
            if ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0)
                style |= kStyleItalic;
            return style;
        }

        // [SECTION] The system font cache
        struct SystemFontFile
        {
            core::string path;  // empty: known to be missing
            // Position of the face inside the file, as a collection can hold several.
            int index;
        };
        // Maps a family and style to a file, including requests known to fail, and remembers which
        // files were already read, so neither the platform lookup nor a scan is repeated for them.
        struct SystemFontCache
        {
            std::map<FontRef, SystemFontFile> entries;
            std::set<std::string> scanned;
        };
        SystemFontCache* s_SystemFonts = nullptr;
        std::vector<core::string>* s_FallbackNames = nullptr;

        SystemFontCache& GetSystemFontCache()
        {
            if (s_SystemFonts == nullptr)
                s_SystemFonts = MORVA_NEW(SystemFontCache, kMemFont)();
            return *s_SystemFonts;
        }

        void RecordMissing(SystemFontCache& cache, const FontRef& key)
        {
            cache.entries[key] = SystemFontFile{core::string(), 0};
        }

        // Registers the scalable, named faces of a file under the names they report themselves.
        // Handles are closed again at once; only path and index are kept.
        void ScanFontFile(SystemFontCache& cache, const core::string& path)
        {
            // The real count is known only after a face is open, so the loop starts with 1 and
            // takes the number from the file. For a collection of 4 faces, opening index 0 raises
            // the limit to 4.
            long faceCount = 1;
            for (long i = 0; i < faceCount; ++i)
            {
                FT_Face face = nullptr;
                if (FT_New_Face(s_Library, path.c_str(), i, &face) != 0)
                    break;
                faceCount = face->num_faces;
                if ((face->face_flags & FT_FACE_FLAG_SCALABLE) != 0 && face->family_name != nullptr)
                {
                    const FontRef ref{core::string(face->family_name), StyleOfFace(face)};
                    cache.entries.emplace(ref, SystemFontFile{path, (int)i});  // the first entry wins
                }
                FT_Done_Face(face);
            }
        }

        // Resolves a key through the cache, or through the platform on a first request, and opens
        // the file. A null result means the key is missing or the file would not open; only the
        // former is remembered.
        FT_Face OpenSystemFace(Font& font, const FontRef& key)
        {
            if (s_Library == nullptr)
                return nullptr;
            SystemFontCache& cache = GetSystemFontCache();
            auto hit = cache.entries.find(key);
            SystemFontFile file;
            if (hit != cache.entries.end())
                file = hit->second;
            else
            {
                const SystemFontDescription description = LookupSystemFont(key.family.c_str(), (key.style & kStyleBold) != 0,
                                                                           (key.style & kStyleItalic) != 0);
                if (description.filePath.empty())
                {
                    RecordMissing(cache, key);
                    return nullptr;
                }
                const std::string path(description.filePath.c_str());
                const bool newFile = cache.scanned.insert(path).second;
                if (newFile)
                    ScanFontFile(cache, description.filePath);
                if (strcmp(key.family.c_str(), description.familyName.c_str()) == 0)
                {
                    // The lookup of this key has already failed above, so a file scanned earlier
                    // cannot supply it and a second search is needed only after a fresh scan.
                    auto made = newFile ? cache.entries.find(key) : cache.entries.end();
                    if (made == cache.entries.end())
                    {
                        RecordMissing(cache, key);
                        return nullptr;
                    }
                    file = made->second;
                }
                else
                {
                    // The platform substituted another family: an alias of its entry.
                    uint32_t platformStyle = (description.bold ? kStyleBold : 0) | (description.italic ? kStyleItalic : 0);
                    const FontRef platformKey{description.familyName, platformStyle};
                    auto entry = cache.entries.find(platformKey);
                    if (entry == cache.entries.end())
                    {
                        // Both keys are marked, so a later request for either one ends at the
                        // cache without asking the platform again.
                        RecordMissing(cache, key);
                        RecordMissing(cache, platformKey);
                        return nullptr;
                    }
                    file = entry->second;
                    // Stored under the requested name as well, so the next request for it needs no
                    // platform lookup. The copied entry may itself be a missing one, which the
                    // path check below catches.
                    cache.entries[key] = file;
                }
            }
            if (file.path.empty())
                return nullptr;
            FT_Face face = nullptr;
            if (FT_New_Face(s_Library, file.path.c_str(), file.index, &face) != 0)
                return nullptr;
            // Hands ownership to the font's map under the requested key, where FindFaceForKey
            // finds it next time without coming here. Callers only borrow the returned pointer.
            font.GetImpl().m_FaceMap->faces[key] = face;
            return face;
        }

        bool FaceHas(FT_Face face, uint32_t c)
        {
            return face != nullptr && FT_Get_Char_Index(face, c) != 0;
        }

        // (name, style), then (name, regular) when the style is not regular.
        FT_Face TryName(Font& font, const dynamic_array<PPtr<Font>>& fallbacks, const core::string& name, uint32_t style, uint32_t c)
        {
            // A face that exists but lacks the character counts as not found, so the search moves
            // on to the next candidate.
            FT_Face face = FindFaceForKey(font, fallbacks, FontRef{name, style});
            if (FaceHas(face, c))
                return face;
            // A regular face is still useful for a bold or italic request: RasteriseGlyph sees
            // that the face lacks the style and applies a transform instead.
            if (style != 0)
            {
                face = FindFaceForKey(font, fallbacks, FontRef{name, 0});
                if (FaceHas(face, c))
                    return face;
            }
            return nullptr;
        }

        // Removes the first occurrence wherever it stands, not only at the end. "Arial Bold
        // Italic" thus loses " Bold" first, becomes "Arial Italic", and then loses " Italic".
        bool StripSuffix(std::string& name, const char* suffix)
        {
            const size_t at = name.find(suffix);
            if (at == std::string::npos)
                return false;
            name.erase(at, strlen(suffix));
            return true;
        }

        // Tries each name as written, then with the style words moved into the style bits. "Arial
        // Bold" in regular style is looked up as "Arial Bold" regular, then "Arial" bold, then
        // "Arial" regular. The order of names is their priority.
        FT_Face FindInNames(Font& font, const std::vector<core::string>& names, const dynamic_array<PPtr<Font>>& fallbacks,
                            uint32_t style, uint32_t c)
        {
            for (const core::string& name : names)
            {
                if (FT_Face face = TryName(font, fallbacks, name, style, c))
                    return face;
                std::string stripped(name.c_str());
                uint32_t strippedStyle = style;
                if (StripSuffix(stripped, " Bold"))
                    strippedStyle |= kStyleBold;
                if (StripSuffix(stripped, " Italic"))
                    strippedStyle |= kStyleItalic;
                // Without a style word the name is unchanged, and a second try would repeat the
                // same lookups.
                if (stripped != name.c_str())
                    if (FT_Face face = TryName(font, fallbacks, core::string(stripped.c_str()), strippedStyle, c))
                        return face;
            }
            return nullptr;
        }

        // Returns null when the resource manager, the resource id or the object is absent, or when
        // the object is not a font; callers also check that it is not the font they are already
        // working on.
        Font* BuiltinFont()
        {
            BuiltinResourceManager* manager = GetBuiltinResourceManager();
            if (manager == nullptr)
                return nullptr;
            const InstanceID id = manager->GetResourceInstanceID(::TypeOf<Font>(), kBuiltinFontResourceName);
            if (id == 0)
                return nullptr;
            Object* object = ResolveInstanceID(id);
            return object != nullptr && object->IsDerivedFrom(*::TypeOf<Font>()) ? static_cast<Font*>(object) : nullptr;
        }

        // 26.6 fixed point, truncated and saturated.
        FT_F26Dot6 ToFixed26(double value)
        {
            // 12.5 becomes 800, as one unit is 1/64. The self-comparison is false only for NaN,
            // which gives 0. The limits are those of 32 bits even where FT_F26Dot6 is wider, and
            // they are tested before the cast because converting an out-of-range double is
            // undefined.
            const double fixed = value * 64.0;
            if (!(fixed == fixed))
                return 0;
            if (fixed >= 2147483647.0)
                return 2147483647;
            if (fixed <= -2147483648.0)
                return -2147483647 - 1;
            return (FT_F26Dot6)fixed;
        }
    }

    // [SECTION] The library
    bool InitFreeType()
    {
        if (s_Library != nullptr)
            return true;
        if (CreateLibrary() != 0)
        {
            ErrorString("Could not initialize FreeType");
            return false;
        }
        return true;
    }

    // The order matters: the bitmap's buffer is released through the library, and the library
    // releases its blocks through s_Memory, so that record goes last. Face maps have to be
    // destroyed before this call, since FT_Done_Library discards faces still open and their
    // handles would be dangling.
    void ShutdownFontFaces()
    {
        if (s_ConversionBitmapReady && s_Library != nullptr)
            FT_Bitmap_Done(s_Library, &s_ConversionBitmap);
        s_ConversionBitmapReady = false;
        ForgetSystemFontCache();
        if (s_Library != nullptr)
            FT_Done_Library(s_Library);
        s_Library = nullptr;
        if (s_Memory != nullptr)
            FreeWithLabel(s_Memory, kMemFont);
        s_Memory = nullptr;
    }

    FreeTypeMemoryCounts GetFreeTypeMemoryCounts()
    {
        return s_MemoryCounts;
    }

    // [SECTION] Faces
    FontFaceMap* CreateFaceMap()
    {
        return MORVA_NEW(FontFaceMap, kMemFont)();
    }

    void DestroyFaceMap(FontFaceMap* map)
    {
        if (map == nullptr)
            return;
        for (auto& entry : map->faces)
            FT_Done_Face(entry.second);
        MORVA_DELETE(map, kMemFont);
    }

    int GetFaceCount(const FontFaceMap* map)
    {
        return map != nullptr ? (int)map->faces.size() : 0;
    }

    // Opens the font's embedded data, if it has any, and then fills in ascent and line spacing.
    // The empty-map test keeps a second call from opening the data again.
    void LoadEmbeddedFace(Font& font)
    {
        FontImpl& impl = font.GetImpl();
        if (!impl.m_FontData.empty() && impl.m_FaceMap->faces.empty() && s_Library != nullptr)
        {
            FT_Face face = nullptr;
            const FT_Byte* data = reinterpret_cast<const FT_Byte*>(impl.m_FontData.data());
            const FT_Long size = (FT_Long)impl.m_FontData.size();
            // FreeType reads from this memory without copying it, so m_FontData must stay
            // unchanged in place until the faces are closed.
            if (FT_New_Memory_Face(s_Library, data, size, 0, &face) != 0)
                ErrorStringObject("Failed to load font from memory", font.GetInstanceID());
            else
            {
                const core::string family(face->family_name != nullptr ? face->family_name : "Unreadeable font name.");
                // Puts the embedded family first in the name list, so that searches by name reach
                // this face before the others.
                if (impl.m_FontNames.empty() || strcmp(impl.m_FontNames[0].c_str(), family.c_str()) != 0)
                    impl.m_FontNames.insert(impl.m_FontNames.begin(), family);
                const uint32_t style = StyleOfFace(face);
                impl.m_FaceMap->faces[FontRef{family, style}] = face;
                FT_Face regular = nullptr;
                // Makes a bold or italic file answer regular requests too. It is a second handle
                // on the same data rather than the same pointer, because each map entry is closed
                // separately.
                if (style != 0 && FT_New_Memory_Face(s_Library, data, size, 0, &regular) == 0)
                    impl.m_FaceMap->faces.emplace(FontRef{family, 0}, regular);
            }
        }

        // A nonzero ascent means the metrics are already known, so they are kept.
        if (impl.m_Ascent != 0.0f)
            return;
        FT_Face face = nullptr;
        for (const core::string& name : impl.m_FontNames)
            if ((face = FindFaceForKey(font, impl.m_FallbackFonts, FontRef{name, 0})) != nullptr)
                break;
        // Only when none of the font's own names has a face do the system names get a turn; the
        // first face found supplies the metrics.
        if (face == nullptr)
            for (const core::string& name : GetSystemFallbackFontNames())
                if ((face = FindFaceForKey(font, impl.m_FallbackFonts, FontRef{name, 0})) != nullptr)
                    break;
        if (face != nullptr)
        {
            face->generic.data = nullptr;  // the size set for rasterising is gone
            FT_Set_Pixel_Sizes(face, 0, (FT_UInt)(font.m_FontSize > 0 ? font.m_FontSize : 0));
            const float ppem = face->size != nullptr ? (float)face->size->metrics.y_ppem : 0.0f;
            // Faces without scalable outlines can report 0 units per em; 1 avoids the division by
            // zero.
            const float units = face->units_per_EM != 0 ? (float)face->units_per_EM : 1.0f;
            // Scales font units to pixels: an ascender of 1600 with 2000 units per em at 20 pixels
            // gives 16, and a height of 2400 gives a line spacing of 24.
            impl.m_Ascent = (float)face->ascender * ppem / units;
            font.m_LineSpacing = (float)face->height * ppem / units;
            return;
        }
        // With no face at all, the builtin font's current values are borrowed; if there is none
        // either, both fields stay as they are.
        Font* builtin = BuiltinFont();
        if (builtin != nullptr && builtin != &font)
        {
            impl.m_Ascent = builtin->GetImpl().m_Ascent;
            font.m_LineSpacing = builtin->m_LineSpacing;
        }
    }

    // Looks in the font's own map, then in the maps of its fallback fonts, then in the system
    // cache. Fallback fonts are asked only for faces already open, and their own fallbacks are not
    // followed. A face found there still belongs to that other font, so the result must not be
    // closed by the caller.
    FT_FaceRec_* FindFaceForKey(Font& font, const dynamic_array<PPtr<Font>>& fallbacks, const FontRef& key)
    {
        auto& own = font.GetImpl().m_FaceMap->faces;
        auto found = own.find(key);
        if (found != own.end())
            return found->second;
        for (const PPtr<Font>& fallback : fallbacks)
        {
            Font* other = fallback.Get();
            if (other == nullptr || other == &font)
                continue;
            auto& faces = other->GetImpl().m_FaceMap->faces;
            auto there = faces.find(key);
            if (there != faces.end())
                return there->second;
        }
        return OpenSystemFace(font, key);
    }

    // The font's own names are exhausted, including their regular and stripped forms, before any
    // system fallback name is tried.
    FT_FaceRec_* FindFaceWithCharacter(Font& font, const std::vector<core::string>& names,
                                       const dynamic_array<PPtr<Font>>& fallbacks, uint32_t style, uint32_t c)
    {
        if (FT_Face face = FindInNames(font, names, fallbacks, style, c))
            return face;
        return FindInNames(font, GetSystemFallbackFontNames(), fallbacks, style, c);
    }

    // Builds the list on first use and keeps it until ForgetSystemFontCache, which invalidates the
    // returned reference. Order is priority: the fixed names, then the platform's null-terminated
    // list, which may be absent, then "LastResort".
    const std::vector<core::string>& GetSystemFallbackFontNames()
    {
        if (s_FallbackNames == nullptr)
        {
            s_FallbackNames = MORVA_NEW(std::vector<core::string>, kMemFont)();
            static const char* const kFixed[] = {"Arial", "Arial Unicode MS", "Helvetica Neue", "Microsoft Sans Serif",
                                                 "Microsoft YaHei", "Gulim", "Malgun Gothic", "MS Gothic", "Nirmala UI"};
            for (const char* name : kFixed)
                s_FallbackNames->push_back(core::string(name));
            for (const char* const* platform = GetFallbackFontListEntry(); platform != nullptr && *platform != nullptr; ++platform)
                s_FallbackNames->push_back(core::string(*platform));
            s_FallbackNames->push_back(core::string("LastResort"));
        }
        return *s_FallbackNames;
    }

    // Also drops the records of missing fonts, so the next request asks the platform again. Faces
    // already open stay in their fonts' maps and remain usable.
    void ForgetSystemFontCache()
    {
        if (s_SystemFonts != nullptr)
            MORVA_DELETE(s_SystemFonts, kMemFont);
        s_SystemFonts = nullptr;
        if (s_FallbackNames != nullptr)
            MORVA_DELETE(s_FallbackNames, kMemFont);
        s_FallbackNames = nullptr;
    }

    // [SECTION] Rasterisation
    bool RasteriseGlyph(Font& font, uint32_t c, int size, uint32_t style, float scale, RasterisedGlyph& out)
    {
        // Resets the result first, so a failed call leaves no data from an earlier glyph. On
        // success the bitmap pointer refers to the face's glyph slot or to the shared conversion
        // bitmap, so it must be used or copied before another glyph is rasterised.
        out = RasterisedGlyph();
        // Written as a negated comparison so that NaN is rejected along with zero and negative
        // scales; the division by scale below relies on this.
        if (s_Library == nullptr || !(scale > 0.0f) || !isfinite(scale))
            return false;
        FontImpl& impl = font.GetImpl();
        if (size == 0)
            size = font.m_FontSize;
        FT_Face face = FindFaceWithCharacter(font, impl.m_FontNames, impl.m_FallbackFonts, style, c);
        if (face == nullptr)
        {
            Font* builtin = BuiltinFont();
            if (builtin != nullptr && builtin != &font)
                face = FindFaceWithCharacter(*builtin, builtin->GetImpl().m_FontNames, builtin->GetImpl().m_FallbackFonts, style, c);
        }
        if (face == nullptr)
            return false;

        const uint32_t faceStyle = StyleOfFace(face);
        // Identity in 16.16 fixed point. Missing bold is imitated by widening x by a quarter,
        // missing italic by moving x right by a quarter of the height, so a point 8 pixels above
        // the baseline shifts by 2.
        FT_Matrix transform = {0x10000, 0, 0, 0x10000};
        if ((style & kStyleBold) != 0 && (faceStyle & kStyleBold) == 0)
            transform.xx = 0x14000;  // 1.25
        if ((style & kStyleItalic) != 0 && (faceStyle & kStyleItalic) == 0)
            transform.xy = 0x4000;  // shear 0.25
        // Set on every call, even for the identity, because the face keeps the transform of the
        // previous glyph.
        FT_Set_Transform(face, &transform, nullptr);
        // The face remembers the height last set on it (its client word), so a run of glyphs at
        // one size sets it once.
        const FT_F26Dot6 height = ToFixed26((double)size * (double)scale);
        // The added 1 keeps a height of 0 apart from the null that marks an unset size. Size 16 at
        // scale 1.5 gives height 1536 and key 1537.
        const intptr_t sizeKey = (intptr_t)height + 1;
        if ((intptr_t)face->generic.data != sizeKey)
        {
            // Cleared before the attempt, so that a failure cannot leave a key that no longer
            // matches the face's size.
            face->generic.data = nullptr;
            // At 72 dpi one point is one pixel, so the height is effectively in pixels; the width
            // of 0 means the same as the height.
            if (FT_Set_Char_Size(face, 0, height, 72, 72) != 0)
                return false;
            face->generic.data = (void*)sizeKey;
        }

        const FT_UInt glyphIndex = FT_Get_Char_Index(face, c);
        if (glyphIndex == 0)
            return false;
        FT_Int32 loadFlags = FT_LOAD_NO_HINTING;
        FT_Render_Mode renderMode = FT_RENDER_MODE_NORMAL;
        // The mode is that of the requesting font, even when the face came from a fallback or the
        // builtin font. An unknown mode is logged and drawn unhinted in grey.
        switch (impl.m_FontRenderingMode)
        {
            case 0:
            case 3: loadFlags = FT_LOAD_NO_HINTING; break;
            case 1: loadFlags = FT_LOAD_DEFAULT; break;
            case 2:
                loadFlags = FT_LOAD_TARGET_MONO;
                renderMode = FT_RENDER_MODE_MONO;
                break;
            default: ErrorString("Unknown font rendering mode."); break;
        }
        if (FT_Load_Glyph(face, glyphIndex, loadFlags) != 0)
            return false;
        FT_GlyphSlot slot = face->glyph;
        // A glyph loaded from an embedded bitmap strike is already an image and needs no
        // rendering.
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, renderMode) != 0)
            return false;

        const FT_Bitmap* bitmap = &slot->bitmap;
        if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
        {
            // FT_Bitmap_Convert needs an initialised target and reuses its buffer afterwards, so
            // this is done once; the flag also tells ShutdownFontFaces that there is something to
            // release.
            if (!s_ConversionBitmapReady)
            {
                FT_Bitmap_Init(&s_ConversionBitmap);
                s_ConversionBitmapReady = true;
            }
            if (FT_Bitmap_Convert(s_Library, bitmap, &s_ConversionBitmap, 4) != 0)
                return false;
            const int levels = s_ConversionBitmap.num_grays;
            // The conversion yields one byte per pixel but keeps the source's number of levels, so
            // values are stretched to 0..255. With 4 levels, 2 becomes 170; a mono glyph's 1
            // becomes 255.
            if (levels != 256)
            {
                // Pitch can be negative for rows stored bottom-up, hence the absolute value; row
                // padding is included and does no harm.
                const size_t bytes = (size_t)s_ConversionBitmap.rows * (size_t)abs(s_ConversionBitmap.pitch);
                for (size_t i = 0; i < bytes; ++i)
                {
                    unsigned char& v = s_ConversionBitmap.buffer[i];
                    // Two levels or fewer: any coverage is full coverage.
                    if (levels <= 2)
                        v = v != 0 ? 255 : 0;
                    else
                        v = (unsigned char)((1.0 / (double)(levels - 1)) * 255.0 * (double)v);
                }
            }
            bitmap = &s_ConversionBitmap;
        }

        // The glyph was drawn at size times scale, so its geometry is divided by scale again,
        // while width, rows and pitch stay in bitmap pixels. At scale 2 a bitmap 20 pixels wide
        // gets a rectangle 10 wide. The rectangle starts at the top edge with y upwards, which
        // makes its height negative.
        const float k = 1.0f / scale;
        out.width = (int)bitmap->width;
        out.rows = (int)bitmap->rows;
        out.pitch = bitmap->pitch;
        out.vert = Rectf((float)slot->bitmap_left * k, (float)slot->bitmap_top * k, (float)bitmap->width * k,
                         -(float)bitmap->rows * k);
        // Converts from 1/64 pixels and rounds to a whole number: 1000 at scale 2 is 7.8125 and
        // becomes 8.
        out.advance = floorf(k * (float)slot->advance.x / 64.0f + 0.5f);
        // A blank glyph such as a space has no pixels to point to, yet it succeeds because its
        // advance is still needed.
        if (out.width * out.rows != 0)
            out.bitmap = bitmap->buffer;
        return true;
    }
}
