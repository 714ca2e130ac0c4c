// Preferences, quality settings, random numbers, remote settings and the small helper types:
// field attributes, integer ranges, the GUI's object stack, tracked references and the
// delegate helpers.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <string>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Core/DelegateHelpers.h"
#include "Managed/Api/Core/FieldAttributes.h"
#include "Managed/Api/Core/IntRange.h"
#include "Managed/Api/Core/TrackedReference.h"
#include "Managed/Api/GUI/GuiObjectStack.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/Api/Settings/PlayerPrefs.h"
#include "Managed/Api/Settings/QualitySettings.h"
#include "Managed/Api/Settings/RemoteSettings.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/InternalCallTable.h"
#include "Platform/ClassLibrary/Action.h"

namespace settings_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::Recorder;
using fake_engine::SettingsFakes;

namespace
{
    class SettingsTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            ApiTest::SetUp();
            SettingsFakes::Get().Install();
        }
        void TearDown() override
        {
            SettingsFakes::Get().Reset();
            ApiTest::TearDown();
        }
    };

    std::string LastArgs(const char* call)
    {
        std::optional<fake_engine::RecordedCall> last = Recorder().Last(call);
        return last ? last->args : "<not called>";
    }

    // Handlers of the remote-settings event, in the order they ran.
    class UpdateLog final : public System::Object
    {
        QUORAX_CLASS(UpdateLog, "", "UpdateLog", System::Object)

    public:
        void First() { order = order * 10 + 1; }
        void Second() { order = order * 10 + 2; }
        void Fail() { Throw(New<System::InvalidOperationException>(QUORAX_STR("handler failed"))); }
        static int32_t Twice(int32_t value) { return value * 2; }
        int32_t order;
    };

    // Fields that carry the attributes, as declarations attach them.
    class Tuned final : public System::Object
    {
        QUORAX_CLASS(Tuned, "", "Tuned", System::Object)

    public:
        float volume;
        Ref<System::String> title;
    };

    Ref<TrackedReference> Tracked(uintptr_t pointer)
    {
        Ref<TrackedReference> r = New<TrackedReference>();
        *reinterpret_cast<uintptr_t*>(reinterpret_cast<char*>(r.Get()) + 16) = pointer;  // as the engine writes it
        return r;
    }
}

QUORAX_REGISTER(UpdateLog, "Assembly-CSharp.dll")
{
    QUORAX_METHOD(First);
    QUORAX_METHOD(Twice);
}

QUORAX_REGISTER(Tuned, "Assembly-CSharp.dll")
{
    QUORAX_FIELD(volume, QUORAX_ATTRIBUTE(MorvaEngine::ValueRangeAttribute, 0.25f, 4.0f));
    QUORAX_FIELD(title, QUORAX_ATTRIBUTE(MorvaEngine::FieldHintAttribute, "shown above the table"));
}

// [SECTION] Preferences
TEST_F(SettingsTest, UnwrittenKeysGiveTheDefaults)
{
    EXPECT_EQ(0, PlayerPrefs::GetInt(Str("seat")));
    EXPECT_EQ(0.0f, PlayerPrefs::GetFloat(Str("seat")));
    EXPECT_EQ("", Utf8(PlayerPrefs::GetString(Str("seat"))));
    EXPECT_EQ(9, PlayerPrefs::GetInt(Str("seat"), 9));
    EXPECT_EQ("north", Utf8(PlayerPrefs::GetString(Str("seat"), Str("north"))));
    EXPECT_FALSE(PlayerPrefs::HasKey(Str("seat")));
    // The short forms hand their defaults to the engine.
    PlayerPrefs::GetFloat(Str("seat"));
    EXPECT_EQ("\"seat\", 0", LastArgs("MorvaEngine.PlayerPrefs::GetFloat(System.String,System.Single)"));
    PlayerPrefs::GetString(Str("seat"));
    EXPECT_EQ("\"seat\", \"\"", LastArgs("MorvaEngine.PlayerPrefs::GetString(System.String,System.String)"));
}

TEST_F(SettingsTest, WrittenValuesReadBackOnlyAsTheirKind)
{
    PlayerPrefs::SetFloat(Str("volume"), 0.5f);
    PlayerPrefs::SetInt(Str("coins"), -40);
    PlayerPrefs::SetString(Str("name"), Str("Mei"));
    EXPECT_EQ(0.5f, PlayerPrefs::GetFloat(Str("volume")));
    EXPECT_EQ(7, PlayerPrefs::GetInt(Str("volume"), 7));  // a float read as int is absent
    EXPECT_EQ(-40, PlayerPrefs::GetInt(Str("coins"), 7));
    EXPECT_EQ(1.5f, PlayerPrefs::GetFloat(Str("coins"), 1.5f));
    EXPECT_EQ("Mei", Utf8(PlayerPrefs::GetString(Str("name"))));
    EXPECT_EQ(3, PlayerPrefs::GetInt(Str("name"), 3));
    EXPECT_TRUE(PlayerPrefs::HasKey(Str("volume")));
}

