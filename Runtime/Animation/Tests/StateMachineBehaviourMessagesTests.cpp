// Behaviour messages of a controller: the (hash, layer) range lookup, which behaviours of a
// range are called and with what, the parameter lists the method rows accept, unknown message
// identifiers, and a sender that stops being initialised mid-dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/Api/Animation/StateMachineBehaviour.h"
#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Animation/Playables/StateMachineBehaviourMessages.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace state_machine_behaviour_messages_tests
{
namespace BehaviourTest
{
    using namespace quorax;
    using MorvaEngine::Animator;
    using MorvaEngine::AnimatorStateInfo;

    // One callback as it was heard: which managed object received it, and its arguments as text.
    // The pointer serves only for comparing identities and is not dereferenced.
    struct Call
    {
        const void* self;
        std::string text;
    };

    inline std::vector<Call>& Heard()
    {
        // Shared by all tests of the process, because the callbacks have no way to reach the
        // fixture. The fixture's SetUp empties it.
        static std::vector<Call> heard;
        return heard;
    }
    // Called from inside a callback (the stopping behaviour).
    inline bool& SenderReady()
    {
        // TestSender::IsInitialized reports this flag. Stopper clears it, so SetUp has to set it
        // again for the next test.
        static bool ready = true;
        return ready;
    }

    // Converts to the QuoraxObject base before the type is dropped, so that each behaviour class
    // records the address of the same base part.
    inline const void* Self(const QuoraxObject* object) { return object; }

    // Declares the three-parameter state callback and the machine enter callback, but no machine
    // exit, which the last test relies on.
    class Enter : public MorvaEngine::StateMachineBehaviour
    {
        QUORAX_CLASS(Enter, "BehaviourTest", "Enter", MorvaEngine::StateMachineBehaviour)
    public:
        void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo info, int32_t layer) override
        {
            // The path hash is printed as a signed number: 0x9000abcd appears as -1879004211.
            // Expected texts must cast the hash to int32_t in the same way.
            Heard().push_back({ Self(this), Format("enter %d %d animator=%d", info.m_FullPath, layer, animator != nullptr).c_str() });
        }
        void OnStateMachineEnter(Ref<Animator>, int32_t hash) override
        {
            Heard().push_back({ Self(this), Format("machine enter %d", hash).c_str() });
        }
    };

    // Declares the form with a fourth parameter. The text begins with "enter4" so that it can't be
    // mistaken for the shorter form, and tells whether a playable arrived.
    class EnterWithPlayable : public MorvaEngine::StateMachineBehaviour
    {
        QUORAX_CLASS(EnterWithPlayable, "BehaviourTest", "EnterWithPlayable", MorvaEngine::StateMachineBehaviour)
    public:
        void OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t layer, Playable playable) override
        {
            Heard().push_back({ Self(this), Format("enter4 %d playable=%d", layer, playable != nullptr).c_str() });
        }
    };

    // Declares OnStateEnter with two parameters: no such callback.
    class TwoParameters : public MorvaEngine::StateMachineBehaviour
    {
        QUORAX_CLASS(TwoParameters, "BehaviourTest", "TwoParameters", MorvaEngine::StateMachineBehaviour)
    public:
        void OnStateEnter(Ref<Animator>, int32_t) { Heard().push_back({ Self(this), "two" }); }
    };

    // Makes the sender uninitialised from inside a callback. The call is recorded first, so the
    // test can see that this behaviour was still reached.
    class Stopper : public MorvaEngine::StateMachineBehaviour
    {
        QUORAX_CLASS(Stopper, "BehaviourTest", "Stopper", MorvaEngine::StateMachineBehaviour)
    public:
        void OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t) override
        {
            Heard().push_back({ Self(this), "stop" });
            SenderReady() = false;
        }
    };

    // Records itself before it throws, which lets a test tell a method that ran and failed from
    // one that was not called.
    class Throws : public MorvaEngine::StateMachineBehaviour
    {
        QUORAX_CLASS(Throws, "BehaviourTest", "Throws", MorvaEngine::StateMachineBehaviour)
    public:
        void OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t) override
        {
            Heard().push_back({ Self(this), "throws" });
            Throw(New<System::InvalidOperationException>(QUORAX_STR("behaviour failed")));
        }
    };
}
}  // namespace state_machine_behaviour_messages_tests

