#include "Managed/UI/Widgets/Text.h"

QUORAX_REGISTER(MorvaEngine::UI::Text, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Text, QUORAX_PROTECTED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(set_text);
}

QUORAX_REGISTER(MorvaEngine::UI::Image, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Sprite, QUORAX_PROTECTED);
    QUORAX_FIELD(m_Dirty, QUORAX_PROTECTED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_sprite);
    QUORAX_METHOD(set_sprite);
}

QUORAX_REGISTER(MorvaEngine::UI::InputField, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Text, QUORAX_PROTECTED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(set_text);
}
