// Transform, RectTransform, RectTransformUtility and the rotation calls against the recording
// fakes: which engine calls each member makes, in which order, with what (the engine's own
// transforms are exercised by the scripting tests).
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <string>
#include <vector>

#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/Api/Tests/InternalCallTable.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/Api/UI/RectTransformUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace transform_call_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::Recorder;

namespace ApiTests
{
    // A script's own rect transform class: the parent property does not warn for it.
    class StretchedPanel : public MorvaEngine::RectTransform
    {
        // The macro gives StretchedPanel a class of its own with RectTransform as its base. Casts
        // to RectTransform and Transform still work on it, but a test for exactly the
        // RectTransform class fails, and that difference is what the parent property's warning
        // turns on.
        QUORAX_CLASS(StretchedPanel, "ApiTests", "StretchedPanel", MorvaEngine::RectTransform)
    };
}

namespace
{
    // These keys are compared as whole strings with the names the recorder stores, so a changed
    // space, ampersand or parameter type makes a comparison fail. Structs travel by reference, and
    // a result comes back through the last reference parameter, as in Inverse, which has one
    // quaternion in and one out.
    constexpr const char* kGetRotation = "MorvaEngine.Transform::INTERNAL_get_rotation(MorvaEngine.Quaternion&)";
    constexpr const char* kSetRotation = "MorvaEngine.Transform::INTERNAL_set_rotation(MorvaEngine.Quaternion&)";
    constexpr const char* kInverse = "MorvaEngine.Quaternion::INTERNAL_CALL_Inverse(MorvaEngine.Quaternion&,MorvaEngine.Quaternion&)";
    constexpr const char* kFromEuler = "MorvaEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(MorvaEngine.Vector3&,MorvaEngine.Quaternion&)";
    constexpr const char* kSetParentInternal = "MorvaEngine.Transform::set_parentInternal(MorvaEngine.Transform)";
    constexpr const char* kSetParent = "MorvaEngine.Transform::SetParent(MorvaEngine.Transform,System.Boolean)";

