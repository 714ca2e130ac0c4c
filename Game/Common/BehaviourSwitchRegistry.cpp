/*
 * Keeps a shared list of behaviours so that one call can enable or disable them together. A
 * behaviour enters the list in Start and leaves it in OnDestroy, both through get_Instance, while
 * the slot search itself is done by the fixed_slots helpers on Slots and Count.
 */
#include "Game/Common/BehaviourSwitchRegistry.h"

#include "Game/Common/FixedSlots.h"

namespace game
{
    // [SECTION] SwitchedBehaviour
    void SwitchedBehaviour::Start()
    {
        // SlotIndex stays -1 when no slot was free; SetAll then never reaches this behaviour.
        SlotIndex = BehaviourSwitchRegistry::get_Instance()->Register(Ref<SwitchedBehaviour>(this));
    }

    void SwitchedBehaviour::OnDestroy() { BehaviourSwitchRegistry::get_Instance()->Unregister(Ref<SwitchedBehaviour>(this)); }

    // [SECTION] BehaviourSwitchRegistry
    BehaviourSwitchRegistry::BehaviourSwitchRegistry()
    {
        Count = 0;
        Slots = Array<Ref<SwitchedBehaviour>>::New(kCapacity);
    }

    Ref<BehaviourSwitchRegistry> BehaviourSwitchRegistry::get_Instance()
    {
        // Either a Start or a SetAll may come first, so whichever asks first makes the instance.
        if (s_Instance.Get() == nullptr)
            s_Instance = New<BehaviourSwitchRegistry>();
        return s_Instance;
    }

    int32_t BehaviourSwitchRegistry::Register(Ref<SwitchedBehaviour> behaviour) { return fixed_slots::Register(Slots, behaviour, Count, kFullWarning); }

    void BehaviourSwitchRegistry::Unregister(Ref<SwitchedBehaviour> behaviour) { fixed_slots::Unregister(Slots, behaviour, Count); }

    void BehaviourSwitchRegistry::SetAll(bool on)
    {
        // Walks the whole capacity rather than Count, because emptied slots can leave gaps between
        // live ones. The value is not remembered: a behaviour registered later keeps its own
        // enabled state until the next SetAll.
        for (int32_t i = 0; i < kCapacity; ++i)
            if (MorvaEngine::Object::op_Implicit(Slots->at(i)))
                Slots->at(i)->set_enabled(on);
    }
}

QUORAX_REGISTER(game::SwitchedBehaviour, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(SlotIndex);
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(OnDestroy, QUORAX_PRIVATE);
    QUORAX_METHOD(get_SlotIndex);
    QUORAX_METHOD(set_SlotIndex);
}
QUORAX_REGISTER(game::BehaviourSwitchRegistry, game::kGameImage)
{
    QUORAX_FIELD(Count);
    QUORAX_FIELD(Slots);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(get_Capacity);
    QUORAX_METHOD(get_Count);
    QUORAX_METHOD(set_Count);
    QUORAX_METHOD(Register);
    QUORAX_METHOD(Unregister);
    QUORAX_METHOD(SetAll);
}
