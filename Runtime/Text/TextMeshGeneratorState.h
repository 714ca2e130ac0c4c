#pragma once
// [SECTION] Text generation: one layout of a text in a font (TextMeshGeneratorState), the
// managed text generator's population with best fit and placement (PopulateTextGenerator)
// and its result records.
//
//   dynamic_array<UIVertex> vertices(kMemDynamicArray);
//   vertices.resize(4 * length + 4, UIVertex::Default());
//   TextGenerationSettings settings;  settings.text = text;  settings.length = length; ...
//   TextMeshGeneratorState state(settings, font.GetImpl(), vertices);
//   state.Prepare();
//   bool allFit = state.Generate(errorWord);
//
// Layout coordinates grow downward: x from 0 at each line's start (lines aligned around 0),
// y the baseline. Position i of the text owns vertices 4i .. 4i + 3 whether or not it is
// visible; the end of the text is a position too. Main thread only: the glyph request may run
// the managed font-rebuilt notification.
// Best fit searches the sizes with fit-only layouts (SetFitOnly) and lays out the size it
// settles on whole. A text without markup or kerning is tried by GenerateFit instead: its
// distinct characters are found once for the search (TextFitGlyphs), so a trial looks up
// each glyph once, not each character, and walks the line breaking in locals.
//
// Index: [SECTION] Result records, Settings, Fit glyphs, TextMeshGeneratorState, Managed
// generator.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/UI/UIVertex.h"

class Mesh;

namespace TextRendering
{
    class Font;
    class FontImpl;
}

namespace TextRenderingPrivate
{
    // [SECTION] Result records (the managed structs' layouts)
    struct UICharInfo
    {
        Vector2f cursorPosition;  // before the character, at the top of its cell
        float charWidth;          // the advance it used
    };
    static_assert(sizeof(UICharInfo) == 12);

    struct UILineInfo
    {
        int32_t startCharIndex;
        int32_t height;  // the line spacing at the line's largest size, truncated
        float topY;
        float leading;   // line spacing minus ascent plus descent
    };
    static_assert(sizeof(UILineInfo) == 16);

    // Error word bits reported to the managed caller.
    enum TextGenerationError
    {
        kTextErrorSizeOnStaticFont = 1,
        kTextErrorStyleOnStaticFont = 2,
        kTextErrorNoFont = 4,
    };

    // The materials (index lists) one text may use.
    enum { kMaxTextMaterials = 8 };

    // Float to int: out-of-range values saturate, NaN gives 0.
    int SaturateToInt(float v);

    // [SECTION] Settings, in the order a state takes them.
    struct TextGenerationSettings
    {
        const char16_t* text = nullptr;
        int length = 0;
        ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
        int fontSize = 0;  // 0: the font's m_FontSize
        Vector2f extents = Vector2f(0, 0);  // width <= 0: no wrapping
        bool richText = false;
        int fontStyle = 0;
        float scaleFactor = 1.0f;
        float lineSpacing = 1.0f;
        float pixelsPerUnit = 1.0f;
        float sizeRatio = 1.0f;
        int horizontalAlignment = 0;  // 0 left, 1 centre, 2 right, others: not aligned
        int tabSize = 4;
        bool pixelSnapping = false;
        bool generateOutOfBounds = false;
        bool alignByGeometry = false;
    };

    // [SECTION] Fit glyphs: a text's distinct characters, found once for a best-fit search.
    class TextFitGlyphs
    {
    public:
        // The first slots, whatever the text holds.
        enum { kSpaceSlot = 0, kTabSlot = 1, kLineBreakSlot = 2 };
        TextFitGlyphs();
        // False when the text's trials need the general layout: markup that changes the format
        // (rich text with tags) or a font with kerning pairs.
        bool Build(const char16_t* text, int length, bool richText, const TextRendering::FontImpl& font);
        int GetCount() const { return (int)m_Codes.size(); }
        const char16_t* GetCodes() const { return m_Codes.data(); }
        // The distinct character of text position i (the first positions the layout can reach).
        const uint16_t* GetSlots() const { return m_Slots.data(); }
        // A trial's records and advances, one per distinct character.
        const TextRendering::CharacterInfo** GetRecords() { return m_Records.data(); }
        float* GetAdvances() { return m_Advances.data(); }
        // The last trial's records kept as those of the search's size `size` (its last fit), so
        // the layout of that size needs no request; forgotten once a trial adds glyphs (the
        // font's table may move).
        void KeepRecords(int size);
        void ForgetRecords() { m_KeptSize = -1; m_KeptValid = false; }
        bool HasKeptRecords(int size) const { return m_KeptValid && m_KeptSize == size; }
        const TextRendering::CharacterInfo* const* GetKeptRecords() const { return m_Kept.data(); }

