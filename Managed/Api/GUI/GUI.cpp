/*
 * Runs the managed side of the immediate-mode controls and leaves labels, buttons and toggles to
 * native calls. Text fields are handled here: DoTextField loads the editor kept for the control
 * id, lets the touch or the desktop handler act on the current event, and returns the edited text
 * through the caller's GUIContent. Which field reacts depends on shared state: the hot control,
 * the keyboard control and the hot text field id. Window bodies run inside their own layout and
 * skin. Label, Button, Toggle and DoTextField first check that a GUI pass is running.
 */
#include "Managed/Api/GUI/GUI.h"

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/GUI/Event.h"
#include "Managed/Api/GUI/GUILayout.h"
#include "Managed/Api/GUI/GUISkin.h"
#include "Managed/Api/GUI/GUIStyle.h"
#include "Managed/Api/GUI/GUIUtility.h"
#include "Managed/Api/GUI/TextEditor.h"
#include "Managed/Api/GUI/TouchScreenKeyboard.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/Rendering/GUIElements.h"
#include "Managed/Api/Rendering/Shader.h"

namespace MorvaEngine
{
    // [SECTION] GUIContent
    void GUIContent::StaticConstructor()
    {
        // Scratch objects that are overwritten again and again, which saves allocating a content
        // for each control.
        s_Text = New<GUIContent>();
        s_Image = New<GUIContent>();
        s_TextImage = New<GUIContent>();
        s_EmptyContent = New<GUIContent>(System::String::Empty());
    }

    GUIContent::GUIContent()
    {
        m_Text = System::String::Empty();
        m_Tooltip = System::String::Empty();
    }
    GUIContent::GUIContent(Ref<System::String> text) : GUIContent(text, nullptr, System::String::Empty()) {}
    GUIContent::GUIContent(Ref<System::String> text, Ref<Texture> image, Ref<System::String> tooltip)
    {
        m_Text = text;
        m_Image = image;
        m_Tooltip = tooltip;
    }
    // Copies references, so both contents share one texture. The source must not be null.
    GUIContent::GUIContent(Ref<GUIContent> source)
    {
        m_Text = source->m_Text;
        m_Image = source->m_Image;
        m_Tooltip = source->m_Tooltip;
    }

    // Refills the shared text content and returns it, so the result holds only until the next
    // TempText or ClearTemporaryContents call; to keep it, copy it with the constructor that takes
    // a GUIContent. TypeInit comes first because the static objects do not exist until the static
    // constructor has run.
    Ref<GUIContent> GUIContent::TempText(Ref<System::String> text)
    {
        TypeInit<GUIContent>();
        s_Text->m_Text = text;
        s_Text->m_Tooltip = System::String::Empty();
        return s_Text;
    }

    // Works like TempText on a separate object, so one text and one image content can be in use at
    // the same time.
    Ref<GUIContent> GUIContent::TempImage(Ref<Texture> image)
    {
        TypeInit<GUIContent>();
        s_Image->m_Image = image;
        s_Image->m_Tooltip = System::String::Empty();
        return s_Image;
    }

    void GUIContent::ClearTemporaryContents()
    {
        TypeInit<GUIContent>();
        // The references are dropped so that these long-lived objects do not keep the last strings
        // and textures alive. Text becomes null here, not the empty string, so code that reads it
        // must accept null.
        s_Text->m_Text = nullptr;
        s_Text->m_Tooltip = System::String::Empty();
        s_Image->m_Image = nullptr;
        s_Image->m_Tooltip = System::String::Empty();
        s_TextImage->m_Text = nullptr;
        s_TextImage->m_Image = nullptr;
    }

    // [SECTION] GUIClip
    void GUIClip::SetMatrix(Matrix4x4 m)
    {
        // The parameter is a by-value copy, so the native side gets the address of a local that
        // lives only for this call.
        QUORAX_ICALL("MorvaEngine.GUIClip::INTERNAL_CALL_SetMatrix(MorvaEngine.Matrix4x4&)", void (*)(Matrix4x4*))(&m);
    }

    // [SECTION] GUILayer
    Ref<GUIElement> GUILayer::HitTest(Vector3 screenPosition)
    {
        QuoraxObject* element = QUORAX_ICALL("MorvaEngine.GUILayer::INTERNAL_CALL_HitTest(MorvaEngine.GUILayer,MorvaEngine.Vector3&)",
                                             QuoraxObject* (*)(QuoraxObject*, Vector3*))(this, &screenPosition);
        return Cast<GUIElement>(Ref<System::Object>(element));
    }

