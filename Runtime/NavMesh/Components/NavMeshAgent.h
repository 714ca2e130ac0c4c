#pragma once
// [SECTION] NavMeshAgent (class 195): a scene component that walks over the navigation mesh.
// While enabled on an active game object it is registered with the navigation manager
// (its index there in managerIndex, -1 while not registered). This cut holds the
// registration and the calls the manager's frame makes; without a crowd they have nothing
// to do and answer 0.

#include <stdint.h>

#include "Runtime/NavMesh/Store/NavMeshTypes.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"

class Transform;

class NavMeshAgent : public Behaviour
{
    MORVA_OBJECT_CLASS(NavMeshAgent, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 195 };
    NavMeshAgent(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode) {}

    void AddToManager() override;
    void RemoveFromManager() override;
    int32_t GetManagerIndex() const { return m_ManagerIndex; }

    // What the manager calls.
    void CreateCrowdMemberIfMissing() {}
    void RemoveFromCrowd() {}
    PolygonRef GetCurrentOffMeshLinkRef() const { return 0; }
    void SetCurrentOffMeshLinkRef(PolygonRef) {}
    // The change mask of the transform written back (0: nothing written).
    int SyncTransform(float, Transform*& outTransform)
    {
        outTransform = nullptr;
        return 0;
    }

protected:
    ~NavMeshAgent() override {}

private:
    friend class NavigationManager;
    int32_t m_ManagerIndex = -1;
};
