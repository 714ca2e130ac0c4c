/*
 * Keeps the enabled groups in a doubly linked list threaded through the components themselves,
 * with the head in a file-level pointer, so linking and unlinking allocate nothing and take
 * constant time.
 */
#include "Runtime/Renderers/LightProbeGroup.h"

#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(LightProbeGroup, 220);

namespace
{
    constinit LightProbeGroup* s_FirstEnabled = nullptr;
}

LightProbeGroup::LightProbeGroup(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode) {}

LightProbeGroup::~LightProbeGroup()
{
    // Without this the list would keep a pointer to the destroyed group.
    RemoveFromManager();
}

template<class TransferFunction>
void LightProbeGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(LightProbeGroup)

bool LightProbeGroup::IsLinked() const
{
    // The head has no predecessor, just like an unlinked group, so it is recognised by comparison
    // with the list's head.
    return s_FirstEnabled == this || m_Previous != nullptr;
}

void LightProbeGroup::AddToManager()
{
    RemoveFromManager();
    m_Next = s_FirstEnabled;
    if (m_Next != nullptr)
        m_Next->m_Previous = this;
    s_FirstEnabled = this;
}

void LightProbeGroup::RemoveFromManager()
{
    if (!IsLinked())
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_FirstEnabled = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    m_Previous = nullptr;
    m_Next = nullptr;
}

LightProbeGroup* LightProbeGroup::GetFirstEnabled()
{
    return s_FirstEnabled;
}
