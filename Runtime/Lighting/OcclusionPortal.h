#pragma once
// [SECTION] OcclusionPortal (class 41): a box of the baked occlusion data that opens and
// closes at run time (a door); closed, the occlusion queries treat it as blocking. Portals
// on active objects sit in one engine-wide list (linked at their first awake, unlinked when
// deactivated) so that the renderer scene can number them when occlusion data loads; a
// numbered portal pushes its state to the renderer scene when it awakes, and reports itself
// open when deactivated.
// Stored form: the component fields, "m_Open" (one byte, then aligned), "m_Center",
// "m_Size". Main thread.

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/Component.h"

class OcclusionPortal : public Morva::Component
{
    MORVA_OBJECT_CLASS(OcclusionPortal, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    typedef ListNode<OcclusionPortal> PortalListNode;

    OcclusionPortal(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;
    void Deactivate(DeactivateOperation operation) override;

    // Open, or not blocking: without a game object or on one inactive in the hierarchy.
    bool IsOpen() const;
    bool GetOpen() const { return m_Open; }
    // Stores the flag and, when the portal is numbered, pushes its state.
    void SetOpen(bool open);
    int GetPortalIndex() const { return m_PortalIndex; }
    void SetPortalIndex(int index) { m_PortalIndex = index; }
    bool IsInPortalList() const { return m_PortalListNode.IsInList(); }

    Vector3f m_Center;
    Vector3f m_Size;

private:
    PortalListNode m_PortalListNode;
    int32_t m_PortalIndex;
    bool m_Open;
};

// The engine-wide portal list, in link order.
List<OcclusionPortal::PortalListNode>& GetOcclusionPortalList();
