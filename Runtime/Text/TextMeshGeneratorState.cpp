/*
 * Lays out a text into a caller's vertex array, four vertices per text position, and answers
 * whether it fits the given extents. Prepare turns the settings and font into glyph records, tab
 * width and a position limit. Generate then walks the positions with a pen whose y grows
 * downwards, and each finished line is shifted as a whole to its baseline and alignment.
 * GenerateFit replaces both calls when only the answer matters and the text has one format and no
 * kerning. PopulateTextGenerator drives this: it searches for the largest fitting size, runs one
 * full layout, then offsets the result and flips y upwards. The vertex array must be sized before
 * Prepare or GenerateFit, since its size sets the position limit.
 */
#include "Runtime/Text/TextMeshGeneratorState.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture.h"

namespace TextRenderingPrivate
{
    namespace
    {
        // Callback restriction bit 1: no immediate object destruction while glyphs are requested
        // (the managed rebuild notification can run inside the request).
        const int kNoImmediateDestruction = 1 << 1;

        // 4 x limit + 4 vertices must stay 16-bit indexable.
        const int kMaxCharacters = 16382;
        const uint32_t kMeshChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

        // roundf takes halves away from zero, so 12.5 gives 13 and -12.5 gives -13; the saturating
        // conversion covers huge values and NaN.
        int RoundHalfAwayFromZero(float v)
        {
            return SaturateToInt(roundf(v));
        }
    }

    // Converting a float outside the int range is undefined in C++, so the ends are clamped first.
    // What remains is cut towards zero: 12.9 gives 12 and -12.9 gives -12.
    int SaturateToInt(float v)
    {
        // Only NaN differs from itself; it would pass both range tests below and reach the cast.
        if (v != v)
            return 0;
        // The bound is 2 to the power 31, which a float holds exactly. INT32_MAX itself has no
        // float of its own, hence >= against the next value up.
        if (v >= 2147483648.0f)
            return INT32_MAX;
        if (v <= -2147483648.0f)
            return INT32_MIN;
        return (int)v;
    }

    // [SECTION] Construction and preparation
    TextMeshGeneratorState::TextMeshGeneratorState(const TextGenerationSettings& settings, TextRendering::FontImpl& font,
                                                   dynamic_array<UIVertex>& output)
        : m_FormatChanges(kMemDynamicArray), m_Vertices(output), m_Font(font), m_ScaleFactor(settings.scaleFactor),
          m_Text(kMemUTF16String), m_HorizontalAlignment(settings.horizontalAlignment), m_MaxWidth(settings.extents.x),
          m_MaxHeight(settings.extents.y), m_RichText(settings.richText), m_PixelSnapping(settings.pixelSnapping),
          m_FontStyle(settings.fontStyle), m_TabSize(settings.tabSize), m_LineSpacing(settings.lineSpacing),
          m_SizeRatio(settings.sizeRatio), m_PixelsPerUnit(settings.pixelsPerUnit),
          m_GenerateOutOfBounds(settings.generateOutOfBounds), m_AlignByGeometry(settings.alignByGeometry),
          m_MinY(FLT_MAX), m_FormatStack(kMemDynamicArray), m_CursorPositions(kMemDynamicArray),
          m_CharacterWidths(kMemDynamicArray), m_CharacterSizes(kMemDynamicArray), m_Lines(kMemDynamicArray),
          m_Records(kMemTempAlloc)
    {
        // A null text or a negative length counts as an empty text, which still gets its end
        // position and one line.
        const int length = settings.text != nullptr && settings.length > 0 ? settings.length : 0;
        m_Text.resize_without_fill(length, true);
        if (length != 0)
            memcpy(m_Text.data(), settings.text, sizeof(char16_t) * length);
        const int size = settings.fontSize != 0 ? settings.fontSize : font.m_Owner->m_FontSize;
        // The ratio carries a best-fit trial size: a base size of 40 with a ratio of 27/40 gives
        // 27 again, and the rounding absorbs the division's float error.
        m_PixelSize = RoundHalfAwayFromZero((float)size * settings.sizeRatio);
        // The stack starts with the text's own format, so Top() has an entry to return before the
        // first format change is applied.
        FormatStackEntry bottom;
        bottom.style = (uint32_t)settings.fontStyle;
        bottom.color = settings.color;
        bottom.size = m_PixelSize;
        bottom.material = 0;
        m_FormatStack.push_back(bottom);
    }

    // Must run once the output array has its size and before Generate. With found, the glyph
    // records come from an earlier fit trial and nothing is requested from the font, so the result
    // is true; otherwise the result is that of the glyph request.
    bool TextMeshGeneratorState::Prepare(const TextFitGlyphs* found)
    {
        const int length = (int)m_Text.size();
        if (m_RichText)
            ParseRichText(m_Text.data(), length, m_FormatChanges);

        m_MaterialCount = 1;
        for (FormatChange& change : m_FormatChanges)
        {
            if ((change.flags & FormatChange::kSize) != 0)
            {
                // A tag's size is given in unscaled units, so it takes the scale factor and the
                // best-fit ratio here: 15 at scale 1.5 and ratio 1 is 22.5, cut to 22. This has to
                // happen before the glyph request, which reads the sizes from these changes.
                change.size = change.size != 0 ? SaturateToInt((float)change.size * m_ScaleFactor * m_SizeRatio)
                                                : SaturateToInt((float)m_PixelSize * m_ScaleFactor);
            }
            if ((change.flags & (FormatChange::kMaterial | FormatChange::kQuad)) != 0)
            {
                // A negative index would land before the index lists.
                if (change.material >= kMaxTextMaterials || change.material < 0)
                {
                    WarningString(Format("Only %d materials are allowed per TextMesh.", (int)kMaxTextMaterials).c_str());
                    // The change is kept with material 0 rather than dropped, so the text still
                    // shows and the index stays within m_Indices.
                    change.material = 0;
                }
                // The count is the highest index plus one, not the number of materials in use:
                // indices 0 and 2 give three submeshes, the middle one empty.
                m_MaterialCount = std::max(m_MaterialCount, change.material + 1);
            }
        }

        m_Records.resize_without_fill((size_t)length);
        bool cached = true;
        if (found != nullptr)
        {
            // Positions past the slots are past the character limit too.
            const TextRendering::CharacterInfo* const* kept = found->GetKeptRecords();
            const uint16_t* slots = found->GetSlots();
            const int positions = std::min(length, kMaxCharacters + 1);
            // Spreads the one record per distinct character over the positions, so the walk can
            // index by position in either case.
            for (int i = 0; i < positions; ++i)
                m_Records[i] = kept[slots[i]];
            // The array was resized without filling, so the rest would otherwise hold garbage
            // pointers.
            for (int i = positions; i < length; ++i)
                m_Records[i] = nullptr;
            // Lets FindRecord skip its key check. That holds because Build refuses texts with
            // format changes, so every position has the size and style the records were found for.
            m_RecordsFound = true;
        }
        else
            cached = RequestGlyphs(m_Records.data());

        // The texture as the request left it (it may have grown).
        const Texture* texture = m_Font.GetTexture();
        // Glyphs without padding in the texture get quads half a pixel larger on each side, see
        // WriteGlyphQuad.
        m_GrowQuads = m_Font.m_CharacterPadding == 0 && texture != nullptr;
        m_TextureWidth = texture != nullptr ? texture->GetDataWidth() : 0;
        m_TextureHeight = texture != nullptr ? texture->GetDataHeight() : 0;

        int flags = 0;
        float spaceAdvance = m_Font.GetCharacterAdvance(' ', m_PixelSize, m_FontStyle, flags, m_PixelsPerUnit);
        // A font without a usable space would give a tab width of 0, and PlaceTab divides by the
        // tab width.
        if (spaceAdvance == 0.0f)
            spaceAdvance = 4.0f;
        // Cut to a whole number: 4 spaces of 5.3 are 21.2 and give tab stops every 21. GenerateFit
        // repeats this sum and must stay in step with it.
        m_TabWidth = (float)SaturateToInt((float)m_TabSize * spaceAdvance);

        m_MinY = FLT_MAX;
        m_MaxY = 0.0f;
        m_PreviousDescent = 0.0f;
        m_Pen = Vector3f(0, 0, 0);

        m_Limit = ComputeLimit();
        // One entry more than there are characters, because the end of the text has a cursor
        // position too. A limit of -1 leaves the lists empty.
        const size_t entries = m_Limit >= 0 ? (size_t)m_Limit + 1 : 0;
        m_CursorPositions.resize(entries, Vector2f(0, 0), true);
        m_CharacterWidths.resize(entries, 0.0f, true);
        m_CharacterSizes.resize(entries, 0.0f, true);
        m_VertexStart = 0;
        m_WritePos = 0;
        // Starts out true; a line below the height limit or a word broken inside clears it.
        m_AllFit = true;
        // Six indices per character. Material 0 is the one untagged text uses, so its list seldom
        // has to grow during the walk.
        if (m_Limit > 0)
            m_Indices[0].reserve(6 * (size_t)m_Limit);
        return cached;
    }

