// MorvaEngine.Object's managed logic beyond the null rule's basics: which checks run before a
// clone, the defaults the destroy overloads pass, the finds, the identity members and the
// generic statics' casts. The engine's services are recorded.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Animation/StateMachineBehaviour.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Math/Vector.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace object_handle_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::Recorder;

namespace
{
    // These names are the keys under which the recorder files engine calls. They include the
    // parameter types, so each must match the registered signature letter for letter; Count with a
    // misspelt key could pass a check for zero calls.
    constexpr const char* kClone = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
    constexpr const char* kCloneWithParent =
        "MorvaEngine.Object::Internal_CloneSingleWithParent(MorvaEngine.Object,MorvaEngine.Transform,System.Boolean)";
    // The placing calls take position and rotation by reference, and the recorder writes such
    // arguments as a bare "&". Tests can therefore see that they were passed, but not their
    // values.
    constexpr const char* kPlace =
        "MorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(MorvaEngine.Object,MorvaEngine.Vector3&,MorvaEngine.Quaternion&)";
    constexpr const char* kPlaceWithParent =
        "MorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent(MorvaEngine.Object,MorvaEngine.Transform,"
        "MorvaEngine.Vector3&,MorvaEngine.Quaternion&)";
    constexpr const char* kFind = "MorvaEngine.Object::FindObjectsOfType(System.Type)";

    class ObjectHandleTest : public ApiTest
    {
    protected:
        // Runs the constructor directly instead of CreateInstance, so it adds nothing to the
        // recorded CreateInstance calls.
        Ref<ScriptableObject> MakeScriptableObject() { return New<ScriptableObject>(); }
        const Vector3 position{ 1.0f, 2.0f, 3.0f };
        const Quaternion rotation{ 0.0f, 0.0f, 0.0f, 1.0f };
    };

    // Runs the body, expects an ArgumentException and compares its message as UTF-8 text. It has
    // to return void because ASSERT_TRUE leaves by a plain return, and that return ends only this
    // helper: the calling test goes on.
    template<class Body>
    void ExpectArgumentError(Ref<System::String> expected, Body&& body)
    {
        Ref<System::ArgumentException> e = Raised<System::ArgumentException>(static_cast<Body&&>(body));
        ASSERT_TRUE(e.Get() != nullptr);
        EXPECT_EQ(Utf8(expected), Utf8(e->get_Message()));
    }
}

TEST_F(ObjectHandleTest, TwoDestroyedHandlesStayUnequalAndEqualsFollowsTheNullRule)
{
    Ref<GameObject> a = Engine().CreateGameObject("A");
    Ref<GameObject> b = Engine().CreateGameObject("B");
    // While alive, the handle equals neither a string nor null; the same two questions are asked
    // again after the destroy.
    EXPECT_FALSE(a->Equals(QUORAX_STR("x")));
    EXPECT_FALSE(a->Equals(nullptr));
    Engine().Destroy(a);
    Engine().Destroy(b);
    // Each destroyed handle counts as null when compared with null, but two of them are still told
    // apart. Code must not take "both equal null" to mean "equal to each other".
    EXPECT_FALSE(MorvaEngine::Object::op_Equality(a, b));
    EXPECT_TRUE(MorvaEngine::Object::op_Inequality(a, b));
    // Only the answer for null has changed; a string, or another destroyed handle, is still
    // unequal.
    EXPECT_TRUE(a->Equals(nullptr));
    EXPECT_FALSE(a->Equals(QUORAX_STR("x")));
    EXPECT_FALSE(a->Equals(b));
}

TEST_F(ObjectHandleTest, OperatorsAndInstanceIDsMakeNoEngineCall)
{
    Ref<GameObject> a = Engine().CreateGameObject("A");
    Ref<GameObject> b = Engine().CreateGameObject("B");
    a->GetInstanceID();  // the first may ask where the ID lies
    // Taken after the first GetInstanceID, so the one permitted question about the offset is
    // already in the baseline.
    const int32_t offsetCalls = Engine().instanceIdOffsetCalls;
    const size_t recorded = Recorder().All().size();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(MorvaEngine::Object::op_Inequality(a, b));
        EXPECT_FALSE(MorvaEngine::Object::op_Equality(a, nullptr));
        EXPECT_TRUE(MorvaEngine::Object::op_Implicit(b));
        // The ID is compared with the one in the native object, which shows that it is read from
        // there and not made up on the managed side.
        EXPECT_EQ(Engine().NativeOf(a)->instanceID, a->GetInstanceID());
        EXPECT_EQ(Engine().NativeOf(b)->instanceID, b->GetInstanceID());
    }
    EXPECT_EQ(offsetCalls, Engine().instanceIdOffsetCalls);
    // Compares the total of all recorded calls, so an engine call of any name inside the loop
    // would show.
    EXPECT_EQ(recorded, Recorder().All().size());
}