// The registrations stand at global scope with full names, and each overload is listed with its
// exact parameter list. A callback whose signature changes in a class above has to change here
// too.
QUORAX_REGISTER(state_machine_behaviour_messages_tests::BehaviourTest::Enter, "Game.dll")
{
    QUORAX_OVERLOAD(OnStateEnter, void(Ref<MorvaEngine::Animator>, MorvaEngine::AnimatorStateInfo, int32_t));
    QUORAX_OVERLOAD(OnStateMachineEnter, void(Ref<MorvaEngine::Animator>, int32_t));
}
QUORAX_REGISTER(state_machine_behaviour_messages_tests::BehaviourTest::EnterWithPlayable, "Game.dll")
{
    QUORAX_OVERLOAD(OnStateEnter, void(Ref<MorvaEngine::Animator>, MorvaEngine::AnimatorStateInfo, int32_t,
                                       MorvaEngine::StateMachineBehaviour::Playable));
}
QUORAX_REGISTER(state_machine_behaviour_messages_tests::BehaviourTest::TwoParameters, "Game.dll")
{
    // Registered under the callback's name but with two parameters, so a lookup that went by name
    // alone would take it for a match.
    QUORAX_OVERLOAD(OnStateEnter, void(Ref<MorvaEngine::Animator>, int32_t));
}
QUORAX_REGISTER(state_machine_behaviour_messages_tests::BehaviourTest::Stopper, "Game.dll")
{
    QUORAX_OVERLOAD(OnStateEnter, void(Ref<MorvaEngine::Animator>, MorvaEngine::AnimatorStateInfo, int32_t));
}
QUORAX_REGISTER(state_machine_behaviour_messages_tests::BehaviourTest::Throws, "Game.dll")
{
    QUORAX_OVERLOAD(OnStateEnter, void(Ref<MorvaEngine::Animator>, MorvaEngine::AnimatorStateInfo, int32_t));
}

namespace state_machine_behaviour_messages_tests
{
namespace
{
    using scripting_test::LogCapture;

    const uint32_t kStateHash = 0x9000abcdu;  // above the signed range: ordered as unsigned
    const int32_t kLayer = 1;

    // A sender made of plain lists. A range selects a run of the index list, and each of those
    // indices selects an entry of behaviours. Whether it is initialised comes from the shared flag
    // and not from the lists.
    class TestSender : public IStateMachineBehaviourSender
    {
    public:
        TestSender() : description(kMemTempAlloc), behaviours(kMemTempAlloc) {}
        bool IsInitialized() const override { return BehaviourTest::SenderReady(); }
        bool HasBehaviours() const override { return !behaviours.empty(); }
        const dynamic_array<PPtr<ManagedBehaviour>>* GetBehaviours() const override { return &behaviours; }
        const StateMachineBehaviourVectorDescription* GetBehaviourDescription() const override { return &description; }

        // Appends without sorting or checking, so the caller supplies ranges in ascending order of
        // hash and layer, and an index may lie outside behaviours on purpose. For example, adding
        // { 0 } and then { 1, 7 } gives the runs (start 0, count 1) and (start 1, count 2) over
        // the indices 0, 1, 7.
        void AddRange(uint32_t hash, int32_t layer, std::initializer_list<uint32_t> indices)
        {
            StateMachineBehaviourRange range;
            range.first.m_StateID = hash;
            range.first.m_LayerIndex = layer;
            // Taken before the new indices are pushed, so it is the position of the first of them.
            range.second.m_StartIndex = static_cast<uint32_t>(description.m_StateMachineBehaviourIndices.size());
            range.second.m_Count = static_cast<uint32_t>(indices.size());
            description.m_StateMachineBehaviourRanges.push_back(range);
            for (uint32_t index : indices)
                description.m_StateMachineBehaviourIndices.push_back(index);
        }

