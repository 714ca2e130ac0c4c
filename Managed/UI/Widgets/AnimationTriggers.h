#pragma once
// [SECTION] MorvaEngine.UI.AnimationTriggers: the animator trigger names a selectable's
// animation transition sets for its normal, highlighted, pressed and disabled states.

#include "Managed/UI/UICommon.h"

namespace MorvaEngine::UI
{
    class AnimationTriggers final : public System::Object
    {
        QUORAX_CLASS(AnimationTriggers, "MorvaEngine.UI", "AnimationTriggers", System::Object)

    public:
        AnimationTriggers();

        Ref<System::String> get_normalTrigger() { return m_NormalTrigger; }
        void set_normalTrigger(Ref<System::String> value) { m_NormalTrigger = value; }
        Ref<System::String> get_highlightedTrigger() { return m_HighlightedTrigger; }
        void set_highlightedTrigger(Ref<System::String> value) { m_HighlightedTrigger = value; }
        Ref<System::String> get_pressedTrigger() { return m_PressedTrigger; }
        void set_pressedTrigger(Ref<System::String> value) { m_PressedTrigger = value; }
        Ref<System::String> get_disabledTrigger() { return m_DisabledTrigger; }
        void set_disabledTrigger(Ref<System::String> value) { m_DisabledTrigger = value; }

    private:
        Ref<System::String> m_NormalTrigger;
        Ref<System::String> m_HighlightedTrigger;
        Ref<System::String> m_PressedTrigger;
        Ref<System::String> m_DisabledTrigger;
    };
}
