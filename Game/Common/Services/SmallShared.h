#pragma once
// [SECTION] Small shared records and behaviours of the application services.
//   - IntEntry: (extra, value, key); the lobby's and a panel's lists find an entry by key
//     and update its value, or append one. Built with (key, value), extra is 0.
//   - AnimHideOnEnd: on an animator state: once layer 0's current state reaches endTime
//     (normalized time), the animator is disabled and its game object deactivated.
//   - SelfDeactivate: Deactivate deactivates the component's own game object.
//   - ParamMarker: a value holder with nothing of its own, to find by type.
//   - BridgeHelper: made by the platform bridge over one of its panels (the object is not
//     kept), stored in Instance; Prepare and Release do nothing.
//   - PlainEntry, PlainComponent: value and component types without members, carried by
//     data and scene objects.

#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/effect_param/UiBehaviours.h"
#include "Managed/Api/Animation/StateMachineBehaviour.h"

namespace game
{
    class IntEntry final : public System::Object
    {
        QUORAX_CLASS(IntEntry, "", "IntEntry", System::Object)

    public:
        IntEntry(int32_t key, int32_t value) : extra(0), value(value), key(key) {}
        IntEntry(int32_t key, int32_t value, int32_t extra) : extra(extra), value(value), key(key) {}

        int32_t extra;
        int32_t value;
        int32_t key;
    };

    class AnimHideOnEnd final : public MorvaEngine::StateMachineBehaviour
    {
        QUORAX_CLASS(AnimHideOnEnd, "", "AnimHideOnEnd", MorvaEngine::StateMachineBehaviour)

    public:
        AnimHideOnEnd() : endTime(0.0f) {}
        using MorvaEngine::StateMachineBehaviour::OnStateUpdate;
        void OnStateUpdate(Ref<MorvaEngine::Animator> animator, MorvaEngine::AnimatorStateInfo state, int32_t layer) override;

        float endTime;
    };

    class SelfDeactivate final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SelfDeactivate, "", "SelfDeactivate", MorvaEngine::ManagedBehaviour)

    public:
        SelfDeactivate() {}
        void Deactivate();
    };

    class ParamMarker final : public ParamNode
    {
        QUORAX_CLASS(ParamMarker, "", "ParamMarker", ParamNode)

    public:
        ParamMarker() {}
    };

    class BridgeHelper final : public ListEntryBase
    {
        QUORAX_CLASS(BridgeHelper, "", "BridgeHelper", ListEntryBase)

    public:
        explicit BridgeHelper(Ref<MorvaEngine::GameObject>) {}
        void Prepare() {}
        void Release() {}
        static Ref<MorvaEngine::GameObject> GameObjectOf(Ref<MorvaEngine::Component> component);

        static inline Ref<BridgeHelper> Instance;
    };

    class PlainEntry final : public ListEntryBase
    {
        QUORAX_CLASS(PlainEntry, "", "PlainEntry", ListEntryBase)

    public:
        PlainEntry() {}
    };

    class PlainComponent final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PlainComponent, "", "PlainComponent", MorvaEngine::ManagedBehaviour)

    public:
        PlainComponent() {}
    };
}
