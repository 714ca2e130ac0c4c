#include "Managed/UI/Widgets/Text.h"

#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Utility/SetPropertyUtility.h"
#include "Managed/UI/Widgets/FontData.h"

namespace MorvaEngine::UI
{
    Text::Text()
    {
        m_FontData = FontData::get_defaultFontData();
        set_useLegacyMeshGeneration(false);
    }

    Ref<Font> Text::get_font() { return m_FontData->get_font(); }

    void Text::set_font(Ref<Font> value)
    {
        if (Object::CompareObjects(m_FontData->get_font(), value))
            return;
        FontUpdateTracker::UntrackText(Ref<Text>(this));
        m_FontData->set_font(value);
        FontUpdateTracker::TrackText(Ref<Text>(this));
        SetAllDirty();
    }

    void Text::FontTextureChanged()
    {
        if (!Object::op_Implicit(Ref<Object>(this)) || m_DisableFontTextureRebuiltCallback)
            return;
        if (!IsActive())
            return;
        if (CanvasUpdateRegistry::IsRebuildingGraphics() || CanvasUpdateRegistry::IsRebuildingLayout())
            UpdateGeometry();
        else
            SetAllDirty();
    }

    void Text::OnEnable()
    {
        MaskableGraphic::OnEnable();
        FontUpdateTracker::TrackText(Ref<Text>(this));
    }

    void Text::OnDisable()
    {
        FontUpdateTracker::UntrackText(Ref<Text>(this));
        MaskableGraphic::OnDisable();
    }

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
    QUORAX_FIELD(m_FontData, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Text, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_DisableFontTextureRebuiltCallback, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_font);
    QUORAX_METHOD(set_font);
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(set_text);
    QUORAX_METHOD(FontTextureChanged);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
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
