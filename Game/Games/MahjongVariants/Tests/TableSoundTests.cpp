// The table sound: music and effect names, the throttled effect, voice prefixes and folders
// by the voice language, seat voice numbers, voice volumes and the voice sequence, over the
// sound player's fake sources.
#include "Game/Tests/GameTestSupport.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Game/Common/Tests/Support/SoundRig.h"
#include "Game/Common/Tests/Support/TestHost.h"
#include "Game/Common/baseFun/DataTableFormat.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TableSound.h"
#include "Game/Requests/TableSettings.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Common/DataTables.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"

namespace table_sound_tests
{
    // A table whose voice language is set by the test.
    class VoiceTable final : public game::MahjongTable
    {
        QUORAX_CLASS(VoiceTable, "", "TableSoundTestTable", game::MahjongTable)

    public:
        VoiceTable() {}
        // Returns the field, so a test can switch the voice language between two calls without
        // rebuilding the table.
        int32_t get_VoiceIndex() override { return voiceIndex; }
        // 255 is also the key of the no-voice row in the voice table built further down.
        int32_t voiceIndex = 255;
    };
}

QUORAX_REGISTER(table_sound_tests::VoiceTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace table_sound_tests
{
    using namespace game_test;
    using fake_engine::ScriptRunner;
    using game::TableSound;
    using Strings = std::vector<std::string>;

    Ref<System::String> S(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

    // Gives a test its own temporary data folder, a sound rig, and a TableSound already pointing
    // at a VoiceTable. Tests set what the sound reads on the table, then check the names it
    // returns or the clip and volume on the rig's sources.
    class TableSoundTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            ScriptRunner::Install();
            // mkdtemp replaces the X characters in place, so this has to be a writable array and
            // not a pointer to a literal. After the call it holds the real path, which the next
            // lines use.
            char pattern[] = "/tmp/morva-table-sound-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            folder = pattern;
            // Reads of the persistent data path now answer with the temporary folder, so files
            // written below it go away in TearDown.
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", S(pattern).GetObject());
            rig = std::make_unique<SoundRig>();
            table = AddScript<VoiceTable>("Table");
            // Voice writes dialectVoice through this object, so it has to exist before a test
            // calls it.
            table->settings = New<game::TableSettings>();
            sound = New<TableSound>();
            sound->table = table;
        }
        void TearDown() override
        {
            // The order is the reverse of SetUp: the managed references are let go first, then the
            // rig, and the base fixture goes last.
            sound = nullptr;
            table = nullptr;
            rig.reset();
            std::system(("rm -rf '" + folder + "'").c_str());
            GameTest::TearDown();
        }
        // Sets both inputs of the voice language together. They stay in force until the next call,
        // so a loop over cases has to call this for each case.
        void Voice(bool dialect, int32_t index)
        {
            table->settings->dialectVoice = dialect;
            table->voiceIndex = index;
        }
        // Builds a seat board with one player per number, in seat order. The number goes into
        // playerState, which the sound uses as the folder part of a voice name: Seats({ 3, 4 })
        // makes seat 1 speak from folder 4.
        static Ref<game::TileSeatBoard> Seats(std::vector<int32_t> voiceNumbers)
        {
            Ref<game::TileSeatBoard> seats = New<game::TileSeatBoard>();
            seats->seats = Array<Ref<game::SeatPlayer>>::New((int32_t)voiceNumbers.size());
            for (size_t i = 0; i < voiceNumbers.size(); ++i)
            {
                seats->seats->at((int32_t)i) = New<game::SeatPlayer>();
                seats->seats->at((int32_t)i)->playerState = voiceNumbers[i];
            }
            return seats;
        }
        // A clip of that many seconds served under a name.
        static Ref<MorvaEngine::AudioClip> Serve(const std::string& name, int32_t seconds = 1)
        {
            // A clip is seconds * 100 samples on one channel at 100 samples a second, so 2 seconds
            // are 200 samples. Tests of waiting rely on this length.
            return SoundRig::ServeClip(name.c_str(), SoundRig::MadeClip(seconds * 100, 1, 100));
        }
        float Volume(const SoundRig::SourceRef& source) { return SoundRig::State(source).volume; }
        // The one effect source that holds that clip, or null.
        SoundRig::SourceRef EffectWith(const Ref<MorvaEngine::AudioClip>& clip)
        {
            // Which effect source plays a clip is the player's choice, so the sources are searched
            // by clip identity. The first match wins. Check the result for null before asking for
            // its volume.
            for (int32_t i = 0; i < rig->sound->effectSources->get_Length(); ++i)
                if (fake_engine::AudioSourceClip(rig->Effect(i).GetObject()) == clip.GetObject())
                    return rig->Effect(i);
            return nullptr;
        }

        std::string folder;
        std::unique_ptr<SoundRig> rig;
        Ref<VoiceTable> table;
        Ref<TableSound> sound;
    };

    TEST_F(TableSoundTest, MusicIsNamedPrefixInfixNameSuffixAndAnIndexOutsideHasAnEmptyMiddle)
    {
        EXPECT_EQ("table/sfx_music_table", Utf8(sound->MusicName(1)));
        // Both ends of the range are tried, one index too high and one below zero. The "music_"
        // part goes as well as the name, leaving just the prefix.
        EXPECT_EQ("table/sfx_", Utf8(sound->MusicName(6)));
        EXPECT_EQ("table/sfx_", Utf8(sound->MusicName(-1)));
        // The clip is served under the full name before playing, so finding this very object on
        // the music source proves that index 5 was turned into "table/sfx_music_draw".
        Ref<MorvaEngine::AudioClip> clip = Serve("table/sfx_music_draw");
        sound->PlayMusic(5);
        EXPECT_EQ(clip.GetObject(), fake_engine::AudioSourceClip(rig->music.GetObject()));
        EXPECT_FLOAT_EQ(TableSound::kMusicVolume, Volume(rig->music));
    }

    TEST_F(TableSoundTest, AThrottledEffectPlaysOnceWithinHalfASecondAndAgainAfter)
    {
        Ref<MorvaEngine::AudioClip> clip = Serve("table/sfx_pick");
        // The pair brackets the limit: the second call is swallowed after 0.4 s and goes through
        // after 0.5 s, so the half second itself already counts as past.
        const struct
        {
            float apart;
            int32_t plays;
        } cases[] = { { 0.4f, 1 }, { 0.5f, 2 } };
        for (const auto& c : cases)
        {
            ScriptRunner::Frame(1.0f);  // well past the last one
            sound->PlayEffectThrottled(S("pick"));
            ScriptRunner::Frame(c.apart);
            sound->PlayEffectThrottled(S("pick"));
            // The count has to start afresh for each case. If it carried on, the second case would
            // see 1 + 2 = 3 plays and not 2.
            EXPECT_EQ(c.plays, rig->TakeEffectPlays(clip)) << c.apart;
        }
    }

    TEST_F(TableSoundTest, ThePrefixAndFolderFollowTheVoiceLanguageOnlyWhileDialectVoicesAreOn)
    {
        // Prefix and folder do not fall back together: index 1 has its own prefix but shares the
        // plain folder, while index 7 falls back in both. Index 0 is a language like the others
        // here, not a sign for none.
        const struct
        {
            bool dialect;
            int32_t index;
            const char* prefix;
            const char* folder;
        } cases[] = {
            { false, 2, "table/", "table/voice" },    // off: no voice index
            { true, 1, "table/v1_", "table/voice" },  // a prefix of its own, the plain folder
            { true, 2, "table/v2_", "table/voice2" },
            { true, 6, "table/v6_", "table/voice6" },
            { true, 0, "table/v0_", "table/voice0" },
            { true, 7, "table/", "table/voice" },
        };
        for (const auto& c : cases)
        {
            Voice(c.dialect, c.index);
            EXPECT_EQ(c.prefix, Utf8(sound->get_VoicePrefix())) << c.index;
            EXPECT_EQ(c.folder, Utf8(sound->VoiceFolder(1))) << c.index;
        }
        // Without a table there are no settings to read, and the folder must still come out as the
        // plain one.
        sound->table = nullptr;
        EXPECT_EQ("table/voice", Utf8(sound->VoiceFolder(1)));
    }

    // Table 201 with the voice folders in columns 11 (plain) and 12 (dialect), rows by
    // voice index.
    void UseVoiceTable(const std::vector<std::vector<std::string>>& rows)
    {
        using namespace data_table_builder;
        DataTable t;
        // Column 0 is the integer voice index that a row is found by. The rest, up to and
        // including kDialectColumn, are text, which makes kDialectColumn + 1 cells in a row.
        t.columns.push_back({ data_table::kInt32, true });
        for (int32_t c = 1; c <= TableSound::kDialectColumn; ++c)
            t.columns.push_back({ data_table::kText });
        for (const std::vector<std::string>& row : rows)
        {
            // Cells no test looks at hold "x", so a read from the wrong column shows up as a
            // folder that matches no expected text.
            std::vector<Cell> cells(TableSound::kDialectColumn + 1, Cell(std::string("x")));
            cells[0] = (int64_t)std::stoi(row[0]);
            cells[TableSound::kPlainColumn] = row[1];
            cells[TableSound::kDialectColumn] = row[2];
            t.rows.push_back(cells);
        }
        // The bytes have to be in the host before Load asks for them, and the host is a local, so
        // the load must happen inside this function.
        TestHost host;
        host.Put(DataTablePath("datatables", TableSound::kVoiceTable), BuildDataTable(t));
        game::DataTables::Load(S("datatables"), TableSound::kVoiceTable, true);
    }

    TEST_F(TableSoundTest, ActionThreeTakesItsFolderFromTheVoiceTableUnlessItHasNoEntry)
    {
        // Traced: with dialect on, index 2 finds "north" and gives "voice_north". With it off,
        // index 2 is ignored and row 255 gives "voice_common". Rows 6 and 0 exist but have no
        // usable dialect text, so the index builds the folder. Index 3 has no row and gets the
        // plain folder, not "table/voice3".
        UseVoiceTable({ { "2", "plain2", "north" }, { "6", "plain6", "[#]" }, { "0", "plain0", "" }, { "255", "common", "" } });
        const struct
        {
            bool dialect;
            int32_t index;
            const char* folder;
        } cases[] = {
            { true, 2, "voice_north" },    // the dialect column
            { false, 2, "voice_common" },  // off: the plain column of the no-voice row
            { true, 6, "table/voice6" },   // the marker text: the index's own folder
            { true, 0, "table/voice0" },   // empty
            { true, 3, "table/voice" },    // no row: the fallback text
        };
        for (const auto& c : cases)
        {
            Voice(c.dialect, c.index);
            EXPECT_EQ(c.folder, Utf8(sound->VoiceFolder(TableSound::kTableFolderAction))) << c.index << c.dialect;
        }
        // Index 2 has "north" in the loaded table, so this would show "voice_north" if action 4
        // looked there.
        Voice(true, 2);
        EXPECT_EQ("table/voice2", Utf8(sound->VoiceFolder(4)));  // other actions never look
    }

    TEST_F(TableSoundTest, ASeatsVoiceNumberComesFromTheFinishedHandsSeatsFirstAndIsZeroWithoutOne)
    {
        // Number 0 stands in for whatever is missing: no board, a seat index outside the board, or
        // an empty seat.
        EXPECT_EQ("table/voice/0/5_chow", Utf8(sound->SeatVoiceName(5, 1, S("chow"))));  // no seats at all
        table->seatPanels = Seats({ 3, 4 });
        EXPECT_EQ("table/voice/4/5_chow", Utf8(sound->SeatVoiceName(5, 1, S("chow"))));
        EXPECT_EQ("table/voice/0/5_chow", Utf8(sound->SeatVoiceName(5, 2, S("chow"))));  // past the seats
        EXPECT_EQ("table/voice/0/5_chow", Utf8(sound->SeatVoiceName(5, -1, S("chow"))));
        table->resultPlayers = Seats({ 7, 8 });
        EXPECT_EQ("table/voice/8/5_chow", Utf8(sound->SeatVoiceName(5, 1, S("chow"))));
        // An empty seat in the finished hand's board gives 0. It does not fall back to seatPanels,
        // where seat 0 has number 3.
        table->resultPlayers->seats->at(0) = nullptr;
        EXPECT_EQ("table/voice/0/5_chow", Utf8(sound->SeatVoiceName(5, 0, S("chow"))));
    }

    TEST_F(TableSoundTest, VoiceLinesOfActionNineAreQuieter)
    {
        // Seat 0 has number 3, so the call by seat and the call by the text "3" use the same voice
        // folder, and the action number is what separates the two volumes.
        table->seatPanels = Seats({ 3 });
        Ref<MorvaEngine::AudioClip> quiet = Serve("table/voice/3/9_hello");
        Ref<MorvaEngine::AudioClip> loud = Serve("table/voice/3/8_hello");
        sound->PlaySeatVoice(9, 0, S("hello"));
        sound->PlayVoice(8, S("3"), S("hello"));
        // Both clips have to sit on effect sources at the same time. The ASSERTs stop the test
        // before a null source would be read for its volume.
        ASSERT_NE(nullptr, EffectWith(quiet).Get());
        ASSERT_NE(nullptr, EffectWith(loud).Get());
        EXPECT_FLOAT_EQ(TableSound::kQuietVoiceVolume, Volume(EffectWith(quiet)));
        EXPECT_FLOAT_EQ(TableSound::kVoiceVolume, Volume(EffectWith(loud)));
    }

    TEST_F(TableSoundTest, ASequenceSpeaksEachLineAfterTheLastOnesClipAndAMissingClipCostsNoWait)
    {
        using NameList = TableSound::NameList;
        // "one" lasts 2 s, "three" lasts the default 1 s and "two" is not served at all. In the
        // names, 12 is the voice number and 4 the action.
        Ref<MorvaEngine::AudioClip> first = Serve("table/voice/12/4_one", 2);
        Ref<MorvaEngine::AudioClip> third = Serve("table/voice/12/4_three");
        Strings told;
        // The callback records a name as its line begins, also for a line without a clip, so the
        // list shows the timing of the sequence.
        Ref<System::Action<Ref<System::String>>> callback =
            System::Action<Ref<System::String>>::Create([&](Ref<System::String> name) { told.push_back(Utf8(name)); });
        Ref<NameList> names = New<NameList>();
        for (const char* name : { "one", "two", "three" })
            names->Add(S(name));
        // The coroutine runs to its first wait inside StartCoroutine, which is why "one" is told
        // before any frame has passed.
        table->StartCoroutine(sound->PlaySequence(4, 12, names, callback));
        EXPECT_EQ(Strings{ "one" }, told);
        ASSERT_NE(nullptr, EffectWith(first).Get());
        EXPECT_FLOAT_EQ(TableSound::kSequenceVolume, Volume(EffectWith(first)));
        // 1.9 s is still inside the first clip's 2 s; the next 0.2 s carries the sequence past its
        // end.
        ScriptRunner::Frame(1.9f);
        EXPECT_EQ(Strings{ "one" }, told);
        ScriptRunner::Frame(0.2f);
        EXPECT_EQ((Strings{ "one", "two", "three" }), told);  // "two" has no clip: "three" at once
        // The last line is waited for too: the coroutine lives on until the 1 s of "three" is
        // over, which the 1.1 s frame passes.
        EXPECT_EQ(1, ScriptRunner::RunningCoroutines());
        ScriptRunner::Frame(1.1f);
        EXPECT_EQ(0, ScriptRunner::RunningCoroutines());

        // An empty list ends at once and plays nothing.
        Ref<System::Collections::IEnumerator> empty = sound->PlaySequence(4, 12, New<NameList>(), callback);
        // Stepped by hand, so a false from the first MoveNext proves there is not even one wait.
        // The count stays at the three names told above.
        EXPECT_FALSE(empty->MoveNext());
        EXPECT_EQ(3u, told.size());
    }
}
