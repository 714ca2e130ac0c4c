#pragma once
// [SECTION] Text layout as scripts and the UI system see it: MorvaEngine.TextGenerationSettings
// (96 bytes, the font first, and its field-by-field equality), MorvaEngine.TextGenerator with
// the result records MorvaEngine.UICharInfo and MorvaEngine.UILineInfo, and
// MorvaEngine.TextMesh's text.
//   - The generator is a cache: the same text and settings as the last generation answer the
//     last result without a native layout; the result lists are copied from native memory on
//     their first read after a generation.
//   - A font that is not dynamic takes no size, style or best-fit overrides: they are cleared
//     (with a warning) before the layout.

#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/Text/TextTypes.h"
#include "Managed/Api/UI/Canvas.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine
{
    // Flags of a generation's result.
    enum class TextGenerationError : int32_t { None = 0, CustomSizeOnNonDynamicFont = 1, CustomStyleOnNonDynamicFont = 2, NoFont = 4 };
    QUORAX_ENUM(TextGenerationError, "MorvaEngine", "TextGenerationError")

    struct TextGenerationSettings
    {
        QUORAX_STRUCT(TextGenerationSettings, "MorvaEngine", "TextGenerationSettings")
        Ref<Font> font;
        Color color;
        int32_t fontSize;  // 0: the font's own size
        float lineSpacing;
        bool richText;
        float scaleFactor;
        FontStyle fontStyle;
        TextAnchor textAnchor;
        bool alignByGeometry;
        bool resizeTextForBestFit;
        int32_t resizeTextMinSize;
        int32_t resizeTextMaxSize;
        bool updateBounds;
        VerticalWrapMode verticalOverflow;
        HorizontalWrapMode horizontalOverflow;
        Vector2 generationExtents;
        Vector2 pivot;
        bool generateOutOfBounds;

        // Every field, floats approximately (Mathf.Approximately), the font by the engine
        // object's equality (a destroyed font equals none).
        bool Equals(const TextGenerationSettings& other) const;
    };
    static_assert(sizeof(TextGenerationSettings) == 96 && __builtin_offsetof(TextGenerationSettings, font) == 0 &&
                      __builtin_offsetof(TextGenerationSettings, generateOutOfBounds) == 88,
                  "the settings record is 96 bytes with the font first");

    struct UICharInfo
    {
        QUORAX_STRUCT(UICharInfo, "MorvaEngine", "UICharInfo")
        Vector2 cursorPosition;  // before the character, at the top of its cell
        float charWidth;
    };
    static_assert(sizeof(UICharInfo) == 12, "the engine copies 12-byte character infos");

    struct UILineInfo
    {
        QUORAX_STRUCT(UILineInfo, "MorvaEngine", "UILineInfo")
        int32_t startCharIndex;
        int32_t height;
        float topY;
        float leading;
    };
    static_assert(sizeof(UILineInfo) == 16, "the engine copies 16-byte line infos");

    class TextGenerator final : public System::Object
    {
        QUORAX_CLASS(TextGenerator, "MorvaEngine", "TextGenerator", System::Object, System::IDisposable)

    public:
        template<class T> using ListOf = System::Collections::Generic::List<T>;

        TextGenerator();                         // capacity 50
        explicit TextGenerator(int32_t initialCapacity);
        void Dispose() { Dispose_cpp(); }        // IDisposable

        void Invalidate() { m_HasGenerated = false; }
        void GetCharacters(Ref<ListOf<UICharInfo>> characters) { GetCharactersInternal(characters); }
        void GetLines(Ref<ListOf<UILineInfo>> lines) { GetLinesInternal(lines); }
        void GetVertices(Ref<ListOf<UIVertex>> vertices) { GetVerticesInternal(vertices); }

        float GetPreferredWidth(Ref<System::String> str, TextGenerationSettings settings);
        float GetPreferredHeight(Ref<System::String> str, TextGenerationSettings settings);
        bool PopulateWithErrors(Ref<System::String> str, const TextGenerationSettings& settings, Ref<GameObject> context);
        bool Populate(Ref<System::String> str, const TextGenerationSettings& settings);
        TextGenerationError PopulateWithError(Ref<System::String> str, const TextGenerationSettings& settings);
        TextGenerationError PopulateAlways(Ref<System::String> str, const TextGenerationSettings& settings);

        Ref<ListOf<UIVertex>> get_verts();
        Ref<ListOf<UICharInfo>> get_characters();
        Ref<ListOf<UILineInfo>> get_lines();
        Rect get_rectExtents();
        int32_t get_characterCount();
        int32_t get_characterCountVisible() { return get_characterCount() - 1; }
        int32_t get_lineCount();

        // The settings a layout gets: a live dynamic font takes them as they are; any other
        // loses its size, style and best-fit overrides.
        TextGenerationSettings ValidatedSettings(TextGenerationSettings settings);

        // [SECTION] Internal calls
        void Init();
        void Dispose_cpp();
        bool Populate_Internal(Ref<System::String> str, Ref<Font> font, Color color, int32_t fontSize, float scaleFactor, float lineSpacing,
                               FontStyle style, bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
                               VerticalWrapMode verticalOverFlow, HorizontalWrapMode horizontalOverflow, bool updateBounds, TextAnchor anchor,
                               Vector2 extents, Vector2 pivot, bool generateOutOfBounds, bool alignByGeometry, TextGenerationError& error);
        static bool INTERNAL_CALL_Populate_Internal_cpp(Ref<TextGenerator> self, Ref<System::String> str, Ref<Font> font, Color& color,
                                                        int32_t fontSize, float scaleFactor, float lineSpacing, FontStyle style, bool richText,
                                                        bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
                                                        int32_t verticalOverFlow, int32_t horizontalOverflow, bool updateBounds,
                                                        TextAnchor anchor, float extentsX, float extentsY, float pivotX, float pivotY,
                                                        bool generateOutOfBounds, bool alignByGeometry, uint32_t& error);
        void INTERNAL_get_rectExtents(Rect& value);
        void GetCharactersInternal(Ref<System::Object> characters);
        void GetLinesInternal(Ref<System::Object> lines);
        void GetVerticesInternal(Ref<System::Object> vertices);

    protected:
        void Finalize() override;  // Dispose, then the base finaliser (also when it raises)

    private:
        void* m_Ptr;  // 16: the native generator
        Ref<System::String> m_LastString;
        TextGenerationSettings m_LastSettings;
        bool m_HasGenerated;
        TextGenerationError m_LastValid;
        Ref<ListOf<UIVertex>> m_Verts;
        Ref<ListOf<UICharInfo>> m_Characters;
        Ref<ListOf<UILineInfo>> m_Lines;
        bool m_CachedVerts;
        bool m_CachedCharacters;
        bool m_CachedLines;
    };

    class TextMesh final : public Component
    {
        QUORAX_CLASS(TextMesh, "MorvaEngine", "TextMesh", Component)

    public:
        void set_text(Ref<System::String> value);
    };
}
