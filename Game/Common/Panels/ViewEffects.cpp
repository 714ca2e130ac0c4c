/*
 * Holds two independent effects: a one-time flip of a camera's projection and a timed walk through
 * the cells of a sprite sheet. The animator's Start reads the sheet's size and current cell from
 * the material, and Update then adds up frame time and writes the next cell back. Update relies on
 * hasFrameProperty, which Start sets.
 */
#include "Game/Common/Panels/ViewEffects.h"
#include "Game/Common/GameText.h"

#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Math/Matrix4x4.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"

namespace game
{
    using MorvaEngine::Matrix4x4;

    void MirrorCamera::Mirror(Ref<MorvaEngine::Camera> camera)
    {
        // The scale is the right-hand factor, so x is negated before the projection applies.
        // Mirroring the same camera twice cancels out, as -1 times -1 is 1.
        camera->set_projectionMatrix(
            Matrix4x4::op_Multiply(camera->get_projectionMatrix(), Matrix4x4::ScaleMatrix(MorvaEngine::Vector3(-1.0f, 1.0f, 1.0f))));
    }

    void MirrorCamera::Start() { Mirror(GetComponent<MorvaEngine::Camera>()); }

    SheetFrameAnimator::SheetFrameAnimator()
    {
        framesPerSecond = kDefaultRate;
        frameInterval = 1.0f;
        frameCount = 1.0f;
        lastFramesPerSecond = kDefaultRate;
    }

    void SheetFrameAnimator::ComputeInterval()
    {
        lastFramesPerSecond = framesPerSecond;
        // A rate of 30 gives about 0.033 s; 0 or a negative rate counts as 1 and gives one second,
        // which also avoids dividing by zero.
        frameInterval = 1.0f / (float)(framesPerSecond > 1 ? framesPerSecond : 1);
    }

    void SheetFrameAnimator::Start()
    {
        // A material assigned beforehand is kept; the renderer is asked only when there is none.
        if (!material)
            material = GetComponent<MorvaEngine::Renderer>()->get_material();
        if (!material)
            return;
        hasFrameProperty = material->HasProperty(Text(kFrameProperty));
        if (!hasFrameProperty)
            return;
        frameCount = material->GetFloat(Text(kColumnsProperty)) * material->GetFloat(Text(kRowsProperty));
        frame = material->GetFloat(Text(kFrameProperty));
        // A rate of 30 would otherwise keep the one-second interval until it changed.
        ComputeInterval();
    }

    void SheetFrameAnimator::Update()
    {
        if (!hasFrameProperty)
            return;
        if (framesPerSecond != lastFramesPerSecond)
            ComputeInterval();
        elapsed += MorvaEngine::Time::get_deltaTime();
        if (elapsed < frameInterval)
            return;
        // With 4 columns and 2 rows the frames run from 0 to 7: at 7, 7 + 1 reaches 8 and the
        // frame returns to 0.
        frame = frame + 1.0f >= frameCount ? 0.0f : frame + 1.0f;
        material->SetFloat(Text(kFrameProperty), frame);
        // At most one cell passes per update, and time beyond the interval is not carried over.
        elapsed = 0.0f;
    }
}

QUORAX_REGISTER(game::MirrorCamera, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Mirror);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Update);
}

QUORAX_REGISTER(game::SheetFrameAnimator, game::kGameImage)
{
    QUORAX_FIELD(material);
    QUORAX_FIELD(framesPerSecond);
    QUORAX_FIELD(frameInterval);
    QUORAX_FIELD(frameCount);
    QUORAX_FIELD(elapsed);
    QUORAX_FIELD(hasFrameProperty);
    QUORAX_FIELD(frame);
    QUORAX_FIELD(lastFramesPerSecond);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Update);
}
