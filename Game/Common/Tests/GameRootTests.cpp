// The root's main-thread action queue and its connection state code.
#include "Game/Tests/GameTestSupport.h"

#include <thread>

#include "Game/Common/GameRoot.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

using namespace game_test;
using game::GameRoot;

namespace root_test
{
    // What the queued actions did, in order.
    class Journal final : public System::Object
    {
        QUORAX_CLASS(Journal, "", "Journal", System::Object)

    public:
        Journal() { entries = New<System::Collections::Generic::List<int32_t>>(); }
        Ref<System::Collections::Generic::List<int32_t>> entries;
    };
}

namespace
{
    using root_test::Journal;
    using Action = System::Action<>;

    class GameRootTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            root = AddScript<GameRoot>("Root");
            journal = New<Journal>();
        }
        Ref<Action> Note(int32_t value)
        {
            Ref<Journal> j = journal;
            return Action::Create([j, value] { j->entries->Add(value); });
        }
        std::vector<int32_t> Entries()
        {
            std::vector<int32_t> out;
            for (int32_t i = 0; i < journal->entries->get_Count(); ++i)
                out.push_back(journal->entries->get_Item(i));
            return out;
        }
        static inline Ref<GameRoot> root;  // static storage: the collector sees them
        static inline Ref<Journal> journal;
    };

    TEST_F(GameRootTest, TheFirstRootThatWakesStaysTheInstance)
    {
        Ref<GameRoot> first = GameRoot::get_Instance();
        root->Awake();
        if (first.Get() == nullptr)
            EXPECT_EQ(GameRoot::get_Instance().Get(), root.Get());
        else
            EXPECT_EQ(GameRoot::get_Instance().Get(), first.Get());
        Ref<GameRoot> second = AddScript<GameRoot>("Second root");
        second->Awake();
        EXPECT_NE(GameRoot::get_Instance().Get(), second.Get());
    }

    TEST_F(GameRootTest, ActionsQueuedFromAnotherThreadRunInOrderInTheNextUpdate)
    {
        Ref<GameRoot> r = root;
        Ref<Action> a = Note(1), b = Note(2);
        RunAttached([&] {
            r->RunOnMainThread(a);
            r->RunOnMainThread(b);
        });
        EXPECT_TRUE(Entries().empty());
        root->Update();
        EXPECT_EQ(Entries(), (std::vector<int32_t>{ 1, 2 }));
        root->Update();
        EXPECT_EQ(Entries().size(), 2u);  // each runs once
    }

    TEST_F(GameRootTest, AnActionQueuedByAnActionWaitsForTheNextFrame)
    {
        Ref<GameRoot> r = root;
        Ref<Action> later = Note(2);
        Ref<Action> first = Note(1);
        root->RunOnMainThread(Action::Create([r, first, later] {
            first->Invoke();
            r->RunOnMainThread(later);
        }));
        root->Update();
        EXPECT_EQ(Entries(), (std::vector<int32_t>{ 1 }));
        root->Update();
        EXPECT_EQ(Entries(), (std::vector<int32_t>{ 1, 2 }));
    }

    TEST_F(GameRootTest, AnActionThatThrowsEndsTheUpdateAndTheRestRunNextFrame)
    {
        root->RunOnMainThread(Note(1));
        root->RunOnMainThread(Action::Create([] { ThrowInvalidOperation("failed action"); }));
        root->RunOnMainThread(Note(3));
        EXPECT_TRUE(Raises<System::InvalidOperationException>([&] { root->Update(); }));
        EXPECT_EQ(Entries(), (std::vector<int32_t>{ 1 }));
        root->Update();
        EXPECT_EQ(Entries(), (std::vector<int32_t>{ 1, 3 }));
        EXPECT_TRUE(Raises<System::ArgumentNullException>([&] { root->RunOnMainThread(nullptr); }));
    }

    TEST_F(GameRootTest, QueueingWhileActionsRunLosesNothing)
    {
        constexpr int32_t kCount = 2000;
        Ref<GameRoot> r = root;
        Ref<Journal> j = journal;
        std::thread producer([&] {
            QuoraxThread* attached = QuoraxThreadAttach(QuoraxDomainGet());
            for (int32_t i = 0; i < kCount; ++i)
                r->RunOnMainThread(Action::Create([j, i] { j->entries->Add(i); }));
            ScrubStack();
            QuoraxThreadDetach(attached);
        });
        while (journal->entries->get_Count() < kCount)
            root->Update();
        producer.join();
        root->Update();
        std::vector<int32_t> entries = Entries();
        ASSERT_EQ(entries.size(), (size_t)kCount);
        for (int32_t i = 0; i < kCount; ++i)
            EXPECT_EQ(entries[i], i);
    }

    TEST_F(GameRootTest, TheStateCodeLostReplacesAnyAndEndedOnlyNothing)
    {
        EXPECT_EQ(root->get_ConnectionState(), GameRoot::kStateNone);
        root->MarkConnectionEnded();
        EXPECT_EQ(root->get_ConnectionState(), GameRoot::kStateEnded);
        root->MarkConnectionLost();
        EXPECT_EQ(root->get_ConnectionState(), GameRoot::kStateLost);
        root->MarkConnectionEnded();
        EXPECT_EQ(root->get_ConnectionState(), GameRoot::kStateLost);
    }
}
