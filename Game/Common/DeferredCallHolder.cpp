/*
 * Makes the shared holder on first request and hands out that same object until it is reset.
 */
#include "Game/Common/DeferredCallHolder.h"

#include "Game/Common/ConfigTable.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    Ref<DeferredCallHolder> DeferredCallHolder::get_Instance()
    {
        // After ResetForTests the next call builds a new holder, whose callback is null again.
        if (instance.Get() == nullptr)
            instance = New<DeferredCallHolder>(New<ConfigTable>());
        return instance;
    }
}

QUORAX_REGISTER(game::DeferredCallHolder, game::kGameImage)
{
    QUORAX_FIELD(table);
    QUORAX_FIELD(callback);
    QUORAX_FIELD(instance);
    QUORAX_CONSTRUCTOR(Ref<game::ConfigTable>);
    QUORAX_METHOD(get_Instance);
}
