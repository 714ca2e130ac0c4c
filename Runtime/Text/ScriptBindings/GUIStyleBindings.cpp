/*
 * Lets scripts create, edit, draw with and measure with a native GUIStyle. The field calls take
 * the managed wrapper and resolve it with GUIStyleOf, so Init or InitCopy must have run and
 * Cleanup must not; the drawing and measuring calls get the raw style pointer and check it with
 * StyleOf. Contents are converted into a shared temporary record that is used up within the same
 * call. Drawing also works on the current GUI state, while measuring depends only on the style and
 * the arguments.
 */
#include "Runtime/Text/ScriptBindings/GUIStyleBindings.h"

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingRaise.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUIManager.h"
#include "Runtime/Text/GUIState.h"
#include "Runtime/Text/GUIStyle.h"
#include "Runtime/Text/ScriptBindings/GUIContentArgument.h"

// The drawing arguments arrive as records passed by address, so both sides must agree on the
// layout. A field added or resized on this side alone stops the build here instead of shifting the
// values read after it.
static_assert(sizeof(GUIStyleBindings::DrawArguments) == 40);
static_assert(sizeof(GUIStyleBindings::DrawWithTextSelectionArguments) == 84);

namespace GUIStyleBindings
{
    namespace
    {
        GUIStyle& GUIStyleOf(ScriptingObjectPtr self) { return *ScriptingPointerWrapperToNative<GUIStyle>(self); }

        // The order of the table is the index scripts use: 0 to 3 are the plain states and 4 to 7
        // their "on" counterparts, so index 1 is m_Hover and 1 + 4 = 5 is m_OnHover. An index
        // outside the table gives null, which callers have to expect.
        GUIStyleState* StateAt(GUIStyle& style, int32_t index)
        {
            GUIStyleState* states[GUIStyle::kStateCount] = {&style.m_Normal,   &style.m_Hover,   &style.m_Active,   &style.m_Focused,
                                                            &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused};
            return index >= 0 && index < GUIStyle::kStateCount ? states[index] : nullptr;
        }

        // Same scheme for the four offsets: index 2 is m_Padding, while -1 and 4 give null.
        RectOffset* OffsetAt(GUIStyle& style, int32_t index)
        {
            RectOffset* offsets[4] = {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow};
            return index >= 0 && index < 4 ? offsets[index] : nullptr;
        }

        // Reads four floats in a row from the address given. Callers pass the address of a
        // record's x, so y, width and height must follow it directly and in that order.
        Rectf RectOf(const float* xywh) { return Rectf(xywh[0], xywh[1], xywh[2], xywh[3]); }
        ColorRGBAf ColorOf(const float* rgba) { return ColorRGBAf(rgba[0], rgba[1], rgba[2], rgba[3]); }
    }

    // Raises the message used for a wrapper without its native object, so a script sees the same
    // error whether it passed a null style pointer here or an unusable source to InitCopy.
    const GUIStyle& StyleOf(void* style)
    {
        if (style == nullptr)
            RaiseNullReferenceException("%s", kPointerWrapperNullMessage);
        return *static_cast<const GUIStyle*>(style);
    }

    // [SECTION] Life cycle and raw access
    void Init(ScriptingObjectPtr self) { SetCachedNativePointer(self, new GUIStyle()); }

