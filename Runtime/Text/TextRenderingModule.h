#pragma once
// [SECTION] The text rendering module: what other modules (the immediate-mode GUI above all)
// reach of text layout and font measurement, through TextRendering::ITextRendering. The
// module object is current (GetTextRenderingModule) between its start-up and shut-down; callers
// test for null first. Start-up hooks the generator cache and the dynamic font textures into
// the frame (render hook 119), scene loads, the graphics device's resource hooks and the glyph
// cache's rebuild hooks; shut-down clears them.
//
//   if (TextRenderingModule* text = GetTextRenderingModule())
//       generator = text->GetGenerator(...);
//
// Main thread only.

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"

struct GlobalCallbacks;

namespace TextRenderingPrivate
{
    class TextMeshGenerator;
}

namespace TextRendering
{
    class Font;

    // Slot order is the interface's.
    class ITextRendering
    {
    public:
        virtual TextRenderingPrivate::TextMeshGenerator* GetGenerator(const char16_t* text, int length, Font* font, int anchor,
                                                                      int alignment, bool richText, bool pixelCorrect,
                                                                      ColorRGBA32 color, int fontSize, float wrapWidth,
                                                                      float tabSize, float lineSpacing, float scale,
                                                                      int fontStyle) = 0;
        virtual Vector2f GetCursorPosition(TextRenderingPrivate::TextMeshGenerator& generator, const Rectf& rect, int index) = 0;
        virtual int GetCursorIndexAtPosition(TextRenderingPrivate::TextMeshGenerator& generator, const Rectf& rect,
                                             const Vector2f& position) = 0;
        virtual void FlushGeneratorCache() = 0;
        // How many of the n characters fit in width at the font's own size: the index of the
        // first one that does not, n when all do, -1 at a character not cached (advance 0).
        virtual int GetCharacterCountThatFits(Font& font, const char16_t* text, int n, int size, int style, float width) = 0;

    protected:
        ~ITextRendering() = default;
    };
}

class TextRenderingModule final : public TextRendering::ITextRendering
{
public:
    TextRenderingPrivate::TextMeshGenerator* GetGenerator(const char16_t* text, int length, TextRendering::Font* font,
                                                          int anchor, int alignment, bool richText, bool pixelCorrect,
                                                          ColorRGBA32 color, int fontSize, float wrapWidth, float tabSize,
                                                          float lineSpacing, float scale, int fontStyle) override;
    Vector2f GetCursorPosition(TextRenderingPrivate::TextMeshGenerator& generator, const Rectf& rect, int index) override;
    int GetCursorIndexAtPosition(TextRenderingPrivate::TextMeshGenerator& generator, const Rectf& rect,
                                 const Vector2f& position) override;
    void FlushGeneratorCache() override;
    int GetCharacterCountThatFits(TextRendering::Font& font, const char16_t* text, int n, int size, int style,
                                  float width) override;
};

// The module's hooks in the engine's module record (start-up, shut-down and an empty load).
void RegisterTextRenderingModule(GlobalCallbacks& callbacks);
void TextRenderingModuleStart();
void TextRenderingModuleStop();

namespace TextRendering
{
    // Every live TextMesh rebuilds its mesh (after a font texture change).
    void RegenerateAllTextMeshes();
}
