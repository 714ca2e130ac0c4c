/*
 * Keeps the mesh reference of a game object and passes it on to the mesh renderer beside it.
 * Loading, added components and the setter follow the same order: the renderer gets the mesh ID
 * first, then the game object gets a message, so listeners find the renderer already updated.
 * Swapping in an instantiated mesh goes through the setter too and then restores the renderer's
 * batch range.
 */
#include "Runtime/Mesh/Renderers/MeshFilter.h"

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/RenamedFields.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(MeshFilter, 33, &MeshFilter::InitializeClass, nullptr, nullptr);

namespace
{
    void OnDidAddComponent(Object* receiver, int, MessageData&)
    {
        // The added component may be the renderer itself, which has no mesh until the filter hands
        // over its own.
        static_cast<MeshFilter*>(receiver)->UpdateRendererMesh();
    }

    MeshRenderer* RendererOf(const MeshFilter& filter)
    {
        GameObject* gameObject = filter.GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryComponent<MeshRenderer>() : nullptr;
    }
}

MeshFilter::MeshFilter(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}

void MeshFilter::InitializeClass()
{
    RegisterRenamedField("MeshFilter", "m_LodMesh", "m_Mesh");
    GetMessageHandler().RegisterMessageCallback(*::TypeOf<MeshFilter>(), EngineMessages::OnDidAddComponent,
                                                &OnDidAddComponent, nullptr);
}

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}

MORVA_IMPLEMENT_TRANSFERS(MeshFilter)

void MeshFilter::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    UpdateRendererMesh();
}

void MeshFilter::GameObjectWillBeDestroyed()
{
    // The filter's own m_Mesh stays set; only the renderer lets go. A renderer already without a
    // mesh is spared the refresh.
    if (MeshRenderer* renderer = RendererOf(*this); renderer != nullptr && renderer->GetSharedMeshID() != 0)
        renderer->SetSharedMesh(0);
    MessageData data;
    SendMessageToGameObject(EngineMessages::OnMeshFilterChanged, data);
}

void MeshFilter::SetSharedMesh(InstanceID mesh)
{
    m_Mesh.SetInstanceID(mesh);
    // Passed on even when the ID is unchanged, which makes the renderer resolve it again;
    // UpdateRendererMesh skips equal IDs.
    if (MeshRenderer* renderer = RendererOf(*this))
        renderer->SetSharedMesh(mesh);
    MessageData data;
    SendMessageToGameObject(EngineMessages::OnMeshFilterChanged, data);
}

void MeshFilter::UpdateRendererMesh()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    if (MeshRenderer* renderer = RendererOf(*this); renderer != nullptr && renderer->GetSharedMeshID() != GetSharedMeshID())
        renderer->SetSharedMesh(GetSharedMeshID());
    MessageData data;
    SendMessageToGameObject(EngineMessages::OnMeshFilterChanged, data);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* current = m_Mesh.Get();
    Mesh* instance = ::GetInstantiatedMesh(current, *this);
    if (instance != nullptr && instance != current)
    {
        // The exchange of a mesh for its own copy must not take the renderer out of its batch.
        MeshRenderer* renderer = RendererOf(*this);
        // Read before the swap, because SetSharedMesh makes the renderer clear its batch range
        // when the mesh object changes.
        const StaticBatchInfo batch = renderer != nullptr ? renderer->GetStaticBatchInfo() : StaticBatchInfo{0, 0};
        SetSharedMesh(instance->GetInstanceID());
        if (renderer != nullptr)
        {
            renderer->SetStaticBatchInfo(batch.firstSubMesh, batch.subMeshCount);
            // SetSharedMesh computed the bounds while the range was cleared, so they cover the
            // whole mesh. With a range of {2, 3} restored, they are taken again from sub-meshes 2
            // to 4.
            renderer->RefreshBounds();
        }
    }
    return instance;
}
