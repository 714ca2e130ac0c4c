/*
 * Forwards GUI style work to the engine through internal calls, with m_Ptr holding the native
 * style. States and offsets are thin wrappers around pointers into that style, cached in slots on
 * first use, or for states filled at once after deserialization. Drawing and measuring pass either
 * the managed object or the bare m_Ptr, and send structs by address. Text drawing also reads
 * shared GUI state: the current skin's settings, the current event and the hot and keyboard
 * controls. The tables at the end register the types, fields and methods with the runtime.
 */
#include "Managed/Api/GUI/GUIStyle.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/GUI/Event.h"
#include "Managed/Api/GUI/GUI.h"
#include "Managed/Api/GUI/GUISkin.h"
#include "Managed/Api/GUI/GUIUtility.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/Rendering/Shader.h"

namespace MorvaEngine
{
    namespace
    {
        QuoraxObject* Obj(const Ref<GUIContent>& content) { return content.GetObject(); }
        // Internal calls return an untyped object. It is held first as a general object reference
        // and then cast, so each call site names the type it expects, such as Texture or Font.
        template<class T>
        Ref<T> Wrap(QuoraxObject* object)
        {
            return Cast<T>(Ref<System::Object>(object));
        }
    }

    // [SECTION] GUIStyleState
    GUIStyleState::GUIStyleState()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(GUIStyleState, m_Ptr) == 16, "the state travels as its pointer");
#pragma GCC diagnostic pop
        Init();
    }

    // Wraps a native state that belongs to sourceStyle and does not call Init, so nothing new is
    // allocated. sourceStyle must not be null here, because Finalize takes a null m_SourceStyle to
    // mean that this object owns its native state.
    GUIStyleState::GUIStyleState(Ref<GUIStyle> sourceStyle, System::IntPtr source)
    {
        m_SourceStyle = sourceStyle;
        m_Ptr = source.m_value;
    }

    // Used by GetState for a slot that is still empty. The constructor has to store the pointer
    // first, because the background is then asked for through the new object itself.
    Ref<GUIStyleState> GUIStyleState::CreateForStyle(Ref<GUIStyle> sourceStyle, System::IntPtr source)
    {
        Ref<GUIStyleState> state = New<GUIStyleState>(sourceStyle, source);
        state->m_Background = state->GetBackgroundInternal();
        return state;
    }

    // Does the same as CreateForStyle, except that the background comes from the call meant for
    // deserialization. OnAfterDeserialize uses this one for every state slot.
    Ref<GUIStyleState> GUIStyleState::CreateFromDeserialization(Ref<GUIStyle> sourceStyle, System::IntPtr source)
    {
        Ref<GUIStyleState> state = New<GUIStyleState>(sourceStyle, source);
        state->m_Background = state->GetBackgroundInternalFromDeserialization();
        return state;
    }

    // The string is the full managed signature that names the engine function, and the cast gives
    // its native type. The compiler cannot compare the two, so a change to one must be matched by
    // hand in the other.
    void GUIStyleState::Init() { QUORAX_ICALL("MorvaEngine.GUIStyleState::Init()", void (*)(QuoraxObject*))(this); }
    void GUIStyleState::Cleanup() { QUORAX_ICALL("MorvaEngine.GUIStyleState::Cleanup()", void (*)(QuoraxObject*))(this); }
    Ref<Texture> GUIStyleState::GetBackgroundInternal()
    {
        return Wrap<Texture>(QUORAX_ICALL("MorvaEngine.GUIStyleState::GetBackgroundInternal()", QuoraxObject* (*)(QuoraxObject*))(this));
    }
    Ref<Texture> GUIStyleState::GetBackgroundInternalFromDeserialization()
    {
        return Wrap<Texture>(
            QUORAX_ICALL("MorvaEngine.GUIStyleState::GetBackgroundInternalFromDeserialization()", QuoraxObject* (*)(QuoraxObject*))(this));
    }
    void GUIStyleState::set_textColor(Color value)
    {
        // Structs cross as addresses. value is this function's own copy, so the pointer is good
        // only until the call returns.
        QUORAX_ICALL("MorvaEngine.GUIStyleState::INTERNAL_set_textColor(MorvaEngine.Color&)", void (*)(QuoraxObject*, Color*))(this, &value);
    }

    void GUIStyleState::Finalize()
    {
        try
        {
            // Only a state made by the default constructor has no source style and so frees its
            // native part. A state wrapped for a style points into that style's memory, which the
            // style's own Cleanup releases; freeing it here as well would release it twice.
            if (m_SourceStyle.Get() == nullptr)
                Cleanup();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // The base finalizer runs on this path and on the normal one below, which gives the
            // effect of a finally block: a managed exception from Cleanup still travels on, but
            // after the base has finished.
            System::Object::Finalize();
            throw;
        }
        System::Object::Finalize();
    }

    // [SECTION] GUIStyle: life cycle
    void GUIStyle::StaticConstructor() { s_ShowKeyboardFocus = true; }

    GUIStyle::GUIStyle()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        // The same layout rule as for GUIStyleState: calls that receive the style object depend on
        // m_Ptr being at offset 16.
        static_assert(offsetof(GUIStyle, m_Ptr) == 16, "the style travels as its pointer");
