#pragma once
// [SECTION] DebugSwitch: the application's debug component, reached through its static
// instance (set while one is awake); `on` asks for the extra debug logs. First cut: the
// instance and the flag.
// No filed issue completes the first cuts in this file.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class DebugSwitch final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(DebugSwitch, "", "DebugSwitch", MorvaEngine::ManagedBehaviour)

    public:
        DebugSwitch() {}
        void Awake() { instance = Ref<DebugSwitch>(this); }
        void OnDestroy()
        {
            if (instance.Get() == this)
                instance = nullptr;
        }
        // Null-reference error without an instance, as every reader expects one.
        static bool IsOn() { return instance->on; }

        bool on;
        static inline Ref<DebugSwitch> instance;
    };
}
