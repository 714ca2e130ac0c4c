/*
 * Registers ScenePanel with its constructor and its empty Close override.
 */
#include "Game/UI/ScenePanel.h"

QUORAX_REGISTER(game::ScenePanel, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Close);
}