    // [SECTION] GUI
    void GUI::StaticConstructor()
    {
        // -1 means that no text field is hot; HandleTouch tests for it before looking up the
        // previous field's editor.
        s_HotTextFieldId = -1;
        // Hashed once; Toggle then passes the same hint for each toggle when it asks for a control
        // id.
        s_ToggleHint = ApiTexts::ToggleHintText()->GetHashCode();
    }

    void GUI::set_changed(bool value) { QUORAX_ICALL("MorvaEngine.GUI::set_changed(System.Boolean)", void (*)(bool))(value); }

    Ref<GUISkin> GUI::get_skin()
    {
        TypeInit<GUI>();
        GUIUtility::CheckInsideGUIPass();
        return s_Skin;
    }

    void GUI::set_skin(Ref<GUISkin> value)
    {
        TypeInit<GUI>();
        GUIUtility::CheckInsideGUIPass();
        DoSetSkin(value);
    }

    void GUI::DoSetSkin(Ref<GUISkin> skin)
    {
        // A skin that tests false is replaced by the default one before either use below, so
        // s_Skin and the installed skin are the same object. The check for a GUI pass is left to
        // set_skin.
        if (!Object::op_Implicit(skin))
            skin = GUIUtility::GetDefaultSkin();
        s_Skin = skin;
        skin->InstallAsCurrent();
    }

    void GUI::CallWindowDelegate(Ref<WindowBody> body, int32_t windowId, int32_t, Ref<GUISkin> skin, int32_t forceRect, float width,
                                 float height, Ref<GUIStyle> style)
    {
        // Comes before the other layout calls so that they work on this window's layout set.
        GUILayoutUtility::SelectLayoutSet(windowId, true);
        Ref<GUISkin> saved = get_skin();
        // Kept in a local because the body may use the event and so change its type; the test
        // after the body has to agree with the one before it.
        const bool layout = Event::get_current()->get_type() == EventType::Layout;
        if (layout)
        {
            Ref<GUILayoutHints> hints;
            // forceRect matters in the layout event only. With width 200 and height 100 it passes
            // two hints for those sizes; when it is 0, hints stays null.
            if (forceRect != 0)
            {
                hints = GUILayoutHints::New(2);
                hints->at(0) = GUIAutoLayout::Width(width);
                hints->at(1) = GUIAutoLayout::Height(height);
            }
            GUILayoutUtility::BeginWindowLayout(windowId, style, hints);
        }
        else
            GUILayoutUtility::BeginWindowLayout(windowId, GUIStyle::get_none(), nullptr);
        set_skin(skin);
        body->Invoke(windowId);
        // Runs after the body, which has by then declared its controls, and before the saved skin
        // returns, so the layout is still worked out under the window's skin.
        if (layout)
            GUILayoutUtility::RunLayout();
        set_skin(saved);
    }

    // [SECTION] The text field
    namespace
    {
        Ref<System::String> Cut(Ref<System::String> text, int32_t maxLength)
        {
            // A negative limit means none, 0 cuts to the empty string, and null passes through.
            // With a limit of 3, "abcd" becomes "abc".
            if (maxLength >= 0 && text.Get() != nullptr && text->get_Length() > maxLength)
                return text->Substring(0, maxLength);
            return text;
        }

        // Editors are found by control id, so cursor and keyboard state carry over from one event
        // to the next only while a field keeps its id.
        Ref<TextEditor> EditorOf(int32_t id) { return Cast<TextEditor>(GUIUtility::GetStateObject(TypeOf<TextEditor>(), id)); }

