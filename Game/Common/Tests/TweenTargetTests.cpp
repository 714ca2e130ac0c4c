// Target generation: the kind a type and method select, each kind's start and end values,
// the speed rule, the colour rows of a renderer, the sound's duration, the keys that take a
// Transform or a Vector3, the preparations' errors and the discard by id.
#include "Game/Common/Tests/Support/TweenFixture.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"

namespace
{
    using namespace tween_test;
    using game_test::GameLogCapture;
    using MorvaEngine::Color;
    using MorvaEngine::GameObject;
    using MorvaEngine::Vector2;
    using fake_engine::Recorder;

    // The step is exact in binary, and many runs below need just one such frame to have their
    // targets ready.
    constexpr float kTargetStep = 0.125f;

    // The tests launch a tween, let one frame generate its targets and read them from the slots,
    // where index 0 is the start. Index 1 is the end for tweens toward a value, and the amount for
    // shakes and punches.
    class TweenTargetTest : public TweenTest
    {
    protected:
        // The object's one tween after the frame that began its run (and took its first step).
        Ref<Tween> Generated(const Ref<GameObject>& go)
        {
            Frames(1, kTargetStep);
            // The result is null when that frame discarded the tween, which the error tests rely
            // on.
            return OnlyTween(go);
        }
        // A launch of the given pairs as they stand: no entry point's work on them.
        Ref<Tween> Launched(const Ref<GameObject>& go, std::initializer_list<std::pair<const char*, Ref<System::Object>>> pairs)
        {
            Tween::Launch(go, Pairs(pairs));
            return Generated(go);
        }
        // These helpers are static, so the lambdas in the case tables can call them without
        // capturing anything and still convert to plain function pointers.
        static Ref<System::Object> V(float x, float y, float z) { return Box(Vector3(x, y, z)); }
        static Ref<System::Object> F(float value) { return Box(value); }
    };

    // [SECTION] The speed rule
    TEST_F(TweenTargetTest, WithASpeedTheDurationIsTheDistanceOverTheSpeed)
    {
        struct Case
        {
            const char* name;
            void (*launch)(const Ref<GameObject>&);
            float duration;
        };
        // Distances are lengths between start and end: (3, 4) gives 5, (1, 2, 2) gives 3, and (0,
        // 3, 4) gives 5, which at speed 10 takes 0.5. The scale goes from (1, 1, 1) to (1, 4, 5),
        // again a length of 5, so speed 2 takes 2.5.
        const Case cases[] = {
            { "float 10 to 4 at 2",
              [](const Ref<GameObject>& go) {
                  // The distance is taken without its sign: from 10 down to 4 is 6, and 6 / 2 = 3.
                  Tween::ValueTo(go, Pairs({ { Tween::kFrom, F(10) }, { Tween::kTo, F(4) }, { Tween::kSpeed, F(2) }, { Tween::kUpdate, Text("v") } }));
              },
              3.0f },
            { "vector2 (0, 0) to (3, 4) at 5",
              [](const Ref<GameObject>& go) {
                  Tween::ValueTo(go, Pairs({ { Tween::kFrom, Box(Vector2(0, 0)) },
                                             { Tween::kTo, Box(Vector2(3, 4)) },
                                             { Tween::kSpeed, F(5) },
                                             { Tween::kUpdate, Text("v") } }));
              },
              1.0f },
            { "move by (1, 2, 2) at 3",
              [](const Ref<GameObject>& go) { Tween::MoveBy(go, Pairs({ { Tween::kAmount, V(1, 2, 2) }, { Tween::kSpeed, F(3) } })); }, 1.0f },
            { "move add (1, 2, 2) at 3",
              [](const Ref<GameObject>& go) { Tween::MoveAdd(go, Pairs({ { Tween::kAmount, V(1, 2, 2) }, { Tween::kSpeed, F(3) } })); }, 1.0f },
            { "move to (0, 3, 4) at 10",
              [](const Ref<GameObject>& go) { Tween::MoveTo(go, Pairs({ { Tween::kPosition, V(0, 3, 4) }, { Tween::kSpeed, F(10) } })); }, 0.5f },
            { "scale to (1, 4, 5) at 2",
              [](const Ref<GameObject>& go) { Tween::ScaleTo(go, Pairs({ { Tween::kScale, V(1, 4, 5) }, { Tween::kSpeed, F(2) } })); }, 2.5f },
            { "rotate add 90 degrees at 45",
              [](const Ref<GameObject>& go) { Tween::RotateAdd(go, Pairs({ { Tween::kY, F(90) }, { Tween::kSpeed, F(45) } })); }, 2.0f },
            { "shake ignores the speed",
              [](const Ref<GameObject>& go) {
                  // The amount has length 5, so the speed rule would give 1. The 7 shows that the
                  // time key was used.
                  Tween::ShakePosition(go, Pairs({ { Tween::kAmount, V(3, 4, 0) }, { Tween::kSpeed, F(5) }, { Tween::kTime, F(7) } }));
              },
              7.0f },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
            c.launch(go);
            Ref<Tween> tween = Generated(go);
            ASSERT_NE(tween.Get(), nullptr);
            EXPECT_NEAR(tween->duration, c.duration, 1e-5f);
            // Stop and one more frame clear the tween away before the next case begins.
            Tween::Stop();
            Frames(1, kTargetStep);
        }

        // A speed of 0 makes the tween endless, as the rule gives.
        Ref<GameObject> go = Placed("still", Vector3(0, 0, 0));
        Tween::MoveBy(go, Pairs({ { Tween::kAmount, V(1, 0, 0) }, { Tween::kSpeed, F(0) } }));
        // The distance of 1 is divided by 0 in floating point, which yields infinity and raises
        // nothing.
        EXPECT_TRUE(isinf(Generated(go)->duration));
    }

