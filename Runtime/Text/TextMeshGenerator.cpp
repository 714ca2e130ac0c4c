#include "Runtime/Text/TextMeshGenerator.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGeneratorState.h"

namespace TextRenderingPrivate
{
    namespace
    {
        dynamic_array<TextMeshGenerator*> s_Generators(kMemFont);
        const int kUnusedFramesKept = 5;

        int CurrentFrame()
        {
            TimeManager* time = GetTimeManagerIfExists();
            return time != nullptr ? time->GetFrameCount() : 0;
        }

        TextRendering::Font* BuiltinFont()
        {
            BuiltinResourceManager* resources = GetBuiltinResourceManager();
            if (resources == nullptr)
                return nullptr;
            return static_cast<TextRendering::Font*>(resources->GetResource(TypeOf<TextRendering::Font>(), "Arial.ttf"));
        }

        float Round(float v, bool pixelCorrect)
        {
            return pixelCorrect ? floorf(v + 0.5f) : v;
        }
    }

    TextMeshGenerator::~TextMeshGenerator()
    {
        if (m_Mesh != nullptr)
            DeleteObjectInternal(m_Mesh);
    }

    TextMeshGenerator* TextMeshGenerator::Get(const char16_t* text, int length, TextRendering::Font* font, int anchor,
                                              int alignment, bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize,
                                              float wrapWidth, float tabSize, float lineSpacing, float scale, int fontStyle)
    {
        if (font == nullptr)
            font = BuiltinFont();
        if (font == nullptr)
            return nullptr;
        if (text == nullptr || length < 0)
            length = 0;
        const bool dynamic = font->GetImpl().IsDynamic();
        const int sizeKey = dynamic ? std::min(fontSize, (int)TextRendering::FontImpl::kMaxFontSize) : 0;
        const int styleKey = dynamic ? fontStyle : 0;
        if (anchor >= 0 && anchor <= 8 && alignment == 3)
            alignment = anchor % 3;
        const InstanceID fontID = font->GetInstanceID();
        const uint32_t colorWord = color.AsUInt32();

        for (TextMeshGenerator* g : s_Generators)
        {
            if (g->m_FontID != fontID || (anchor != 9 && g->m_Anchor != anchor) || g->m_Alignment != alignment ||
                g->m_WrapWidth != wrapWidth || g->m_TabSize != tabSize || g->m_LineSpacing != lineSpacing ||
                (int)g->m_Text.size() != length || g->m_FontSize != sizeKey || g->m_Scale != scale ||
                g->m_FontStyle != styleKey || g->m_RichText != richText || g->m_PixelCorrect != pixelCorrect ||
                g->m_Color.AsUInt32() != colorWord)
                continue;
            if (length != 0 && memcmp(g->m_Text.data(), text, sizeof(char16_t) * length) != 0)
                continue;
            g->m_LastUsedFrame = CurrentFrame();
            return g;
        }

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
        s_Generators.push_back(g);
        return g;
    }

    void TextMeshGenerator::Generate(TextRendering::Font& font)
    {
        const int length = (int)m_Text.size();
        // The layout takes at most 16382 characters and the end.
        dynamic_array<UIVertex> vertices(kMemTempAlloc);
        vertices.resize(4 * (size_t)std::min(length, 16383) + 4, UIVertex::Default());
        TextGenerationSettings settings;
        settings.text = m_Text.data();
        settings.length = length;
        settings.color = m_Color;
        settings.fontSize = m_FontSize;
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
        m_TextRect = state.GetTextBounds();
        state.FillMesh(m_Mesh, m_TextRect, m_CursorPositions);
    }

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
            if (4 * (int64_t)index + 4 > 65535)
                index = 16382;
        }
        if (g.m_CursorPositions.empty())
            return GetRawTextOffset(g, rect);
        index = std::min(index, (int)g.m_CursorPositions.size() - 1);
        Vector2f at = g.m_CursorPositions[index];
        at += GetRawTextOffset(g, rect);
        return at;
    }

    int TextMeshGenerator::GetCursorIndexAtPosition(const TextMeshGenerator& g, const Rectf& rect, const Vector2f& p)
    {
        const Vector2f o = GetRawTextOffset(g, rect);
        float L = 0.0f;
        if (TextRendering::Font* font = static_cast<TextRendering::Font*>(Object::IDToPointer(g.m_FontID)))
        {
            L = font->m_LineSpacing;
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
                const float nextX = cursors[next].y == m ? cursors[next].x : 10000.0f;
                if (px > (cursors[mid].x + nextX) * 0.5f)
                {
                    if (mid >= hi)
                        break;
                    lo = mid + 1;
                    continue;
                }
                const int previous = lo + hi < 2 ? 0 : mid - 1;
                const float previousX = cursors[previous].y == m ? cursors[previous].x : -10000.0f;
                if (!(px < (cursors[mid].x + previousX) * 0.5f))
                    return mid;
            }
            hi = mid - 1;
            if (lo >= mid)
                break;
        }
        return std::max(hi, 0);
    }

    void TextMeshGenerator::Flush()
    {
        for (TextMeshGenerator* g : s_Generators)
            MORVA_DELETE(g, kMemFont);
        s_Generators.free_memory();
    }

    void TextMeshGenerator::GarbageCollect()
    {
        const int frame = CurrentFrame();
        for (size_t k = s_Generators.size(); k-- > 0;)
        {
            TextMeshGenerator* g = s_Generators[k];
            if (frame - g->m_LastUsedFrame > kUnusedFramesKept)
            {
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