        StateMachineBehaviourVectorDescription description;
        dynamic_array<PPtr<ManagedBehaviour>> behaviours;
    };

    class StateMachineBehaviourMessages : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Both are shared by the whole process, so calls heard in an earlier test, or a flag
            // that Stopper cleared, would otherwise carry over.
            BehaviourTest::Heard().clear();
            BehaviourTest::SenderReady() = true;
            m_Manager.Start();
            // The host carries the Animator that the callbacks receive; the expected texts say
            // "animator=1" because of it.
            host = CreateGameObjectWithHideFlags("Host", true, 0, "Transform", "Animator", nullptr);
            record.m_Animator = host->QueryComponentByType(::TypeOf<::Animator>());
            // The record points at the fixture's own sender, so behaviours and ranges that a test
            // adds later are seen through it.
            record.m_Sender = &sender;
        }
        void TearDown() override
        {
            // Done here and not left to the members' destructors: TearDown runs while m_Manager
            // still exists, and the behaviours go before their host.
            for (ManagedBehaviour* behaviour : made)
                DestroyObjectImmediate(behaviour);
            DestroyObjectImmediate(host);
        }

        // Makes a behaviour with script class T and appends it to the sender. Its place in the
        // order of Add calls is the index to use in AddRange: the first is 0, the second 1.
        template<class T>
        ManagedBehaviour* Add()
        {
            ManagedBehaviour* behaviour = CreateTestObject<ManagedBehaviour>();
            behaviour->SetScriptClass(scripting_test::ManagedClassOf<T>());
            behaviour->FinishCreation(true);
            made.push_back(behaviour);
            sender.behaviours.push_back(PPtr<ManagedBehaviour>(behaviour));
            return behaviour;
        }
        // The managed instance behind a behaviour, to be compared with Call::self.
        static const void* Self(ManagedBehaviour* behaviour) { return behaviour->GetInstance(); }
        // Sends a state message and returns the dispatcher's answer. The hash travels inside the
        // state info, not as an argument of its own; the cast to int32_t keeps its bits. The
        // message parameter lets a test pass an identifier that isn't a known one.
        bool Enter(uint32_t hash = kStateHash, int32_t layer = kLayer, int32_t message = kBehaviourMessageStateEnter)
        {
            AnimatorStateInfo info;
            info.fullPath = static_cast<int32_t>(hash);
            return SendStateBehaviourMessage(record, info, layer, message);
        }
        // The texts in the order they were heard, without the receivers, so that a whole dispatch
        // can be compared in one expectation.
        std::vector<std::string> Texts() const
        {
            std::vector<std::string> texts;
            for (const BehaviourTest::Call& call : BehaviourTest::Heard())
                texts.push_back(call.text);
            return texts;
        }

        scripting_test::ManagedManagerScope m_Manager;
        GameObject* host = nullptr;
        TestSender sender;
        BehaviourMessageRecord record;
        std::vector<ManagedBehaviour*> made;
    };
}