    // [SECTION] Scales and rotations
    TEST_F(TweenTargetTest, ScaleByMultipliesAndScaleAddAddsToTheLocalScale)
    {
        struct Case
        {
            void (*launch)(Tween::ObjectRef, Tween::Table);
            std::initializer_list<std::pair<const char*, Ref<System::Object>>> pairs;
            Vector3 end;
        };
        // The start is (1, 2, 4). An axis that is not given counts as a factor of 1 for ScaleBy,
        // as 0 for ScaleAdd, and keeps its current value for ScaleTo.
        const Case cases[] = {
            { &Tween::ScaleBy, { { Tween::kAmount, V(2, 3, 1) } }, Vector3(2, 6, 4) },
            { &Tween::ScaleAdd, { { Tween::kAmount, V(2, 3, 1) } }, Vector3(3, 5, 5) },
            { &Tween::ScaleBy, { { Tween::kY, F(3) } }, Vector3(1, 6, 4) },
            { &Tween::ScaleAdd, { { Tween::kZ, F(-1) } }, Vector3(1, 2, 3) },
            { &Tween::ScaleTo, { { Tween::kX, F(7) } }, Vector3(7, 2, 4) },
        };
        for (const Case& c : cases)
        {
            Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
            // Three different values make a mixed-up axis visible.
            go->get_transform()->set_localScale(Vector3(1, 2, 4));
            c.launch(go, Pairs(c.pairs));
            Ref<Tween> tween = Generated(go);
            EXPECT_TRUE(Same(tween->vectorSlots->at(0), Vector3(1, 2, 4)));
            EXPECT_TRUE(Same(tween->vectorSlots->at(1), c.end));
            // With the frame in Generated this makes ten frames, 1.25 in all, enough for the run
            // to end.
            Frames(9, kTargetStep);
            EXPECT_TRUE(Same(go->get_transform()->get_localScale(), c.end)) << "the end written at the run's end";
        }
    }

