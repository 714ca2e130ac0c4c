#pragma once
// [SECTION] MorvaEngine.GUIStyle and MorvaEngine.GUIStyleState: thin handles on the native
// style records of the immediate-mode GUI (eight visual states, four offsets, font and text
// settings, fixed and stretch sizes). Nearly every property is an internal call; the managed
// side adds the life cycle, the state and offset objects made once on first read (they point
// into the style's own record, which keeps them alive), the font cache, and the few sums of
// drawing and measuring. A style's Cleanup frees its eight states at once; only a
// free-standing state frees its own record.

#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Text/TextTypes.h"

namespace MorvaEngine
{
    class Font;
    class GUIContent;
    class Texture;

    enum class ImagePosition : int32_t { ImageLeft = 0, ImageAbove = 1, ImageOnly = 2, TextOnly = 3 };
    QUORAX_ENUM(ImagePosition, "MorvaEngine", "ImagePosition")
    enum class TextClipping : int32_t {};   // passed through unchanged
    QUORAX_ENUM(TextClipping, "MorvaEngine", "TextClipping")

    // The argument records of the drawing calls, byte for byte as the native side reads them.
    struct Internal_DrawArguments
    {
        QUORAX_STRUCT(Internal_DrawArguments, "MorvaEngine", "Internal_DrawArguments")
        void* target;
        Rect position;
        int32_t isHover;
        int32_t isActive;
        int32_t on;
        int32_t hasKeyboardFocus;
    };
    static_assert(sizeof(Internal_DrawArguments) == 40);

#pragma pack(push, 4)  // 84 bytes: no tail padding after the last int32
    struct Internal_DrawWithTextSelectionArguments
    {
        QUORAX_STRUCT(Internal_DrawWithTextSelectionArguments, "MorvaEngine", "Internal_DrawWithTextSelectionArguments")
        void* target;
        Rect position;
        int32_t firstPos;
        int32_t lastPos;
        Color cursorColor;
        Color selectionColor;
        int32_t isHover;
        int32_t isActive;
        int32_t on;
        int32_t hasKeyboardFocus;
        int32_t drawSelectionAsComposition;
    };
#pragma pack(pop)
    static_assert(sizeof(Internal_DrawWithTextSelectionArguments) == 84);

    class GUIStyle;

    class GUIStyleState final : public System::Object
    {
        QUORAX_CLASS(GUIStyleState, "MorvaEngine", "GUIStyleState", System::Object)

    public:
        GUIStyleState();  // a free-standing record of its own
        // A state inside sourceStyle's record: no allocation, never freed by the state.
        GUIStyleState(Ref<GUIStyle> sourceStyle, System::IntPtr source);
        static Ref<GUIStyleState> CreateForStyle(Ref<GUIStyle> sourceStyle, System::IntPtr source);
        static Ref<GUIStyleState> CreateFromDeserialization(Ref<GUIStyle> sourceStyle, System::IntPtr source);

        void set_textColor(Color value);
        Ref<Texture> get_background() const { return m_Background; }
        void* GetNativePtr() const { return m_Ptr; }

    protected:
        void Finalize() override;  // frees an own record, then the base finaliser

    private:
        void Init();
        void Cleanup();
        Ref<Texture> GetBackgroundInternal();
        Ref<Texture> GetBackgroundInternalFromDeserialization();

        void* m_Ptr;                    // 16: the 20-byte native state
        Ref<GUIStyle> m_SourceStyle;    // the owning style; null for a free-standing state
        Ref<Texture> m_Background;      // read once at creation
    };

    class GUIStyle final : public System::Object
    {
        QUORAX_CLASS(GUIStyle, "MorvaEngine", "GUIStyle", System::Object)
        QUORAX_CCTOR(GUIStyle)

    public:
        GUIStyle();                               // the native defaults
        explicit GUIStyle(Ref<GUIStyle> other);   // a native copy of other