    // Adds the spatial fakes to the common API fixture. They go in after the base is set up and
    // are reset before it is torn down, so the two are nested and one test's transforms do not
    // leak into the next.
    class TransformCallTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            ApiTest::SetUp();
            // Installed after the base's SetUp, the reverse of the order in TearDown. Keep the two
            // in step when another fake is added here.
            fake_engine::SpatialFakes::Get().Install();
        }
        void TearDown() override
        {
            // Reset while the base fixture is still up; the base goes last.
            fake_engine::SpatialFakes::Get().Reset();
            ApiTest::TearDown();
        }
        // Reduces the recording to the names in call order and drops the arguments, so a test can
        // compare a whole sequence with one vector. It covers everything since the last reset,
        // including calls made while the test was still preparing its objects.
        std::vector<std::string> CallNames()
        {
            std::vector<std::string> names;
            for (const fake_engine::RecordedCall& call : Recorder().All())
                names.push_back(call.name);
            return names;
        }
    };

    // The sequence fits rotation * (Inverse(rotation) * euler * rotation): the first read is the
    // left factor, the second feeds Inverse and the third is the right factor. Mathematically this
    // reduces to euler * rotation, but a shortcut would change the recorded calls. The quaternion
    // products leave no entry, so they are computed without the engine.
    TEST_F(TransformCallTest, RotatingInWorldAxesReadsTheRotationThreeTimes)
    {
        // No reset stands between this line and the comparison, so creating the object and
        // fetching its transform must not record anything, or the expected list would need extra
        // names at its front.
        Ref<Transform> t = Engine().CreateGameObject("Spinner")->get_transform();
        t->Rotate(Vector3(0.0f, 90.0f, 0.0f), Space::World);
        EXPECT_EQ((std::vector<std::string>{ kFromEuler, kGetRotation, kGetRotation, kInverse, kGetRotation, kSetRotation }), CallNames());
    }

    TEST_F(TransformCallTest, TheParentPropertyWarnsOnlyForAnExactRectTransform)
    {
        // One game object carries all three receivers, so they differ in their class and not in
        // their owner or their place in the hierarchy.
        Ref<GameObject> go = Engine().CreateGameObject("Panel");
        Ref<Transform> parent = Engine().CreateGameObject("Canvas")->get_transform();
        // The expected number of warnings serves twice: after the property is set, and again after
        // two SetParent calls, where the total must not have grown.
        struct Receiver
        {
            const char* what;
            Ref<Transform> transform;
            size_t warnings;
        };
        // All three are held as Ref<Transform>, so the static type is the same in every row and
        // the warning has to come from the run-time class. The third row is the telling one: a
        // check written as "is a RectTransform" would warn there too and give 1 instead of 0.
        const Receiver receivers[] = {
            { "a transform", go->get_transform(), 0 },
            { "a rect transform", Cast<Transform>(Engine().AddComponent(go, ClassOf<RectTransform>())), 1 },
            { "a rect transform's subclass", Cast<Transform>(Engine().AddComponent(go, ClassOf<ApiTests::StretchedPanel>())), 0 },
        };
        for (const Receiver& r : receivers)
        {
            // A new sink for each receiver, so its entries are counted from zero. It stays in
            // scope over the SetParent calls below, which is what lets the second count catch a
            // late warning.
            fake_engine::LogSink log;
            // Without this reset the count of set_parentInternal would be 2 for the second
            // receiver and 3 for the third, and index 0 of the SetParent records would still
            // belong to the first.
            Recorder().Reset();
            r.transform->set_parent(parent);
            EXPECT_EQ(r.warnings, log.entries.size()) << r.what;
            // An EXPECT does not end the test, so after a wrong count the code still gets here.
            // The guard keeps entries[0] from being read in an empty list, which is also the
            // normal state for the two receivers that do not warn.
            if (!log.entries.empty())
            {
                EXPECT_EQ(r.transform->GetInstanceID(), log.entries[0].instanceID) << "the transform is the context";
                EXPECT_EQ(kLogModeScriptingWarning, log.entries[0].mode) << "a warning";
            }
            // The warning does not replace the assignment: the receiver that warns makes the same
            // single internal call as the two that stay silent.
            EXPECT_EQ(1u, Recorder().Count(kSetParentInternal)) << r.what << ": the parent is set in every case";
            // The one-argument form is expected to reach the engine with its flag as 1, and the
            // next call passes false to show the flag is forwarded and not fixed.
            r.transform->SetParent(parent);
            r.transform->SetParent(nullptr, false);
            EXPECT_EQ(r.warnings, log.entries.size()) << r.what << ": SetParent never warns";
            // The recorder prints an object as its run-time class in angle brackets, so the
            // receiver's part changes by row. For the second one the whole text is
            // "<RectTransform>, <Transform>, 1". Index 0 is the first of the two SetParent calls.
            EXPECT_EQ("<" + std::string(QuoraxClassGetName(r.transform->QuoraxGetClass())) + ">, <Transform>, 1",
                      Recorder().Of(kSetParent)[0].args);
            // The last record is the call with nullptr, which shows that a null parent goes
            // through to the engine as null and is not turned into an early return.
            EXPECT_EQ("<" + std::string(QuoraxClassGetName(r.transform->QuoraxGetClass())) + ">, null, 0", Recorder().Last(kSetParent)->args);
        }
    }

    TEST_F(TransformCallTest, WithACameraTheRayIsTheCamerasThroughDepthZero)
    {
        Ref<Camera> camera = Cast<Camera>(Engine().AddComponent(Engine().CreateGameObject("Eye"), ClassOf<Camera>()));
        // The two-component point is widened to three before the call, with 0 as z, hence "3, 4,
        // 0" in the record. The ray is an output and does not appear in that text.
        const Ray ray = RectTransformUtility::ScreenPointToRay(camera, Vector2(3.0f, 4.0f));
        EXPECT_EQ("<Camera>, 3, 4, 0",
                  Recorder().Last("MorvaEngine.Camera::INTERNAL_CALL_ScreenPointToRay(MorvaEngine.Camera,MorvaEngine.Vector3&,MorvaEngine.Ray&)")->args);
        // The fake puts the ray's origin at the point it was given. A z of 0 therefore proves that
        // the result came from the camera call, because the path without a camera starts at z =
        // -100.
        EXPECT_TRUE(ray.get_origin().Equals(Vector3(3.0f, 4.0f, 0.0f))) << "the fake's ray";
        // The Ref itself is not cleared by Destroy, so the next call still passes a non-null
        // reference. A plain pointer test would take the camera path and return z = 0 instead of
        // -100.
        Engine().Destroy(camera);
        EXPECT_TRUE(RectTransformUtility::ScreenPointToRay(camera, Vector2(3.0f, 4.0f)).get_origin().Equals(Vector3(3.0f, 4.0f, -100.0f)))
            << "a destroyed camera counts as none";
    }

    // [SECTION] The internal-call table's rows of these members
    Ref<Transform> AnyTransform() { return FakeEngine::Get().CreateGameObject("Node")->get_transform(); }
    // Returns the parent, not the child. The rows that read a child by index need at least one to
    // exist, and index 0 is then the object named "Child".
    Ref<Transform> WithChild()
    {
        Ref<GameObject> parent = FakeEngine::Get().CreateGameObject("Parent");
        FakeEngine::Get().CreateGameObject("Child", parent);
        return parent->get_transform();
    }
    // A new game object gets a RectTransform added for every call, so a row that sets an anchor or
    // a size cannot influence a later one.
    Ref<RectTransform> AnyRect()
    {
        return Cast<RectTransform>(FakeEngine::Get().AddComponent(FakeEngine::Get().CreateGameObject("Panel"), ClassOf<RectTransform>()));
    }
    // The row lambdas capture nothing, so their shared argument lives at namespace scope. The two
    // variables below are targets for output parameters, and the rows do not look at what is
    // written to them.
    const Vector3 kPoint(1.0f, 2.0f, 3.0f);
    Vector3 s_World;
    Vector2 s_Local;

    // Pairs a managed signature with the smallest call that runs that member. Overloads have rows
    // of their own, and the parameter types tell them apart: Single, Int32 and Boolean stand for
    // float, int32_t and bool, and an ampersand marks an output. The lambdas build the objects
    // they need, so the rows can be run in any order. A new member needs its exact signature here,
    // spelled in the same way.
    const InternalCallRow kTransformRows[] = {
        { "MorvaEngine.Transform.get_position()", [] { AnyTransform()->get_position(); } },
        { "MorvaEngine.Transform.set_position(Vector3)", [] { AnyTransform()->set_position(kPoint); } },
        { "MorvaEngine.Transform.get_localPosition()", [] { AnyTransform()->get_localPosition(); } },
        { "MorvaEngine.Transform.set_localPosition(Vector3)", [] { AnyTransform()->set_localPosition(kPoint); } },
        { "MorvaEngine.Transform.get_rotation()", [] { AnyTransform()->get_rotation(); } },
        { "MorvaEngine.Transform.set_rotation(Quaternion)", [] { AnyTransform()->set_rotation(Quaternion::get_identity()); } },
        { "MorvaEngine.Transform.get_localRotation()", [] { AnyTransform()->get_localRotation(); } },
        { "MorvaEngine.Transform.set_localRotation(Quaternion)", [] { AnyTransform()->set_localRotation(Quaternion::get_identity()); } },
        { "MorvaEngine.Transform.get_eulerAngles()", [] { AnyTransform()->get_eulerAngles(); } },
        { "MorvaEngine.Transform.set_eulerAngles(Vector3)", [] { AnyTransform()->set_eulerAngles(kPoint); } },
        { "MorvaEngine.Transform.get_localEulerAngles()", [] { AnyTransform()->get_localEulerAngles(); } },
        { "MorvaEngine.Transform.set_localEulerAngles(Vector3)", [] { AnyTransform()->set_localEulerAngles(kPoint); } },
        { "MorvaEngine.Transform.get_right()", [] { AnyTransform()->get_right(); } },
        { "MorvaEngine.Transform.get_up()", [] { AnyTransform()->get_up(); } },
        { "MorvaEngine.Transform.get_forward()", [] { AnyTransform()->get_forward(); } },
        { "MorvaEngine.Transform.get_localScale()", [] { AnyTransform()->get_localScale(); } },
        { "MorvaEngine.Transform.set_localScale(Vector3)", [] { AnyTransform()->set_localScale(kPoint); } },
        { "MorvaEngine.Transform.get_parent()", [] { AnyTransform()->get_parent(); } },
        { "MorvaEngine.Transform.set_parent(Transform)", [] { AnyTransform()->set_parent(nullptr); } },
        { "MorvaEngine.Transform.SetParent(Transform)", [] { AnyTransform()->SetParent(nullptr); } },
        { "MorvaEngine.Transform.SetParent(Transform,Boolean)", [] { AnyTransform()->SetParent(nullptr, false); } },
        { "MorvaEngine.Transform.get_worldToLocalMatrix()", [] { AnyTransform()->get_worldToLocalMatrix(); } },
        { "MorvaEngine.Transform.Translate(Vector3)", [] { AnyTransform()->Translate(kPoint); } },
        { "MorvaEngine.Transform.Translate(Vector3,Space)", [] { AnyTransform()->Translate(kPoint, Space::World); } },
        { "MorvaEngine.Transform.Translate(Single,Single,Single,Space)", [] { AnyTransform()->Translate(1.0f, 2.0f, 3.0f, Space::Self); } },
        { "MorvaEngine.Transform.Rotate(Vector3)", [] { AnyTransform()->Rotate(kPoint); } },
        { "MorvaEngine.Transform.Rotate(Vector3,Space)", [] { AnyTransform()->Rotate(kPoint, Space::World); } },
        { "MorvaEngine.Transform.Rotate(Single,Single,Single,Space)", [] { AnyTransform()->Rotate(1.0f, 2.0f, 3.0f, Space::Self); } },
        { "MorvaEngine.Transform.RotateAround(Vector3,Vector3,Single)", [] { AnyTransform()->RotateAround(kPoint, Vector3::get_up(), 5.0f); } },
        { "MorvaEngine.Transform.LookAt(Transform,Vector3)", [] { AnyTransform()->LookAt(AnyTransform(), Vector3::get_up()); } },
        { "MorvaEngine.Transform.LookAt(Vector3,Vector3)", [] { AnyTransform()->LookAt(kPoint, Vector3::get_up()); } },
        { "MorvaEngine.Transform.LookAt(Vector3)", [] { AnyTransform()->LookAt(kPoint); } },
        { "MorvaEngine.Transform.TransformDirection(Vector3)", [] { AnyTransform()->TransformDirection(kPoint); } },
        { "MorvaEngine.Transform.TransformPoint(Vector3)", [] { AnyTransform()->TransformPoint(kPoint); } },
        { "MorvaEngine.Transform.InverseTransformPoint(Vector3)", [] { AnyTransform()->InverseTransformPoint(kPoint); } },
        { "MorvaEngine.Transform.get_childCount()", [] { AnyTransform()->get_childCount(); } },
        { "MorvaEngine.Transform.GetChildCount()", [] { AnyTransform()->GetChildCount(); } },
        { "MorvaEngine.Transform.GetChild(Int32)", [] { WithChild()->GetChild(0); } },
        { "MorvaEngine.Transform.SetAsFirstSibling()", [] { AnyTransform()->SetAsFirstSibling(); } },
        { "MorvaEngine.Transform.SetAsLastSibling()", [] { AnyTransform()->SetAsLastSibling(); } },
        { "MorvaEngine.Transform.SetSiblingIndex(Int32)", [] { AnyTransform()->SetSiblingIndex(1); } },
        { "MorvaEngine.Transform.GetSiblingIndex()", [] { AnyTransform()->GetSiblingIndex(); } },
        { "MorvaEngine.Transform.Find(String)", [] { AnyTransform()->Find(QUORAX_STR("A/B")); } },
        { "MorvaEngine.Transform.IsChildOf(Transform)", [] { AnyTransform()->IsChildOf(AnyTransform()); } },
        { "MorvaEngine.Transform.Enumerator.MoveNext()", [] { AnyTransform()->GetEnumerator()->MoveNext(); } },
        // Before the first MoveNext: GetChild's out-of-bounds error, after the call.
        { "MorvaEngine.Transform.Enumerator.get_Current()", [] { WithChild()->GetEnumerator()->get_Current(); } },
        { "MorvaEngine.RectTransform.get_rect()", [] { AnyRect()->get_rect(); } },
        { "MorvaEngine.RectTransform.get_anchorMin()", [] { AnyRect()->get_anchorMin(); } },
        { "MorvaEngine.RectTransform.set_anchorMin(Vector2)", [] { AnyRect()->set_anchorMin(Vector2::get_one()); } },
        { "MorvaEngine.RectTransform.get_anchorMax()", [] { AnyRect()->get_anchorMax(); } },
        { "MorvaEngine.RectTransform.set_anchorMax(Vector2)", [] { AnyRect()->set_anchorMax(Vector2::get_one()); } },
        { "MorvaEngine.RectTransform.get_anchoredPosition()", [] { AnyRect()->get_anchoredPosition(); } },
        { "MorvaEngine.RectTransform.set_anchoredPosition(Vector2)", [] { AnyRect()->set_anchoredPosition(Vector2::get_one()); } },
        { "MorvaEngine.RectTransform.get_sizeDelta()", [] { AnyRect()->get_sizeDelta(); } },
        { "MorvaEngine.RectTransform.set_sizeDelta(Vector2)", [] { AnyRect()->set_sizeDelta(Vector2::get_one()); } },
        { "MorvaEngine.RectTransform.get_pivot()", [] { AnyRect()->get_pivot(); } },
        { "MorvaEngine.RectTransform.set_pivot(Vector2)", [] { AnyRect()->set_pivot(Vector2::get_one()); } },
        { "MorvaEngine.RectTransform.get_offsetMin()", [] { AnyRect()->get_offsetMin(); } },
        { "MorvaEngine.RectTransform.set_offsetMin(Vector2)", [] { AnyRect()->set_offsetMin(Vector2::get_one()); } },
        { "MorvaEngine.RectTransform.get_offsetMax()", [] { AnyRect()->get_offsetMax(); } },
        { "MorvaEngine.RectTransform.set_offsetMax(Vector2)", [] { AnyRect()->set_offsetMax(Vector2::get_one()); } },
        { "MorvaEngine.RectTransform.GetLocalCorners(Vector3[])", [] { AnyRect()->GetLocalCorners(Array<Vector3>::New(4)); } },
        { "MorvaEngine.RectTransform.GetWorldCorners(Vector3[])", [] { AnyRect()->GetWorldCorners(Array<Vector3>::New(4)); } },
        { "MorvaEngine.RectTransform.SetInsetAndSizeFromParentEdge(Edge,Single,Single)",
          [] { AnyRect()->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 1.0f, 2.0f); } },
        { "MorvaEngine.RectTransform.SetSizeWithCurrentAnchors(Axis,Single)",
          [] { AnyRect()->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 2.0f); } },
        { "MorvaEngine.RectTransformUtility.RectangleContainsScreenPoint(RectTransform,Vector2,Camera)",
          [] { RectTransformUtility::RectangleContainsScreenPoint(AnyRect(), Vector2::get_one(), nullptr); } },
        { "MorvaEngine.RectTransformUtility.PixelAdjustPoint(Vector2,Transform,Canvas)",
          [] { RectTransformUtility::PixelAdjustPoint(Vector2::get_one(), AnyTransform(), nullptr); } },
        { "MorvaEngine.RectTransformUtility.PixelAdjustRect(RectTransform,Canvas)",
          [] { RectTransformUtility::PixelAdjustRect(AnyRect(), nullptr); } },
        { "MorvaEngine.RectTransformUtility.ScreenPointToRay(Camera,Vector2)",
          [] {
              // This row supplies a real camera where the other utility rows pass nullptr. With no
              // camera the method takes the path that starts the ray at z = -100, and the camera's
              // own call would not be exercised.
              RectTransformUtility::ScreenPointToRay(
                  Cast<Camera>(FakeEngine::Get().AddComponent(FakeEngine::Get().CreateGameObject("Eye"), ClassOf<Camera>())), Vector2::get_one());
          } },
        { "MorvaEngine.RectTransformUtility.ScreenPointToWorldPointInRectangle(RectTransform,Vector2,Camera,Vector3&)",
          [] { RectTransformUtility::ScreenPointToWorldPointInRectangle(AnyRect(), Vector2::get_one(), nullptr, s_World); } },
        { "MorvaEngine.RectTransformUtility.ScreenPointToLocalPointInRectangle(RectTransform,Vector2,Camera,Vector2&)",
          [] { RectTransformUtility::ScreenPointToLocalPointInRectangle(AnyRect(), Vector2::get_one(), nullptr, s_Local); } },
        { "MorvaEngine.RectTransformUtility.FlipLayoutOnAxis(RectTransform,Int32,Boolean,Boolean)",
          [] { RectTransformUtility::FlipLayoutOnAxis(AnyRect(), 0, false, true); } },
        { "MorvaEngine.RectTransformUtility.FlipLayoutAxes(RectTransform,Boolean,Boolean)",
          [] { RectTransformUtility::FlipLayoutAxes(AnyRect(), false, true); } },
        { "MorvaEngine.Quaternion.AngleAxis(Single,Vector3)", [] { Quaternion::AngleAxis(1.0f, Vector3::get_up()); } },
        { "MorvaEngine.Quaternion.LookRotation(Vector3,Vector3)", [] { Quaternion::LookRotation(kPoint, Vector3::get_up()); } },
        { "MorvaEngine.Quaternion.Inverse(Quaternion)", [] { Quaternion::Inverse(Quaternion::get_identity()); } },
        { "MorvaEngine.Quaternion.Euler(Single,Single,Single)", [] { Quaternion::Euler(1.0f, 2.0f, 3.0f); } },
        { "MorvaEngine.Quaternion.Euler(Vector3)", [] { Quaternion::Euler(kPoint); } },
        { "MorvaEngine.Quaternion.get_eulerAngles()", [] { Quaternion::get_identity().get_eulerAngles(); } },
        { "MorvaEngine.RectOffset.Remove(Rect)", [] { New<RectOffset>()->Remove(Rect(0.0f, 0.0f, 1.0f, 1.0f)); } },
    };
    // Takes the table while static objects are being initialised. Objects in one source file are
    // initialised in the order of their definitions, so the rows have to stay above this line.
    InternalCallBlock s_TransformBlock(kTransformRows);
}

}  // namespace transform_call_tests
