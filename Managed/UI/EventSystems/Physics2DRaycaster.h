#pragma once
// [SECTION] MorvaEngine.EventSystems.Physics2DRaycaster: the raycaster of a camera's 2D
// colliders, in the order the 2D physics reports them, each carrying the sorting layer and
// order of the renderer that draws its object. Main thread only.

#include "Managed/UI/EventSystems/PhysicsRaycaster.h"

namespace MorvaEngine::EventSystems
{
    class Physics2DRaycaster : public PhysicsRaycaster
    {
        QUORAX_CLASS(Physics2DRaycaster, "MorvaEngine.EventSystems", "Physics2DRaycaster", PhysicsRaycaster)

    public:
        void Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList) override;
    };
}