        // [SECTION] States and offsets (one object each, made on first read)
        Ref<GUIStyleState> get_normal() { return GetState(0); }
        Ref<GUIStyleState> get_hover() { return GetState(1); }
        Ref<GUIStyleState> get_active() { return GetState(2); }
        Ref<GUIStyleState> get_focused() { return GetState(3); }
        Ref<GUIStyleState> get_onNormal() { return GetState(4); }
        Ref<GUIStyleState> get_onHover() { return GetState(5); }
        Ref<GUIStyleState> get_onActive() { return GetState(6); }
        Ref<GUIStyleState> get_onFocused() { return GetState(7); }
        void set_normal(Ref<GUIStyleState> value) { SetState(0, value); }
        void set_hover(Ref<GUIStyleState> value) { SetState(1, value); }
        void set_active(Ref<GUIStyleState> value) { SetState(2, value); }
        void set_focused(Ref<GUIStyleState> value) { SetState(3, value); }
        void set_onNormal(Ref<GUIStyleState> value) { SetState(4, value); }
        void set_onHover(Ref<GUIStyleState> value) { SetState(5, value); }
        void set_onActive(Ref<GUIStyleState> value) { SetState(6, value); }
        void set_onFocused(Ref<GUIStyleState> value) { SetState(7, value); }
        Ref<RectOffset> get_border() { return GetOffset(0); }
        Ref<RectOffset> get_margin() { return GetOffset(1); }
        Ref<RectOffset> get_padding() { return GetOffset(2); }
        Ref<RectOffset> get_overflow() { return GetOffset(3); }
        void set_border(Ref<RectOffset> value) { SetOffset(0, value); }
        void set_margin(Ref<RectOffset> value) { SetOffset(1, value); }
        void set_padding(Ref<RectOffset> value) { SetOffset(2, value); }
        void set_overflow(Ref<RectOffset> value) { SetOffset(3, value); }

        // [SECTION] Settings (internal calls)
        Ref<System::String> get_name();
        void set_name(Ref<System::String> value);
        ImagePosition get_imagePosition();
        void set_imagePosition(ImagePosition value);
        TextAnchor get_alignment();
        void set_alignment(TextAnchor value);
        bool get_wordWrap();
        void set_wordWrap(bool value);
        TextClipping get_clipping();
        void set_clipping(TextClipping value);
        Vector2 get_contentOffset();
        void set_contentOffset(Vector2 value);
        Vector2 get_Internal_clipOffset();
        void set_Internal_clipOffset(Vector2 value);
        float get_fixedWidth();
        void set_fixedWidth(float value);
        float get_fixedHeight();
        void set_fixedHeight(float value);
        bool get_stretchWidth();
        void set_stretchWidth(bool value);
        bool get_stretchHeight();
        void set_stretchHeight(bool value);
        int32_t get_fontSize();
        void set_fontSize(int32_t value);
        FontStyle get_fontStyle();
        void set_fontStyle(FontStyle value);
        bool get_richText();
        void set_richText(bool value);
        Ref<Font> get_font();  // the native font, not the cache
        void set_font(Ref<Font> value);
        // The native line height rounded half to even.
        float get_lineHeight();
        static void SetDefaultFont(Ref<Font> font);

