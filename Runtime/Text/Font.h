#pragma once
// [SECTION] TextRendering::Font (class 128, "Font"): the asset every text is drawn with.
// A static font carries a glyph texture with one CharacterInfo per character, kerning pairs
// and metrics; a dynamic font (m_ConvertCase -2) carries a font file (m_FontData) and family
// names, and rasterises glyphs at run time into a growing alpha texture (FontGlyphCache.cpp)
// from faces that FontFaces.h finds.
//
//   FontImpl& impl = font->GetImpl();
//   impl.CacheFontForText(text, n, 0, 0, nullptr, 1.0f);   // dynamic fonts: fill the texture
//   Rectf vert, uv; bool flipped;
//   impl.GetCharacterRenderInfo('A', 0, 0, flags, 1.0f, vert, uv, flipped);
//
// Serialized form (version 5; CharacterInfo version 2): m_Name; m_LineSpacing, m_DefaultMaterial,
// m_FontSize (a float), m_Texture, align; m_AsciiStartOffset, m_Tracking, m_CharacterSpacing,
// m_CharacterPadding, m_ConvertCase; m_CharacterRects (empty for dynamic fonts);
// m_KerningValues; m_PixelScale, align; m_FontData, align; m_Ascent, m_Descent, m_DefaultStyle;
// m_FontNames, m_FallbackFonts, align; m_FontRenderingMode, m_UseLegacyBoundsCalculation.
// Older data: v1 line spacing + 1; v4 and below m_Descent = m_Ascent - m_LineSpacing; v3 and
// below grid fonts become one record per cell; CharacterInfo v1 takes advance = vert width.
//
// Main thread, but the transfers (loading thread).
//
// Index: [SECTION] CharacterInfo, FontImpl, Font.

#include <stdint.h>

#include <vector>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Material;
class Texture;
class Texture2D;
struct FormatChange;

namespace TextRendering
{
    class Font;
    class FontFaceMap;         // FontFaces.h
    struct RasterisedGlyph;    // FontFaces.h

    // [SECTION] CharacterInfo: one glyph record.
    struct CharacterInfo
    {
        int32_t index = -1;  // code minus m_AsciiStartOffset; -1 stored: the array position
        Rectf uv = Rectf(0, 0, 0, 0);    // dynamic glyphs: y the bottom edge, height negative
        Rectf vert = Rectf(0, 0, 0, 0);  // quad from the pen on the baseline, y up
        float advance = 0.0f;
        int32_t size = 0;  // 0 stored: m_FontSize
        int32_t style = 0;
        float scale = 1.0f;
        int32_t lastUsedFrame = 0;
        bool flipped = false;  // stored transposed in the texture

