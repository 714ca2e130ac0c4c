// Configuration tables, the per-id settings file and the room notice texts, on a scratch
// folder that stands for the persistent data path.
#include "Game/Tests/GameTestSupport.h"

#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Common/ConfigTable.h"
#include "Game/Common/SettingsFile.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Text/TextAsset.h"

namespace config_table_tests
{

using namespace game_test;
using game::ConfigTable;

namespace
{
    // Takes the text through c_str(), so it ends at the first zero byte.
    Ref<System::String> S(const std::string& utf8) { return Ref<System::String>(QuoraxStringNew(utf8.c_str())); }
    using quorax_test::Utf8;
    constexpr const char* kGetBytes = "MorvaEngine.TextAsset::get_bytes()";
    // Reads in binary mode so line ends are compared as they were written. A file that doesn't
    // exist gives "" just as an empty one does, and the settings test relies on that before its
    // first Save.
    std::string Raw(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    class ConfigTableTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // mkdtemp replaces the X's in place, so this has to be a writable array and not a
            // pointer to a literal.
            char pattern[] = "/tmp/morva-config-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Folder = pattern;
            // Code that asks the engine for the persistent data path now gets the scratch folder.
            // IdSettingsFile finds its file this way, so the answer must be in place before a test
            // calls Init.
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", S(m_Folder).GetObject());
        }
        void TearDown() override
        {
            system(("rm -rf '" + m_Folder + "'").c_str());
            GameTest::TearDown();
        }
        std::string m_Folder;
    };

