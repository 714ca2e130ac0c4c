#pragma once
// [SECTION] WaitingDisplay: the application services' waiting display: SetShown stores the
// shown flag and activates or deactivates the display object (when the scene gave one).

#include "Game/GameImages.h"

namespace MorvaEngine
{
    class GameObject;
}

namespace game
{
    class WaitingDisplay final : public System::Object
    {
        QUORAX_CLASS(WaitingDisplay, "", "WaitingDisplay", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void SetShown(bool shown);
        static bool get_Shown() { return s_Shown; }

        static inline Ref<MorvaEngine::GameObject> displayObject;

    private:
        static inline bool s_Shown;
    };
}
