#pragma once
// [SECTION] Mesh alpha chase effects: a row of meshes whose vertex colours are white with one
// alpha per mesh, falling off from a moving head so that a bright spot runs along the row.
//   FrameAlphaChase: one mesh painted per frame, the alpha lowered by step each frame and
//     back to 1 once the next step would reach minAlpha. One mesh divides by zero: step is
//     +infinity and every alpha 1.
//   TimedAlphaChase: the whole row painted from the head every interval seconds of real
//     time, the head moving on by one.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class MeshFilter;
}

namespace game
{
    class FrameAlphaChase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(FrameAlphaChase, "", "FrameAlphaChase", MorvaEngine::ManagedBehaviour)

    public:
        FrameAlphaChase() { alpha = 1.0f; }
        void Start();
        void Update();

        Ref<Array<Ref<MorvaEngine::MeshFilter>>> meshes;
        float minAlpha;
        int32_t index;
        float alpha;
        float step;
    };

    class TimedAlphaChase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TimedAlphaChase, "", "TimedAlphaChase", MorvaEngine::ManagedBehaviour)

    public:
        TimedAlphaChase()
        {
            alpha = 1.0f;
            interval = 0.2f;
        }
        void Start();
        void Update();
        void PaintFrom(int32_t start);

        Ref<Array<Ref<MorvaEngine::MeshFilter>>> meshes;
        float minAlpha;
        int32_t head;
        float step;
        float alpha;
        float interval;
        float lastTime;
    };
}
