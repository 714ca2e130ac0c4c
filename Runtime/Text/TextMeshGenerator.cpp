/*
 * Turns a string and its layout settings into a mesh, a text rectangle and cursor positions, and
 * caches the result so that equal requests share one generator. Get normalises the settings,
 * hashes them with the text, and searches one bucket chain; on a miss it runs the layout and
 * enters the new generator in both the creation-order list and the buckets, which must stay in
 * step. Each hit stamps the current frame, and GarbageCollect deletes what has gone unstamped too
 * long. The offset and cursor functions place a finished layout in a rectangle without changing
 * it, so one generator serves many rectangles.
 */
#include "Runtime/Text/TextMeshGenerator.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Managers/BuiltinResourceNames.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/XXHash.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGeneratorState.h"

namespace TextRenderingPrivate
{
    namespace
    {
        // In creation order; the buckets chain the same generators in that order too, so the
        // first one a request matches is the one a walk of the list would find.
        dynamic_array<TextMeshGenerator*> s_Generators(kMemFont);
        // Heads of the hash chains. The size is 0 or a power of two, starting at 64 and doubling,
        // which the mask in BucketOf relies on.
        dynamic_array<TextMeshGenerator*> s_Buckets(kMemFont);
        const int kUnusedFramesKept = 5;

        // Without a time manager the frame stays 0, so generators made and used in that state do
        // not age.
        int CurrentFrame()
        {
            TimeManager* time = GetTimeManagerIfExists();
            return time != nullptr ? time->GetFrameCount() : 0;
        }

        TextRendering::Font* TextMeshBuiltinFont()
        {
            BuiltinResourceManager* resources = GetBuiltinResourceManager();
            if (resources == nullptr)
                return nullptr;
            return static_cast<TextRendering::Font*>(resources->GetResource(::TypeOf<TextRendering::Font>(), kBuiltinFontResourceName));
        }

        uint32_t FloatKey(float v)
        {
            uint32_t bits = 0;  // 0 and -0 compare equal; NaN matches nothing, any bits do
            if (v != 0.0f)
                memcpy(&bits, &v, sizeof(bits));
            return bits;
        }

        // Needs a non-empty table: with size 0 the mask would be all ones. Returns a reference so
        // that callers can replace the chain's head.
        TextMeshGenerator*& BucketOf(uint64_t hash)
        {
            return s_Buckets[hash & (s_Buckets.size() - 1)];
        }

        float Round(float v, bool pixelCorrect)
        {
            // Halves go up: 2.5 becomes 3 and -2.5 becomes -2.
            return pixelCorrect ? floorf(v + 0.5f) : v;
        }
    }

    TextMeshGenerator::~TextMeshGenerator()
    {
        // The mesh goes with its generator, so a pointer from GetMesh must not outlive the cache
        // entry.
        if (m_Mesh != nullptr)
            DeleteObjectInternal(m_Mesh);
    }

