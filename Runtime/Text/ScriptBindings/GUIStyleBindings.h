#pragma once
// Internal calls of MorvaEngine.GUIStyle: a pointer wrapper owning a native GUIStyle. The
// field accessors read and write the native style; drawing and measuring get the style's
// native pointer and a content and act on the current GUI state.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct ColorRGBAf;
struct GUIStyle;
struct Rectf;
struct Vector2f;

namespace GUIStyleBindings
{
    // A native style pointer from the managed side; null raises "GetRef".
    const GUIStyle& StyleOf(void* style);

    // [SECTION] Life cycle and raw access
    void Init(ScriptingObjectPtr self);
    // A copy of other's style; a null other (or one without its style) raises "GetRef" and
    // leaves the receiver without a style.
    void InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other);
    void Cleanup(ScriptingObjectPtr self);
    ScriptingStringPtr get_name(ScriptingObjectPtr self);
    void set_name(ScriptingObjectPtr self, ScriptingStringPtr value);
    // The state (0 normal .. 7 on-focused) or offset (0 border .. 3 overflow) in the style;
    // null for an index outside, and the assignments then change nothing.
    void INTERNAL_CALL_GetStyleStatePtr(ScriptingObjectPtr self, int32_t index, void** result);
    void AssignStyleState(ScriptingObjectPtr self, int32_t index, void* state);
    void INTERNAL_CALL_GetRectOffsetPtr(ScriptingObjectPtr self, int32_t index, void** result);
    void AssignRectOffset(ScriptingObjectPtr self, int32_t index, void* offset);

    // [SECTION] Fields
    int32_t get_imagePosition(ScriptingObjectPtr self);
    void set_imagePosition(ScriptingObjectPtr self, int32_t value);
    int32_t get_alignment(ScriptingObjectPtr self);
    void set_alignment(ScriptingObjectPtr self, int32_t value);
    bool get_wordWrap(ScriptingObjectPtr self);
    void set_wordWrap(ScriptingObjectPtr self, bool value);
    int32_t get_clipping(ScriptingObjectPtr self);
    void set_clipping(ScriptingObjectPtr self, int32_t value);
    void INTERNAL_get_contentOffset(ScriptingObjectPtr self, Vector2f* value);
    void INTERNAL_set_contentOffset(ScriptingObjectPtr self, Vector2f* value);
    void INTERNAL_get_Internal_clipOffset(ScriptingObjectPtr self, Vector2f* value);
    void INTERNAL_set_Internal_clipOffset(ScriptingObjectPtr self, Vector2f* value);
    float get_fixedWidth(ScriptingObjectPtr self);
    void set_fixedWidth(ScriptingObjectPtr self, float value);
    float get_fixedHeight(ScriptingObjectPtr self);
    void set_fixedHeight(ScriptingObjectPtr self, float value);
    bool get_stretchWidth(ScriptingObjectPtr self);
    void set_stretchWidth(ScriptingObjectPtr self, bool value);
    bool get_stretchHeight(ScriptingObjectPtr self);
    void set_stretchHeight(ScriptingObjectPtr self, bool value);
    int32_t get_fontSize(ScriptingObjectPtr self);
    void set_fontSize(ScriptingObjectPtr self, int32_t value);
    int32_t get_fontStyle(ScriptingObjectPtr self);
    void set_fontStyle(ScriptingObjectPtr self, int32_t value);
    bool get_richText(ScriptingObjectPtr self);
    void set_richText(ScriptingObjectPtr self, bool value);
    // The font by instance ID (0 for a null or destroyed one).
    void SetFontInternal(ScriptingObjectPtr self, ScriptingObjectPtr font);
    ScriptingObjectPtr GetFontInternal(ScriptingObjectPtr self);
    ScriptingObjectPtr GetFontInternalDuringLoadingThread(ScriptingObjectPtr self);

    // [SECTION] Drawing and measuring
    struct DrawArguments
    {
        void* style;
        float x, y, width, height;
        int32_t isHover, isActive, on, hasKeyboardFocus;
    };
#pragma pack(push, 4)
    struct DrawWithTextSelectionArguments
    {
        void* style;
        float x, y, width, height;
        int32_t firstPos, lastPos;
        float cursorColor[4];
        float selectionColor[4];
        int32_t isHover, isActive, on, hasKeyboardFocus, drawSelectionAsComposition;
    };
#pragma pack(pop)
    void Internal_Draw(ScriptingObjectPtr content, DrawArguments* arguments);
    void INTERNAL_CALL_Internal_Draw2(void* style, const Rectf* position, ScriptingObjectPtr content, int32_t controlID, bool on);
    void INTERNAL_CALL_Internal_DrawPrefixLabel(void* style, const Rectf* position, ScriptingObjectPtr content, int32_t controlID,
                                                bool on);
    void INTERNAL_CALL_Internal_DrawCursor(void* style, const Rectf* position, ScriptingObjectPtr content, int32_t position2,
                                           const ColorRGBAf* cursorColor);
    void Internal_DrawWithTextSelection(ScriptingObjectPtr content, DrawWithTextSelectionArguments* arguments);
    void INTERNAL_CALL_Internal_GetCursorPixelPosition(void* style, const Rectf* position, ScriptingObjectPtr content,
                                                       int32_t cursorIndex, Vector2f* result);
    int32_t INTERNAL_CALL_Internal_GetCursorStringIndex(void* style, const Rectf* position, ScriptingObjectPtr content,
                                                        const Vector2f* pixelPosition);
    int32_t Internal_GetNumCharactersThatFitWithinWidth(void* style, ScriptingStringPtr text, float width);
    void Internal_CalcSize(void* style, ScriptingObjectPtr content, Vector2f* result);
    void INTERNAL_CALL_Internal_CalcSizeWithConstraints(void* style, ScriptingObjectPtr content, const Vector2f* maxSize,
                                                        Vector2f* result);
    float Internal_CalcHeight(void* style, ScriptingObjectPtr content, float width);
    void Internal_CalcMinMaxWidth(void* style, ScriptingObjectPtr content, float* minWidth, float* maxWidth);
    float Internal_GetLineHeight(void* style);
    // The tooltip (UTF-16) becomes the current state's mouse tooltip.
    void INTERNAL_CALL_SetMouseTooltip(ScriptingObjectPtr self, ScriptingStringPtr tooltip, const Rectf* rect);
    // The last input time of the display being processed.
    float Internal_GetCursorFlashOffset();
    // The GUI's default font (null or a destroyed one: none).
    void SetDefaultFont(ScriptingObjectPtr font);
}
