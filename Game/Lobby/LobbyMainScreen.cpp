/*
 * Creates the type's static values in its static constructor, copying kTable into a new managed
 * array so that writes to table leave the constant unchanged.
 */
#include "Game/Lobby/LobbyMainScreen.h"

namespace game
{
    void LobbyMainScreen::StaticConstructor()
    {
        screenText = Ref<System::String>(QuoraxStringNew(kScreenText));
        slot = nullptr;
        table = Array<int32_t>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            table->at(i) = kTable[i];
    }
}

QUORAX_REGISTER(game::LobbyMainScreen, game::kGameImage)
{
    QUORAX_FIELD(ready);
    QUORAX_FIELD(screenText);
    QUORAX_FIELD(slot);
    QUORAX_FIELD(table);
    QUORAX_CONSTRUCTOR();
}