        // [SECTION] Drawing
        void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
        void Draw(Rect position, Ref<System::String> text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
        void Draw(Rect position, Ref<Texture> image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
        void Draw(Rect position, Ref<GUIContent> content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
        void Draw(Rect position, Ref<GUIContent> content, int32_t controlID);
        // A null content logs an error and draws nothing.
        void Draw(Rect position, Ref<GUIContent> content, int32_t controlID, bool on);
        // Repaint only; blinks with the skin's flash period (always on for period 0).
        void DrawCursor(Rect position, Ref<GUIContent> content, int32_t controlID, int32_t characterIndex);
        void DrawWithTextSelection(Rect position, Ref<GUIContent> content, int32_t controlID, int32_t firstSelectedCharacter,
                                   int32_t lastSelectedCharacter);
        void DrawWithTextSelection(Rect position, Ref<GUIContent> content, int32_t controlID, int32_t firstSelectedCharacter,
                                   int32_t lastSelectedCharacter, bool drawSelectionAsComposition);
        void SetMouseTooltip(Ref<System::String> tooltip, Rect screenRect);

        // [SECTION] Measuring
        Vector2 GetCursorPixelPosition(Rect position, Ref<GUIContent> content, int32_t cursorStringIndex);
        int32_t GetCursorStringIndex(Rect position, Ref<GUIContent> content, Vector2 cursorPixelPosition);
        int32_t GetNumCharactersThatFitWithinWidth(Ref<System::String> text, float width);
        Vector2 CalcSize(Ref<GUIContent> content);
        Vector2 CalcSizeWithConstraints(Ref<GUIContent> content, Vector2 constraints);
        // Fixed sizes where set, else the content plus padding rounded up.
        Vector2 CalcScreenSize(Vector2 contentSize);
        float CalcHeight(Ref<GUIContent> content, float width);
        void CalcMinMaxWidth(Ref<GUIContent> content, float* minWidth, float* maxWidth);
        bool get_isHeightDependentOnWidth();

        // [SECTION] Names and defaults
        static Ref<GUIStyle> get_none();
        static void ReleaseNoneStyle();
        // The current skin's style of that name; the skin's error style without a skin.
        static Ref<GUIStyle> op_Implicit(Ref<System::String> name);
        static bool get_showKeyboardFocus() { TypeInit<GUIStyle>(); return s_ShowKeyboardFocus; }
        static void set_showKeyboardFocus(bool value) { TypeInit<GUIStyle>(); s_ShowKeyboardFocus = value; }
        // Called by the engine after loading, possibly on the loading thread (registered under
        // "InternalOnAfterDeserialize" too, the name the serializer looks up after a style field).
        void OnAfterDeserialize();
        Ref<System::String> ToString() override;

        void* GetNativePtr() const { return m_Ptr; }
        // The native pointer, NullReferenceException for a null style (what the controls pass).
        static void* PtrOf(Ref<GUIStyle> style) { return style->m_Ptr; }

        // [SECTION] Static companions of the INTERNAL_CALL_ members
        static void Internal_Draw2(System::IntPtr style, Rect position, Ref<GUIContent> content, int32_t controlID, bool on);
        static void Internal_DrawPrefixLabel(System::IntPtr style, Rect position, Ref<GUIContent> content, int32_t controlID, bool on);
        static void Internal_DrawCursor(System::IntPtr target, Rect position, Ref<GUIContent> content, int32_t pos, Color cursorColor);
        static void Internal_GetCursorPixelPosition(System::IntPtr target, Rect position, Ref<GUIContent> content, int32_t cursorStringIndex,
                                                    Vector2* ret);
        static int32_t Internal_GetCursorStringIndex(System::IntPtr target, Rect position, Ref<GUIContent> content, Vector2 cursorPixelPosition);
        static void Internal_CalcSizeWithConstraints(System::IntPtr target, Ref<GUIContent> content, Vector2 maxSize, Vector2* ret);

    protected:
        void Finalize() override;  // Cleanup, then the base finaliser (also when it raises)

    private:
        void Init();
        void InitCopy(Ref<GUIStyle> other);
        void Cleanup();
        Ref<GUIStyleState> GetState(int32_t index);
        void SetState(int32_t index, Ref<GUIStyleState> value);
        Ref<RectOffset> GetOffset(int32_t index);
        void SetOffset(int32_t index, Ref<RectOffset> value);
        System::IntPtr GetStyleStatePtr(int32_t index);
        System::IntPtr GetRectOffsetPtr(int32_t index);
        Ref<GUIStyleState>& StateSlot(int32_t index);
        Ref<RectOffset>& OffsetSlot(int32_t index);
        void DrawArguments(Ref<GUIContent> content, Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
        Color CursorColor();
        static float Internal_GetLineHeight(System::IntPtr target);
        static float Internal_GetCursorFlashOffset();

        void* m_Ptr;  // 16: the native style
        Ref<GUIStyleState> m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
        Ref<RectOffset> m_Border, m_Margin, m_Padding, m_Overflow;
        Ref<Font> m_FontInternal;

        static inline bool s_ShowKeyboardFocus;
        static inline Ref<GUIStyle> s_None;
    };
}
