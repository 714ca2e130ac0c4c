#pragma once
// [SECTION] ScreenSnapshot: renders every scene camera (but the preview camera) into a render
// texture, in ascending depth (equal depths in the engine's order), for two uses:
//   - the darkening still behind a pop-up: a panel request of kind 0 shows the texture
//     through PreviewImage with SnapshotMaterial and darkens it by FadeStep a frame (no lower
//     clamp; each snapshot starts white). A request's kind: 0 when it raises the panel depth
//     (a pop-up over what is shown), 1 when it does not, 2 when the registry refuses it (no
//     scene, or a layout that does not parse);
//   - screenshot files: TakeSnapshot(name) also reads the texture back and writes it as a
//     JPEG of quality 100 to persistent data path + "/" + name (created or replaced) with
//     the preview camera off; the callers share that path. Write errors and a missing target
//     entry propagate.
// ChooseTarget (run at start) takes target 0 on the phone build, 1 elsewhere. One instance
// (Instance, the last that woke). Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace MorvaEngine
{
    class Camera;
    class Material;
    class RenderTexture;
    namespace UI
    {
        class Graphic;
    }
}

namespace game
{
    class ScreenSnapshot final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ScreenSnapshot, "", "ScreenSnapshot", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        using CameraList = System::Collections::Generic::List<Ref<MorvaEngine::Camera>>;
        static constexpr const char* kColorProperty = "_Color";
        static constexpr const char* kPathSeparator = "/";
        static constexpr int32_t kJpegQuality = 100;
        static constexpr int32_t kReadbackFormat = 3;  // RGB24
        static constexpr int32_t kPopupKind = 0;
        static constexpr int32_t kInPlaceKind = 1;
        static constexpr int32_t kRefusedKind = 2;

        ScreenSnapshot();
        void Awake();
        void ChooseTarget();
        void OnPanelOpening(StringRef request);
        // The kind of a panel request text (see above).
        static int32_t RequestKind(StringRef request);
        void TakeSnapshot(StringRef fileName);
        void Capture(Ref<Array<Ref<MorvaEngine::Camera>>> cameras, StringRef fileName);
        void EndSnapshot();
        void HidePreview();
        void Update();
        // The path a snapshot of that file name is written to.
        static StringRef PathOf(StringRef fileName);

        MorvaEngine::Color FadeColor;
        Ref<MorvaEngine::Camera> PreviewCamera;
        Ref<MorvaEngine::UI::Graphic> PreviewImage;
        Ref<Array<Ref<MorvaEngine::RenderTexture>>> Targets;
        int32_t TargetIndex;
        Ref<MorvaEngine::Material> SnapshotMaterial;
        Ref<MorvaEngine::Material> OriginalMaterial;
        bool Fading;
        Ref<CameraList> Cameras;
        float FadeStep;

        static inline Ref<ScreenSnapshot> Instance;
    };
}
