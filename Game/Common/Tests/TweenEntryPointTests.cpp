// The tween's argument tables and entry points: building and normalising tables, what every
// entry point writes before its launch, the From forms' jump to their start, the colour forms'
// child copies, and the errors that launch nothing.
#include "Game/Common/Tests/Support/TweenFixture.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Rendering/Light.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace
{
    using namespace tween_test;
    using game_test::GameLogCapture;
    using game_test::Raises;
    using MorvaEngine::Color;
    using MorvaEngine::GameObject;
    using ObjectArray = Array<Ref<System::Object>>;
    using fake_engine::Recorder;

    // An eighth is exact in binary, so frame times add up without rounding: two frames make
    // exactly 0.25 seconds.
    constexpr float kEighth = 0.125f;

    // Builds the flat key, value, key, value array that Tween::Hash takes. Nothing is checked
    // here, so a test can pass an odd count or a null key on purpose.
    Ref<ObjectArray> Objects(std::initializer_list<Ref<System::Object>> items)
    {
        Ref<ObjectArray> array = ObjectArray::New((int32_t)items.size());
        int32_t i = 0;
        for (const Ref<System::Object>& item : items)
            array->at(i++) = item;
        return array;
    }

    std::string TextOf(const Ref<System::Object>& value) { return value.Get() != nullptr ? quorax_test::Utf8(Cast<System::String>(value)) : "<none>"; }

    class TweenEntryTest : public TweenTest
    {
    protected:
        Vector3 At(const Ref<GameObject>& go) { return go->get_transform()->get_position(); }
    };

    // [SECTION] Tables
    TEST_F(TweenEntryTest, HashPairsItsElementsAndRefusesOddCountsAndBadKeys)
    {
        // The capital in "Time" and the boxed integer are both things that NormalizeArgs would
        // change, so finding them untouched shows that Hash only pairs elements: four of them make
        // two entries.
        Tween::Table table = Tween::Hash(Objects({ Text("Time"), Box<int32_t>(2), Text("delay"), Box(1.0f) }));
        ASSERT_NE(table.Get(), nullptr);
        EXPECT_EQ(table->get_Count(), 2);
        EXPECT_TRUE(table->ContainsKey(Text("Time"))) << "keys go in unchanged";
        EXPECT_TRUE(IsExactly<int32_t>(table->get_Item(Text("Time")))) << "and values too";

        GameLogCapture log;
        // An odd count is logged and answered with a null table, while the bad keys below raise.
        // Callers therefore have to expect both kinds of failure.
        EXPECT_EQ(Tween::Hash(Objects({ Text("time"), Box(1.0f), Text("delay") })).Get(), nullptr);
        EXPECT_EQ(Occurrences(log, Tween::kOddPairsError), 1);
        // A repeated key is refused; the second value does not replace the first.
        EXPECT_TRUE(Raises<System::ArgumentException>([] { Tween::Hash(Objects({ Text("time"), Box(1.0f), Text("time"), Box(2.0f) })); }));
        EXPECT_TRUE(Raises<System::ArgumentException>([] { Tween::Hash(Objects({ nullptr, Box(1.0f) })); }));
        EXPECT_TRUE(Raises<System::NullReferenceException>([] { Tween::Hash(nullptr); }));
    }

    TEST_F(TweenEntryTest, NormalisingTurnsNumbersToFloatsInTheCallersTableAndLowerCasesKeys)
    {
        // One entry for each case: a 32-bit integer and a double, which are converted, and a text
        // and a 64-bit integer, which are not. Three of the keys carry capitals.
        Tween::Table caller = Pairs({ { "Time", Box<int32_t>(2) }, { "DELAY", Box(0.1) }, { "Name", Text("Deal") }, { "count", Box<int64_t>(3) } });
        Tween::Table normal = Tween::NormalizeArgs(caller);
        EXPECT_EQ(Unbox<float>(caller->get_Item(Text("Time"))), 2.0f) << "the caller's own entry is a float now";
        EXPECT_EQ(Unbox<float>(caller->get_Item(Text("DELAY"))), 0.1f) << "a double rounded to float";
        EXPECT_TRUE(IsExactly<int64_t>(caller->get_Item(Text("count")))) << "other numbers stay";
        // The two effects land in different tables: values are converted in the caller's table,
        // but lower-cased keys appear only in the returned copy. A caller who reuses a table keeps
        // the original spelling and finds floats in it.
        EXPECT_FALSE(caller->ContainsKey(Text("time")));
        EXPECT_EQ(normal->get_Count(), 4);
        EXPECT_EQ(Unbox<float>(normal->get_Item(Text("time"))), 2.0f);
        EXPECT_EQ(Unbox<float>(normal->get_Item(Text("delay"))), 0.1f);
        EXPECT_EQ(TextOf(normal->get_Item(Text("name"))), "Deal") << "values keep their case";

        // Through an entry point: the launched tween reads the time; the caller's table holds a float.
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        // The capital key and the integer together show that the entry point normalises before it
        // reads: the tween gets a duration of 2 only if "Time" was found as "time" and 2 became
        // 2.0.
        Tween::Table request = Pairs({ { "Time", Box<int32_t>(2) }, { Tween::kPosition, Box(Vector3(1, 0, 0)) } });
        Tween::MoveTo(go, request);
        EXPECT_TRUE(IsExactly<float>(request->get_Item(Text("Time"))));
        EXPECT_FALSE(request->ContainsKey(Text(Tween::kType))) << "the rest goes into the copy";
        EXPECT_EQ(OnlyTween(go)->duration, 2.0f);

        // Keys that differ only in case: nothing is launched.
        Tween::Table both = Pairs({ { "Time", Box(1.0f) }, { "time", Box(2.0f) }, { Tween::kPosition, Box(Vector3(1, 0, 0)) } });
        Ref<GameObject> other = Placed("other", Vector3(0, 0, 0));
        EXPECT_TRUE(Raises<System::ArgumentException>([&] { Tween::MoveTo(other, both); }));
        // The one tween counted is the earlier one on "piece". The exception came before anything
        // was registered or attached for "other".
        EXPECT_EQ(Tween::Count(), 1);
        EXPECT_EQ(Tween::Count(other), 0);
        EXPECT_TRUE(Raises<System::NullReferenceException>([] { Tween::NormalizeArgs(nullptr); }));
    }

    TEST_F(TweenEntryTest, LaunchRefusesAMissingOrDestroyedObjectBeforeRegistering)
    {
        Ref<GameObject> gone = Placed("gone", Vector3(0, 0, 0));
        Engine().Destroy(gone);
        // The empty reference and the destroyed object are different cases: the second still
        // refers to a managed object whose engine side is gone. Both have to raise the same
        // exception.
        for (const Ref<GameObject>& target : { Ref<GameObject>(), gone })
            EXPECT_TRUE(Raises<System::NullReferenceException>([&] { Tween::MoveBy(target, Vector3(1, 0, 0), 1.0f); }));
        EXPECT_EQ(Tween::Count(), 0);
        Tween::Pause();  // a registry with no stale table
        Tween::Stop();
    }

    // [SECTION] Kinds
    TEST_F(TweenEntryTest, EveryEntryPointWritesItsTypeAndMethod)
    {
        using Launcher = void (*)(const Ref<GameObject>&);
        // One row for each entry point, launched once with plain values and once with a table. A
        // null value launcher means that the row has no value form to run, and a null method means
        // that the method key must be absent.
        struct Case
        {
            const char* name;
            Launcher value, table;
            const char* type;
            const char* method;
        };
        // Static storage lets the lambdas below use the amount without capturing it, and only a
        // lambda without captures converts to the plain function pointer Launcher.
        static const Vector3 s_Amount(1, 2, 3);
// Name serves both as the label in failure messages and as the Tween function called, so the two
// cannot drift apart. Key is the table key under which that entry point expects its vector.
#define TWEEN_CASE(Name, Type, Method, Key)                                                          \
    Case                                                                                            \
    {                                                                                               \
        #Name, [](const Ref<GameObject>& go) { Tween::Name(go, s_Amount, 1.0f); },                  \
            [](const Ref<GameObject>& go) {                                                         \
                Tween::Name(go, Pairs({ { Key, Box(s_Amount) }, { Tween::kTime, Box(1.0f) } }));    \
            },                                                                                      \
            Type, Method                                                                            \
    }
        // The From rows expect the same type and method as their To counterparts, because a From
        // form puts the object in its start state and then tweens to where it was. LookFrom for
        // this reason expects a rotation and not a look. MoveTo is written out because its value
        // form goes through MoveToPosition.
        const Case cases[] = {
            TWEEN_CASE(MoveFrom, Tween::kTypeMove, Tween::kMethodTo, Tween::kPosition),
            TWEEN_CASE(MoveAdd, Tween::kTypeMove, Tween::kMethodAdd, Tween::kAmount),
            TWEEN_CASE(MoveBy, Tween::kTypeMove, Tween::kMethodBy, Tween::kAmount),
            TWEEN_CASE(ScaleTo, Tween::kTypeScale, Tween::kMethodTo, Tween::kScale),
            TWEEN_CASE(ScaleFrom, Tween::kTypeScale, Tween::kMethodTo, Tween::kScale),
            TWEEN_CASE(ScaleAdd, Tween::kTypeScale, Tween::kMethodAdd, Tween::kAmount),
            TWEEN_CASE(ScaleBy, Tween::kTypeScale, Tween::kMethodBy, Tween::kAmount),
            TWEEN_CASE(RotateTo, Tween::kTypeRotate, Tween::kMethodTo, Tween::kRotation),
            TWEEN_CASE(RotateFrom, Tween::kTypeRotate, Tween::kMethodTo, Tween::kRotation),
            TWEEN_CASE(RotateAdd, Tween::kTypeRotate, Tween::kMethodAdd, Tween::kAmount),
            TWEEN_CASE(RotateBy, Tween::kTypeRotate, Tween::kMethodBy, Tween::kAmount),
            TWEEN_CASE(ShakePosition, Tween::kTypeShake, Tween::kMethodPosition, Tween::kAmount),
            TWEEN_CASE(ShakeScale, Tween::kTypeShake, Tween::kMethodScale, Tween::kAmount),
            TWEEN_CASE(ShakeRotation, Tween::kTypeShake, Tween::kMethodRotation, Tween::kAmount),
            TWEEN_CASE(PunchPosition, Tween::kTypePunch, Tween::kMethodPosition, Tween::kAmount),
            TWEEN_CASE(PunchRotation, Tween::kTypePunch, Tween::kMethodRotation, Tween::kAmount),
            TWEEN_CASE(PunchScale, Tween::kTypePunch, Tween::kMethodScale, Tween::kAmount),
            TWEEN_CASE(LookTo, Tween::kTypeLook, Tween::kMethodTo, Tween::kLookAt),
            TWEEN_CASE(LookFrom, Tween::kTypeRotate, Tween::kMethodTo, Tween::kLookAt),
            { "MoveTo", [](const Ref<GameObject>& go) { Tween::MoveToPosition(go, s_Amount, 1.0f); },
              [](const Ref<GameObject>& go) { Tween::MoveTo(go, Pairs({ { Tween::kPosition, Box(s_Amount) } })); }, Tween::kTypeMove,
              Tween::kMethodTo },
            { "ColorTo", [](const Ref<GameObject>& go) { Tween::ColorTo(go, Color(1, 0, 0, 1), 1.0f); },
              [](const Ref<GameObject>& go) { Tween::ColorTo(go, Pairs({ { Tween::kColor, Box(Color(1, 0, 0, 1)) } })); }, Tween::kTypeColor,
              Tween::kMethodTo },
            { "ColorFrom", [](const Ref<GameObject>& go) { Tween::ColorFrom(go, Color(1, 0, 0, 1), 1.0f); },
              [](const Ref<GameObject>& go) { Tween::ColorFrom(go, Pairs({ { Tween::kColor, Box(Color(1, 0, 0, 1)) } })); },
              Tween::kTypeColor, Tween::kMethodTo },
            { "FadeTo", [](const Ref<GameObject>& go) { Tween::FadeTo(go, 0.5f, 1.0f); },
              [](const Ref<GameObject>& go) { Tween::FadeTo(go, Pairs({ { Tween::kAlpha, Box(0.5f) } })); }, Tween::kTypeColor, Tween::kMethodTo },
            { "FadeFrom", [](const Ref<GameObject>& go) { Tween::FadeFrom(go, 0.5f, 1.0f); },
              [](const Ref<GameObject>& go) { Tween::FadeFrom(go, Pairs({ { Tween::kAlpha, Box(0.5f) } })); }, Tween::kTypeColor,
              Tween::kMethodTo },
            { "AudioTo", [](const Ref<GameObject>& go) { Tween::AudioTo(go, 0.5f, 1.0f, 1.0f); },
              [](const Ref<GameObject>& go) { Tween::AudioTo(go, Pairs({ { Tween::kVolume, Box(0.5f) } })); }, Tween::kTypeAudio,
              Tween::kMethodTo },
            { "PlaySound", [](const Ref<GameObject>& go) { Tween::PlaySound(go, nullptr, 1.0f); },
              [](const Ref<GameObject>& go) { Tween::PlaySound(go, Pairs({ { Tween::kDelay, Box(1.0f) } })); }, Tween::kTypeSound, nullptr },
            { "ValueTo", nullptr,
              [](const Ref<GameObject>& go) {
                  // All three keys are required, as
                  // ValueToNeedsItsKeysAndChoosesTheMethodByTheTypeOfFrom shows. The float under
                  // from is what makes the expected method the float one.
                  Tween::ValueTo(go, Pairs({ { Tween::kFrom, Box(0.0f) }, { Tween::kTo, Box(1.0f) }, { Tween::kUpdate, Text("v") } }));
              },
              Tween::kTypeValue, Tween::kMethodFloat },
        };
#undef TWEEN_CASE
        for (const Case& c : cases)
            for (Launcher launch : { c.value, c.table })
            {
                if (launch == nullptr)
                    continue;
                // Both forms of a row share its name, so the trace adds which of the two was
                // running.
                SCOPED_TRACE(std::string(c.name) + (launch == c.value ? " (values)" : " (table)"));
                // Every launch gets an object of its own, so the count of one below cannot include
                // a tween from an earlier row.
                Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
                launch(go);
                ASSERT_EQ(Tween::Count(go), 1);
                Tween::Table table = OnlyTween(go)->args;
                EXPECT_EQ(TextOf(Arg(table, Tween::kType)), c.type);
                // Wrapping one side in std::string makes this compare characters; two plain
                // pointers would be compared by address.
                EXPECT_EQ(c.method != nullptr ? TextOf(Arg(table, Tween::kMethod)) : std::string("<none>"),
                          c.method != nullptr ? c.method : "<none>");
                EXPECT_EQ(table->ContainsKey(Text(Tween::kMethod)), c.method != nullptr);
                Tween::Stop();
                // A stopped tween stays on its object until the frame ends, so one frame is run
                // before the next launch.
                Frames(1, kEighth);
            }
    }

    TEST_F(TweenEntryTest, ColourAudioAndValueTweensEaseByKindTwentyOneUnlessGivenAndPunchesNever)
    {
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        Tween::ColorTo(go, Color(1, 1, 1, 1), 1.0f);
        // Kind 21 is CircOut in the order of the ease tables, and no ease was passed here.
        EXPECT_EQ(OnlyTween(go)->easeKind, 21);
        Tween::Stop();
        Tween::AudioTo(go, Pairs({ { Tween::kVolume, Box(1.0f) }, { Tween::kEase, Box(Tween::EaseKind::QuadIn) } }));
        EXPECT_EQ(Tween::Count(go), 2);  // the colour tween leaves at the frame's end
        // QuadIn is kind 2. The newest table is read because the stopped colour tween is still on
        // the object, so there is no single tween to ask for.
        EXPECT_EQ(Unbox<int32_t>(Arg(NewestTable(), Tween::kEase)), 2) << "a given ease stays";
        Tween::Stop();
        Frames(1, kEighth);
        // The same ease that the audio tween kept is dropped here: a punch ends up without a kind
        // and without a curve even when the caller names one.
        Tween::PunchScale(go, Pairs({ { Tween::kAmount, Box(Vector3(1, 1, 1)) }, { Tween::kEase, Box(Tween::EaseKind::QuadIn) } }));
        EXPECT_EQ(OnlyTween(go)->easeKind, Tween::kNoEase);
        EXPECT_EQ(OnlyTween(go)->easeFunction.Get(), nullptr);
    }

    // [SECTION] Transforms frozen at the call
    TEST_F(TweenEntryTest, ATransformTargetIsFrozenAtTheCallButARectTransformIsNot)
    {
        // Position and scale hold different values, so a mix-up between the keys written from the
        // transform would be seen.
        Ref<GameObject> marker = Placed("marker", Vector3(3, 4, 5));
        marker->get_transform()->set_localScale(Vector3(2, 2, 2));
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        // The delay takes two frames and the run two more, so the six frames below are enough to
        // finish. The delay also leaves time to move the marker before the tween starts.
        Tween::MoveTo(go, Pairs({ { Tween::kPosition, marker->get_transform() }, { Tween::kDelay, Box(0.25f) }, { Tween::kTime, Box(0.25f) } }));
        Tween::Table table = NewestTable();
        EXPECT_TRUE(Same(Unbox<Vector3>(Arg(table, Tween::kPosition)), Vector3(3, 4, 5)));
        // Only the position key was passed. Freezing a transform also writes its scale and
        // rotation into the copied table, whichever key it came in under.
        EXPECT_TRUE(Same(Unbox<Vector3>(Arg(table, Tween::kScale)), Vector3(2, 2, 2)));
        EXPECT_TRUE(IsExactly<Vector3>(Arg(table, Tween::kRotation)));
        marker->get_transform()->set_position(Vector3(9, 9, 9));
        Frames(6, kEighth);
        EXPECT_TRUE(Same(At(go), Vector3(3, 4, 5))) << "where the marker was at the call";

        // Scale and rotation replace their own key the same way.
        Tween::ScaleTo(Placed("scaled", Vector3(0, 0, 0)), Pairs({ { Tween::kScale, marker->get_transform() } }));
        // The marker has moved since the first tween, and the new table holds its new place: the
        // transform is read at each call.
        EXPECT_TRUE(Same(Unbox<Vector3>(Arg(NewestTable(), Tween::kPosition)), Vector3(9, 9, 9)));
        EXPECT_TRUE(Same(Unbox<Vector3>(Arg(NewestTable(), Tween::kScale)), Vector3(2, 2, 2)));
        Tween::RotateTo(Placed("turned", Vector3(0, 0, 0)), Pairs({ { Tween::kRotation, marker->get_transform() } }));
        EXPECT_TRUE(Same(Unbox<Vector3>(Arg(NewestTable(), Tween::kPosition)), Vector3(9, 9, 9)));
        EXPECT_TRUE(IsExactly<Vector3>(Arg(NewestTable(), Tween::kRotation)));

        // While this class is set, the fake engine gives new objects a RectTransform. It has to be
        // reset before the next object is created, or "moved" would get one too.
        Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
        Ref<GameObject> panel = Engine().CreateGameObject("panel");
        Engine().transformClass = nullptr;
        Ref<GameObject> moved = Placed("moved", Vector3(0, 0, 0));
        Tween::MoveTo(moved, Pairs({ { Tween::kPosition, panel->get_transform() } }));
        // The comparison is by identity: the table still holds the very transform that was passed
        // and not a vector read from it.
        EXPECT_EQ(Arg(NewestTable(), Tween::kPosition).Get(), panel->get_transform().GetObject()) << "left for the kind to read";
        EXPECT_FALSE(NewestTable()->ContainsKey(Text(Tween::kScale)));
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { Tween::MoveTo(moved, Pairs({ { Tween::kPosition, nullptr } })); }));
    }

    TEST_F(TweenEntryTest, LookToTakesATransformsPlaceAndLookFromNeedsATarget)
    {
        Ref<GameObject> marker = Placed("marker", Vector3(3, 4, 5));
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        Tween::LookTo(go, Pairs({ { Tween::kLookAt, marker->get_transform() } }));
        // The target's place is copied under the position key, while the lookat key goes on
        // holding the transform itself, unlike the position, scale and rotation keys above, which
        // are replaced.
        EXPECT_TRUE(Same(Unbox<Vector3>(Arg(NewestTable(), Tween::kPosition)), Vector3(3, 4, 5)));
        EXPECT_EQ(Arg(NewestTable(), Tween::kLookAt).Get(), marker->get_transform().GetObject()) << "lookat stays";

        // This is the name under which the recorder files the engine call, not the argument key;
        // the key is reached as Tween::kLookAt in the same scope.
        constexpr const char* kLookAt = "MorvaEngine.Transform::INTERNAL_CALL_LookAt(MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Vector3&)";
        // The count so far is the baseline, so the checks below see only the turns made by
        // LookFrom.
        const size_t looks = Recorder().Count(kLookAt);
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { Tween::LookFrom(go, Pairs({ { Tween::kTime, Box(1.0f) } })); }));
        EXPECT_EQ(Recorder().Count(kLookAt), looks) << "the object is not turned";
        // The remaining tween is the one from LookTo; the failed LookFrom added none.
        EXPECT_EQ(Tween::Count(), 1);
        Tween::LookFrom(go, Vector3(1, 0, 0), 1.0f);
        EXPECT_EQ(Recorder().Count(kLookAt), looks + 1);
        EXPECT_TRUE(Raises<System::InvalidCastException>(
            [&] { Tween::LookFrom(go, Pairs({ { Tween::kLookAt, Box(Vector3(1, 0, 0)) }, { Tween::kAxis, Box(1.0f) } })); }))
            << "a non-text axis, after the turn";
    }

    // [SECTION] From forms
    TEST_F(TweenEntryTest, FromFormsPutTheObjectInTheirStateAtOnceAndTweenBack)
    {
        Ref<GameObject> go = Placed("piece", Vector3(1, 1, 1));
        Tween::MoveFrom(go, Vector3(5, 0, 0), 0.25f);
        // No frame has run yet, so the jump is made by the call itself and not by the tween's
        // first update.
        EXPECT_TRUE(Same(At(go), Vector3(5, 0, 0)));
        // The caller's position has been used up as the start, and the key now holds the place the
        // object had before. From here on the tween is an ordinary move to that place.
        EXPECT_TRUE(Same(Unbox<Vector3>(Arg(NewestTable(), Tween::kPosition)), Vector3(1, 1, 1)));
        // Four frames cover half a second, twice the duration, so the tween has certainly ended
        // when the place is compared.
        Frames(4, kEighth);
        EXPECT_TRUE(Same(At(go), Vector3(1, 1, 1))) << "back where it was";

        // A component that is not given keeps its current value: only y changes, taking (1, 1, 1)
        // to (1, 7, 1).
        Tween::MoveFrom(go, Pairs({ { Tween::kY, Box(7.0f) } }));
        EXPECT_TRUE(Same(At(go), Vector3(1, 7, 1))) << "single components";
        Tween::Stop();

        Ref<GameObject> local = Placed("local", Vector3(0, 0, 0));
        local->get_transform()->set_localPosition(Vector3(2, 2, 2));
        // With the local flag, both sides of the swap use local coordinates: (4, 4, 4) is written
        // as the local position and (2, 2, 2), the local position before, becomes the target.
        Tween::MoveFrom(local, Pairs({ { Tween::kPosition, Box(Vector3(4, 4, 4)) }, { Tween::kIsLocal, Box(true) } }));
        EXPECT_TRUE(Same(local->get_transform()->get_localPosition(), Vector3(4, 4, 4)));
        EXPECT_TRUE(Same(Unbox<Vector3>(Arg(NewestTable(), Tween::kPosition)), Vector3(2, 2, 2)));

        Ref<GameObject> scaled = Placed("scaled", Vector3(0, 0, 0));
        scaled->get_transform()->set_localScale(Vector3(1, 1, 1));
        Tween::ScaleFrom(scaled, Vector3(3, 3, 3), 1.0f);
        EXPECT_TRUE(Same(scaled->get_transform()->get_localScale(), Vector3(3, 3, 3)));
        EXPECT_TRUE(Same(Unbox<Vector3>(Arg(NewestTable(), Tween::kScale)), Vector3(1, 1, 1)));
    }

    TEST_F(TweenEntryTest, MoveFromAlongAPathEndsWhereTheObjectWas)
    {
        Ref<GameObject> go = Placed("piece", Vector3(1, 1, 1));
        Ref<Array<Vector3>> points = Array<Vector3>::New(2);
        points->at(0) = Vector3(0, 5, 0);
        points->at(1) = Vector3(0, 6, 0);
        Tween::MoveFrom(go, Pairs({ { Tween::kPath, points } }));
        // The object jumps to the first point of the path, just as the plain form jumps to its
        // position.
        EXPECT_TRUE(Same(At(go), Vector3(0, 5, 0)));
        Ref<Array<Vector3>> path = Cast<Array<Vector3>>(Arg(NewestTable(), Tween::kPath));
        // Two points were given and neither ends at (1, 1, 1), so the old place is added as a
        // third and the path leads back to it.
        ASSERT_EQ(path->get_Length(), 3) << "the object's place appended";
        EXPECT_TRUE(Same(path->at(2), Vector3(1, 1, 1)));
        // The caller's array must stay as it was: the same array is passed again below, where a
        // length of two is expected.
        EXPECT_NE(path.Get(), points.Get()) << "a copy";

        // This object already stands on the last point, (0, 6, 0), so adding its place would only
        // repeat that point.
        Ref<GameObject> ending = Placed("ending", Vector3(0, 6, 0));
        Tween::MoveFrom(ending, Pairs({ { Tween::kPath, points } }));
        EXPECT_EQ(Cast<Array<Vector3>>(Arg(NewestTable(), Tween::kPath))->get_Length(), 2) << "already ends there";
        EXPECT_TRUE(Same(At(ending), Vector3(0, 5, 0)));

        Ref<GameObject> still = Placed("still", Vector3(1, 1, 1));
        // An empty path has no first point to jump to. The exception comes before the object is
        // moved or a tween is launched, so nothing has to be undone.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { Tween::MoveFrom(still, Pairs({ { Tween::kPath, Array<Vector3>::New(0) } })); }));
        EXPECT_TRUE(Same(At(still), Vector3(1, 1, 1))) << "not moved";
        EXPECT_EQ(Tween::Count(still), 0);
    }

    // [SECTION] Colours
    TEST_F(TweenEntryTest, ColourTweensCopyTheirTableToEveryDescendantUnlessChildrenIsFalse)
    {
        // Three levels deep, so that a copy made for direct children only would be noticed: the
        // root has two children, and one of them has a child.
        Ref<GameObject> root = Engine().CreateGameObject("root");
        Ref<GameObject> left = Engine().CreateGameObject("left", root);
        Engine().CreateGameObject("right", root);
        Engine().CreateGameObject("grandchild", left);
        Tween::ColorTo(root, Pairs({ { Tween::kColor, Box(Color(1, 0, 0, 1)) }, { Tween::kComplete, Text("done") } }));
        EXPECT_EQ(Tween::Count(), 4);
        int32_t copies = 0;
        // Each test adds 0 or 1. Of the four registered tables, the three for the descendants
        // carry the mark and the root's own does not.
        for (int32_t i = 0; i < Tween::registry->get_Count(); ++i)
            copies += Cast<System::Collections::Hashtable>(Tween::registry->get_Item(i))->ContainsKey(Text(Tween::kChildCopy));
        EXPECT_EQ(copies, 3);
        EXPECT_FALSE(OnlyTween(root)->args->ContainsKey(Text(Tween::kChildCopy)));
        Tween::Stop();

        Tween::ColorFrom(root, Pairs({ { Tween::kColor, Box(Color(1, 0, 0, 1)) }, { Tween::kChildren, Box(false) } }));
        // The total is one although no frame has run since Stop: the registry drops stopped tweens
        // at once, while the count for a single object, as seen with the audio tween above, still
        // includes them until the frame ends.
        EXPECT_EQ(Tween::Count(), 1);
        // The wrong type is found before the root or its children are launched, so the total below
        // does not change.
        EXPECT_TRUE(Raises<System::InvalidCastException>([&] { Tween::ColorTo(root, Pairs({ { Tween::kChildren, Text("no") } })); }));
        EXPECT_EQ(Tween::Count(), 1) << "no child tween either";
    }

    TEST_F(TweenEntryTest, ColorFromWritesItsStartToTheColourSourceAndTweensBack)
    {
        Ref<GameObject> bare = Placed("bare", Vector3(0, 0, 0));
        Tween::ColorFrom(bare, Pairs({ { Tween::kColor, Box(Color(1, 0, 0, 1)) } }));
        // With nothing to read a colour from, the target is transparent black, and the tween is
        // launched all the same.
        EXPECT_TRUE(Same(Unbox<Color>(Arg(NewestTable(), Tween::kColor)), Color(0, 0, 0, 0))) << "no colour source";
        EXPECT_EQ(Tween::Count(bare), 1);

        Ref<GameObject> lamp = Placed("lamp", Vector3(0, 0, 0));
        Ref<MorvaEngine::Light> light = Cast<MorvaEngine::Light>(Engine().AddComponent(lamp, ClassOf<MorvaEngine::Light>()));
        light->set_color(Color(0.5f, 0.25f, 1.0f, 0.75f));
        Tween::FadeFrom(lamp, 0.0f, 1.0f);
        // FadeFrom changes only the alpha: red, green and blue keep the values the light had.
        EXPECT_TRUE(Same(light->get_color(), Color(0.5f, 0.25f, 1.0f, 0.0f))) << "the alpha at once";
        // The target is the whole colour from before the jump, including the alpha of 0.75, and
        // the alpha key is gone from the table, so the tween runs back to that colour.
        EXPECT_TRUE(Same(Unbox<Color>(Arg(NewestTable(), Tween::kColor)), Color(0.5f, 0.25f, 1.0f, 0.75f)));
        EXPECT_FALSE(NewestTable()->ContainsKey(Text(Tween::kAlpha)));

        // The fade has just left the light with an alpha of 0, so it is set to white again to give
        // the next case a known start.
        light->set_color(Color(1, 1, 1, 1));
        // Green goes to 0.5 while red and blue stay at 1. Both amount and alpha name the alpha
        // channel; amount wins with 0.25, and only the key that was used is removed.
        Tween::ColorFrom(lamp, Pairs({ { Tween::kG, Box(0.5f) }, { Tween::kAmount, Box(0.25f) }, { Tween::kAlpha, Box(0.75f) } }));
        EXPECT_TRUE(Same(light->get_color(), Color(1, 0.5f, 1, 0.25f))) << "one channel, and amount before alpha";
        EXPECT_FALSE(NewestTable()->ContainsKey(Text(Tween::kAmount)));
        EXPECT_TRUE(NewestTable()->ContainsKey(Text(Tween::kAlpha)));
    }

    TEST_F(TweenEntryTest, ScreenFadesNeedTheFadeObject)
    {
        GameLogCapture log;
        Tween::ScreenFadeTo(0.5f, 1.0f);
        // The table form has to stop at the same check as the value form, so the two calls log the
        // error twice and raise nothing.
        Tween::ScreenFadeFrom(Pairs({ { Tween::kAmount, Box(1.0f) } }));
        EXPECT_EQ(Occurrences(log, Tween::kNoFadeObjectError), 2);
        EXPECT_EQ(Tween::Count(), 0);

        Tween::fadeObject = Placed("fade", Vector3(0.5f, 0.5f, 0));
        Tween::ScreenFadeTo(0.5f, 1.0f);
        ASSERT_EQ(Tween::Count(Tween::fadeObject), 1);
        // The number passed to the value form travels under the amount key, not the alpha key.
        EXPECT_EQ(Unbox<float>(Arg(NewestTable(), Tween::kAmount)), 0.5f);
        // The static reference still points to the managed object after this, so a plain null test
        // would let it through. The error count goes from 2 to 3 because the log covers the whole
        // test.
        Engine().Destroy(Tween::fadeObject);
        Tween::ScreenFadeTo(0.5f, 1.0f);
        EXPECT_EQ(Occurrences(log, Tween::kNoFadeObjectError), 3) << "a destroyed one is none";
    }

    // [SECTION] Audio, values, sounds
    TEST_F(TweenEntryTest, AudioFromSetsTheSourceAtOnceAndNeedsOne)
    {
        GameLogCapture log;
        Ref<GameObject> silent = Placed("silent", Vector3(0, 0, 0));
        // An object without a source is an error in the log, not an exception, and no tween is
        // left behind.
        Tween::AudioFrom(silent, 0.5f, 1.0f, 1.0f);
        EXPECT_EQ(Occurrences(log, Tween::kAudioFromNoSourceError), 1);
        EXPECT_EQ(Tween::Count(), 0);

        Ref<GameObject> speaker = Placed("speaker", Vector3(0, 0, 0));
        Engine().AddComponent(speaker, ClassOf<MorvaEngine::AudioSource>());
        // The fake engine is told what the getters answer. These two numbers stand for the state
        // before the call, and they must come back as the tween's targets.
        Recorder().SetResult("MorvaEngine.AudioSource::get_volume()", 0.8f);
        Recorder().SetResult("MorvaEngine.AudioSource::get_pitch()", 1.25f);
        Tween::AudioFrom(speaker, Pairs({ { Tween::kVolume, Box(0.5f) } }));
        EXPECT_EQ(Recorder().Last("MorvaEngine.AudioSource::set_volume(System.Single)")->args, "<AudioSource>, 0.5");
        // Pitch was not given, so the value just read is written back. Both setters run even when
        // only one of the two is asked for.
        EXPECT_EQ(Recorder().Last("MorvaEngine.AudioSource::set_pitch(System.Single)")->args, "<AudioSource>, 1.25") << "unchanged";
        EXPECT_EQ(Unbox<float>(Arg(NewestTable(), Tween::kVolume)), 0.8f);
        EXPECT_EQ(Unbox<float>(Arg(NewestTable(), Tween::kPitch)), 1.25f);
        // A source key that is present but null raises, unlike an object that simply has no
        // source, which is logged above.
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { Tween::AudioFrom(speaker, Pairs({ { Tween::kAudioSource, nullptr } })); }));
    }

    TEST_F(TweenEntryTest, ValueToNeedsItsKeysAndChoosesTheMethodByTheTypeOfFrom)
    {
        GameLogCapture log;
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        // The update key is missing here. Without it the call is refused and logged before the
        // type of from matters.
        Tween::ValueTo(go, Pairs({ { Tween::kFrom, Box(0.0f) }, { Tween::kTo, Box(1.0f) } }));
        EXPECT_EQ(Occurrences(log, Tween::kValueKeysMissingError), 1);
        // All keys are present this time, so it is the text under from that is refused, with a
        // different error.
        Tween::ValueTo(go, Pairs({ { Tween::kFrom, Text("0") }, { Tween::kTo, Box(1.0f) }, { Tween::kUpdate, Text("v") } }));
        EXPECT_EQ(Occurrences(log, Tween::kValueTypeUnsupportedError), 1);
        EXPECT_EQ(Tween::Count(), 0);

        const std::pair<Ref<System::Object>, const char*> froms[] = {
            { Box<int32_t>(0), Tween::kMethodFloat },  // an integer became a float
            { Box(MorvaEngine::Vector2(0, 0)), Tween::kMethodVector2 },
            { Box(Vector3(0, 0, 0)), Tween::kMethodVector3 },
            { Box(MorvaEngine::Rect(0, 0, 1, 1)), Tween::kMethodRect },
            { Box(Color(0, 0, 0, 0)), Tween::kMethodColor },
        };
        for (const auto& [from, method] : froms)
        {
            // The value under to stays a float in every row, even next to a vector or a colour, so
            // the method can only have been chosen by the type of from.
            Tween::ValueTo(go, Pairs({ { Tween::kFrom, from }, { Tween::kTo, Box(1.0f) }, { Tween::kUpdate, Text("v") } }));
            EXPECT_EQ(TextOf(Arg(NewestTable(), Tween::kMethod)), method);
        }
        // One tween for each of the five rows; the two refused calls at the top added nothing.
        EXPECT_EQ(Tween::Count(), 5);
    }

    TEST_F(TweenEntryTest, PlaySoundKeepsItsNumberAsTheDelayAndPrimeAddsAStillTween)
    {
        Ref<GameObject> go = Placed("piece", Vector3(1, 2, 3));
        Tween::PlaySound(go, nullptr, 2.0f);
        // The sound's number is a wait before it plays and not a length, so it is stored as the
        // delay and no time key is written.
        EXPECT_EQ(Unbox<float>(Arg(NewestTable(), Tween::kDelay)), 2.0f);
        EXPECT_FALSE(NewestTable()->ContainsKey(Text(Tween::kTime)));
        Tween::Stop();
        // The frame lets the stopped sound tween leave the object, so that OnlyTween below can
        // find the primed one alone.
        Frames(1, kEighth);

        Tween::Prime(go);
        Ref<Tween> tween = OnlyTween(go);
        ASSERT_NE(tween.Get(), nullptr);
        // The tween added by Prime has an amount of zero and a duration of zero, so it goes
        // through a full run without moving the object, as the position check after three frames
        // confirms.
        EXPECT_TRUE(Same(Unbox<Vector3>(Arg(tween->args, Tween::kAmount)), Vector3(0, 0, 0)));
        EXPECT_EQ(tween->duration, 0.0f);
        Frames(3, kEighth);
        EXPECT_TRUE(Same(At(go), Vector3(1, 2, 3)));
        EXPECT_EQ(Tween::Count(), 0) << "done on its second update";
    }
}