    TEST_F(TweenTargetTest, RotateToEndsWithinHalfATurnOfItsStart)
    {
        struct Case
        {
            float from, to, end;
        };
        // A difference of more than 180 either way is brought round by one single turn: 10 - 350 =
        // -340 becomes +20, so the end is 370. Exactly 180 is left alone, while 181 becomes -179.
        // From 0 to 600 also takes off just one turn and ends at 240.
        const Case cases[] = {
            { 350, 10, 370 }, { 10, 350, -10 }, { 0, 180, 180 }, { 0, 181, -179 }, { 0, 600, 240 }, { 90, 45, 45 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
            Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
            go->get_transform()->set_eulerAngles(Vector3(0, c.from, 0));
            Tween::RotateTo(go, Pairs({ { Tween::kY, F(c.to) } }));
            // The end is generated in this frame and kept unwrapped, so values such as 370 and -10
            // can be read from the slot.
            Ref<Tween> tween = Generated(go);
            EXPECT_NEAR(tween->vectorSlots->at(0).y, c.from, 1e-3f);
            EXPECT_NEAR(tween->vectorSlots->at(1).y, c.end, 1e-3f);
            EXPECT_NEAR(tween->vectorSlots->at(1).x, 0.0f, 1e-3f) << "an axis not given stays";
            Tween::Stop();
            Frames(1, kTargetStep);
        }
        EXPECT_EQ(Tween::WrapAngleLerp(0, 360, 0.5f), 0.0f) << "the same angle a turn away";
        // The short way from 10 to 350 runs down through 0 to -10, so the middle is 0. The long
        // way round would give 180.
        EXPECT_EQ(Tween::WrapAngleLerp(10, 350, 0.5f), 0.0f);
        // Exactly half a turn is not brought round, so the middle lies on the rising side.
        EXPECT_EQ(Tween::WrapAngleLerp(0, 180, 0.5f), 90.0f);
    }

    TEST_F(TweenTargetTest, RotateByTurnsWholeTurnsAndRotateAddDegrees)
    {
        struct Case
        {
            void (*launch)(Tween::ObjectRef, Tween::Table);
            std::initializer_list<std::pair<const char*, Ref<System::Object>>> pairs;
            float end;
        };
        // The start is 30 about y. RotateBy counts in turns, so 0.5 adds 180 and 2 adds 720.
        // RotateAdd counts in degrees, so 0.5 gives 30.5 and -90 gives -60.
        const Case cases[] = {
            { &Tween::RotateBy, { { Tween::kY, F(0.5f) } }, 210.0f },
            { &Tween::RotateAdd, { { Tween::kY, F(0.5f) } }, 30.5f },
            { &Tween::RotateBy, { { Tween::kAmount, V(0, 2, 0) } }, 750.0f },  // no wrapping
            { &Tween::RotateAdd, { { Tween::kAmount, V(0, -90, 0) } }, -60.0f },
        };
        for (const Case& c : cases)
        {
            Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
            go->get_transform()->set_eulerAngles(Vector3(0, 30, 0));
            c.launch(go, Pairs(c.pairs));
            Ref<Tween> tween = Generated(go);
            EXPECT_NEAR(tween->vectorSlots->at(1).y, c.end, 1e-3f);
            // Slot 3 holds the rotation applied so far. The first step is at progress 0, so it
            // still equals the start.
            EXPECT_TRUE(Same(tween->vectorSlots->at(3), tween->vectorSlots->at(0))) << "nothing applied yet is the start";
        }
    }

    // [SECTION] Colours
    TEST_F(TweenTargetTest, ARendererGivesOneColourRowPerMaterial)
    {
        Ref<GameObject> go = Placed("cloth", Vector3(0, 0, 0));
        Ref<MorvaEngine::Renderer> renderer = Cast<MorvaEngine::Renderer>(Engine().AddComponent(go, ClassOf<MorvaEngine::Renderer>()));
        Ref<Array<Ref<MorvaEngine::Material>>> materials = Array<Ref<MorvaEngine::Material>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            materials->at(i) = New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>());
            // Red differs from material to material, 0, 0.1 and 0.2, so a row filled from the
            // wrong material shows. The tint colour is different again and reveals a read of the
            // wrong property.
            materials->at(i)->SetColor(Text("_Color"), Color(0.1f * (float)i, 0.2f, 0.3f, 1.0f));
            materials->at(i)->SetColor(Text("_TintColor"), Color(0.9f, 0.9f, 0.9f, 0.9f));
        }
        renderer->set_materials(materials);

