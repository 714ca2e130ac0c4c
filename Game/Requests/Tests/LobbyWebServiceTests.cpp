// The lobby's web posts: the forms they send, the replies they hand on, the records of the
// list post, and the feature check.
#include "Game/Tests/GameTestSupport.h"
#include "Game/Tests/RecordingHost.h"

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameImage.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Common/AvatarCache.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Game/Requests/SupportFiles.h"
#include "Game/Requests/LobbyCounters.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/LobbyWebService.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Networking/WWW.h"
#include "Managed/Api/Tests/FakeEngine/NetworkFakes.h"
#include "Managed/Api/Tests/WebTransport/WebTransport.h"
#include "Platform/ClassLibrary/Action.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace lobby_web_service_tests
{

using namespace game_test;
using game::LobbyWebService;
using game::WebListRecord;

namespace
{
    using Routine = LobbyWebService::Routine;
    using Texts = Ref<Array<Ref<System::String>>>;
    using Records = Ref<Array<Ref<WebListRecord>>>;
    // The recorder finds scripted results by the full name of the engine call, so this text has to
    // match that name exactly.
    constexpr const char* kPersistent = "MorvaEngine.Application::get_persistentDataPath()";
    constexpr int32_t kUserId = 4321;

    // Reads the text as a C string, so it ends at the first zero byte. The Chinese literals in
    // these tests are written as UTF-8 bytes.
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // What a callback received: not called, called with null, or called with texts.
    struct Received
    {
        // A null array and an empty one are kept apart: null sets the second flag, while an empty
        // array leaves it false with no texts. The reply tests below depend on that difference.
        bool called = false;
        bool null = false;
        std::vector<std::string> texts;
    };

    class LobbyWebServiceTest : public GameTest
    {
    protected:
        // The order matters: the persistent path is pointed at the new, empty folder before the
        // marker is looked for, so each test starts from a folder without a marker. The player on
        // the shared api is kept aside and replaced by one with a known id.
        void SetUp() override
        {
            GameTest::SetUp();
            // mkdtemp writes the final name over the X characters, so the pattern has to be a
            // writable array and not a pointer to a literal.
            char pattern[] = "/tmp/morva-lobbyweb-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Folder = pattern;
            fake_engine::Recorder().SetObjectResult(kPersistent, S(m_Folder).GetObject());
            game::SupportFiles::CheckMarker();
            api = game::RequestApi::get_Instance();
            m_SavedPlayer = api->myPlayer;
            api->myPlayer = New<game::PlayerInfo>();
            api->myPlayer->UserId = kUserId;
            // The counters are a shared static object. Dropping it here and in TearDown keeps the
            // counts set by one test out of the next.
            game::LobbyCounters::shared = nullptr;
            s_Received = Received();
        }
        // Puts back what outlives the fixture: the player of the shared api, the counters and the
        // host flag. The folder goes with any marker file a test wrote into it.
        void TearDown() override
        {
            api->myPlayer = m_SavedPlayer;
            game::LobbyCounters::shared = nullptr;
            game::SupportFiles::alternateHost = false;
            system(("rm -rf '" + m_Folder + "'").c_str());
            GameTest::TearDown();
        }

        // The lambda captures nothing and writes to the static s_Received instead. Texts are
        // appended, so a test that answers several posts must assign a new Received between them,
        // or the earlier texts would still be there.
        static Ref<LobbyWebService::TextCallback> TextSink()
        {
            return LobbyWebService::TextCallback::Create([](Ref<System::String> text) {
                s_Received.called = true;
                s_Received.null = text.Get() == nullptr;
                if (text.Get() != nullptr)
                    s_Received.texts.push_back(Utf8(text));
            });
        }
        static Ref<LobbyWebService::TextsCallback> TextsSink()
        {
            return LobbyWebService::TextsCallback::Create([](Texts texts) {
                s_Received.called = true;
                s_Received.null = texts.Get() == nullptr;
                // The null check is part of the loop condition, so a null array is recorded as
                // null and its length is never asked for.
                for (int32_t i = 0; texts.Get() != nullptr && i < texts->get_Length(); ++i)
                    s_Received.texts.push_back(Utf8(texts->at(i)));
            });
        }
        static Ref<LobbyWebService::RecordsCallback> RecordsSink()
        {
            return LobbyWebService::RecordsCallback::Create([](Records records) {
                s_Received.called = true;
                s_Received.null = records.Get() == nullptr;
                for (int32_t i = 0; records.Get() != nullptr && i < records->get_Length(); ++i)
                    s_Received.texts.push_back(Describe(records->at(i)));
            });
        }
        // Writes a record as one comparable line. A text that was never set appears as null while
        // an empty one leaves nothing between the commas, so an unfilled record reads 0,null,0,0.
        static std::string Describe(Ref<WebListRecord> r)
        {
            return std::to_string(r->get_Number1()) + "," + (r->get_Text2().Get() != nullptr ? Utf8(r->get_Text2()) : "null") + "," +
                   std::to_string(r->get_Number3()) + "," + std::to_string(r->get_Number4());
        }

        // Runs the post to its request; the request's address and form body.
        static fake_engine::FakeWWW* Start(Routine post)
        {
            // The first step creates the request, and the fake engine is then asked for the newest
            // one. The result belongs to this post only as long as no other post is started in
            // between. EXPECT is used because ASSERT can't return from a function that has a
            // result.
            EXPECT_TRUE(post->MoveNext());
            return fake_engine::NetworkFakes::Get().LastWWW();
        }
        static std::string Body(fake_engine::FakeWWW* www) { return std::string(www->postData.begin(), www->postData.end()); }
        // Answers the request and runs the post to its end.
        static void Answer(Routine post, const std::string& reply, const std::string& error = "")
        {
            // The request answered is the newest one, not one looked up from the post, so Start
            // and Answer have to come in pairs. All its fields are set before the step, which
            // reads them, calls the callback and ends the routine.
            fake_engine::FakeWWW* www = fake_engine::NetworkFakes::Get().LastWWW();
            www->bytes.assign(reply.begin(), reply.end());
            www->error = error;
            www->done = true;
            EXPECT_FALSE(post->MoveNext());
        }

        std::string m_Folder;
        Ref<game::PlayerInfo> m_SavedPlayer;
        static inline Ref<game::RequestApi> api;
        // Static because the sinks are static and their lambdas have no test object to write to.
        // SetUp clears it before each test.
        static inline Received s_Received;
    };

    TEST_F(LobbyWebServiceTest, EachPostSendsItsFieldsInOrderWithTheUserId)
    {
        Ref<game::ConfigTable> table = New<game::ConfigTable>();
        // Only two of the twelve table fields get a value. The expected body shows that the other
        // ten are still sent, in their fixed places and with empty values.
        table->SetValue(S("name"), S("Li Wei"));
        table->SetValue(S("note"), S("a&b"));
        const std::string uid = "userid=" + std::to_string(kUserId);
        // Bodies are compared as whole strings, so the order of the fields counts. The space in
        // the name becomes a plus sign and the ampersand in the note becomes %26; sent as it is,
        // it would end the field after the a.
        struct
        {
            Routine post;
            int32_t address;
            std::string body;
        } cases[] = {
            { LobbyWebService::PostText(TextSink(), S("A7")), LobbyWebService::kPostText, "action=1&" + uid + "&code=A7" },
            { LobbyWebService::PostTable(TextSink(), table), LobbyWebService::kPostTable,
              uid + "&name=Li+Wei&phone=&mail=&address=&city=&region=&postcode=&gender=&birthday=&contact=&note=a%26b&extra=" },
            { LobbyWebService::PostSimpleA(TextSink()), LobbyWebService::kPostSimpleA, "action=sign&" + uid },
            { LobbyWebService::PostForList(TextsSink()), LobbyWebService::kPostForList, "action=list&" + uid },
            { LobbyWebService::PostTextB(TextSink(), S("K9")), LobbyWebService::kPostTextB, "action=claim&" + uid + "&claim=K9" },
            { LobbyWebService::PostForRecords(RecordsSink()), LobbyWebService::kPostForRecords, "action=1&" + uid },
        };
        for (auto& c : cases)
        {
            // All the routines were made when the array was filled, but a request is created only
            // by the first step. That is why the newest request is the one of the post just
            // started.
            fake_engine::FakeWWW* www = Start(c.post);
            ASSERT_NE(www, nullptr);
            // Each post has a pair of addresses. The folder holds no marker file here, so the
            // first of the pair is expected.
            EXPECT_EQ(www->url, LobbyWebService::kAddresses[c.address][0]);
            EXPECT_TRUE(www->isPost);
            EXPECT_EQ(Body(www), c.body);
        }
    }

    TEST_F(LobbyWebServiceTest, ChineseValueIsSentAsItsCodePage936Bytes)
    {
        // The two characters are six bytes in UTF-8 but four in code page 936, and it is those
        // four, D6 D0 CE C4, that are percent-encoded.
        Start(LobbyWebService::PostText(TextSink(), S("\xE4\xB8\xAD\xE6\x96\x87")));  // two Chinese characters
        EXPECT_EQ(Body(fake_engine::NetworkFakes::Get().LastWWW()), "action=1&userid=4321&code=%D6%D0%CE%C4");
    }

    TEST_F(LobbyWebServiceTest, MarkerFileSwitchesToTheAlternateAddresses)
    {
        // The stream is a temporary that closes at the end of the statement, so the file is on
        // disk before the next line looks for it. The flag changes only through CheckMarker;
        // writing the file alone does nothing.
        std::ofstream(m_Folder + game::SupportFiles::kMarkerName) << "1";
        EXPECT_TRUE(game::SupportFiles::CheckMarker());
        Start(LobbyWebService::PostForList(TextsSink()));
        EXPECT_EQ(fake_engine::NetworkFakes::Get().LastWWW()->url, LobbyWebService::kAddresses[LobbyWebService::kPostForList][1]);
    }

    TEST_F(LobbyWebServiceTest, ListReplyBecomesItsPieces)
    {
        // Some whole replies have a meaning of their own: 0 gives an empty array, error gives
        // null, and none gives four pieces that all read none. Other replies are split at the
        // apostrophe with empty pieces kept, so a'b''c gives four pieces and an empty reply gives
        // one empty piece.
        struct
        {
            const char* reply;
            bool null;
            std::vector<std::string> pieces;
        } cases[] = {
            { "0", false, {} },
            { "error", true, {} },
            { "a'b''c", false, { "a", "b", "", "c" } },
            { "none", false, { "none", "none", "none", "none" } },
            { "", false, { "" } },
        };
        for (const auto& c : cases)
        {
            s_Received = Received();
            Routine post = LobbyWebService::PostForList(TextsSink());
            Start(post);
            Answer(post, c.reply);
            EXPECT_TRUE(s_Received.called) << c.reply;
            EXPECT_EQ(s_Received.null, c.null) << c.reply;
            EXPECT_EQ(s_Received.texts, c.pieces) << c.reply;
        }
    }

    TEST_F(LobbyWebServiceTest, RecordsReplyBecomesRecords)
    {
        // Records are separated by a bar and their pieces by an apostrophe. In the second case two
        // bars give three parts. The middle part is empty and the last has two pieces instead of
        // four, yet both still produce a record with nothing filled in, so positions in the array
        // match positions in the reply.
        struct
        {
            const char* reply;
            bool null;
            std::vector<std::string> records;
        } cases[] = {
            { "7'x'9'11|1'y'2'3", false, { "7,x,9,11", "1,y,2,3" } },
            { "7'x'9'11||5'z", false, { "7,x,9,11", "0,null,0,0", "0,null,0,0" } },
            { "empty", false, {} },
            { "error", true, {} },
        };
        for (const auto& c : cases)
        {
            s_Received = Received();
            Routine post = LobbyWebService::PostForRecords(RecordsSink());
            Start(post);
            Answer(post, c.reply);
            EXPECT_TRUE(s_Received.called) << c.reply;
            EXPECT_EQ(s_Received.null, c.null) << c.reply;
            EXPECT_EQ(s_Received.texts, c.records) << c.reply;
        }
    }

    TEST_F(LobbyWebServiceTest, ListRecordTakesFourPiecesOrNone)
    {
        EXPECT_EQ(Describe(New<WebListRecord>(S("7'x'9'11"))), "7,x,9,11");
        // The count must be exactly four. Three or five pieces leave the whole record unfilled,
        // while with four pieces a number that does not parse costs only its own field: in the
        // last case the text x and the 9 are kept.
        EXPECT_EQ(Describe(New<WebListRecord>(S("7'x'9"))), "0,null,0,0");
        EXPECT_EQ(Describe(New<WebListRecord>(S("7'x'9'11'13"))), "0,null,0,0");
        EXPECT_EQ(Describe(New<WebListRecord>(S("q'x'9'"))), "0,x,9,0");  // pieces that do not parse stay 0
    }

    TEST_F(LobbyWebServiceTest, TextRepliesReachTheirCallbacks)
    {
        Routine code = LobbyWebService::PostText(TextSink(), S("A7"));
        Start(code);
        {
            // The capture lives only in this block, so the line it finds was written while the
            // reply was handled.
            GameLogCapture log;
            Answer(code, "granted");
            EXPECT_TRUE(log.Contains("code reply granted"));
        }
        EXPECT_EQ(s_Received.texts, (std::vector<std::string>{ "granted" }));

        // The address post alone looks at the request's error.
        s_Received = Received();
        Routine table = LobbyWebService::PostTable(TextSink(), New<game::ConfigTable>());
        Start(table);
        // A reply and an error are given together to see which one wins. Here the error does, and
        // the callback gets null in place of the partial text.
        Answer(table, "partial", "timed out");
        EXPECT_TRUE(s_Received.called);
        EXPECT_TRUE(s_Received.null);
        s_Received = Received();
        Routine claim = LobbyWebService::PostTextB(TextSink(), S("K9"));
        Start(claim);
        // The same reply and error on the claim post: its callback gets the partial text, so a
        // receiver can't tell from its argument that the request failed.
        Answer(claim, "partial", "timed out");
        EXPECT_EQ(s_Received.texts, (std::vector<std::string>{ "partial" }));
    }

    TEST_F(LobbyWebServiceTest, MissingCallbackPostsNothing)
    {
        // The newest request so far is remembered, and comparing the pointer at the end shows that
        // none of the posts created another.
        fake_engine::FakeWWW* last = fake_engine::NetworkFakes::Get().LastWWW();
        GameLogCapture log;
        // Each call still returns a routine that can be stepped; it just finishes on its first
        // step. The second entry does have a callback but no code text, and that callback isn't
        // called either.
        Routine posts[] = { LobbyWebService::PostText(nullptr, S("A7")), LobbyWebService::PostText(TextSink(), nullptr),
                            LobbyWebService::PostTable(nullptr, New<game::ConfigTable>()), LobbyWebService::PostSimpleA(nullptr),
                            LobbyWebService::PostForList(nullptr), LobbyWebService::PostTextB(nullptr, S("K9")),
                            LobbyWebService::PostForRecords(nullptr) };
        for (Routine& post : posts)
            EXPECT_FALSE(post->MoveNext());
        EXPECT_EQ(fake_engine::NetworkFakes::Get().LastWWW(), last);
        EXPECT_FALSE(s_Received.called);
        EXPECT_TRUE(log.Contains("without its callback"));
    }

    TEST_F(LobbyWebServiceTest, DisposedPostCallsNothing)
    {
        Routine post = LobbyWebService::PostForList(TextsSink());
        Start(post);
        Cast<System::IDisposable>(post)->Dispose();
        // The request is marked done after the dispose, so the reply is ready when the routine is
        // stepped. The step still ends at once and the callback stays uncalled.
        fake_engine::NetworkFakes::Get().LastWWW()->done = true;
        EXPECT_FALSE(post->MoveNext());
        EXPECT_FALSE(s_Received.called);
    }

    TEST_F(LobbyWebServiceTest, FeatureCheck)
    {
        // The third feature is closed at 1000 coins and open at 999, but only while count 0 is
        // zero: setting it to 3 closes the feature even with 999 coins. The first feature ignores
        // count 0 and closes on count 2, which leaves the second one open. An unknown or null name
        // is open.
        Ref<game::LobbyCounters> counters = game::LobbyCounters::get_Shared();
        api->myPlayer->set_Coins(1000);
        counters->SetCount(0, 0);
        EXPECT_FALSE(LobbyWebService::MayOpenFeature(S(LobbyWebService::kFeature3)));
        api->myPlayer->set_Coins(999);
        EXPECT_TRUE(LobbyWebService::MayOpenFeature(S(LobbyWebService::kFeature3)));
        counters->SetCount(0, 3);
        EXPECT_FALSE(LobbyWebService::MayOpenFeature(S(LobbyWebService::kFeature3)));
        EXPECT_TRUE(LobbyWebService::MayOpenFeature(S(LobbyWebService::kFeature1)));
        counters->SetCount(2, 1);
        EXPECT_FALSE(LobbyWebService::MayOpenFeature(S(LobbyWebService::kFeature1)));
        EXPECT_TRUE(LobbyWebService::MayOpenFeature(S(LobbyWebService::kFeature2)));
        EXPECT_TRUE(LobbyWebService::MayOpenFeature(S("unknown")));
        EXPECT_TRUE(LobbyWebService::MayOpenFeature(nullptr));
    }

    // [SECTION] The user's own attributes and picture
    TEST_F(LobbyWebServiceTest, EachKeyShowsItsAttribute)
    {
        Ref<game::PlayerInfo> p = api->myPlayer;
        p->set_Coins(123456);
        p->ValueA = 17;
        p->ValueB = 23;
        p->Nickname = S("Mei");
        p->Experience = 0;
        p->ExtraText = S("north");
        p->AvatarKind = 1;
        Ref<game::UiItem> item = AddScript<game::UiItem>("Item");
        item->label = AddScript<MorvaEngine::UI::Text>("Label");
        const std::string kinds[2] = { LobbyWebService::kKindTexts[0], LobbyWebService::kKindTexts[1] };
        // The entries follow the order of the first nine bind keys, so the two lists must change
        // together. ValueB is listed twice because two keys show it. The amount is passed through
        // the same short form the label uses, and the level is the prefix followed by the range
        // index of the experience, here 0.
        const std::string expected[9] = { Utf8(game::AmountFormat::ToShortText(123456)),
                                          "17", "23", "23", "Mei",
                                          std::string(LobbyWebService::kLevelPrefix) + std::to_string(game::GameUtil::FindRangeIndex(0)),
                                          std::to_string(kUserId), "north", kinds[0] };
        // Stops before key 9, the picture key, which puts a sprite on an image instead of text on
        // the label and has its own test.
        for (int32_t key = 0; key < 9; ++key)
        {
            item->parameters = Array<Ref<System::String>>::New(1);
            item->parameters->at(0) = S(LobbyWebService::kBindKeys[key]);
            EXPECT_TRUE(LobbyWebService::BindMyInfo(item)) << key;
            EXPECT_EQ(Utf8(item->label->get_text()), expected[key]) << key;
        }
        // The item still holds key 8 from the last round of the loop, so only the kind has
        // changed. Kind 1 shows the first kind text and kind 0 the second.
        p->AvatarKind = 0;
        LobbyWebService::BindMyInfo(item);
        EXPECT_EQ(Utf8(item->label->get_text()), kinds[1]);
    }

    TEST_F(LobbyWebServiceTest, AnotherKeyLeavesTheItemAlone)
    {
        Ref<game::UiItem> item = AddScript<game::UiItem>("Item");
        item->label = AddScript<MorvaEngine::UI::Text>("Label");
        // The label starts with a known text, so a write by any of the three rejected calls would
        // show at the end. They cover a missing parameter array, an array whose first text is
        // null, and a key that isn't in the list.
        item->label->set_text(S("before"));
        EXPECT_FALSE(LobbyWebService::BindMyInfo(item));  // no parameters
        item->parameters = Array<Ref<System::String>>::New(1);
        EXPECT_FALSE(LobbyWebService::BindMyInfo(item));  // a null first text
        item->parameters->at(0) = S("my_other");
        EXPECT_FALSE(LobbyWebService::BindMyInfo(item));
        EXPECT_EQ(Utf8(item->label->get_text()), "before");
    }

    TEST_F(LobbyWebServiceTest, PictureKeyPutsTheCachedPictureOnTheImage)
    {
        Ref<game::PlayerInfo> p = api->myPlayer;
        p->AvatarUrl = S("");
        p->AvatarKind = 1;
        // The picture is taken from the cache with the same id, address and kind the player has.
        // Binding must then put this very object on the image, as the checks compare pointers and
        // not content.
        Ref<MorvaEngine::Sprite> picture = game::AvatarCache::get_Instance()->GetPicture(kUserId, p->AvatarUrl, p->AvatarKind);
        Ref<MorvaEngine::Sprite> before = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "before"));
        // Without a cached image the item's own game image takes it.
        Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Picture");
        // The item and the game image sit on the same object, because that is where the binding
        // looks when the item has no cached image of its own.
        Ref<game::UiItem> item = AddScriptTo<game::UiItem>(go);
        Ref<game::GameImage> own = AddScriptTo<game::GameImage>(go);
        own->set_sprite(before);
        item->parameters = Array<Ref<System::String>>::New(1);
        item->parameters->at(0) = S(LobbyWebService::kBindKeys[9]);
        EXPECT_TRUE(LobbyWebService::BindMyInfo(item));
        EXPECT_EQ(own->get_sprite().Get(), picture.Get());
        // With one, the cached image does and the game image keeps what it had.
        own->set_sprite(before);
        item->image = AddScript<MorvaEngine::UI::Image>("Cached");
        EXPECT_TRUE(LobbyWebService::BindMyInfo(item));
        EXPECT_EQ(item->image->get_sprite().Get(), picture.Get());
        EXPECT_EQ(own->get_sprite().Get(), before.Get());
    }

    TEST_F(LobbyWebServiceTest, PictureRetriesStopAfterFourFailures)
    {
        // The first root that wakes stays the process's root; the base services' runner is
        // left as the other tests expect it.
        if (game::GameRoot::get_Instance().Get() == nullptr)
        {
            AddScript<game::GameRoot>("Root")->Awake();
            game::BaseFun::coroutineRunner = nullptr;
        }
        // The recorder counts engine calls by this full name, so the number of retries can be read
        // as the number of routines started.
        const char* start = "MorvaEngine.ManagedBehaviour::StartCoroutine_Auto_Internal(System.Collections.IEnumerator)";
        // The attempt count, the awaited id and the picture are static, so they are set here and
        // the count and the picture are cleared again at the end.
        LobbyWebService::pictureAttempts = 0;
        LobbyWebService::pictureId = 55;
        LobbyWebService::myDefaultPicture = nullptr;
        Ref<MorvaEngine::Object> picture = Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Texture2D>(), "pic"));
        // The result is a success but carries id 56 while 55 is awaited, so it is dropped. This
        // keeps a late reply for another user from becoming this user's picture.
        LobbyWebService::OnPictureResult(S("http://pics/55"), 56, true, picture);  // another id
        EXPECT_EQ(LobbyWebService::get_MyDefaultPicture().Get(), nullptr);
        GameLogCapture log;
        // Each of the first four failures starts one new routine. The fifth raises the count to 5,
        // starts nothing and logs that it gave up, which gives four starts for five failures.
        for (int32_t i = 0; i < 5; ++i)
            LobbyWebService::OnPictureResult(S("http://pics/55"), 55, false, nullptr);
        EXPECT_EQ(fake_engine::Recorder().Count(start), 4u);
        EXPECT_EQ(LobbyWebService::pictureAttempts, 5);
        EXPECT_TRUE(log.Contains("gave up"));
        // Giving up stops only the retries. A success for the awaited id is still taken
        // afterwards, although the count stands at 5.
        LobbyWebService::OnPictureResult(S("http://pics/55"), 55, true, picture);
        EXPECT_EQ(LobbyWebService::get_MyDefaultPicture().Get(), picture.Get());
        LobbyWebService::pictureAttempts = 0;
        LobbyWebService::myDefaultPicture = nullptr;
    }

    TEST_F(LobbyWebServiceTest, ShortAmounts)
    {
        const std::string wan = game::AmountFormat::kTenThousands, yi = game::AmountFormat::kHundredMillions;
        // Below ten thousand in size the number is written out; above it is divided by the unit
        // and rounded to two places without trailing zeros, so 123456 gives 12.35. The unit is
        // chosen before rounding: 99999999 is 9999.9999 ten-thousands and reads 10000 of them, not
        // 1 of the next unit. The sign does not affect the choice.
        struct
        {
            int64_t amount;
            std::string text;
        } cases[] = {
            { 0, "0" }, { 9999, "9999" }, { -9999, "-9999" }, { 10000, "1" + wan }, { 123456, "12.35" + wan },
            { -20000, "-2" + wan }, { 99999999, "10000" + wan }, { 100000000, "1" + yi }, { 2500000000LL, "25" + yi },
        };
        for (const auto& c : cases)
            EXPECT_EQ(Utf8(game::AmountFormat::ToShortText(c.amount)), c.text) << c.amount;
        // The lowest amount needs no special case: a negative number of hundred-millions.
        const std::string lowest = Utf8(game::AmountFormat::ToShortText(INT64_MIN));
        // The lowest 64-bit value has no positive counterpart, so taking its absolute value first
        // would overflow. Divided by a hundred million it is about -92233720368.5. Only the
        // leading digits are compared, which leaves open how many places the text keeps.
        EXPECT_EQ(0u, lowest.rfind("-922337", 0)) << lowest;
        // The last position of the unit equals the total length minus the unit's length only when
        // the text ends with it. A missing unit gives npos and fails too.
        EXPECT_EQ(lowest.size() - yi.size(), lowest.rfind(yi)) << lowest;
    }

    TEST_F(LobbyWebServiceTest, OpeningAScreenCallsThePanelOfTheObjectsName)
    {
        ForgetPanels();
        RecordingHost::Install(RecordingHost::kNever);
        // The record is opened before the call because it is what the call leaves its traces on:
        // the tag and the payload checked below. The object is named Hall, and the panel's name
        // holds that name twice.
        Ref<game::PanelRecord> record = game::PanelRegistry::Open(S("Hall*Hall"));
        LobbyWebService::OpenScreenB(Engine().CreateGameObject("Hall"));
        EXPECT_EQ(Utf8(record->Tag), LobbyWebService::kScreenB);
        ASSERT_NE(record->Payload.Get(), nullptr);
        // The panel is called with an empty array and not with null, so a receiver can ask for its
        // length.
        EXPECT_EQ(As<Array<Ref<System::Object>>>(record->Payload)->get_Length(), 0);
        ForgetPanels();
    }

    // [SECTION] The posts over the loopback HTTP server
    class LobbyWebLoopbackTest : public LobbyWebServiceTest
    {
    protected:
        // Listed in the order of the post constants, because the same index picks a post's name
        // here and its pair in the address table. A new post needs its name at the matching place.
        static constexpr const char* kNames[LobbyWebService::kPostCount] = { "code", "address", "sign", "list", "claim", "records" };
        void SetUp() override
        {
            LobbyWebServiceTest::SetUp();
            // Every name gets a route in both folders with the same reply, so only the target of a
            // request tells which address was used.
            for (const char* name : kNames)
                for (const char* folder : { "/lobby/", "/alt/" })
                    server.AddRoute(httptest::MakeTextRoute(std::string(folder) + name + ".php", 200, Reply(name)));
            ASSERT_TRUE(server.Start());
            transport = std::make_unique<fake_engine::WebTransport>(true);
            Ref<Array<Ref<System::String>>> addresses = LobbyWebService::get_Addresses();
            for (int32_t i = 0; i < LobbyWebService::kPostCount; ++i)
            {
                // The table is flat, with the normal address of post i at i * 2 and the alternate
                // one right after it: claim is number 4 and takes slots 8 and 9. This comes after
                // the server's start, since the addresses are built from its base address.
                addresses->at(i * 2) = S(server.BaseUrl() + "/lobby/" + kNames[i] + ".php");
                addresses->at(i * 2 + 1) = S(server.BaseUrl() + "/alt/" + kNames[i] + ".php");
            }
        }
        void TearDown() override
        {
            // The table was overwritten with addresses of this server, which is about to stop.
            // Dropping it keeps later tests from posting there. The transport is released before
            // the server it talks to.
            LobbyWebService::addresses = nullptr;
            transport.reset();
            server.Stop();
            LobbyWebServiceTest::TearDown();
        }
        // The scripted reply of each post.
        static std::string Reply(const std::string& name)
        {
            if (name == "list")
                return "a'\xE4\xB8\xAD''c";
            if (name == "records")
                return "7'\xE4\xB8\xAD'9'11|1'y'2'3";
            return "\xE5\xA5\xBD";  // one Chinese character
        }
        // Runs the post to its end while its request travels; the request the server got.
        httptest::Request Run(Routine post)
        {
            // The number of requests is noted first, so the check below can show that this post
            // sent exactly one, whatever the server received earlier in the test.
            const size_t before = server.Requests().size();
            EXPECT_TRUE(post->MoveNext());
            // The routine yields the request itself, so the test can wait for it to finish before
            // the next step, which reads the reply.
            Ref<MorvaEngine::WWW> request = As<MorvaEngine::WWW>(post->get_Current());
            EXPECT_NE(request.Get(), nullptr);
            // A request that never finishes ends the wait after twenty seconds and shows up as a
            // failed check instead of a hanging run. The steady clock is used because changes to
            // the system time do not move it.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (request.Get() != nullptr && !request->get_isDone() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_FALSE(post->MoveNext());
            const std::vector<httptest::Request> requests = server.Requests();
            EXPECT_EQ(requests.size(), before + 1);
            // Taking the last element of an empty vector is undefined, so when nothing arrived an
            // empty request is returned and the caller's comparisons fail normally.
            return requests.empty() ? httptest::Request() : requests.back();
        }
        // The flag chooses between the decoded text of each field and its bytes as they arrived.
        // The first suits comparison with UTF-8 literals, the second shows the encoding itself.
        static std::vector<std::string> Fields(const httptest::Request& request, bool texts)
        {
            std::vector<std::string> out;
            for (const httptest::FormField& f : request.FormFields())
                out.push_back(f.name + "=" + (texts ? f.text : f.bytes));
            return out;
        }

        httptest::HttpTestServer server;
        std::unique_ptr<fake_engine::WebTransport> transport;
    };

    TEST_F(LobbyWebLoopbackTest, EachPostArrivesWithItsFieldsAndHandsOnTheReply)
    {
        Ref<game::ConfigTable> table = New<game::ConfigTable>();
        table->SetValue(S("name"), S("\xE4\xB8\xAD\xE6\x96\x87"));
        const std::string uid = "userid=" + std::to_string(kUserId);
        // The user id comes first and then each table field in its declared order. Only the name
        // has a value, so the others are expected with nothing after the equals sign.
        std::vector<std::string> tableFields = { uid };
        for (const char* field : LobbyWebService::kTableFields)
            tableFields.push_back(std::string(field) + "=" + (std::string(field) == "name" ? "\xE4\xB8\xAD\xE6\x96\x87" : ""));
        const std::string reply = "\xE5\xA5\xBD";
        struct
        {
            Routine post;
            int32_t address;
            std::vector<std::string> fields;  // as read in code page 936
            std::vector<std::string> received;
        } cases[] = {
            { LobbyWebService::PostText(TextSink(), S("\xE4\xB8\xAD\xE6\x96\x87")), LobbyWebService::kPostText,
              { "action=1", uid, "code=\xE4\xB8\xAD\xE6\x96\x87" }, { reply } },
            { LobbyWebService::PostTable(TextSink(), table), LobbyWebService::kPostTable, tableFields, { reply } },
            { LobbyWebService::PostSimpleA(TextSink()), LobbyWebService::kPostSimpleA, { "action=sign", uid }, { reply } },
            { LobbyWebService::PostForList(TextsSink()), LobbyWebService::kPostForList, { "action=list", uid },
              { "a", "\xE4\xB8\xAD", "", "c" } },
            { LobbyWebService::PostTextB(TextSink(), S("K9")), LobbyWebService::kPostTextB, { "action=claim", uid, "claim=K9" }, { reply } },
            { LobbyWebService::PostForRecords(RecordsSink()), LobbyWebService::kPostForRecords, { "action=1", uid },
              { "7,\xE4\xB8\xAD,9,11", "1,y,2,3" } },
        };
        for (auto& c : cases)
        {
            // One server serves all the cases, but what the callback received must be cleared each
            // time because the sinks append to it.
            s_Received = Received();
            const httptest::Request request = Run(c.post);
            EXPECT_EQ(request.method, "POST") << kNames[c.address];
            EXPECT_EQ(request.target, std::string("/lobby/") + kNames[c.address] + ".php");
            EXPECT_EQ(Fields(request, true), c.fields) << kNames[c.address];
            EXPECT_TRUE(s_Received.called) << kNames[c.address];
            EXPECT_EQ(s_Received.texts, c.received) << kNames[c.address];
        }
    }

    TEST_F(LobbyWebLoopbackTest, AChineseValueArrivesAsItsCodePage936BytesAndTheMarkerSwitchesTheAddress)
    {
        httptest::Request request = Run(LobbyWebService::PostTextB(TextSink(), S("\xE4\xB8\xAD\xE6\x96\x87")));
        // Compares bytes and not decoded text: the server has undone the percent-encoding, and
        // what remains are the four code page 936 bytes of the two characters.
        EXPECT_EQ(Fields(request, false), (std::vector<std::string>{ "action=claim", "userid=" + std::to_string(kUserId), "claim=\xD6\xD0\xCE\xC4" }));
        // Written between the two posts, so the same post goes first to the normal address and
        // then, once CheckMarker has seen the file, to the alternate one.
        std::ofstream(m_Folder + game::SupportFiles::kMarkerName) << "1";
        ASSERT_TRUE(game::SupportFiles::CheckMarker());
        request = Run(LobbyWebService::PostTextB(TextSink(), S("K9")));
        EXPECT_EQ(request.target, "/alt/claim.php");
    }
}

}  // namespace lobby_web_service_tests
