#include "Runtime/Lighting/Projector.h"

#include <math.h>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Material.h"

MORVA_ATTACH_CLASS(Projector, 119);

namespace
{
    constexpr float kMinProjectorClipSpan = 0.01f;
    constexpr float kMinProjectorNear = 0.01f;
    constexpr float kMinProjectorMagnitude = 1e-8f;
    // Projections draw over the opaque geometry: the geometry queue moves behind it.
    constexpr int kGeometryQueue = 2000;
    constexpr int kProjectorQueue = 2501;

    float AtLeastMagnitude(float value)
    {
        if (fabsf(value) >= kMinProjectorMagnitude)
            return value;
        return value < 0.0f ? -kMinProjectorMagnitude : kMinProjectorMagnitude;
    }
}

Projector::Projector(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode)
{
    Reset();
}

void Projector::Reset()
{
    Super::Reset();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_IgnoreLayers = 0;
}

template<class TransferFunction>
void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane");
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane");
    transfer.Transfer(m_FieldOfView, "m_FieldOfView");
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material");
    BitField ignoreLayers(m_IgnoreLayers);
    transfer.Transfer(ignoreLayers, "m_IgnoreLayers");
    m_IgnoreLayers = ignoreLayers.m_Bits;
}

MORVA_IMPLEMENT_TRANSFERS(Projector)

void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Orthographic)
    {
        if (fabsf(m_FarClipPlane - m_NearClipPlane) < kMinProjectorClipSpan)
            m_FarClipPlane = m_FarClipPlane < m_NearClipPlane ? m_NearClipPlane - kMinProjectorClipSpan : m_NearClipPlane + kMinProjectorClipSpan;
    }
    else
    {
        if (m_NearClipPlane < kMinProjectorNear)
            m_NearClipPlane = kMinProjectorNear;
        if (m_FarClipPlane < m_NearClipPlane + kMinProjectorClipSpan)
            m_FarClipPlane = m_NearClipPlane + kMinProjectorClipSpan;
    }
    m_FieldOfView = AtLeastMagnitude(m_FieldOfView);
    m_AspectRatio = AtLeastMagnitude(m_AspectRatio);
    m_OrthographicSize = AtLeastMagnitude(m_OrthographicSize);
}

int Projector::GetRegistrationQueue() const
{
    const Material* material = m_Material;
    if (material == nullptr)
        return kProjectorQueue;
    const int queue = material->GetRenderQueue();
    return queue == kGeometryQueue ? kProjectorQueue : queue;
}

void Projector::AddToManager()
{
    RenderManager& manager = GetRenderManager();
    manager.RemoveProjector(*this);
    manager.AddProjector(*this, GetRegistrationQueue());
}

void Projector::RemoveFromManager()
{
    GetRenderManager().RemoveProjector(*this);
}
