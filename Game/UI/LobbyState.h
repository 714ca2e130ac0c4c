#pragma once
// [SECTION] The lobby's state that the UI framework reads:
//   - LobbyState: the pending game number (-1 none) and the lobby view's mode (0 the normal
//     lobby view).
//   - LobbyMain: the lobby's main instance, registered by the platform bridge when it wakes
//     (null before); Quit ends the application through the quit the bridge lends the
//     start-up (AppMain::hooks; the shell terminates the application: the engine shuts down
//     and the process exits with 0). Without a shell nothing ends; the request is logged
//     either way, and an unset quit too.
// Main thread only.

#include "Game/GameImages.h"

namespace game
{
    class LobbyState final : public System::Object
    {
        QUORAX_CLASS(LobbyState, "", "LobbyState", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static int32_t GetMode() { return Mode; }

        static inline int32_t PendingGame = -1;
        static inline int32_t Mode = 0;
    };

    class LobbyMain final : public System::Object
    {
        QUORAX_CLASS(LobbyMain, "", "LobbyMain", System::Object)

    public:
        static constexpr const char* kQuitLog = "LobbyMain: quitting the application.";

        LobbyMain() {}
        void Quit();
        // The main instance, made when none is registered yet.
        static Ref<LobbyMain> Register();

        static inline Ref<LobbyMain> Instance;
    };
}
