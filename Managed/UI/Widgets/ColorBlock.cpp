#include "Managed/UI/Widgets/ColorBlock.h"

#include "Managed/Api/Core/Serialization.h"

namespace MorvaEngine::UI
{
    namespace
    {
        Color FromBytes(int r, int g, int b, int a) { return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }
    }

    ColorBlock ColorBlock::get_defaultColorBlock()
    {
        ColorBlock block;
        block.m_NormalColor = FromBytes(255, 255, 255, 255);
        block.m_HighlightedColor = FromBytes(245, 245, 245, 255);
        block.m_PressedColor = FromBytes(200, 200, 200, 255);
        block.m_DisabledColor = FromBytes(200, 200, 200, 128);
        block.m_ColorMultiplier = 1.0f;
        block.m_FadeDuration = 0.1f;
        return block;
    }

    bool ColorBlock::Equals(const ColorBlock& other) const
    {
        return m_NormalColor == other.m_NormalColor && m_HighlightedColor == other.m_HighlightedColor &&
               m_PressedColor == other.m_PressedColor && m_DisabledColor == other.m_DisabledColor &&
               m_ColorMultiplier == other.m_ColorMultiplier && m_FadeDuration == other.m_FadeDuration;
    }

    bool ColorBlock::Equals(Ref<System::Object> other) const
    {
        QuoraxObject* object = other.GetObject();
        if (object == nullptr || object->QuoraxGetClass() != ClassOf<ColorBlock>())
            return false;
        return Equals(Unbox<ColorBlock>(other));
    }

    int32_t ColorBlock::GetHashCode() const
    {
        uint32_t hash = (uint32_t)m_NormalColor.GetHashCode();
        for (int32_t h : { m_HighlightedColor.GetHashCode(), m_PressedColor.GetHashCode(), m_DisabledColor.GetHashCode(),
                           MorvaEngine::detail::FloatHash(m_ColorMultiplier), MorvaEngine::detail::FloatHash(m_FadeDuration) })
            hash = hash * 31u + (uint32_t)h;
        return (int32_t)hash;
    }
}

QUORAX_REGISTER(MorvaEngine::UI::ColorBlock, MorvaEngine::UI::kUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(m_NormalColor, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "normalColor"));
    QUORAX_FIELD(m_HighlightedColor, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "highlightedColor"),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "m_SelectedColor"));
    QUORAX_FIELD(m_PressedColor, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "pressedColor"));
    QUORAX_FIELD(m_DisabledColor, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "disabledColor"));
    QUORAX_FIELD(m_ColorMultiplier, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_FadeDuration, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "fadeDuration"));
    QUORAX_METHOD(get_normalColor);
    QUORAX_METHOD(set_normalColor);
    QUORAX_METHOD(get_highlightedColor);
    QUORAX_METHOD(set_highlightedColor);
    QUORAX_METHOD(get_pressedColor);
    QUORAX_METHOD(set_pressedColor);
    QUORAX_METHOD(get_disabledColor);
    QUORAX_METHOD(set_disabledColor);
    QUORAX_METHOD(get_colorMultiplier);
    QUORAX_METHOD(set_colorMultiplier);
    QUORAX_METHOD(get_fadeDuration);
    QUORAX_METHOD(set_fadeDuration);
    QUORAX_METHOD(get_defaultColorBlock);
    QUORAX_OVERLOAD(Equals, bool(Ref<System::Object>));
    QUORAX_METHOD(GetHashCode);
    QUORAX_METHOD(op_Equality);
    QUORAX_METHOD(op_Inequality);
}
