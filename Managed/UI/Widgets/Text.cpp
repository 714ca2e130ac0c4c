#include "Managed/UI/Widgets/Text.h"

#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Utility/SetPropertyUtility.h"

namespace MorvaEngine::UI
{
    void Text::set_text(Ref<System::String> value)
    {
        if (System::String::IsNullOrEmpty(value))
        {
            if (System::String::IsNullOrEmpty(m_Text))
                return;
            m_Text = System::String::Empty();
            SetVerticesDirty();
            return;
        }
        if (System::String::op_Equality(m_Text, value))
            return;
        m_Text = value;
        SetVerticesDirty();
        SetLayoutDirty();
    }

    void Image::set_sprite(Ref<Sprite> value)
    {
        if (SetPropertyUtility::SetClass(m_Sprite, value))
            SetAllDirty();
    }

    Ref<Sprite> Image::get_overrideSprite() { return Object::op_Implicit(m_OverrideSprite) ? m_OverrideSprite : m_Sprite; }

    void Image::set_overrideSprite(Ref<Sprite> value)
    {
        if (SetPropertyUtility::SetClass(m_OverrideSprite, value))
            SetAllDirty();
    }
}

QUORAX_REGISTER(MorvaEngine::UI::Text, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Text, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(set_text);
}

QUORAX_REGISTER(MorvaEngine::UI::Image, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Sprite, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_OverrideSprite, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_sprite);
    QUORAX_METHOD(set_sprite);
    QUORAX_METHOD(get_overrideSprite);
    QUORAX_METHOD(set_overrideSprite);
}

QUORAX_REGISTER(MorvaEngine::UI::InputField, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Text, QUORAX_PROTECTED);
    QUORAX_FIELD(m_OnValidateInput, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(set_text);
    QUORAX_METHOD(get_onValidateInput);
    QUORAX_METHOD(set_onValidateInput);
    QUORAX_NESTED(MorvaEngine::UI::InputField::OnValidateInput);
}

QUORAX_REGISTER(MorvaEngine::UI::InputField::OnValidateInput, MorvaEngine::UI::kUiImage)
{
    QUORAX_METHOD(Invoke);
}
