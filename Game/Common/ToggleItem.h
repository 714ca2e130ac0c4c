#pragma once
// [SECTION] ToggleItem: an on/off item of the lobby (a tab, a badge): SetState enables Effect,
// plays the on or off state of ParentAnimator (applied at once) and enables it, shows
// Highlight's object, and stores the state; each step is skipped when its component is
// missing. Awake takes what the scene left unset: the item's own mesh effect (Shadow, so an
// outline too), the parent's animator, and the first image below the item (inactive ones
// included). Start listens to the click of the parent's button (OnClick has nothing of its
// own to do). Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class Animator;
}

namespace game
{
    class ToggleItem : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ToggleItem, "", "ToggleItem", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kOnState = "on";
        static constexpr const char* kOffState = "off";

        ToggleItem() {}
        void Awake();
        void Start();
        void OnClick() {}
        void SetState(bool on);
        void TurnOff() { SetState(false); }
        bool get_IsOn() { return IsOn; }
        void set_IsOn(bool value) { IsOn = value; }

        bool IsOn;
        Ref<MorvaEngine::Component> Highlight;
        Ref<MorvaEngine::Behaviour> Effect;
        Ref<MorvaEngine::Animator> ParentAnimator;
    };
}