    private:
        dynamic_array<char16_t> m_Codes;  // space, tab, line break, then in order of appearance
        dynamic_array<uint16_t> m_Slots;
        dynamic_array<const TextRendering::CharacterInfo*> m_Records;
        dynamic_array<float> m_Advances;
        dynamic_array<uint32_t> m_Table;  // code -> slot while building: (slot + 1) << 16 | code
        dynamic_array<const TextRendering::CharacterInfo*> m_Kept;
        int m_KeptSize = -1;
        bool m_KeptValid = false;
    };

    // [SECTION] TextMeshGeneratorState: one generation (one best-fit attempt).
    class TextMeshGeneratorState
    {
    public:
        TextMeshGeneratorState(const TextGenerationSettings& settings, TextRendering::FontImpl& font,
                               dynamic_array<UIVertex>& output);
        TextMeshGeneratorState(const TextMeshGeneratorState&) = delete;
        TextMeshGeneratorState& operator=(const TextMeshGeneratorState&) = delete;

        // Parses the markup, converts tag sizes and materials, requests the glyphs and fixes
        // the character limit; false when the glyph request failed. With `found`, glyphs kept
        // by a fit trial of this text and size (nothing added since), the request, which
        // would find and stamp the same records again, is skipped.
        bool Prepare(const TextFitGlyphs* found = nullptr);
        // The layout; true when every character fitted. errorWord collects the static-font bits.
        bool Generate(int& errorWord);
        // A fit-only layout answers Generate's fit as a full one does, but writes no vertices,
        // indices or alignment (what a best-fit size trial needs); set before Generate.
        void SetFitOnly(bool fitOnly) { m_FitOnly = fitOnly; }
        // In place of Prepare and a fit-only Generate, for the text the glyphs were built from
        // (Build answered true): the same glyph request and the same answer.
        bool GenerateFit(TextFitGlyphs& glyphs);
        Rectf GetTextBounds() const;
        // Where the text's origin goes so that bounds sit in a rectangle of the given extents
        // by anchor and pivot (y-down bounds).
        static Vector2f GetAlignmentOffset(const Vector2f& extents, const Rectf& bounds, int anchor, const Vector2f& pivot,
                                           bool snap);
        // Into *mesh (emptied; made when null): the written vertices, one sub-mesh per material,
        // bounds of the rectangle; the cursor positions go to cursorPositions.
        void FillMesh(Mesh*& mesh, const Rectf& rect, dynamic_array<Vector2f>& cursorPositions) const;

        // [SECTION] Results
        int GetCharacterLimit() const { return m_Limit; }
        int GetMaterialCount() const { return m_MaterialCount; }
        int GetPixelSize() const { return m_PixelSize; }
        float GetTabWidth() const { return m_TabWidth; }
        // Vertices written: 4 per position processed, the end of the text included.
        size_t GetWrittenVertexCount() const { return m_WritePos - m_VertexStart; }
        const dynamic_array<uint16_t>& GetIndices(int material) const { return m_Indices[material]; }
        const dynamic_array<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
        const dynamic_array<float>& GetCharacterWidths() const { return m_CharacterWidths; }
        const dynamic_array<float>& GetCharacterSizes() const { return m_CharacterSizes; }
        const dynamic_array<UILineInfo>& GetLines() const { return m_Lines; }
        const dynamic_array<FormatChange>& GetFormatChanges() const { return m_FormatChanges; }

    private:
        // [SECTION] Layout steps
        // A line's metrics at its largest size: snapped ascent and descent, spacing, leading.
        struct LineMetrics
        {
            float ascent, descent, spacing, leading;
        };
        LineMetrics GetLineMetrics(int size) const;
        // The glyph request of Prepare; records as CacheFontForText takes them.
        bool RequestGlyphs(const TextRendering::CharacterInfo** records);
        // The character limit from the output's size (logs when the text is cut).
        int ComputeLimit() const;
        bool ApplyFormatChanges(int& i);
        bool PlaceQuad(int i, const FormatChange& change);
        void HideCharacter(int i);
        bool PlaceGlyph(int c, int i, int& errorWord);
        // The record of character i (code c) at a normalised size and style.
        const TextRendering::CharacterInfo* FindRecord(int i, int c, int size, int style) const;
        // The glyph's quad from its record's rectangles at the pen, and its triangles.
        void WriteGlyphQuad(int i, const FormatStackEntry& top, const Rectf& vert, Rectf uv, bool flipped);
        void PlaceSpace(int i, int& errorWord);
        bool PlaceTab(int i);
        bool BreakLine(int i);
        bool WrapLine(int i);
        void AlignLine(int start, int last, int end);
        bool FinishLine(int start, int end, float& height);
        void OffsetCharacters(const Vector2f& offset, int first, int count);

        float Snap(float v) const;
        float ScaledMetric(float metric, int size) const;
        int CurrentSize() const;
        // Of the last size asked (sizes change only at tags).
        float SnappedAscent(int size);
        const FormatStackEntry& Top() const { return m_FormatStack[m_FormatStack.size() - 1]; }
        void SetFlatQuad(int i, float x0, float x1);
        void AddQuadTriangles(int i, int material);

