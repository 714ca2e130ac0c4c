// The camera mirror (the projection's x flipped) and the sheet-frame animator over a material
// with the frame, column and row properties: frames run through the sheet and wrap, the
// interval follows the rate (0 clamps to one a second), a material without the frame property
// leaves the animator inert.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/Panels/ViewEffects.h"
#include "Managed/Api/Math/Matrix4x4.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"

namespace view_effects_tests
{
    using namespace game_test;
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }
    using game::MirrorCamera;
    using game::SheetFrameAnimator;
    using MorvaEngine::Material;

    class ViewEffectsTest : public GameTest
    {
    protected:
        // An animator on a renderer whose material has a sheet of columns x rows (no frame
        // property when columns is 0), set up as the engine starts it.
        Ref<SheetFrameAnimator> Animator(float columns, float rows, int32_t rate)
        {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Sheet");
            Ref<MorvaEngine::Renderer> r = Cast<MorvaEngine::Renderer>(Engine().AddComponent(go, ClassOf<MorvaEngine::Renderer>()));
            r->set_material(New<Material>(Ref<MorvaEngine::Shader>()));
            if (columns > 0.0f)
            {
                r->get_material()->SetFloat(S(SheetFrameAnimator::kFrameProperty), 0.0f);
                r->get_material()->SetFloat(S(SheetFrameAnimator::kColumnsProperty), columns);
                r->get_material()->SetFloat(S(SheetFrameAnimator::kRowsProperty), rows);
            }
            Ref<SheetFrameAnimator> a = AddScriptTo<SheetFrameAnimator>(go);
            a->framesPerSecond = rate;
            a->Start();
            return a;
        }
        // Frames of dt until the frame property changes (at most limit): how many.
        int FramesToStep(Ref<SheetFrameAnimator> a, float dt, int limit = 1000)
        {
            const float before = a->material->GetFloat(S(SheetFrameAnimator::kFrameProperty));
            Engine().deltaTime = dt;
            for (int i = 1; i <= limit; ++i)
            {
                a->Update();
                if (a->material->GetFloat(S(SheetFrameAnimator::kFrameProperty)) != before)
                    return i;
            }
            return -1;
        }
    };

    TEST_F(ViewEffectsTest, MirrorFlipsTheProjectionsXAxis)
    {
        Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Cam");
        Ref<MorvaEngine::Camera> cam = Cast<MorvaEngine::Camera>(Engine().AddComponent(go, ClassOf<MorvaEngine::Camera>()));
        MorvaEngine::Matrix4x4 p = MorvaEngine::Matrix4x4::ScaleMatrix(MorvaEngine::Vector3(2.0f, 3.0f, 4.0f));
        p.m03 = 5.0f;
        cam->set_projectionMatrix(p);
        Ref<MirrorCamera> mirror = AddScriptTo<MirrorCamera>(go);
        mirror->Start();
        const MorvaEngine::Matrix4x4 q = cam->get_projectionMatrix();
        EXPECT_FLOAT_EQ(q.m00, -2.0f);
        EXPECT_FLOAT_EQ(q.m11, 3.0f);
        EXPECT_FLOAT_EQ(q.m22, 4.0f);
        EXPECT_FLOAT_EQ(q.m03, 5.0f);  // the last column is not scaled
    }

    TEST_F(ViewEffectsTest, AFourByTwoSheetRunsFramesZeroToSevenAndWraps)
    {
        Ref<SheetFrameAnimator> a = Animator(4.0f, 2.0f, 10);
        EXPECT_TRUE(a->hasFrameProperty);
        EXPECT_FLOAT_EQ(a->frameCount, 8.0f);
        std::vector<float> seen;
        Engine().deltaTime = 0.1f;
        for (int i = 0; i < 9; ++i)
        {
            a->Update();
            seen.push_back(a->material->GetFloat(S(SheetFrameAnimator::kFrameProperty)));
        }
        EXPECT_EQ(seen, (std::vector<float>{ 1, 2, 3, 4, 5, 6, 7, 0, 1 }));
    }

    TEST_F(ViewEffectsTest, TheIntervalFollowsTheRate)
    {
        // 30 a second from the first frame (not the one-second start value).
        Ref<SheetFrameAnimator> a = Animator(4.0f, 4.0f, 30);
        EXPECT_FLOAT_EQ(a->frameInterval, 1.0f / 30.0f);
        EXPECT_EQ(FramesToStep(a, 1.0f / 30.0f + 1e-6f), 1);
        // Rate 0 is clamped to one frame a second.
        a->framesPerSecond = 0;
        EXPECT_EQ(FramesToStep(a, 0.25f), 4);
        EXPECT_FLOAT_EQ(a->frameInterval, 1.0f);
        a->framesPerSecond = 5;
        EXPECT_EQ(FramesToStep(a, 0.1f), 2);
    }

    TEST_F(ViewEffectsTest, WithoutTheFramePropertyNothingMoves)
    {
        Ref<SheetFrameAnimator> a = Animator(0.0f, 0.0f, 30);
        EXPECT_FALSE(a->hasFrameProperty);
        Engine().deltaTime = 1.0f;
        a->Update();
        EXPECT_FALSE(a->material->HasProperty(S(SheetFrameAnimator::kFrameProperty)));
        EXPECT_FLOAT_EQ(a->elapsed, 0.0f);
    }
}
