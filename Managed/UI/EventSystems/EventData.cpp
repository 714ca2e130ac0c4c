#include "Managed/UI/EventSystems/EventData.h"

#include "Managed/Api/Rendering/Camera.h"

QUORAX_REGISTER(MorvaEngine::EventSystems::AbstractEventData, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Used, QUORAX_PROTECTED);
    QUORAX_METHOD(Reset);
    QUORAX_METHOD(Use);
    QUORAX_METHOD(get_used);
}

QUORAX_REGISTER(MorvaEngine::EventSystems::BaseEventData, MorvaEngine::UI::kUiImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MorvaEngine::EventSystems::PointerEventData, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Position, QUORAX_PRIVATE);
    QUORAX_FIELD(m_PressEventCamera, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_position);
    QUORAX_METHOD(set_position);
    QUORAX_METHOD(get_pressEventCamera);
    QUORAX_METHOD(set_pressEventCamera);
}
