// The immediate per-frame functions: one smoothing step toward the table's target per call,
// its share of the difference at a frame rate, the shorter way round for angles, colours on
// a hierarchy, facing the motion, the rigidbody hand-off and the errors; no tween is made.
#include <stdlib.h>

#include "Game/Common/Tests/Support/TweenFixture.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/GUIElements.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace tween_immediate_tests
{
namespace
{
    using namespace tween_test;
    using game_test::GameLogCapture;
    using game_test::Raises;
    using MorvaEngine::Color;
    using MorvaEngine::GameObject;
    using fake_engine::Recorder;

    constexpr float k60Fps = 1.0f / 60.0f;
    constexpr float k30Fps = 1.0f / 30.0f;
    // The share of the difference one call covers: smoothing 0.05 s at 60 and 30 frames per
    // second, 0.1 s at 60, and the look's 0.0075 s at 60.
    constexpr float kShare60 = 0.1451368f;
    // The shares fit smoothing that starts at rest. With x = 2 × frame time / smoothing time, the
    // share is 1 - (1 + x) / (1 + x + 0.48x² + 0.235x³). At 60 fps and 0.05 s, x is 0.6667 and the
    // share 0.1451; at 30 fps x is 1.3333 and the share 0.3767, more than twice as much, so a
    // share cannot be scaled by the frame time.
    constexpr float kShare30 = 0.3767313f;
    constexpr float kShareSlow60 = 0.0444592f;
    constexpr float kLookShare60 = 0.8468809f;
    constexpr const char* kSetVolume = "MorvaEngine.AudioSource::set_volume(System.Single)";
    constexpr const char* kSetPitch = "MorvaEngine.AudioSource::set_pitch(System.Single)";

    // The number after the receiver in the last call's arguments.
    float LastFloat(const char* name)
    {
        // The call must have been recorded, with an argument after the receiver. The first ", "
        // ends the receiver, and strtof stops at the following comma, so a vector gives its x:
        // "<Rigidbody>, 0.25, 0, 0" reads as 0.25.
        const std::string args = Recorder().Last(name)->args;
        return strtof(args.c_str() + args.find(", ") + 2, nullptr);
    }

    // Fixture that pins the frame time to 1/60 s, which the kShare60 expectations rely on. A test
    // that needs another rate sets deltaTime itself before it calls an update function.
    class TweenImmediateTest : public TweenTest
    {
    protected:
        void SetUp() override
        {
            TweenTest::SetUp();
            Engine().deltaTime = k60Fps;
        }
        // Gives the object a material of its own, so that a step on one object of a hierarchy
        // cannot show up on another. A null parent makes a root.
        Ref<GameObject> Coloured(const char* name, Ref<GameObject> parent, Color color)
        {
            Ref<GameObject> go = Engine().CreateGameObject(name, parent);
            Ref<MorvaEngine::Renderer> renderer = Cast<MorvaEngine::Renderer>(Engine().AddComponent(go, ClassOf<MorvaEngine::Renderer>()));
            renderer->set_material(New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>()));
            renderer->get_material()->set_color(color);
            return go;
        }
        static Color ColourOf(const Ref<GameObject>& go) { return go->GetComponent<MorvaEngine::Renderer>()->get_material()->get_color(); }
        static Vector3 At(const Ref<GameObject>& go) { return go->get_transform()->get_position(); }
        static Vector3 Angles(const Ref<GameObject>& go) { return go->get_transform()->get_eulerAngles(); }
    };

    // [SECTION] The smoothing step
    TEST_F(TweenImmediateTest, OneCallCoversItsShareOfTheDifferenceAtTheFrameRate)
    {
        struct Case
        {
            const char* name;
            float frameTime;
            Ref<System::Object> time;  // null: no time key
            float share;
        };
        // The rows show that a missing time acts as 1, that an integer is taken like a float, and
        // that a time of 2 doubles the smoothing time, which gives 0.0445 a call instead of
        // 0.1451.
        const Case cases[] = {
            { "time 1 at 60 fps", k60Fps, Box(1.0f), kShare60 },
            { "time 1 at 30 fps", k30Fps, Box(1.0f), kShare30 },
            { "no time at 60 fps", k60Fps, nullptr, kShare60 },
            { "time 2 at 60 fps", k60Fps, Box(2.0f), kShareSlow60 },
            { "an integer time", k60Fps, Box<int32_t>(1), kShare60 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Engine().deltaTime = c.frameTime;
            Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
            Tween::Table table = Pairs({ { Tween::kPosition, Box(Vector3(20, -20, 0)) } });
            if (c.time.Get() != nullptr)
                table->set_Item(Text(Tween::kTime), c.time);
            Tween::MoveUpdate(go, table);
            EXPECT_TRUE(Near(At(go), Vector3(20 * c.share, -20 * c.share, 0)));
            Tween::MoveUpdate(go, table);
            // A call leaves 1 - share of the distance that remained. At 0.1451 two calls leave
            // 0.8549² = 0.7308, so they cover 0.2692 and x is about 5.38. A speed carried over
            // from the first call would take the second further.
            const float twice = 1 - (1 - c.share) * (1 - c.share);
            EXPECT_TRUE(Near(At(go), Vector3(20 * twice, -20 * twice, 0))) << "no speed is kept: the same share again";
        }
    }

    TEST_F(TweenImmediateTest, AZeroFrameTimeChangesNothing)
    {
        Engine().deltaTime = 0.0f;
        Ref<GameObject> go = Coloured("piece", nullptr, Color(0, 0, 0, 1));
        go->get_transform()->set_position(Vector3(1, 2, 3));
        go->get_transform()->set_localScale(Vector3(2, 2, 2));
        go->get_transform()->set_eulerAngles(Vector3(0, 30, 0));
        // Angles go through the rotation on their way in and out, so the value read back serves as
        // reference rather than the 30 set, and the check below allows 1e-4.
        const Vector3 angles = Angles(go);
        Tween::MoveUpdate(go, Vector3(9, 9, 9), 1.0f);
        Tween::ScaleUpdate(go, Vector3(5, 5, 5), 1.0f);
        Tween::RotateUpdate(go, Vector3(0, 90, 0), 1.0f);
        Tween::LookUpdate(go, Vector3(0, 50, 0), 1.0f);
        Tween::ColorUpdate(go, Color(1, 1, 1, 1), 1.0f);
        EXPECT_TRUE(Same(At(go), Vector3(1, 2, 3)));
        EXPECT_TRUE(Same(go->get_transform()->get_localScale(), Vector3(2, 2, 2)));
        EXPECT_TRUE(Near(Angles(go), angles, 1e-4f));
        EXPECT_TRUE(Same(ColourOf(go), Color(0, 0, 0, 1)));
    }

    // [SECTION] Rotations, scales and looks
    TEST_F(TweenImmediateTest, RotationsTakeTheShorterWayRound)
    {
        struct Case
        {
            float from;
            Ref<System::Object> rotation;  // null: no rotation key
            float y;
        };
        // At a share of 0.1451 the four turns end at about 352.90, 7.10, 351.45 and 76.94. The
        // long way from 350 to 10 would be 340 degrees back, which would end near 300.7.
        const Case cases[] = {
            { 350, Box(Vector3(0, 10, 0)), 350 + 20 * kShare60 },  // on through 360
            { 10, Box(Vector3(0, 350, 0)), 10 - 20 * kShare60 },   // back through 0
            { 350, nullptr, 350 + 10 * kShare60 },                 // toward (0, 0, 0)
            { 90, Text("east"), 90 - 90 * kShare60 },               // not a rotation: toward (0, 0, 0) too
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.from);
            Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
            go->get_transform()->set_eulerAngles(Vector3(0, c.from, 0));
            Tween::Table table = Pairs({ { Tween::kTime, Box(1.0f) } });
            if (c.rotation.Get() != nullptr)
                table->set_Item(Text(Tween::kRotation), c.rotation);
            Tween::RotateUpdate(go, table);
            const float y = Angles(go).y;
            // Angles may read back as negative, so both sides are brought into 0 to 360 first:
            // -7.1 and 352.9 are the same direction.
            EXPECT_NEAR(y < 0 ? y + 360 : y, c.y < 0 ? c.y + 360 : c.y, 1e-2f);
        }

        Ref<GameObject> marker = Placed("marker", Vector3(0, 0, 0));
        marker->get_transform()->set_eulerAngles(Vector3(0, 40, 0));
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        Tween::RotateUpdate(go, Pairs({ { Tween::kRotation, marker->get_transform() } }));
        EXPECT_NEAR(Angles(go).y, 40 * kShare60, 1e-3f) << "a transform gives its world angles";
    }

    TEST_F(TweenImmediateTest, ScaleStepsOnlyTheComponentsGiven)
    {
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        go->get_transform()->set_localScale(Vector3(2, 2, 2));
        // With no scale key the present scale is the target and y replaces one part of it: y goes
        // from 2 toward 4 and reaches 2.29, while x has no distance to cover and stays exactly 2.
        Tween::ScaleUpdate(go, Pairs({ { Tween::kY, Box(4.0f) } }));
        EXPECT_TRUE(Near(go->get_transform()->get_localScale(), Vector3(2, 2 + 2 * kShare60, 2), 1e-5f));
        EXPECT_EQ(go->get_transform()->get_localScale().x, 2.0f);
        // The scale key is there, so x is passed over even though the text cannot be used. Had x
        // been read, it would have stepped to 2 + 7 × 0.1451 = 3.02.
        Tween::ScaleUpdate(go, Pairs({ { Tween::kScale, Text("big") }, { Tween::kX, Box(9.0f) } }));
        EXPECT_EQ(go->get_transform()->get_localScale().x, 2.0f) << "an unusable scale leaves the target; x is not read";
    }

    TEST_F(TweenImmediateTest, ALookSmoothsOverItsOwnShortTime)
    {
        struct Case
        {
            const char* name;
            std::initializer_list<std::pair<const char*, Ref<System::Object>>> pairs;
            Vector3 angles;
        };
        // From the origin (10, 0, 0) lies at a yaw of 90 degrees. A time of 1 gives the look's
        // 0.0075 s and 76.2 degrees in one call; a looktime of 1 wins over the time and gives 0.05
        // s, so 13.1 degrees, the same as with neither key.
        const Case cases[] = {
            { "time 1", { { Tween::kTime, Box(1.0f) } }, Vector3(0, 90 * kLookShare60, 0) },
            { "looktime 1", { { Tween::kLookTime, Box(1.0f) }, { Tween::kTime, Box(1.0f) } }, Vector3(0, 90 * kShare60, 0) },
            { "no time", {}, Vector3(0, 90 * kShare60, 0) },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
            Tween::Table table = Pairs(c.pairs);
            table->set_Item(Text(Tween::kLookAt), Box(Vector3(10, 0, 0)));
            Tween::LookUpdate(go, table);
            EXPECT_TRUE(Near(Angles(go), c.angles, 1e-3f));
        }

        // One axis only: the others are put back.
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        Tween::LookUpdate(go, Pairs({ { Tween::kLookAt, Box(Vector3(10, 10, 0)) }, { Tween::kAxis, Text("y") }, { Tween::kLookTime, Box(1.0f) } }));
        EXPECT_TRUE(Near(Angles(go), Vector3(0, 90 * kShare60, 0), 1e-3f));

        GameLogCapture log;
        Tween::LookUpdate(go, Pairs({ { Tween::kTime, Box(1.0f) } }));
        EXPECT_EQ(Occurrences(log, Tween::kLookUpdateNoTargetError), 1);
        // An absent lookat is logged and the call returns; a lookat key that holds null raises
        // instead.
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { Tween::LookUpdate(go, Pairs({ { Tween::kLookAt, nullptr } })); }));
        EXPECT_TRUE(Near(Angles(go), Vector3(0, 90 * kShare60, 0), 1e-3f)) << "unchanged by either";
    }

    // [SECTION] Positions
    TEST_F(TweenImmediateTest, FacingTheMotionTurnsTheObjectTheWayItMoves)
    {
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        Tween::Table caller = Pairs({ { Tween::kPosition, Box(Vector3(10, 0, 0)) }, { Tween::kTime, Box(1.0f) }, { Tween::kFaceMotion, Box(true) } });
        Tween::MoveUpdate(go, caller);
        EXPECT_TRUE(Near(At(go), Vector3(10 * kShare60, 0, 0), 1e-4f));
        // The aim is the stepped place, so the look has to be worked out while the object still
        // stands at its old one; from the new place the aim would have no direction.
        EXPECT_TRUE(Near(Angles(go), Vector3(0, 90 * kLookShare60, 0), 1e-3f)) << "toward the stepped place, with the look's time";
        EXPECT_FALSE(caller->ContainsKey(Text(Tween::kLookAt))) << "the lookat goes into the function's own copy";

        // A lookat of the caller's turns the object as well; x, y and z without a position.
        Ref<GameObject> other = Placed("other", Vector3(0, 0, 0));
        Tween::MoveUpdate(other, Pairs({ { Tween::kZ, Box(-10.0f) }, { Tween::kLookAt, Box(Vector3(10, 0, 0)) }, { Tween::kLookTime, Box(0.0f) } }));
        EXPECT_TRUE(Near(At(other), Vector3(0, 0, -10 * kShare60), 1e-4f));
        // A yaw of 90 means the direction is taken from the place before the step. From (0, 0,
        // -1.45) the point (10, 0, 0) would lie at about 81.7 degrees.
        EXPECT_TRUE(Near(Angles(other), Vector3(0, 90, 0), 1e-2f)) << "no look time: all but at once";
    }

    TEST_F(TweenImmediateTest, ARigidbodyObjectKeepsItsTransformAndTheBodyIsMoved)
    {
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        Engine().AddComponent(go, ClassOf<MorvaEngine::Rigidbody>());
        Tween::MoveUpdate(go, Vector3(1, 0, 0), 1.0f);
        EXPECT_TRUE(Same(At(go), Vector3(0, 0, 0)));
        // Fatal on failure, because LastFloat below reads the recorded call.
        ASSERT_EQ(Recorder().Count(kMovePosition), 1u);
        EXPECT_NEAR(LastFloat(kMovePosition), kShare60, 1e-5f);
        Tween::RotateUpdate(go, Vector3(0, 90, 0), 1.0f);
        EXPECT_TRUE(Near(Angles(go), Vector3(0, 0, 0), 1e-4f));
        EXPECT_EQ(Recorder().Count(kMoveRotation), 1u);
        // A scale has no counterpart on the body, so it is written to the transform: from 1 toward
        // 2 it reaches 1.145.
        Tween::ScaleUpdate(go, Vector3(2, 2, 2), 1.0f);
        EXPECT_NEAR(go->get_transform()->get_localScale().x, 1 + kShare60, 1e-5f) << "scales are not handed over";
    }

    // [SECTION] Colours
    TEST_F(TweenImmediateTest, ColoursStepEveryDescendantFirstUnlessChildrenIsFalse)
    {
        // Three levels, so that the grandchild shows the step going down past the direct children.
        // The colours differ, so that each object must step from its own.
        Ref<GameObject> root = Coloured("root", nullptr, Color(0, 0, 0, 1));
        Ref<GameObject> child = Coloured("child", root, Color(1, 0, 0, 1));
        Ref<GameObject> grandchild = Coloured("grandchild", child, Color(0, 1, 0, 1));
        Tween::ColorUpdate(root, Color(1, 1, 1, 1), 1.0f);
        EXPECT_TRUE(Near(ColourOf(root), Color(kShare60, kShare60, kShare60, 1)));
        EXPECT_TRUE(Near(ColourOf(child), Color(1, kShare60, kShare60, 1)));
        EXPECT_TRUE(Near(ColourOf(grandchild), Color(kShare60, 1, kShare60, 1)));

        // Just g is given, so r, b and alpha keep their values; g takes its second step, to 0.269.
        Tween::ColorUpdate(root, Pairs({ { Tween::kG, Box(1.0f) }, { Tween::kChildren, Box(false) } }));
        EXPECT_TRUE(Near(ColourOf(root), Color(kShare60, 1 - (1 - kShare60) * (1 - kShare60), kShare60, 1)));
        EXPECT_TRUE(Near(ColourOf(child), Color(1, kShare60, kShare60, 1))) << "left alone";

        // A descendant that fails stops the call before the object's own step.
        Ref<GameObject> broken = Engine().CreateGameObject("broken", child);
        Engine().AddComponent(broken, ClassOf<MorvaEngine::GUIText>());  // its material is none
        const Color before = ColourOf(root);
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { Tween::ColorUpdate(root, Color(0, 0, 1, 1), 1.0f); }));
        EXPECT_TRUE(Same(ColourOf(root), before));
    }

    // FadeUpdate hands its alpha on under the key a and does so in the table it was given, so the
    // caller sees the added entry. MoveUpdate differs: its lookat goes into a copy.
    TEST_F(TweenImmediateTest, AFadeCopiesItsAlphaIntoTheCallersTable)
    {
        Ref<GameObject> go = Coloured("piece", nullptr, Color(1, 1, 1, 1));
        Tween::Table caller = Pairs({ { Tween::kAlpha, Box(0.0f) }, { Tween::kTime, Box(1.0f) } });
        Tween::FadeUpdate(go, caller);
        EXPECT_EQ(Unbox<float>(Arg(caller, Tween::kA)), 0.0f);
        EXPECT_TRUE(Near(ColourOf(go), Color(1, 1, 1, 1 - kShare60)));

        Tween::Table noAlpha = Pairs({ { Tween::kTime, Box(1.0f) } });
        // The missing alpha is stored as a null under a before the step reads it, so the exception
        // leaves the table changed.
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { Tween::FadeUpdate(go, noAlpha); }));
        EXPECT_TRUE(noAlpha->ContainsKey(Text(Tween::kA))) << "an empty a was stored";

        // Without any colour source nothing is written and nothing raised.
        Ref<GameObject> bare = Placed("bare", Vector3(0, 0, 0));
        EXPECT_FALSE(Raises<System::Exception>([&] { Tween::FadeUpdate(bare, 0.5f, 1.0f); }));
    }

    // [SECTION] Audio
    TEST_F(TweenImmediateTest, AudioStepsVolumeAndPitchOfItsSource)
    {
        GameLogCapture log;
        Ref<GameObject> silent = Placed("silent", Vector3(0, 0, 0));
        Tween::AudioUpdate(silent, 0.0f, 2.0f, 1.0f);
        EXPECT_EQ(Occurrences(log, Tween::kAudioUpdateNoSourceError), 1);
        EXPECT_EQ(Recorder().Count(kSetVolume), 0u);
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { Tween::AudioUpdate(silent, Pairs({ { Tween::kAudioSource, nullptr } })); }));

        Ref<GameObject> speaker = Placed("speaker", Vector3(0, 0, 0));
        Ref<MorvaEngine::AudioSource> source = Cast<MorvaEngine::AudioSource>(Engine().AddComponent(speaker, ClassOf<MorvaEngine::AudioSource>()));
        // The fake getters must answer before the step, which starts from the volume and pitch it
        // reads: volume goes from 1 to 0.855 toward 0, pitch from 1 to 1.145 toward 2.
        Recorder().SetResult("MorvaEngine.AudioSource::get_volume()", 1.0f);
        Recorder().SetResult("MorvaEngine.AudioSource::get_pitch()", 1.0f);
        Tween::AudioUpdate(speaker, 0.0f, 2.0f, 1.0f);
        EXPECT_NEAR(LastFloat(kSetVolume), 1 - kShare60, 1e-5f);
        EXPECT_NEAR(LastFloat(kSetPitch), 1 + kShare60, 1e-5f);
        // Another object's source under audiosource; a missing key keeps its part.
        // The source keeps the volume the first step set, and the second steps on from there.
        Tween::AudioUpdate(silent, Pairs({ { Tween::kAudioSource, source }, { Tween::kVolume, Box(0.0f) } }));
        EXPECT_NEAR(LastFloat(kSetVolume), (1 - kShare60) * (1 - kShare60), 1e-5f);
        // The last pitch on record was 1.145, so a 1 here shows that the pitch is written even
        // without its key, at the value read.
        EXPECT_EQ(LastFloat(kSetPitch), 1.0f);
    }

    // [SECTION] No tween
    TEST_F(TweenImmediateTest, NoCallAddsATweenOrTouchesTheRegistry)
    {
        // One real tween on another object gives the registry something to lose: the checks below
        // would notice an added table, a removed one or a new newest one.
        Ref<GameObject> other = Placed("other", Vector3(0, 0, 0));
        Tween::MoveTo(other, Pairs({ { Tween::kPosition, Box(Vector3(1, 0, 0)) } }));
        Tween::Table table = NewestTable();
        Ref<GameObject> go = Coloured("piece", nullptr, Color(0, 0, 0, 1));
        // Without a source AudioUpdate would stop at its error and prove nothing here.
        Engine().AddComponent(go, ClassOf<MorvaEngine::AudioSource>());
        Tween::MoveUpdate(go, Vector3(1, 0, 0), 1.0f);
        Tween::ScaleUpdate(go, Vector3(2, 2, 2), 1.0f);
        Tween::RotateUpdate(go, Vector3(0, 90, 0), 1.0f);
        Tween::LookUpdate(go, Vector3(5, 0, 5), 1.0f);
        Tween::ColorUpdate(go, Color(1, 1, 1, 1), 1.0f);
        Tween::FadeUpdate(go, 0.5f, 1.0f);
        Tween::AudioUpdate(go, 0.5f, 1.0f, 1.0f);
        // The component list and Count(go) speak for the object, Count() and the newest table for
        // the registry.
        EXPECT_EQ(TweensOf(go)->get_Length(), 0);
        EXPECT_EQ(Tween::Count(), 1);
        EXPECT_EQ(NewestTable().Get(), table.Get());
        EXPECT_EQ(Tween::Count(go), 0);
    }
}
}