TEST_F(ObjectHandleTest, InstanceIdOffsetIsAskedOnceAndIsEight)
{
    Ref<GameObject> a = Engine().CreateGameObject("A");
    const QuoraxField* field = QuoraxClassGetFieldFromName(ClassOf<MorvaEngine::Object>(), "instanceIdOffset");
    ASSERT_TRUE(field != nullptr);
    a->GetInstanceID();
    const void* address = QuoraxFieldGetStaticAddress(field);
    ASSERT_TRUE(address != nullptr);
    // The static field must hold the byte position of the ID in the native object. A wrong value
    // would make GetInstanceID read some other native data.
    EXPECT_EQ(8, *static_cast<const int32_t*>(address));
    // At most one rather than exactly one, because the answer is kept in a static field that may
    // have been filled before this test.
    EXPECT_LE(Engine().instanceIdOffsetCalls, 1);
}

TEST_F(ObjectHandleTest, HashCodeIsTheIdentityHashNotTheInstanceID)
{
    Ref<GameObject> a = Engine().CreateGameObject("A");
    // The expected value comes from the runtime's own hash for the object, so a hash built from
    // the instance ID would fail here.
    EXPECT_EQ(QuoraxObjectGetHashCode(a.GetObject()), a->GetHashCode());
}

TEST_F(ObjectHandleTest, InstantiateChecksTheSourceBeforeTheEngine)
{
    // The plain, the placed and the generic form are each given a null source. The zero counts
    // below then show that the exception came before any engine call.
    ExpectArgumentError(ApiTexts::InstantiateNullSource(), [] { MorvaEngine::Object::Instantiate(Ref<MorvaEngine::Object>()); });
    ExpectArgumentError(ApiTexts::InstantiateNullSource(), [&] { MorvaEngine::Object::Instantiate(Ref<MorvaEngine::Object>(), position, rotation); });
    ExpectArgumentError(ApiTexts::InstantiateNullSource(), [] { MorvaEngine::Object::Instantiate<GameObject>(Ref<GameObject>()); });
    EXPECT_EQ(0u, Recorder().Count(kClone));
    EXPECT_EQ(0u, Recorder().Count(kPlace));

    // With a parent that counts as null no managed check runs: the engine raises instead.
    MorvaEngine::Object::Instantiate(Ref<MorvaEngine::Object>(), Ref<Transform>(), false);
    // Both source and parent are null here, so the call falls back to the plain clone and hands
    // the null on. This order of checks matters: testing the source first would raise the managed
    // error instead.
    ASSERT_EQ(1u, Recorder().Count(kClone));
    EXPECT_EQ("null", Recorder().Last(kClone)->args);
    MorvaEngine::Object::Instantiate(Ref<MorvaEngine::Object>(), position, rotation, Ref<Transform>());
    ASSERT_EQ(1u, Recorder().Count(kPlace));

    // A destroyed source passes the reference check.
    Ref<GameObject> gone = Engine().CreateGameObject("Gone");
    Engine().Destroy(gone);
    // The check looks at the reference, not at whether the native object still exists, so this
    // call gets through and lifts the count from 1 to 2.
    MorvaEngine::Object::Instantiate(gone);
    EXPECT_EQ(2u, Recorder().Count(kClone));
}