        Tween::ColorTo(go, Pairs({ { Tween::kR, F(1) }, { Tween::kAmount, F(0.5f) }, { Tween::kAlpha, F(0.2f) } }));
        Ref<Tween> tween = Generated(go);
        // Each material takes three places in a row: its start is at row * 3 and its end at row *
        // 3 + 1. Any code that walks these slots has to keep that stride.
        ASSERT_EQ(tween->colorSlots->get_Length(), 9) << "three rows of three";
        for (int32_t row = 0; row < 3; ++row)
        {
            SCOPED_TRACE(row);
            EXPECT_TRUE(Same(tween->colorSlots->at(row * 3), Color(0.1f * (float)row, 0.2f, 0.3f, 1.0f)));
            // Green and blue were not given and keep the start's 0.2 and 0.3. Both alpha keys are
            // present, and the 0.5 of amount wins over the 0.2.
            EXPECT_TRUE(Same(tween->colorSlots->at(row * 3 + 1), Color(1.0f, 0.2f, 0.3f, 0.5f))) << "only r, and amount beats alpha";
        }
        Tween::Stop();
        Frames(1, kTargetStep);

        // The colour property the tween names, and a whole colour replacing every channel.
        Tween::ColorTo(go, Pairs({ { Tween::kColorProperty, Text("_TintColor") }, { Tween::kColor, Box(Color(0, 0, 1, 1)) }, { Tween::kAlpha, F(0.2f) } }));
        tween = Generated(go);
        // Places 3 and 4 are the start and end of the second material.
        EXPECT_TRUE(Same(tween->colorSlots->at(3), Color(0.9f, 0.9f, 0.9f, 0.9f)));
        // The alpha key is applied after the whole colour, so its 0.2 replaces the 1 that came
        // with the colour.
        EXPECT_TRUE(Same(tween->colorSlots->at(4), Color(0, 0, 1, 0.2f)));
    }

    TEST_F(TweenTargetTest, WithoutAColourSourceTheStartIsClearAndTheObjectUntouched)
    {
        // The object gets no component that holds a colour, so there is nothing to read a start
        // from.
        Ref<GameObject> go = Placed("bare", Vector3(0, 0, 0));
        Tween::ColorTo(go, Pairs({ { Tween::kColor, Box(Color(1, 0.5f, 0.25f, 1)) }, { Tween::kTime, F(0.25f) } }));
        Ref<Tween> tween = Generated(go);
        // Even without a source one full row is made, so the steps have slots to work on.
        ASSERT_EQ(tween->colorSlots->get_Length(), 3);
        EXPECT_TRUE(Same(tween->colorSlots->at(0), Color(0, 0, 0, 0)));
        EXPECT_TRUE(Same(tween->colorSlots->at(1), Color(1, 0.5f, 0.25f, 1)));
        // The capture starts after the targets were generated, so it covers the remaining steps
        // and the end of the run.
        GameLogCapture log;
        Frames(4, kTargetStep);
        EXPECT_TRUE(log.Messages().empty()) << "steps without a source write nothing and raise nothing";
        EXPECT_EQ(Tween::Count(), 0);
    }

    // [SECTION] Audio and sound
    TEST_F(TweenTargetTest, ASoundLastsItsClipOverThePitchWhateverItsMethod)
    {
        Ref<GameObject> go = Placed("speaker", Vector3(0, 0, 0));
        Ref<MorvaEngine::AudioClip> clip = Ref<MorvaEngine::AudioClip>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::AudioClip>(), "deal"));
        // The length and the pitch are set as results in the recorder, since the clip here is a
        // bare engine object: 3 / 2 = 1.5.
        Recorder().SetResult("MorvaEngine.AudioClip::get_length()", 3.0f);
        Recorder().SetResult("MorvaEngine.AudioSource::get_pitch()", 2.0f);
        // "Any" stands in the method key to show that the method plays no part in choosing a
        // sound.
        Tween::PlaySound(go, Pairs({ { Tween::kAudioClip, clip }, { Tween::kPitch, F(2) }, { Tween::kVolume, F(0.5f) }, { Tween::kMethod, Text("Any") } }));
        Ref<Tween> tween = Generated(go);
        EXPECT_EQ(tween->duration, 1.5f);
        ASSERT_NE(tween->applyStep.Get(), nullptr);
        Ref<MorvaEngine::AudioSource> added = go->GetComponent<MorvaEngine::AudioSource>();
        ASSERT_TRUE(MorvaEngine::Object::op_Implicit(added)) << "a source is added when the object has none";
        // The tween keeps the source that was added, the same one the object now returns.
        EXPECT_EQ(tween->audioSource.Get(), added.Get());
        EXPECT_EQ(Recorder().Last("MorvaEngine.AudioSource::set_playOnAwake(System.Boolean)")->args, "<AudioSource>, false");
        EXPECT_EQ(Recorder().Last("MorvaEngine.AudioSource::set_clip(MorvaEngine.AudioClip)")->args, "<AudioSource>, <AudioClip>");
        EXPECT_EQ(Recorder().Last("MorvaEngine.AudioSource::set_pitch(System.Single)")->args, "<AudioSource>, 2");
        EXPECT_EQ(Recorder().Last("MorvaEngine.AudioSource::set_volume(System.Single)")->args, "<AudioSource>, 0.5");
        // After the first frame the clip has been played exactly once.
        EXPECT_EQ(Recorder().Count("MorvaEngine.AudioSource::PlayOneShot(MorvaEngine.AudioClip,System.Single)"), 1u);
    }

    TEST_F(TweenTargetTest, AnAudioTweenStartsFromItsSourceAndNeedsOne)
    {
        GameLogCapture log;
        Ref<GameObject> silent = Placed("silent", Vector3(0, 0, 0));
        // The object has no audio source and the table names none, so generation logs the error
        // and discards the tween.
        Tween::AudioTo(silent, Pairs({ { Tween::kVolume, F(0.5f) } }));
        EXPECT_EQ(Generated(silent).Get(), nullptr) << "discarded: gone at the frame's end";
        EXPECT_EQ(Occurrences(log, Tween::kAudioNoSourceError), 1);
        EXPECT_EQ(Tween::Count(), 0);

        Ref<GameObject> speaker = Placed("speaker", Vector3(0, 0, 0));
        Engine().AddComponent(speaker, ClassOf<MorvaEngine::AudioSource>());
        Recorder().SetResult("MorvaEngine.AudioSource::get_volume()", 0.8f);
        Recorder().SetResult("MorvaEngine.AudioSource::get_pitch()", 1.25f);
        Tween::AudioTo(speaker, Pairs({ { Tween::kPitch, F(2) } }));
        Ref<Tween> tween = Generated(speaker);
        // In each pair x is the volume and y the pitch. Index 0 is read from the source, and index
        // 1 starts as a copy of it with the given keys written over.
        EXPECT_EQ(tween->pairSlots->at(0).x, 0.8f);
        EXPECT_EQ(tween->pairSlots->at(0).y, 1.25f);
        EXPECT_EQ(tween->pairSlots->at(1).x, 0.8f) << "the volume not given stays";
        EXPECT_EQ(tween->pairSlots->at(1).y, 2.0f);
    }

    // [SECTION] Shakes and punches
    TEST_F(TweenTargetTest, ShakesAndPunchesTakeTheirAmountOrSingleAxes)
    {
        Ref<GameObject> go = Placed("piece", Vector3(1, 2, 3));
        Tween::ShakePosition(go, Pairs({ { Tween::kY, F(0.3f) } }));
        Ref<Tween> shake = Generated(go);
        // The number of slots depends on the kind: 4 for this shake, 3 for the scale punch and 5
        // for the position punch. The steps of each kind need their own number.
        ASSERT_EQ(shake->vectorSlots->get_Length(), 4);
        EXPECT_TRUE(Same(shake->vectorSlots->at(0), Vector3(1, 2, 3)));
        // Slot 1 is an offset here, so axes that are not given are 0 and do not take the object's
        // position.
        EXPECT_TRUE(Same(shake->vectorSlots->at(1), Vector3(0, 0.3f, 0)));
        Tween::Stop();
        Frames(1, kTargetStep);

        go->get_transform()->set_localScale(Vector3(2, 2, 2));
        Tween::PunchScale(go, Pairs({ { Tween::kAmount, V(1, 0, -1) } }));
        Ref<Tween> punch = Generated(go);
        ASSERT_EQ(punch->vectorSlots->get_Length(), 3);
        EXPECT_TRUE(Same(punch->vectorSlots->at(0), Vector3(2, 2, 2)));
        // The amount is kept as given and is not added to the scale of (2, 2, 2).
        EXPECT_TRUE(Same(punch->vectorSlots->at(1), Vector3(1, 0, -1)));
        Tween::Stop();
        Frames(1, kTargetStep);

        Tween::PunchPosition(go, Pairs({ { Tween::kX, F(2) } }));
        Ref<Tween> position = Generated(go);
        ASSERT_EQ(position->vectorSlots->get_Length(), 5);
        // The object's position of (1, 2, 3) does not enter the amount either.
        EXPECT_TRUE(Same(position->vectorSlots->at(1), Vector3(2, 0, 0)));
    }

    // [SECTION] Selecting the kind
    TEST_F(TweenTargetTest, ATypeOrMethodDifferingOnlyInCaseBindsNothing)
    {
        GameLogCapture log;
        // Two pairs differ from a known kind only in their case and two name no kind at all. The
        // selection compares exactly, unlike the type filters of the registry.
        const std::pair<const char*, const char*> kinds[] = { { "Move", "to" }, { "move", "To" }, { "slide", "to" }, { "move", "sideways" } };
        for (const auto& [type, method] : kinds)
        {
            SCOPED_TRACE(std::string(type) + "/" + method);
            Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
            // The table is launched directly so that its own type and method texts reach the
            // selection unchanged.
            Ref<Tween> tween = Launched(go, { { Tween::kType, Text(type) }, { Tween::kMethod, Text(method) }, { Tween::kPosition, V(1, 0, 0) } });
            EXPECT_EQ(tween->applyStep.Get(), nullptr);
            EXPECT_EQ(tween->vectorSlots.Get(), nullptr) << "nothing prepared";
            // The tween runs on with no step bound. These frames check that this neither moves the
            // object nor raises.
            Frames(10, kTargetStep);
            EXPECT_TRUE(Same(go->get_transform()->get_position(), Vector3(0, 0, 0)));
            Tween::Stop();
            Frames(1, kTargetStep);
        }
        EXPECT_TRUE(log.Messages().empty()) << "nothing is logged";

        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        // The same table with exact texts does bind, so the cases above fail for their texts and
        // not for some other reason.
        Ref<Tween> tween = Launched(go, { { Tween::kType, Text("move") }, { Tween::kMethod, Text("to") }, { Tween::kPosition, V(1, 0, 0) } });
        EXPECT_NE(tween->applyStep.Get(), nullptr) << "the exact texts bind";
    }

    // [SECTION] Transform or Vector3 keys
    TEST_F(TweenTargetTest, ARectTransformIsPassedOverAndTheEndIsTheStart)
    {
        // The fake engine gives new objects this transform class. It is set back right after the
        // panel is made, so that the piece gets an ordinary transform.
        Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
        Ref<GameObject> panel = Engine().CreateGameObject("panel");
        Engine().transformClass = nullptr;
        panel->get_transform()->set_position(Vector3(5, 5, 5));
        panel->get_transform()->set_localScale(Vector3(3, 3, 3));

        Ref<GameObject> go = Placed("piece", Vector3(1, 2, 3));
        // Position and rotation differ from the panel's, so an end taken from the panel could not
        // pass for the start.
        go->get_transform()->set_eulerAngles(Vector3(0, 40, 0));
        using Launcher = void (*)(Tween::ObjectRef, Tween::Table);
        const std::pair<Launcher, const char*> launches[] = { { &Tween::MoveTo, Tween::kPosition },
                                                              { &Tween::ScaleTo, Tween::kScale },
                                                              { &Tween::RotateTo, Tween::kRotation } };
        for (const auto& [launch, key] : launches)
        {
            SCOPED_TRACE(key);
            // Single axes are read only when the main key is absent. Here the key is present but
            // its transform is not used, so neither the panel nor the x of 9 changes the end.
            launch(go, Pairs({ { key, panel->get_transform() }, { Tween::kX, F(9) } }));
            Ref<Tween> tween = Generated(go);
            EXPECT_TRUE(Same(tween->vectorSlots->at(1), tween->vectorSlots->at(0))) << "x is not read either";
            Tween::Stop();
            Frames(1, kTargetStep);
        }
        Tween::LookTo(go, Pairs({ { Tween::kLookAt, panel->get_transform() } }));
        Ref<Tween> look = Generated(go);
        EXPECT_TRUE(Near(look->vectorSlots->at(1), look->vectorSlots->at(0), 1e-3f)) << "no turn";
    }

    TEST_F(TweenTargetTest, ATransformGivesItsWorldStateEvenToALocalMove)
    {
        Ref<GameObject> marker = Placed("marker", Vector3(3, 4, 5));
        Ref<GameObject> go = Placed("piece", Vector3(9, 9, 9));
        go->get_transform()->set_localPosition(Vector3(1, 1, 1));
        // Launched directly: the entry point would freeze the transform to its position.
        Ref<Tween> tween = Launched(go, { { Tween::kType, Text("move") },
                                          { Tween::kMethod, Text("to") },
                                          { Tween::kPosition, marker->get_transform() },
                                          { Tween::kIsLocal, Box(true) } });
        EXPECT_TRUE(Same(tween->vectorSlots->at(0), Vector3(1, 1, 1))) << "the start is parent-relative";
        // The marker's world position becomes the end as it is, although the start next to it is a
        // local position.
        EXPECT_TRUE(Same(tween->vectorSlots->at(1), Vector3(3, 4, 5)));
    }

    // [SECTION] Looks
    TEST_F(TweenTargetTest, ALookTurnsToItsTargetOnTheGivenAxisOnlyAndNeedsATarget)
    {
        struct Case
        {
            Ref<System::Object> axis;  // null: no axis key
            Vector3 end;
        };
        // From the origin toward (1, 1, 1): 45 degrees about y, about 35.26 up (a negative x).
        const float pitch = -35.26439f;
        // The height is 1 over a ground distance of the square root of 2, which gives the 35.26.
        // With an axis of "x" or "y" the other angles keep the start's 0. "w" names no axis, so
        // the look turns fully, as it does without the key.
        const Case cases[] = {
            { nullptr, Vector3(pitch, 45, 0) },
            { Text("y"), Vector3(0, 45, 0) },
            { Text("x"), Vector3(pitch, 0, 0) },
            { Text("w"), Vector3(pitch, 45, 0) },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.axis.Get() != nullptr ? quorax_test::Utf8(Cast<System::String>(c.axis)) : std::string("none"));
            Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
            Tween::Table table = Pairs({ { Tween::kLookAt, V(1, 1, 1) } });
            // The key is set only when the case has an axis, because a key with a null value is
            // not the same as no key.
            if (c.axis.Get() != nullptr)
                table->set_Item(Text(Tween::kAxis), c.axis);
            Tween::LookTo(go, table);
            Ref<Tween> tween = Generated(go);
            EXPECT_TRUE(Near(tween->vectorSlots->at(0), Vector3(0, 0, 0), 1e-3f));
            EXPECT_TRUE(Near(tween->vectorSlots->at(1), c.end, 1e-3f));
            Tween::Stop();
            Frames(1, kTargetStep);
        }

        GameLogCapture log;
        Ref<GameObject> go = Placed("blind", Vector3(0, 0, 0));
        // The entry point is bypassed, so the table arrives with a type and a method but no
        // target.
        EXPECT_EQ(Launched(go, { { Tween::kType, Text("look") }, { Tween::kMethod, Text("to") } }).Get(), nullptr) << "discarded";
        EXPECT_EQ(Occurrences(log, Tween::kLookNoTargetError), 1);
        EXPECT_EQ(Tween::Count(), 0);
    }

    // [SECTION] Errors
    TEST_F(TweenTargetTest, AKeyWithoutAValueIsLoggedByNameAndDiscardsTheTween)
    {
        struct Case
        {
            const char* type;
            const char* method;
            const char* emptyKey;
        };
        // Required and optional keys are treated alike: a speed may be left out, but once its key
        // is present it needs a value. A null method means that the case sets no method key.
        const Case cases[] = {
            { "value", "float", Tween::kFrom },      { "value", "vector3", Tween::kTo },   { "sound", nullptr, Tween::kAudioClip },
            { "audio", "to", Tween::kAudioSource }, { "look", "to", Tween::kLookAt },     { "move", "by", Tween::kSpeed },
            { "sound", nullptr, Tween::kAudioSource },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.type) + " " + c.emptyKey);
            // Each case has its own capture, so the counts below cover that case alone.
            GameLogCapture log;
            Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
            // The start and end are filled in for every case, and the key under test is then
            // overwritten with null. Only that key can cause the error.
            Tween::Table table = Pairs({ { Tween::kType, Text(c.type) }, { Tween::kFrom, F(0) }, { Tween::kTo, Box(Vector3(1, 1, 1)) } });
            if (c.method != nullptr)
                table->set_Item(Text(Tween::kMethod), Text(c.method));
            table->set_Item(Text(c.emptyKey), nullptr);
            Tween::Launch(go, table);
            EXPECT_EQ(Generated(go).Get(), nullptr) << "discarded";
            // The message is the common text followed by the name of the key. It must be the only
            // one, so the empty value has to be noticed before anything tries to convert it.
            EXPECT_EQ(Occurrences(log, (std::string(Tween::kEmptyValueError) + c.emptyKey).c_str()), 1);
            EXPECT_EQ(log.Messages().size(), 1u) << "nothing raised";
            EXPECT_EQ(Tween::Count(), 0);
            EXPECT_EQ(go->GetComponent<MorvaEngine::AudioSource>().Get(), nullptr) << "no source added for a sound without a clip";
            Frames(1, kTargetStep);
        }
    }

    TEST_F(TweenTargetTest, AValueOfTheWrongTypeAbandonsTheStartButKeepsTheTween)
    {
        GameLogCapture log;
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        // The speed is a text where a float is expected, so the conversion fails while the targets
        // are being generated.
        Tween::MoveBy(go, Pairs({ { Tween::kAmount, V(1, 0, 0) }, { Tween::kSpeed, Text("fast") } }));
        Ref<Tween> tween = Generated(go);
        // The exception ends up in the log and does not reach the test, and the start is broken
        // off before a step is bound or the run is marked as running.
        EXPECT_TRUE(log.Contains("InvalidCastException"));
        EXPECT_EQ(tween->applyStep.Get(), nullptr);
        EXPECT_FALSE(tween->isRunning);
        Frames(10, kTargetStep);
        EXPECT_TRUE(Same(go->get_transform()->get_position(), Vector3(0, 0, 0)));
        // An empty value discards the tween, but a value of the wrong type leaves it registered
        // and idle, so it counts until someone stops it.
        EXPECT_EQ(Tween::Count(), 1) << "it stays until stopped";
        Tween::Stop(go);
        EXPECT_EQ(Tween::Count(), 0);
    }

    // [SECTION] Discarding
    TEST_F(TweenTargetTest, DiscardRemovesTheNewestTableOfItsIdOnly)
    {
        Ref<GameObject> first = Placed("first", Vector3(0, 0, 0));
        Ref<GameObject> second = Placed("second", Vector3(0, 0, 0));
        Tween::MoveTo(first, Pairs({ { Tween::kId, Text("twin") }, { Tween::kPosition, V(1, 0, 0) } }));
        Tween::MoveTo(second, Pairs({ { Tween::kId, Text("twin") }, { Tween::kPosition, V(1, 0, 0) } }));
        // The table is taken before the discard, while the first object still has its tween to
        // read it from.
        Tween::Table older = OnlyTween(first)->args;
        // Discard finds its table by id, starting from the newest. Both tables share "twin", so
        // the call on the first tween removes the table of the second.
        OnlyTween(first)->Discard();
        ASSERT_EQ(Tween::Count(), 1);
        EXPECT_EQ(NewestTable().Get(), older.Get()) << "the newest table of the id went, whoever discarded";
        // After the frame the component of the first object is gone although its table is the one
        // left, and the second object keeps its component.
        Frames(1, kTargetStep);
        EXPECT_EQ(OnlyTween(first).Get(), nullptr);
        EXPECT_NE(OnlyTween(second).Get(), nullptr);
    }
}
