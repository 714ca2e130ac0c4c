#pragma once
// [SECTION] ExtendedButton: a button that tells listeners its new selection state (0 normal,
// 1 highlighted, 2 pressed, 3 disabled) at every state transition of its own (the state
// event, StateChanged); otherwise it is a plain button.

#include "Game/GameImages.h"
#include "Managed/UI/Widgets/Button.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    class ExtendedButton : public MorvaEngine::UI::Button
    {
        QUORAX_CLASS(ExtendedButton, "", "ExtendedButton", MorvaEngine::UI::Button)

    public:
        using StateListener = System::Action<int32_t>;

        ExtendedButton() {}
        void add_StateChanged(Ref<StateListener> listener) { m_StateChanged.Add(listener); }
        void remove_StateChanged(Ref<StateListener> listener) { m_StateChanged.Remove(listener); }

    protected:
        void DoStateTransition(SelectionState state, bool instant) override;

    private:
        quorax::Event<StateListener> m_StateChanged;
    };
}
