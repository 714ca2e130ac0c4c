/*
 * Switches a table's camera between its own behaviour and a stored field of view, starting a
 * coroutine for the latter.
 */
#include "Game/Games/MahjongVariants/CameraRig.h"

#include "Managed/Api/Rendering/Camera.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    void CameraRig::Refresh(bool viewStyle)
    {
        if (!viewStyle)
        {
            // Only the behaviour comes back on; this branch does not restore an earlier field of
            // view.
            if (MorvaEngine::Object::op_Implicit(cameraBehaviour))
                cameraBehaviour->set_enabled(true);
            return;
        }
        if (MorvaEngine::Object::op_Implicit(cameraBehaviour))
            cameraBehaviour->set_enabled(false);
        if (MorvaEngine::Object::op_Implicit(rigCamera))
            rigCamera->set_fieldOfView(fieldOfView);
        // Every Refresh(true) starts a new coroutine, and no handle is kept.
        StartCoroutine(Settle());
    }

    Ref<System::Collections::IEnumerator> CameraRig::Settle() { co_yield nullptr; }
}

QUORAX_REGISTER(game::CameraRig, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(cameraBehaviour);
    QUORAX_FIELD(rigCamera);
    QUORAX_FIELD(fieldOfView);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(Settle);
}