TEST_F(SettingsTest, AnAtSignAndAnUnderscoreNameOneValue)
{
    PlayerPrefs::SetInt(Str("room@12"), 5);
    EXPECT_EQ(5, PlayerPrefs::GetInt(Str("room_12")));
    PlayerPrefs::SetInt(Str("room_12"), 6);
    EXPECT_EQ(6, PlayerPrefs::GetInt(Str("room@12")));
    EXPECT_EQ("\"room@12\", 0", LastArgs("MorvaEngine.PlayerPrefs::GetInt(System.String,System.Int32)"));  // the key as given
}

TEST_F(SettingsTest, ARefusedWriteRaisesAndStoresNothing)
{
    void (*const writes[])() = {
        [] { PlayerPrefs::SetInt(Str("k"), 1); },
        [] { PlayerPrefs::SetFloat(Str("k"), 1.0f); },
        [] { PlayerPrefs::SetString(Str("k"), Str("v")); },
    };
    SettingsFakes::Get().refuseWrites = true;
    for (auto write : writes)
    {
        Ref<PreferenceWriteException> e = Raised<PreferenceWriteException>(write);
        ASSERT_TRUE(e.Get() != nullptr);
        EXPECT_EQ(Utf8(ApiTexts::PreferenceWriteRefused()), Utf8(e->get_Message()));
    }
    SettingsFakes::Get().refuseWrites = false;
    EXPECT_FALSE(PlayerPrefs::HasKey(Str("k")));
}

// [SECTION] Quality settings and random numbers
TEST_F(SettingsTest, ColourSpaceAndRangesComeFromTheEngineUnchanged)
{
    Recorder().SetResult("MorvaEngine.QualitySettings::get_activeColorSpace()", (int32_t)1);
    EXPECT_EQ(1, QualitySettings::get_activeColorSpace());

    Recorder().SetResult("MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)", (int32_t)4);
    EXPECT_EQ(4, Random::Range(10, 0));
    EXPECT_EQ("10, 0", LastArgs("MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)"));
    Random::Range(5, 5);
    EXPECT_EQ("5, 5", LastArgs("MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)"));

    Recorder().SetResult("MorvaEngine.Random::Range(System.Single,System.Single)", 1.0f);
    EXPECT_EQ(1.0f, Random::Range(1.0f, 0.0f));
    EXPECT_EQ("1, 0", LastArgs("MorvaEngine.Random::Range(System.Single,System.Single)"));
    EXPECT_TRUE(New<Random>().Get() != nullptr);  // the game makes empty ones
}

// [SECTION] Remote settings
TEST_F(SettingsTest, RemoteSettingsUpdateReachesEveryHandlerInOrder)
{
    using Handler = RemoteSettings::UpdateHandler;
    RemoteSettings::CallOnUpdate();  // no handler: nothing happens

    Ref<UpdateLog> log = New<UpdateLog>();
    Ref<Handler> first = Handler::Bind<&UpdateLog::First>(log);
    Ref<Handler> second = Handler::Bind<&UpdateLog::Second>(log);
    RemoteSettings::add_updated(first);
    RemoteSettings::add_updated(second);
    RemoteSettings::CallOnUpdate();
    EXPECT_EQ(12, log->order);

    RemoteSettings::remove_updated(first);
    log->order = 0;
    RemoteSettings::CallOnUpdate();
    EXPECT_EQ(2, log->order);

    // A throwing handler ends the call with its exception.
    Ref<Handler> failing = Handler::Bind<&UpdateLog::Fail>(log);
    RemoteSettings::add_updated(failing);
    RemoteSettings::add_updated(first);
    log->order = 0;
    Raised<System::InvalidOperationException>([] { RemoteSettings::CallOnUpdate(); });
    EXPECT_EQ(2, log->order);
    RemoteSettings::remove_updated(failing);
    RemoteSettings::remove_updated(first);
    RemoteSettings::remove_updated(second);
    log->order = 0;
    RemoteSettings::CallOnUpdate();
    EXPECT_EQ(0, log->order);
}