    bool TextMeshGeneratorState::RequestGlyphs(const TextRendering::CharacterInfo** records)
    {
        // The bit is added to the restrictions already in force and the old value put back
        // afterwards, so nested callers keep theirs.
        const int previous = SetCallbackRestrictionFlags(GetCallbackRestrictionFlags() | kNoImmediateDestruction);
        const char16_t space = u' ';
        // The space is requested by itself because the tab width needs its advance even when the
        // text contains none.
        bool cached = m_Font.CacheFontForText(&space, 1, m_PixelSize, m_FontStyle, nullptr, 0, m_PixelsPerUnit);
        // The call stands left of the && on purpose: the other way round, an uncached space would
        // skip the request for the text. A null records pointer means the caller looks the glyphs
        // up itself.
        cached = m_Font.CacheFontForText(m_Text.data(), (int)m_Text.size(), m_PixelSize, m_FontStyle, m_FormatChanges.data(),
                                         (int)m_FormatChanges.size(), m_PixelsPerUnit, records) && cached;
        SetCallbackRestrictionFlags(previous);
        return cached;
    }

    // The limit is the index of the end position. Four vertices are set aside for it, so 24
    // vertices hold 5 characters: (24 - 4) / 4. An empty output gives -1, on which Generate lays
    // out nothing.
    int TextMeshGeneratorState::ComputeLimit() const
    {
        const int outputCount = (int)m_Vertices.size();
        const int limit = std::min((outputCount - 4) / 4, (int)m_Text.size());
        // A limit of 16382 needs 65532 vertices and passes; 16383 would need 65536 and is cut.
        // Position 16382 then serves as the end of the text.
        if (4 * limit + 4 >= 65536)
        {
            ErrorString("String too long for TextMeshGenerator. Cutting off characters.");
            return kMaxCharacters;
        }
        return limit;
    }

    // [SECTION] Fit glyphs
    namespace
    {
        // Multiplies and keeps the upper half of the product, which spreads neighbouring codes
        // over the table. That yields 16 bits, enough for the largest table Build makes, 32768
        // entries.
        uint32_t CodeHash(char16_t code, uint32_t mask)
        {
            return ((uint32_t)code * 0x9E3779B1u >> 16) & mask;
        }
    }

    TextFitGlyphs::TextFitGlyphs()
        : m_Codes(kMemTempAlloc), m_Slots(kMemTempAlloc), m_Records(kMemTempAlloc), m_Advances(kMemTempAlloc),
          m_Table(kMemTempAlloc), m_Kept(kMemTempAlloc)
    {
    }

    // Gives each distinct character a slot, so a size trial looks up a glyph once however often it
    // occurs. Returns false when advances can't be taken per character alone; the caller then has
    // to run Prepare and Generate for its trials.
    bool TextFitGlyphs::Build(const char16_t* text, int length, bool richText, const TextRendering::FontImpl& font)
    {
        // Records kept for an earlier text belong to that text's slot numbers.
        ForgetRecords();
        // With kerning the width of a character depends on the one before it, which a single
        // advance per slot can't express.
        if (!font.m_KerningValues.empty())
            return false;
        if (length < 0 || text == nullptr)
            length = 0;
        // Rich text without a single tag still qualifies, so the text is parsed rather than
        // refused on the flag.
        if (richText)
        {
            dynamic_array<FormatChange> changes(kMemTempAlloc);
            ParseRichText(text, length, changes);
            if (!changes.empty())
                return false;
        }
        // The layout reaches at most kMaxCharacters + 1 positions, so slots fit 16 bits.
        const int positions = std::min(length, kMaxCharacters + 1);
        uint32_t slots = 16;
        // The size is a power of two so that the mask can wrap the probing: 100 positions need 202
        // entries and get 256. The table always has more entries than the distinct characters plus
        // the three fixed ones, so a probe is sure to meet an empty entry and stop.
        while (slots < 2 * (uint32_t)positions + 2)
            slots *= 2;
        const uint32_t mask = slots - 1;
        m_Table.clear();
        m_Table.resize(slots, 0u);
        m_Codes.clear();
        m_Codes.reserve((size_t)positions + 1);
        m_Slots.resize_without_fill((size_t)positions);
        auto slotOf = [&](char16_t code) -> uint16_t {
            for (uint32_t at = CodeHash(code, mask);; at = (at + 1) & mask)
            {
                const uint32_t entry = m_Table[at];
                if (entry == 0)
                {
                    // The slot goes into the upper half plus one and the code into the lower half.
                    // The space in slot 0 is stored as 0x00010020, and even code 0 gives an entry
                    // other than 0, the mark for empty.
                    m_Table[at] = ((uint32_t)(m_Codes.size() + 1) << 16) | code;
                    m_Codes.push_back(code);
                    return (uint16_t)(m_Codes.size() - 1);
                }
                if ((char16_t)(entry & 0xFFFF) == code)
                    return (uint16_t)((entry >> 16) - 1);
            }
        };
        // The space's record gives the tab width whether or not the text has one; the space,
        // tab and line break take the first slots, so a trial tells them by slot alone.
        slotOf(u' ');
        // The order of these three calls fixes the numbers that GenerateFit compares with; every
        // slot above the line break's is an ordinary glyph.
        slotOf(u'\t');
        slotOf(u'\n');
        for (int i = 0; i < positions; ++i)
            m_Slots[i] = slotOf(text[i]);
        m_Records.resize_without_fill(m_Codes.size());
        m_Advances.resize_without_fill(m_Codes.size());
        return true;
    }

    // Saves the record pointers of a size that fitted, because the next trial overwrites
    // m_Records. If that size wins the search, the final Prepare takes them instead of requesting
    // the glyphs again.
    void TextFitGlyphs::KeepRecords(int size)
    {
        m_Kept.resize_without_fill(m_Records.size());
        if (!m_Records.empty())
            memcpy(static_cast<void*>(m_Kept.data()), m_Records.data(), sizeof(m_Records[0]) * m_Records.size());
        m_KeptSize = size;
        m_KeptValid = true;
    }

