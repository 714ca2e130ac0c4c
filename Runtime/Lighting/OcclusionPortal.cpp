/*
 * Links portals on active objects into one engine-wide list and sends their open state to the
 * renderer scene. A portal's index is -1 until SetPortalIndex gives it another, and while it is -1
 * nothing is pushed. SetOpen and AwakeAfterLoad push the result of IsOpen, while Deactivate pushes
 * a plain open.
 */
#include "Runtime/Lighting/OcclusionPortal.h"

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(OcclusionPortal, 41);

List<OcclusionPortal::PortalListNode>& GetOcclusionPortalList()
{
    static List<OcclusionPortal::PortalListNode> s_Portals;
    return s_Portals;
}

OcclusionPortal::OcclusionPortal(MemLabelIdentifier label, CreationMode mode)
    : Morva::Component(label, mode), m_Center(0, 0, 0), m_Size(1, 1, 1), m_PortalListNode(this), m_PortalIndex(-1),
      m_Open(true)
{
}

template<class TransferFunction>
void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Open, "m_Open");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
}

MORVA_IMPLEMENT_TRANSFERS(OcclusionPortal)

bool OcclusionPortal::IsOpen() const
{
    const GameObject* go = GetGameObjectPtr();
    // Blocking takes three things at once: a game object, active in the hierarchy, with m_Open
    // false.
    return go == nullptr || !go->IsActiveInHierarchy() || m_Open;
}

void OcclusionPortal::SetOpen(bool open)
{
    m_Open = open;
    // IsOpen is pushed, not the argument: SetOpen(false) on an inactive object still sends true.
    if (m_PortalIndex != -1)
        GetRendererScene().SetPortalState(m_PortalIndex, IsOpen());
}

void OcclusionPortal::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    const GameObject* go = GetGameObjectPtr();
    // The IsInList test keeps a repeated awake from linking the node twice.
    if (!m_PortalListNode.IsInList() && go != nullptr && go->IsActiveInHierarchy())
        GetOcclusionPortalList().push_back(m_PortalListNode);
    if (m_PortalIndex != -1)
        GetRendererScene().SetPortalState(m_PortalIndex, IsOpen());
}

void OcclusionPortal::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // A deactivated portal never blocks.
    if (m_PortalIndex != -1)
        GetRendererScene().SetPortalState(m_PortalIndex, true);
    m_PortalListNode.RemoveFromList();
}
