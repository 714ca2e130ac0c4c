#pragma once
// [SECTION] CameraRig: the camera set-up of a 136-tile table's scene. First cut (issue 196
// completes it), with what the
// table's view style uses: Refresh(false) enables the rig's camera behaviour; Refresh(true)
// disables it, gives the camera the stored field of view and starts the rig's settle
// coroutine (one frame here; the camera helpers give it its moves). Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class Camera;
}

namespace System::Collections
{
    class IEnumerator;
}

namespace game
{
    class CameraRig : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CameraRig, "", "CameraRig", MorvaEngine::ManagedBehaviour)

    public:
        CameraRig() {}
        void Refresh(bool viewStyle);
        Ref<System::Collections::IEnumerator> Settle();

        Ref<MorvaEngine::Behaviour> cameraBehaviour;
        Ref<MorvaEngine::Camera> rigCamera;
        float fieldOfView;
    };
}
