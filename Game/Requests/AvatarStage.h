#pragma once
// [SECTION] AvatarStage: on start, six figures assembled from the stage's skeleton and three
// parts (SkinnedAvatarBuilder), in the order 2, 3, 1, 4, 5, 6; figure i and its builder take
// the slot ((i + 2) mod 6) + 1, so figure 1 hangs under anchor4 and figure 4 under anchor1.
// Figures 1 to 4 share one name and leave their animator in animatorA (figure 4's last),
// figure 5 and 6 have their own names and animatorB and animatorC. After figure 4 it gets
// the marker (flag on) and a link back to the stage; at the end the game objects of the
// three animators get a driver each, owned by the stage.
//   - SetUpFigure: nothing for a figure that was not built (the next one is still built);
//     otherwise named, its animator given the stage controller, hung under the anchor, local
//     position and rotation (Euler degrees) as given, scale 38 on every axis, layer 8.
//   - GetPart: the mesh and material asset names of part 0, 1 or 2; other indices leave both.
// Assets load synchronously by name (kind 3). Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class Animator;
}

namespace game
{
    class SkinnedAvatarBuilder;

    // The fourth figure's marker.
    class StageFigureMarker final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(StageFigureMarker, "", "StageFigureMarker", MorvaEngine::ManagedBehaviour)

    public:
        StageFigureMarker() {}
        bool flag;
    };

    // The fourth figure's link back to its stage.
    class StageFigureLink final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(StageFigureLink, "", "StageFigureLink", MorvaEngine::ManagedBehaviour)

    public:
        StageFigureLink() {}
        Ref<System::Object> owner;
    };

    // What drives an animated figure.
    class StageFigureDriver final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(StageFigureDriver, "", "StageFigureDriver", MorvaEngine::ManagedBehaviour)

    public:
        StageFigureDriver() {}
        Ref<System::Object> owner;
    };

    class AvatarStage final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(AvatarStage, "", "AvatarStage", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        static constexpr int32_t kFigureLayer = 8;
        static constexpr float kFigureScale = 38.0f;
        static constexpr const char* kSkeletonName = "stage_skeleton";
        static constexpr const char* kControllerName = "stage_controller";
        static constexpr const char* kPlayerFigureName = "stage_player";
        static constexpr const char* kDealerFigureName = "stage_dealer";
        static constexpr const char* kGuestFigureName = "stage_guest";
        static constexpr const char* kDrivenSuffix = " is driven";

        AvatarStage() {}

        void Start();  // engine message
        static void GetPart(int32_t index, StringRef& meshName, StringRef& materialName);
        static void SetUpFigure(Ref<MorvaEngine::GameObject> figure, Ref<MorvaEngine::Animator>& animator, Ref<MorvaEngine::Transform> anchor,
                                StringRef name, MorvaEngine::Vector3 position, MorvaEngine::Vector3 rotation);

        Ref<StageFigureDriver> driverA, driverB, driverC;
        Ref<MorvaEngine::Transform> anchor1, anchor2, anchor3, anchor4, anchor5, anchor6;
        Ref<MorvaEngine::GameObject> figure1, figure2, figure3, figure4, figure5, figure6;
        Ref<SkinnedAvatarBuilder> builder1, builder2, builder3, builder4, builder5, builder6;
        Ref<MorvaEngine::Animator> animatorA, animatorB, animatorC;
        Ref<StageFigureMarker> marker;

    private:
        // Figure i (1 to 6): builds it with builder slot ((i + 2) mod 6) + 1 and sets it up.
        void BuildFigure(int32_t i);
        Ref<StageFigureDriver> AddDriver(Ref<MorvaEngine::Animator> animator);
    };
}
