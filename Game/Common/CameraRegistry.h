#pragma once
// [SECTION] CameraRegistry: the cameras whose multisample anti-aliasing is switched together.
// Register keeps a camera component in the first free of 20 slots and answers its index (-1
// and a warning when all are taken or the component is gone); Unregister clears its slot;
// SetMsaaAll switches every registered camera.

#include "Game/GameImages.h"

namespace game
{
    class MsaaCamera;

    class CameraRegistry final : public System::Object
    {
        QUORAX_CLASS(CameraRegistry, "", "CameraRegistry", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr int32_t kSlotCount = 20;

        static int32_t Register(Ref<MsaaCamera> camera);
        static void Unregister(Ref<MsaaCamera> camera);
        static void SetMsaaAll(bool on);
        static Ref<Array<Ref<MsaaCamera>>> Slots();
        static void ResetForTests() { s_Slots = nullptr; }

    private:
        static inline Ref<Array<Ref<MsaaCamera>>> s_Slots;
    };
}