TEST_F(ObjectHandleTest, ScriptableObjectsCannotBePlacedWithoutAParent)
{
    Ref<ScriptableObject> asset = MakeScriptableObject();
    // Refused on the managed side, as the zero count for the placing call shows.
    ExpectArgumentError(ApiTexts::InstantiateScriptableObject(), [&] { MorvaEngine::Object::Instantiate(asset, position, rotation); });
    EXPECT_EQ(0u, Recorder().Count(kPlace));

    Ref<GameObject> parent = Engine().CreateGameObject("Parent");
    // With a live parent the refusal does not apply, and the same asset reaches the engine.
    MorvaEngine::Object::Instantiate(Ref<MorvaEngine::Object>(asset), position, rotation, parent->get_transform());
    ASSERT_EQ(1u, Recorder().Count(kPlaceWithParent));
    EXPECT_EQ("<ScriptableObject>, <Transform>, &, &", Recorder().Last(kPlaceWithParent)->args);

    Ref<GameObject> go = Engine().CreateGameObject("Card");
    // The counterpart to the refused call: same overload and arguments, but a GameObject passes,
    // so it is the class of the source that decides.
    MorvaEngine::Object::Instantiate(go, position, rotation);
    EXPECT_EQ(1u, Recorder().Count(kPlace));
}

TEST_F(ObjectHandleTest, ParentFormsPassTheParentAndTheFlag)
{
    Ref<GameObject> go = Engine().CreateGameObject("Card");
    Ref<GameObject> parent = Engine().CreateGameObject("Hand");
    MorvaEngine::Object::Instantiate(Ref<MorvaEngine::Object>(go), parent->get_transform());
    ASSERT_EQ(1u, Recorder().Count(kCloneWithParent));
    // The overload without a flag sends false, recorded as 0; the explicit true below is recorded
    // as 1.
    EXPECT_EQ("<GameObject>, <Transform>, 0", Recorder().Last(kCloneWithParent)->args);
    MorvaEngine::Object::Instantiate(Ref<MorvaEngine::Object>(go), parent->get_transform(), true);
    EXPECT_EQ("<GameObject>, <Transform>, 1", Recorder().Last(kCloneWithParent)->args);
    // A destroyed parent counts as null: a plain clone.
    Ref<Transform> gone = parent->get_transform();
    // The handle was copied to gone first, so a reference to the destroyed transform remains to be
    // passed as the parent.
    Engine().Destroy(parent->get_transform());
    MorvaEngine::Object::Instantiate(Ref<MorvaEngine::Object>(go), gone, true);
    // The flag was true but has no place in the plain clone call, so it is dropped along with the
    // parent.
    EXPECT_EQ(1u, Recorder().Count(kClone));
}

TEST_F(ObjectHandleTest, GenericInstantiateCastsTheClone)
{
    Ref<GameObject> go = Engine().CreateGameObject("Card");
    Ref<GameObject> clone = Engine().CreateGameObject("Card(Clone)");
    // Sets what the recorded engine call will return. Source and clone are different objects, so
    // the reference check proves that the answer is handed back and not the argument.
    Recorder().SetObjectResult(kClone, clone.GetObject());
    EXPECT_TRUE(ReferenceEquals(clone, MorvaEngine::Object::Instantiate<GameObject>(go)));
    Ref<GameObject> parent = Engine().CreateGameObject("Hand");
    Recorder().SetObjectResult(kCloneWithParent, clone.GetObject());
    EXPECT_TRUE(ReferenceEquals(clone, MorvaEngine::Object::Instantiate<GameObject>(go, parent->get_transform())));
    EXPECT_EQ("<GameObject>, <Transform>, 0", Recorder().Last(kCloneWithParent)->args);

    // The engine answering another class is a cast error, a null answer null.
    Recorder().SetObjectResult(kPlace, parent->get_transform().GetObject());
    Raised<System::InvalidCastException>([&] { MorvaEngine::Object::Instantiate<GameObject>(go, position, rotation); });
    // Null passes the cast, so a caller of the generic form must be ready for a null clone.
    Recorder().SetObjectResult(kPlace, nullptr);
    EXPECT_TRUE(MorvaEngine::Object::Instantiate<GameObject>(go, position, rotation).Get() == nullptr);
}

