// The table rules base: its per-seat arrays, the seat state record and its native form, the
// word filter over a text asset, fixed-width texts, seat scores, named sprites, table texts
// and the sound names; the named rules' fixed names.
#include "Game/Tests/GameTestSupport.h"

#include <functional>
#include <map>

#include "Game/Tests/CallLog.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/SeatData.h"
#include "Game/Requests/TableRulesBase.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/SoundRig.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/FakeRendering.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Text/TextAsset.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace table_rules_base_tests
{

using namespace game_test;
using game::GameSound;
using game::NamedRulesBase;
using game::SeatState;
using game::SeatStateNative;
using game::TableRulesBase;

namespace rules_test
{
    // Six seats; the sprite calls and the game key are recorded.
    class SixSeatRules : public game::NamedRulesBase
    {
        // The overrides below replace what the rules would take from a real game: the seat count,
        // the key that goes into sound names, and the drawing of sprites.
        QUORAX_CLASS(SixSeatRules, "", "RulesTestSixSeatRules", game::NamedRulesBase)

    public:
        // The count is read from a field, so a test can change it after some per-seat arrays exist
        // and see which of them follow.
        int32_t PlayerCount() override { return seats; }
        // The key becomes a part of the voice names the tests expect, as in voice_six_2_9_v.
        StringRef GameKey() override { return QUORAX_STR("six"); }
        // Nothing is drawn on the object, which is ignored. Name and index are joined without a
        // separator, so name mark_0 with index -1 is recorded as "sprite mark_0-1 on"; the -1
        // there is the index, not a range.
        void SetObjectSprite(ObjectRef, StringRef name, int32_t index, bool active) override
        {
            game_test::CallLog::Add(System::String::Concat(QUORAX_STR("sprite "), name, System::ToString(index), active ? QUORAX_STR(" on") : QUORAX_STR(" off")));
        }
        int32_t seats = 6;
    };
}
QUORAX_REGISTER(rules_test::SixSeatRules, "GameTests.dll")
{
    QUORAX_CONSTRUCTOR();
}

namespace
{
    using rules_test::SixSeatRules;
    using Strings = std::vector<std::string>;
    // The recorder finds a prepared answer by the full text of the engine call, so this must match
    // the signature exactly.
    constexpr const char* kGetBytes = "MorvaEngine.TextAsset::get_bytes()";

    // The text goes through c_str, so it ends at the first NUL. Texts with NULs inside need Chars,
    // which passes the length.
    Ref<System::String> S(const std::string& utf8) { return Ref<System::String>(QuoraxStringNew(utf8.c_str())); }
    Ref<System::String> Chars(std::u16string text) { return Ref<System::String>(QuoraxStringNewUTF16(text.data(), (int32_t)text.size())); }

    // Both lists are at namespace level because the loader and log delegates set in SetUp capture
    // nothing, yet must share data with the tests.
    std::map<std::string, Ref<MorvaEngine::Object>> s_Assets;
    std::vector<std::pair<int32_t, std::string>> s_Lines;

    class TableRulesBaseTest : public GameTest
    {
    protected:
        // The word list, the current game and the registration count are statics that outlive a
        // test. Without the reset a word list read by one test would still filter texts in the
        // next.
        void SetUp() override
        {
            GameTest::SetUp();
            s_Assets.clear();
            s_Lines.clear();
            game_test::CallLog::Clear();
            TableRulesBase::wordList = nullptr;
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            // Each log line is kept with its level, so that tests can tell errors (level 2) from
            // other output.
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { s_Lines.push_back({ level, Utf8(text) }); });
            // Any other name is a sound clip of that name.
            game::BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) {
                // The map's operator[] adds an empty entry for an unknown name, and the reference
                // lets the next lines fill it in place. Asking twice for a name thus gives the
                // same object, and an asset that a test put in beforehand is returned as it is.
                Ref<MorvaEngine::Object>& found = s_Assets[Utf8(name)];
                if (found.Get() == nullptr)
                    found = Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::AudioClip>(), Utf8(name).c_str()));
                return found;
            });
            sound = std::make_unique<SoundRig>(8);
        }
        // The rig goes first, while the loader and the log sink it was built under are still set;
        // the base class cleans up last.
        void TearDown() override
        {
            sound.reset();
            game::BundleManager::resourceLoader = nullptr;
            game::LevelLog::sink = nullptr;
            TableRulesBase::wordList = nullptr;
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            // The request API and the room session are shared instances, so the records a test put
            // there are dropped here. The table configuration and the user's own record are not
            // reset here: a test that sets them must clear them itself.
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            s_Assets.clear();
            GameTest::TearDown();
        }
        // The word list asset, its bytes in the data text encoding.
        static void ServeWordList(const std::u16string& words)
        {
            // Two things are needed: an object of the text asset class under the list's name, and
            // an answer to the engine call that reads its bytes. That answer is registered for the
            // call, not for this one object.
            s_Assets[TableRulesBase::kWordListAsset] =
                Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::TextAsset>(), "words"));
            // The bytes are made with the same encoding object that the game code offers for data
            // texts, so the words come back unchanged when they are decoded with it.
            Ref<Array<uint8_t>> bytes = game::BaseFun::GetTextEncoding()->GetBytes(Chars(words));
            fake_engine::Recorder().SetObjectResult(kGetBytes, bytes.GetObject());
        }
        // The sprite calls, then the clips the effect sources played (each source once, in
        // order: an asset clip plays until stopped); the sources are free again after.
        Strings Played()
        {
            // Sprite entries come first whatever the real order was, so an expected list says
            // nothing about whether a sprite was set before or after a sound.
            Strings out;
            out = game_test::CallLog::Calls();
            for (int32_t i = 0; i < sound->sound->effectSources->get_Length(); ++i)
            {
                fake_engine::AudioSourceState& state = SoundRig::State(sound->Effect(i));
                if (state.plays > 0)
                    out.push_back("play " + Utf8(Ref<MorvaEngine::Object>::FromObject(fake_engine::AudioSourceClip(sound->Effect(i).GetObject()))->get_name()));
                // Without the zeroed count and the stop, a second call in the same test would
                // report this clip again.
                state.plays = 0;
                fake_engine::StopAudioSource(sound->Effect(i).GetObject());
            }
            return out;
        }
        // The play of a sound name: the clip the loader answers for it.
        static std::string Play(const std::string& name)
        {
            // The expected text is made by loading the name through the same loader as the code
            // under test. Whatever the loader does to a name on the way therefore applies to both
            // sides of the comparison.
            return "play " + Utf8(game::AssetLoader::Load(S(name), nullptr, game::GameSound::kClipKind, false)->get_name());
        }

        std::unique_ptr<SoundRig> sound;
    };

    // [SECTION] Construction and the per-seat arrays
    TEST_F(TableRulesBaseTest, TheArraysHaveTheSeatCountOfTheirFirstReadAndKeepIt)
    {
        Ref<TableRulesBase> plain = New<TableRulesBase>();
        EXPECT_EQ(plain->roundMark, -1);
        EXPECT_EQ(plain->myPlayerId, -1);
        EXPECT_EQ(plain->mySeatCache, -1);
        plain->SetLabelMode(S("mode_a"));
        EXPECT_EQ(Utf8(plain->labelMode), "mode_a");
        EXPECT_EQ(plain->levelRate, 0);
        EXPECT_TRUE(plain->stepFlag);
        EXPECT_TRUE(plain->activeFlag);
        EXPECT_TRUE(plain->readyFlag);
        // The raw field is null until the getter is called: the array is made at the first read,
        // not in the constructor. The plain rules then get four seats.
        EXPECT_EQ(plain->SeatValues.Get(), nullptr);
        EXPECT_EQ(plain->get_SeatValues()->get_Length(), 4);
        EXPECT_EQ(plain->get_SeatStates()->get_Length(), 4);
        EXPECT_EQ(plain->get_SeatData()->get_Length(), 4);

        Ref<SixSeatRules> six = New<SixSeatRules>();
        Ref<Array<int32_t>> values = six->get_SeatValues();
        EXPECT_EQ(values->get_Length(), 6);
        EXPECT_EQ(six->get_SeatStates()->get_Length(), 6);
        // Only arrays not yet read can take the new count. Values and states were made with 6 and
        // stay so, while the seat data array is first read after this line and gets 2.
        six->seats = 2;
        // The pointers are compared, not just the lengths, because a new array of the same size
        // would lose the values stored per seat.
        EXPECT_EQ(six->get_SeatValues().Get(), values.Get());
        EXPECT_EQ(six->get_SeatStates()->get_Length(), 6);
        EXPECT_EQ(six->get_SeatData()->get_Length(), 2);  // first read after the change
    }

    TEST_F(TableRulesBaseTest, TheCurrentRulesAreTheCurrentGameWhenItIsRules)
    {
        // A plain game can be current without being table rules. The rules getter must then answer
        // null rather than hand out an object of the wrong type.
        Ref<game::GameBase> plain = New<game::GameBase>();
        game::GameBase::SetCurrent(plain);
        EXPECT_EQ(TableRulesBase::get_Current().Get(), nullptr);
        game::GameBase::SetCurrent(nullptr);
        Ref<SixSeatRules> rules = New<SixSeatRules>();
        TableRulesBase::SetCurrent(rules);
        EXPECT_EQ(TableRulesBase::get_Current().Get(), rules.Get());
        TableRulesBase::SetCurrent(nullptr);
        EXPECT_EQ(TableRulesBase::get_Current().Get(), nullptr);
    }

    // [SECTION] The seat state record
    TEST_F(TableRulesBaseTest, ASeatStateHasItsConstructionValuesAndRoundTripsThroughItsNativeForm)
    {
        static_assert(sizeof(SeatStateNative) == 72);
        SeatState fresh;
        EXPECT_EQ(fresh.extraText.Get(), nullptr);
        EXPECT_EQ(Utf8(fresh.nickname), SeatState::kDefaultNickname);
        EXPECT_EQ(fresh.voiceKind + fresh.score + fresh.timeValue + fresh.level, 0);
        // The state starts at -1, unlike the other numbers of the record, which start at 0.
        EXPECT_EQ(fresh.state, -1);
        EXPECT_EQ(fresh.numberC + fresh.timerOn + fresh.timerTicks + fresh.waitTicks + fresh.spare, 0);
        EXPECT_EQ(Utf8(fresh.composedText), SeatState::kDefaultComposedText);
        EXPECT_EQ(fresh.badgeTicks + fresh.settleTicks, 0);

        SeatState state;
        // The text mixes Chinese and ASCII characters, so the comparison with the UTF-8 literal
        // below would show a wrong encoding in the native form.
        state.extraText = S("南风 east");
        state.voiceKind = 2;
        state.score = -1234567;
        state.level = 5;
        state.state = 7;
        state.spare = -3;
        // A fresh record has a default text here. Setting null checks that null stays null in both
        // directions and that the default does not come back when the record is rebuilt.
        state.composedText = nullptr;
        state.badgeTicks = -9;
        state.settleTicks = 15;
        SeatStateNative native{};
        // The native record owns the strings written by this call until FreeNative releases them,
        // so each conversion needs its matching free.
        SeatStateNative::ToNative(state, native);
        EXPECT_STREQ(native.extraText, "南风 east");
        EXPECT_STREQ(native.nickname, SeatState::kDefaultNickname);
        EXPECT_EQ(native.composedText, nullptr);
        EXPECT_EQ(native.voiceKind, 2);
        EXPECT_EQ(native.score, -1234567);
        EXPECT_EQ(native.level, 5);
        EXPECT_EQ(native.state, 7);
        EXPECT_EQ(native.spare, -3);
        EXPECT_EQ(native.badgeTicks, -9);
        EXPECT_EQ(native.settleTicks, 15);
        SeatState back = SeatStateNative::FromNative(native);
        EXPECT_EQ(Utf8(back.extraText), "南风 east");
        EXPECT_EQ(Utf8(back.nickname), SeatState::kDefaultNickname);
        EXPECT_EQ(back.composedText.Get(), nullptr);
        EXPECT_EQ(back.voiceKind, 2);
        EXPECT_EQ(back.score, -1234567);
        EXPECT_EQ(back.level, 5);
        EXPECT_EQ(back.state, 7);
        EXPECT_EQ(back.badgeTicks, -9);
        EXPECT_EQ(back.settleTicks, 15);
        SeatStateNative::FreeNative(native);  // the sanitizer build reports a leak otherwise
        EXPECT_EQ(native.extraText, nullptr);
        EXPECT_EQ(native.nickname, nullptr);
        SeatStateNative::FreeNative(native);  // already freed: nothing more
    }

    // The numbers sit where the records of every game expect them.
    TEST_F(TableRulesBaseTest, ASeatStatesFieldsKeepTheirOffsets)
    {
        SeatState s;
        const char* base = reinterpret_cast<const char*>(&s);
        // Gives the distance in bytes of a field from the start of the record.
        auto at = [base](const void* field) { return (int)(reinterpret_cast<const char*>(field) - base); };
        // The layout is two 8-byte references, ten 4-byte numbers from 16 to 55, a third reference
        // at 56 and two more numbers. That is 24 + 48 = 72 bytes, the size asserted for the native
        // form above. Adding, removing or reordering a field moves the ones after it.
        EXPECT_EQ(at(&s.extraText), 0);
        EXPECT_EQ(at(&s.nickname), 8);
        EXPECT_EQ(at(&s.voiceKind), 16);
        EXPECT_EQ(at(&s.state), 32);
        EXPECT_EQ(at(&s.timerOn), 40);
        EXPECT_EQ(at(&s.waitTicks), 48);
        EXPECT_EQ(at(&s.spare), 52);
        EXPECT_EQ(at(&s.composedText), 56);
        EXPECT_EQ(at(&s.badgeTicks), 64);
        EXPECT_EQ(at(&s.settleTicks), 68);
    }

    // [SECTION] The word filter
    TEST_F(TableRulesBaseTest, TheFilterMatchesWordsOnTheWideCharactersThatRemainAfterStripping)
    {
        // Words are separated by "|". The leading and the doubled separator leave empty pieces,
        // which must not count as words: an empty word is contained in any text, and u"好人" below
        // would then be replaced too.
        ServeWordList(u"|坏蛋||骗子");
        struct Case
        {
            std::u16string text;
            bool replaced;
        } const cases[] = {
            { u"你是坏蛋", true },
            { u"坏，蛋", true },           // a wide strip text between the characters
            { u"坏x1!蛋", true },          // ASCII between the characters
            { u"bad egg 123", false },     // ASCII only
            { u"\u0255hello", true },      // already marked
            { u"好人", false },
            { u"骗 子", true },
        };
        // In u"坏x1!蛋" the three ASCII characters are stripped, the remaining 坏蛋 is in the list,
        // and the text is replaced. The text that starts with U+0255 holds no listed word; the
        // mark alone is enough.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(Utf8(Chars(c.text)));
            // A match replaces the whole text, not just the word. Without a match the text comes
            // back as it was given: stripping serves the comparison and does not change the
            // result, so "bad egg 123" keeps all its characters.
            EXPECT_EQ(Utf8(TableRulesBase::FilterText(Chars(c.text), S("***"))), c.replaced ? "***" : Utf8(Chars(c.text)));
        }
        EXPECT_EQ(Utf8(TableRulesBase::FilterText(S(""), S("***"))), "");
        EXPECT_EQ(Utf8(TableRulesBase::FilterText(nullptr, S("***"))), "");
        // The mark put in front is the same U+0255 that makes the filter replace a text without
        // finding a word in it.
        EXPECT_EQ(Utf8(TableRulesBase::MarkForbidden(S("你是坏蛋"))), "\u0255你是坏蛋");
        // Besides the ASCII characters, the ideographic space U+3000 and the full-width
        // exclamation mark are dropped.
        EXPECT_EQ(Utf8(TableRulesBase::StripToWide(Chars(u"a坏\u3000b蛋 ！"))), "坏蛋");
        EXPECT_TRUE(s_Lines.empty());
    }

    TEST_F(TableRulesBaseTest, AWordListThatCannotBeReadIsLoggedAndTriedAgain)
    {
        // No list was served, so the loader answers its name with an audio clip, which is not a
        // text asset. The text then passes unfiltered and one error line is logged.
        EXPECT_EQ(Utf8(TableRulesBase::FilterText(S("你是坏蛋"), S("***"))), "你是坏蛋");
        ASSERT_EQ(s_Lines.size(), 1u);
        EXPECT_EQ(s_Lines[0].first, 2);
        EXPECT_EQ(s_Lines[0].second, TableRulesBase::kWordListMissing);
        // The cache stays null after the failure, which is what lets the next call read the list
        // again.
        EXPECT_EQ(TableRulesBase::wordList.Get(), nullptr);
        // This replaces the clip that the failed read left in the asset map under the list's name.
        ServeWordList(u"坏蛋");
        EXPECT_EQ(Utf8(TableRulesBase::FilterText(S("你是坏蛋"), S("***"))), "***");
        // The count is still one: the successful second read adds no line.
        EXPECT_EQ(s_Lines.size(), 1u);
    }

    // [SECTION] Fixed-width texts
    TEST_F(TableRulesBaseTest, AFixedWidthTextKeepsAsManyCharactersAsItHoldsAboveTheFullStop)
    {
        struct Case
        {
            // The lengths in the cases are given explicitly because a u16string built from a bare
            // literal ends at its first NUL.
            std::u16string text;
            const char* expected;
        } const cases[] = {
            { std::u16string(u"12.5\0\0\0", 7), "12." },
            { std::u16string(u"abc\0\0", 5), "abc" },
            { std::u16string(u"\0abc", 4), "" },
            { u"", "" },
            { u"..--", "" },
            { u"name", "name" },
        };
        // The number of characters above '.' gives the length kept from the front, not which
        // characters are kept. In "12.5" the characters 1, 2 and 5 count, so the first three are
        // kept and the result is "12.". In "..--" none counts, since '-' lies just below '.'.
        for (const Case& c : cases)
            EXPECT_EQ(Utf8(TableRulesBase::TrimFixedText(Chars(c.text))), c.expected);
        // The null error is looked for in the game log capture, not among the lines of the sink
        // set in SetUp.
        GameLogCapture log;
        EXPECT_EQ(Utf8(TableRulesBase::TrimFixedText(nullptr)), "");
        EXPECT_TRUE(log.Contains(TableRulesBase::kTrimNullError));
    }

    // [SECTION] Seat scores
    TEST_F(TableRulesBaseTest, SeatScoresReadTheRoomRecordBySeatOrThePlayerBeforeTheSeat)
    {
        Ref<game::RoomInfo> room = New<game::RoomInfo>();
        // The two rounds differ so that the test shows which one is read. The first has two seats,
        // all zero; the last has 40 at seat 0 and 42 at seat 2, a seat that the first round does
        // not even have.
        Ref<game::RoundRecord> first = New<game::RoundRecord>(), last = New<game::RoundRecord>();
        first->Scores = Array<int32_t>::New(2);
        last->Scores = Array<int32_t>::New(3);
        last->Scores->at(0) = 40;
        last->Scores->at(2) = 42;
        room->Rounds->Add(first);
        room->Rounds->Add(last);
        game::RoomSession::get_Instance()->CurrentRoom = room;
        Ref<SixSeatRules> rules = New<SixSeatRules>();
        // With the last argument true the score comes from the last round of the room, with the
        // seat used directly as the index.
        EXPECT_EQ(rules->ApplySeatScore(0, 5, 2, true), 40);
        EXPECT_EQ(rules->ApplySeatScore(2, 5, 2, true), 42);

        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->tableConfig = New<game::TableConfig>();
        api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
        api->tableConfig->levelRecords->at(0) = New<game::LevelRecord>();
        api->tableConfig->levelRecords->at(0)->rate = 2;
        Ref<game::PlayerInfo> player = New<game::PlayerInfo>();
        player->UserId = 31;
        // The value lies above 32 bits: 0x100000010 is 4294967312, and its low 32 bits are just
        // 16. The returned number therefore cannot equal the stored one.
        player->Coins = 0x100000010;
        api->players = New<game::RequestApi::PlayerList>();
        api->players->Add(player);
        // With the last argument false the record is the one before the seat in the player list.
        // Seat 0 has none, so the result is 0 and no coins change; seat 1 below means list
        // position 0.
        EXPECT_EQ(rules->ApplySeatScore(0, 5, 2, false), 0);  // list position -1
        EXPECT_EQ(player->Coins, 0x100000010);
        const int32_t after = rules->ApplySeatScore(1, 5, 2, false);
        EXPECT_NE(player->Coins, 0x100000010);
        // The coins are stored in 64 bits but returned in 32, so the expectation cuts the stored
        // value the same way. Going through the unsigned types makes the cut explicit.
        EXPECT_EQ(after, (int32_t)(uint32_t)(uint64_t)player->Coins);  // the low 32 bits
        api->tableConfig = nullptr;
    }

    // [SECTION] Sprites, table texts and sounds
    TEST_F(TableRulesBaseTest, NamedSpritesCoverIndexesZeroToTen)
    {
        Ref<SixSeatRules> rules = New<SixSeatRules>();
        Ref<MorvaEngine::GameObject> seat = Engine().CreateGameObject("Seat");
        // Both ends of the range are valid, and the first index beyond each end, 11 and -1, must
        // leave no entry in the log.
        rules->SetNamedSprite(seat, 0);
        rules->SetNamedSprite(seat, 10);
        rules->SetNamedSprite(seat, 11);
        rules->SetNamedSprite(seat, -1);
        EXPECT_EQ(Played(), (Strings{ "sprite mark_0-1 on", "sprite mark_10-1 on" }));
    }

    TEST_F(TableRulesBaseTest, TableTextModeTwoPlaysThePhraseAndOtherModesHideThePanels)
    {
        Ref<SixSeatRules> rules = New<SixSeatRules>();
        PanelProbe kept;
        // The text is split at the underscore into a phrase and a number. With the game key "six",
        // "hello_12" becomes voice_six_hello_phrase12_v, and the panels stay open.
        rules->OnTableText(S("hello_12"), 2);
        EXPECT_FALSE(kept.Closed());
        EXPECT_EQ(Played(), (Strings{ Play("voice_six_hello_phrase12_v") }));
        game_test::CallLog::Clear();
        // Each of these two texts costs one log line and plays nothing, hence the two lines
        // expected below.
        rules->OnTableText(S("hello"), 2);  // no number: nothing can be named
        rules->OnTableText(S("hello_x"), 2);
        EXPECT_TRUE(Played().empty());
        EXPECT_EQ(s_Lines.size(), 2u);
        EXPECT_FALSE(kept.Closed());
        // The same text that played a phrase in mode 2 is silent in mode 1, which closes the
        // panels instead.
        rules->OnTableText(S("hello_12"), 1);
        EXPECT_TRUE(Played().empty());
        EXPECT_TRUE(kept.Closed());
    }

    TEST_F(TableRulesBaseTest, TableSoundNamesFollowTheirForm)
    {
        // Form 0 picks a fixed name by the variant. Forms 1 to 3 ignore fixed names and build one
        // from the other arguments: with "pair", 3, "cards" and "win", form 1 gives
        // snd_pair_3_win, form 2 cards/sound/win and form 3 cards/sound/pair_3_win.
        struct Case
        {
            int32_t form, variant;
            const char* expected;
        } const cases[] = {
            { 0, 0, "snd_deal" }, { 0, 7, "snd_turn" }, { 0, 8, "" }, { 0, -1, "" },
            { 1, 0, "snd_pair_3_win" }, { 2, 0, "cards/sound/win" }, { 3, 0, "cards/sound/pair_3_win" }, { 4, 0, "" },
        };
        for (const Case& c : cases)
        {
            game_test::CallLog::Clear();
            TableRulesBase::PlayTableSound(c.form, c.variant, S("pair"), 3, S("cards"), S("win"));
            EXPECT_EQ(Played(), (Strings{ Play(c.expected) })) << c.form << " " << c.variant;
        }
    }

    TEST_F(TableRulesBaseTest, CuesNeedAViewAndPairSoundsAndNamesComeFromTheNamedTable)
    {
        Ref<SixSeatRules> rules = New<SixSeatRules>();
        rules->PlayCueSound(1);
        EXPECT_TRUE(Played().empty());
        // Before this line the cue was silent because no view was set. The rules object serves as
        // its own view here, since the test needs just a view that is not null.
        rules->set_View(rules);
        // Kinds 1, 2 and 3 take the suffixes a, b and c; kind 0 takes the plain cue name. It comes
        // last to show that the choice does not depend on the previous cue.
        for (int32_t kind : { 1, 2, 3, 0 })
            rules->PlayCueSound(kind);
        rules->PlayPairSound(2, 9);
        EXPECT_EQ(Played(), (Strings{ Play("snd_cue_a"), Play("snd_cue_b"), Play("snd_cue_c"), Play("snd_cue"), Play("voice_six_2_9_v") }));
        // The fixed names have the indexes 0 to 13, so 13 is the last name and 14 the first index
        // past the end. GetName on the rules has the same bounds.
        EXPECT_EQ(Utf8(NamedRulesBase::GetFixedName(0)), "无牛");
        EXPECT_EQ(Utf8(NamedRulesBase::GetFixedName(13)), "炸弹");
        EXPECT_EQ(Utf8(NamedRulesBase::GetFixedName(14)), "");
        EXPECT_EQ(Utf8(rules->GetName(3)), "牛三");
        EXPECT_EQ(Utf8(rules->GetName(-1)), "");
        EXPECT_EQ(Utf8(rules->GetName(14)), "");
    }

    TEST_F(TableRulesBaseTest, AnImageSpriteComesFromAWholeTextureAndAnythingElseChangesNothing)
    {
        // The same text is used to set the answer, to count the calls and to read the last
        // arguments, so a change of the signature has one place to be followed.
        constexpr const char* kCreateSprite =
            "MorvaEngine.Sprite::INTERNAL_CALL_Create(MorvaEngine.Texture2D,MorvaEngine.Rect&,MorvaEngine.Vector2&,System.Single,"
            "System.UInt32,MorvaEngine.SpriteMeshType,MorvaEngine.Vector4&)";
        Ref<TableRulesBase> rules = New<TableRulesBase>();
        Ref<MorvaEngine::UI::Image> image = AddScript<MorvaEngine::UI::Image>("Badge");
        Ref<MorvaEngine::Sprite> made = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "made"));
        fake_engine::Recorder().SetObjectResult(kCreateSprite, made.GetObject());
        // An asset name ends in "_s", with an index that is not negative put before it: "badge"
        // with 3 asks for badge3_s, and "badge" with -1 for badge_s.
        s_Assets["badge_s"] = Ref<MorvaEngine::Object>::FromObject(fake_engine::NewTexture(ClassOf<MorvaEngine::Texture2D>(), "badge", 64, 32));
        s_Assets["badge3_s"] = Engine().CreateGameObject("NotATexture");

        // These calls pass false for the activity, yet the object must remain active: when no
        // texture is found the method returns before it touches the image or its object.
        rules->SetImageSprite(image, S("badge"), 3, false);  // another kind of asset
        rules->SetImageSprite(image, S("gone"), -1, false);  // no asset
        EXPECT_EQ(image->get_sprite().Get(), nullptr);
        EXPECT_TRUE(image->get_gameObject()->get_activeSelf());
        EXPECT_EQ(fake_engine::Recorder().Count(kCreateSprite), 0u);

        rules->SetImageSprite(image, S("badge"), -1, false);
        EXPECT_EQ(image->get_sprite().Get(), made.Get());
        // The rectangle 0, 0, 64, 32 covers the whole texture, whose size was given above, and
        // 0.5, 0.5 sets the pivot in its middle.
        EXPECT_EQ(fake_engine::Recorder().Last(kCreateSprite)->args, "<Texture2D>, 0, 0, 64, 32, 0.5, 0.5, 100, 0, 1, 0, 0, 0, 0");
        EXPECT_FALSE(image->get_gameObject()->get_activeSelf());
    }

    TEST_F(TableRulesBaseTest, TheUsersSeatLevelRateAndVoiceComeFromTheRequestApi)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
        me->Place = 0;
        me->LevelIndex = 1;
        me->Attr5 = 3;
        api->myPlayer = me;
        api->players = New<game::RequestApi::PlayerList>();
        api->players->Add(me);
        // The second place in the list is present but null, so a voice for player 1 has to check
        // the entry as well as the index.
        api->players->Add(nullptr);
        api->tableConfig = New<game::TableConfig>();
        api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            api->tableConfig->levelRecords->at(i) = New<game::LevelRecord>();
            // The two rates differ, 10 and 11, so a read of the wrong record shows. The user's
            // level index is 1 and the expected rate is 11.
            api->tableConfig->levelRecords->at(i)->rate = 10 + i;
        }
        Ref<SixSeatRules> rules = New<SixSeatRules>();
        // Places count from 0 and seat numbers from 1, so place 0 is seat 1.
        EXPECT_EQ(rules->get_MySeatNumber(), 1);
        rules->LoadLevelRate();
        EXPECT_EQ(rules->levelRate, 11);
        rules->PlayPlayerVoice(0, 2);
        rules->PlayPlayerVoice(1, 2);  // nobody there: no sound
        EXPECT_EQ(Played(), (Strings{ Play("voice_six_3_v") }));
        api->tableConfig = nullptr;
        api->myPlayer = nullptr;
    }

    // Looks for an error line, level 2, that contains the given part. Tests that check several
    // steps must clear the lines between them, or an earlier error would still be found.
    bool LoggedError(const std::string& part)
    {
        for (const auto& line : s_Lines)
            if (line.first == 2 && line.second.find(part) != std::string::npos)
                return true;
        return false;
    }

    // The level's rate comes from the server's level records through the user's level index:
    // a missing record keeps the rate, with a log line, instead of raising.
    TEST_F(TableRulesBaseTest, ALevelRateWithoutItsRecordKeepsTheRateAndIsLogged)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
        Ref<SixSeatRules> rules = New<SixSeatRules>();
        // 7 is set beforehand so that a rate overwritten with zero would be noticed.
        rules->levelRate = 7;
        api->tableConfig = New<game::TableConfig>();
        const struct
        {
            // The cases build on each other and must keep their order. The new one-element array
            // holds null, so level index 1 is first past its end, and index 0 in the next case
            // then meets the null record.
            const char* what;
            std::function<void()> set;
        } cases[] = {
            {"no player record", [&] { api->myPlayer = nullptr; }},
            {"no level records", [&] { api->myPlayer = me; }},
            {"a level past the records", [&] { api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New(1); me->LevelIndex = 1; }},
            {"a null record", [&] { me->LevelIndex = 0; }},
            {"no table configuration", [&] { api->tableConfig = nullptr; }},
        };
        for (const auto& c : cases)
        {
            c.set();
            // Each case must log its own line; one left from the case before would otherwise
            // satisfy the check.
            s_Lines.clear();
            rules->LoadLevelRate();
            EXPECT_EQ(rules->levelRate, 7) << c.what;
            EXPECT_TRUE(LoggedError(TableRulesBase::kNoLevelRecord)) << c.what;
        }
        api->myPlayer = nullptr;
    }

    // A seat object from the scene without its Selectable is logged and left as it was: no
    // sprite, mark or activity changed.
    TEST_F(TableRulesBaseTest, AReadySeatWithoutASelectableChangesNothing)
    {
        Ref<SixSeatRules> rules = New<SixSeatRules>();
        Ref<MorvaEngine::GameObject> seat = Engine().CreateGameObject("Seat");
        Ref<MorvaEngine::GameObject> mark = Engine().CreateGameObject(TableRulesBase::kReadyChildPath);
        // The mark is not attached to the seat. The recorder answers the search for a child with
        // it, so the code under test finds it all the same.
        fake_engine::Recorder().SetObjectResult("MorvaEngine.Transform::Find(System.String)", mark->get_transform().GetObject());
        rules->SetSeatReady(seat, true, 0, false);
        EXPECT_TRUE(LoggedError(TableRulesBase::kNoSelectable));
        EXPECT_TRUE(Played().empty());
        EXPECT_TRUE(mark->get_activeSelf());
        EXPECT_TRUE(seat->get_activeSelf());

        s_Lines.clear();
        // The same call is repeated with just this component added, so the changes checked below
        // depend on it alone.
        Ref<MorvaEngine::UI::Selectable> selectable = AddScriptTo<MorvaEngine::UI::Selectable>(seat);
        rules->SetSeatReady(seat, true, 0, false);
        EXPECT_FALSE(LoggedError(TableRulesBase::kNoSelectable));
        EXPECT_EQ(Played(), (Strings{ std::string("sprite ") + TableRulesBase::kReadySprite + "-1 on" }));
        EXPECT_FALSE(mark->get_activeSelf());
        EXPECT_FALSE(selectable->get_interactable());
        EXPECT_FALSE(seat->get_activeSelf());
    }

    // The user's seat is read from the player records (the record's place, counted from 1);
    // the level's rate, which the old refresh took, is not a seat.
    TEST_F(TableRulesBaseTest, TheSeatRefreshReadsTheUsersPlaceNotTheLevelRate)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->tableConfig = New<game::TableConfig>();
        api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
        api->tableConfig->levelRecords->at(0) = New<game::LevelRecord>();
        // A rate of 50 cannot be mistaken for one of the expected seats, so taking the level's
        // rate for the seat would fail at once.
        api->tableConfig->levelRecords->at(0)->rate = 50;
        Ref<game::PlayerInfo> other = New<game::PlayerInfo>();
        other->UserId = 7;
        other->Place = 0;
        Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
        me->UserId = 9;
        me->Place = 2;
        me->LevelIndex = 0;
        api->players = New<game::RequestApi::PlayerList>();
        api->players->Add(other);
        api->players->Add(me);
        Ref<SixSeatRules> rules = New<SixSeatRules>();
        // The cases change the same records in turn and depend on their order. In the third the
        // user's own record is still set, but it is gone from the player list, and the seat
        // becomes 0.
        const struct
        {
            const char* what;
            std::function<void()> set;
            int32_t seat;
        } cases[] = {
            {"the third seat", [&] { api->myPlayer = me; }, 3},
            {"the first seat", [&] { me->Place = 0; }, 1},
            {"not in the player list", [&] { api->players->RemoveAt(1); }, 0},
            {"no player record", [&] { api->myPlayer = nullptr; }, 0},
        };
        for (const auto& c : cases)
        {
            c.set();
            // The value starts at -5 so that an expected 0 proves that the refresh wrote it.
            rules->mySeatValue = -5;
            rules->RefreshMySeat();
            EXPECT_EQ(rules->mySeatValue, c.seat) << c.what;
        }
        api->tableConfig = nullptr;
    }
}

}  // namespace table_rules_base_tests
