// The attribute questions the engine asks the managed helper, the hooks that carry them to
// the object rules, and the class-library type tests of the field serialization.
#include <gtest/gtest.h>

#include <string>

#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

using namespace scripting_test;
using namespace quorax;

namespace AttributeTest
{
    enum class Wide : int64_t
    {
        Near = 1,
        Far = 1ll << 40,
    };
    QUORAX_ENUM(Wide, "AttributeTest", "Wide")

    class WideHolder : public System::Object
    {
        QUORAX_CLASS(WideHolder, "AttributeTest", "WideHolder", System::Object)
    public:
        Wide m_Reach;
    };

    // Named like the class library's list, in another image.
    template<class T>
    class OwnList : public System::Object
    {
        QUORAX_GENERIC_CLASS(OwnList, "Game.dll", "System.Collections.Generic", "List`1", System::Object)
    public:
        Ref<Array<T>> _items;
        Ref<Array<T>> _more;
    };
    template<class T>
    QUORAX_DESCRIBE(OwnList<T>)
    {
        QUORAX_FIELD(_items);
        QUORAX_FIELD(_more);
    }
}

QUORAX_REGISTER(AttributeTest::WideHolder, "Game.dll") { QUORAX_FIELD(m_Reach); }

namespace
{
    using ScriptingTestEngine::g_AttributeAnswers;

    class ManagedAttributes : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Manager.Start();
            TestEngine::ResetCallCounts();
            ASSERT_NE(GetManagedAttributeManager(), nullptr) << "the scripting manager makes it";
        }
        void TearDown() override
        {
            g_AttributeAnswers = ScriptingTestEngine::AttributeAnswers();
            ScriptingTestEngine::g_DefaultExecutionOrderAnswer = 0;
        }
        const ManagedAttributeManager& Attributes() { return *GetManagedAttributeManager(); }

        ManagedManagerScope m_Manager;
    };
}

TEST_F(ManagedAttributes, AClassWithoutAttributesAnswersNullTheHelpersArrayAndZero)
{
    ScriptingClassPtr script = ManagedClassOf<Game::Script>();
    EXPECT_EQ(Attributes().GetParentTypeDisallowingMultipleInclusion(script), nullptr);
    ScriptingArrayPtr required = Attributes().GetRequiredComponents(script);
    ASSERT_NE(required, nullptr) << "the helper's empty array comes back as it is";
    EXPECT_EQ(ScriptingArrayLength(required), 0);
    EXPECT_EQ(Attributes().GetDefaultExecutionOrderFor(script), 0);
    EXPECT_EQ(TestEngine::CallCount("AttributeHelperEngine.GetRequiredComponents"), 1);
}

TEST_F(ManagedAttributes, TheHelpersAnswersComeBackAsClasses)
{
    g_AttributeAnswers.asked = quorax::TypeOf<Game::Script>();
    g_AttributeAnswers.disallowingParent = quorax::TypeOf<TestEngine::ManagedBehaviour>();
    g_AttributeAnswers.requiredComponents = Array<Ref<System::Type>>::New(2);
    g_AttributeAnswers.requiredComponents->at(0) = quorax::TypeOf<TestEngine::Transform>();
    ScriptingTestEngine::g_DefaultExecutionOrderAnswer = -25;

    ScriptingClassPtr script = ManagedClassOf<Game::Script>();
    EXPECT_EQ(Attributes().GetParentTypeDisallowingMultipleInclusion(script), ManagedClassOf<TestEngine::ManagedBehaviour>());
    EXPECT_EQ(Attributes().GetRequiredComponents(script), reinterpret_cast<ScriptingArrayPtr>(g_AttributeAnswers.requiredComponents.GetObject()));
    EXPECT_EQ(Attributes().GetDefaultExecutionOrderFor(script), -25);
    // Another class: the helper was asked about it, not about the first.
    EXPECT_EQ(Attributes().GetParentTypeDisallowingMultipleInclusion(ManagedClassOf<Game::Transform>()), nullptr);

    // Through the hooks the object rules use: a null element stays null.
    const ScriptingHooks& hooks = GetScriptingHooks();
    EXPECT_EQ(hooks.GetParentTypeDisallowingMultipleInclusion(script), ManagedClassOf<TestEngine::ManagedBehaviour>());
    dynamic_array<ScriptingClassPtr> out(kMemTempAlloc);
    hooks.GetRequiredComponents(script, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], ManagedClassOf<TestEngine::Transform>());
    EXPECT_EQ(out[1], nullptr);
}

