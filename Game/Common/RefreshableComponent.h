#pragma once
// [SECTION] RefreshableComponent: the UI framework's component that redraws itself from its
// data when told (GameUi.NotifyChildren): Refresh is a virtual that does nothing in the base;
// each refreshable view overrides it.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class RefreshableComponent : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(RefreshableComponent, "", "RefreshableComponent", MorvaEngine::ManagedBehaviour)

    public:
        RefreshableComponent() {}
        virtual void Refresh();
    };
}