        void HandleTouch(Rect position, int32_t id, Ref<GUIContent> content, bool multiline, int32_t maxLength, Ref<GUIStyle> style,
                         Ref<System::String> secureText, char16_t maskChar, Ref<TextEditor> editor)
        {
            Ref<Event> current = Event::get_current();
            const EventType type = current->get_type();
            if (type == EventType::Repaint)
            {
                // An open on-screen keyboard is polled on repaint, and its text, cut to the limit,
                // replaces the content. The text is taken before the reference is dropped, and the
                // changed flag is raised only once the keyboard reports done.
                if (editor->keyboardOnScreen.Get() != nullptr)
                {
                    content->set_text(Cut(editor->keyboardOnScreen->get_text(), maxLength));
                    if (editor->keyboardOnScreen->get_done())
                    {
                        editor->keyboardOnScreen = nullptr;
                        GUI::set_changed(true);
                    }
                }
                // The mask is for drawing only. The clear text goes back into content afterwards,
                // because the caller reads its result from there.
                Ref<System::String> clear = content->get_text();
                if (secureText.Get() != nullptr)
                    content->set_text(GUI::MaskedText(clear, maskChar));
                style->Draw(position, content, id, false);
                content->set_text(clear);
                return;
            }
            if (type != EventType::MouseDown || !position.Contains(current->get_mousePosition()))
                return;
            GUIUtility::set_hotControl(id);
            const int32_t hot = GUI::get_hotTextFieldId();
            // Dropping the other field's keyboard reference stops it from copying keyboard text on
            // its next repaint. With -1 or this field's own id there is no other editor to reset.
            if (hot != -1 && hot != id)
                EditorOf(hot)->keyboardOnScreen = nullptr;
            GUI::set_hotTextFieldId(id);
            if (GUIUtility::get_keyboardControl() != id)
                GUIUtility::set_keyboardControl(id);
            // For a secure field the keyboard starts with secureText, not the content's text; the
            // same null test is passed on as a flag.
            editor->keyboardOnScreen = TouchScreenKeyboard::Open(secureText.Get() != nullptr ? secureText : content->get_text(), 0, true, multiline,
                                                         secureText.Get() != nullptr, false, System::String::Empty());
            current->Use();
        }

        void HandleDesktop(Rect position, int32_t id, Ref<GUIContent> content, bool multiline, int32_t maxLength, Ref<GUIStyle> style,
                           Ref<TextEditor> editor)
        {
            Ref<Event> current = Event::get_current();
            bool changed = false;
            // A break goes on to the shared steps after the switch, while a return skips them,
            // including the one that reports text field input.
            switch (current->get_type())
            {
            case EventType::MouseDown:
                if (!position.Contains(current->get_mousePosition()))
                    break;
                // The hot control claims the drag and release that follow, the keyboard control
                // the key events.
                GUIUtility::set_hotControl(id);
                GUIUtility::set_keyboardControl(id);
                editor->hasFocus = true;
                // Has to come before the selections below, which start from the cursor.
                editor->PlaceCursorAt(current->get_mousePosition());
                {
                    Ref<GUISettings> settings = GUI::get_skin()->get_settings();
                    const int32_t clicks = current->get_clickCount();
                    // Whole-unit dragging is switched on only for a double or triple click that
                    // the skin's settings allow; other click counts just place the cursor.
                    if (clicks == 2 && settings->get_doubleClickSelectsWord())
                    {
                        editor->SelectWordAtCursor();
                        editor->SetDragSnapMode(0);
                        editor->SetDragSelectsWholeUnits(true);
                    }
                    else if (clicks == 3 && settings->get_tripleClickSelectsLine())
                    {
                        editor->SelectParagraphAtCursor();
                        editor->SetDragSelectsWholeUnits(true);
                        editor->SetDragSnapMode(1);
                    }
                }
                current->Use();
                break;
            case EventType::MouseDrag:
                // Tests ownership, not position, so a drag that began in the field goes on
                // selecting outside its rectangle.
                if (GUIUtility::get_hotControl() != id)
                    break;
                if (current->get_shift())
                    editor->PlaceCursorAt(current->get_mousePosition());
                else
                    editor->DragSelectTo(current->get_mousePosition());
                current->Use();
                break;
            case EventType::MouseUp:
                if (GUIUtility::get_hotControl() != id)
                    break;
                // Switched off on release so that the next plain drag does not inherit the
                // whole-unit mode of a double or triple click.
                editor->SetDragSelectsWholeUnits(false);
                GUIUtility::set_hotControl(0);
                current->Use();
                break;
            case EventType::KeyDown:
            {
                if (GUIUtility::get_keyboardControl() != id)
                    return;
                // Keys the editor handles itself end here and count as a change, whether or not
                // the text differs.
                if (editor->HandleKey(current))
                {
                    current->Use();
                    changed = true;
                    content->set_text(editor->get_text());
                    break;
                }
                const char16_t c = current->get_character();
                // Tab leaves the event unused for other code. Both the key code and the character
                // are tested, since either may carry it.
                if (current->get_keyCode() == 9 || c == '\t')
                    return;
                // A single-line field refuses a newline unless Alt is held, and leaves the event
                // unused.
                if (c == 10 && !multiline && !current->get_alt())
                    return;
                Ref<Font> font = style->get_font();
                if (!Object::op_Implicit(font))
                    font = GUI::get_skin()->get_font();
                // A newline skips the font test. Other characters need a font that contains them;
                // a non-zero one that the font lacks is ignored and its event stays unused.
                if (c == 10 || (Object::op_Implicit(font) && font->HasCharacter(c)))
                {
                    editor->InsertChar(c);
                    changed = true;
                }
                else if (c == 0)
                {
                    // Character 0 is a key event without text. If a composition is in progress, a
                    // fixed text replaces the selection; the event is used either way.
                    Ref<System::String> composition = Input::get_compositionString();
                    if (composition.Get() != nullptr && composition->get_Length() > 0)
                    {
                        editor->ReplaceSelection(ApiTexts::TextEditorCompositionReplacement());
                        changed = true;
                    }
                    current->Use();
                }
                break;
            }
            case EventType::Repaint:
                // The field with keyboard control is drawn by its editor, which adds the cursor;
                // others are drawn by the style alone.
                if (GUIUtility::get_keyboardControl() != id)
                    style->Draw(position, content, id, false);
                else
                    editor->DrawWithCursor(content->get_text());
                break;
            default:
                break;
            }
            if (GUIUtility::get_keyboardControl() == id)
                GUIUtility::set_textFieldInput(true);
            if (changed)
            {
                GUI::set_changed(true);
                // The limit is applied after the edit. With a limit of 3, typing d after "abc"
                // leaves "abcd" in the editor but "abc" in content, and the next DoTextField call
                // loads "abc" back into the editor.
                content->set_text(Cut(editor->get_text(), maxLength));
                current->Use();
            }
        }
    }

