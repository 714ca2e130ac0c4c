#include "Managed/Api/GUI/GUI.h"

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/GUI/Event.h"
#include "Managed/Api/GUI/GUILayout.h"
#include "Managed/Api/GUI/GUISkin.h"
#include "Managed/Api/GUI/GUIStyle.h"
#include "Managed/Api/GUI/GUIUtility.h"
#include "Managed/Api/Rendering/Shader.h"

namespace MorvaEngine
{
    // [SECTION] GUIContent
    void GUIContent::StaticConstructor()
    {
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
    GUIContent::GUIContent(Ref<GUIContent> source)
    {
        m_Text = source->m_Text;
        m_Image = source->m_Image;
        m_Tooltip = source->m_Tooltip;
    }

    Ref<GUIContent> GUIContent::TempText(Ref<System::String> text)
    {
        TypeInit<GUIContent>();
        s_Text->m_Text = text;
        s_Text->m_Tooltip = System::String::Empty();
        return s_Text;
    }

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
        QUORAX_ICALL("MorvaEngine.GUIClip::INTERNAL_CALL_SetMatrix(MorvaEngine.Matrix4x4&)", void (*)(Matrix4x4*))(&m);
    }

    // [SECTION] GUI
    void GUI::StaticConstructor()
    {
        s_HotTextFieldId = -1;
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
        if (!Object::op_Implicit(skin))
            skin = GUIUtility::GetDefaultSkin();
        s_Skin = skin;
        skin->InstallAsCurrent();
    }

    void GUI::CallWindowDelegate(Ref<WindowBody> body, int32_t windowId, int32_t, Ref<GUISkin> skin, int32_t forceRect, float width,
                                 float height, Ref<GUIStyle> style)
    {
        GUILayoutUtility::SelectLayoutSet(windowId, true);
        Ref<GUISkin> saved = get_skin();
        const bool layout = Event::get_current()->get_type() == EventType::Layout;
        if (layout)
        {
            Ref<GUILayoutHints> hints;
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
        if (layout)
            GUILayoutUtility::RunLayout();
        set_skin(saved);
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
}