    // [SECTION] Helpers
    float TextMeshGeneratorState::Snap(float v) const
    {
        // Without snapping every metric and position passes through unrounded.
        if (!m_PixelSnapping)
            return v;
        // The usual grid of one unit per pixel needs no division (the same result).
        if (m_PixelsPerUnit == 1.0f)
            return floorf(v + 0.5f);
        // Rounds to the nearest 1/m_PixelsPerUnit: 1.3 at 2 pixels per unit becomes floor(3.1) / 2
        // = 1.5.
        return floorf(v * m_PixelsPerUnit + 0.5f) / m_PixelsPerUnit;
    }

    // The font's metrics are given at the font's own size and scale in proportion: an ascent of 18
    // at font size 20 is 36 at size 40. The size is capped at kMaxFontSize. A zero on either side
    // returns the metric as it is, which also avoids the division by zero.
    float TextMeshGeneratorState::ScaledMetric(float metric, int size) const
    {
        const int fontSize = m_Font.m_Owner->m_FontSize;
        if (size == 0 || fontSize == 0)
            return metric;
        return metric * (float)std::min(size, (int)TextRendering::FontImpl::kMaxFontSize) / (float)fontSize;
    }

    // Remembers the last size only. Generate asks for it at each position, and the size changes
    // only with the format.
    float TextMeshGeneratorState::SnappedAscent(int size)
    {
        if (size != m_AscentSize)
        {
            m_AscentSize = size;
            m_SnappedAscent = Snap(ScaledMetric(m_Font.m_Ascent, size));
        }
        return m_SnappedAscent;
    }

    // Size 0 on the format stack stands for the font's own size.
    int TextMeshGeneratorState::CurrentSize() const
    {
        const int size = Top().size;
        return size != 0 ? size : m_Font.m_Owner->m_FontSize;
    }

    // Writes a quad without height for a position that shows nothing. It gets no triangles, but it
    // keeps the rule that position i owns vertices 4i to 4i + 3, on which the shifting and the
    // cursor lookup by position rest.
    void TextMeshGeneratorState::SetFlatQuad(int i, float x0, float x1)
    {
        if (m_FitOnly)
            return;
        UIVertex* v = &m_Vertices[4 * (size_t)i];
        const ColorRGBA32 color = Top().color;
        const float y = m_Pen.y;
        const Vector3f positions[4] = {Vector3f(x0, y, 0), Vector3f(x1, y, 0), Vector3f(x1, y, 0), Vector3f(x0, y, 0)};
        for (int k = 0; k < 4; ++k)
        {
            v[k].position = positions[k];
            v[k].color = color;
            v[k].uv0 = Vector2f(0, 0);
        }
        // Marks the end of the written vertices; the maximum keeps it from moving back.
        m_WritePos = std::max(m_WritePos, 4 * (size_t)i + 4);
    }

    // Adds the triangles (1, 2, 0) and (2, 3, 0) of the quad: position 3 has base 12 and gives 13,
    // 14, 12 and 14, 15, 12. The limit set in ComputeLimit keeps these indices within 16 bits.
    void TextMeshGeneratorState::AddQuadTriangles(int i, int material)
    {
        dynamic_array<uint16_t>& list = m_Indices[material];
        const uint16_t base = (uint16_t)(4 * i);
        const size_t at = list.size();
        list.resize_without_fill(at + 6);
        uint16_t* t = list.data() + at;
        t[0] = (uint16_t)(base + 1);
        t[1] = (uint16_t)(base + 2);
        t[2] = base;
        t[3] = (uint16_t)(base + 2);
        t[4] = (uint16_t)(base + 3);
        t[5] = base;
    }

    // Moves the quads and cursor positions of a run of characters together; moving one without the
    // other would part the caret from its glyph. Triangles refer to vertices by index and need no
    // change.
    void TextMeshGeneratorState::OffsetCharacters(const Vector2f& offset, int first, int count)
    {
        // Adding zero would change nothing but the sign of a -0.
        if (m_FitOnly || count <= 0 || (offset.x == 0.0f && offset.y == 0.0f))
            return;
        UIVertex* v = &m_Vertices[4 * (size_t)first];
        for (int k = 0; k < 4 * count; ++k)
        {
            v[k].position.x += offset.x;
            v[k].position.y += offset.y;
        }
        // The cursor list ends with the end position, so a run reaching beyond it is cut here.
        const int cursors = std::min(first + count, (int)m_CursorPositions.size());
        for (int k = first; k < cursors; ++k)
            m_CursorPositions[k] += offset;
    }

    // [SECTION] Generate
    bool TextMeshGeneratorState::Generate(int& errorWord)
    {
        if (m_Limit < 0)
            return m_AllFit;
        // ApplyFormatChanges takes i by reference and moves it past tags and quads, so one pass
        // may cover several positions.
        for (int i = 0; i <= m_Limit; ++i)
        {
            m_Index = i;
            if (!ApplyFormatChanges(i))
                return false;
            if (i > m_Limit)
                break;
            m_Index = i;
            // FinishLine takes the largest of these sizes as the line's. The line break and the
            // end of the text have one too, which gives an empty line its height.
            m_CharacterSizes[i] = (float)Top().size;
            // The end of the text acts as a line break, so the last line is aligned and finished
            // like the others.
            const int c = i == m_Limit ? '\n' : (int)m_Text[i];
            // The cursor sits at the top of the character, one ascent above the baseline. The pen
            // is still on the previous line's baseline here; FinishLine moves the cursors down
            // with the rest of the line.
            if (!m_FitOnly)
                m_CursorPositions[i] = Vector2f(m_Pen.x, m_Pen.y - SnappedAscent(CurrentSize()));
            bool ok = true;
            switch (c)
            {
                case '\t': ok = PlaceTab(i); break;
                case ' ': PlaceSpace(i, errorWord); break;
                case '\n': ok = BreakLine(i); break;
                default: ok = PlaceGlyph(c, i, errorWord); break;
            }
            if (!ok)
                return false;
        }
        return m_AllFit;
    }

    // Applies every change that starts at or before i and hides the characters the change covers.
    // For a tag of three characters at position 0, positions 0 to 2 are hidden and i comes back as
    // 3. Returns false only when a quad no longer fits.
    bool TextMeshGeneratorState::ApplyFormatChanges(int& i)
    {
        // A loop rather than a single test, because a tag may follow directly on the one just
        // skipped.
        while (m_FormatCursor < (int)m_FormatChanges.size() && m_FormatChanges[m_FormatCursor].start <= i)
        {
            const FormatChange& change = m_FormatChanges[m_FormatCursor++];
            ApplyFormatChange(m_FormatStack, change);
            // A quad owns a position of its own: never the end of the text.
            if ((change.flags & FormatChange::kQuad) != 0 && (change.flags & FormatChange::kClosing) == 0 && i < m_Limit)
            {
                m_Index = i;
                if (!PlaceQuad(i, change))
                    return false;
                // The quad takes the first position of its tag; the loop below hides the others.
                ++i;
            }
            while (i < change.start + change.length && i < m_Limit)
            {
                HideCharacter(i);
                ++i;
            }
        }
        return true;
    }

