#pragma once
// [SECTION] StateSelectable and ColorTintGroup.
//   - StateSelectable: a selectable that publishes each state transition as stateChanged
//     (state, instant), states 0 normal, 1 highlighted, 2 pressed, 3 disabled; disabling it
//     raises (3, true) after the selectable's own disable.
//   - ColorTintGroup: follows the StateSelectable on its object and cross-fades every
//     graphic of its direct children (found at wake-up, in child order) to the block's colour
//     for the state times its multiplier, ignoring the time scale; only while enabled and
//     active. A child without a graphic is skipped. Disabling the group (or its object)
//     turns every graphic white at once.
//   selectable->stateChanged->AddListener(action);   // (int32 state, bool instant)

#include "Game/GameImages.h"
#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/UI/Widgets/Selectable.h"

namespace MorvaEngine::UI
{
    class Graphic;
}

namespace game
{
    class StateSelectable : public MorvaEngine::UI::Selectable
    {
        QUORAX_CLASS(StateSelectable, "", "StateSelectable", MorvaEngine::UI::Selectable)

    public:
        using StateEvent = MorvaEngine::Events::MorvaEvent<int32_t, bool>;

        StateSelectable();
        int32_t get_StateValue() { return stateValue; }

    protected:
        void DoStateTransition(SelectionState state, bool instant) override;
        void OnDisable() override;

    public:
        int32_t stateValue;
        Ref<StateEvent> stateChanged;
    };

    class ColorTintGroup : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ColorTintGroup, "", "ColorTintGroup", MorvaEngine::ManagedBehaviour)

    public:
        using GraphicList = System::Collections::Generic::List<Ref<MorvaEngine::UI::Graphic>>;

        ColorTintGroup();

        void Awake();
        void OnDestroy();
        void OnDisable() { ResetTint(); }
        void DoStateTransition(int32_t state, bool instant);
        void ResetTint();
        void ShowNormal(bool instant) { DoStateTransition(0, instant); }
        void ShowNormalInstant() { DoStateTransition(0, true); }

        bool enabledTint;
        MorvaEngine::UI::ColorBlock colors;
        Ref<GraphicList> graphics;

    private:
        void Tint(MorvaEngine::Color color, bool instant);
    };
}