        dynamic_array<FormatChange> m_FormatChanges;
        dynamic_array<uint16_t> m_Indices[kMaxTextMaterials];
        dynamic_array<UIVertex>& m_Vertices;
        TextRendering::FontImpl& m_Font;

        int m_PixelSize;
        float m_ScaleFactor;
        dynamic_array<char16_t> m_Text;
        int m_HorizontalAlignment;
        float m_MaxWidth;
        float m_MaxHeight;
        bool m_RichText;
        bool m_PixelSnapping;
        int m_FontStyle;
        int m_TabSize;
        float m_TabWidth = 0.0f;
        float m_LineSpacing;
        float m_SizeRatio;
        float m_PixelsPerUnit;
        bool m_GenerateOutOfBounds;
        bool m_AlignByGeometry;

        int m_FormatCursor = 0;
        int m_Index = 0;
        int m_PreviousChar = -1;
        int m_WordStart = 0;
        int m_LineStart = 0;
        int m_LastWordEnd = 0;
        int m_Limit = -1;
        int m_MaterialCount = 1;
        float m_MinY;
        float m_MaxY = 0.0f;
        float m_PreviousDescent = 0.0f;
        float m_LineWidth = 0.0f;
        float m_WordWidth = 0.0f;
        float m_WordStartX = 0.0f;
        int m_PendingSpaces = 0;
        float m_MaxLineWidth = 0.0f;
        Vector3f m_Pen = Vector3f(0, 0, 0);
        dynamic_array<FormatStackEntry> m_FormatStack;
        bool m_AllFit = true;
        dynamic_array<Vector2f> m_CursorPositions;
        dynamic_array<float> m_CharacterWidths;
        dynamic_array<float> m_CharacterSizes;
        dynamic_array<UILineInfo> m_Lines;
        // Per character its glyph record from the glyph request (null where it gave none), so
        // the layout looks each up once.
        dynamic_array<const TextRendering::CharacterInfo*> m_Records;
        size_t m_WritePos = 0;
        size_t m_VertexStart = 0;
        // Fixed by Prepare: padding-0 fonts grow their quads by half a pixel and texel.
        bool m_GrowQuads = false;
        bool m_FitOnly = false;
        // The records came from a fit trial's lookups of these very keys: no key check.
        bool m_RecordsFound = false;
        int m_TextureWidth = 0;
        int m_TextureHeight = 0;
        int m_AscentSize = -1;
        float m_SnappedAscent = 0.0f;
    };

    // [SECTION] Managed generator: the native structure a MorvaEngine.TextGenerator owns.
    struct TextGeneratorData
    {
        dynamic_array<UIVertex> vertices{kMemDynamicArray};
        dynamic_array<UICharInfo> characters{kMemDynamicArray};
        dynamic_array<UILineInfo> lines{kMemDynamicArray};
        bool populated = false;  // after a successful layout
        Vector2f extents = Vector2f(0, 0);
    };

    TextGeneratorData* CreateTextGeneratorData();
    // Nothing for null.
    void DisposeTextGeneratorData(TextGeneratorData* peer);
    // The list sizes once populated, else 0.
    int GetTextGeneratorCharacterCount(const TextGeneratorData& peer);
    int GetTextGeneratorLineCount(const TextGeneratorData& peer);
    // (0, 0, extents width, extents height).
    Rectf GetTextGeneratorRectExtents(const TextGeneratorData& peer);
    // The result lists, copied into the caller's arrays (resized to the results).
    void CopyTextGeneratorVertices(const TextGeneratorData& peer, dynamic_array<UIVertex>& out);
    void CopyTextGeneratorCharacters(const TextGeneratorData& peer, dynamic_array<UICharInfo>& out);
    void CopyTextGeneratorLines(const TextGeneratorData& peer, dynamic_array<UILineInfo>& out);

    struct PopulateSettings
    {
        const char16_t* text = nullptr;
        int length = 0;
        TextRendering::Font* font = nullptr;
        ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
        int fontSize = 0;
        float scaleFactor = 1.0f;
        float lineSpacing = 1.0f;
        int fontStyle = 0;
        bool richText = false;
        bool resizeTextForBestFit = false;
        int resizeTextMinSize = 0;
        int resizeTextMaxSize = 0;
        int verticalOverflow = 0;    // 0 truncate, 1 overflow
        int horizontalOverflow = 0;  // 0 wrap, 1 overflow
        bool updateBounds = false;
        int textAnchor = 0;
        Vector2f extents = Vector2f(0, 0);
        Vector2f pivot = Vector2f(0, 0);
        bool generateOutOfBounds = false;
        bool alignByGeometry = false;
    };

    // Fills the data (y-up, placed by anchor and pivot); its populated flag. Without a
    // font: error word 4, the lists untouched.
    bool PopulateTextGenerator(TextGeneratorData& peer, const PopulateSettings& settings, uint32_t& errorWord);
}