    // Places an inline image as high as the current text size, standing on the baseline, with its
    // width taken from the proportions of the quad rectangle. For the rest it behaves like a
    // glyph: it starts a word after spaces and can wrap.
    bool TextMeshGeneratorState::PlaceQuad(int i, const FormatChange& change)
    {
        float s = (float)Top().size;
        if (m_PixelSnapping)
            s = Snap(s);
        // Size 0 would make the image vanish, so the font's own size steps in, or its ascent when
        // that is 0 too.
        if (s == 0.0f)
            s = m_Font.m_Owner->m_FontSize != 0 ? (float)m_Font.m_Owner->m_FontSize : m_Font.m_Ascent;
        const Rectf& q = change.quad;
        // A quad of no height would put NaN or infinite positions into the mesh.
        const float w = q.height != 0.0f ? Snap(s * q.width / q.height) : 0.0f;
        const float x = m_Pen.x, y = m_Pen.y;
        if (!m_FitOnly)
        {
            UIVertex* v = &m_Vertices[4 * (size_t)i];
            const Vector3f positions[4] = {Vector3f(x, y - s, 0), Vector3f(x + w, y - s, 0), Vector3f(x + w, y, 0), Vector3f(x, y, 0)};
            // Texture v runs upwards while the layout's y runs downwards, so the two upper corners
            // take the larger v.
            const Vector2f uvs[4] = {Vector2f(q.x, q.y + q.height), Vector2f(q.x + q.width, q.y + q.height),
                                     Vector2f(q.x + q.width, q.y), Vector2f(q.x, q.y)};
            for (int k = 0; k < 4; ++k)
            {
                v[k].position = positions[k];
                v[k].uv0 = uvs[k];
                v[k].color = Top().color;
            }
            m_WritePos = std::max(m_WritePos, 4 * (size_t)i + 4);
            AddQuadTriangles(i, Top().material);
        }
        m_CursorPositions[i] = Vector2f(x, y);
        m_CharacterWidths[i] = w;
        m_CharacterSizes[i] = s;
        if (m_PendingSpaces != 0)
        {
            m_PendingSpaces = 0;
            m_WordStart = i;
            m_WordStartX = m_Pen.x;
        }
        if (m_MaxWidth > 0.0f && x + w > m_MaxWidth && !WrapLine(i))
            return false;
        m_Pen.x += w;
        m_LineWidth += w;
        m_WordWidth += w;
        // Keeps the next glyph from being kerned against the glyph that stood before the image.
        m_PreviousChar = 0;
        return true;
    }

    // The position stays in all lists with width 0, so cursor indices keep matching the raw text.
    // Size 0 keeps a hidden tag from raising the line's height.
    void TextMeshGeneratorState::HideCharacter(int i)
    {
        SetFlatQuad(i, m_Pen.x, m_Pen.x);
        m_CursorPositions[i] = Vector2f(m_Pen.x, m_Pen.y);
        m_CharacterWidths[i] = 0.0f;
        m_CharacterSizes[i] = 0.0f;
    }

    // Takes the record the glyph request left for this position, which spares a search of the
    // font's table. The search remains for positions without a matching record.
    const TextRendering::CharacterInfo* TextMeshGeneratorState::FindRecord(int i, int c, int size, int style) const
    {
        if (m_RecordsFound)
            return m_Records[i];
        const int index = m_Font.GetCharacterIndex(c);
        const TextRendering::CharacterInfo* record = i < (int)m_Records.size() ? m_Records[i] : nullptr;
        // The request's key is checked: a record of another key is looked up instead.
        if (record != nullptr && record->index == index && record->size == m_Font.EffectiveSize(size) &&
            record->style == style && record->scale == m_PixelsPerUnit)
            return record;
        return m_Font.FindCharacter(index, size, style, m_PixelsPerUnit);
    }

    // The order matters: kerning moves the pen before the quad is written, the quad is written
    // before the wrap test because WrapLine shifts it along with its word, and the advance is
    // added last, when the pen is on the right line.
    bool TextMeshGeneratorState::PlaceGlyph(int c, int i, int& errorWord)
    {
        const FormatStackEntry& top = Top();
        // One record serves the quad and the advance.
        int size = top.size, style = (int)top.style;
        // Works on copies, as it may change size and style; the format stack keeps what was asked
        // for.
        m_Font.NormalizeRequest(size, style, errorWord);
        const TextRendering::CharacterInfo* info = FindRecord(i, c, size, style);
        Rectf vert = info != nullptr ? info->vert : Rectf(0, 0, 0, 0);
        Rectf uv = info != nullptr ? info->uv : Rectf(0, 0, 0, 0);
        const bool flipped = info != nullptr && info->flipped;
        // The advance is snapped before it is added up, so the pen stays on the pixel grid along
        // the whole line.
        const float a = Snap(info != nullptr ? info->advance * m_Font.m_Tracking : 0.0f);
        m_CharacterWidths[i] = a;
        // A glyph without an image, such as a blank, still gets a quad as wide as its advance.
        if (vert.width == 0.0f)
        {
            vert.width = a;
            vert.height = 0.0f;
        }
        const int fontSize = m_Font.m_Owner->m_FontSize;
        if (!m_Font.m_KerningValues.empty() && m_PreviousChar != -1)
        {
            float k = m_Font.GetKerning((uint16_t)m_PreviousChar, (uint16_t)c);
            // Kerning is given at the font's own size: -1 at font size 20 becomes -2 for text of
            // size 40.
            if (m_PixelSize != 0 && top.size != 0 && fontSize != 0)
                k = k * (float)top.size / (float)fontSize;
            k = Snap(k);
            m_Pen.x += k;
            m_LineWidth += k;
            m_WordWidth += k;
        }

        if (!m_FitOnly)
            WriteGlyphQuad(i, top, vert, uv, flipped);

        // The first glyph after spaces or tabs begins a new word. Its start is noted after
        // kerning, so that on a wrap the word lands exactly at x = 0.
        if (m_PendingSpaces != 0)
        {
            m_PendingSpaces = 0;
            m_WordStart = i;
            m_WordStartX = m_Pen.x;
        }
        // A width limit of 0 or less turns wrapping off. The test uses the right edge the glyph
        // would have, before the pen moves.
        if (m_MaxWidth > 0.0f && m_Pen.x + a > m_MaxWidth && !WrapLine(i))
            return false;
        m_Pen.x += a;
        m_LineWidth += a;
        m_WordWidth += a;
        m_PreviousChar = c;
        return true;
    }