TEST_F(SettingsTest, TheEngineFindsCallOnUpdateByName)
{
    using System::Reflection::BindingFlags;
    Ref<System::Type> type = System::Type::GetType(
        QUORAX_STR("MorvaEngine.RemoteSettings, MorvaEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"));
    ASSERT_TRUE(type.Get() != nullptr);
    EXPECT_TRUE(type->GetMethod(QUORAX_STR("CallOnUpdate"), BindingFlags::Static | BindingFlags::NonPublic).Get() != nullptr);
}

// [SECTION] Small helper types
TEST_F(SettingsTest, FieldAttributesCarryTheirData)
{
    Ref<System::Reflection::FieldInfo> volume = FieldOf(TypeOf<Tuned>(), "volume");
    Ref<Array<Ref<System::Object>>> ranges = Ref<System::Reflection::MemberInfo>(volume)->GetCustomAttributes(TypeOf<FieldAttribute>(), false);
    ASSERT_EQ(1, ranges->get_Length());
    Ref<ValueRangeAttribute> range = As<ValueRangeAttribute>(ranges->at(0));
    ASSERT_TRUE(range.Get() != nullptr);
    EXPECT_EQ(0.25f, range->min);
    EXPECT_EQ(4.0f, range->max);

    Ref<System::Reflection::FieldInfo> title = FieldOf(TypeOf<Tuned>(), "title");
    Ref<Array<Ref<System::Object>>> hints = Ref<System::Reflection::MemberInfo>(title)->GetCustomAttributes(TypeOf<FieldAttribute>(), false);
    ASSERT_EQ(1, hints->get_Length());
    Ref<FieldHintAttribute> hint = As<FieldHintAttribute>(hints->at(0));
    ASSERT_TRUE(hint.Get() != nullptr);
    EXPECT_EQ("shown above the table", Utf8(hint->hint));

    EXPECT_EQ("main thread only", Utf8(New<TypeRuleAttribute>(Str("main thread only"))->ToString()));
}

// The markers without data: reflection finds them in the API's image and makes them through
// their one, parameterless constructor.
TEST_F(SettingsTest, MarkerAttributesAreMadeByReflectionWithoutArguments)
{
    for (const char* name : { "MorvaEngine.ReflectionOnlyAttribute", "MorvaEngine.SerializationSafeAttribute" })
    {
        SCOPED_TRACE(name);
        std::string qualified = std::string(name) + ", MorvaEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
        Ref<System::Type> type = System::Type::GetType(Str(qualified.c_str()));
        ASSERT_TRUE(type.Get() != nullptr);
        EXPECT_TRUE(type->IsSubclassOf(TypeOf<System::Attribute>()));
        EXPECT_FALSE(type->IsSubclassOf(TypeOf<FieldAttribute>()));
        Ref<System::Reflection::ConstructorInfo> constructor = type->GetConstructor(Array<Ref<System::Type>>::New(0));
        ASSERT_TRUE(constructor.Get() != nullptr);
        Ref<System::Object> made = constructor->Invoke(nullptr);
        ASSERT_TRUE(made.Get() != nullptr);
        EXPECT_TRUE(type->IsInstanceOfType(made));
        Ref<Array<Ref<System::Type>>> oneText = Array<Ref<System::Type>>::New(1);
        oneText->at(0) = TypeOf<System::String>();
        EXPECT_TRUE(type->GetConstructor(oneText).Get() == nullptr);
    }
}

TEST_F(SettingsTest, IntRangeEndsPastItsLength)
{
    EXPECT_EQ(7, IntRange(3, 4).get_end());
    EXPECT_EQ(3, IntRange(3, 0).get_end());
}

TEST_F(SettingsTest, GuiObjectStackIsLastInFirstOutAndGrows)
{
    Ref<GuiObjectStack> stack = New<GuiObjectStack>();
    Raised<System::InvalidOperationException>([&] { stack->Pop(); });
    Ref<Array<Ref<System::Object>>> items = Array<Ref<System::Object>>::New(40);
    for (int32_t i = 0; i < 40; ++i)  // past the first 16 entries' room
    {
        items->at(i) = Box(i);
        stack->Push(items->at(i));
    }
    EXPECT_EQ(40, stack->get_Count());
    EXPECT_TRUE(ReferenceEquals(items->at(39), stack->Peek()));
    for (int32_t i = 39; i >= 0; --i)
        EXPECT_TRUE(ReferenceEquals(items->at(i), stack->Pop())) << i;
    EXPECT_EQ(0, stack->get_Count());
    stack->Push(items->at(0));
    stack->Clear();
    Raised<System::InvalidOperationException>([&] { stack->Peek(); });
}

