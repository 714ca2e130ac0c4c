#include "Managed/UI/Widgets/Toggle.h"

#include "Managed/Api/Core/Serialization.h"

QUORAX_REGISTER(MorvaEngine::UI::Toggle, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_IsOn, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "isOn"));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_isOn);
    QUORAX_METHOD(set_isOn);
}