#pragma GCC diagnostic pop
        // Static state such as s_ShowKeyboardFocus is set up before the instance is, so a style
        // never exists ahead of its type's defaults.
        TypeInit<GUIStyle>();
        Init();
    }

    // Copies through the engine into a native style of its own. The cached state and offset slots
    // of other are not taken over here, so wrappers made later for this style point into this
    // style and not into the source.
    GUIStyle::GUIStyle(Ref<GUIStyle> other)
    {
        TypeInit<GUIStyle>();
        InitCopy(other);
    }

    void GUIStyle::Init() { QUORAX_ICALL("MorvaEngine.GUIStyle::Init()", void (*)(QuoraxObject*))(this); }
    void GUIStyle::InitCopy(Ref<GUIStyle> other)
    {
        QUORAX_ICALL("MorvaEngine.GUIStyle::InitCopy(MorvaEngine.GUIStyle)", void (*)(QuoraxObject*, QuoraxObject*))(this, other.GetObject());
    }
    void GUIStyle::Cleanup() { QUORAX_ICALL("MorvaEngine.GUIStyle::Cleanup()", void (*)(QuoraxObject*))(this); }

    void GUIStyle::Finalize()
    {
        try
        {
            // There is no ownership test as in GUIStyleState, because both constructors give the
            // style its own native object, through Init or InitCopy.
            Cleanup();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            System::Object::Finalize();
            throw;
        }
        System::Object::Finalize();
    }

    // [SECTION] States and offsets
    Ref<GUIStyleState>& GUIStyle::StateSlot(int32_t index)
    {
        // The position in this table is the index that also goes to GetStyleStatePtr and
        // AssignStyleState, so the order must stay in step with the engine's: index 1 is m_Hover
        // and index 5 is m_OnHover. The index is not range checked; callers must keep it within 0
        // to 7. Returning a reference lets the caller fill the slot in place.
        Ref<GUIStyleState>* slots[] = { &m_Normal, &m_Hover, &m_Active, &m_Focused, &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused };
        return *slots[index];
    }
    Ref<RectOffset>& GUIStyle::OffsetSlot(int32_t index)
    {
        // Works like the state table, with valid indexes 0 to 3. Index 2, for example, gives
        // m_Padding here and must mean padding to GetRectOffsetPtr and AssignRectOffset too.
        Ref<RectOffset>* slots[] = { &m_Border, &m_Margin, &m_Padding, &m_Overflow };
        return *slots[index];
    }

    System::IntPtr GUIStyle::GetStyleStatePtr(int32_t index)
    {
        // The engine writes the address of the state through the out parameter. Starting from null
        // means that null comes back if nothing is written.
        System::IntPtr ptr{nullptr};
        QUORAX_ICALL("MorvaEngine.GUIStyle::INTERNAL_CALL_GetStyleStatePtr(MorvaEngine.GUIStyle,System.Int32,System.IntPtr&)",
                     void (*)(QuoraxObject*, int32_t, void**))(this, index, &ptr.m_value);
        return ptr;
    }
    System::IntPtr GUIStyle::GetRectOffsetPtr(int32_t index)
    {
        System::IntPtr ptr{nullptr};
        QUORAX_ICALL("MorvaEngine.GUIStyle::INTERNAL_CALL_GetRectOffsetPtr(MorvaEngine.GUIStyle,System.Int32,System.IntPtr&)",
                     void (*)(QuoraxObject*, int32_t, void**))(this, index, &ptr.m_value);
        return ptr;
    }

    Ref<GUIStyleState> GUIStyle::GetState(int32_t index)
    {
        // Slot is a reference into this style, so the assignment below fills the cache. Later
        // calls return the same wrapper, and edits made through it reach the same native state.
        Ref<GUIStyleState>& slot = StateSlot(index);
        if (slot.Get() == nullptr)
            slot = GUIStyleState::CreateForStyle(Ref<GUIStyle>(this), GetStyleStatePtr(index));
        return slot;
    }

    void GUIStyle::SetState(int32_t index, Ref<GUIStyleState> value)
    {
        // Only the native pointer of value is passed on; the cached wrapper in the slot stays in
        // place and no reference to value is kept. value must not be null, since its pointer is
        // read at once.
        void* source = value->GetNativePtr();
        QUORAX_ICALL("MorvaEngine.GUIStyle::AssignStyleState(System.Int32,System.IntPtr)", void (*)(QuoraxObject*, int32_t, void*))(this, index,
                                                                                                                                     source);
    }

    Ref<RectOffset> GUIStyle::GetOffset(int32_t index)
    {
        Ref<RectOffset>& slot = OffsetSlot(index);
        // The style is passed along as the owner of the offset, because the pointer refers to
        // memory inside this style. As with states, the wrapper is made once and then reused.
        if (slot.Get() == nullptr)
            slot = New<RectOffset>(Ref<System::Object>(this), GetRectOffsetPtr(index));
        return slot;
    }

    void GUIStyle::SetOffset(int32_t index, Ref<RectOffset> value)
    {
        // Follows SetState: the engine receives the pointer held by value, and the cached offset
        // object is left alone. A null value is not accepted.
        void* source = value->GetNativePtr();
        QUORAX_ICALL("MorvaEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)", void (*)(QuoraxObject*, int32_t, void*))(this, index,
                                                                                                                                     source);
    }

    // [SECTION] Settings
    using BoolGetter = bool (*)(QuoraxObject*);
    using BoolSetter = void (*)(QuoraxObject*, bool);
    using IntGetter = int32_t (*)(QuoraxObject*);
    using IntSetter = void (*)(QuoraxObject*, int32_t);
    using FloatGetter = float (*)(QuoraxObject*);
    using FloatSetter = void (*)(QuoraxObject*, float);
    using VectorAccess = void (*)(QuoraxObject*, Vector2*);

    Ref<System::String> GUIStyle::get_name()
    {
        return Ref<System::String>(QUORAX_ICALL("MorvaEngine.GUIStyle::get_name()", QuoraxString* (*)(QuoraxObject*))(this));
    }
    void GUIStyle::set_name(Ref<System::String> value)
    {
        QUORAX_ICALL("MorvaEngine.GUIStyle::set_name(System.String)", void (*)(QuoraxObject*, QuoraxObject*))(this, value.GetObject());
    }
    // Enums cross the boundary as 32-bit integers and are cast on this side in both directions, so
    // the enumerator values have to match the engine's numbering.
    ImagePosition GUIStyle::get_imagePosition() { return (ImagePosition)QUORAX_ICALL("MorvaEngine.GUIStyle::get_imagePosition()", IntGetter)(this); }
    void GUIStyle::set_imagePosition(ImagePosition value)
    {
        QUORAX_ICALL("MorvaEngine.GUIStyle::set_imagePosition(MorvaEngine.ImagePosition)", IntSetter)(this, (int32_t)value);
    }
    TextAnchor GUIStyle::get_alignment() { return (TextAnchor)QUORAX_ICALL("MorvaEngine.GUIStyle::get_alignment()", IntGetter)(this); }
    void GUIStyle::set_alignment(TextAnchor value)
    {
        QUORAX_ICALL("MorvaEngine.GUIStyle::set_alignment(MorvaEngine.TextAnchor)", IntSetter)(this, (int32_t)value);
    }
    bool GUIStyle::get_wordWrap() { return QUORAX_ICALL("MorvaEngine.GUIStyle::get_wordWrap()", BoolGetter)(this); }
    void GUIStyle::set_wordWrap(bool value) { QUORAX_ICALL("MorvaEngine.GUIStyle::set_wordWrap(System.Boolean)", BoolSetter)(this, value); }
    TextClipping GUIStyle::get_clipping() { return (TextClipping)QUORAX_ICALL("MorvaEngine.GUIStyle::get_clipping()", IntGetter)(this); }
    void GUIStyle::set_clipping(TextClipping value)
    {
        QUORAX_ICALL("MorvaEngine.GUIStyle::set_clipping(MorvaEngine.TextClipping)", IntSetter)(this, (int32_t)value);
    }
    Vector2 GUIStyle::get_contentOffset()
    {
        // The getter lets the engine fill this local, while the setter passes the address of its
        // argument to be read. Both therefore share the function type VectorAccess, and only the
        // signature string tells them apart.
        Vector2 value(0, 0);
        QUORAX_ICALL("MorvaEngine.GUIStyle::INTERNAL_get_contentOffset(MorvaEngine.Vector2&)", VectorAccess)(this, &value);
        return value;
    }
    void GUIStyle::set_contentOffset(Vector2 value)
    {
        QUORAX_ICALL("MorvaEngine.GUIStyle::INTERNAL_set_contentOffset(MorvaEngine.Vector2&)", VectorAccess)(this, &value);
    }
    Vector2 GUIStyle::get_Internal_clipOffset()
    {
        Vector2 value(0, 0);
        QUORAX_ICALL("MorvaEngine.GUIStyle::INTERNAL_get_Internal_clipOffset(MorvaEngine.Vector2&)", VectorAccess)(this, &value);
        return value;
    }
    void GUIStyle::set_Internal_clipOffset(Vector2 value)
    {
        QUORAX_ICALL("MorvaEngine.GUIStyle::INTERNAL_set_Internal_clipOffset(MorvaEngine.Vector2&)", VectorAccess)(this, &value);
    }
    float GUIStyle::get_fixedWidth() { return QUORAX_ICALL("MorvaEngine.GUIStyle::get_fixedWidth()", FloatGetter)(this); }
    void GUIStyle::set_fixedWidth(float value) { QUORAX_ICALL("MorvaEngine.GUIStyle::set_fixedWidth(System.Single)", FloatSetter)(this, value); }
    float GUIStyle::get_fixedHeight() { return QUORAX_ICALL("MorvaEngine.GUIStyle::get_fixedHeight()", FloatGetter)(this); }
    void GUIStyle::set_fixedHeight(float value) { QUORAX_ICALL("MorvaEngine.GUIStyle::set_fixedHeight(System.Single)", FloatSetter)(this, value); }
    bool GUIStyle::get_stretchWidth() { return QUORAX_ICALL("MorvaEngine.GUIStyle::get_stretchWidth()", BoolGetter)(this); }
    void GUIStyle::set_stretchWidth(bool value) { QUORAX_ICALL("MorvaEngine.GUIStyle::set_stretchWidth(System.Boolean)", BoolSetter)(this, value); }
    bool GUIStyle::get_stretchHeight() { return QUORAX_ICALL("MorvaEngine.GUIStyle::get_stretchHeight()", BoolGetter)(this); }
    void GUIStyle::set_stretchHeight(bool value) { QUORAX_ICALL("MorvaEngine.GUIStyle::set_stretchHeight(System.Boolean)", BoolSetter)(this, value); }
    int32_t GUIStyle::get_fontSize() { return QUORAX_ICALL("MorvaEngine.GUIStyle::get_fontSize()", IntGetter)(this); }
    void GUIStyle::set_fontSize(int32_t value) { QUORAX_ICALL("MorvaEngine.GUIStyle::set_fontSize(System.Int32)", IntSetter)(this, value); }
    FontStyle GUIStyle::get_fontStyle() { return (FontStyle)QUORAX_ICALL("MorvaEngine.GUIStyle::get_fontStyle()", IntGetter)(this); }
    void GUIStyle::set_fontStyle(FontStyle value)
    {
        QUORAX_ICALL("MorvaEngine.GUIStyle::set_fontStyle(MorvaEngine.FontStyle)", IntSetter)(this, (int32_t)value);
    }
    bool GUIStyle::get_richText() { return QUORAX_ICALL("MorvaEngine.GUIStyle::get_richText()", BoolGetter)(this); }
    void GUIStyle::set_richText(bool value) { QUORAX_ICALL("MorvaEngine.GUIStyle::set_richText(System.Boolean)", BoolSetter)(this, value); }

    Ref<Font> GUIStyle::get_font()
    {
        // The font is read from the engine each time and not from m_FontInternal.
        return Wrap<Font>(QUORAX_ICALL("MorvaEngine.GUIStyle::GetFontInternal()", QuoraxObject* (*)(QuoraxObject*))(this));
    }
    void GUIStyle::set_font(Ref<Font> value)
    {
        // The engine gets the font first, and the managed field then holds a reference to the same
        // font. Both must change together, or the field would go on holding the previous font.
        QUORAX_ICALL("MorvaEngine.GUIStyle::SetFontInternal(MorvaEngine.Font)", void (*)(QuoraxObject*, QuoraxObject*))(this, value.GetObject());
        m_FontInternal = value;
    }
    void GUIStyle::SetDefaultFont(Ref<Font> font)
    {
        // No style object is passed, so this sets a default outside any single style.
        QUORAX_ICALL("MorvaEngine.GUIStyle::SetDefaultFont(MorvaEngine.Font)", void (*)(QuoraxObject*))(font.GetObject());
    }

    float GUIStyle::Internal_GetLineHeight(System::IntPtr target)
    {
        return QUORAX_ICALL("MorvaEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)", float (*)(void*))(target.m_value);
    }
    // The engine's height can be fractional and is rounded to a whole number here; 15.6 becomes
    // 16. Callers who need the raw value have Internal_GetLineHeight.
    float GUIStyle::get_lineHeight() { return Mathf::Round(Internal_GetLineHeight(System::IntPtr{m_Ptr})); }

    // [SECTION] Drawing
    void GUIStyle::DrawArguments(Ref<GUIContent> content, Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
    {
        // All the Draw overloads with explicit hover, active and focus flags end up here. Each
        // registered field of the struct is assigned below, so it needs no clearing first. The
        // flags are stored as 1 or 0 rather than as bool.
        Internal_DrawArguments arguments;
        arguments.target = m_Ptr;
        arguments.position = position;
        arguments.isHover = isHover ? 1 : 0;
        arguments.isActive = isActive ? 1 : 0;
        arguments.on = on ? 1 : 0;
        arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
        QUORAX_ICALL("MorvaEngine.GUIStyle::Internal_Draw(MorvaEngine.GUIContent,MorvaEngine.Internal_DrawArguments&)",
                     void (*)(QuoraxObject*, Internal_DrawArguments*))(Obj(content), &arguments);
    }

    void GUIStyle::Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
    {
        DrawArguments(GUIContent::get_emptyContent(), position, isHover, isActive, on, hasKeyboardFocus);
    }
    void GUIStyle::Draw(Rect position, Ref<System::String> text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
    {
        DrawArguments(GUIContent::TempText(text), position, isHover, isActive, on, hasKeyboardFocus);
    }
    void GUIStyle::Draw(Rect position, Ref<Texture> image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
    {
        DrawArguments(GUIContent::TempImage(image), position, isHover, isActive, on, hasKeyboardFocus);
    }
    void GUIStyle::Draw(Rect position, Ref<GUIContent> content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
    {
        DrawArguments(content, position, isHover, isActive, on, hasKeyboardFocus);
    }
    // The overloads with a control ID pass no hover, active or focus flags; the engine receives
    // just the ID and the on flag.
    void GUIStyle::Draw(Rect position, Ref<GUIContent> content, int32_t controlID) { Draw(position, content, controlID, false); }
    void GUIStyle::Draw(Rect position, Ref<GUIContent> content, int32_t controlID, bool on)
    {
        // Null content is logged and nothing is drawn, so a caller's mistake does not reach the
        // engine call.
        if (content.Get() == nullptr)
        {
            Debug::LogError(ApiTexts::StyleDrawNullContent());
            return;
        }
        Internal_Draw2(System::IntPtr{m_Ptr}, position, content, controlID, on);
    }

    void GUIStyle::Internal_Draw2(System::IntPtr style, Rect position, Ref<GUIContent> content, int32_t controlID, bool on)
    {
        // Adjacent literals are joined into one signature, so a split must add no space or comma.
        // This call and the similar ones below take the native style pointer as first argument
        // instead of the managed object.
        QUORAX_ICALL("MorvaEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,MorvaEngine.Rect&,MorvaEngine.GUIContent,System.Int32,"
                     "System.Boolean)",
                     void (*)(void*, Rect*, QuoraxObject*, int32_t, bool))(style.m_value, &position, Obj(content), controlID, on);
    }
    void GUIStyle::Internal_DrawPrefixLabel(System::IntPtr style, Rect position, Ref<GUIContent> content, int32_t controlID, bool on)
    {
        QUORAX_ICALL("MorvaEngine.GUIStyle::INTERNAL_CALL_Internal_DrawPrefixLabel(System.IntPtr,MorvaEngine.Rect&,MorvaEngine.GUIContent,"
                     "System.Int32,System.Boolean)",
                     void (*)(void*, Rect*, QuoraxObject*, int32_t, bool))(style.m_value, &position, Obj(content), controlID, on);
    }
    void GUIStyle::Internal_DrawCursor(System::IntPtr target, Rect position, Ref<GUIContent> content, int32_t pos, Color cursorColor)
    {
        QUORAX_ICALL("MorvaEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor(System.IntPtr,MorvaEngine.Rect&,MorvaEngine.GUIContent,"
                     "System.Int32,MorvaEngine.Color&)",
                     void (*)(void*, Rect*, QuoraxObject*, int32_t, Color*))(target.m_value, &position, Obj(content), pos, &cursorColor);
    }
    float GUIStyle::Internal_GetCursorFlashOffset()
    {
        return QUORAX_ICALL("MorvaEngine.GUIStyle::Internal_GetCursorFlashOffset()", float (*)())();
    }

    // The skin's cursor colour while the blink phase is in its first half (always for period 0).
    Color GUIStyle::CursorColor()
    {
        Ref<GUISettings> settings = GUI::get_skin()->get_settings();
        const float period = settings->get_cursorFlashSpeed();
        // Gives the time into the current blink. With a period of 2 seconds and 7.5 seconds
        // elapsed, the phase is 1.5 and the ratio 0.75, so the cursor is hidden; at 8.6 seconds
        // the phase is 0.6, the ratio 0.3, and it shows.
        const float phase = fmodf(Time::get_realtimeSinceStartup() - Internal_GetCursorFlashOffset(), period);
        // The test for zero has to stand on its own: fmodf with a zero divisor yields NaN, and NaN
        // < 0.5 is false, so without it a cursor that should not blink would stay hidden.
        if (period == 0.0f || phase / period < 0.5f)
            return settings->get_cursorColor();
        // The hidden half is a fully transparent colour, not a skipped call. Callers can pass the
        // result on without knowing about the blink.
        return Color(0, 0, 0, 0);
    }

    void GUIStyle::DrawCursor(Rect position, Ref<GUIContent> content, int32_t, int32_t characterIndex)
    {
        Ref<Event> current = Event::get_current();
        // The cursor is painted during repaint events only; for layout or input events the method
        // returns before it asks for the colour.
        if (current->get_type() != EventType::Repaint)
            return;
        Internal_DrawCursor(System::IntPtr{m_Ptr}, position, content, characterIndex, CursorColor());
    }

    void GUIStyle::DrawWithTextSelection(Rect position, Ref<GUIContent> content, int32_t controlID, int32_t firstSelectedCharacter,
                                         int32_t lastSelectedCharacter)
    {
        DrawWithTextSelection(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
    }

    void GUIStyle::DrawWithTextSelection(Rect position, Ref<GUIContent> content, int32_t controlID, int32_t firstSelectedCharacter,
                                         int32_t lastSelectedCharacter, bool drawSelectionAsComposition)
    {
        Internal_DrawWithTextSelectionArguments arguments;
        // Every registered field is assigned afterwards; the clearing also covers any padding
        // between them, so the engine never sees leftover stack bytes.
        memset(&arguments, 0, sizeof(arguments));
        arguments.target = m_Ptr;
        arguments.position = position;
        arguments.firstPos = firstSelectedCharacter;
        arguments.lastPos = lastSelectedCharacter;
        // Uses the same blink rule as DrawCursor, so in the hidden half the selection is still
        // drawn and only the cursor turns transparent.
        arguments.cursorColor = CursorColor();
        arguments.selectionColor = GUI::get_skin()->get_settings()->get_selectionColor();
        // Hover comes from the current event's mouse position, tested against the same rectangle
        // that is drawn, so both must be in the same coordinates.
        arguments.isHover = position.Contains(Event::get_current()->get_mousePosition()) ? 1 : 0;
        arguments.isActive = controlID == GUIUtility::get_hotControl() ? 1 : 0;
        arguments.on = 0;
        // Focus needs both the keyboard control to be this one and focus display to be switched
        // on. With controlID 12, hot control 0 and keyboard control 12, isActive is 0 and
        // hasKeyboardFocus is 1, or 0 if s_ShowKeyboardFocus is false.
        arguments.hasKeyboardFocus = controlID == GUIUtility::get_keyboardControl() && get_showKeyboardFocus() ? 1 : 0;
        arguments.drawSelectionAsComposition = drawSelectionAsComposition ? 1 : 0;
        QUORAX_ICALL("MorvaEngine.GUIStyle::Internal_DrawWithTextSelection(MorvaEngine.GUIContent,"
                     "MorvaEngine.Internal_DrawWithTextSelectionArguments&)",
                     void (*)(QuoraxObject*, Internal_DrawWithTextSelectionArguments*))(Obj(content), &arguments);
    }

    void GUIStyle::SetMouseTooltip(Ref<System::String> tooltip, Rect screenRect)
    {
        QUORAX_ICALL("MorvaEngine.GUIStyle::INTERNAL_CALL_SetMouseTooltip(MorvaEngine.GUIStyle,System.String,MorvaEngine.Rect&)",
                     void (*)(QuoraxObject*, QuoraxObject*, Rect*))(this, tooltip.GetObject(), &screenRect);
    }

    // [SECTION] Measuring
    void GUIStyle::Internal_GetCursorPixelPosition(System::IntPtr target, Rect position, Ref<GUIContent> content, int32_t cursorStringIndex,
                                                   Vector2* ret)
    {
        QUORAX_ICALL("MorvaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,MorvaEngine.Rect&,"
                     "MorvaEngine.GUIContent,System.Int32,MorvaEngine.Vector2&)",
                     void (*)(void*, Rect*, QuoraxObject*, int32_t, Vector2*))(target.m_value, &position, Obj(content), cursorStringIndex, ret);
    }
    // Turns a character index into a point; GetCursorStringIndex goes the other way, from a point
    // to an index. Use the same rectangle and content for both if the results are to be compared.
    Vector2 GUIStyle::GetCursorPixelPosition(Rect position, Ref<GUIContent> content, int32_t cursorStringIndex)
    {
        Vector2 result(0, 0);
        Internal_GetCursorPixelPosition(System::IntPtr{m_Ptr}, position, content, cursorStringIndex, &result);
        return result;
    }
    int32_t GUIStyle::Internal_GetCursorStringIndex(System::IntPtr target, Rect position, Ref<GUIContent> content, Vector2 cursorPixelPosition)
    {
        return QUORAX_ICALL("MorvaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex(System.IntPtr,MorvaEngine.Rect&,"
                            "MorvaEngine.GUIContent,MorvaEngine.Vector2&)",
                            int32_t (*)(void*, Rect*, QuoraxObject*, Vector2*))(target.m_value, &position, Obj(content), &cursorPixelPosition);
    }
    int32_t GUIStyle::GetCursorStringIndex(Rect position, Ref<GUIContent> content, Vector2 cursorPixelPosition)
    {
        return Internal_GetCursorStringIndex(System::IntPtr{m_Ptr}, position, content, cursorPixelPosition);
    }
    int32_t GUIStyle::GetNumCharactersThatFitWithinWidth(Ref<System::String> text, float width)
    {
        return QUORAX_ICALL("MorvaEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth(System.IntPtr,System.String,System.Single)",
                            int32_t (*)(void*, QuoraxObject*, float))(m_Ptr, text.GetObject(), width);
    }
    Vector2 GUIStyle::CalcSize(Ref<GUIContent> content)
    {
        Vector2 result(0, 0);
        QUORAX_ICALL("MorvaEngine.GUIStyle::Internal_CalcSize(System.IntPtr,MorvaEngine.GUIContent,MorvaEngine.Vector2&)",
                     void (*)(void*, QuoraxObject*, Vector2*))(m_Ptr, Obj(content), &result);
        return result;
    }
    void GUIStyle::Internal_CalcSizeWithConstraints(System::IntPtr target, Ref<GUIContent> content, Vector2 maxSize, Vector2* ret)
    {
        QUORAX_ICALL("MorvaEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints(System.IntPtr,MorvaEngine.GUIContent,"
                     "MorvaEngine.Vector2&,MorvaEngine.Vector2&)",
                     void (*)(void*, QuoraxObject*, Vector2*, Vector2*))(target.m_value, Obj(content), &maxSize, ret);
    }
    Vector2 GUIStyle::CalcSizeWithConstraints(Ref<GUIContent> content, Vector2 constraints)
    {
        // maxSize goes in and result comes out, both by address and both of type Vector2, so
        // swapping the last two arguments would still compile.
        Vector2 result(0, 0);
        Internal_CalcSizeWithConstraints(System::IntPtr{m_Ptr}, content, constraints, &result);
        return result;
    }
    Vector2 GUIStyle::CalcScreenSize(Vector2 contentSize)
    {
        Ref<RectOffset> padding = get_padding();
        const float fixedWidth = get_fixedWidth();
        const float fixedHeight = get_fixedHeight();
        // A nonzero fixed size replaces content and padding entirely; 0 means not fixed. For
        // content 50.2 by 13, padding 4 left and right and 2 top and bottom, fixed width 0 and
        // fixed height 20, the width is ceil(58.2) = 59 and the height 20. Rounding up keeps a
        // fractional size from losing its last part of a pixel.
        const float width = fixedWidth != 0.0f ? fixedWidth : ceilf(contentSize.x + (float)padding->get_left() + (float)padding->get_right());
        const float height = fixedHeight != 0.0f ? fixedHeight : ceilf(contentSize.y + (float)padding->get_top() + (float)padding->get_bottom());
        return Vector2(width, height);
    }
    float GUIStyle::CalcHeight(Ref<GUIContent> content, float width)
    {
        return QUORAX_ICALL("MorvaEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,MorvaEngine.GUIContent,System.Single)",
                            float (*)(void*, QuoraxObject*, float))(m_Ptr, Obj(content), width);
    }
    void GUIStyle::CalcMinMaxWidth(Ref<GUIContent> content, float* minWidth, float* maxWidth)
    {
        // Both results are written straight through the caller's pointers, so each must point to a
        // valid float.
        QUORAX_ICALL("MorvaEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,MorvaEngine.GUIContent,System.Single&,System.Single&)",
                     void (*)(void*, QuoraxObject*, float*, float*))(m_Ptr, Obj(content), minWidth, maxWidth);
    }
    bool GUIStyle::get_isHeightDependentOnWidth()
    {
        // Width matters only when text can wrap into more lines: a fixed height settles the
        // answer, without word wrap the line count does not follow the width, and an image-only
        // style shows no text. The tests stop at the first that fails, which saves the remaining
        // engine calls.
        return get_fixedHeight() == 0.0f && get_wordWrap() && get_imagePosition() != ImagePosition::ImageOnly;
    }

    // [SECTION] Names and defaults
    Ref<GUIStyle> GUIStyle::get_none()
    {
        TypeInit<GUIStyle>();
        // The empty style is created on first request and then shared, so a change made to it
        // shows up for everyone who uses it.
        if (s_None.Get() == nullptr)
            s_None = New<GUIStyle>();
        return s_None;
    }
    void GUIStyle::ReleaseNoneStyle()
    {
        TypeInit<GUIStyle>();
        // Drops only the shared reference. The next get_none creates a fresh style, while code
        // that kept the old one holds a different object from then on.
        s_None = nullptr;
    }

    Ref<GUIStyle> GUIStyle::op_Implicit(Ref<System::String> name)
    {
        Ref<GUISkin> skin = GUISkin::get_current();
        // Compares with the engine's own equality operator, not with a bare pointer test as
        // elsewhere in this file. Without a current skin the error style is returned after
        // logging, so the conversion from a name still yields a style.
        if (Object::op_Equality(skin, nullptr))
        {
            Debug::LogError(ApiTexts::NoCurrentSkin());
            return GUISkin::get_error();
        }
        return skin->RequireStyle(name);
    }

    void GUIStyle::OnAfterDeserialize()
    {
        // The font is fetched with the call intended for the loading thread, not with the one
        // get_font uses. This fills the managed reference that set_font would otherwise have
        // stored.
        m_FontInternal =
            Wrap<Font>(QUORAX_ICALL("MorvaEngine.GUIStyle::GetFontInternalDuringLoadingThread()", QuoraxObject* (*)(QuoraxObject*))(this));
        // Every state is wrapped right away, replacing whatever the slot held, so each background
        // reference is read during loading; GetState then finds the slots filled and skips
        // CreateForStyle. The limit must equal the length of the table in StateSlot. Offsets are
        // not touched and are still wrapped on first use.
        for (int32_t i = 0; i < 8; ++i)
            StateSlot(i) = GUIStyleState::CreateFromDeserialization(Ref<GUIStyle>(this), GetStyleStatePtr(i));
    }

    Ref<System::String> GUIStyle::ToString() { return System::String::Format(ApiTexts::StyleFormat(), get_name()); }
}

QUORAX_REGISTER_TYPE(MorvaEngine::ImagePosition, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(MorvaEngine::TextClipping, MorvaEngine::kImage);

// DrawArguments passes this struct to the engine by address, so a field added to it needs an entry
// here and an assignment there.
QUORAX_REGISTER(MorvaEngine::Internal_DrawArguments, MorvaEngine::kImage)
{
    QUORAX_FIELD(target);
    QUORAX_FIELD(position);
    QUORAX_FIELD(isHover);
    QUORAX_FIELD(isActive);
    QUORAX_FIELD(on);
    QUORAX_FIELD(hasKeyboardFocus);
}

// DrawWithTextSelection fills this struct. It begins with the same target and position as
// Internal_DrawArguments but has its own layout, so the two cannot stand in for each other.
QUORAX_REGISTER(MorvaEngine::Internal_DrawWithTextSelectionArguments, MorvaEngine::kImage)
{
    QUORAX_FIELD(target);
    QUORAX_FIELD(position);
    QUORAX_FIELD(firstPos);
    QUORAX_FIELD(lastPos);
    QUORAX_FIELD(cursorColor);
    QUORAX_FIELD(selectionColor);
    QUORAX_FIELD(isHover);
    QUORAX_FIELD(isActive);
    QUORAX_FIELD(on);
    QUORAX_FIELD(hasKeyboardFocus);
    QUORAX_FIELD(drawSelectionAsComposition);
}

QUORAX_REGISTER(MorvaEngine::GUIStyleState, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    QUORAX_FIELD(m_SourceStyle, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Background, QUORAX_PRIVATE);
    // Registers the default constructor, the one that creates and owns a native state. Wrapping a
    // state that belongs to a style goes through the two factory methods listed next.
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(CreateForStyle);
    QUORAX_METHOD(CreateFromDeserialization);
    QUORAX_METHOD(set_textColor);
}

QUORAX_REGISTER(MorvaEngine::GUIStyle, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    // These eight entries are the cached state wrappers, which stay null until GetState or
    // OnAfterDeserialize fills them; the four offset fields below them are filled by GetOffset.
    QUORAX_FIELD(m_Normal, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Hover, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Active, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Focused, QUORAX_PRIVATE);
    QUORAX_FIELD(m_OnNormal, QUORAX_PRIVATE);
    QUORAX_FIELD(m_OnHover, QUORAX_PRIVATE);
    QUORAX_FIELD(m_OnActive, QUORAX_PRIVATE);
    QUORAX_FIELD(m_OnFocused, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Border, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Margin, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Padding, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Overflow, QUORAX_PRIVATE);
    QUORAX_FIELD(m_FontInternal, QUORAX_PRIVATE);
    // This field and s_None are static, shared by all styles, yet are registered with the same
    // macro as the instance fields.
    QUORAX_FIELD(s_ShowKeyboardFocus, QUORAX_PRIVATE);
    QUORAX_FIELD(s_None, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    // Registers the copying constructor next to the default one, so both ways of getting an own
    // native style are available through the registered type.
    QUORAX_CONSTRUCTOR(quorax::Ref<MorvaEngine::GUIStyle>);
    QUORAX_METHOD(get_normal);
    QUORAX_METHOD(set_normal);
    QUORAX_METHOD(get_hover);
    QUORAX_METHOD(set_hover);
    QUORAX_METHOD(get_border);
    QUORAX_METHOD(get_margin);
    QUORAX_METHOD(get_padding);
    QUORAX_METHOD(get_overflow);
    QUORAX_METHOD(get_name);
    QUORAX_METHOD(set_name);
    QUORAX_METHOD(get_font);
    QUORAX_METHOD(set_font);
    QUORAX_METHOD(get_lineHeight);
    QUORAX_METHOD(CalcScreenSize);
    QUORAX_METHOD(get_isHeightDependentOnWidth);
    QUORAX_METHOD(get_none);
    QUORAX_METHOD(ReleaseNoneStyle);
    QUORAX_METHOD(op_Implicit);
    QUORAX_METHOD(OnAfterDeserialize);
    // The engine's serializer calls it by this name after it read a style field.
    QUORAX_METHOD_NAMED(OnAfterDeserialize, "InternalOnAfterDeserialize", QUORAX_PRIVATE);
    QUORAX_METHOD(ToString);
}
