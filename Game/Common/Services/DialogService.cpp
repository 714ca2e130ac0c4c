/*
 * Registers the dialog service with the game image, its shared instance private behind a pair of
 * accessors.
 */
#include "Game/Common/Services/DialogService.h"

#include "Managed/Api/Components/Components.h"

QUORAX_REGISTER(game::DialogService, game::kGameImage)
{
    QUORAX_FIELD(owner);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<MorvaEngine::GameObject>);
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(set_Instance);
}