TEST(StateMachineBehaviourRanges, LookupMatchesHashAndLayerExactly)
{
    StateMachineBehaviourVectorDescription description(kMemTempAlloc);
    // Ascending by hash as an unsigned number, then by layer. Read as signed, the last two hashes
    // would be negative and belong in front, so a search that compared them as signed would miss
    // entries.
    const StateKey keys[] = { { 5, 0 }, { 5, 2 }, { 7, 1 }, { 0x80000000u, 0 }, { 0xfffffff0u, 3 } };
    for (const StateKey& key : keys)
        description.m_StateMachineBehaviourRanges.push_back({ key, {} });
    for (const StateKey& key : keys)
    {
        const StateMachineBehaviourRange* range = FindBehaviourRange(description, key.m_StateID, key.m_LayerIndex);
        ASSERT_NE(range, nullptr) << key.m_StateID << " " << key.m_LayerIndex;
        EXPECT_EQ(range->first.m_StateID, key.m_StateID);
        EXPECT_EQ(range->first.m_LayerIndex, key.m_LayerIndex);
    }
    // Near misses on each side: { 5, 1 } falls between two layers of one hash, { 6, 0 } between
    // two hashes, { 0, 0 } before the first key and { 0xffffffff, 3 } after the last. A search
    // that returned the nearest range without comparing both parts would fail here.
    const StateKey missing[] = { { 5, 1 }, { 7, 0 }, { 6, 0 }, { 0, 0 }, { 0xffffffffu, 3 }, { 0x80000000u, 1 } };
    for (const StateKey& key : missing)
        EXPECT_EQ(FindBehaviourRange(description, key.m_StateID, key.m_LayerIndex), nullptr) << key.m_StateID << " " << key.m_LayerIndex;
    // An empty description has nothing to find and gives null.
    EXPECT_EQ(FindBehaviourRange(StateMachineBehaviourVectorDescription(kMemTempAlloc), 5, 0), nullptr);
}

TEST(StateMachineBehaviourRows, NamesFillTheSevenRows)
{
    const char* const names[] = { "OnStateEnter", "OnStateExit", "OnStateUpdate", "OnStateMove",
                                  "OnStateIK", "OnStateMachineEnter", "OnStateMachineExit" };
    // The rows are addressed by adding to the first identifier, so the seven must stay consecutive
    // and in this order: adding 6 has to give OnStateMachineExit.
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(GetScriptMethodName(kScriptMethodOnStateEnter + i), names[i]);
}

TEST_F(StateMachineBehaviourMessages, DisabledBehaviourIsSkippedAndTheOthersEnter)
{
    ManagedBehaviour* first = Add<BehaviourTest::Enter>();
    ManagedBehaviour* second = Add<BehaviourTest::Enter>();
    ManagedBehaviour* third = Add<BehaviourTest::Enter>();
    // The behaviour stays in the list and in the range, so it is the dispatch that has to pass
    // over it.
    second->SetEnabled(false);
    sender.AddRange(kStateHash, kLayer, { 0, 1, 2 });

    EXPECT_TRUE(Enter());
    ASSERT_EQ(BehaviourTest::Heard().size(), 2u);
    // The receivers show both which behaviours ran and that they ran in the order of the range.
    EXPECT_EQ(BehaviourTest::Heard()[0].self, Self(first));
    EXPECT_EQ(BehaviourTest::Heard()[1].self, Self(third));
    const std::string expected = Format("enter %d %d animator=1", static_cast<int32_t>(kStateHash), kLayer).c_str();
    EXPECT_EQ(BehaviourTest::Heard()[0].text, expected);
}

TEST_F(StateMachineBehaviourMessages, PlayableIsAppendedOnlyForTheLongerForm)
{
    Add<BehaviourTest::EnterWithPlayable>();
    Add<BehaviourTest::Enter>();
    Add<BehaviourTest::TwoParameters>();
    sender.AddRange(kStateHash, kLayer, { 0, 1, 2 });
    // The record offers a playable to the whole dispatch; the parameter list of each method
    // decides whether it is passed on.
    Playable playable(GetAnimationManagedClassLookup()->animatorControllerPlayable, nullptr);
    record.m_ControllerPlayable = &playable;

    EXPECT_TRUE(Enter());
    const std::string enter = Format("enter %d %d animator=1", static_cast<int32_t>(kStateHash), kLayer).c_str();
    // Two texts for three behaviours: the first got the playable, the second was called with three
    // arguments although a playable was there, and TwoParameters was not called.
    EXPECT_EQ(Texts(), (std::vector<std::string>{ Format("enter4 %d playable=1", kLayer).c_str(), enter }));
}