TEST_F(SettingsTest, TrackedReferencesCompareByPointer)
{
    struct Case
    {
        bool xNull, yNull;
        uintptr_t x, y;
        bool equal;
    };
    const Case cases[] = {
        { true, true, 0, 0, true },         // both null
        { false, true, 0, 0, true },        // a zero pointer equals null
        { true, false, 0, 0, true },
        { false, true, 0x10, 0, false },    // a live pointer does not
        { true, false, 0, 0x10, false },
        { false, false, 0x10, 0x10, true }, // two handles of one record
        { false, false, 0x10, 0x20, false },
    };
    for (const Case& c : cases)
    {
        Ref<TrackedReference> x = c.xNull ? Ref<TrackedReference>() : Tracked(c.x);
        Ref<TrackedReference> y = c.yNull ? Ref<TrackedReference>() : Tracked(c.y);
        EXPECT_EQ(c.equal, TrackedReference::op_Equality(x, y)) << c.x << " " << c.y;
        EXPECT_EQ(!c.equal, TrackedReference::op_Inequality(x, y));
        EXPECT_EQ(c.equal, x == y);  // the runtime's comparison follows the operator
    }
    Ref<TrackedReference> zero = Tracked(0);
    EXPECT_TRUE(zero->Equals(New<UpdateLog>()));  // another class counts as null
    EXPECT_FALSE(Tracked(0x10)->Equals(New<UpdateLog>()));
    EXPECT_TRUE(Tracked(0x10)->Equals(Tracked(0x10)));
    EXPECT_TRUE(zero->Equals(nullptr));
    EXPECT_EQ((int32_t)0x89ABCDEF, Tracked((uintptr_t)0x123456789ABCDEFull)->GetHashCode());
}

TEST_F(SettingsTest, DelegateHelpersMakeStaticDelegates)
{
    using System::Reflection::BindingFlags;
    Ref<System::Reflection::MethodInfo> twice = TypeOf<UpdateLog>()->GetMethod(QUORAX_STR("Twice"), BindingFlags::Static | BindingFlags::Public);
    ASSERT_TRUE(twice.Get() != nullptr);
    using Doubler = System::Func<int32_t, int32_t>;
    Ref<System::Delegate> d = DelegateHelpers::CreateStatic(TypeOf<Doubler>(), twice);
    EXPECT_EQ(42, Cast<Doubler>(d)->Invoke(21));
    EXPECT_EQ(twice->Method(), DelegateHelpers::MethodOf(d)->Method());
}

// [SECTION] Rows of the internal-call table
namespace
{
    const InternalCallRow kSettingsRows[] = {
        { "MorvaEngine.PlayerPrefs.SetInt(String,Int32)", [] { PlayerPrefs::SetInt(Str("k"), 1); } },
        { "MorvaEngine.PlayerPrefs.SetFloat(String,Single)", [] { PlayerPrefs::SetFloat(Str("k"), 1.0f); } },
        { "MorvaEngine.PlayerPrefs.SetString(String,String)", [] { PlayerPrefs::SetString(Str("k"), Str("v")); } },
        { "MorvaEngine.PlayerPrefs.GetInt(String,Int32)", [] { PlayerPrefs::GetInt(Str("k"), 1); } },
        { "MorvaEngine.PlayerPrefs.GetInt(String)", [] { PlayerPrefs::GetInt(Str("k")); } },
        { "MorvaEngine.PlayerPrefs.GetFloat(String,Single)", [] { PlayerPrefs::GetFloat(Str("k"), 1.0f); } },
        { "MorvaEngine.PlayerPrefs.GetFloat(String)", [] { PlayerPrefs::GetFloat(Str("k")); } },
        { "MorvaEngine.PlayerPrefs.GetString(String,String)", [] { PlayerPrefs::GetString(Str("k"), Str("d")); } },
        { "MorvaEngine.PlayerPrefs.GetString(String)", [] { PlayerPrefs::GetString(Str("k")); } },
        { "MorvaEngine.PlayerPrefs.HasKey(String)", [] { PlayerPrefs::HasKey(Str("k")); } },
        { "MorvaEngine.QualitySettings.activeColorSpace", [] { QualitySettings::get_activeColorSpace(); } },
        { "MorvaEngine.Random.Range(Single,Single)", [] { Random::Range(0.0f, 1.0f); } },
        { "MorvaEngine.Random.Range(Int32,Int32)", [] { Random::Range(0, 1); } },
    };
    InternalCallBlock s_SettingsBlock(kSettingsRows);
}

}  // namespace settings_tests