    void GUI::DoTextField(Rect position, int32_t id, Ref<GUIContent> content, bool multiline, int32_t maxLength, Ref<GUIStyle> style)
    {
        DoTextField(position, id, content, multiline, maxLength, style, nullptr);
    }
    void GUI::DoTextField(Rect position, int32_t id, Ref<GUIContent> content, bool multiline, int32_t maxLength, Ref<GUIStyle> style,
                          Ref<System::String> secureText)
    {
        DoTextField(position, id, content, multiline, maxLength, style, secureText, 0);
    }

    void GUI::DoTextField(Rect position, int32_t id, Ref<GUIContent> content, bool multiline, int32_t maxLength, Ref<GUIStyle> style,
                          Ref<System::String> secureText, char16_t maskChar)
    {
        GUIUtility::CheckInsideGUIPass();
        content->set_text(Cut(content->get_text(), maxLength));
        Ref<TextEditor> editor = EditorOf(id);
        // The editor is reloaded from the caller's text on each event, so an edit lasts only if
        // the caller keeps the changed content and passes it in again. Text, position, style and
        // id are set before CheckFocus and the handlers, which would otherwise work with values
        // from an earlier event.
        editor->set_text(content->get_text());
        editor->set_position(position);
        editor->style = style;
        editor->multiline = multiline;
        editor->controlID = id;
        editor->CheckFocus();
        // secureText and maskChar reach only the touch handler; the desktop one edits and draws
        // the content as given.
        if (TouchScreenKeyboard::get_isSupported())
            HandleTouch(position, id, content, multiline, maxLength, style, secureText, maskChar, editor);
        else
            HandleDesktop(position, id, content, multiline, maxLength, style, editor);
        // Follows the handler, so the scroll position takes the cursor's new place into account.
        editor->UpdateScrollForEvent(Event::get_current());
    }

    Ref<System::String> GUI::MaskedText(Ref<System::String> text, char16_t maskChar)
    {
        // Masks for repaint, where the text is drawn, and for mouse down, where a press is matched
        // to a place in the drawn text. Other events, such as key down, get the real text back so
        // that editing works on it.
        const EventType type = Event::get_current()->get_type();
        if (type != EventType::Repaint && type != EventType::MouseDown)
            return text;
        const int32_t length = text.Get() != nullptr ? text->get_Length() : 0;
        // One mask character for each character keeps positions aligned: "abc" with '*' gives
        // "***", and null gives the empty string.
        return System::String::Empty()->PadRight(length, maskChar);
    }