    TextMeshGenerator* TextMeshGenerator::Get(const char16_t* text, int length, TextRendering::Font* font, int anchor,
                                              int alignment, bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize,
                                              float wrapWidth, float tabSize, float lineSpacing, float scale, int fontStyle)
    {
        if (font == nullptr)
            font = TextMeshBuiltinFont();
        if (font == nullptr)
            return nullptr;
        if (text == nullptr || length < 0)
            length = 0;
        const bool dynamic = font->GetImpl().IsDynamic();
        // Size and style count only for dynamic fonts. For others both keys are 0, so requests
        // that differ only there share one generator.
        const int sizeKey = dynamic ? std::min(fontSize, (int)TextRendering::FontImpl::kMaxFontSize) : 0;
        const int styleKey = dynamic ? fontStyle : 0;
        // Alignment 3 takes the anchor's column: anchor 5 gives 5 % 3 = 2. Resolving it before
        // hashing lets this request share the entry of an explicit alignment 2. With anchor 9 it
        // stays 3.
        if (anchor >= 0 && anchor <= 8 && alignment == 3)
            alignment = anchor % 3;
        const InstanceID fontID = font->GetInstanceID();
        const uint32_t colorWord = color.AsUInt32();

        // Every compared field but the anchor, which 9 leaves open, mixed into the text's seed.
        const uint32_t switches = (uint32_t)richText << 1 | (uint32_t)pixelCorrect;
        // Only values that the comparison below also checks may go in here, in their normalised
        // form; otherwise equal requests could land in different chains and the text would be laid
        // out twice.
        const uint64_t fields =
            ((uint64_t)(uint32_t)fontID << 32 | colorWord) * 0x9E3779B97F4A7C15ull +
            ((uint64_t)FloatKey(wrapWidth) << 32 | FloatKey(tabSize)) * 0xC2B2AE3D27D4EB4Full +
            ((uint64_t)FloatKey(lineSpacing) << 32 | FloatKey(scale)) * 0x165667B19E3779F9ull +
            ((uint64_t)(uint32_t)sizeKey << 32 | (uint32_t)styleKey) * 0x85EBCA77C2B2AE63ull +
            ((uint64_t)(uint32_t)alignment << 32 | switches) * 0x27D4EB2F165667C5ull;
        const uint64_t hash = ComputeXXHash3_64(text, sizeof(char16_t) * (size_t)length, fields);
        for (TextMeshGenerator* g = s_Buckets.empty() ? nullptr : BucketOf(hash); g != nullptr; g = g->m_NextInBucket)
        {
            // The hash rejects most candidates cheaply, and the full comparison keeps a collision
            // from returning the wrong text. Anchor 9 accepts whatever anchor the entry has, and
            // GetRawTextOffset then uses that one.
            if (g->m_Hash != hash || g->m_FontID != fontID || (anchor != 9 && g->m_Anchor != anchor) ||
                g->m_Alignment != alignment || g->m_WrapWidth != wrapWidth || g->m_TabSize != tabSize || g->m_LineSpacing != lineSpacing ||
                (int)g->m_Text.size() != length || g->m_FontSize != sizeKey || g->m_Scale != scale ||
                g->m_FontStyle != styleKey || g->m_RichText != richText || g->m_PixelCorrect != pixelCorrect ||
                g->m_Color.AsUInt32() != colorWord)
                continue;
            if (length != 0 && memcmp(g->m_Text.data(), text, sizeof(char16_t) * length) != 0)
                continue;
            g->m_LastUsedFrame = CurrentFrame();
            return g;
        }

        // Reached only on a miss, so a repeated request served from the cache does not warn again.
        if (!dynamic && (fontSize != 0 || fontStyle != 0))
            WarningString("Font size and style overrides are only supported for dynamic fonts.");
        TextMeshGenerator* g = MORVA_NEW(TextMeshGenerator, kMemFont)();
        g->m_FontID = fontID;
        g->m_Anchor = anchor == 9 ? 0 : anchor;
        g->m_Alignment = alignment;
        g->m_WrapWidth = wrapWidth;
        g->m_TabSize = tabSize;
        g->m_LineSpacing = lineSpacing;
        g->m_RichText = richText;
        g->m_PixelCorrect = pixelCorrect;
        g->m_FontSize = sizeKey;
        g->m_Scale = scale;
        g->m_FontStyle = styleKey;
        g->m_Color = color;
        g->m_Text.resize_without_fill(length, true);
        if (length != 0)
            memcpy(g->m_Text.data(), text, sizeof(char16_t) * length);
        g->Generate(*font);
        g->m_LastUsedFrame = CurrentFrame();
        g->m_Hash = hash;
        // The list comes first: AddToBuckets counts it to decide on growth, and a refill links g
        // from it. m_Hash must be set by then too.
        s_Generators.push_back(g);
        AddToBuckets(g);
        return g;
    }

    void TextMeshGenerator::AddToBuckets(TextMeshGenerator* g)
    {
        // Grows once there are more generators than buckets: the first one makes 64 buckets, the
        // 65th makes 128.
        if (s_Generators.size() > s_Buckets.size())
        {
            // Refilled from the list, back to front, each pushed at its chain's head.
            const size_t count = std::max<size_t>(64, 2 * s_Buckets.size());
            s_Buckets.clear();
            s_Buckets.resize(count, nullptr);
            // Pushing at the head reverses the order, so walking the list backwards leaves each
            // chain in creation order. Old links need no clearing because each is overwritten.
            for (size_t k = s_Generators.size(); k-- > 0;)
            {
                TextMeshGenerator*& head = BucketOf(s_Generators[k]->m_Hash);
                s_Generators[k]->m_NextInBucket = head;
                head = s_Generators[k];
            }
            return;
        }
        // Walks the links rather than the nodes, so an empty chain needs no special case, and
        // appends at the tail to keep creation order.
        TextMeshGenerator** at = &BucketOf(g->m_Hash);
        while (*at != nullptr)
            at = &(*at)->m_NextInBucket;
        g->m_NextInBucket = nullptr;
        *at = g;
    }

