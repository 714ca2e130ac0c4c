#pragma once
// [SECTION] OffMeshLink (class 191): a scene component that joins two points of the
// navigation mesh by an off-mesh connection.
// While enabled on an active game object it is registered with the navigation manager (its
// index there in managerIndex, -1 while not registered); the first link brings up the
// manager's run-time state. This cut holds the registration and the calls the manager makes;
// it keeps no connection yet, so its reference stays 0.

#include <stdint.h>

#include "Runtime/NavMesh/Store/NavMeshTypes.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"

class OffMeshLink : public Behaviour
{
    MORVA_OBJECT_CLASS(OffMeshLink, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 191 };
    OffMeshLink(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode) {}

    void AddToManager() override;
    void RemoveFromManager() override;
    int32_t GetManagerIndex() const { return m_ManagerIndex; }

    // What the manager calls.
    void UpdatePositions() {}
    void UpdateConnection() {}
    void AddConnectionIfMissing() {}
    void RemoveConnection() {}
    // The current connection's reference, 0 for none.
    PolygonRef GetConnectionRef() const { return 0; }

protected:
    ~OffMeshLink() override {}

private:
    friend class NavigationManager;
    int32_t m_ManagerIndex = -1;
};
