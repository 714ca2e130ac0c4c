// The attribute questions the engine asks the managed API's helper (AttributeHelperEngine),
// the hooks that carry them to the object rules, and the class-library type tests of the
// field serialization.
#include <gtest/gtest.h>

#include <string>

#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace managed_attribute_manager_tests
{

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

namespace AttributeTest
{
    // One per game object, needing a transform beside it, early in the frame.
    class Single : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Single, "AttributeTest", "Single", MorvaEngine::ManagedBehaviour)
    };

    class SingleChild : public Single
    {
        QUORAX_CLASS(SingleChild, "AttributeTest", "SingleChild", Single)
    };

    // An attribute that cannot be made: every question about a class carrying it throws.
    class Broken final : public System::Attribute
    {
        QUORAX_CLASS(Broken, "AttributeTest", "Broken", System::Attribute)

    public:
        Broken() { Throw(New<System::InvalidOperationException>(QUORAX_STR("attribute helper failed"))); }
    };

    class Unreadable : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Unreadable, "AttributeTest", "Unreadable", MorvaEngine::ManagedBehaviour)
    };
}

QUORAX_REGISTER(AttributeTest::WideHolder, "Game.dll") { QUORAX_FIELD(m_Reach); }
QUORAX_REGISTER(AttributeTest::Single, "Game.dll")
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::SingleInstanceAttribute);
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RequiredComponentsAttribute, QUORAX_TYPEOF(MorvaEngine::Transform));
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::DefaultExecutionOrder, -25);
}
QUORAX_REGISTER_TYPE(AttributeTest::SingleChild, "Game.dll");
QUORAX_REGISTER(AttributeTest::Broken, "Game.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(AttributeTest::Unreadable, "Game.dll")
{
    QUORAX_CLASS_ATTRIBUTE(AttributeTest::Broken);
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::DefaultExecutionOrder, 9);
}

namespace
{
    class ManagedAttributes : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Manager.Start();
            ASSERT_NE(GetManagedAttributeManager(), nullptr) << "the scripting manager makes it";
        }
        const ManagedAttributeManager& Attributes() { return *GetManagedAttributeManager(); }

        ManagedManagerScope m_Manager;
    };
}

TEST_F(ManagedAttributes, AClassWithoutAttributesAnswersNullAndZero)
{
    ScriptingClassPtr script = ManagedClassOf<Game::Script>();
    EXPECT_EQ(Attributes().GetParentTypeDisallowingMultipleInclusion(script), nullptr);
    EXPECT_EQ(Attributes().GetRequiredComponents(script), nullptr);
    EXPECT_EQ(Attributes().GetDefaultExecutionOrderFor(script), 0);
    dynamic_array<ScriptingClassPtr> out(kMemTempAlloc);
    GetScriptingHooks().GetRequiredComponents(script, out);
    EXPECT_TRUE(out.empty());
}

TEST_F(ManagedAttributes, TheHelpersAnswersComeBackAsClasses)
{
    ScriptingClassPtr single = ManagedClassOf<AttributeTest::Single>();
    EXPECT_EQ(Attributes().GetParentTypeDisallowingMultipleInclusion(single), single);
    ScriptingArrayPtr required = Attributes().GetRequiredComponents(single);
    ASSERT_NE(required, nullptr);
    ASSERT_EQ(ScriptingArrayLength(required), 3) << "the attribute's three types as they stand";
    EXPECT_EQ(Attributes().GetDefaultExecutionOrderFor(single), -25);
    // A subclass: the class carrying the attribute, and the inherited order.
    ScriptingClassPtr child = ManagedClassOf<AttributeTest::SingleChild>();
    EXPECT_EQ(Attributes().GetParentTypeDisallowingMultipleInclusion(child), single);
    EXPECT_EQ(Attributes().GetDefaultExecutionOrderFor(child), -25);
    // Another class: the helper was asked about it, not about the first.
    EXPECT_EQ(Attributes().GetParentTypeDisallowingMultipleInclusion(ManagedClassOf<Game::Transform>()), nullptr);

    // Through the hooks the object rules use: the null elements stay null.
    const ScriptingHooks& hooks = GetScriptingHooks();
    EXPECT_EQ(hooks.GetParentTypeDisallowingMultipleInclusion(single), single);
    dynamic_array<ScriptingClassPtr> out(kMemTempAlloc);
    hooks.GetRequiredComponents(single, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], ManagedClassOf<MorvaEngine::Transform>());
    EXPECT_EQ(out[1], nullptr);
    EXPECT_EQ(out[2], nullptr);
}

TEST_F(ManagedAttributes, AThrowingHelperIsLoggedAndGivesNothing)
{
    ScriptingClassPtr unreadable = ManagedClassOf<AttributeTest::Unreadable>();
    LogCapture log;
    EXPECT_EQ(Attributes().GetParentTypeDisallowingMultipleInclusion(unreadable), nullptr);
    EXPECT_EQ(Attributes().GetRequiredComponents(unreadable), nullptr);
    EXPECT_EQ(Attributes().GetDefaultExecutionOrderFor(unreadable), 0);
    int failures = 0;
    for (const LogCapture::Entry& entry : log.entries)
        failures += entry.message.find("attribute helper failed") != std::string::npos;
    EXPECT_EQ(failures, 3) << "each question logged once";
}

TEST_F(ManagedAttributes, WithoutTheManagerTheHooksAskNothing)
{
    ScriptingClassPtr single = ManagedClassOf<AttributeTest::Single>();
    ManagedAttributeManager::Destroy();
    EXPECT_EQ(GetManagedAttributeManager(), nullptr);
    const ScriptingHooks& hooks = GetScriptingHooks();
    EXPECT_EQ(hooks.GetParentTypeDisallowingMultipleInclusion(single), nullptr);
    dynamic_array<ScriptingClassPtr> out(kMemTempAlloc);
    hooks.GetRequiredComponents(single, out);
    EXPECT_TRUE(out.empty());
    ManagedAttributeManager::Create();
    EXPECT_EQ(hooks.GetParentTypeDisallowingMultipleInclusion(single), single);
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

}  // namespace managed_attribute_manager_tests