    // Requires g to be in the chain of its m_Hash; the walk stops only when it meets g.
    void TextMeshGenerator::RemoveFromBuckets(TextMeshGenerator* g)
    {
        TextMeshGenerator** at = &BucketOf(g->m_Hash);
        while (*at != g)
            at = &(*at)->m_NextInBucket;
        *at = g->m_NextInBucket;
    }

    void TextMeshGenerator::Generate(TextRendering::Font& font)
    {
        const int length = (int)m_Text.size();
        // The layout takes at most 16382 characters and the end.
        dynamic_array<UIVertex> vertices(kMemTempAlloc);
        // Four vertices per character and four for the end: 3 characters take 16, and 20000 are
        // held to 4 * 16383 + 4 = 65536.
        vertices.resize(4 * (size_t)std::min(length, 16383) + 4, UIVertex::Default());
        TextGenerationSettings settings;
        settings.text = m_Text.data();
        settings.length = length;
        settings.color = m_Color;
        settings.fontSize = m_FontSize;
        // The height is FLT_MAX, so only the wrap width bounds the layout.
        settings.extents = Vector2f(m_WrapWidth, FLT_MAX);
        settings.richText = m_RichText;
        settings.fontStyle = m_FontStyle;
        settings.scaleFactor = 1.0f;
        settings.lineSpacing = m_LineSpacing;
        settings.pixelsPerUnit = m_Scale;
        settings.sizeRatio = 1.0f;
        settings.horizontalAlignment = m_Alignment;
        settings.tabSize = SaturateToInt(m_TabSize);
        settings.pixelSnapping = m_PixelCorrect;
        TextMeshGeneratorState state(settings, font.GetImpl(), vertices);
        state.Prepare();
        int errorWord = 0;
        state.Generate(errorWord);
        // The rectangle is read after the layout has run and before FillMesh, which takes it as an
        // argument.
        m_TextRect = state.GetTextBounds();
        state.FillMesh(m_Mesh, m_TextRect, m_CursorPositions);
    }

    // Anchors 0 to 8 run by row, then column. The column picks the rectangle's left, middle or
    // right x; the row places the text's height H at its top, middle or bottom. For the rectangle
    // (10, 20, 100, 60) and H = 20, anchor 4 gives (60, (20 + 80 - 20) / 2 = 40) and anchor 8
    // gives (110, 60).
    Vector2f TextMeshGenerator::GetRawTextOffset(const TextMeshGenerator& g, const Rectf& rect)
    {
        const float x = rect.x, y = rect.y, w = rect.width, h = rect.height;
        const float H = g.m_TextRect.height;
        Vector2f o;
        switch (g.m_Anchor)
        {
            case 0: o = Vector2f(x, y); break;
            case 1: o = Vector2f(x + w * 0.5f, y); break;
            case 2: o = Vector2f(x + w, y); break;
            case 3: o = Vector2f(x, (y + (y + h) - H) * 0.5f); break;
            case 4: o = Vector2f(x + w * 0.5f, (y + (y + h) - H) * 0.5f); break;
            case 5: o = Vector2f(x + w, (y + (y + h) - H) * 0.5f); break;
            case 6: o = Vector2f(x, y + h - H); break;
            case 7: o = Vector2f((x + (x + w)) * 0.5f, y + h - H); break;
            case 8: o = Vector2f(x + w, y + h - H); break;
            default: return Vector2f(0, 0);
        }
        return Vector2f(Round(o.x, g.m_PixelCorrect), Round(o.y, g.m_PixelCorrect));
    }

    Vector2f TextMeshGenerator::GetCursorPosition(const TextMeshGenerator& g, const Rectf& rect, int index)
    {
        if (index < 0)
            index = 0;
        else
        {
            index = std::min(index, (int)g.m_Text.size());
            // Keeps the index within the layout's character limit: 16383 gives 4 * 16383 + 4 =
            // 65536, which is over, so it and larger ones become 16382.
            if (4 * (int64_t)index + 4 > 65535)
                index = 16382;
        }
        if (g.m_CursorPositions.empty())
            return GetRawTextOffset(g, rect);
        // There can be fewer cursor positions than characters; later indices then get the last
        // position.
        index = std::min(index, (int)g.m_CursorPositions.size() - 1);
        Vector2f at = g.m_CursorPositions[index];
        at += GetRawTextOffset(g, rect);
        return at;
    }

