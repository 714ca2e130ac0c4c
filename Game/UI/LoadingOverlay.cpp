/*
 * Polls the panel registry and closes the loading overlay when its wait is over. Awake settles the
 * follow-up name, and Update then looks that name up on each call until closed is set.
 */
#include "Game/UI/LoadingOverlay.h"

#include "Game/Common/GameRoot.h"
#include "Platform/ClassLibrary/Action.h"
#include "Game/Common/PanelRegistry.h"
#include "Game/Common/ScreenLoader.h"
#include "Managed/Api/Logging/Debug.h"

namespace game
{
    using System::String;

    namespace
    {
        constexpr int32_t kLoadingOverlayOpenState = 2;
    }

    void LoadingOverlay::Awake()
    {
        if (!String::IsNullOrEmpty(followUpName))
            return;
        Ref<ScreenLoader> loader = GameRoot::screenLoader;
        // The name check keeps an overlay from taking the follow-up of a load that opened another
        // screen.
        if (loader.Get() != nullptr && String::op_Equality(loader->screenName, get_gameObject()->get_name()))
            followUpName = loader->followUpName;
    }

    void LoadingOverlay::Update()
    {
        if (closed)
            return;
        // An empty name skips the wait: the overlay closes on its first Update.
        if (!String::IsNullOrEmpty(followUpName))
        {
            Ref<PanelRecord> followUp = PanelRegistry::Find(followUpName);
            if (followUp.Get() != nullptr && followUp->State != kLoadingOverlayOpenState)
                return;
        }
        // Set before closing, so a later Update does not close a second time.
        closed = true;
        MorvaEngine::Debug::Log(String::Concat(QUORAX_STR("Loading overlay: closing "), get_gameObject()->get_name(), QUORAX_STR(" over "),
                                               String::IsNullOrEmpty(followUpName) ? String::Empty() : followUpName));
        Ref<PanelRecord> own = PanelRegistry::Find(get_gameObject()->get_name());
        // Without a record of its own the overlay is just deactivated.
        if (own.Get() != nullptr)
            PanelRegistry::Close(own, -1);
        else
            get_gameObject()->SetActive(false);
    }
}

QUORAX_REGISTER(game::LoadingOverlay, game::kGameImage)
{
    QUORAX_FIELD(followUpName);
    QUORAX_FIELD(closed);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Update);
}
