#pragma once
// [SECTION] LobbyMainScreen: the lobby's main screen type: its static initialisation (a
// text, an empty slot and a table of three integers) and the ready flag its routines hold.

#include "Game/GameImages.h"
#include "Game/Common/PanelBase.h"

namespace game
{
    class LobbyMainScreen final : public ScreenBase
    {
        QUORAX_CLASS(LobbyMainScreen, "", "LobbyMainScreen", ScreenBase)
        QUORAX_CCTOR(LobbyMainScreen)

    public:
        static constexpr const char* kScreenText = "LobbyMain";
        static constexpr int32_t kTable[3] = { 1, 5, 10 };
        LobbyMainScreen() {}

        bool ready;

        static inline Ref<System::String> screenText;
        static inline Ref<System::Object> slot;
        static inline Ref<Array<int32_t>> table;
    };
}