    TEST_F(ConfigTableTest, KeysMatchWithoutCaseAndTheFirstCarrierWins)
    {
        Ref<ConfigTable> t = New<ConfigTable>();
        EXPECT_EQ("", Utf8(t->GetValue(S("key"))));
        t->AddLine(S("Key"));
        t->AddLine(S("key=A"));
        t->AddLine(S("KEY=B"));
        t->AddLine(S("empty="));
        t->AddLine(S("keyX"));
        t->AddLine(S("volume=3"));
        EXPECT_EQ("A", Utf8(t->GetValue(S("key"))));
        EXPECT_EQ("A", Utf8(t->GetValue(S("KeY"))));
        EXPECT_EQ("", Utf8(t->GetValue(S("empty"))));
        EXPECT_EQ("", Utf8(t->GetValue(S("vol"))));  // a longer key is no match
        EXPECT_EQ(5, t->IndexOfKey(S("vol")));     // but IndexOfKey finds it
        EXPECT_EQ(0, t->IndexOfKey(S("KEY")));
        EXPECT_EQ(-1, t->IndexOfKey(S("none")));
        t->SetValue(S("VOLUME"), S("7"));
        EXPECT_EQ("VOLUME=7", Utf8(t->GetLine(5)));   // replaced in place, in the new case
        t->SetValue(S("new"), S("1"));
        EXPECT_EQ(7, t->Count());
        EXPECT_EQ("new=1", Utf8(t->GetLine(6)));
        t->SetValueAt(-1, S("x"), S("y"));
        t->SetValueAt(0, S("a"), S("b"));
        EXPECT_EQ("a=b", Utf8(t->GetLine(0)));
        EXPECT_EQ("x=y", Utf8(t->GetLine(7)));
        // The table now holds 8 lines, so 8 is the first index past the end. Too large and
        // negative indexes raise different exceptions, which matters to a caller that catches only
        // one of them.
        EXPECT_TRUE(Raises<System::InvalidOperationException>([&] { t->GetLine(8); }));
        EXPECT_TRUE(Raises<System::InvalidOperationException>([&] { t->SetLine(8, S("z")); }));
        EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>([&] { t->GetLine(-1); }));
        t->Clear();
        EXPECT_EQ("", Utf8(t->GetText()));
    }

    TEST_F(ConfigTableTest, FilesRoundTripAnyLineEndAndFailuresAreLogged)
    {
        GameLogCapture log;
        Ref<ConfigTable> t = New<ConfigTable>();
        t->AddLine(S("a=1"));
        t->AddLine(S("名=值"));
        t->AddLine(S("raw line"));
        const std::string path = m_Folder + "/s.txt";
        t->Save(S(path));
        EXPECT_EQ("a=1\n名=值\nraw line\n", Raw(path));
        Ref<ConfigTable> back = New<ConfigTable>();
        // The second argument picks the source: true reads a file at the path, false asks for a
        // text asset by name.
        EXPECT_TRUE(back->Load(S(path), true));
        // GetText joins the lines with nothing between them, so its result can't be cut back into
        // lines.
        EXPECT_EQ("a=1名=值raw line", Utf8(back->GetText()));
        std::ofstream(m_Folder + "/crlf.txt", std::ios::binary) << "a=1\r\nb=2\r\n";
        // Load replaces the earlier content: the three lines are gone and two remain. The "\r" is
        // dropped too, or the value of b would be "2\r".
        EXPECT_TRUE(back->Load(S(m_Folder + "/crlf.txt"), true));
        EXPECT_EQ(2, back->Count());
        EXPECT_EQ("2", Utf8(back->GetValue(S("b"))));

        // A missing file empties the table, unlike the failed text and asset loads further down,
        // which keep the old lines.
        EXPECT_FALSE(back->Load(S(m_Folder + "/missing.txt"), true));
        EXPECT_EQ(0, back->Count());  // emptied
        EXPECT_FALSE(log.Contains("settings not loaded: "));  // a first start has no file yet
        // The folder doesn't exist. Save reports this only through the log: nothing is raised and
        // the table keeps its lines.
        t->Save(S(m_Folder + "/no/such/s.txt"));
        EXPECT_TRUE(log.Contains("settings not saved: "));
        EXPECT_EQ(3, t->Count());

        // Text (and text assets) cut at "\n", empty pieces kept.
        EXPECT_FALSE(t->LoadFromText(S("")));
        EXPECT_EQ(3, t->Count());
        // Two lines and a final "\n" make three pieces, the last one empty. Loading a file with
        // the same ending gave two lines, so the count depends on the way in.
        EXPECT_TRUE(t->LoadFromText(S("a=1\nb=2\n")));
        EXPECT_EQ(3, t->Count());
        EXPECT_EQ("", Utf8(t->GetLine(2)));
        EXPECT_FALSE(t->Load(S("no loader"), false));  // no resource loader installed: as a missing asset
        EXPECT_EQ(3, t->Count());
    }

    TEST_F(ConfigTableTest, TheTextAssetFormGoesThroughTheAssetLoader)
    {
        // The bundle manager's resource loader serves a text asset for "empty" and "settings",
        // a game object for "object"; the recorded get_bytes answers the bytes set before each load.
        game::BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) {
            const std::string text = Utf8(name);
            if (text == "empty" || text == "settings")
                return Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::TextAsset>(), text.c_str()));
            if (text == "object")
                return Ref<MorvaEngine::Object>(FakeEngine::Get().CreateGameObject("NotText"));
            return Ref<MorvaEngine::Object>();
        });
        // Sets the one answer that get_bytes gives, whichever asset is asked, so it must be called
        // before the load that is to read it. The bytes carry no terminating zero.
        const auto answer = [](const char* text) {
            Ref<Array<uint8_t>> bytes = Array<uint8_t>::New((int32_t)strlen(text));
            memcpy(bytes->data(), text, strlen(text));
            fake_engine::Recorder().SetObjectResult(kGetBytes, bytes.GetObject());
        };
        // Static so that the sink's lambda can reach it without a capture. It outlives the test,
        // hence the clear for a repeated run.
        static std::vector<std::string> lines;
        lines.clear();
        game::LevelLog::sink = game::LevelLogSink::Create([](int32_t, Ref<System::String> text) { lines.push_back(Utf8(text)); });
        Ref<ConfigTable> t = New<ConfigTable>();
        t->AddLine(S("old"));
        answer("");
        EXPECT_FALSE(t->Load(S("empty"), false));
        EXPECT_FALSE(t->Load(S("none"), false));  // no such asset
        EXPECT_FALSE(t->Load(S("object"), false));  // an asset of another kind
        // Three loads failed but only two logged: the first line already names "none", so the
        // empty asset was refused silently.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].find("No text asset none"), std::string::npos);
        game::LevelLog::sink = nullptr;
        // The line "old" is still there, so none of the three failed loads touched the table.
        EXPECT_EQ(1, t->Count());
        answer("k=v\nlast\n");
        EXPECT_TRUE(t->Load(S("settings"), false));
        EXPECT_EQ(3, t->Count());
        EXPECT_EQ("v", Utf8(t->GetValue(S("K"))));
        // The loader is static and would outlive the test; the file test above expects none to be
        // installed.
        game::BundleManager::resourceLoader = nullptr;
    }

    TEST_F(ConfigTableTest, IdSettingsInitAppendsTheKeyTheAccessorsReadAndSaveWritesIt)
    {
        GameLogCapture log;
        Ref<game::IdSettingsFile> settings = New<game::IdSettingsFile>(New<ConfigTable>());
        settings->Init(42);
        const std::string path = m_Folder + game::IdSettingsFile::kFileName;
        EXPECT_EQ("", Raw(path));  // nothing written before Save
        EXPECT_EQ(0, settings->GetInt());
        // GetInt answers 0 for a bad value as well as for a stored zero. The missing log line
        // shows that this 0 was really read.
        EXPECT_FALSE(log.Contains(game::IdSettingsFile::kReadAsZero));  // the appended line is read
        settings->SetInt(5);
        settings->Save();
        EXPECT_EQ("42_v=5\n", Raw(path));

        // A fresh object over an empty table, so the 5 can only have come from the file. The
        // unchanged text after the second Save shows that Init added no second line for the key.
        Ref<game::IdSettingsFile> again = New<game::IdSettingsFile>(New<ConfigTable>());
        again->Init(42);  // the value exists: nothing appended
        EXPECT_EQ(5, again->GetInt());
        again->Save();
        EXPECT_EQ("42_v=5\n", Raw(path));
    }

    TEST_F(ConfigTableTest, BadStoredValuesReadAsZero)
    {
        struct Case
        {
            const char* stored;
            size_t errorLines;
        };
        for (const Case& c : { Case{ "-5", 1 }, Case{ "x", 2 } })
        {
            // Declared inside the loop so that each case counts its own messages: one for a
            // negative number, two for text that is no number.
            GameLogCapture log;
            Ref<ConfigTable> table = New<ConfigTable>();
            Ref<game::IdSettingsFile> settings = New<game::IdSettingsFile>(table);
            settings->Init(7);
            // The test keeps its own reference to the table the settings object uses, and so
            // stores text that SetInt, which takes a number, would not write.
            table->SetValue(S("7_v"), S(c.stored));
            EXPECT_EQ(0, settings->GetInt()) << c.stored;
            EXPECT_EQ(c.errorLines, log.Messages().size()) << c.stored;
        }
        Ref<game::SettingsFile> base = New<game::SettingsFile>(New<ConfigTable>());
        // The base class answers -1 and an empty text, so a 0 comes from the derived class's own
        // reading.
        EXPECT_EQ(-1, base->GetInt());
        EXPECT_EQ("", Utf8(base->GetText()));
    }

    TEST(RoomNoticeTextsTest, ThirtyOneTexts)
    {
        Ref<Array<Ref<System::String>>> texts = game::RoomNoticeTexts::get_Texts();
        ASSERT_EQ(31, texts->get_Length());
        for (int32_t i = 0; i < 31; ++i)
            EXPECT_GT(texts->at(i)->get_Length(), 0);
        // The valid indexes are 0 to 30. Outside them Get answers null instead of raising, so a
        // caller has to check the result.
        EXPECT_EQ(nullptr, game::RoomNoticeTexts::Get(31).Get());
        EXPECT_EQ(nullptr, game::RoomNoticeTexts::Get(-1).Get());
    }
}

}  // namespace config_table_tests
