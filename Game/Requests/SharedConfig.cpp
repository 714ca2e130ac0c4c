/*
 * Hands out one shared record whose text list exists from construction, so readers find an empty
 * list, not null.
 */
#include "Game/Requests/SharedConfig.h"

#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    SharedConfig::SharedConfig() { noticeTexts = New<TextList>(); }

    Ref<SharedConfig> SharedConfig::get_Instance()
    {
        // Also makes a new record after ResetForTests has cleared the old one.
        if (instance.Get() == nullptr)
            instance = New<SharedConfig>();
        return instance;
    }
}

QUORAX_REGISTER(game::SharedConfig, game::kGameImage)
{
    QUORAX_FIELD(noticeTexts);
    QUORAX_FIELD(instance);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
}