    void TextMeshGeneratorState::WriteGlyphQuad(int i, const FormatStackEntry& top, const Rectf& vert, Rectf uv,
                                                bool flipped)
    {
        const float u = m_PixelsPerUnit;
        float left = Snap(vert.x);
        float right = Snap(vert.x + vert.width);
        // The font's glyph rectangles count y upwards and the layout downwards, hence the sign.
        float topEdge = Snap(-vert.y);
        float bottom = m_PixelSnapping ? floorf(0.5f - (vert.y + vert.height) * u) / u : -(vert.y + vert.height);
        if (m_GrowQuads)
        {
            // Half a pixel outwards on each side, given in layout units.
            const float e = 0.5f / u;
            left -= e;
            right += e;
            topEdge -= e;
            bottom += e;
            if (m_TextureWidth > 0 && m_TextureHeight > 0)
            {
                // A rectangle may run backwards, with a negative width or height; the sign makes
                // it grow outwards all the same. For a texture 256 wide, x moves by 0.5/256 and
                // the width grows by 1/256, the same half texel per side as the quad.
                const float tw = (uv.width < 0.0f ? -1.0f : 1.0f) / (float)m_TextureWidth;
                const float th = (uv.height < 0.0f ? -1.0f : 1.0f) / (float)m_TextureHeight;
                uv.x -= 0.5f * tw;
                uv.width += tw;
                uv.y -= 0.5f * th;
                uv.height += th;
            }
        }

        const float x = m_Pen.x, y = m_Pen.y;
        UIVertex* v = &m_Vertices[4 * (size_t)i];
        // Written field by field: copies of small local arrays stall on store forwarding here.
        v[0].position = Vector3f(x + left, y + topEdge, 0);
        v[1].position = Vector3f(x + right, y + topEdge, 0);
        v[2].position = Vector3f(x + right, y + bottom, 0);
        v[3].position = Vector3f(x + left, y + bottom, 0);
        const Vector2f corner0(uv.x, uv.y + uv.height), corner2(uv.x + uv.width, uv.y);
        // Swapping the first and third corner while the others stay mirrors the image across the
        // diagonal, which undoes the way a flipped glyph lies in the texture.
        v[0].uv0 = flipped ? corner2 : corner0;
        v[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
        v[2].uv0 = flipped ? corner0 : corner2;
        v[3].uv0 = Vector2f(uv.x, uv.y);
        for (int k = 0; k < 4; ++k)
            v[k].color = top.color;
        m_WritePos = std::max(m_WritePos, 4 * (size_t)i + 4);
        AddQuadTriangles(i, top.material);
    }

    // A space has no wrap test and so can't make the layout fail: spaces may run past the width
    // limit, and the next word is the one that wraps.
    void TextMeshGeneratorState::PlaceSpace(int i, int& errorWord)
    {
        const FormatStackEntry& top = Top();
        int size = top.size, style = (int)top.style;
        m_Font.NormalizeRequest(size, style, errorWord);
        const TextRendering::CharacterInfo* info = FindRecord(i, ' ', size, style);
        const float a = Snap(info != nullptr ? info->advance * m_Font.m_Tracking : 0.0f);
        SetFlatQuad(i, m_Pen.x, m_Pen.x + a);
        m_CharacterWidths[i] = a;
        // Only the first space of a run marks the word's end, so that AlignLine leaves out all
        // trailing spaces when it measures the line.
        if (m_PendingSpaces++ == 0)
            m_LastWordEnd = i - 1;
        m_LineWidth += a;
        m_WordWidth = 0.0f;
        m_Pen.x += a;
    }

    bool TextMeshGeneratorState::PlaceTab(int i)
    {
        if (m_PendingSpaces++ == 0)
            m_LastWordEnd = i;
        // Goes to the next tab stop strictly beyond the pen: with stops every 20, a pen at 13 goes
        // to 20, and a pen at exactly 20 goes to 40.
        const float n = floorf(m_Pen.x / m_TabWidth) + 1.0f;
        const float x = Snap(n * m_TabWidth);
        m_CharacterWidths[i] = x - m_Pen.x;
        m_Pen.x = x;
        m_LineWidth = x;
        SetFlatQuad(i, x, x);
        m_WordWidth = 0.0f;
        if (m_MaxWidth > 0.0f && n * m_TabWidth > m_MaxWidth)
            return WrapLine(i);
        return true;
    }

    // Alignment comes first, as it measures the line by the positions laid out so far. The line
    // break itself is shifted with the line but not measured, hence i - 1 and i.
    bool TextMeshGeneratorState::BreakLine(int i)
    {
        SetFlatQuad(i, m_Pen.x, m_Pen.x);
        m_CharacterWidths[i] = 0.0f;
        AlignLine(m_LineStart, i - 1, i);
        m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
        float height;
        // The range includes the line break, whose size gives an empty line its height. The pen's
        // y is advanced in there; only x is reset below.
        if (!FinishLine(m_LineStart, i + 1, height))
            return false;
        m_Pen.x = 0.0f;
        m_LineWidth = 0.0f;
        m_PendingSpaces = 0;
        m_LastWordEnd = m_WordStart = m_LineStart = i + 1;
        return true;
    }

    // Ends the line before the current word and carries that word, up to and including position i,
    // to the next line. In "hello world" with the limit crossed at position 8, positions 0 to 5
    // stay and 6 to 8 move. Returns false when the finished line is too low for the height limit.
    bool TextMeshGeneratorState::WrapLine(int i)
    {
        if (m_WordStart == m_LineStart)
        {
            // A single word on the line: it breaks before this character.
            m_WordStart = i;
            m_WordWidth = 0.0f;
            m_WordStartX = m_Pen.x;
            m_LastWordEnd = i - 1;
            // Breaking inside a word counts as not fitting, so best fit prefers a smaller size
            // that keeps words whole.
            m_AllFit = false;
        }
        // Measures up to the last word's end but shifts the spaces after it too.
        AlignLine(m_LineStart, m_LastWordEnd, m_WordStart - 1);
        m_MaxLineWidth = std::max(m_MaxLineWidth, m_WordStartX);
        float height;
        if (!FinishLine(m_LineStart, m_WordStart, height))
            return false;
        // FinishLine moved only the finished line and the pen. The carried characters were written
        // on the old baseline, so they go down by the same height and left to x = 0.
        OffsetCharacters(Vector2f(-m_WordStartX, height), m_WordStart, i - m_WordStart + 1);
        m_Pen.x -= m_WordStartX;
        // The word's width doesn't yet include position i; the caller adds that advance after the
        // wrap.
        m_LineWidth = m_WordWidth;
        m_LineStart = m_WordStart;
        m_WordStartX = 0.0f;
        m_LastWordEnd = m_WordStart;
        return true;
    }

    // Shifts a line so that its left edge, centre or right edge lies at x = 0, for alignments 0, 1
    // and 2. A centred line from 0 to 50 moves by -25. GetTextBounds and GetAlignmentOffset count
    // on this origin.
    void TextMeshGeneratorState::AlignLine(int start, int last, int end)
    {
        if (m_FitOnly || last < start)
            return;
        // By geometry, the edges are those of the glyph quads, so side bearings don't count;
        // otherwise they are the cursor and the advance.
        const float leftEdge = m_AlignByGeometry ? m_Vertices[4 * (size_t)start].position.x : m_CursorPositions[start].x;
        const float rightEdge = m_AlignByGeometry ? m_Vertices[4 * (size_t)last + 1].position.x
                                                  : m_CursorPositions[last].x + m_CharacterWidths[last];
        float dx;
        switch (m_HorizontalAlignment)
        {
            case 0: dx = -Snap(leftEdge); break;
            case 1: dx = -Snap((leftEdge + rightEdge) * 0.5f); break;
            case 2: dx = -Snap(rightEdge); break;
            default: return;
        }
        OffsetCharacters(Vector2f(dx, 0.0f), start, end - start + 1);
    }

    // Moves the positions from start up to, but not including, end to their baseline, then records
    // the line. The height is only known now, because the largest size may come late in the line.
    // It is handed back so that WrapLine can move the carried word too.
    bool TextMeshGeneratorState::FinishLine(int start, int end, float& height)
    {
        float largest = 0.0f;
        for (int k = start; k < end && k < (int)m_CharacterSizes.size(); ++k)
            largest = std::max(largest, m_CharacterSizes[k]);
        const LineMetrics metrics = GetLineMetrics(SaturateToInt(largest));
        const float A = metrics.ascent, D = metrics.descent, lineSpacing = metrics.spacing, leading = metrics.leading;
        // The first baseline lies one ascent below the top. Later ones add the leading and the
        // previous line's descent, which is negative: ascent 18, descent -4 and leading 2 at line
        // spacing 1 give 2 + 18 + 4 = 24.
        height = m_Lines.empty() ? A : Snap(m_LineSpacing * (leading + A - m_PreviousDescent));

        OffsetCharacters(Vector2f(0.0f, height), start, end - start);
        m_Pen.y += height;

        // Tests the line's lower edge, not its baseline. When content out of bounds is wanted, the
        // line is kept and only the answer turns false.
        if (m_Pen.y - D > m_MaxHeight)
        {
            m_AllFit = false;
            if (!m_GenerateOutOfBounds)
            {
                if (!m_FitOnly)
                    m_WritePos -= 4 * (size_t)(m_Index - start);
                // The line that doesn't fit is dropped from all three lists together, so they keep
                // one length and end with the line before. Returning false then stops the walk.
                m_CursorPositions.resize_without_fill(start);
                m_CharacterWidths.resize_without_fill(start);
                m_CharacterSizes.resize_without_fill(start);
                return false;
            }
        }

        if (m_AlignByGeometry)
        {
            // A fit-only layout wrote no vertices to bound.
            const size_t last = m_FitOnly ? 0 : std::min(4 * (size_t)end, m_WritePos);
            // Vertices are already at their final height here, as the line was shifted above.
            for (size_t k = 4 * (size_t)start; k < last; ++k)
            {
                m_MinY = std::min(m_MinY, m_Vertices[k].position.y);
                m_MaxY = std::max(m_MaxY, m_Vertices[k].position.y);
            }
        }
        else
        {
            float topY = m_Pen.y - A;
            if (m_Font.m_UseLegacyBoundsCalculation)
                topY -= leading;
            m_MinY = std::min(m_MinY, topY);
            m_MaxY = std::max(m_MaxY, m_Pen.y - D);
        }
        // Stored only now: the height above needed the descent of the line before.
        m_PreviousDescent = D;
        UILineInfo line;
        line.startCharIndex = start;
        line.height = SaturateToInt(lineSpacing);
        line.topY = m_Pen.y - A;
        line.leading = leading;
        m_Lines.push_back(line);
        return true;
    }

    // The leading is what the line spacing has left over beyond ascent and descent: spacing 24,
    // ascent 18 and descent -4 leave 2. The parts are snapped before they are combined, so the
    // baselines stay on the pixel grid.
    TextMeshGeneratorState::LineMetrics TextMeshGeneratorState::GetLineMetrics(int size) const
    {
        LineMetrics m;
        m.ascent = Snap(ScaledMetric(m_Font.m_Ascent, size));
        m.descent = Snap(ScaledMetric(m_Font.m_Descent, size));
        m.spacing = ScaledMetric(m_Font.m_Owner->m_LineSpacing, size);
        m.leading = Snap(m.spacing) - (m.ascent - m.descent);
        return m;
    }

    // [SECTION] GenerateFit: Prepare and a fit-only Generate for a text of one format, the
    // state's steps kept in locals. The same arithmetic in the same order, so the same answer.
    bool TextMeshGeneratorState::GenerateFit(TextFitGlyphs& glyphs)
    {
        // Needs a Build that returned true for this same text. It takes the place of both Prepare
        // and Generate, and writes no vertices, cursors or lines.
        const int count = glyphs.GetCount();
        const char16_t* codes = glyphs.GetCodes();
        const TextRendering::CharacterInfo** records = glyphs.GetRecords();
        int size = m_PixelSize, style = m_FontStyle, flags = 0;
        m_Font.NormalizeRequest(size, style, flags);
        if (m_Font.IsDynamic())
        {
            if (!m_Font.FindCachedCharacters(codes, count, m_PixelSize, m_FontStyle, m_PixelsPerUnit, records))
            {
                // Glyphs to add (the table may move): requested as Prepare does, then found again.
                RequestGlyphs(nullptr);
                // Records kept from an earlier size point into the table that may just have moved,
                // so they must not reach the final layout.
                glyphs.ForgetRecords();
                m_Font.FindCharacters(codes, count, size, style, m_PixelsPerUnit, records);
            }
        }
        else
            m_Font.FindCharacters(codes, count, size, style, m_PixelsPerUnit, records);
        float* advances = glyphs.GetAdvances();
        // Each distinct advance is scaled and snapped once per trial, which leaves the loop over
        // the text with an array lookup per character.
        for (int k = 0; k < count; ++k)
            advances[k] = Snap(records[k] != nullptr ? records[k]->advance * m_Font.m_Tracking : 0.0f);
        // Prepare's tab width from the space's unsnapped advance.
        const TextRendering::CharacterInfo* space = records[TextFitGlyphs::kSpaceSlot];
        float spaceAdvance = space != nullptr ? space->advance * m_Font.m_Tracking : 0.0f;
        if (spaceAdvance == 0.0f)
            spaceAdvance = 4.0f;
        const float tabWidth = (float)SaturateToInt((float)m_TabSize * spaceAdvance);
        m_TabWidth = tabWidth;
        m_Limit = ComputeLimit();
        if (m_Limit < 0)
            return true;  // no room for the end position: Generate lays out nothing either

        // A line's largest size is the text's. (An empty line, at size 0, is finished only when
        // a word breaks inside, and then the text fits no more whatever the height.)
        const LineMetrics metrics = GetLineMetrics(SaturateToInt(std::max(0.0f, (float)m_PixelSize)));
        const float maxWidth = m_MaxWidth, maxHeight = m_MaxHeight, lineSpacing = m_LineSpacing;
        const bool wraps = maxWidth > 0.0f;
        float penX = 0.0f, penY = 0.0f, wordStartX = 0.0f, previousDescent = 0.0f;
        int wordStart = 0, lineStart = 0, pendingSpaces = 0, lines = 0;
        bool allFit = true;
        // FinishLine reduced to the height test. It returns false only when the layout must stop;
        // a text too tall with out-of-bounds content allowed carries on with allFit false.
        auto finishLine = [&]() {
            const LineMetrics& m = metrics;  // every line's
            penY += lines == 0 ? m.ascent : Snap(lineSpacing * (m.leading + m.ascent - previousDescent));
            if (penY - m.descent > maxHeight)
            {
                allFit = false;
                if (!m_GenerateOutOfBounds)
                    return false;
            }
            previousDescent = m.descent;
            ++lines;
            return true;
        };
        // WrapLine without the shifting: only the pen, the word start and the line start matter
        // for whether the rest fits.
        auto wrapLine = [&](int i) {
            if (wordStart == lineStart)
            {
                wordStart = i;
                wordStartX = penX;
                allFit = false;
            }
            if (!finishLine())
                return false;
            penX -= wordStartX;
            lineStart = wordStart;
            wordStartX = 0.0f;
            return true;
        };

        const uint16_t* slots = glyphs.GetSlots();
        const int limit = m_Limit;
        // Positions before the limit by slot; the end of the text breaks the last line.
        for (int i = 0; i < limit; ++i)
        {
            const uint16_t slot = slots[i];
            // Glyphs come first as the most common case, and one comparison tells them from the
            // three special slots.
            if (slot > TextFitGlyphs::kLineBreakSlot)
            {
                const float a = advances[slot];
                if (pendingSpaces != 0)
                {
                    pendingSpaces = 0;
                    wordStart = i;
                    wordStartX = penX;
                }
                // The tests short-circuit, so wrapLine runs only when the glyph crosses the limit.
                if (wraps && penX + a > maxWidth && !wrapLine(i))
                    return false;
                penX += a;
            }
            else if (slot == TextFitGlyphs::kSpaceSlot)
            {
                ++pendingSpaces;
                penX += advances[slot];
            }
            else if (slot == TextFitGlyphs::kTabSlot)
            {
                ++pendingSpaces;
                const float n = floorf(penX / tabWidth) + 1.0f;
                penX = Snap(n * tabWidth);
                if (wraps && n * tabWidth > maxWidth && !wrapLine(i))
                    return false;
            }
            else
            {
                if (!finishLine())
                    return false;
                penX = 0.0f;
                pendingSpaces = 0;
                wordStart = lineStart = i + 1;
            }
        }
        // The end of the text closes the last line, as the added line break does in Generate. An
        // empty text therefore still needs the height of one line.
        if (!finishLine())
            return false;
        return allFit;
    }

    // The rectangle follows the origin chosen by AlignLine: it starts at 0 for left, straddles 0
    // for centred and ends at 0 for right. A centred width of 51 on a grid of one unit starts at
    // -26.
    Rectf TextMeshGeneratorState::GetTextBounds() const
    {
        const float y = Snap(m_MinY);
        const float height = Snap(m_MaxY - m_MinY);
        switch (m_HorizontalAlignment)
        {
            case 0: return Rectf(0.0f, y, m_MaxLineWidth, height);
            case 1: return Rectf(-Snap(m_MaxLineWidth * 0.5f), y, Snap(m_MaxLineWidth), height);
            case 2:
            {
                const float width = fabsf(Snap(m_MaxLineWidth));
                return Rectf(-width, y, width, height);
            }
            default: return Rectf(0.0f, y, 0.0f, height);
        }
    }

    // Gives the shift from layout coordinates to the box around its pivot, with y still downwards.
    // For extents of 100 by 50, bounds of height 20 at y 0, anchor 4 and pivot (0.5, 0.5): x is 50
    // - 50 = 0 and y is 15 - 25 = -10, so the text runs from -10 to 10 around the pivot.
    Vector2f TextMeshGeneratorState::GetAlignmentOffset(const Vector2f& extents, const Rectf& bounds, int anchor,
                                                        const Vector2f& pivot, bool snap)
    {
        const float w = extents.x, h = extents.y;
        float x = 0.0f, y = 0.0f;
        if (anchor >= 0 && anchor <= 8)
        {
            // The anchors count through a grid of three columns, row by row from the top: 5 is
            // column 2 of row 1, the middle of the right edge.
            const int column = anchor % 3, row = anchor / 3;
            x = column == 0 ? 0.0f : column == 1 ? w * 0.5f : w;
            y = row == 0 ? -bounds.y : row == 1 ? (h - bounds.height) * 0.5f - bounds.y : h - (bounds.y + bounds.height);
        }
        x -= pivot.x * w;
        // The pivot counts from the bottom and the layout from the top, hence 1 - pivot.y.
        y -= (1.0f - pivot.y) * h;
        if (snap)
        {
            // A fractional shift would take the snapped glyphs off the pixel grid.
            x = floorf(x + 0.5f);
            y = floorf(y + 0.5f);
        }
        return Vector2f(x, y);
    }

    // Refills the mesh passed in, or creates one and hands it back through the reference. The
    // state itself stays unchanged, and the cursor list is copied because it goes away with the
    // state.
    void TextMeshGeneratorState::FillMesh(Mesh*& mesh, const Rectf& rect, dynamic_array<Vector2f>& cursorPositions) const
    {
        if (mesh != nullptr)
            mesh->Clear(false);
        else
        {
            mesh = NewMesh();
            mesh->SetHideFlags(61);
        }
        // 65532 is four times 16383, the whole quads that 16-bit indices can reach.
        const uint32_t count = (uint32_t)std::min<size_t>(GetWrittenVertexCount(), 65532);
        dynamic_array<Vector3f> positions(kMemTempAlloc);
        dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
        dynamic_array<Vector2f> uvs(kMemTempAlloc);
        positions.resize_without_fill(count);
        colors.resize_without_fill(count);
        uvs.resize_without_fill(count);
        for (uint32_t k = 0; k < count; ++k)
        {
            const UIVertex& v = m_Vertices[m_VertexStart + k];
            positions[k] = v.position;
            colors[k] = v.color;
            uvs[k] = v.uv0;
        }
        mesh->ResizeVertices(count, kMeshChannels);
        mesh->SetVertices(positions.data(), count);
        mesh->SetColors32(colors.data(), count);
        mesh->SetUv(0, &uvs.data()->x, 2, count);
        mesh->SetSubMeshCount((uint32_t)m_MaterialCount, false);
        for (int k = 0; k < m_MaterialCount; ++k)
        {
            // A material without quads keeps its submesh, so that submesh numbers go on matching
            // material indices.
            if (!m_Indices[k].empty())
                mesh->SetIndices(m_Indices[k].data(), (uint32_t)m_Indices[k].size(), (uint32_t)k, kMeshTopologyTriangles,
                                 kSetIndices16Bit | kSetIndicesKeepBounds);
        }
        // The bounds come from the given rectangle, as centre and half size with no depth, not
        // from the vertices.
        mesh->SetBounds(AABB(Vector3f(rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f, 0.0f),
                             Vector3f(rect.width * 0.5f, rect.height * 0.5f, 0.0f)));
        cursorPositions.resize_without_fill(m_CursorPositions.size(), true);
        if (!m_CursorPositions.empty())
            memcpy(cursorPositions.data(), m_CursorPositions.data(), sizeof(Vector2f) * m_CursorPositions.size());
    }

    // [SECTION] Managed generator
    TextGeneratorData* CreateTextGeneratorData()
    {
        return MORVA_NEW(TextGeneratorData, kMemDynamicArray)();
    }

    // Accepts null, and must use the same memory label as the allocation in
    // CreateTextGeneratorData.
    void DisposeTextGeneratorData(TextGeneratorData* peer)
    {
        if (peer != nullptr)
            MORVA_DELETE(peer, kMemDynamicArray);
    }

    // After a failed populate the old lists may still hold data, so the flag decides rather than
    // the size.
    int GetTextGeneratorCharacterCount(const TextGeneratorData& peer)
    {
        return peer.populated ? (int)peer.characters.size() : 0;
    }

    int GetTextGeneratorLineCount(const TextGeneratorData& peer)
    {
        return peer.populated ? (int)peer.lines.size() : 0;
    }

    Rectf GetTextGeneratorRectExtents(const TextGeneratorData& peer)
    {
        return Rectf(0.0f, 0.0f, peer.extents.x, peer.extents.y);
    }

    namespace
    {
        // Replaces the whole contents of out. The elements are copied as raw bytes, so T must be a
        // plain data type.
        template<class T>
        void CopyList(const dynamic_array<T>& from, dynamic_array<T>& out)
        {
            out.resize_without_fill(from.size(), true);
            if (!from.empty())
                memcpy(static_cast<void*>(out.data()), from.data(), sizeof(T) * from.size());
        }
    }

    void CopyTextGeneratorVertices(const TextGeneratorData& peer, dynamic_array<UIVertex>& out) { CopyList(peer.vertices, out); }
    void CopyTextGeneratorCharacters(const TextGeneratorData& peer, dynamic_array<UICharInfo>& out) { CopyList(peer.characters, out); }
    void CopyTextGeneratorLines(const TextGeneratorData& peer, dynamic_array<UILineInfo>& out) { CopyList(peer.lines, out); }

    // Lays the text out for the managed side, after a search for the best size when asked. Returns
    // false only without a font; a text that doesn't fit is still a success, with what could be
    // laid out.
    bool PopulateTextGenerator(TextGeneratorData& peer, const PopulateSettings& s, uint32_t& errorWord)
    {
        errorWord = 0;
        // Cleared first, so that a failed call leaves the character and line counts at 0.
        peer.populated = false;
        if (s.font == nullptr)
        {
            errorWord = kTextErrorNoFont;
            return false;
        }
        TextRendering::FontImpl& font = s.font->GetImpl();
        const int anchor = s.textAnchor;
        // Takes the column of the anchor: 0 left, 1 centre, 2 right. Any value outside 0 to 8
        // counts as left.
        const int alignment = (anchor == 1 || anchor == 4 || anchor == 7) ? 1 : (anchor == 2 || anchor == 5 || anchor == 8) ? 2 : 0;

        // The small margin keeps a line exactly as wide as the box from wrapping through float
        // rounding.
        const float widthLimit = s.extents.x * s.scaleFactor + 0.0001f;
        const float heightLimit = s.extents.y * s.scaleFactor + 0.0001f;
        // An overflowing axis gets a limit no text reaches, which turns off wrapping or the height
        // test.
        const Vector2f limits(s.horizontalOverflow == 1 ? FLT_MAX : widthLimit, s.verticalOverflow == 1 ? FLT_MAX : heightLimit);

        int fontSize = s.fontSize;
        if (fontSize == 0)
            fontSize = font.IsDynamic() ? s.font->m_FontSize : 0;
        // With both axes overflowing there is no box to fit into, so the search is skipped.
        const bool bestFit = s.resizeTextForBestFit && !(s.horizontalOverflow == 1 && s.verticalOverflow == 1);
        // Sizes are scaled, rounded down and capped: 14 at scale 1.5 is 21.
        auto pixels = [&](int v) { return std::min(SaturateToInt(floorf((float)v * s.scaleFactor)), (int)TextRendering::FontImpl::kMaxFontSize); };
        int lo = pixels(s.resizeTextMinSize);
        // A maximum below the minimum is raised to it, so the search range isn't empty.
        int hi = pixels(std::max(s.resizeTextMinSize, s.resizeTextMaxSize));
        int F = pixels(fontSize);
        if (bestFit)
            F = std::max(lo, std::min(F, hi));

        const int length = s.text != nullptr && s.length > 0 ? s.length : 0;
        // At most 16383 characters get vertices; the layout stops before the last of them.
        const size_t vertexCount = 4 * (size_t)std::min(length, kMaxCharacters + 1) + 4;
        // G is the size on trial while F stays the base. Their ratio goes into the settings, so
        // sizes set by tags shrink and grow along with the text.
        int G = F;
        int error = 0;
        TextFitGlyphs fitGlyphs;
        const bool fastTrials = bestFit && lo < hi && fitGlyphs.Build(s.text, length, s.richText, font);
        // A binary search over whole sizes, then one full layout. From 10 to 40 with F = 30: if 30
        // fails, the range is 10 to 29 and 20 is next; if that fits, 25 follows. Once lo reaches
        // hi, the pass falls through to the layout at G. The minimum is used even if it doesn't
        // fit.
        for (;;)
        {
            // Back to full size for each pass, as the state derives its position limit from it.
            peer.vertices.resize(vertexCount, UIVertex::Default());
            TextGenerationSettings settings;
            settings.text = s.text;
            settings.length = length;
            settings.color = s.color;
            settings.fontSize = F;
            settings.extents = limits;
            settings.richText = s.richText;
            settings.fontStyle = s.fontStyle;
            settings.scaleFactor = s.scaleFactor;
            settings.lineSpacing = s.lineSpacing;
            settings.pixelsPerUnit = 1.0f;
            settings.sizeRatio = F != 0 ? (float)G / (float)F : 1.0f;
            settings.horizontalAlignment = alignment;
            settings.tabSize = 4;
            settings.pixelSnapping = true;
            settings.generateOutOfBounds = s.generateOutOfBounds;
            settings.alignByGeometry = s.alignByGeometry;
            TextMeshGeneratorState state(settings, font, peer.vertices);
            if (bestFit && lo < hi)
            {
                // A size trial needs only whether the text fits.
                bool fit;
                if (fastTrials)
                    fit = state.GenerateFit(fitGlyphs);
                else
                {
                    state.Prepare();
                    // Must be set before Generate, or each trial would write vertices and
                    // triangles that nobody reads.
                    state.SetFitOnly(true);
                    error = 0;
                    fit = state.Generate(error);
                }
                if (fit)
                {
                    lo = G;
                    if (fastTrials)
                        fitGlyphs.KeepRecords(G);
                }
                else
                    hi = G - 1;
                // Rounded up on purpose: with 20 and 21 left, rounding down would try 20 again and
                // again. With lo equal to hi it gives that size.
                G = (lo + hi + 1) / 2;
                continue;
            }
            // The size found is often one that was tried, and then its glyph records are reused.
            // Otherwise, as when the minimum was reached without a fitting trial, Prepare requests
            // them.
            state.Prepare(fastTrials && fitGlyphs.HasKeptRecords(G) ? &fitGlyphs : nullptr);
            // Cleared again, so the caller gets the errors of the final layout and not those of
            // the trials.
            error = 0;
            state.Generate(error);

            const Rectf bounds = state.GetTextBounds();
            // With updateBounds, an overflowing axis reports the text's own extent in place of the
            // box; the offset below then aligns against it.
            const Vector2f extents(s.updateBounds && s.horizontalOverflow == 1 ? bounds.width : widthLimit,
                                   s.updateBounds && s.verticalOverflow == 1 ? bounds.height : heightLimit);
            const Vector2f offset = TextMeshGeneratorState::GetAlignmentOffset(extents, bounds, anchor, s.pivot, true);
            const size_t written = state.GetWrittenVertexCount();
            // Cuts the vertices kept in reserve. The written count has to be read from the state
            // first.
            peer.vertices.resize_without_fill(written);
            for (UIVertex& v : peer.vertices)
            {
                v.position.x += offset.x;
                // Shifts first and flips afterwards: y 18 with offset -25 is -7 and becomes 7. The
                // cursors and line tops below take the same two steps in the same order, or they
                // would part from the glyphs.
                v.position.y = -(v.position.y + offset.y);
            }
            const dynamic_array<Vector2f>& cursors = state.GetCursorPositions();
            const dynamic_array<float>& widths = state.GetCharacterWidths();
            peer.characters.resize_without_fill(cursors.size());
            for (size_t k = 0; k < cursors.size(); ++k)
            {
                peer.characters[k].cursorPosition = Vector2f(cursors[k].x + offset.x, -(cursors[k].y + offset.y));
                peer.characters[k].charWidth = widths[k];
            }
            const dynamic_array<UILineInfo>& lines = state.GetLines();
            peer.lines.resize_without_fill(lines.size());
            for (size_t k = 0; k < lines.size(); ++k)
            {
                peer.lines[k] = lines[k];
                peer.lines[k].topY = -(lines[k].topY + offset.y);
            }
            peer.extents = extents;
            break;
        }
        errorWord = (uint32_t)error;
        peer.populated = true;
        return true;
    }
}