    void GUI::DoLabel(Rect position, Ref<GUIContent> content, System::IntPtr style)
    {
        QUORAX_ICALL("MorvaEngine.GUI::INTERNAL_CALL_DoLabel(MorvaEngine.Rect&,MorvaEngine.GUIContent,System.IntPtr)",
                     void (*)(Rect*, QuoraxObject*, void*))(&position, content.GetObject(), style.m_value);
    }
    bool GUI::DoButton(Rect position, Ref<GUIContent> content, System::IntPtr style)
    {
        return QUORAX_ICALL("MorvaEngine.GUI::INTERNAL_CALL_DoButton(MorvaEngine.Rect&,MorvaEngine.GUIContent,System.IntPtr)",
                            bool (*)(Rect*, QuoraxObject*, void*))(&position, content.GetObject(), style.m_value);
    }
    bool GUI::DoToggle(Rect position, int32_t id, bool value, Ref<GUIContent> content, System::IntPtr style)
    {
        return QUORAX_ICALL("MorvaEngine.GUI::INTERNAL_CALL_DoToggle(MorvaEngine.Rect&,System.Int32,System.Boolean,MorvaEngine.GUIContent,"
                            "System.IntPtr)",
                            bool (*)(Rect*, int32_t, bool, QuoraxObject*, void*))(&position, id, value, content.GetObject(), style.m_value);
    }

    void GUI::Label(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
    {
        GUIUtility::CheckInsideGUIPass();
        DoLabel(position, content, System::IntPtr{GUIStyle::PtrOf(style)});
    }

    bool GUI::Button(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
    {
        GUIUtility::CheckInsideGUIPass();
        return DoButton(position, content, System::IntPtr{GUIStyle::PtrOf(style)});
    }

    bool GUI::Toggle(Rect position, bool value, Ref<GUIContent> content, Ref<GUIStyle> style)
    {
        GUIUtility::CheckInsideGUIPass();
        const int32_t id = GUIUtility::GetControlID(get_toggleHint(), FocusType::Passive, position);
        // The new state is only returned, not stored, so the caller has to keep it and pass it in
        // as value on the next call.
        return DoToggle(position, id, value, content, System::IntPtr{GUIStyle::PtrOf(style)});
    }
}

QUORAX_REGISTER(MorvaEngine::GUIContent, MorvaEngine::kImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(m_Text, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Image, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Tooltip, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Text, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Image, QUORAX_PRIVATE);
    QUORAX_FIELD(s_TextImage, QUORAX_PRIVATE);
    QUORAX_FIELD(s_EmptyContent, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(quorax::Ref<System::String>);
    QUORAX_CONSTRUCTOR(quorax::Ref<System::String>, quorax::Ref<MorvaEngine::Texture>, quorax::Ref<System::String>);
    QUORAX_CONSTRUCTOR(quorax::Ref<MorvaEngine::GUIContent>);
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(set_text);
    QUORAX_METHOD(set_image);
    QUORAX_METHOD(set_tooltip);
    QUORAX_METHOD(TempText);
    QUORAX_METHOD(TempImage);
    QUORAX_METHOD(ClearTemporaryContents);
}

QUORAX_REGISTER(MorvaEngine::GUILayer, MorvaEngine::kImage)
{
    QUORAX_METHOD(HitTest);
}

QUORAX_REGISTER(MorvaEngine::GUIClip, MorvaEngine::kImage)
{
    QUORAX_METHOD(SetMatrix);
}

QUORAX_REGISTER(MorvaEngine::GUI::WindowBody, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(MorvaEngine::GUI, MorvaEngine::kImage)
{
    QUORAX_NESTED(MorvaEngine::GUI::WindowBody);
    QUORAX_METHOD(CallWindowDelegate);
    QUORAX_FIELD(s_HotTextFieldId, QUORAX_PRIVATE);
    QUORAX_FIELD(s_ToggleHint, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Skin, QUORAX_PRIVATE);
    QUORAX_METHOD(set_changed);
    QUORAX_METHOD(set_matrix);
    QUORAX_METHOD(get_skin);
    QUORAX_METHOD(set_skin);
    QUORAX_METHOD(Label);
    QUORAX_METHOD(Button);
    QUORAX_METHOD(Toggle);
    // The name is overloaded, so the signature picks the eight-parameter version; the two shorter
    // ones are not registered.
    QUORAX_OVERLOAD(DoTextField, void(MorvaEngine::Rect, int32_t, quorax::Ref<MorvaEngine::GUIContent>, bool, int32_t,
                                      quorax::Ref<MorvaEngine::GUIStyle>, quorax::Ref<System::String>, char16_t));
    QUORAX_METHOD(MaskedText);
}
