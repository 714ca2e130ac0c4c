#pragma once
// [SECTION] Small base types of the panels.
//   - HookedPanelBase: the base of panels whose hooks the derived panels fill: OnOpened,
//     OnBound (object) (derived panels bind their list views after it), six queries that
//     answer false, OnClosing. All do nothing here.
//   - FloatSpan: a float span kept upper first; built as (lower, upper).
//   - IdleBehaviour (empty Start and Update) and BlankBehaviour: placeholders that scene
//     objects carry; they have no effect.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class HookedPanelBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(HookedPanelBase, "", "HookedPanelBase", MorvaEngine::ManagedBehaviour)

    public:
        HookedPanelBase() {}
        virtual void OnOpened() {}
        virtual void OnBound(Ref<System::Object>) {}
        virtual bool IsBusy() { return false; }
        virtual bool IsLocked() { return false; }
        virtual bool IsModal() { return false; }
        virtual bool KeepsOpen() { return false; }
        virtual bool WantsRefresh() { return false; }
        virtual bool HasPending() { return false; }
        virtual void OnClosing() {}
    };

    class FloatSpan final : public System::Object
    {
        QUORAX_CLASS(FloatSpan, "", "FloatSpan", System::Object)

    public:
        FloatSpan(float lower, float upper) : upper(upper), lower(lower) {}

        float upper;
        float lower;
    };

    class IdleBehaviour final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(IdleBehaviour, "", "IdleBehaviour", MorvaEngine::ManagedBehaviour)

    public:
        IdleBehaviour() {}
        void Start() {}
        void Update() {}
    };

    class BlankBehaviour final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(BlankBehaviour, "", "BlankBehaviour", MorvaEngine::ManagedBehaviour)

    public:
        BlankBehaviour() {}
    };
}