        static const char* GetTypeString() { return "CharacterInfo"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    // Ordering of glyph keys: (index, size, style, scale); scales equal as floats are one key
    // (0 and -0), NaN scales one key after all others.
    bool CharacterKeyLess(const CharacterInfo& a, const CharacterInfo& b);

    // A slot of the lookup table's index: a record's position and its key's hash; the key
    // itself is compared in the record, which the caller reads next anyway.
    struct LookupSlot
    {
        uint32_t hash;
        int32_t position;  // + 1; 0 for an empty slot
    };

    struct KerningPair
    {
        uint16_t first;
        uint16_t second;
        float offset;
    };

    struct PackedRect
    {
        int32_t x, y, width, height;
    };
    struct PackCorner
    {
        int32_t x, y;
    };
    struct PackCellEntry
    {
        int32_t rect;  // in m_PlacedRects
        int32_t next;  // the cell's next entry + 1, 0 at its end
    };

    // [SECTION] FontImpl: the record behind a font. Arrays in the "Font" label.
    class FontImpl
    {
    public:
        enum { kMaxFontSize = 500, kDynamicConvertCase = -2 };
        // The caller's error word of NormalizeRequest.
        enum { kSizeReduced = 1 << 0, kStyleReduced = 1 << 1 };

        FontImpl(Font* owner, MemLabelIdentifier label);
        ~FontImpl();
        FontImpl(const FontImpl&) = delete;
        FontImpl& operator=(const FontImpl&) = delete;

        // [SECTION] Queries (size 0 means m_FontSize; above 500 counts as 500)
        int GetCharacterIndex(int unicode) const;
        void NormalizeRequest(int& size, int& style, int& flags) const;
        // Zero rectangles and false without a record.
        bool GetCharacterRenderInfo(int unicode, int size, int style, int& flags, float scale, Rectf& vert, Rectf& uv,
                                    bool& flipped) const;
        float GetCharacterAdvance(int unicode, int size, int style, int& flags, float scale) const;
        // Stamps the record with the current frame (in the lookup table, which keeps the use
        // stamps); false without one.
        bool MarkCharacterUsed(int unicode, int size, int style, float scale);
        bool HasCharacter(int unicode);
        float GetKerning(uint16_t first, uint16_t second) const;
        void AddCharacterInfo(int unicode, const Rectf& uv, const Rectf& vert, float advance, bool flipped, int size,
                              int style, float scale);
        // The records of many codes at one size, style and scale: FindCharacter of each code's
        // index, null where absent (the index probes are fetched a batch at a time).
        void FindCharacters(const char16_t* codes, int count, int size, int style, float scale,
                            const CharacterInfo** records) const;
        // The record of a key; null when absent.
        CharacterInfo* FindCharacter(int index, int size, int style, float scale);
        const CharacterInfo* FindCharacter(int index, int size, int style, float scale) const;
        // m_Texture, else the default material's "_MainTex"; null when neither resolves.
        Texture* GetTexture() const;
        bool IsDynamic() const { return m_ConvertCase == kDynamicConvertCase; }
        // Sorts and de-duplicates m_KerningValues (the first of equal pairs stays).
        void SortKerning();
        // From m_CharacterRects: -1 indices take their position, size 0 m_FontSize; the first
        // record of a key wins.
        void RebuildLookupTable();
        // Empties m_CharacterRects and the lookup table.
        void ClearCharacters();
        int EffectiveSize(int size) const;

        // [SECTION] Glyph cache (FontGlyphCache.cpp)
        bool ResetCachedTexture();
        // records, when given (count entries), get each character's record when all were
        // cached already (valid until glyphs are added), else stay null.
        bool CacheFontForText(const char16_t* text, int count, int size, int style, const FormatChange* changes,
                              int changeCount, float scale, const CharacterInfo** records = nullptr);
        // The steady state of a request for a text's distinct codes at one size and style:
        // when it would add no glyph (a dynamic font, its texture there, no write pending,
        // every code of 32 and above cached), stamps their records as CacheFontForText does,
        // gives each code's record (null where there is none) and answers true; else false
        // (the caller then requests the glyphs, which stamps them all).
        bool FindCachedCharacters(const char16_t* codes, int count, int size, int style, float scale,
                                  const CharacterInfo** records);
        bool AddCharacterToTexture(int unicode, int size, int style, float scale);
        void GrowTexture(int largestGlyphSize);
        void ResetPacker();
        // Glyphs are written with their padding and a ring of one empty texel around it (what
        // sampling the glyph's quad reaches, across the edges too), so a reset clears nothing;
        // without padding, or with negative spacing, neighbours' texels may be sampled, and a
        // reset clears the whole texture.
        bool WritesGlyphFrames() const { return m_CharacterPadding >= 1 && m_CharacterSpacing >= 0; }
        // Nested rebuilds notify managed code once: the outermost one.
        void NotifyTextureRebuilt();

        Font* m_Owner;
        dynamic_array<KerningPair> m_KerningValues;
        float m_Tracking = 1.0f;
        int32_t m_CharacterSpacing = 0;
        int32_t m_CharacterPadding = 1;
        int32_t m_AsciiStartOffset = 0;
        bool m_UseLegacyBoundsCalculation = false;
        int32_t m_ConvertCase = 0;
        float m_PixelScale = 0.1f;
        dynamic_array<CharacterInfo> m_CharacterRects;
        // One record per key, the first added, in the order added (it keeps the use stamps);
        // m_LookupIndex finds them: open addressing over a power of two of slots, at most half
        // of them used.
        dynamic_array<CharacterInfo> m_LookupTable;
        dynamic_array<LookupSlot> m_LookupIndex;
        dynamic_array<char> m_FontData;
        std::vector<core::string> m_FontNames;
        dynamic_array<PPtr<Font>> m_FallbackFonts;
        // Glyph-cache state.
        dynamic_array<PackedRect> m_PlacedRects;
        dynamic_array<PackCorner> m_FreeCorners;  // ordered by x + y, then x
        // The placed rectangles by square cell of the block, so that a fit test looks only at
        // the rectangles near it: per cell its first entry + 1 (0 none), made for a block of
        // m_PackCellBlock pixels with cells of 1 << m_PackCellShift.
        dynamic_array<int32_t> m_PackCells;
        dynamic_array<PackCellEntry> m_PackCellEntries;
        int32_t m_PackCellBlock = 0;
        int32_t m_PackCellShift = 0;
        int32_t m_CornerCursor = 0;
        int32_t m_TextureWidth = 256;
        int32_t m_TextureHeight = 256;
        int32_t m_BlockIndex = 0;
        int32_t m_BlockSize = 1;
        bool m_PendingApply = false;  // CPU-side glyph writes not applied yet
        uint32_t m_DefaultStyle = 0;
        float m_Ascent = 0.0f;
        float m_Descent = 0.0f;
        int32_t m_FontRenderingMode = 0;
        FontFaceMap* m_FaceMap;

    private:
        // The lookup table's position of a key, or -1.
        int FindLookupPosition(int index, int size, int style, float scale) const;
        // Appends the record to the lookup table unless its key is there.
        void InsertLookupEntry(const CharacterInfo& info);
        // Writes a packed glyph (transposed when flipped) with its padded rectangle at (px, py).
        void WriteGlyph(Texture2D& texture, const RasterisedGlyph& glyph, bool flipped, int px, int py);
        // Zeros the parts of the width x rows ring rectangle at (x, y) that lie beyond the
        // texture's edges, where a repeating sampler reads them.
        void ZeroRingAcrossEdges(Texture2D& texture, int x, int y, int width, int rows, bool cpu);
    };

    // [SECTION] Font
    class Font : public NamedObject
    {
        MORVA_OBJECT_CLASS(Font, NamedObject)
        MORVA_DECLARE_TRANSFERS()
    public:
        enum { kClassID = 128, kVersion = 5 };
        Font(MemLabelIdentifier label, CreationMode mode);

        void AwakeAfterLoad(int mode) override;
        void Reset() override;

        FontImpl& GetImpl() { return *m_Impl; }
        const FontImpl& GetImpl() const { return *m_Impl; }

        // The native side of MorvaEngine.Font's get_material (the material's managed object,
        // null when unset), HasCharacter, get_dynamic and get_fontSize.
        ScriptingObjectPtr GetMaterialForScripting() const;
        bool HasCharacterForScripting(char16_t c) { return m_Impl->HasCharacter(c); }
        bool IsDynamicForScripting() const { return m_Impl->IsDynamic(); }
        int GetFontSizeForScripting() const { return m_FontSize; }

        float m_LineSpacing = 0.1f;
        int32_t m_FontSize = 0;
        PPtr<Material> m_DefaultMaterial;
        PPtr<Texture> m_Texture;

    protected:
        ~Font() override;

    private:
        template<class TransferFunction>
        void TransferGridFont(TransferFunction& transfer);

        FontImpl* m_Impl;
    };

    // The built-in "Arial.ttf" of the built-in resources, kept by instance ID once found; null
    // while it cannot be had.
    Font* GetBuiltinDefaultFont();

    // Calls the managed MorvaEngine.Font::InvokeTextureRebuilt_Internal with the font's
    // managed object (nothing when it has none or the method is not there).
    void InvokeManagedTextureRebuilt(Font& font);

    // [SECTION] Hooks the text generation fills: the generator cache flush and the text-mesh
    // regeneration after a font texture changed. Null until installed.
    struct FontChangeHooks
    {
        void (*flushGenerators)();
        void (*regenerateTextMeshes)();
    };
    void SetFontChangeHooks(const FontChangeHooks& hooks);
    // Both hooks, in that order.
    void RunFontChangeHooks();

    // Every font's texture again, then the hooks (after the device recreated its resources).
    void UpdateAllFontTextures();
}
