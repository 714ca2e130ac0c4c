#pragma once
// [SECTION] First cuts of the lobby's state that the UI framework reads:
//   - LobbyState: the pending game number (-1 none) and the lobby view's mode (0 the normal
//     lobby view).
//   - LobbyMain: the lobby's main instance (null until the lobby registers one); Quit records
//     "LobbyMain.Quit()" until the platform bridge's quit lands.
// No filed issue completes the first cuts in this file.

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
        LobbyMain() {}
        void Quit();

        static inline Ref<LobbyMain> Instance;
    };
}
