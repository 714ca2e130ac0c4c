// The mail box: list requests at most every 30 s, the unread count on selection and on a
// granted claim, the claim's replies (balances, reward entries, notices, the button again on
// -3), the unread count's request and reply, the list reply and the binder's texts. Requests
// go to the loopback web host.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Common/GameRoot.h"
#include "Game/Common/ListView.h"
#include "Game/Common/Panels/PanelBasics.h"
#include "Game/UI/RequestPanels.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/WebSends.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/AmountFormat.h"
#include "Game/UI/MailBoxPanel.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/UI/ClientUi.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Tests/GameTestSupport.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace mail_box_panel_tests
{
namespace mail_box_count
{
    using quorax::Ref;
    // The screen the panel's items are shown by: the items it was asked to show, by name.
    class CountScreen final : public game::ScreenBase
    {
        QUORAX_CLASS(CountScreen, "MailBoxPanelTests", "CountScreen", game::ScreenBase)

    public:
        CountScreen() {}
        // Only the name is recorded. That is enough to see which items the panel passed on to its
        // screen and how often.
        void OnItem(Ref<game::UiItem> item) override { s_Shown.push_back(quorax_test::Utf8(item->get_name())); }
        // Static, so names from an earlier step would remain; tests clear it right before the
        // action they want to observe.
        static inline std::vector<std::string> s_Shown;
    };
}
QUORAX_REGISTER(mail_box_panel_tests::mail_box_count::CountScreen, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

using namespace game_test;

namespace
{
    using game::MailBoxPanel;
    using game::MailItem;
    using AttachmentList = System::Collections::Generic::List<Ref<game::MailAttachment>>;
    using RewardList = System::Collections::Generic::List<Ref<game::RewardItem>>;
    // Appears twice in the arguments of the read and claim requests, so a missing or wrong user id
    // shows in the expected strings.
    constexpr int32_t kUser = 321;

    // The fixture assembles a mail panel by hand and gives it a player, a game root and a loopback
    // web host. Requests can be read back through sends, while replies are simulated by calling
    // the panel's static reply handlers directly.
    class MailBoxPanelTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            // The cached mails, the request times, the unread count and the current panel are
            // static. They are reset before and after each test so that no test sees another's
            // values.
            MailBoxPanel::ResetForTests();
            // The list of shown notices is shared as well, and LastNotice reads its end.
            game::NoticeService::get_ShownTexts()->Clear();
            api = game::RequestApi::get_Instance();
            // A new player for each test: balances start from their initial values and rewards
            // added by one test do not reach the next.
            api->set_MyPlayer(New<game::PlayerInfo>());
            api->get_MyPlayer()->UserId = kUser;
            root = AddScript<game::GameRoot>("Root");
            game::GameRoot::SetInstanceForTests(root);
            // A failed ASSERT ends SetUp here and the test body is skipped, so no test runs
            // without a host to receive its requests. The root must exist first, since the host is
            // started with it.
            ASSERT_TRUE(sends.Start(root));
            panel = AddScript<MailBoxPanel>("Mail");
            owner = std::make_unique<PanelProbe>();  // needs the engine: made here
            panel->owner = owner->Panel();
            panel->detailRoot = Engine().CreateGameObject("Detail", panel->get_gameObject());
            panel->attachRoot = Engine().CreateGameObject("Attachments", panel->get_gameObject());
            panel->emptyHint = AddScript<game::BlankBehaviour>("Empty");
            panel->mailList = List("Mails");
            panel->attachList = List("AttachmentList");
            // The same list under a second field: the panel uses listWidget for the list it
            // registers its binder on, and mailList for the mails it shows.
            panel->listWidget = panel->mailList;
            panel->claimButton = AddScript<MorvaEngine::UI::Selectable>("Claim");
        }
        void TearDown() override
        {
            // Taken down in roughly the reverse order of SetUp: the host stops while its root is
            // still in place, and the static state is cleared after that.
            sends.Stop();
            MailBoxPanel::ResetForTests();
            game::GameRoot::SetInstanceForTests(nullptr);
            // The references to the panel and its owner are dropped before the base TearDown,
            // because the owner needs the engine.
            panel = nullptr;
            owner.reset();
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }
        Ref<game::ListView> List(const char* name)
        {
            Ref<game::ListView> list = AddScript<game::ListView>(name);
            // Rows are placed below this content object; one of the tests puts a row there by
            // hand.
            list->content = Engine().CreateGameObject("Content", list->get_gameObject());
            return list;
        }
        // Title and body are derived from the id, so Mail("gift", ...) reads "title gift" and
        // "text gift", and a test can tell from a label which mail it shows.
        static Ref<MailItem> Mail(const char* id, int32_t state, std::vector<std::pair<int32_t, int32_t>> attachments = {})
        {
            Ref<MailItem> mail = New<MailItem>();
            mail->id = Str(id);
            mail->title = Str((std::string("title ") + id).c_str());
            mail->body = Str((std::string("text ") + id).c_str());
            mail->date = Str("2024-03-10");
            mail->state = state;
            // Without attachments the field is not touched, so a plain mail has no list at all
            // instead of an empty one.
            if (!attachments.empty())
            {
                mail->attachments = New<AttachmentList>();
                for (auto [kind, amount] : attachments)
                {
                    Ref<game::MailAttachment> a = New<game::MailAttachment>();
                    a->kind = kind;
                    a->amount = amount;
                    mail->attachments->Add(a);
                }
            }
            return mail;
        }
        // Replaces the static cache only. No list view is refilled by it; a panel picks the mails
        // up when it next opens.
        static void SetMails(std::initializer_list<Ref<MailItem>> list)
        {
            MailBoxPanel::mails = MailBoxPanel::MailArray::New((int32_t)list.size());
            int32_t i = 0;
            for (const Ref<MailItem>& m : list)
                MailBoxPanel::mails->at(i++) = m;
        }
        // Builds the header a reply handler receives. For claims args[0] is the result code and
        // the text is the mail's id; for the unread count args[0] is the count.
        static Ref<game::PackHead> Reply(std::vector<int32_t> args, const char* text = nullptr)
        {
            Ref<game::PackHead> header = New<game::MsgHead>(MailBoxPanel::kMailAction);
            header->Args = Array<int32_t>::New((int32_t)args.size());
            for (size_t i = 0; i < args.size(); ++i)
                header->Args->at((int32_t)i) = args[i];
            // Texts is filled only when a text is given, so a reply without one leaves the field
            // as the header created it.
            if (text != nullptr)
            {
                header->Texts = Array<Ref<System::String>>::New(1);
                header->Texts->at(0) = Str(text);
            }
            return header;
        }
        static std::string LastNotice()
        {
            Ref<game::NoticeService::TextList> shown = game::NoticeService::get_ShownTexts();
            // An empty result means that no notice was shown since the list was last cleared,
            // which is how the tables of cases spell "no notice".
            return shown->get_Count() > 0 ? Utf8(shown->get_Item(shown->get_Count() - 1)) : "";
        }
        // (kind, amount) of the reward entries last handed to the owner; empty for none.
        static std::vector<std::pair<int32_t, int32_t>> Rewards()
        {
            std::vector<std::pair<int32_t, int32_t>> out;
            Ref<game::PanelRegistry::RecordList> records = game::PanelRegistry::GetPanels();
            for (int32_t i = 0; i < records->get_Count(); ++i)
            {
                Ref<game::PanelRecord> record = records->get_Item(i);
                // Compared through the string class's own equality, so the text counts and not the
                // object. Records of other panels are skipped.
                if (!System::String::op_Equality(record->Tag, Str(game::ClientUi::kRewardCall)))
                    continue;
                // The payload is an object array with the reward list at index 2. Both casts must
                // follow the owner's call if its arguments ever change order.
                Ref<RewardList> items = Cast<RewardList>(Cast<Array<Ref<System::Object>>>(record->Payload)->at(2));
                // Emptied for each matching record, so the result is the last hand-over and not
                // the sum of them.
                out.clear();
                for (int32_t k = 0; k < items->get_Count(); ++k)
                    out.emplace_back(items->get_Item(k)->kind, items->get_Item(k)->amount);
            }
            return out;
        }
        // Name and value are the two things the panel goes by: the name chooses what a click or a
        // bind does, the value is the record it works on. A null value stands for an item without
        // a record of its own.
        Ref<game::UiItem> Item(const char* name, Ref<System::Object> value)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>(name);
            item->valueHolder = AddScriptTo<game::ParamNode>(item->get_gameObject());
            item->valueHolder->value = value;
            item->label = AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
            return item;
        }

        Ref<game::RequestApi> api;
        Ref<game::GameRoot> root;
        std::unique_ptr<PanelProbe> owner;
        WebSends sends;
        Ref<MailBoxPanel> panel;
    };

    // The limit is checked by setting the engine's clock by hand and watching both the stored
    // request time and the requests that arrive.
    TEST_F(MailBoxPanelTest, TheListIsAskedForAtFirstOpeningThenAtMostEveryThirtySeconds)
    {
        struct Step
        {
            float now;
            bool asks;
        };
        // After the request at 0.5 the panel waits: 20.0 is 19.5 s later, and 30.5 is exactly 30 s
        // later and still too early. 31.0 is 30.5 s later and asks again, which starts a new wait
        // that covers 40.0. The first opening asks although the clock is far below 30.
        const Step steps[] = { { 0.5f, true }, { 20.0f, false }, { 30.5f, false }, { 31.0f, true }, { 40.0f, false } };
        for (const Step& step : steps)
        {
            Engine().realtimeSinceStartup = step.now;
            // Read before Open, since Open may overwrite it; a step that must not ask has to leave
            // exactly this value.
            const float before = MailBoxPanel::listAskedAt;
            panel->Open();
            EXPECT_EQ(MailBoxPanel::listAskedAt, step.asks ? step.now : before) << step.now;
            // The panel becomes the current one on each opening, also when no request goes out.
            EXPECT_EQ(MailBoxPanel::get_Current().Get(), panel.Get());
        }
        // Five openings lead to two requests, matching the two steps marked as asking.
        EXPECT_EQ(sends.Sent(), (std::vector<std::string>{ "60023:[1]", "60023:[1]" }));
    }

    TEST_F(MailBoxPanelTest, OpeningShowsTheCachedListOrTheEmptyHint)
    {
        Engine().realtimeSinceStartup = 1.0f;
        MailBoxPanel::listAskedAt = 1.0f;  // no request: nothing to overwrite the cache
        panel->Open();
        EXPECT_TRUE(panel->emptyHint->get_gameObject()->get_activeSelf());
        // The cache is filled between the two openings, so the second one must both hide the hint
        // and build the rows from it, without any request.
        SetMails({ Mail("a", MailBoxPanel::kUnread), Mail("b", MailBoxPanel::kRead) });
        panel->Open();
        EXPECT_FALSE(panel->emptyHint->get_gameObject()->get_activeSelf());
        EXPECT_EQ(panel->mailList->items->get_Count(), 2);
    }

    TEST_F(MailBoxPanelTest, TheListReplyFillsTheOpenPanelAndAFailureKeepsTheCache)
    {
        // Replies are handled by a static method that finds its panel through Current. Setting it
        // by hand avoids Open, which would send a request.
        MailBoxPanel::set_Current(panel);
        // The second mail has nothing but an id. Missing fields must not spoil the list: it still
        // counts as a mail and gets a row.
        MailBoxPanel::OnListReply(true, Str(R"([{"id":"m1","title":"Hello","state":0,"attachments":[{"kind":1,"amount":50}]},{"id":"m2"}])"));
        ASSERT_NE(MailBoxPanel::mails.Get(), nullptr);
        ASSERT_EQ(MailBoxPanel::mails->get_Length(), 2);
        EXPECT_EQ(Utf8(MailBoxPanel::mails->at(0)->title), "Hello");
        EXPECT_EQ(MailBoxPanel::mails->at(0)->attachments->get_Item(0)->amount, 50);
        EXPECT_EQ(panel->mailList->items->get_Count(), 2);
        EXPECT_FALSE(panel->emptyHint->get_gameObject()->get_activeSelf());

        // Capturing begins after the good reply, so the failure line can only come from the calls
        // that follow.
        GameLogCapture log;
        // The text is not valid JSON, but with false as the first argument the old list of two
        // mails has to stay in place.
        MailBoxPanel::OnListReply(false, Str("whatever"));
        EXPECT_TRUE(log.Contains(MailBoxPanel::kListFailed));
        EXPECT_EQ(MailBoxPanel::mails->get_Length(), 2);
        // The same failure one level earlier: the handler gets no header and the failure text, and
        // must not replace the cache or trip over the null.
        MailBoxPanel::OnListHttpReply(nullptr, Str(game::HttpApi::kFailureText));
        EXPECT_EQ(MailBoxPanel::mails->get_Length(), 2);
    }

    TEST_F(MailBoxPanelTest, SelectingAnUnreadMailMarksItReadAndWithoutAttachmentsLowersTheCount)
    {
        // Starts at 3 so that each wrong extra decrease would show in the checks below.
        MailBoxPanel::set_UnreadCount(3);
        Ref<MailItem> plain = Mail("plain", MailBoxPanel::kUnread);
        Ref<MailItem> gift = Mail("gift", MailBoxPanel::kUnread, { { 0, 100 } });
        Ref<MailItem> claimed = Mail("claimed", MailBoxPanel::kClaimed, { { 0, 100 } });

        panel->Select(plain);
        // A mail without attachments is finished once it is read, so the count drops from 3 to 2
        // at once.
        EXPECT_EQ(MailBoxPanel::get_UnreadCount(), 2);
        EXPECT_EQ(plain->state, MailBoxPanel::kRead);
        EXPECT_TRUE(panel->detailRoot->get_activeSelf());
        EXPECT_FALSE(panel->attachRoot->get_activeSelf());
        panel->Select(plain);  // the same mail again: nothing
        EXPECT_EQ(MailBoxPanel::get_UnreadCount(), 2);

        panel->Select(gift);
        // A mail with attachments becomes read but stays in the count until its claim is granted.
        EXPECT_EQ(MailBoxPanel::get_UnreadCount(), 2);
        EXPECT_EQ(gift->state, MailBoxPanel::kRead);
        EXPECT_TRUE(panel->attachRoot->get_activeSelf());
        EXPECT_EQ(panel->attachList->items->get_Count(), 1);
        EXPECT_TRUE(panel->claimButton->get_interactable());

        panel->Select(claimed);
        // Attachments already taken leave nothing to claim, so the button must be off although the
        // previous mail had turned it on.
        EXPECT_FALSE(panel->claimButton->get_interactable());
        // Selecting null is allowed and clears the selection, hiding the detail again.
        panel->Select(nullptr);
        EXPECT_FALSE(panel->detailRoot->get_activeSelf());
        EXPECT_EQ(panel->get_Selected().Get(), nullptr);

        // The last argument tells the actions apart: 1 for reading here, 3 in the claim test. Only
        // the plain mail and the gift send it; selecting the same mail again, a claimed mail or
        // null sends nothing.
        const std::string read = "60024:[" + std::to_string(kUser) + "," + std::to_string(kUser) + ",1,1]";
        EXPECT_EQ(sends.Sent(), (std::vector<std::string>{ read, read }));
    }

    TEST_F(MailBoxPanelTest, AClaimIsSentForTheSelectedMailOnlyAndTurnsTheButtonOff)
    {
        Ref<MailItem> gift = Mail("gift", MailBoxPanel::kRead, { { 0, 100 } });
        // The click is still reported as handled, but without a selected mail no request may go
        // out. The single request expected below confirms it.
        EXPECT_TRUE(panel->OnClick(Item(MailBoxPanel::kClaimName, nullptr)));  // nothing selected
        // The mail is already read, so selecting it sends no read request and the claim stays the
        // only one.
        EXPECT_TRUE(panel->OnClick(Item(MailBoxPanel::kMailItemName, gift)));
        EXPECT_EQ(panel->get_Selected().Get(), gift.Get());
        EXPECT_TRUE(panel->ClickItem(Item(MailBoxPanel::kClaimName, nullptr), nullptr));
        // The mail turns claimed as soon as the request is sent, before any reply. This keeps a
        // second click from claiming again; the reply -3 sets it back.
        EXPECT_EQ(gift->state, MailBoxPanel::kClaimed);
        EXPECT_FALSE(panel->claimButton->get_interactable());

        const std::string claim = "60024:[" + std::to_string(kUser) + "," + std::to_string(kUser) + ",1,3]";
        EXPECT_EQ(sends.Sent(), (std::vector<std::string>{ claim }));
        // The short form returned by Sent shows the action and its numbers, so the raw frame is
        // needed to see that the mail's id travels along.
        const std::vector<loopback::Frame> frames = sends.web.server.GateFrames();
        ASSERT_EQ(frames.size(), 1u);
        // The quotes are part of the search, so the id must appear as a complete JSON string and
        // not inside a longer one.
        EXPECT_NE(frames[0].headerJson.find("\"gift\""), std::string::npos) << frames[0].headerJson;
    }

    TEST_F(MailBoxPanelTest, AGrantedClaimAddsEachAttachmentAndHandsTheRewardsOver)
    {
        Ref<game::PlayerInfo> me = api->get_MyPlayer();
        // Three different starting values, one for each kind of attachment, so a reward added to
        // the wrong balance cannot go unnoticed.
        me->set_Coins(10);
        me->ValueD = 1;
        me->ValueA = 2;
        MailBoxPanel::set_UnreadCount(2);
        MailBoxPanel::set_Current(panel);
        // Already claimed, as sending the request would have left it. Granting must not take that
        // state for a reward paid out earlier.
        Ref<MailItem> gift = Mail("gift", MailBoxPanel::kClaimed, { { 0, 100 }, { 1, 5 }, { 2, 7 } });
        // The gift comes second, so the mail has to be found by its id and not by its position.
        SetMails({ Mail("other", MailBoxPanel::kRead), gift });

        // A granted reply for an id that is not in the cache: without the mail there are no
        // attachments to add, so neither the count nor the rewards may change.
        MailBoxPanel::OnClaimReply(Reply({ 1 }, "unknown"), Str("{}"));
        EXPECT_EQ(MailBoxPanel::get_UnreadCount(), 2);
        EXPECT_TRUE(Rewards().empty());

        MailBoxPanel::OnClaimReply(Reply({ 1 }, "gift"), Str("{}"));
        EXPECT_EQ(MailBoxPanel::get_UnreadCount(), 1);
        // Kind 0 adds to the coins, 10 + 100 = 110; kind 1 to ValueD, 1 + 5 = 6; kind 2 to ValueA,
        // 2 + 7 = 9.
        EXPECT_EQ(me->get_Coins(), 110);
        EXPECT_EQ(me->ValueD, 6);
        EXPECT_EQ(me->ValueA, 9);
        EXPECT_EQ(Rewards(), (std::vector<std::pair<int32_t, int32_t>>{ { 0, 100 }, { 1, 5 }, { 2, 7 } }));
    }

    TEST_F(MailBoxPanelTest, EachClaimRefusalAnswersAsItsCodeSays)
    {
        MailBoxPanel::set_Current(panel);
        Ref<MailItem> gift = Mail("gift", MailBoxPanel::kRead, { { 0, 100 } });
        panel->Select(gift);
        // Passing false sends the claim, which marks the mail claimed and turns the button off.
        // The refusals below start from that state.
        panel->SendMailAction(gift, false);
        // An ASSERT, because the checks in the loop that the button stays off would mean nothing
        // if it had never been turned off.
        ASSERT_FALSE(panel->claimButton->get_interactable());
        MailBoxPanel::set_UnreadCount(4);
        struct Case
        {
            int32_t code;
            const char* notice;  // "" for none
            // Null only means that no line is looked for, not that the log must be empty.
            const char* line;    // a log line, or null
        };
        // The code 7 stands for one the panel does not know: it shows no notice and changes
        // nothing.
        const Case cases[] = {
            { 0, "", MailBoxPanel::kClaimWarningLine },
            { -1, MailBoxPanel::kClaimRefusedNotice, nullptr },
            { -2, MailBoxPanel::kClaimExpiredNotice, nullptr },
            { 7, "", nullptr },
        };
        for (const Case& c : cases)
        {
            // Cleared on each pass, otherwise a code without a notice would still find the one
            // from the case before.
            game::NoticeService::get_ShownTexts()->Clear();
            GameLogCapture log;
            MailBoxPanel::OnClaimReply(Reply({ c.code }, "gift"), Str("{}"));
            EXPECT_EQ(LastNotice(), c.notice) << c.code;
            if (c.line != nullptr)
            {
                EXPECT_TRUE(log.Contains(c.line)) << c.code;
            }
            // These refusals are final for the panel: the mail stays claimed and cannot be asked
            // for again.
            EXPECT_EQ(gift->state, MailBoxPanel::kClaimed) << c.code;
            EXPECT_FALSE(panel->claimButton->get_interactable()) << c.code;
        }
        // No refusal lowers the count, as only a granted claim does that for a mail with
        // attachments.
        EXPECT_EQ(MailBoxPanel::get_UnreadCount(), 4);

        // Kept out of the loop and run last, because it alone undoes the claim: the mail goes back
        // to read and the button works again. The gift was never put into the cache, so the
        // handler cannot depend on finding it there.
        MailBoxPanel::OnClaimReply(Reply({ -3 }, "gift"), Str("{}"));
        EXPECT_EQ(LastNotice(), MailBoxPanel::kClaimTakenNotice);
        EXPECT_EQ(gift->state, MailBoxPanel::kRead);
        EXPECT_TRUE(panel->claimButton->get_interactable());
    }

    TEST_F(MailBoxPanelTest, AFailedOrEmptyClaimReplyIsAnErrorLineAndNeverReadsTheRequest)
    {
        MailBoxPanel::set_Current(panel);
        SetMails({ Mail("gift", MailBoxPanel::kClaimed, { { 0, 100 } }) });
        MailBoxPanel::set_UnreadCount(1);
        // What a failure hands back: the request's own header, here with a user id of 1.
        const Ref<game::PackHead> replies[] = { Reply({ 1, 1, 1, 3 }, "gift"), Reply({}, "gift") };
        // Paired with the replies by index. The first has the failure text, and its header begins
        // with 1, which would pass for a granted claim if the text were not checked first. The
        // second has a good text but no arguments, so args[0] must not be read.
        const char* texts[] = { game::HttpApi::kFailureText, "{}" };
        for (int i = 0; i < 2; ++i)
        {
            GameLogCapture log;
            MailBoxPanel::OnClaimReply(replies[i], Str(texts[i]));
            EXPECT_TRUE(log.Contains(MailBoxPanel::kNoClaimReply)) << i;
        }
        // Had the leading 1 been taken for a grant, the count would now be 0 and the player would
        // have 100 coins.
        EXPECT_EQ(MailBoxPanel::get_UnreadCount(), 1);
        EXPECT_EQ(api->get_MyPlayer()->get_Coins(), 0);
    }

    TEST_F(MailBoxPanelTest, TheUnreadCountIsAskedForAndTakenFromTheReply)
    {
        Engine().realtimeSinceStartup = 12.5f;
        MailBoxPanel::RequestUnreadCount();
        // The time is stored when the request goes out, not when the reply arrives. 12.5 has an
        // exact float value, so plain equality works.
        EXPECT_EQ(MailBoxPanel::get_UnreadAskedAt(), 12.5f);
        EXPECT_EQ(sends.Sent(), (std::vector<std::string>{ "60022:[0,1]" }));

        // Differs from the numbers in both replies, so it is plain whether a reply was taken.
        MailBoxPanel::set_UnreadCount(9);
        GameLogCapture log;
        // A failed request hands back its own arguments, [0,1]. Reading args[0] without looking at
        // the text first would set the count to 0.
        MailBoxPanel::OnUnreadReply(Reply({ 0, 1 }), Str(game::HttpApi::kFailureText));
        EXPECT_TRUE(log.Contains(MailBoxPanel::kNoUnreadReply));
        EXPECT_EQ(MailBoxPanel::get_UnreadCount(), 9);
        MailBoxPanel::OnUnreadReply(Reply({ 4 }), Str("{}"));
        EXPECT_EQ(MailBoxPanel::get_UnreadCount(), 4);
    }

    // The open panel's own items (outside its lists) are filled again when it opens, on a
    // selection and whenever the count changes: the selected mail's title and text by the
    // binder, the count by the screen; list rows are left to their lists, and a closed panel
    // fills nothing.
    TEST_F(MailBoxPanelTest, TheOpenPanelsOwnItemsAreFilledAgainWhenTheyChange)
    {
        using mail_box_count::CountScreen;
        Ref<CountScreen> screen = AddScript<CountScreen>("Hall");
        // Items the panel's binder does not fill itself are passed to this screen, which writes
        // down their names.
        panel->Screen = screen;
        Ref<game::UiItem> count = Item("noticeCount", nullptr);
        count->get_transform()->SetParent(panel->get_transform(), false);
        Ref<game::UiItem> title = Item("itemSelectedTitle", nullptr);
        // Placed below the detail and not directly below the panel, so the panel has to look
        // through its deeper children as well.
        title->get_transform()->SetParent(panel->detailRoot->get_transform(), false);
        Ref<game::UiItem> row = Item("itemMail", nullptr);
        row->get_transform()->SetParent(panel->mailList->content->get_transform(), false);
        // This view marks the item as a list row. The row sits below the panel too, so without a
        // check for it the panel would fill it along with its own items.
        row->listItem = AddScriptTo<game::ListItemView>(row->get_gameObject());
        SetMails({ Mail("m1", MailBoxPanel::kUnread), Mail("m2", MailBoxPanel::kUnread, { { 0, 500 } }) });
        CountScreen::s_Shown.clear();
        panel->Open();
        // Only the count reaches the screen: the title is the binder's own item and the row is
        // left to its list.
        EXPECT_EQ(CountScreen::s_Shown, (std::vector<std::string>{ "noticeCount" }));
        struct Case
        {
            const char* what;
            // Each change comes in through a different entry point, so the step is stored as a
            // function and run after the recorded names are cleared.
            std::function<void()> change;
            const char* title;  // the selected title shown after it
        };
        // The steps build on one another. The title is empty until m1 is selected, then follows
        // the selection to m2 and stays there through the grant. Selecting m2 leaves the count
        // alone because of its attachment, yet the items must be filled again.
        const Case cases[] = {
            { "the unread reply", [] { MailBoxPanel::OnUnreadReply(Reply({ 2 }), Str("{}")); }, "" },
            { "a mail selected", [this] { panel->Select(MailBoxPanel::mails->at(0)); }, "title m1" },
            { "another mail selected", [this] { panel->Select(MailBoxPanel::mails->at(1)); }, "title m2" },
            { "a granted claim", [] { MailBoxPanel::OnClaimReply(Reply({ MailBoxPanel::kClaimGranted }, "m2"), Str("{}")); }, "title m2" },
        };
        for (const Case& c : cases)
        {
            CountScreen::s_Shown.clear();
            c.change();
            // The comparison is exact, so one change may fill the item only once. Selecting m1 is
            // the telling case, since it changes the selection and also lowers the count.
            EXPECT_EQ(CountScreen::s_Shown, (std::vector<std::string>{ "noticeCount" })) << c.what;
            EXPECT_EQ(Utf8(title->label->get_text()), c.title) << c.what;
        }
        // Closed: the count changes, nothing is filled.
        MailBoxPanel::Close(panel);
        // Cleared after closing, so the check below covers the reply alone.
        CountScreen::s_Shown.clear();
        MailBoxPanel::OnUnreadReply(Reply({ 5 }), Str("{}"));
        EXPECT_TRUE(CountScreen::s_Shown.empty());
        // The count is stored even while no panel is open, ready for the next opening.
        EXPECT_EQ(MailBoxPanel::get_UnreadCount(), 5);
    }

    TEST_F(MailBoxPanelTest, TheBinderFillsItemsByName)
    {
        Ref<MailItem> gift = Mail("gift", MailBoxPanel::kRead, { { 2, 25000 } });
        // The cases with a null value have no record of their own and depend on this selection.
        panel->Select(gift);
        struct Case
        {
            const char* name;
            Ref<System::Object> value;
            // Owned strings, since one expected text is produced at run time by Utf8 and a plain
            // pointer to it would dangle.
            std::string shown;
        };
        // Names 0 and 5 read the mail held by the item and name 4 an attachment, while 1 and 2
        // read the selected mail. The expected amount is computed with the same formatter, so the
        // case checks which number is shown and not how it is shortened.
        const Case cases[] = {
            { MailBoxPanel::kBindNames[0], gift, "title gift" },
            { MailBoxPanel::kBindNames[1], nullptr, "title gift" },
            { MailBoxPanel::kBindNames[2], nullptr, "text gift" },
            { MailBoxPanel::kBindNames[4], gift->attachments->get_Item(0), Utf8(game::AmountFormat::ToShortText(25000)) },
            { MailBoxPanel::kBindNames[5], gift, "2024-03-10" },
            { "itemUnknown", gift, "" },
        };
        for (const Case& c : cases)
        {
            Ref<game::UiItem> item = Item(c.name, c.value);
            // Emptied first, so the unknown name passes only if the binder writes nothing to the
            // label.
            item->label->set_text(Str(""));
            panel->BindItem(item);
            EXPECT_EQ(Utf8(item->label->get_text()), c.shown) << c.name;
        }
    }

    TEST_F(MailBoxPanelTest, SelectingAMailShowsItsTitleAndTextInTheDetail)
    {
        Ref<game::UiItem> title = Item(MailBoxPanel::kBindNames[1], nullptr);
        Ref<game::UiItem> text = Item(MailBoxPanel::kBindNames[2], nullptr);
        for (const Ref<game::UiItem>& item : { title, text })
        {
            // Nothing here calls BindItem. The panel finds the two items because they are children
            // of the detail, and Select has to fill them by itself.
            item->get_transform()->SetParent(panel->detailRoot->get_transform());
            item->label->set_text(Str(""));
        }
        panel->Select(Mail("first", MailBoxPanel::kRead));
        EXPECT_EQ(Utf8(title->label->get_text()), "title first");
        EXPECT_EQ(Utf8(text->label->get_text()), "text first");
        // A second mail shows that the texts are replaced on each selection and not filled just
        // once. Both mails are already read, so no change of the unread count can cause the
        // refill.
        panel->Select(Mail("second", MailBoxPanel::kRead));
        EXPECT_EQ(Utf8(title->label->get_text()), "title second");
        EXPECT_EQ(Utf8(text->label->get_text()), "text second");
    }

    TEST_F(MailBoxPanelTest, EnablingRegistersTheBinderAndDisablingLetsTheCurrentPanelGo)
    {
        // Called directly, so the test does not depend on when the engine would do it. Both lists
        // need the binder, as the attachments have rows of their own.
        panel->OnEnable();
        ASSERT_NE(panel->listWidget->itemBinder.Get(), nullptr);
        ASSERT_NE(panel->attachList->itemBinder.Get(), nullptr);  // the attachments' icons and amounts
        MailBoxPanel::set_Current(panel);
        // Must undo all that enabling set up, and also let go of the current panel, so that a
        // later reply is not handed to a disabled one.
        panel->OnDisable();
        EXPECT_EQ(panel->listWidget->itemBinder.Get(), nullptr);
        EXPECT_EQ(panel->attachList->itemBinder.Get(), nullptr);
        EXPECT_EQ(MailBoxPanel::get_Current().Get(), nullptr);

        panel->ResetList();
        EXPECT_EQ(panel->listMode, 1);
        // Set again because OnDisable has just cleared it; otherwise the check after Close would
        // hold without Close doing anything.
        MailBoxPanel::set_Current(panel);
        MailBoxPanel::Close(panel);
        EXPECT_EQ(MailBoxPanel::get_Current().Get(), nullptr);
        // Closing does two things, giving up the current panel and switching off its game object,
        // and both are checked.
        EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());
    }
}

}
