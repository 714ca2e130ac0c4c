#include "Managed/UI/EventSystems/EventData.h"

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
