/*
 * Keeps a fixed table of cameras and switches their anti-aliasing together. Register and
 * Unregister hand the table and Count to the fixed_slots helpers, which SetAll then walks.
 */
#include "Game/Common/MsaaRegistry.h"

#include "Game/Common/FixedSlots.h"
#include "Game/Common/GameComponents.h"

namespace game
{
    MsaaRegistry::MsaaRegistry()
    {
        Count = 0;
        Slots = Array<Ref<MsaaCamera>>::New(kCapacity);
    }

    Ref<MsaaRegistry> MsaaRegistry::get_Instance()
    {
        // Made without a lock, so two threads could each create one.
        if (s_Instance.Get() == nullptr)
            s_Instance = New<MsaaRegistry>();
        return s_Instance;
    }

    int32_t MsaaRegistry::Register(Ref<MsaaCamera> camera) { return fixed_slots::Register(Slots, camera, Count, kFullWarning); }

    void MsaaRegistry::Unregister(Ref<MsaaCamera> camera) { fixed_slots::Unregister(Slots, camera, Count); }

    void MsaaRegistry::SetAll(bool on)
    {
        // Walks the whole capacity, not Count, since unregistering leaves gaps; empty slots and
        // destroyed cameras fail the test and are skipped.
        for (int32_t i = 0; i < kCapacity; ++i)
            if (MorvaEngine::Object::op_Implicit(Slots->at(i)))
                Slots->at(i)->SetMsaa(on);
    }
}

QUORAX_REGISTER(game::MsaaRegistry, game::kGameImage)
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