TEST_F(ManagedAttributes, AThrowingHelperIsLoggedAndGivesNothing)
{
    g_AttributeAnswers.throws = true;
    ScriptingTestEngine::g_DefaultExecutionOrderAnswer = 9;
    ScriptingClassPtr script = ManagedClassOf<Game::Script>();
    LogCapture log;
    EXPECT_EQ(Attributes().GetParentTypeDisallowingMultipleInclusion(script), nullptr);
    EXPECT_EQ(Attributes().GetRequiredComponents(script), nullptr);
    EXPECT_EQ(Attributes().GetDefaultExecutionOrderFor(script), 0);
    EXPECT_EQ(log.Count("System.InvalidOperationException: attribute helper failed"), 3);
}

TEST_F(ManagedAttributes, WithoutTheManagerTheHooksAskNothing)
{
    g_AttributeAnswers.asked = quorax::TypeOf<Game::Script>();
    g_AttributeAnswers.disallowingParent = quorax::TypeOf<TestEngine::ManagedBehaviour>();
    ManagedAttributeManager::Destroy();
    EXPECT_EQ(GetManagedAttributeManager(), nullptr);
    const ScriptingHooks& hooks = GetScriptingHooks();
    EXPECT_EQ(hooks.GetParentTypeDisallowingMultipleInclusion(ManagedClassOf<Game::Script>()), nullptr);
    dynamic_array<ScriptingClassPtr> out(kMemTempAlloc);
    hooks.GetRequiredComponents(ManagedClassOf<Game::Script>(), out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(TestEngine::CallCount("AttributeHelperEngine.GetParentTypeDisallowingMultipleInclusion"), 0);
    ManagedAttributeManager::Create();
    EXPECT_EQ(hooks.GetParentTypeDisallowingMultipleInclusion(ManagedClassOf<Game::Script>()), ManagedClassOf<TestEngine::ManagedBehaviour>());
}

// [SECTION] Type tests
struct CollectionCase
{
    const char* what;
    ScriptingClassPtr (*klass)();
    bool list;
    bool dictionary;
};

class CollectionTypeTests : public ::testing::TestWithParam<CollectionCase> {};

TEST_P(CollectionTypeTests, OnlyTheClassLibrarysCollectionsCount)
{
    EXPECT_EQ(IsCorlibList(GetParam().klass()), GetParam().list);
    EXPECT_EQ(IsCorlibDictionary(GetParam().klass()), GetParam().dictionary);
    EXPECT_EQ(ListElementClass(GetParam().klass()) != nullptr, GetParam().list);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, CollectionTypeTests,
    ::testing::Values(
        CollectionCase{ "IntList", [] { return ManagedClassOf<System::Collections::Generic::List<int32_t>>(); }, true, false },
        CollectionCase{ "StringList", [] { return ManagedClassOf<System::Collections::Generic::List<Ref<System::String>>>(); }, true, false },
        CollectionCase{ "Dictionary",
                        [] { return ManagedClassOf<System::Collections::Generic::Dictionary<Ref<System::String>, int32_t>>(); }, false, true },
        CollectionCase{ "ListOutsideTheClassLibrary", [] { return ManagedClassOf<AttributeTest::OwnList<int32_t>>(); }, false, false },
        CollectionCase{ "PlainClass", [] { return ManagedClassOf<Game::Echo>(); }, false, false },
        CollectionCase{ "NoClass", []() -> ScriptingClassPtr { return nullptr; }, false, false }),
    [](const ::testing::TestParamInfo<CollectionCase>& info) { return std::string(info.param.what); });

TEST(ListElementClass, IsTheItemArrayWhoseTypeNamesTheElement)
{
    ScriptingFieldPtr items = ListElementClass(ManagedClassOf<System::Collections::Generic::List<float>>());
    ASSERT_NE(items, nullptr);
    EXPECT_STREQ(ScriptingFieldGetName(items), "_items");
    EXPECT_EQ(ScriptingFieldGetOffset(items), 16);
    EXPECT_EQ(ScriptingTypeGetClassOrElementClass(ScriptingFieldGetType(items)), ManagedClassOf<float>());
}

TEST(UnsupportedEnumTypeMessage, NamesTheUnderlyingTypeTheFieldAndItsClass)
{
    ScriptingFieldPtr reach = ScriptingClassGetField(ManagedClassOf<AttributeTest::WideHolder>(), "m_Reach");
    ASSERT_NE(reach, nullptr);
    EXPECT_EQ(UnsupportedEnumTypeMessage(reach), core::string("Unsupported enum type 'System.Int64' used for field 'm_Reach' in class 'WideHolder'"));
}
