#pragma once
// [SECTION] MsaaRegistry: the cameras whose multisample anti-aliasing follows the quality
// setting, in 20 fixed slots (one shared instance, made on first use). Register stores a live
// camera component in the first empty slot and answers its index (-1, with a warning, when
// all are taken; -1 for a missing component); Unregister empties the camera's own slot;
// SetAll switches every live camera. Main thread only.

#include "Game/GameImages.h"

namespace game
{
    class MsaaCamera;

    class MsaaRegistry final : public System::Object
    {
        QUORAX_CLASS(MsaaRegistry, "", "MsaaRegistry", System::Object)

    public:
        static constexpr int32_t kCapacity = 20;
        static constexpr const char* kFullWarning = "MsaaRegistry: all camera slots are taken";

        MsaaRegistry();
        static Ref<MsaaRegistry> get_Instance();
        static void ResetForTests() { s_Instance = nullptr; }
        int32_t get_Capacity() { return kCapacity; }
        int32_t get_Count() { return Count; }
        void set_Count(int32_t value) { Count = value; }
        int32_t Register(Ref<MsaaCamera> camera);
        void Unregister(Ref<MsaaCamera> camera);
        void SetAll(bool on);

        int32_t Count;
        Ref<Array<Ref<MsaaCamera>>> Slots;

    private:
        static inline Ref<MsaaRegistry> s_Instance;
    };
}