TEST_F(StateMachineBehaviourMessages, NoRangeNoMethodOrOnlyExceptionsAnswerFalse)
{
    Add<BehaviourTest::Enter>();
    Add<BehaviourTest::TwoParameters>();
    Add<BehaviourTest::Throws>();
    // The hash is present, but for layer 2 only.
    sender.AddRange(kStateHash, kLayer + 1, { 0 });
    // Index 1 is TwoParameters, which has no fitting method, and the list holds three behaviours.
    sender.AddRange(kStateHash + 1, kLayer, { 1, 7 });  // 7: outside the behaviour list
    sender.AddRange(kStateHash + 2, kLayer, { 2 });
    LogCapture log;

    EXPECT_FALSE(Enter(kStateHash, kLayer));  // the hash exists only for another layer
    EXPECT_FALSE(Enter(kStateHash + 1, kLayer));
    EXPECT_FALSE(Enter(kStateHash + 2, kLayer));
    // Of the three dispatches only the last reached a method. That one threw, and a call that ends
    // in an exception doesn't count as delivered.
    EXPECT_EQ(Texts(), (std::vector<std::string>{ "throws" }));
    // The same hash with its own layer succeeds, so the first refusal was due to the layer alone.
    EXPECT_TRUE(Enter(kStateHash, kLayer + 1));
}

TEST_F(StateMachineBehaviourMessages, UnknownIdentifierWarnsOncePerBehaviourReached)
{
    Add<BehaviourTest::Enter>();
    Add<BehaviourTest::Enter>()->SetEnabled(false);
    Add<BehaviourTest::Enter>();
    sender.AddRange(kStateHash, kLayer, { 0, 1, 2 });
    LogCapture log;

    EXPECT_FALSE(Enter(kStateHash, kLayer, 3));
    EXPECT_TRUE(BehaviourTest::Heard().empty());
    // Three behaviours are in the range and one is disabled, so two warnings mean that a disabled
    // behaviour is passed over before the identifier is looked at.
    EXPECT_EQ(log.Count("Unknow Message ID: 3"), 2);
}

TEST_F(StateMachineBehaviourMessages, SenderUninitialisedMidDispatchStopsTheRange)
{
    Add<BehaviourTest::Enter>();
    Add<BehaviourTest::Stopper>();
    Add<BehaviourTest::Enter>();
    sender.AddRange(kStateHash, kLayer, { 0, 1, 2 });

    EXPECT_TRUE(CanSendBehaviourMessages(record));
    // Still true, since callbacks were delivered before the sender stopped being initialised.
    EXPECT_TRUE(Enter());
    // The third behaviour is enabled and in the range but hears nothing, so the sender's state
    // must be asked again between behaviours, not just once at the start.
    ASSERT_EQ(BehaviourTest::Heard().size(), 2u);
    EXPECT_EQ(BehaviourTest::Heard()[1].text, "stop");
    EXPECT_FALSE(CanSendBehaviourMessages(record));
    // A default record, with neither animator nor sender filled in, can't send either.
    EXPECT_FALSE(CanSendBehaviourMessages(BehaviourMessageRecord{}));
}

TEST_F(StateMachineBehaviourMessages, StateMachineMessagePassesThePathHash)
{
    Add<BehaviourTest::Enter>();
    sender.AddRange(42, 0, { 0 });

    // This form takes the hash directly instead of a state info. The callback receives the hash,
    // while the layer serves only to find the range.
    EXPECT_TRUE(SendStateMachineBehaviourMessage(record, 42, 0, kBehaviourMessageStateMachineEnter));
    // The range is found, but Enter has no such method: the answer is false and nothing is added
    // to the texts.
    EXPECT_FALSE(SendStateMachineBehaviourMessage(record, 42, 0, kBehaviourMessageStateMachineExit));  // not declared
    EXPECT_EQ(Texts(), (std::vector<std::string>{ "machine enter 42" }));
}

}  // namespace state_machine_behaviour_messages_tests