TEST_F(ObjectHandleTest, DestroyOverloadsPassTheirDefaults)
{
    Ref<GameObject> go = Engine().CreateGameObject("Card");
    // The call is a plain function pointer, so the lambdas in the table may not capture anything;
    // the object comes in as the argument instead.
    struct Row
    {
        void (*call)(Ref<MorvaEngine::Object>);
        const char* name;
        const char* args;
    };
    // Each short form must arrive as the full native call with its default filled in: no delay
    // becomes 0 and a missing flag becomes 0. The explicit 2.5 and true show that given values are
    // not replaced by those defaults.
    const Row rows[] = {
        { [](Ref<MorvaEngine::Object> o) { MorvaEngine::Object::Destroy(o); }, "MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)",
          "<GameObject>, 0" },
        { [](Ref<MorvaEngine::Object> o) { MorvaEngine::Object::Destroy(o, 2.5f); },
          "MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)", "<GameObject>, 2.5" },
        { [](Ref<MorvaEngine::Object> o) { MorvaEngine::Object::DestroyImmediate(o); },
          "MorvaEngine.Object::DestroyImmediate(MorvaEngine.Object,System.Boolean)", "<GameObject>, 0" },
        { [](Ref<MorvaEngine::Object> o) { MorvaEngine::Object::DestroyImmediate(o, true); },
          "MorvaEngine.Object::DestroyImmediate(MorvaEngine.Object,System.Boolean)", "<GameObject>, 1" },
        { [](Ref<MorvaEngine::Object> o) { MorvaEngine::Object::DestroyObject(o); },
          "MorvaEngine.Object::DestroyObject(MorvaEngine.Object,System.Single)", "<GameObject>, 0" },
        { [](Ref<MorvaEngine::Object> o) { MorvaEngine::Object::DontDestroyOnLoad(o); },
          "MorvaEngine.Object::DontDestroyOnLoad(MorvaEngine.Object)", "<GameObject>" },
    };
    for (const Row& row : rows)
    {
        // Clears the calls of the row before, so the size check below can demand exactly one call
        // in total and would catch an extra one under another name.
        Recorder().Reset();
        // The destroy calls are recorded and not carried out, so one object can serve every row.
        row.call(go);
        ASSERT_EQ(1u, Recorder().All().size()) << row.name;
        EXPECT_EQ(row.args, Recorder().Last(row.name)->args) << row.name;
    }
}

TEST_F(ObjectHandleTest, FindObjectOfTypeTakesTheFirstOrNull)
{
    // An empty array is the "nothing found" answer, and both the typed and the generic form must
    // turn it into null.
    Recorder().SetObjectResult(kFind, Array<Ref<MorvaEngine::Object>>::New(0).GetObject());
    EXPECT_TRUE(MorvaEngine::Object::FindObjectOfType(TypeOf<GameObject>()).Get() == nullptr);
    EXPECT_TRUE(MorvaEngine::Object::FindObjectOfType<GameObject>().Get() == nullptr);
    EXPECT_EQ("typeof(MorvaEngine.GameObject)", Recorder().Last(kFind)->args);

    Ref<GameObject> a = Engine().CreateGameObject("A");
    Ref<GameObject> b = Engine().CreateGameObject("B");
    Ref<Array<Ref<MorvaEngine::Object>>> found = Array<Ref<MorvaEngine::Object>>::New(2);
    found->at(0) = a;
    found->at(1) = b;
    Recorder().SetObjectResult(kFind, found.GetObject());
    EXPECT_TRUE(ReferenceEquals(a, MorvaEngine::Object::FindObjectOfType<GameObject>()));
    // The plural form returns an array typed by element, so each of the engine's elements is cast
    // on the way.
    Ref<Array<Ref<GameObject>>> typed = MorvaEngine::Object::FindObjectsOfType<GameObject>();
    ASSERT_EQ(2, typed->get_Length());
    EXPECT_TRUE(ReferenceEquals(b, typed->at(1)));
    // An element of another class is a cast error.
    found->at(1) = a->get_transform();
    Raised<System::InvalidCastException>([] { MorvaEngine::Object::FindObjectsOfType<GameObject>(); });

    // No array at all is different from an empty one: the null is not caught on the managed side,
    // so the caller gets a NullReferenceException.
    Recorder().SetObjectResult(kFind, nullptr);
    Raised<System::NullReferenceException>([] { MorvaEngine::Object::FindObjectOfType(TypeOf<GameObject>()); });
}

