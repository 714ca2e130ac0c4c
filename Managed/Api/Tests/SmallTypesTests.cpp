// The small API types and helpers: keyframes, the conditional yield instruction, the
// attribute classes, marshalling, formatting and delegate helpers, and the engine queries.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <string.h>

#include "Managed/Api/Core/Attributes.h"
#include "Managed/Api/Core/DelegateHelpers.h"
#include "Managed/Api/Core/Marshalling.h"
#include "Managed/Api/Core/MorvaException.h"
#include "Managed/Api/Core/StringHelper.h"
#include "Managed/Api/Core/Screen.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Rendering/Shader.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Delegate.h"
#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/InteropServices/MarshalDirectiveException.h"

namespace small_types_tests
{

using namespace api_test;
using namespace MorvaEngine;

namespace
{
    class SmallTypesTest : public ApiTest
    {
    };

    class WaitForFlag final : public ConditionalYieldInstruction
    {
        QUORAX_CLASS(WaitForFlag, "", "WaitForFlag", ConditionalYieldInstruction)

    public:
        bool get_isWaiting() override { return waiting; }
        bool waiting;
    };

    class Counter final : public System::Object
    {
        QUORAX_CLASS(Counter, "", "Counter", System::Object)

    public:
        void Add() { ++count; }
        int32_t count;
    };
}

QUORAX_REGISTER(Counter, "Assembly-CSharp.dll")
{
    QUORAX_METHOD(Add);
}

TEST_F(SmallTypesTest, KeyframeSlopesAndTangentMode)
{
    Keyframe k(1.5f, 2.0f);
    EXPECT_EQ(0.0f, k.get_inSlope());
    EXPECT_EQ(0.0f, k.get_outSlope());
    EXPECT_EQ(1.5f, k.get_time());
    k.set_tangentMode(3);
    EXPECT_EQ(0, k.get_tangentMode());
    const Keyframe full(1.0f, 2.0f, 3.0f, 4.0f);
    const float expected[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
    EXPECT_EQ(0, memcmp(&full, expected, sizeof(expected))) << "the native keyframe's layout";
}

TEST_F(SmallTypesTest, ConditionalYieldInstructionFollowsIsWaiting)
{
    Ref<WaitForFlag> wait = New<WaitForFlag>();
    Ref<System::Collections::IEnumerator> enumerator = wait;
    wait->waiting = true;
    EXPECT_TRUE(enumerator->MoveNext());
    wait->waiting = false;
    EXPECT_FALSE(enumerator->MoveNext());
    EXPECT_EQ(nullptr, enumerator->get_Current().Get());
    enumerator->Reset();
    EXPECT_EQ(nullptr, enumerator->get_Current().Get());
}

TEST_F(SmallTypesTest, ValueAttributeEquality)
{
    using Internal::ValueAttribute;
    Ref<ValueAttribute> nullA = New<ValueAttribute>(nullptr);
    Ref<ValueAttribute> nullB = New<ValueAttribute>(nullptr);
    EXPECT_TRUE(nullA->Equals(nullB));
    EXPECT_FALSE(nullA->Equals(nullptr));
    EXPECT_FALSE(nullA->Equals(QUORAX_STR("x")));
    Ref<ValueAttribute> three = New<ValueAttribute>(Box(3));
    EXPECT_FALSE(nullA->Equals(three));
    EXPECT_FALSE(three->Equals(nullA));
    EXPECT_TRUE(three->Equals(New<ValueAttribute>(Box(3))));
    EXPECT_FALSE(three->Equals(New<ValueAttribute>(Box(4))));
    EXPECT_EQ(Box(3)->GetHashCode(), three->GetHashCode());
    EXPECT_EQ(QuoraxObjectGetHashCode(nullA.GetObject()), nullA->GetHashCode());
    EXPECT_EQ(1, New<Internal::OrderAttribute>()->order);
}

TEST_F(SmallTypesTest, HumanBoneRoundTripsThroughItsNativeRecord)
{
    HumanBone bone = {};
    bone.set_boneName(QUORAX_STR("Hips"));
    bone.set_humanName(QUORAX_STR("\u8170"));
    bone.m_Limit.m_Min = Vector3(-1.0f, -2.0f, -3.0f);
    bone.m_Limit.m_AxisLength = 0.25f;
    bone.m_Limit.m_UseDefaultValues = 1;

    Marshalling::HumanBoneNative native;
    Marshalling::HumanBoneToNative(bone, native);
    EXPECT_STREQ("Hips", native.boneName);
    EXPECT_STREQ("\xE8\x85\xB0", native.humanName);
    EXPECT_EQ(0, memcmp(&native.limit, &bone.m_Limit, sizeof(HumanLimit)));

    HumanBone back = {};
    Marshalling::HumanBoneFromNative(native, back);
    EXPECT_EQ("Hips", Utf8(back.get_boneName()));
    EXPECT_TRUE(back.get_humanName() == bone.get_humanName());
    EXPECT_EQ(0, memcmp(&back.m_Limit, &bone.m_Limit, sizeof(HumanLimit)));

    Marshalling::HumanBoneCleanup(native);
    EXPECT_EQ(nullptr, native.boneName);
    EXPECT_EQ(nullptr, native.humanName);

    // Null names cross as null.
    HumanBone empty = {};
    Marshalling::HumanBoneToNative(empty, native);
    EXPECT_EQ(nullptr, native.boneName);
    Marshalling::HumanBoneFromNative(native, back);
    EXPECT_EQ(nullptr, back.get_boneName().Get());
    Marshalling::HumanBoneCleanup(native);
}

TEST_F(SmallTypesTest, PointerOnlyClassesCrossAsTheirPointer)
{
    Ref<GameObject> go = Engine().CreateGameObject("Table");
    EXPECT_EQ(go->GetNativePtr(), Marshalling::PointerToNative(go));
    EXPECT_EQ(nullptr, Marshalling::PointerToNative(nullptr));
    Ref<GameObject> other = Ref<GameObject>::FromObject(QuoraxObjectNew(ClassOf<GameObject>()));
    Marshalling::PointerFromNative(go->GetNativePtr(), other);
    EXPECT_EQ(go->GetInstanceID(), other->GetInstanceID());
    Marshalling::PointerFromNative(nullptr, other);
    EXPECT_TRUE(other == nullptr);
}

TEST_F(SmallTypesTest, ClassesWithReferenceFieldsRefuseMarshalling)
{
    using System::Runtime::InteropServices::MarshalDirectiveException;
    EXPECT_EQ("Cannot marshal field 'm_SourceStyle' of type 'GUIStyleState': Reference type field marshaling is not supported.",
              RaisedMessage<MarshalDirectiveException>([] {
                  Marshalling::ThrowCannotMarshalField("m_SourceStyle", "GUIStyleState", Marshalling::FieldKind::Reference);
              }));
    EXPECT_EQ("Cannot marshal field 'm_Contacts' of type 'Collision2D'.", RaisedMessage<MarshalDirectiveException>([] {
                  Marshalling::ThrowCannotMarshalField("m_Contacts", "Collision2D", Marshalling::FieldKind::Array);
              }));
}

TEST_F(SmallTypesTest, StringHelperIsTheCompositeFormatting)
{
    Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(2);
    args->at(0) = Box(3);
    args->at(1) = QUORAX_STR("seats");
    EXPECT_EQ("3 seats, {x}", Utf8(StringHelper::Format(QUORAX_STR("{0} {1}, {{x}}"), args)));
    Raised<System::FormatException>([&] { StringHelper::Format(QUORAX_STR("{2}"), args); });
}

TEST_F(SmallTypesTest, DelegateHelpersCreatesAndInspects)
{
    Ref<Counter> counter = New<Counter>();
    Ref<System::Reflection::MethodInfo> add = TypeOf<Counter>()->GetMethod(QUORAX_STR("Add"));
    ASSERT_TRUE(add.Get() != nullptr);
    Ref<System::Delegate> d = DelegateHelpers::CreateBound(add, TypeOf<System::Action<>>(), counter);
    Cast<System::Action<>>(d)->Invoke();
    EXPECT_EQ(1, counter->count);
    EXPECT_EQ(add->Method(), DelegateHelpers::MethodOf(d)->Method());
    Raised<System::NullReferenceException>([] { DelegateHelpers::MethodOf(nullptr); });
    Raised<System::ArgumentException>([&] {
        DelegateHelpers::CreateBound(add, TypeOf<System::Action<int32_t>>(), counter);
    });
}

TEST_F(SmallTypesTest, EngineQueries)
{
    Engine().screenWidth = 1136;
    Engine().screenHeight = 640;
    Engine().deltaTime = 0.025f;
    Engine().realtimeSinceStartup = 12.5f;
    Engine().time = 7.25f;
    Engine().unscaledTime = 9.5f;
    Engine().unscaledDeltaTime = 0.05f;
    EXPECT_EQ(1136, Screen::get_width());
    EXPECT_EQ(640, Screen::get_height());
    EXPECT_EQ(0.025f, Time::get_deltaTime());
    EXPECT_EQ(12.5f, Time::get_realtimeSinceStartup());
    EXPECT_EQ(7.25f, Time::get_time());
    EXPECT_EQ(9.5f, Time::get_unscaledTime());
    EXPECT_EQ(0.05f, Time::get_unscaledDeltaTime());
    Time::set_timeScale(0.5f);
    EXPECT_EQ(0.5f, Engine().timeScale);
    const int32_t id = Shader::PropertyToID(QUORAX_STR("_Tint"));
    EXPECT_EQ(id, Shader::PropertyToID(QUORAX_STR("_Tint")));
    EXPECT_NE(id, Shader::PropertyToID(QUORAX_STR("_Other")));
    EXPECT_EQ(-1, Shader::PropertyToID(nullptr));
}

TEST_F(SmallTypesTest, MorvaExceptionCarriesItsHResult)
{
    Ref<MorvaException> e = New<MorvaException>(QUORAX_STR("Transform child out of bounds"));
    EXPECT_EQ(MorvaException::kHResult, e->get_HResult());
    EXPECT_EQ((int32_t)0x80004003u, New<MorvaException>()->get_HResult());
    EXPECT_EQ("Transform child out of bounds", Utf8(e->get_Message()));
}

}  // namespace small_types_tests
