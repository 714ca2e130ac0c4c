// The two-deck records button against the HTTP test server's frame gate (the fake engine's web
// requests over real loopback HTTP): the first click asks for both records (60052 with the
// user's id, 60053 with the user's and the player's ids), a second within 300 s of game time
// asks for nothing, a later one asks again; every click shows the stored records.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/ListView.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Platform/Quorax/QuoraxKeptRefs.h"

namespace two_deck_record_query_tests
{
    using namespace game_test;
    using game::twodeck::TwoDeckRules;
    using game::twodeck::TwoDeckTableView;

    // Every coroutine started while a click runs, caught to be run to its end afterwards.
    quorax::KeptRefs<System::Collections::IEnumerator>& CaughtRoutines()
    {
        static quorax::KeptRefs<System::Collections::IEnumerator> routines;
        return routines;
    }
    QuoraxObject* CatchRoutine(QuoraxObject*, QuoraxObject* routine)
    {
        CaughtRoutines().push_back(Ref<System::Collections::IEnumerator>::FromObject(routine));
        return nullptr;
    }

    class TwoDeckRecordQueryTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            ASSERT_TRUE(host.Start());
            host.UseServer();
            game::BaseFun::coroutineRunner = AddScript<game::TextLabel>("Runner");
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->set_UserId(31);
            Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
            me->PlayerId = 902;
            api->myPlayer = me;
            api->textA = nullptr;
            api->textB = nullptr;
            rules = New<TwoDeckRules>();
            TwoDeckRules::SetCurrent(rules);
            view = AddScript<TwoDeckTableView>("Table");
            rules->AttachView(view);
            Engine().time = 10.0f;
        }
        void TearDown() override
        {
            host.Stop();
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->myPlayer = nullptr;
            api->textA = nullptr;
            api->textB = nullptr;
            game::BaseFun::coroutineRunner = nullptr;
            TwoDeckRules::SetCurrent(nullptr);
            view = nullptr;
            rules = nullptr;
            GameTest::TearDown();
        }
        void ClickRecords()
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>("records");
            item->actionName = quorax_test::Str("td_records");
            CaughtRoutines().clear();
            fake_engine::CoroutineHooks::SetStart(&CatchRoutine);
            view->OnClick(item, nullptr);
            fake_engine::CoroutineHooks::SetStart(nullptr);
            // By index: a routine run here may start more.
            for (size_t i = 0; i < CaughtRoutines().size(); ++i)
                ASSERT_TRUE(LoopbackWebHost::Run(Ref<System::Collections::IEnumerator>(CaughtRoutines()[i])));
            CaughtRoutines().clear();
        }

        LoopbackWebHost host;
        static inline Ref<TwoDeckRules> rules;
        static inline Ref<TwoDeckTableView> view;
    };

    TEST_F(TwoDeckRecordQueryTest, TheRecordsAreAskedForAtMostOnceEvery300Seconds)
    {
        ClickRecords();  // nothing stored yet: the user's records, then the player's
        EXPECT_EQ(host.RequestArgs(), (std::vector<std::string>{ "60052:[31]", "60053:[31,902]" }));
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->textA = quorax_test::Str("[]");
        api->textB = quorax_test::Str("12");
        Engine().time = 320.0f;
        ClickRecords();  // the first query with stored texts: both again
        EXPECT_EQ(host.RequestArgs().size(), 4u);
        Engine().time = 600.0f;
        ClickRecords();  // within 300 s of that: nothing
        EXPECT_EQ(host.RequestArgs().size(), 4u);
        Engine().time = 621.0f;
        ClickRecords();
        EXPECT_EQ(host.RequestArgs(), (std::vector<std::string>{ "60052:[31]", "60053:[31,902]", "60053:[31,902]", "60052:[31]",
                                                                 "60053:[31,902]", "60052:[31]" }));
    }

    TEST_F(TwoDeckRecordQueryTest, TheClickShowsTheStoredRecordsInThePanel)
    {
        view->recordPanel = AddScript<game::TextLabel>("record panel");
        view->recordPanel->get_gameObject()->SetActive(false);
        view->recordList = AddScript<game::ListView>("record list");
        view->recordEmpty = Engine().CreateGameObject("no records");
        ClickRecords();  // nothing stored: the panel opens with what it had
        EXPECT_TRUE(view->recordPanel->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(view->recordListFilled);
        game::RequestApi::get_Instance()->textA = quorax_test::Str(R"([{"name":"Cup","amount":9,"count":2}])");
        ClickRecords();
        EXPECT_TRUE(view->recordListFilled);
        EXPECT_EQ(view->recordList->items->get_Count(), 1);
        EXPECT_FALSE(view->recordEmpty->get_activeSelf());
    }
}
