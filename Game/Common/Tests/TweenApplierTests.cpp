// The appliers: what one step writes at a progress (the end snap at exactly 1, the value
// tweens' update argument), the colour rows, relative moves and their restart, shakes and
// punches, the rigidbody hand-off; the punch curve and the approach steps.
#include <functional>

#include "Game/Common/Tests/Support/TweenFixture.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace
{
    using namespace tween_test;
    using game_test::GameLogCapture;
    using game_test::Raises;
    using MorvaEngine::Color;
    using MorvaEngine::GameObject;
    using MorvaEngine::Rect;
    using MorvaEngine::Vector2;
    using fake_engine::Recorder;

    // An eighth of a second per frame. As a binary fraction it adds up without rounding, so
    // progress values such as 0.25 and 0.5 are hit exactly.
    constexpr float kApplierStep = 0.125f;

    // A curve that never reaches its ends: a tenth of the way at 0, six tenths at 1.
    Ref<Tween::EaseFunction> ShortCurve()
    {
        // The factor is 0.1 + 0.5 * value, so 0 gives 0.1, 0.5 gives 0.35 and 1 gives 0.6. Because
        // the ends are missed, a test can tell an end written by a snap from one the curve merely
        // reached.
        return Tween::EaseFunction::Create([](float start, float end, float value) { return start + (end - start) * (0.1f + 0.5f * value); });
    }

    class TweenApplierTest : public TweenTest
    {
    protected:
        Ref<Tween> Started(const Ref<GameObject>& go)
        {
            // A new tween needs one frame to start. After it, the applier and the start and end
            // values are in place, and tests can set progress and call the applier directly.
            Frames(1, kApplierStep);
            return OnlyTween(go);
        }
        Ref<MorvaEngine::Material> NewMaterial(Color color)
        {
            Ref<MorvaEngine::Material> material = New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>());
            material->SetColor(Text("_Color"), color);
            return material;
        }
        static Ref<System::Object> V(float x, float y, float z) { return Box(Vector3(x, y, z)); }
        static Vector3 At(const Ref<GameObject>& go) { return go->get_transform()->get_position(); }
    };

    // [SECTION] Values for the update callback
    TEST_F(TweenApplierTest, AValueTweenReportsItsEndOnlyAtExactlyOne)
    {
        struct Case
        {
            const char* kind;
            Ref<System::Object> from, to;
            // The reported value as numbers.
            std::function<std::vector<float>(const Ref<System::Object>&)> read;
            // What the update argument must hold at progress 0.5, at 1, and at 0 in a reversed
            // run, one number per component.
            std::vector<float> atHalf, atEnd, atZero;
        };
        auto floats = [](const Ref<System::Object>& v) { return std::vector<float>{ Unbox<float>(v) }; };
        auto pairs = [](const Ref<System::Object>& v) { Vector2 p = Unbox<Vector2>(v); return std::vector<float>{ p.x, p.y }; };
        auto vectors = [](const Ref<System::Object>& v) { Vector3 p = Unbox<Vector3>(v); return std::vector<float>{ p.x, p.y, p.z }; };
        auto colors = [](const Ref<System::Object>& v) { Color c = Unbox<Color>(v); return std::vector<float>{ c.r, c.g, c.b, c.a }; };
        auto rects = [](const Ref<System::Object>& v) {
            Rect r = Unbox<Rect>(v);
            return std::vector<float>{ r.get_x(), r.get_y(), r.get_width(), r.get_height() };
        };
        // The middle column is the end value times 0.35, the last one times 0.1, as every start is
        // zero. For the float that is 10 * 0.35 = 3.5 and 10 * 0.1 = 1.
        const Case cases[] = {
            { "float", Box(0.0f), Box(10.0f), floats, { 3.5f }, { 10 }, { 1 } },
            { "vector2", Box(Vector2(0, 0)), Box(Vector2(10, 20)), pairs, { 3.5f, 7 }, { 10, 20 }, { 1, 2 } },
            { "vector3", V(0, 0, 0), V(10, 20, -10), vectors, { 3.5f, 7, -3.5f }, { 10, 20, -10 }, { 1, 2, -1 } },
            { "color", Box(Color(0, 0, 0, 0)), Box(Color(1, 0.5f, 0, 1)), colors, { 0.35f, 0.175f, 0, 0.35f }, { 1, 0.5f, 0, 1 }, { 0.1f, 0.05f, 0, 0.1f } },
            { "rect", Box(Rect(0, 0, 0, 0)), Box(Rect(10, 20, 30, 40)), rects, { 3.5f, 7, 10.5f, 14 }, { 10, 20, 30, 40 }, { 1, 2, 3, 4 } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.kind);
            Ref<GameObject> go = Placed("counter", Vector3(0, 0, 0));
            // The caller passes an update argument of its own, "mine". The tween uses that entry
            // for the current value, so the first step must replace it.
            Tween::ValueTo(go, Pairs({ { Tween::kFrom, c.from }, { Tween::kTo, c.to }, { Tween::kUpdate, Text("Count") }, { Tween::kUpdateArgument, Text("mine") } }));
            Ref<Tween> tween = Started(go);
            // Swapped in only after the start, so the first frame ran with the tween's own easing.
            tween->easeFunction = ShortCurve();
            auto reported = [&](float progress) {
                // Sets the progress by hand and runs a single step through the delegate chosen at
                // the start, then reads the value back from the tween's arguments.
                tween->progress = progress;
                tween->applyStep->Invoke();
                return c.read(Arg(tween->args, Tween::kUpdateArgument));
            };
            auto near = [](const std::vector<float>& a, const std::vector<float>& b) {
                bool same = a.size() == b.size();
                // The size check comes first and ends the loop before it begins, so lists of
                // different length are never indexed out of range.
                for (size_t i = 0; same && i < a.size(); ++i)
                    same = fabsf(a[i] - b[i]) < 1e-5f;
                return same;
            };
            // No step has run since the curve was swapped, so this is still the first frame's
            // value. It equals the start exactly, not the 0.1 that ShortCurve would add.
            EXPECT_TRUE(near(c.read(Arg(tween->args, Tween::kUpdateArgument)), c.read(c.from))) << "the caller's entry gave way to the first step's";
            EXPECT_TRUE(near(reported(0.5f), c.atHalf));
            EXPECT_TRUE(near(reported(1.0f), c.atEnd)) << "the end, not the curve's 0.6";
            // The largest float below 1. It is still eased, so the float case gives about 6 and
            // not 10.
            EXPECT_FALSE(near(reported(0.99999994f), c.atEnd)) << "only exactly 1 snaps";
            tween->isReversed = true;
            // A reversed run finishes at progress 0. The curve's 0.1 stays in the result: the
            // float case ends at 1, not at its start of 0.
            EXPECT_TRUE(near(reported(0.0f), c.atZero)) << "a reversed run's end has no snap";
            // A value tween only reports; the object carrying it must not move.
            EXPECT_TRUE(Same(go->get_transform()->get_position(), Vector3(0, 0, 0)));
            // Ends this kind's tween and lets a frame pass, so that it does not run on while the
            // next kind is tested.
            Tween::Stop();
            Frames(1, kApplierStep);
        }
    }

    // [SECTION] Colours and audio
    TEST_F(TweenApplierTest, TheColourApplierWritesEachRowToItsMaterial)
    {
        Ref<GameObject> go = Placed("cloth", Vector3(0, 0, 0));
        Ref<MorvaEngine::Renderer> renderer = Cast<MorvaEngine::Renderer>(Engine().AddComponent(go, ClassOf<MorvaEngine::Renderer>()));
        Ref<Array<Ref<MorvaEngine::Material>>> two = Array<Ref<MorvaEngine::Material>>::New(2);
        // The two materials differ only in green. Since the tween is given red alone, each must
        // keep its own green, blue and alpha while red goes from 0 to 1.
        two->at(0) = NewMaterial(Color(0, 0, 0, 1));
        two->at(1) = NewMaterial(Color(0, 1, 0, 1));
        renderer->set_materials(two);
        Tween::ColorTo(go, Pairs({ { Tween::kR, Box(1.0f) }, { Tween::kEase, Box(Tween::EaseKind::Linear) } }));
        Ref<Tween> tween = Started(go);
        tween->progress = 0.5f;
        tween->ApplyObjectColor();
        EXPECT_TRUE(Near(two->at(0)->GetColor(Text("_Color")), Color(0.5f, 0, 0, 1)));
        EXPECT_TRUE(Near(two->at(1)->GetColor(Text("_Color")), Color(0.5f, 1, 0, 1)));
        // Without a snap the curve would leave red at 0.6 here.
        tween->easeFunction = ShortCurve();
        tween->progress = 1.0f;
        tween->ApplyObjectColor();
        EXPECT_TRUE(Same(two->at(0)->GetColor(Text("_Color")), Color(1, 0, 0, 1))) << "the end, not the curve's";
        EXPECT_TRUE(Same(two->at(1)->GetColor(Text("_Color")), Color(1, 1, 0, 1)));

        // Rows and materials that no longer match: the rows' materials only, or a raise.
        Ref<Array<Ref<MorvaEngine::Material>>> three = Array<Ref<MorvaEngine::Material>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            three->at(i) = NewMaterial(Color(0, 0, 1, 1));
        renderer->set_materials(three);
        tween->progress = 1.0f;
        tween->ApplyObjectColor();
        // This material was blue. It now shows the second row's colour, green included, so the
        // rows keep what was read at the start and do not read the new materials.
        EXPECT_TRUE(Same(three->at(1)->GetColor(Text("_Color")), Color(1, 1, 0, 1)));
        EXPECT_TRUE(Same(three->at(2)->GetColor(Text("_Color")), Color(0, 0, 1, 1))) << "beyond the rows";
        Ref<Array<Ref<MorvaEngine::Material>>> one = Array<Ref<MorvaEngine::Material>>::New(1);
        one->at(0) = NewMaterial(Color(0, 0, 1, 1));
        renderer->set_materials(one);
        // Two rows meet one material. The first row is written, then index 1 raises.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { tween->ApplyObjectColor(); }));
        // 0.6 is the curve's value at progress 1, not the end value 1. The easing pass thus covers
        // all rows before any end is written, and the raise stops it ahead of the snap.
        EXPECT_TRUE(Near(one->at(0)->GetColor(Text("_Color")), Color(0.6f, 0, 0, 1))) << "the first row's eased colour was written before";
    }

    TEST_F(TweenApplierTest, AnAudioTweenEndsOnItsVolumeAndPitch)
    {
        Ref<GameObject> go = Placed("speaker", Vector3(0, 0, 0));
        Engine().AddComponent(go, ClassOf<MorvaEngine::AudioSource>());
        // The tween reads its starting volume and pitch from the source, so the recorder supplies
        // both. They stay at 1 whatever is set later, which is why the test looks at the arguments
        // of the set calls.
        Recorder().SetResult("MorvaEngine.AudioSource::get_volume()", 1.0f);
        Recorder().SetResult("MorvaEngine.AudioSource::get_pitch()", 1.0f);
        Tween::AudioTo(go, Pairs({ { Tween::kVolume, Box(0.2f) }, { Tween::kPitch, Box(2.0f) }, { Tween::kEase, Box(Tween::EaseKind::Linear) } }));
        Ref<Tween> tween = Started(go);
        tween->progress = 0.5f;
        tween->ApplyAudio();
        // Halfway from 1 to 0.2 is 0.6 and from 1 to 2 is 1.5. The recorder prints floats with
        // nine digits, hence 0.600000024.
        EXPECT_EQ(Recorder().Last("MorvaEngine.AudioSource::set_volume(System.Single)")->args, "<AudioSource>, 0.600000024");
        EXPECT_EQ(Recorder().Last("MorvaEngine.AudioSource::set_pitch(System.Single)")->args, "<AudioSource>, 1.5");
        tween->easeFunction = ShortCurve();
        tween->progress = 1.0f;
        tween->ApplyAudio();
        // With the curve alone the last step would write 1 - 0.8 * 0.6 = 0.52 for the volume and
        // 1.6 for the pitch.
        EXPECT_EQ(Recorder().Last("MorvaEngine.AudioSource::set_volume(System.Single)")->args, "<AudioSource>, 0.200000003");
        EXPECT_EQ(Recorder().Last("MorvaEngine.AudioSource::set_pitch(System.Single)")->args, "<AudioSource>, 2");
    }

    // [SECTION] Relative moves
    TEST_F(TweenApplierTest, AMoveByTranslatesInItsSpace)
    {
        struct Case
        {
            Ref<System::Object> space;
            Vector3 end;
        };
        const Case cases[] = {
            { Text("self"), Vector3(0, 0, -1) },  // turned a quarter about y, x points to -z
            { Text("world"), Vector3(1, 0, 0) },
        };
        for (const Case& c : cases)
        {
            Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
            go->get_transform()->set_eulerAngles(Vector3(0, 90, 0));
            Tween::MoveBy(go, Pairs({ { Tween::kAmount, V(1, 0, 0) }, { Tween::kSpace, c.space }, { Tween::kTime, Box(0.25f) } }));
            // At a time of 0.25 the steps fall on progress 0, 0.5 and 1, so the third frame
            // finishes the move. The fourth shows that nothing is added afterwards.
            Frames(4, kApplierStep);
            EXPECT_TRUE(Near(At(go), c.end, 1e-5f)) << quorax_test::Utf8(Cast<System::String>(c.space));
        }
    }

    TEST_F(TweenApplierTest, ARestartedMoveByJumpsBackByTheWholeChange)
    {
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        Tween::MoveBy(go, Pairs({ { Tween::kAmount, V(1, 0, 0) },
                                  { Tween::kSpace, Text("world") },
                                  { Tween::kTime, Box(0.25f) },
                                  { Tween::kEase, Box(Tween::EaseKind::Linear) },
                                  { Tween::kLoop, Text("restart") } }));
        // The position after each frame. One run takes three frames, and the first frame of a run
        // adds nothing.
        std::vector<float> xs;
        for (int32_t frame = 0; frame < 6; ++frame)
        {
            Frames(1, kApplierStep);
            xs.push_back(At(go).x);
            // Placed at 5 right after the restart. The next run carries on from there, 5, 5.5 and
            // back to 5, because each step adds a change and never writes an absolute position.
            if (frame == 2)
                go->get_transform()->set_position(Vector3(5, 0, 0));  // moved by someone else between runs
        }
        // Steps at 0 and 0.5; the end at 1 and the restart's step at 0 back by 1 in one frame.
        EXPECT_EQ(xs, (std::vector<float>{ 0.0f, 0.5f, 0.0f, 5.0f, 5.5f, 5.0f }));
    }

    // [SECTION] Shakes and punches
    TEST_F(TweenApplierTest, TheShakeShrinksToNothingAtTheEndAndRepeatsWithItsSeed)
    {
        Ref<GameObject> go = Placed("piece", Vector3(1, 2, 3));
        go->get_transform()->set_localScale(Vector3(2, 2, 2));
        Tween::ShakePosition(go, Pairs({ { Tween::kAmount, V(1, 2, 0) } }));
        Ref<Tween> position = Started(go);
        auto offsetAt = [&](uint32_t seed, float progress) {
            // Seeds just before the step, so the offset depends only on the seed and the progress,
            // not on how many random numbers were drawn earlier.
            fake_engine::SettingsFakes::Get().SeedRandom(seed);
            position->progress = progress;
            position->ApplyShakePosition();
            return At(go) - Vector3(1, 2, 3);
        };
        const Vector3 first = offsetAt(7, 0.5f);
        // The range shrinks with progress: amount times (1 - 0.5) allows at most 0.5 on x and 1 on
        // y. A zero amount on z allows no movement at all.
        EXPECT_LE(fabsf(first.x), 0.5f);
        EXPECT_LE(fabsf(first.y), 1.0f);
        EXPECT_EQ(first.z, 0.0f);
        EXPECT_TRUE(first.x != 0.0f || first.y != 0.0f) << "it does shake";
        // The object is already displaced by the first call. An equal offset shows that the step
        // starts from the stored base and does not pile up on the last shake.
        EXPECT_TRUE(Same(offsetAt(7, 0.5f), first)) << "the same seed, the same offsets, from the base again";
        // At progress 1 the range is amount * 0, so another seed must still put the object exactly
        // on its base.
        EXPECT_TRUE(Same(offsetAt(8, 1.0f), Vector3(0, 0, 0)));
        EXPECT_TRUE(Same(position->vectorSlots->at(2), Vector3(0, 0, 0)));

        Ref<GameObject> scaled = Placed("scaled", Vector3(0, 0, 0));
        scaled->get_transform()->set_localScale(Vector3(3, 3, 3));
        Tween::ShakeScale(scaled, Pairs({ { Tween::kAmount, V(1, 1, 1) } }));
        Ref<Tween> scale = Started(scaled);
        fake_engine::SettingsFakes::Get().SeedRandom(9);
        // The same rule for scale: the last step has to give back the original 3, whatever the
        // random numbers are.
        scale->progress = 1.0f;
        scale->ApplyShakeScale();
        EXPECT_TRUE(Same(scaled->get_transform()->get_localScale(), Vector3(3, 3, 3)));
    }

    TEST_F(TweenApplierTest, ThePunchCurveSwingsAndDecaysFromZeroToZero)
    {
        // The samples fit 2^(-10p) * sin(2 * pi * p / 0.3). At 0.05 that is 0.70711 * sin(60
        // degrees) = 0.61237, and at 0.25 it is 0.17678 * sin(300 degrees) = -0.15309.
        const std::pair<float, float> samples[] = {
            { 0.0f, 0.0f }, { 0.05f, 0.61237f }, { 0.1f, 0.43301f }, { 0.25f, -0.15309f }, { 0.5f, -0.027063f }, { 1.0f, 0.0f },
        };
        for (const auto& [progress, value] : samples)
        {
            EXPECT_NEAR(Tween::PunchCurve(1, progress), value, 1e-5f) << progress;
            // The amplitude is a plain factor, so doubling it doubles every sample.
            EXPECT_NEAR(Tween::PunchCurve(2, progress), 2.0f * Tween::PunchCurve(1, progress), 1e-6f) << progress;
        }
        EXPECT_EQ(Tween::PunchCurve(1, 0.0f), 0.0f);
        // The formula alone would leave about 0.0008 per unit of amplitude at progress 1. The
        // exact comparison demands a true zero, so that a punched object ends where it began.
        EXPECT_EQ(Tween::PunchCurve(3, 1.0f), 0.0f);
    }

    TEST_F(TweenApplierTest, APunchMirrorsANegativeAmountAndKeepsAZeroAxisStill)
    {
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        go->get_transform()->set_localScale(Vector3(2, 2, 2));
        Tween::PunchScale(go, Pairs({ { Tween::kAmount, V(1, 0, -1) } }));
        Ref<Tween> scale = Started(go);
        // Near the first peak, where the curve gives 0.61237. From a scale of 2, x becomes
        // 2.61237, z mirrors it to 1.38763, and y with its zero amount stays at 2.
        scale->progress = 0.05f;
        scale->ApplyPunchScale();
        EXPECT_TRUE(Near(go->get_transform()->get_localScale(), Vector3(2.61237f, 2, 1.38763f)));

        // Relative: each step moves by the change since the previous one.
        Ref<GameObject> pushed = Placed("pushed", Vector3(1, 1, 1));
        Tween::PunchPosition(pushed, Pairs({ { Tween::kAmount, V(0, 2, 0) }, { Tween::kSpace, Text("world") } }));
        Ref<Tween> position = Started(pushed);
        // With an amount of 2, y goes to 2.22474, 1.86603 and 0.69382. The later values come out
        // right only if each step first takes the previous offset into account.
        for (float progress : { 0.05f, 0.1f, 0.25f })
        {
            position->progress = progress;
            position->ApplyPunchPosition();
            EXPECT_TRUE(Near(At(pushed), Vector3(1, 1 + 2 * Tween::PunchCurve(1, progress), 1))) << progress;
        }
    }

    // [SECTION] The rigidbody hand-off
    TEST_F(TweenApplierTest, ARigidbodyObjectKeepsItsTransformAndTheBodyIsMoved)
    {
        // Two frames of 0.125 make up one fixed step, and tweens on an object with a rigidbody
        // advance in the fixed step.
        ScriptRunner::SetFixedDeltaTime(0.25f);
        Ref<GameObject> turned = Placed("turned", Vector3(0, 0, 0));
        Engine().AddComponent(turned, ClassOf<MorvaEngine::Rigidbody>());
        Tween::RotateTo(turned, Pairs({ { Tween::kY, Box(90.0f) }, { Tween::kEase, Box(Tween::EaseKind::Linear) } }));
        Frames(4, kApplierStep);  // two fixed steps: at progress 0 and 0.25
        // The step works out the new angles on the transform, then puts the old ones back and
        // passes the result to the body. Here only the recorder sees the rotation.
        EXPECT_TRUE(Near(turned->get_transform()->get_eulerAngles(), Vector3(0, 0, 0), 1e-3f));
        EXPECT_EQ(Recorder().Count(kMoveRotation), 2u);
        // Despite its name, the field holds Euler angles for a rotation: 90 * 0.25 = 22.5 about y.
        EXPECT_TRUE(Near(OnlyTween(turned)->stepEndPosition, Vector3(0, 22.5f, 0), 1e-3f)) << "the angles handed over";

        Ref<GameObject> moved = Placed("moved", Vector3(0, 0, 0));
        Engine().AddComponent(moved, ClassOf<MorvaEngine::Rigidbody>());
        Tween::MoveBy(moved, Pairs({ { Tween::kAmount, V(4, 0, 0) }, { Tween::kEase, Box(Tween::EaseKind::Linear) } }));
        Frames(4, kApplierStep);
        EXPECT_TRUE(Same(At(moved), Vector3(0, 0, 0)));
        // A quarter of the amount, 4 * 0.25 = 1, is passed to the body while the transform still
        // reads zero.
        EXPECT_EQ(Recorder().Last(kMovePosition)->args, "<Rigidbody>, 1, 0, 0");

        // A body removed after the start: every hand-off raises.
        Engine().Destroy(moved->GetComponent<MorvaEngine::Rigidbody>());
        GameLogCapture log;
        Frames(4, kApplierStep);
        // Four frames hold two fixed steps, and each logs one exception. The first does not stop
        // the tween from trying again.
        EXPECT_EQ(Occurrences(log, "NullReferenceException"), 2);
    }

    // [SECTION] Approach steps
    TEST_F(TweenApplierTest, ApproachStepsMoveBySpeedTimesTheFrameTime)
    {
        // Each step moves a value by (target - current) * speed * frame time. With a speed of 2
        // the factor is 2 * 0.25 = 0.5, so the results below lie halfway.
        Engine().deltaTime = 0.25f;
        // A speed of 0 gives a factor of 0, and the value stays where it is.
        EXPECT_EQ(Tween::ApproachFloat(2, 6, 0), 2.0f);
        EXPECT_EQ(Tween::ApproachFloat(2, 6, 2), 4.0f) << "halfway at speed x time 0.5";
        const Vector2 pair = Tween::ApproachVector2(Vector2(0, 10), Vector2(4, 2), 2);
        EXPECT_EQ(pair.x, 2.0f);
        EXPECT_EQ(pair.y, 6.0f);
        EXPECT_TRUE(Same(Tween::ApproachVector3(Vector3(0, 0, 0), Vector3(2, -4, 8), 2), Vector3(1, -2, 4)));
        // Position and size approach separately: width goes from 10 towards 20 and reaches 15,
        // height from 10 towards 0 and reaches 5.
        const Rect rect = Tween::ApproachRect(Rect(0, 0, 10, 10), Rect(4, 8, 20, 0), 2);
        EXPECT_EQ(rect.get_x(), 2.0f);
        EXPECT_EQ(rect.get_y(), 4.0f);
        EXPECT_EQ(rect.get_width(), 15.0f);
        EXPECT_EQ(rect.get_height(), 5.0f);
        // Without elapsed time nothing moves, however high the speed.
        Engine().deltaTime = 0.0f;
        EXPECT_TRUE(Same(Tween::ApproachVector3(Vector3(1, 2, 3), Vector3(9, 9, 9), 5), Vector3(1, 2, 3)));
    }
}
