// The animation unit's runtime support: the motion messages, the deferred type-tree cache,
// the legacy state order, controller parameters and their managed form, and the avatar
// memory copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Data/AnimationRuntimeSupport.h"
#include "Runtime/Animation/Data/AnimatorController.h"
#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace animation_runtime_support_tests
{

TEST(AnimationRuntimeSupport, TheMotionMessagesCarryNoOptionsAndNoParameter)
{
    // Looping over pointers compares the engine's own message objects rather than copies. The name
    // is streamed into both expectations so that a failure tells which of the two messages broke.
    for (const EngineMessage* message : {&EngineMessages::OnDidModifyMotion, &EngineMessages::OnDidDeleteMotion})
    {
        EXPECT_EQ(kMessageNone, message->options) << message->name;
        EXPECT_FALSE(message->HasParameter()) << message->name;
    }
    EXPECT_STREQ("OnDidModifyMotion", EngineMessages::OnDidModifyMotion.name);
    EXPECT_STREQ("OnDidDeleteMotion", EngineMessages::OnDidDeleteMotion.name);
}

TEST(AnimationRuntimeSupport, TheTypeTreeCacheIsRegisteredWithTheEngineStepsAndCreatedOnce)
{
    RegisteredStaticData& holder = GetAnimationTypeTreeCacheHolder();
    EXPECT_EQ((int32_t)kMemAnimation, holder.label);
    EXPECT_EQ(16u, holder.alignment);
    EXPECT_STREQ("", holder.name);
    // The test engine has run the initialise step: the map exists and a second creation keeps it.
    AnimationTypeTreeCache* cache = GetAnimationTypeTreeCache();
    // A fatal check, because the lines below do arithmetic on this pointer and then dereference
    // it.
    ASSERT_NE(nullptr, cache);
    EXPECT_EQ(0u, (uintptr_t)cache % 16);
    // One entry is put in so that the size check can expect exactly 1. That holds if the map had
    // no entry for another type before this test.
    cache->emplace(::TypeOf<AnimatorController>(), TypeTree(kMemAnimation));
    EXPECT_EQ(cache, holder.Get());
    EXPECT_EQ(1u, cache->size());
    // The map belongs to the engine and outlives this test, so the entry is taken out again.
    cache->clear();
}

// The higher layer goes first, and within one layer the greater name. So {2,"b"}, {0,"x"}, {2,"a"}
// comes out as b, a, x: layer 2 beats layer 0 although "x" is the greatest name.
TEST(AnimationRuntimeSupport, LegacyStatesRunFromTheHighestLayerDownInDescendingNameOrder)
{
    struct State
    {
        int32_t layer;
        std::string name;
    };
    // Each pair holds the states as given and the names in sorted order. "run2" precedes "run"
    // because a longer string is greater than its own prefix. In the last case the lead byte 0xC3
    // counts as 195 and beats 'e' (101); read as a signed char it would be -61 and land behind it.
    const std::vector<std::pair<std::vector<State>, std::vector<std::string>>> cases = {
        {{{2, "b"}, {0, "x"}, {2, "a"}}, {"b", "a", "x"}},
        {{{1, "run"}, {1, "run2"}}, {"run2", "run"}},
        {{{-1, "z"}, {0, "a"}, {1, "\xC3\xA9"}, {1, "e"}}, {"\xC3\xA9", "e", "a", "z"}},  // bytes unsigned
    };
    for (const auto& c : cases)
    {
        // The cases are const and std::sort works in place, so it gets a copy.
        std::vector<State> states = c.first;
        // std::sort needs a strict weak ordering, so the function under test has to return false
        // for two states with equal layer and name.
        std::sort(states.begin(), states.end(), [](const State& a, const State& b) {
            return LegacyAnimationStateComesBefore(a.layer, a.name.c_str(), b.layer, b.name.c_str());
        });
        std::vector<std::string> names;
        for (const State& state : states)
            names.push_back(state.name);
        EXPECT_EQ(c.second, names);
    }
}

namespace
{
    // Receives one converted parameter. The start values differ from what the conversion should
    // write in nearly every row, so a field left untouched shows up. The exception is defaultBool,
    // which starts true and so proves nothing in the row that expects true.
    struct ManagedParameter
    {
        ScriptingStringPtr name = nullptr;
        int32_t type = -1;
        float defaultFloat = -1.0f;
        int32_t defaultInt = -1;
        bool defaultBool = true;

        void From(const ControllerParameter& parameter)
        {
            // The conversion writes through these five addresses. Their order has to match the
            // members of the structure they initialise.
            ControllerParameterToManaged(parameter, {&name, &type, &defaultFloat, &defaultInt, &defaultBool});
        }
    };
}

TEST(AnimationRuntimeSupport, ParametersTakeTheirDefaultsByTypeIntoManagedCode)
{
    AnimatorController* controller = CreateTestObject<AnimatorController>();
    // The constants below are allocated from the controller's own blob allocator, so the test
    // frees none of them itself and destroys just the controller at the end.
    kinetra::memory::ChainedAllocator& blob = controller->GetBlobAllocator();
    kinetra::ControllerConstant* constant = kinetra::NewConstant<kinetra::ControllerConstant>(blob);
    kinetra::ValueArrayConstant* values = kinetra::CreateValueArrayConstant(kinetra::kValueTypeFloat, 4, blob);
    // One parameter for each type that has a default array, and a fourth of type 2, for which no
    // default is stored.
    const uint32_t types[] = {kControllerParameterFloat, kControllerParameterInt, kControllerParameterBool, 2};
    for (uint32_t i = 0; i < 4; ++i)
    {
        values->m_ValueArray[i].m_ID = 10 + i;
        values->m_ValueArray[i].m_Type = types[i];
        // The index counts within the array of the parameter's own type, not across parameters.
        // Index 0 therefore means 0.5 for the float, 7 for the int and 1 for the bool.
        values->m_ValueArray[i].m_Index = 0;
    }
    constant->m_Values.Set(values);
    kinetra::ValueArray* defaults = kinetra::NewConstant<kinetra::ValueArray>(blob);
    defaults->m_FloatValues.Set(kinetra::NewConstantArray<float>(blob, 1));
    // The count is kept apart from the array and has to match the length allocated above; the int
    // and bool arrays follow the same pattern.
    defaults->m_FloatCount = 1;
    defaults->m_FloatValues[0] = 0.5f;
    defaults->m_IntValues.Set(kinetra::NewConstantArray<int32_t>(blob, 1));
    defaults->m_IntCount = 1;
    defaults->m_IntValues[0] = 7;
    defaults->m_BoolValues.Set(kinetra::NewConstantArray<uint8_t>(blob, 1));
    defaults->m_BoolCount = 1;
    defaults->m_BoolValues[0] = 1;
    constant->m_DefaultValues.Set(defaults);
    controller->SetControllerConstant(constant, 0);
    // Just ID 10 gets a name. IDs 11 to 13 have no entry here, and their parameters are expected
    // to come back with an empty name.
    controller->GetStringTable()[10] = core::string("Speed");

    struct Expected
    {
        const char* name;
        int32_t type;
        float defaultFloat;
        int32_t defaultInt;
        bool defaultBool;
    };
    // A default appears in the field of its own type and the other two fields are zero or false.
    // The last row, type 2, has zeros throughout.
    const Expected expected[] = {{"Speed", 1, 0.5f, 0, false}, {"", 3, 0.0f, 7, false}, {"", 4, 0.0f, 0, true}, {"", 2, 0.0f, 0, false}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        ControllerParameter parameter;
        ASSERT_TRUE(GetControllerParameter(*controller, i, parameter));
        ManagedParameter managed;
        managed.From(parameter);
        // An unnamed parameter still has to yield a real, empty managed string, not a null one.
        ASSERT_NE(nullptr, managed.name);
        EXPECT_EQ(std::string(expected[i].name), ScriptingStringToCore(managed.name).c_str());
        EXPECT_EQ(expected[i].type, managed.type);
        EXPECT_EQ(expected[i].defaultFloat, managed.defaultFloat);
        EXPECT_EQ(expected[i].defaultInt, managed.defaultInt);
        EXPECT_EQ(expected[i].defaultBool, managed.defaultBool);
    }
    ControllerParameter missing;
    // The valid indices are 0 to 3, so 4 is the first one past the end. The call reports failure,
    // and the parameter then reads as a float with an empty name.
    EXPECT_FALSE(GetControllerParameter(*controller, 4, missing));
    EXPECT_EQ(kControllerParameterFloat, missing.m_Type);
    EXPECT_TRUE(missing.m_Name.empty());
    DestroyObjectImmediate(controller);
}
}
