#pragma once
// [SECTION] TextMeshGenerator: the process-wide cache of laid-out texts. GUI texts, text
// meshes and GUI styles ask for a generator with the text and every setting that changes the
// result; an identical request reuses it (found through a hash of the request, the oldest
// match first), and generators unused for more than 5 frames are destroyed by GarbageCollect,
// which the text module runs once per frame.
//
//   TextMeshGenerator* g = TextMeshGenerator::Get(text, n, font, anchor, alignment, rich,
//                                                 false, color, 0, 0, 4, 1, 1, 0);
//   Vector2f at = TextMeshGenerator::GetCursorPosition(*g, rect, 3);
//
// Main thread only.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Object.h"

class Mesh;

namespace TextRendering
{
    class Font;
}

namespace TextRenderingPrivate
{
    class TextMeshGenerator
    {
    public:
        // Null font: the built-in "Arial.ttf" (null when there is none: no generator).
        static TextMeshGenerator* Get(const char16_t* text, int length, TextRendering::Font* font, int anchor, int alignment,
                                      bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize, float wrapWidth,
                                      float tabSize, float lineSpacing, float scale, int fontStyle);
        static Vector2f GetRawTextOffset(const TextMeshGenerator& generator, const Rectf& rect);
        static Vector2f GetCursorPosition(const TextMeshGenerator& generator, const Rectf& rect, int cursorIndex);
        static int GetCursorIndexAtPosition(const TextMeshGenerator& generator, const Rectf& rect, const Vector2f& position);
        // Destroys every cached generator.
        static void Flush();
        // Destroys the generators last used more than 5 frames ago.
        static void GarbageCollect();
        static size_t GetCacheSize();

        ~TextMeshGenerator();
        TextMeshGenerator(const TextMeshGenerator&) = delete;
        TextMeshGenerator& operator=(const TextMeshGenerator&) = delete;

        Mesh* GetMesh() const { return m_Mesh; }
        const Rectf& GetTextRect() const { return m_TextRect; }
        const dynamic_array<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
        int GetLastUsedFrame() const { return m_LastUsedFrame; }
        int GetAlignment() const { return m_Alignment; }
        int GetAnchor() const { return m_Anchor; }
        int GetFontSize() const { return m_FontSize; }
        InstanceID GetFontID() const { return m_FontID; }

    private:
        TextMeshGenerator() = default;
        void Generate(TextRendering::Font& font);
        static void AddToBuckets(TextMeshGenerator* g);
        static void RemoveFromBuckets(TextMeshGenerator* g);

        Mesh* m_Mesh = nullptr;
        InstanceID m_FontID = 0;
        Rectf m_TextRect = Rectf(0, 0, 0, 0);
        bool m_PixelCorrect = false;
        int m_Anchor = 0;
        float m_WrapWidth = 0.0f;
        float m_LineSpacing = 1.0f;
        float m_TabSize = 4.0f;
        bool m_RichText = false;
        int m_FontSize = 0;
        float m_Scale = 1.0f;
        int m_FontStyle = 0;
        ColorRGBA32 m_Color = ColorRGBA32(255, 255, 255, 255);
        int m_Alignment = 0;
        dynamic_array<char16_t> m_Text{kMemUTF16String};
        dynamic_array<Vector2f> m_CursorPositions{kMemFont};
        int m_LastUsedFrame = 0;
        uint64_t m_Hash = 0;  // of the request, the anchor left out
        TextMeshGenerator* m_NextInBucket = nullptr;
    };
}