    // Binary search over the cursors, which run by line and then by x, for the one nearest the
    // point. With cursors at x = 0, 10, 20 on one line, x = 12 starts at index 1: it is not beyond
    // (10 + 20) / 2 = 15 nor before (10 + 0) / 2 = 5, so 1 is returned. x = 17 is beyond 15 and
    // moves on to index 2.
    int TextMeshGenerator::GetCursorIndexAtPosition(const TextMeshGenerator& g, const Rectf& rect, const Vector2f& p)
    {
        const Vector2f o = GetRawTextOffset(g, rect);
        float L = 0.0f;
        if (TextRendering::Font* font = static_cast<TextRendering::Font*>(Object::IDToPointer(g.m_FontID)))
        {
            L = font->m_LineSpacing;
            // Scales the font's line height to the requested size: a spacing of 18 at font size 16
            // becomes 32 * 18 / 16 = 36 for size 32.
            if (g.m_FontSize != 0 && font->m_FontSize != 0)
                L = (float)std::min(g.m_FontSize, (int)TextRendering::FontImpl::kMaxFontSize) * font->m_LineSpacing / (float)font->m_FontSize;
        }
        L = Round(L, g.m_PixelCorrect);
        const dynamic_array<Vector2f>& cursors = g.m_CursorPositions;
        const int n = (int)cursors.size();
        int lo = 0, hi = n - 1;
        const float px = p.x - o.x, py = p.y - o.y;
        while (hi >= 0)
        {
            const int mid = (lo + hi) / 2;
            const float m = cursors[mid].y;
            // The point is below this cursor's line, so the answer comes later in the text.
            if (py - L >= m)
            {
                if (mid >= hi)
                    break;
                lo = mid + 1;
                continue;
            }
            if (py >= m)
            {
                const int next = mid + 1 < n ? mid + 1 : mid;
                // A neighbour on another line counts as very far off, which makes the line's end
                // cursor take points well past it.
                const float nextX = cursors[next].y == m ? cursors[next].x : 10000.0f;
                if (px > (cursors[mid].x + nextX) * 0.5f)
                {
                    if (mid >= hi)
                        break;
                    lo = mid + 1;
                    continue;
                }
                // When lo + hi < 2, mid is 0 and stands in as its own neighbour, which avoids
                // reading index -1.
                const int previous = lo + hi < 2 ? 0 : mid - 1;
                const float previousX = cursors[previous].y == m ? cursors[previous].x : -10000.0f;
                if (!(px < (cursors[mid].x + previousX) * 0.5f))
                    return mid;
            }
            hi = mid - 1;
            if (lo >= mid)
                break;
        }
        // hi is -1 when there are no cursors or the point comes before the first one; both give
        // index 0.
        return std::max(hi, 0);
    }

    // Deletes every generator at once, so pointers handed out by Get become invalid. The next Get
    // starts again from empty tables.
    void TextMeshGenerator::Flush()
    {
        for (TextMeshGenerator* g : s_Generators)
            MORVA_DELETE(g, kMemFont);
        s_Generators.free_memory();
        s_Buckets.free_memory();
    }

    void TextMeshGenerator::GarbageCollect()
    {
        const int frame = CurrentFrame();
        // Runs backwards so that erasing an entry does not shift those still to be visited.
        for (size_t k = s_Generators.size(); k-- > 0;)
        {
            TextMeshGenerator* g = s_Generators[k];
            // A generator last used in frame 10 is kept through frame 15 and deleted in 16.
            if (frame - g->m_LastUsedFrame > kUnusedFramesKept)
            {
                // Unlinking reads g's hash and next link, so it has to come before the delete.
                RemoveFromBuckets(g);
                MORVA_DELETE(g, kMemFont);
                s_Generators.erase(s_Generators.begin() + k);
            }
        }
    }

    size_t TextMeshGenerator::GetCacheSize()
    {
        return s_Generators.size();
    }
}