    // Makes the new style first and fills it from the source by plain assignment, so the two
    // styles are separate objects and each wrapper deletes its own.
    void InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other)
    {
        GUIStyle* copy = new GUIStyle();
        SetCachedNativePointer(self, copy);
        // A null wrapper and a wrapper whose native pointer is null both end up as a null source
        // and take the same error path.
        GUIStyle* source = other != nullptr ? static_cast<GUIStyle*>(GetCachedNativePointer(other)) : nullptr;
        if (source == nullptr)
        {
            // Undone before the raise: the pointer is cleared so that a later Cleanup of this
            // wrapper finds null and does not delete the copy a second time. The raise must not
            // return, because the assignment below would use the deleted copy and a null source.
            SetCachedNativePointer(self, nullptr);
            delete copy;
            RaiseNullReferenceException("%s", kPointerWrapperNullMessage);
        }
        *copy = *source;
    }

    void Cleanup(ScriptingObjectPtr self)
    {
        if (self == nullptr)
            return;
        delete static_cast<GUIStyle*>(GetCachedNativePointer(self));
        // Clearing the pointer makes a repeated Cleanup harmless, as deleting null does nothing.
        SetCachedNativePointer(self, nullptr);
    }

    ScriptingStringPtr get_name(ScriptingObjectPtr self) { return ScriptingStringNew(GUIStyleOf(self).m_Name.c_str()); }

    void set_name(ScriptingObjectPtr self, ScriptingStringPtr value)
    {
        GUIStyle& style = GUIStyleOf(self);
        ScriptingStringArgument text(value);
        text.CopyTo(style.m_Name);
    }

    // Hands out an address inside the style, not a copy. Writes through it change the style at
    // once, and it is valid only until Cleanup deletes the style. An index out of range stores
    // null in the result.
    void INTERNAL_CALL_GetStyleStatePtr(ScriptingObjectPtr self, int32_t index, void** result) { *result = StateAt(GUIStyleOf(self), index); }

    void AssignStyleState(ScriptingObjectPtr self, int32_t index, void* state)
    {
        GUIStyleState* target = StateAt(GUIStyleOf(self), index);
        // The state is copied by value into the style's own slot, so the slot's address, which a
        // script may already hold, stays the same. A bad index or a null state leaves the style as
        // it was.
        if (target != nullptr && state != nullptr)
            *target = *static_cast<const GUIStyleState*>(state);
    }

    void INTERNAL_CALL_GetRectOffsetPtr(ScriptingObjectPtr self, int32_t index, void** result) { *result = OffsetAt(GUIStyleOf(self), index); }

    // Copies by value like AssignStyleState, with the same silent return for a bad index or a null
    // offset.
    void AssignRectOffset(ScriptingObjectPtr self, int32_t index, void* offset)
    {
        RectOffset* target = OffsetAt(GUIStyleOf(self), index);
        if (target != nullptr && offset != nullptr)
            *target = *static_cast<const RectOffset*>(offset);
    }

    // [SECTION] Fields
    int32_t get_imagePosition(ScriptingObjectPtr self) { return GUIStyleOf(self).m_ImagePosition; }
    // This setter and those below write the value as given straight into the style, so a later
    // draw or measurement with the same style reads the new value.
    void set_imagePosition(ScriptingObjectPtr self, int32_t value) { GUIStyleOf(self).m_ImagePosition = value; }
    int32_t get_alignment(ScriptingObjectPtr self) { return GUIStyleOf(self).m_Alignment; }
    void set_alignment(ScriptingObjectPtr self, int32_t value) { GUIStyleOf(self).m_Alignment = value; }
    bool get_wordWrap(ScriptingObjectPtr self) { return GUIStyleOf(self).m_WordWrap; }
    void set_wordWrap(ScriptingObjectPtr self, bool value) { GUIStyleOf(self).m_WordWrap = value; }
    int32_t get_clipping(ScriptingObjectPtr self) { return GUIStyleOf(self).m_TextClipping; }
    void set_clipping(ScriptingObjectPtr self, int32_t value) { GUIStyleOf(self).m_TextClipping = value; }
    // Vectors cross by address: the getter writes into the caller's memory and the setter reads
    // from it, so neither keeps the pointer.
    void INTERNAL_get_contentOffset(ScriptingObjectPtr self, Vector2f* value) { *value = GUIStyleOf(self).m_ContentOffset; }
    void INTERNAL_set_contentOffset(ScriptingObjectPtr self, Vector2f* value) { GUIStyleOf(self).m_ContentOffset = *value; }
    void INTERNAL_get_Internal_clipOffset(ScriptingObjectPtr self, Vector2f* value) { *value = GUIStyleOf(self).clipOffset; }
    void INTERNAL_set_Internal_clipOffset(ScriptingObjectPtr self, Vector2f* value) { GUIStyleOf(self).clipOffset = *value; }
    float get_fixedWidth(ScriptingObjectPtr self) { return GUIStyleOf(self).m_FixedWidth; }
    void set_fixedWidth(ScriptingObjectPtr self, float value) { GUIStyleOf(self).m_FixedWidth = value; }
    float get_fixedHeight(ScriptingObjectPtr self) { return GUIStyleOf(self).m_FixedHeight; }
    void set_fixedHeight(ScriptingObjectPtr self, float value) { GUIStyleOf(self).m_FixedHeight = value; }
    bool get_stretchWidth(ScriptingObjectPtr self) { return GUIStyleOf(self).m_StretchWidth; }
    void set_stretchWidth(ScriptingObjectPtr self, bool value) { GUIStyleOf(self).m_StretchWidth = value; }
    bool get_stretchHeight(ScriptingObjectPtr self) { return GUIStyleOf(self).m_StretchHeight; }
    void set_stretchHeight(ScriptingObjectPtr self, bool value) { GUIStyleOf(self).m_StretchHeight = value; }
    int32_t get_fontSize(ScriptingObjectPtr self) { return GUIStyleOf(self).m_FontSize; }
    void set_fontSize(ScriptingObjectPtr self, int32_t value) { GUIStyleOf(self).m_FontSize = value; }
    int32_t get_fontStyle(ScriptingObjectPtr self) { return GUIStyleOf(self).m_FontStyle; }
    void set_fontStyle(ScriptingObjectPtr self, int32_t value) { GUIStyleOf(self).m_FontStyle = value; }
    bool get_richText(ScriptingObjectPtr self) { return GUIStyleOf(self).m_RichText; }
    void set_richText(ScriptingObjectPtr self, bool value) { GUIStyleOf(self).m_RichText = value; }

    void SetFontInternal(ScriptingObjectPtr self, ScriptingObjectPtr font)
    {
        GUIStyle& style = GUIStyleOf(self);
        // The style keeps the font's instance ID rather than a pointer, so it does not own the
        // font; GetFontInternal turns the ID back into a wrapper on each call.
        style.m_Font = ScriptingWrapperGetInstanceID(font);
    }

    ScriptingObjectPtr GetFontInternal(ScriptingObjectPtr self) { return ScriptingWrapperForInstanceID(GUIStyleOf(self).m_Font); }
    ScriptingObjectPtr GetFontInternalDuringLoadingThread(ScriptingObjectPtr self) { return GetFontInternal(self); }

    // [SECTION] Drawing and measuring
    void Internal_Draw(ScriptingObjectPtr content, DrawArguments* a)
    {
        // Resolved before the content is converted, so a null style raises without overwriting the
        // temporary record or logging the null-content warning. The other drawing and measuring
        // calls that take a content keep this order.
        const GUIStyle& style = StyleOf(a->style);
        GUIContent& native = ScriptingGUIContentToTemp(content);
        // The flags are compared with 0 because the record carries them as numbers: any other
        // value counts as true.
        style.Draw(GetCurrentGUIState(), RectOf(&a->x), native, a->isHover != 0, a->isActive != 0, a->on != 0, a->hasKeyboardFocus != 0);
    }

    void INTERNAL_CALL_Internal_Draw2(void* style, const Rectf* position, ScriptingObjectPtr content, int32_t controlID, bool on)
    {
        const GUIStyle& s = StyleOf(style);
        s.DrawControl(GetCurrentGUIState(), *position, ScriptingGUIContentToTemp(content), controlID, on);
    }

    void INTERNAL_CALL_Internal_DrawPrefixLabel(void* style, const Rectf* position, ScriptingObjectPtr content, int32_t controlID, bool on)
    {
        const GUIStyle& s = StyleOf(style);
        // The same draw as Internal_Draw2 except for the record: going through the ordinary one
        // would overwrite a content whose drawing is still under way.
        s.DrawControl(GetCurrentGUIState(), *position, ScriptingGUIContentToPrefixTemp(content), controlID, on);
    }

    void INTERNAL_CALL_Internal_DrawCursor(void* style, const Rectf* position, ScriptingObjectPtr content, int32_t position2,
                                           const ColorRGBAf* cursorColor)
    {
        const GUIStyle& s = StyleOf(style);
        s.DrawCursor(GetCurrentGUIState(), *position, ScriptingGUIContentToTemp(content), position2, *cursorColor);
    }

    void Internal_DrawWithTextSelection(ScriptingObjectPtr content, DrawWithTextSelectionArguments* a)
    {
        const GUIStyle& style = StyleOf(a->style);
        GUIContent& native = ScriptingGUIContentToTemp(content);
        // The first four flags and the rectangle are read as in Internal_Draw. Each colour is four
        // consecutive floats in red, green, blue, alpha order, turned into a colour value before
        // the call.
        style.DrawWithTextSelection(GetCurrentGUIState(), RectOf(&a->x), native, a->isHover != 0, a->isActive != 0, a->on != 0,
                                    a->hasKeyboardFocus != 0, a->drawSelectionAsComposition != 0, a->firstPos, a->lastPos,
                                    ColorOf(a->cursorColor), ColorOf(a->selectionColor));
    }

    void INTERNAL_CALL_Internal_GetCursorPixelPosition(void* style, const Rectf* position, ScriptingObjectPtr content,
                                                       int32_t cursorIndex, Vector2f* result)
    {
        const GUIStyle& s = StyleOf(style);
        *result = s.GetCursorPixelPosition(*position, ScriptingGUIContentToTemp(content), cursorIndex);
    }

    int32_t INTERNAL_CALL_Internal_GetCursorStringIndex(void* style, const Rectf* position, ScriptingObjectPtr content,
                                                        const Vector2f* pixelPosition)
    {
        const GUIStyle& s = StyleOf(style);
        // The reverse question to Internal_GetCursorPixelPosition: it takes a point and returns a
        // string index, with the same style, rectangle and content conversion.
        return s.GetCursorStringIndex(*position, ScriptingGUIContentToTemp(content), *pixelPosition);
    }

    int32_t Internal_GetNumCharactersThatFitWithinWidth(void* style, ScriptingStringPtr text, float width)
    {
        const GUIStyle& s = StyleOf(style);
        // Takes a bare string, so neither temporary record is touched and a content converted
        // earlier stays usable. The characters are passed as a pointer with an explicit length,
        // with no copy made here.
        return s.GetNumCharactersThatFitWithinWidth(reinterpret_cast<const char16_t*>(ScriptingStringGetChars(text)),
                                                    ScriptingStringGetLength(text), width);
    }

    void Internal_CalcSize(void* style, ScriptingObjectPtr content, Vector2f* result)
    {
        const GUIStyle& s = StyleOf(style);
        *result = s.CalcSize(ScriptingGUIContentToTemp(content));
    }

    void INTERNAL_CALL_Internal_CalcSizeWithConstraints(void* style, ScriptingObjectPtr content, const Vector2f* maxSize, Vector2f* result)
    {
        const GUIStyle& s = StyleOf(style);
        *result = s.CalcSizeWithConstraints(ScriptingGUIContentToTemp(content), *maxSize);
    }

    float Internal_CalcHeight(void* style, ScriptingObjectPtr content, float width)
    {
        const GUIStyle& s = StyleOf(style);
        return s.CalcHeight(ScriptingGUIContentToTemp(content), width);
    }

    void Internal_CalcMinMaxWidth(void* style, ScriptingObjectPtr content, float* minWidth, float* maxWidth)
    {
        const GUIStyle& s = StyleOf(style);
        // Both results are written straight through the caller's two pointers.
        s.CalcMinMaxWidth(ScriptingGUIContentToTemp(content), minWidth, maxWidth);
    }

    float Internal_GetLineHeight(void* style) { return StyleOf(style).GetLineHeight(); }

    void INTERNAL_CALL_SetMouseTooltip(ScriptingObjectPtr self, ScriptingStringPtr tooltip, const Rectf*)
    {
        GUIStyleOf(self);  // the receiver must have its style
        // The tooltip goes to the current GUI state, not to the style, and the rectangle argument
        // has no effect.
        GetCurrentGUIState().SetMouseTooltip(ScriptingStringGetChars(tooltip), ScriptingStringGetLength(tooltip));
    }

    // Gives the last input time recorded for the display of the current GUI state, narrowed to
    // float. Without a GUI manager the result is 0, so callers need no check of their own.
    float Internal_GetCursorFlashOffset()
    {
        const GUIManager* manager = GetGUIManager();
        return manager != nullptr ? (float)manager->GetLastInputTime(GetCurrentGUIState().displayIndex) : 0.0f;
    }

    void SetDefaultFont(ScriptingObjectPtr font)
    {
        // Sets a static of GUIStyle, so the font applies to styles in general and no wrapper is
        // needed.
        GUIStyle::SetDefaultFont(ScriptingOptionalObjectToNative<TextRendering::Font>(font));
    }
}
