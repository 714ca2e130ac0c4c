#pragma once
// [SECTION] NavMeshObstacle (class 208): a scene component that blocks the navigation mesh.
// While enabled on an active game object it is registered with the navigation manager (its
// index there in managerIndex, -1 while not registered); the first obstacle brings up the
// manager's run-time state. This cut holds the registration and the call the manager's frame
// makes; without a crowd or a carving it has nothing to do.

#include <stdint.h>

#include "Runtime/Objects/BaseObjects/Behaviour.h"

class NavMeshObstacle : public Behaviour
{
    MORVA_OBJECT_CLASS(NavMeshObstacle, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 208 };
    NavMeshObstacle(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode) {}

    void AddToManager() override;
    void RemoveFromManager() override;
    int32_t GetManagerIndex() const { return m_ManagerIndex; }

    // What the manager calls after the scripts' Update.
    void UpdateMovementState() {}

protected:
    ~NavMeshObstacle() override {}

private:
    friend class NavigationManager;
    int32_t m_ManagerIndex = -1;
};
