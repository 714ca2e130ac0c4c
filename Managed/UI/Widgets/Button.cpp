#include "Managed/UI/Widgets/Button.h"

#include "Managed/Api/Core/Serialization.h"

namespace MorvaEngine::UI
{
    Button::Button() { m_OnClick = New<ButtonClickedEvent>(); }
}

QUORAX_REGISTER(MorvaEngine::UI::Button::ButtonClickedEvent, MorvaEngine::UI::kUiImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(MorvaEngine::UI::Button, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_OnClick, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "onClick"));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_onClick);
    QUORAX_METHOD(set_onClick);
}
