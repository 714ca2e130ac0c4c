/*
 * Holds up to kSlotCount cameras in a static array, so that one call can switch multisampling on
 * all of them.
 */
#include "Game/Common/CameraRegistry.h"

#include "Game/UI/GameComponents.h"
#include "Managed/Api/Logging/Debug.h"

namespace game
{
    Ref<Array<Ref<MsaaCamera>>> CameraRegistry::Slots()
    {
        if (s_Slots.Get() == nullptr)
            s_Slots = Array<Ref<MsaaCamera>>::New(kSlotCount);
        return s_Slots;
    }

    int32_t CameraRegistry::Register(Ref<MsaaCamera> camera)
    {
        if (MorvaEngine::Object::op_Implicit(camera))
        {
            Ref<Array<Ref<MsaaCamera>>> slots = Slots();
            for (int32_t i = 0; i < kSlotCount; ++i)
            {
                // A slot whose camera has been destroyed counts as free: with slots 0 to 2 taken
                // and the camera in 1 gone, the next one gets 1.
                if (!MorvaEngine::Object::op_Implicit(slots->at(i)))
                {
                    slots->at(i) = camera;
                    return i;
                }
            }
        }
        // Reached both for a full array and for a camera that is null or gone.
        MorvaEngine::Debug::LogWarning(QUORAX_STR("CameraRegistry: no slot for the camera"));
        return -1;
    }

    void CameraRegistry::Unregister(Ref<MsaaCamera> camera)
    {
        Ref<Array<Ref<MsaaCamera>>> slots = Slots();
        // Compares references without a liveness test, so a camera can still be removed while it
        // is being destroyed. There is no early exit: every slot holding it is emptied.
        for (int32_t i = 0; i < kSlotCount; ++i)
            if (slots->at(i).Get() == camera.Get())
                slots->at(i) = nullptr;
    }

    void CameraRegistry::SetMsaaAll(bool on)
    {
        Ref<Array<Ref<MsaaCamera>>> slots = Slots();
        for (int32_t i = 0; i < kSlotCount; ++i)
            if (MorvaEngine::Object::op_Implicit(slots->at(i)))
                slots->at(i)->SetMsaa(on);
    }
}

QUORAX_REGISTER(game::CameraRegistry, game::kGameImage)
{
    QUORAX_FIELD(s_Slots, QUORAX_PRIVATE);
    QUORAX_METHOD(Register);
    QUORAX_METHOD(Unregister);
    QUORAX_METHOD(SetMsaaAll);
    QUORAX_METHOD(Slots);
}
