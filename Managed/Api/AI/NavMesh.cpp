#include "Managed/Api/AI/NavMesh.h"

namespace MorvaEngine::AI
{
    void NavMesh::Internal_CallOnNavMeshPreUpdate()
    {
        if (onPreUpdate.Get() != nullptr)
            onPreUpdate->Invoke();
    }
}

QUORAX_REGISTER(MorvaEngine::AI::NavMesh, MorvaEngine::kImage)
{
    QUORAX_FIELD(onPreUpdate);
    QUORAX_METHOD(Internal_CallOnNavMeshPreUpdate, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::AI::NavMesh::OnNavMeshPreUpdate);
}

QUORAX_REGISTER(MorvaEngine::AI::NavMesh::OnNavMeshPreUpdate, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
    QUORAX_METHOD(BeginInvoke);
    QUORAX_METHOD(EndInvoke);
}
