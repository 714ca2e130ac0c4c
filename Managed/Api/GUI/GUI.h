#pragma once
// [SECTION] MorvaEngine.GUI (the controls with an explicit rectangle, the changed flag, the
// GUI matrix, the current skin), MorvaEngine.GUIContent (what a control shows, with the
// shared temporary contents that every control rewrites and every pass clears) and
// MorvaEngine.GUIClip. Behaviour, hit testing and drawing are native; these classes check
// the GUI pass, pick control IDs and forward.

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Matrix4x4.h"
#include "Managed/Api/Math/Geometry.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine
{
    class GUISkin;
    class GUIStyle;
    class Texture;

    class GUIContent final : public System::Object
    {
        QUORAX_CLASS(GUIContent, "MorvaEngine", "GUIContent", System::Object)
        QUORAX_CCTOR(GUIContent)

    public:
        GUIContent();  // empty text and tooltip, no image
        explicit GUIContent(Ref<System::String> text);
        GUIContent(Ref<System::String> text, Ref<Texture> image, Ref<System::String> tooltip);
        explicit GUIContent(Ref<GUIContent> source);

        Ref<System::String> get_text() const { return m_Text; }
        void set_text(Ref<System::String> value) { m_Text = value; }
        Ref<Texture> get_image() const { return m_Image; }
        void set_image(Ref<Texture> value) { m_Image = value; }
        Ref<System::String> get_tooltip() const { return m_Tooltip; }
        void set_tooltip(Ref<System::String> value) { m_Tooltip = value; }

        // The one temporary text content, now holding text (and an empty tooltip).
        static Ref<GUIContent> TempText(Ref<System::String> text);
        static Ref<GUIContent> TempImage(Ref<Texture> image);
        // Drops what the temporary contents hold; the end of every GUI pass.
        static void ClearTemporaryContents();
        static Ref<GUIContent> get_emptyContent() { TypeInit<GUIContent>(); return s_EmptyContent; }

    private:
        Ref<System::String> m_Text;
        Ref<Texture> m_Image;
        Ref<System::String> m_Tooltip;

        static inline Ref<GUIContent> s_Text;
        static inline Ref<GUIContent> s_Image;
        static inline Ref<GUIContent> s_TextImage;
        static inline Ref<GUIContent> s_EmptyContent;
    };

    class GUIClip final : public System::Object
    {
        QUORAX_CLASS(GUIClip, "MorvaEngine", "GUIClip", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void SetMatrix(Matrix4x4 m);
    };

    class GUIElement;

    // The camera's layer of legacy screen elements: which element lies under a screen position.
    class GUILayer final : public Behaviour
    {
        QUORAX_CLASS(GUILayer, "MorvaEngine", "GUILayer", Behaviour)

    public:
        Ref<GUIElement> HitTest(Vector3 screenPosition);  // null when none
    };

    class GUI final : public System::Object
    {
        QUORAX_CLASS(GUI, "MorvaEngine", "GUI", System::Object)
        QUORAX_CCTOR(GUI)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        class WindowBody final : public System::MulticastDelegate, public quorax::DelegateType<WindowBody, void(int32_t)>
        {
            QUORAX_CLASS(WindowBody, "MorvaEngine", "WindowFunction", System::MulticastDelegate)
        };

        // Called by the native driver for every window of a pass: the window's layout set,
        // its skin around the body, and its layout in the layout event.
        static void CallWindowDelegate(Ref<WindowBody> body, int32_t windowId, int32_t ownerId, Ref<GUISkin> skin, int32_t forceRect,
                                       float width, float height, Ref<GUIStyle> style);

        static void set_changed(bool value);
        static void set_matrix(Matrix4x4 value) { GUIClip::SetMatrix(value); }

        // The current skin (the default one when none was set); inside a GUI pass only.
        static Ref<GUISkin> get_skin();
        // Null or destroyed selects the default skin.
        static void set_skin(Ref<GUISkin> value);

        static void Label(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style);
        static bool Button(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style);
        // Takes a control ID (toggleHint, passive focus, the rectangle) before the native toggle.
        static bool Toggle(Rect position, bool value, Ref<GUIContent> content, Ref<GUIStyle> style);

        // The text field: edits content's text by the current event (the on-screen keyboard
        // where the platform has one, mouse and keys elsewhere); maxLength < 0 is no limit; a
        // non-null secureText is a password field shown with maskChar.
        static void DoTextField(Rect position, int32_t id, Ref<GUIContent> content, bool multiline, int32_t maxLength, Ref<GUIStyle> style);
        static void DoTextField(Rect position, int32_t id, Ref<GUIContent> content, bool multiline, int32_t maxLength, Ref<GUIStyle> style,
                                Ref<System::String> secureText);
        static void DoTextField(Rect position, int32_t id, Ref<GUIContent> content, bool multiline, int32_t maxLength, Ref<GUIStyle> style,
                                Ref<System::String> secureText, char16_t maskChar);
        // maskChar repeated over text's length in repaint and mouse-down events; else text.
        static Ref<System::String> MaskedText(Ref<System::String> text, char16_t maskChar);

        static int32_t get_toggleHint() { TypeInit<GUI>(); return s_ToggleHint; }
        static int32_t get_hotTextFieldId() { TypeInit<GUI>(); return s_HotTextFieldId; }
        static void set_hotTextFieldId(int32_t value) { TypeInit<GUI>(); s_HotTextFieldId = value; }

    private:
        static void DoSetSkin(Ref<GUISkin> skin);
        static void DoLabel(Rect position, Ref<GUIContent> content, System::IntPtr style);
        static bool DoButton(Rect position, Ref<GUIContent> content, System::IntPtr style);
        static bool DoToggle(Rect position, int32_t id, bool value, Ref<GUIContent> content, System::IntPtr style);

        static inline int32_t s_HotTextFieldId;
        static inline int32_t s_ToggleHint;
        static inline Ref<GUISkin> s_Skin;
    };
}
