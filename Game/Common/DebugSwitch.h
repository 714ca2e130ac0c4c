#pragma once
// [SECTION] DebugSwitch: the application's debug component, reached through its static
// instance (set while one is awake); `on` asks for the extra debug logs, which the log
// writers read before each debug line.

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
