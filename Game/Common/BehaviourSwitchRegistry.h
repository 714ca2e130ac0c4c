#pragma once
// [SECTION] BehaviourSwitchRegistry and SwitchedBehaviour: behaviours switched on and off
// together by the quality setting, in 20 fixed slots (one shared instance, made on first
// use). The slot rules are MsaaRegistry's: the first empty slot, -1 with a warning when all
// are taken, Unregister empties only the component's own slot. SetAll sets each live
// component's own enabled. A SwitchedBehaviour registers at its start and unregisters when
// destroyed.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class SwitchedBehaviour final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SwitchedBehaviour, "", "SwitchedBehaviour", MorvaEngine::ManagedBehaviour)

    public:
        SwitchedBehaviour() { SlotIndex = -1; }
        void Start();
        void OnDestroy();
        int32_t get_SlotIndex() { return SlotIndex; }
        void set_SlotIndex(int32_t value) { SlotIndex = value; }

        int32_t SlotIndex;
    };

    class BehaviourSwitchRegistry final : public System::Object
    {
        QUORAX_CLASS(BehaviourSwitchRegistry, "", "BehaviourSwitchRegistry", System::Object)

    public:
        static constexpr int32_t kCapacity = 20;
        static constexpr const char* kFullWarning = "BehaviourSwitchRegistry: all behaviour slots are taken";

        BehaviourSwitchRegistry();
        static Ref<BehaviourSwitchRegistry> get_Instance();
        static void ResetForTests() { s_Instance = nullptr; }
        int32_t get_Capacity() { return kCapacity; }
        int32_t get_Count() { return Count; }
        void set_Count(int32_t value) { Count = value; }
        int32_t Register(Ref<SwitchedBehaviour> behaviour);
        void Unregister(Ref<SwitchedBehaviour> behaviour);
        void SetAll(bool on);

        int32_t Count;
        Ref<Array<Ref<SwitchedBehaviour>>> Slots;

    private:
        static inline Ref<BehaviourSwitchRegistry> s_Instance;
    };
}
