#include "Runtime/Objects/BaseObjects/Component.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(Morva::Component, 2);

namespace Morva
{
Component::Component(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode), m_GameObject(nullptr)
{
}

Component::~Component()
{
}

template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (!transfer.SkipsGameObjectReference())
        transfer.Transfer(m_GameObject, "m_GameObject", 0x41);
}

MORVA_IMPLEMENT_TRANSFERS(Component)

// Derived components call it from their own Transfer, in other units.
template void Component::Transfer(BinaryWriteTransfer&);
template void Component::Transfer(BinaryReadTransfer&);
template void Component::Transfer(RemapPPtrTransfer&);
template void Component::Transfer(TypeTreeTransfer&);
template void Component::Transfer(SwappedBinaryReadTransfer&);
template void Component::Transfer(ConvertingReadTransfer&);

void Component::SetEnabled(bool)
{
    WarningStringObject(Format("Component of class '%s' does not support SetEnabled calls. Do not call SetEnabled on this class.",
                               GetClassName())
                            .c_str(),
                        GetInstanceID());
}

void Component::AwakeAfterLoad(int)
{
}

void Component::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_GameObject == nullptr || m_GameObject->IndexOfComponent(this) != -1)
        return;
    ErrorStringObject(Format("CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName()).c_str(),
                      m_GameObject->GetInstanceID());
    m_GameObject->AppendComponent(*this);
}

const char* Component::GetName() const
{
    return m_GameObject != nullptr ? m_GameObject->GetName() : GetClassName();
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

void Component::SendMessageToGameObject(const EngineMessage& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessageToComponents(message, data);
}

void Component::VisitGameObjectReference(InstanceIDVisitor visitor, void* userData) const
{
    if (m_GameObject != nullptr)
        visitor(m_GameObject->GetInstanceID(), userData);
}
}  // namespace Morva
