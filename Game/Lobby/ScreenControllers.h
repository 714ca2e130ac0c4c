#pragma once
// [SECTION] The screen controllers of the lobby's screens: each holds its prefab's UI
// references and, when it wakes, attaches its paired screen and links the two. The plain
// controller, the two plain screens and the plain behaviour have nothing of their own: prefabs
// name them where they need the type only (the tile games' screens derive from
// TileScreenBase).

#include "Game/Common/ControllerBase.h"
#include "Game/Common/PanelBase.h"

namespace game
{
    class LobbyMainScreenCtrl : public ControllerBase
    {
        QUORAX_CLASS(LobbyMainScreenCtrl, "", "LobbyMainScreenCtrl", ControllerBase)

    public:
        LobbyMainScreenCtrl() {}
        void Awake();
    };

    class PlainScreenCtrl : public ControllerBase
    {
        QUORAX_CLASS(PlainScreenCtrl, "", "PlainScreenCtrl", ControllerBase)

    public:
        PlainScreenCtrl() {}
    };

    class PlainScreen : public ScreenBase
    {
        QUORAX_CLASS(PlainScreen, "", "PlainScreen", ScreenBase)

    public:
        PlainScreen() {}
    };

    class TileScreenBase : public ScreenBase
    {
        QUORAX_CLASS(TileScreenBase, "", "TileScreenBase", ScreenBase)

    public:
        TileScreenBase() {}
    };

    class PlainBehaviour : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PlainBehaviour, "", "PlainBehaviour", MorvaEngine::ManagedBehaviour)

    public:
        PlainBehaviour() {}
    };
}
