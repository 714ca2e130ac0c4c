#pragma once
// [SECTION] The screen controllers of the lobby's screens: each holds its prefab's UI
// references and, when it wakes, attaches its paired screen and links the two.

#include "Game/Games/Mahjong136/ControllerBase.h"

namespace game
{
    class LobbyMainScreenCtrl : public ControllerBase
    {
        QUORAX_CLASS(LobbyMainScreenCtrl, "", "LobbyMainScreenCtrl", ControllerBase)

    public:
        LobbyMainScreenCtrl() {}
        void Awake();
    };
}
