/*
 * Writes white vertex colours with a varying alpha into a row of meshes, so that brightness
 * appears to travel along it. Both components work out step in Start, which must run before Update
 * uses it, and both paint through the shared Paint helper. One carries alpha over from frame to
 * frame, the other restarts it at 1 for each repaint.
 */
#include "Game/UI/AlphaChase.h"

#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Rendering/Mesh.h"

namespace game
{
    namespace
    {
        // Every vertex of the filter's mesh white with that alpha.
        void Paint(const Ref<MorvaEngine::MeshFilter>& filter, float alpha)
        {
            Ref<MorvaEngine::Mesh> mesh = filter->get_mesh();
            Ref<Array<MorvaEngine::Color>> colours = Array<MorvaEngine::Color>::New(mesh->get_vertexCount());
            for (MorvaEngine::Color& c : *colours)
                c = MorvaEngine::Color(1.0f, 1.0f, 1.0f, alpha);
            mesh->set_colors(colours);
        }
    }

    // [SECTION] FrameAlphaChase
    void FrameAlphaChase::Start() { step = (1.0f - minAlpha) / static_cast<float>(meshes->get_Length() - 1); }

    // With five meshes and minAlpha 0, step is 0.25 and the alphas run 1, 0.75, 0.5, 0.25, then 1
    // again. Four alphas over five meshes put the brightest one a place earlier in the row each
    // time.
    void FrameAlphaChase::Update()
    {
        Paint(meshes->at(index), alpha);
        ++index;
        if (index == meshes->get_Length())
            index = 0;
        alpha = minAlpha >= alpha - step ? 1.0f : alpha - step;
    }

    // [SECTION] TimedAlphaChase
    void TimedAlphaChase::Start() { step = (1.0f - minAlpha) / static_cast<float>(meshes->get_Length()); }

    void TimedAlphaChase::Update()
    {
        if (MorvaEngine::Time::get_realtimeSinceStartup() - lastTime <= interval)
            return;
        PaintFrom(head);
        ++head;
        if (head == meshes->get_Length())
            head = 0;
        lastTime = MorvaEngine::Time::get_realtimeSinceStartup();
    }

    // With four meshes, minAlpha 0 and start 3, meshes 3, 0, 1, 2 get 1, 0.75, 0.5, 0.25. Rem
    // wraps the index past the end of the row.
    void TimedAlphaChase::PaintFrom(int32_t start)
    {
        alpha = 1.0f;
        const int32_t count = meshes->get_Length();
        for (int32_t i = 0; i < count; ++i)
        {
            Paint(meshes->at(Rem(start + i, count)), alpha);
            alpha -= step;
        }
    }
}

QUORAX_REGISTER(game::FrameAlphaChase, game::kGameImage)
{
    QUORAX_FIELD(meshes);
    QUORAX_FIELD(minAlpha);
    QUORAX_FIELD(index, QUORAX_PRIVATE);
    QUORAX_FIELD(alpha, QUORAX_PRIVATE);
    QUORAX_FIELD(step, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
}
QUORAX_REGISTER(game::TimedAlphaChase, game::kGameImage)
{
    QUORAX_FIELD(meshes);
    QUORAX_FIELD(minAlpha);
    QUORAX_FIELD(head, QUORAX_PRIVATE);
    QUORAX_FIELD(step, QUORAX_PRIVATE);
    QUORAX_FIELD(alpha, QUORAX_PRIVATE);
    QUORAX_FIELD(interval, QUORAX_PRIVATE);
    QUORAX_FIELD(lastTime, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
    QUORAX_METHOD(PaintFrom);
}