TEST_F(ObjectHandleTest, ConvertObjectsKeepsNullAndLength)
{
    // Null in gives null out, while an empty array gives an empty array, so callers can still tell
    // the two apart.
    EXPECT_TRUE(Resources::ConvertObjects<GameObject>(nullptr).Get() == nullptr);
    Ref<Array<Ref<GameObject>>> empty = Resources::ConvertObjects<GameObject>(Array<Ref<MorvaEngine::Object>>::New(0));
    ASSERT_TRUE(empty.Get() != nullptr);
    EXPECT_EQ(0, empty->get_Length());
    // The result must be a new array of the narrower element class; handing back the input, even
    // an empty one, would fail here.
    EXPECT_EQ(ClassOf<Array<Ref<GameObject>>>(), QuoraxObjectGetClass(empty.GetObject()));
    // A new array's elements start as null, and a null element survives the conversion without a
    // cast error.
    Ref<Array<Ref<MorvaEngine::Object>>> withNull = Array<Ref<MorvaEngine::Object>>::New(1);
    EXPECT_TRUE(Resources::ConvertObjects<GameObject>(withNull)->at(0).Get() == nullptr);
}

TEST_F(ObjectHandleTest, IdentityMembersForward)
{
    Ref<GameObject> go = Engine().CreateGameObject("Card");
    go->set_name(QUORAX_STR("Ace"));
    EXPECT_EQ("<GameObject>, \"Ace\"", Recorder().Last("MorvaEngine.Object::set_name(System.String)")->args);
    // The number 61 holds all the bits of DontSave, 52, plus 9, so an answer cut down to the
    // DontSave bits would not pass.
    Recorder().SetResult("MorvaEngine.Object::get_hideFlags()", (int32_t)61);
    EXPECT_EQ(HideFlags::HideAndDontSave, go->get_hideFlags());
    go->set_hideFlags(HideFlags::DontSave);
    EXPECT_EQ("<GameObject>, 52", Recorder().Last("MorvaEngine.Object::set_hideFlags(MorvaEngine.HideFlags)")->args);
    EXPECT_EQ("Ace (MorvaEngine.GameObject)", Utf8(go->ToString()));
    Engine().Destroy(go);
    // A destroyed object prints as null and no longer gives its name, in line with the way it
    // compares.
    EXPECT_EQ("null", Utf8(go->ToString()));
    EXPECT_FALSE(MorvaEngine::Object::DoesObjectWithInstanceIDExist(0));
    // The native answer is set as an int32 and read back as a bool, so 1 has to become true.
    Recorder().SetResult("MorvaEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)", (int32_t)1);
    EXPECT_TRUE(MorvaEngine::Object::DoesObjectWithInstanceIDExist(12));
    EXPECT_EQ("12", Recorder().Last("MorvaEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)")->args);
}

TEST_F(ObjectHandleTest, ScriptableObjectCreation)
{
    Ref<ScriptableObject> made = MakeScriptableObject();
    // Taken after made was constructed, so that construction is in the baseline. The equal count
    // at the end shows that neither CreateInstance form ran the constructor itself.
    const int32_t byConstructor = Engine().scriptableObjectsCreatedByConstructor;
    Recorder().SetObjectResult("MorvaEngine.ScriptableObject::CreateInstanceFromType(System.Type)", made.GetObject());
    EXPECT_TRUE(ReferenceEquals(made, ScriptableObject::CreateInstance<ScriptableObject>()));
    EXPECT_EQ("typeof(MorvaEngine.ScriptableObject)",
              Recorder().Last("MorvaEngine.ScriptableObject::CreateInstanceFromType(System.Type)")->args);
    // The form that takes a name goes to a native of its own and passes the string on, without
    // first looking up a type.
    ScriptableObject::CreateInstance(QUORAX_STR("Settings"));
    EXPECT_EQ("\"Settings\"", Recorder().Last("MorvaEngine.ScriptableObject::CreateInstance(System.String)")->args);
    EXPECT_EQ(byConstructor, Engine().scriptableObjectsCreatedByConstructor);
    // The engine answering another class: a cast error.
    Recorder().SetObjectResult("MorvaEngine.ScriptableObject::CreateInstanceFromType(System.Type)", made.GetObject());
    // The same object satisfied the request for a ScriptableObject above, but it is not a
    // StateMachineBehaviour, so the cast to the requested type fails.
    Raised<System::InvalidCastException>([] { ScriptableObject::CreateInstance<StateMachineBehaviour>(); });
}

}  // namespace object_handle_tests
