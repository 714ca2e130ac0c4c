/*
 * Implements both mesh-building overloads: one leaves the vertex helper empty, the other ignores
 * its mesh and reports an error through LevelLog.
 */
#include "Game/Common/EmptyGraphic.h"

#include "Game/Common/GameText.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/UI/Utility/VertexHelper.h"

namespace game
{
    void EmptyGraphic::OnPopulateMesh(Ref<MorvaEngine::UI::VertexHelper> vh) { vh->Clear(); }

    void EmptyGraphic::OnPopulateMesh(Ref<MorvaEngine::Mesh> m)
    {
        (void)m;
        LevelLog::Error(Text(kMeshFormError));
    }
}

QUORAX_REGISTER(game::EmptyGraphic, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
}
