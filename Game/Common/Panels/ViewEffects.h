#pragma once
// [SECTION] Two view behaviours placed on scene objects:
//   - MirrorCamera: mirrors its camera's picture left to right once, at start (the projection
//     times a scale of (-1, 1, 1)). Mirror is static, for any camera.
//   - SheetFrameAnimator: steps the frame property of its renderer's material through the
//     cells of a sprite sheet (columns x rows, both material properties) at framesPerSecond,
//     wrapping to 0. The interval is 1 / max(1, rate), computed at start and again whenever
//     the rate changes. A material without the frame property leaves it inert.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class Camera;
    class Material;
}

namespace game
{
    class MirrorCamera final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(MirrorCamera, "", "MirrorCamera", MorvaEngine::ManagedBehaviour)

    public:
        MirrorCamera() {}
        static void Mirror(Ref<MorvaEngine::Camera> camera);
        void Start();
        void Update() {}
    };

    class SheetFrameAnimator final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SheetFrameAnimator, "", "SheetFrameAnimator", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kFrameProperty = "_Frame";
        static constexpr const char* kColumnsProperty = "_Columns";
        static constexpr const char* kRowsProperty = "_Rows";
        static constexpr int32_t kDefaultRate = 30;

        SheetFrameAnimator();
        void Start();
        void Update();

        Ref<MorvaEngine::Material> material;
        int32_t framesPerSecond;
        float frameInterval;
        float frameCount;
        float elapsed;
        bool hasFrameProperty;
        float frame;
        int32_t lastFramesPerSecond;

    private:
        void ComputeInterval();
    };
}
