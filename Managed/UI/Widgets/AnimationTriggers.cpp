#include "Managed/UI/Widgets/AnimationTriggers.h"

#include "Managed/Api/Core/Serialization.h"

namespace MorvaEngine::UI
{
    AnimationTriggers::AnimationTriggers()
    {
        m_NormalTrigger = QUORAX_STR("Normal");
        m_HighlightedTrigger = QUORAX_STR("Highlighted");
        m_PressedTrigger = QUORAX_STR("Pressed");
        m_DisabledTrigger = QUORAX_STR("Disabled");
    }
}

#define MORVA_FORMERLY(Name) QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, Name)
QUORAX_REGISTER(MorvaEngine::UI::AnimationTriggers, MorvaEngine::UI::kUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(m_NormalTrigger, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), MORVA_FORMERLY("normalTrigger"));
    QUORAX_FIELD(m_HighlightedTrigger, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), MORVA_FORMERLY("m_SelectedTrigger"),
                 MORVA_FORMERLY("highlightedTrigger"));
    QUORAX_FIELD(m_PressedTrigger, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), MORVA_FORMERLY("pressedTrigger"));
    QUORAX_FIELD(m_DisabledTrigger, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), MORVA_FORMERLY("disabledTrigger"));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_normalTrigger);
    QUORAX_METHOD(set_normalTrigger);
    QUORAX_METHOD(get_highlightedTrigger);
    QUORAX_METHOD(set_highlightedTrigger);
    QUORAX_METHOD(get_pressedTrigger);
    QUORAX_METHOD(set_pressedTrigger);
    QUORAX_METHOD(get_disabledTrigger);
    QUORAX_METHOD(set_disabledTrigger);
}
#undef MORVA_FORMERLY
