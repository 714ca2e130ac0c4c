/*
 * Builds a whole room screen in memory for each test and takes it down afterwards. SetUp installs
 * the fakes, puts the shared services back to a known start and ends by building the controller's
 * scene; a test then sets a room, sends messages through Dispatch and reads the outcome from the
 * call log, the notices, the log lines or the scene's objects. Much of the state sits in
 * singletons and statics that outlive a test, so what SetUp or a helper stores there has to be
 * cleared or overwritten before the next test. File access runs through a separate host object
 * that a test creates only when it needs files or data tables.
 */
#pragma once
// The room screen's test fixture: the session prefab built in code under its asset name (the
// controller with the scene references the prefab gives it: pages 0 to 3, five seat markers
// on their nodes, status item, lists, keypad, input field, labels, result panel with its
// layouts, the game room panel's host), its controller stored in SessionController.Instance
// as its creation stores it; the scene's objects have rect transforms with working
// placements; the seat-state sprites when a test asks for them; the user (501) and the current
// game entry (game 12) of the request API; rooms built from short descriptions; and a host file
// handler over a temporary persistent data folder behind BaseFun.ReadFile and
// BaseFun.WriteBytes, which also answers the data tables a test puts in memory.

#include "Game/Tests/GameTestSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Common/AutoStartControl.h"
#include "Game/Tests/CallLog.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/ListView.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Common/RoomNumberPad.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/Club/ClubListModel.h"
#include "Game/Lobby/Club/ClubRecords.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/TableViewBase.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomPanels.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/SessionTexts.h"
#include "Game/Session/Tests/Support/RoomPrefabs.h"
#include "Game/Common/TextLabel.h"
#include "Game/Common/DataTables.h"
#include "Game/Session/StartHelper.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace room_test
{
    using namespace game_test;
    using game_test::CallLog;
    using game::RoomInfo;
    using game::RoomSession;
    using game::SessionController;

    // SetUp gives this id to the request API's player and FourRoom puts it in slot 1, so both must
    // keep using the constant for the user to be found in the room.
    constexpr int32_t kMe = 501;
    // Also the upper part of the message ids: Dispatch sends kGame * 10000 + code, so code 5 goes
    // out as 120005.
    constexpr int32_t kGame = 12;

    // A host handler that reads and writes files under one folder (operations 6 and 1).
    class FolderHost
    {
    public:
        FolderHost()
        {
            // mkdtemp writes the folder's real name over the six X characters, so this must be a
            // writable array and not a pointer to a literal. m_Folder takes a copy before the
            // array goes out of scope.
            char pattern[] = "/tmp/morva-room-XXXXXX";
            m_Folder = mkdtemp(pattern);
            game::BaseFun::noHost = false;
            // The lambda captures nothing and Answer is static, so the handler holds no pointer to
            // this object; the files it answers from memory are in the static map.
            game::BaseFun::hostHandler = game::HostHandler::Create([](int32_t op, game::ObjectArray args, game::ObjectArray) {
                return Answer(op, args);
            });
            // Code that asks the engine for its persistent data path gets the temporary folder, so
            // the paths it builds from that land where the destructor removes them.
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", Str(m_Folder.c_str()).Get());
        }
        ~FolderHost()
        {
            // The map is static and outlives this host; without the clear, a later test's host
            // would still answer this test's tables.
            Memory().clear();
            game::BaseFun::hostHandler = nullptr;
            // With an error code remove_all reports a failed removal instead of throwing; an
            // exception leaving a destructor would end the whole test program.
            std::error_code ignored;
            std::filesystem::remove_all(m_Folder, ignored);
        }
        const std::string& Folder() const { return m_Folder; }
        // A file the loads answer from memory (a data table, by its path).
        void Put(const std::string& path, std::vector<uint8_t> bytes) { Memory()[path] = std::move(bytes); }
        // The path is used as given, so the caller puts Folder() in front. A file that cannot be
        // opened gives an empty vector, the same as an empty file.
        std::vector<uint8_t> Read(const std::string& path) const
        {
            std::ifstream in(path, std::ios::binary);
            return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
        }
        // Replaces the file's whole content. The stream creates no directories, so the parent of
        // the path has to exist already.
        void Write(const std::string& path, const std::vector<uint8_t>& bytes) const
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        }

    private:
        // Handles writes and the two load operations; any other operation gets null.
        static Ref<System::Object> Answer(int32_t op, const game::ObjectArray& args)
        {
            // Read before the operation is looked at, so every call that reaches this handler
            // needs a path string as its first argument.
            const std::string path = Utf8(Cast<System::String>(args->at(0)));
            if (op == game::BaseFun::kOpWriteBytes)
            {
                // Writes go to the disk alone and leave the map as it is: a path that was Put
                // before still loads its bytes from memory after a write.
                Ref<Array<uint8_t>> bytes = Cast<Array<uint8_t>>(args->at(1));
                std::ofstream out(path, std::ios::binary);
                out.write(reinterpret_cast<const char*>(bytes->data()), bytes->get_Length());
                return nullptr;
            }
            Ref<game::LoadResult> result = New<game::LoadResult>();
            if (op != game::BaseFun::kOpReadFile && op != game::BaseFun::kOpLoadFile)
                return nullptr;
            // Memory is asked first, so a Put entry hides a file of the same path on disk. The
            // stream is opened only when the map has no entry.
            auto inMemory = Memory().find(path);
            std::ifstream in;
            if (inMemory == Memory().end())
                in.open(path, std::ios::binary);
            // A failed open makes the stream test false. The caller then gets a LoadResult as its
            // constructor left it, not null, and has to look at the status.
            if (inMemory != Memory().end() || in)
            {
                std::vector<uint8_t> data =
                    inMemory != Memory().end() ? inMemory->second : std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
                result->status = game::LoadResult::kDone;
                result->bytes = Array<uint8_t>::New((int32_t)data.size());
                // An empty vector may have a null data pointer, which memcpy must not be given
                // even for zero bytes. An empty file therefore answers kDone with an array of
                // length 0, unlike a file that is not there.
                if (!data.empty())
                    memcpy(result->bytes->data(), data.data(), data.size());
            }
            return result;
        }
        // Holding the map inside a static function builds it at first use and gives all hosts the
        // same one.
        static std::map<std::string, std::vector<uint8_t>>& Memory()
        {
            static std::map<std::string, std::vector<uint8_t>> files;
            return files;
        }
        std::string m_Folder;
    };

    // One entry of MakeRoom's member list; its position in the list becomes the slot in the room's
    // Members array.
    struct Member
    {
        int32_t id;  // 0: a null slot; negative: an empty member record
        // Not read when id is 0, so it may be null there; a negative id still has its name copied
        // into the record.
        const char* name;
    };

    // Builds a room of game kGame with 8 rounds in its rules. The key follows from the number:
    // room "123456" gets the key "key-123456".
    inline Ref<RoomInfo> MakeRoom(const char* number, const std::vector<Member>& members, const std::vector<int32_t>& seats = {},
                                  const std::vector<std::vector<int32_t>>& rounds = {})
    {
        Ref<RoomInfo> room = New<RoomInfo>();
        room->RoomNumber = Str(number);
        room->RoomKey = Str((std::string("key-") + number).c_str());
        room->Rules = New<game::RoomRule>();
        room->Rules->TotalRounds = 8;
        room->Rules->GameId = kGame;
        room->Members = Array<Ref<game::RoomMember>>::New((int32_t)members.size());
        for (size_t i = 0; i < members.size(); ++i)
        {
            // Skipping keeps the index: with ids 700, 0, 702 the third member stays in slot 2 and
            // slot 1 holds null.
            if (members[i].id == 0)
                continue;
            Ref<game::RoomMember> m = New<game::RoomMember>();
            // A negative id becomes user id 0, which gives a record that exists but belongs to no
            // user, as opposed to a null slot.
            m->UserId = members[i].id < 0 ? 0 : members[i].id;
            m->Name = Str(members[i].name);
            room->Members->at((int32_t)i) = m;
        }
        // Without seats the field stays as RoomInfo's constructor left it, so an empty list here
        // does not produce an empty array.
        if (!seats.empty())
        {
            room->MemberSeats = Array<int32_t>::New((int32_t)seats.size());
            for (size_t i = 0; i < seats.size(); ++i)
                room->MemberSeats->at((int32_t)i) = seats[i];
        }
        // Each inner list is one round's scores in seat order. For { { 5, -5 }, { 3, -3 } } the
        // second round gets RoundNumber 2, Scores 3 and -3, and Seats 0 and 1.
        for (size_t r = 0; r < rounds.size(); ++r)
        {
            Ref<game::RoundRecord> round = New<game::RoundRecord>();
            round->RoundNumber = (int32_t)r + 1;
            round->Scores = Array<int32_t>::New((int32_t)rounds[r].size());
            round->Seats = Array<int32_t>::New((int32_t)rounds[r].size());
            for (size_t i = 0; i < rounds[r].size(); ++i)
            {
                round->Scores->at((int32_t)i) = rounds[r][i];
                round->Seats->at((int32_t)i) = (int32_t)i;
            }
            // Nothing here creates the Rounds list, so RoomInfo's constructor has to supply it.
            room->Rounds->Add(round);
        }
        return room;
    }

    inline Ref<Array<int32_t>> Ints(const std::vector<int32_t>& values)
    {
        Ref<Array<int32_t>> a = Array<int32_t>::New((int32_t)values.size());
        for (size_t i = 0; i < values.size(); ++i)
            a->at((int32_t)i) = values[i];
        return a;
    }

    // The reverse of Ints, for comparing a managed array with a plain vector; the array must not
    // be null.
    inline std::vector<int32_t> Values(const Ref<Array<int32_t>>& a)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < a->get_Length(); ++i)
            out.push_back(a->at(i));
        return out;
    }

    // Returned by value, so the caller holds a snapshot that later calls do not change. SetUp
    // clears the log, but calls made while it builds the scene come after that clear.
    inline std::vector<std::string> Calls()
    {
        return CallLog::Calls();
    }

    // The texts shown since SetUp emptied the list, oldest first as the list holds them.
    inline std::vector<std::string> Notices()
    {
        std::vector<std::string> out;
        Ref<game::NoticeService::TextList> shown = game::NoticeService::get_ShownTexts();
        for (int32_t i = 0; i < shown->get_Count(); ++i)
            out.push_back(Utf8(shown->get_Item(i)));
        return out;
    }

    // A text's pattern with its "{0}", "{1}", ... filled in order.
    inline std::string Filled(Ref<System::String> pattern, std::initializer_list<std::string> values)
    {
        // With the pattern "{0}/{1}" and the values "2" and "8" the result is "2/8". Only the
        // first occurrence of each mark is replaced, and the search starts from the beginning
        // every time, so a value should not itself contain a later mark.
        std::string text = Utf8(pattern);
        int index = 0;
        for (const std::string& value : values)
        {
            const std::string mark = "{" + std::to_string(index++) + "}";
            // When the mark is not in the pattern, find gives npos and replace throws
            // std::out_of_range, so a value too many stops the test.
            text.replace(text.find(mark), mark.size(), value);
        }
        return text;
    }
    // A value between the texts before and after it.
    inline std::string Around(Ref<System::String> before, const std::string& value, Ref<System::String> after)
    {
        return Utf8(before) + value + Utf8(after);
    }

    // Compares the whole entry, whereas Logged accepts a part of the line.
    inline bool Called(const std::string& call)
    {
        for (const std::string& c : Calls())
            if (c == call)
                return true;
        return false;
    }

    // Coroutines started while it lives are kept for the test to step (the engine would step
    // them, and stop them with their owner's deactivation); the fake engine's start comes back
    // at its end.
    class CoroutineCatcher
    {
    public:
        // The hook is one global slot, so catchers must not overlap: the first one destroyed would
        // remove the hook for the other as well.
        CoroutineCatcher() { fake_engine::CoroutineHooks::SetStart(&Start); }
        ~CoroutineCatcher()
        {
            fake_engine::CoroutineHooks::SetStart(nullptr);
            // The reference is static and would otherwise carry this test's coroutine over to the
            // next catcher.
            routine = nullptr;
        }
        static inline Ref<System::Collections::IEnumerator> routine;  // the last one started

    private:
        // Runs no step of the coroutine, so even the code before its first yield waits until the
        // test advances it. The caller of the start gets null back, and a second start replaces
        // the first in routine.
        static QuoraxObject* Start(QuoraxObject*, QuoraxObject* routineObject)
        {
            routine = Ref<System::Collections::IEnumerator>::FromObject(routineObject);
            return nullptr;
        }
    };

    // A seat view of the room panel.
    class SeatView final : public MorvaEngine::ManagedBehaviour
    {
        // Has no behaviour of its own; MakeController adds it to the room panel's host object to
        // have a component whose rect transform RectOf can return.
        QUORAX_CLASS(SeatView, "", "SeatView", MorvaEngine::ManagedBehaviour)

    public:
        SeatView() {}
    };

    // The levelled log's lines while a room test runs: (level, text).
    inline std::vector<std::pair<int32_t, std::string>>& LevelLines()
    {
        // Static because the log sink set in SetUp is a lambda without captures and must reach the
        // list from anywhere.
        static std::vector<std::pair<int32_t, std::string>> lines;
        return lines;
    }
    inline bool Logged(int32_t level, const std::string& part)
    {
        // The level must be equal, while the text only has to contain the part.
        for (const auto& line : LevelLines())
            if (line.first == level && line.second.find(part) != std::string::npos)
                return true;
        return false;
    }

    class RoomTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Must come before the first object is created: RectOf casts each object's transform
            // to RectTransform, and the seats and panels rely on that.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            fake_engine::SpatialFakes::Get().Install();
            // Created before MakeController, which registers the session prefab in it.
            prefabs = std::make_unique<PrefabRegistry>();
            TestRoomPanel::Forget();
            LevelLines().clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
                LevelLines().emplace_back(level, Utf8(text));
            });
            CallLog::Clear();
            game::NoticeService::get_ShownTexts()->Clear();
            // The session is a singleton, so a room, query or callback of an earlier test would
            // still be there without these resets.
            Ref<RoomSession> session = RoomSession::get_Instance();
            session->Callback = nullptr;
            session->CurrentRoom = nullptr;
            session->QueriedRoom = nullptr;
            session->LastQuery = nullptr;
            session->OwnQuery = nullptr;
            session->MemberTotals = nullptr;
            Ref<game::ResumeState> resume = game::ResumeState::get_Instance();
            resume->isPlayback = false;
            resume->useFirstRoom = true;
            resume->dealIndex = -1;
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
            me->UserId = kMe;
            me->ValueD = 9;
            api->myPlayer = me;
            api->gameId = kGame;
            api->players = New<game::RequestApi::PlayerList>();
            api->currentTable = nullptr;
            api->tableView = AddScript<game::TableViewBase>("Table");
            api->gameEntries->Clear();
            entry = New<game::GameEntry>();
            entry->GameId = kGame;
            entry->QueryValue = 1200;
            entry->Name = Str("Twelve");
            entry->RoundAction = 1;
            entry->ScoreUnit = 1;
            // The list and currentEntry hold the same object, so a test that changes entry changes
            // what both of them show.
            api->gameEntries->Add(entry);
            api->currentEntry = entry;
            api->rooms->Clear();
            game::ClubService::get_Instance()->clubModel->Reset();
            // Comes last because it needs the rect transforms and the prefab registry set up
            // above.
            MakeController();
        }

        void TearDown() override
        {
            // Only tests that called UseRoot have a saved root. The flag also makes sure the
            // handle is freed once.
            if (m_RootSaved)
            {
                *RootField() = Ref<game::GameRoot>::FromObject(QuoraxGCHandleGetTarget(m_SavedRoot));
                QuoraxGCHandleFree(m_SavedRoot);
                m_RootSaved = false;
            }
            prefabs.reset();
            fake_engine::SpatialFakes::Get().Reset();
            // These statics and singleton fields would otherwise keep pointing at this test's
            // scene; they are dropped before the base class ends the fake engine's part.
            SessionController::Instance = nullptr;
            game::LevelLog::sink = nullptr;
            game::RequestApi::get_Instance()->tableView = nullptr;
            game::LobbyView::set_Instance(nullptr);
            GameTest::TearDown();
        }

        template<class T>
        Ref<T> Child(const char* name)
        {
            return AddScript<T>(name);
        }
        Ref<MorvaEngine::GameObject> Object(const char* name) { return Engine().CreateGameObject(name); }

        Ref<MorvaEngine::GameObject> Under(const char* name, Ref<MorvaEngine::GameObject> parent) { return Engine().CreateGameObject(name, parent); }
        template<class T>
        Ref<T> ScriptUnder(const char* name, Ref<MorvaEngine::GameObject> parent)
        {
            return AddScriptTo<T>(Under(name, parent));
        }
        // The room number pad's slot texts, joined in order.
        std::string PadText()
        {
            std::string text;
            for (int32_t i = 0; i < controller->DigitPad->slots->get_Length(); ++i)
                text += Utf8(controller->DigitPad->slots->at(i)->get_text());
            return text;
        }
        // Works only for objects made after SetUp chose RectTransform as the transform class.
        static Ref<MorvaEngine::RectTransform> RectOf(Ref<MorvaEngine::Component> c) { return Cast<MorvaEngine::RectTransform>(c->get_transform()); }

        // The session prefab: everything under the controller's object, registered by its
        // asset name. Seat i sits at (200 i, 0) and is 100 by 100.
        void MakeController()
        {
            Ref<MorvaEngine::GameObject> top = Object(Utf8(game::session_texts::SessionPrefab()).c_str());
            controller = AddScriptTo<SessionController>(top);
            SessionController::Instance = controller;
            prefabs->Add(Utf8(game::session_texts::SessionPrefab()), top);
            controller->Root = Under("Root", top);
            // The pages' root starts inactive, so a test can see whether the controller has
            // switched it on.
            controller->Root->SetActive(false);
            // The order of adding matters: the index in Pages is the page number.
            for (int i = 0; i < 4; ++i)
                controller->Pages->Add(Under(("Page" + std::to_string(i)).c_str(), controller->Root));
            controller->SeatViews = Array<Ref<game::SeatMarker>>::New(5);
            for (int32_t i = 0; i < 5; ++i)
            {
                // ParamNodes and SeatViews run in step: entry i of the first is the Node of seat i
                // in the second.
                Ref<game::ParamNode> node = ScriptUnder<game::ParamNode>("Node", top);
                controller->ParamNodes->Add(node);
                Ref<game::SeatMarker> seat = ScriptUnder<game::SeatMarker>("Seat", top);
                seat->Node = node;
                RectOf(seat)->set_sizeDelta(MorvaEngine::Vector2(100.0f, 100.0f));
                // Neighbours are 200 apart and 100 wide, which leaves a gap of 100, so no point
                // lies on two seats.
                RectOf(seat)->set_localPosition(MorvaEngine::Vector3(200.0f * (float)i, 0.0f, 0.0f));
                controller->SeatViews->at(i) = seat;
            }
            controller->PageObject = Under("PageObject", top);
            controller->PageThreeHidden = Under("PageThreeHidden", top);
            controller->StartControl = Under("StartControl", top);
            controller->RoomWidget = Under("RoomWidget", top);
            controller->StartHelper = ScriptUnder<game::StartHelper>("StartHelper", top);
            controller->AutoStartControl = ScriptUnder<game::AutoStartControl>("AutoStart", top);
            Ref<game::UiItem> title = ScriptUnder<game::UiItem>("Title", top);
            title->label = ScriptUnder<MorvaEngine::UI::Text>("TitleText", top);
            controller->RoomTitleItem = title;
            controller->RoundList = ScriptUnder<game::ListView>("Rounds", top);
            controller->TitleLabel = ScriptUnder<MorvaEngine::UI::Text>("ActionTitle", top);
            controller->CodeLabel = ScriptUnder<MorvaEngine::UI::Text>("Code", top);
            controller->CodeHint = ScriptUnder<MorvaEngine::UI::Text>("CodeHint", top);
            controller->NumberInput = ScriptUnder<MorvaEngine::UI::InputField>("NumberInput", top);
            controller->GameRoomPanelHost = RectOf(ScriptUnder<SeatView>("RoomPanelHost", top));
            controller->SoundSources = Array<Ref<MorvaEngine::AudioSource>>::New(1);
            controller->SoundSources->at(0) = Cast<MorvaEngine::AudioSource>(Engine().AddComponent(Under("Sound", top), ClassOf<MorvaEngine::AudioSource>()));
            controller->ItemColours = Array<MorvaEngine::Color>::New(3);
            // The red part is 0.1, 0.2 and 0.3, so a test can tell from a colour which entry was
            // used.
            for (int32_t i = 0; i < 3; ++i)
                controller->ItemColours->at(i) = MorvaEngine::Color(0.1f * (float)(i + 1), 0.0f, 0.0f, 1.0f);
            Ref<game::RoomNumberPad> pad = ScriptUnder<game::RoomNumberPad>("Keypad", top);
            pad->slots = Array<Ref<MorvaEngine::UI::Text>>::New(6);
            // Six slots hold a number such as FourRoom's "123456" exactly, one character in each,
            // and PadText reads them back in this order.
            for (int32_t i = 0; i < 6; ++i)
                pad->slots->at(i) = ScriptUnder<MorvaEngine::UI::Text>(("Slot" + std::to_string(i)).c_str(), pad->get_gameObject());
            controller->DigitPad = pad;
            controller->EndResultPanel = MakeResultPanel(top);
            Ref<game::RoomStatusItem> item = ScriptUnder<game::RoomStatusItem>("Status", top);
            item->CountText = ScriptUnder<MorvaEngine::UI::Text>("Count", top);
            item->CardText = ScriptUnder<MorvaEngine::UI::Text>("Cards", top);
            item->TotalText = ScriptUnder<MorvaEngine::UI::Text>("Total", top);
            item->InRoomGroup = Under("InRoom", top);
            item->ModeImage = ScriptUnder<MorvaEngine::UI::Image>("ModeImage", top);
            item->ModeSprites = Array<Ref<MorvaEngine::Sprite>>::New(2);
            item->ModeSprites->at(0) = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "Waiting"));
            item->ModeSprites->at(1) = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "Rounds"));
            item->WaitingMark = Under("WaitingMark", top);
            controller->RoomStatusItem = item;
        }

        // Layouts for 2, 3 and 4 members, each with its rows and its round list.
        Ref<game::ResultPanel> MakeResultPanel(Ref<MorvaEngine::GameObject> top)
        {
            Ref<game::ResultPanel> panel = ScriptUnder<game::ResultPanel>("Result", top);
            panel->GameNameText = ScriptUnder<MorvaEngine::UI::Text>("ResultGame", top);
            panel->EndTimeText = ScriptUnder<MorvaEngine::UI::Text>("ResultEnd", top);
            panel->Layouts = Array<Ref<game::ResultLayout>>::New(3);
            // Layout l has l + 2 rows, so a room of n members belongs to index n - 2: 2 members to
            // layout 0, 4 members to layout 2.
            for (int32_t l = 0; l < 3; ++l)
            {
                Ref<game::ResultLayout> layout = ScriptUnder<game::ResultLayout>("Layout", top);
                layout->RoundList = ScriptUnder<game::ListView>("LayoutRounds", top);
                layout->Rows = Array<Ref<game::ResultRow>>::New(l + 2);
                for (int32_t r = 0; r < l + 2; ++r)
                    layout->Rows->at(r) = MakeResultRow(top);
                panel->Layouts->at(l) = layout;
            }
            return panel;
        }
        Ref<game::ResultRow> MakeResultRow(Ref<MorvaEngine::GameObject> top)
        {
            Ref<game::ResultRow> row = ScriptUnder<game::ResultRow>("ResultRow", top);
            row->AvatarImage = ScriptUnder<MorvaEngine::UI::Image>("Avatar", top);
            row->NameText = ScriptUnder<MorvaEngine::UI::Text>("Name", top);
            row->IdText = ScriptUnder<MorvaEngine::UI::Text>("Id", top);
            row->ScoreText = ScriptUnder<MorvaEngine::UI::Text>("Score", top);
            row->FinalLabel = ScriptUnder<game::TextLabel>("Final", top);
            // The styles are typed as plain objects, so strings can fill them; the text then tells
            // a test which of the two a label was given.
            row->FinalStyles = Array<Ref<System::Object>>::New(2);
            row->FinalStyles->at(0) = Str("win");
            row->FinalStyles->at(1) = Str("other");
            return row;
        }

        // A game's room panel prefab for a game type, width by height.
        Ref<TestRoomPanel> AddRoomPanelPrefab(int32_t gameType, float width, float height)
        {
            // The returned panel is the registered prefab itself. The registry key is the prefix
            // followed by the game type, so each type needs its own call.
            Ref<TestRoomPanel> panel = AddScript<TestRoomPanel>("GameRoomPanel");
            RectOf(panel)->set_sizeDelta(MorvaEngine::Vector2(width, height));
            prefabs->Add(Utf8(game::session_texts::RoomPanelPrefix()) + std::to_string(gameType), panel->get_gameObject());
            return panel;
        }

        // A root object with a UI parent as the root's instance (as its wake stores it); the
        // one before comes back at the test's end.
        Ref<game::GameRoot> UseRoot()
        {
            // Only the first call in a test saves the earlier root; saving again would store this
            // test's own root and TearDown would put that back.
            if (!m_RootSaved)
            {
                m_SavedRoot = QuoraxGCHandleNew(RootField()->GetObject(), false);
                m_RootSaved = true;
            }
            Ref<game::GameRoot> root = AddScript<game::GameRoot>("GameRoot");
            // Set before the root becomes the instance, so code that reads the instance finds a UI
            // parent on it.
            root->uiRoot = Object("UiRoot");
            *RootField() = root;
            return root;
        }
        static Ref<game::GameRoot>* RootField()
        {
            // The field is looked up by its name at run time, so renaming s_Instance in GameRoot
            // breaks this without a compile error. The result points at the field's own storage,
            // and writing through it replaces the instance.
            const QuoraxField* field = QuoraxClassGetFieldFromName(ClassOf<game::GameRoot>(), "s_Instance");
            return static_cast<Ref<game::GameRoot>*>(QuoraxFieldGetStaticAddress(field));
        }

        // The seat-state sprites (codes -1 to 3) under their asset names.
        void UseSeatSprites()
        {
            for (int32_t code = -1; code <= 3; ++code)
                prefabs->AddSprite(SeatSpriteName(code));
        }
        static std::string SeatSpriteName(int32_t code)
        {
            // The code is written with its sign, so -1 puts "-1" between the prefix and the
            // suffix.
            return Utf8(game::session_texts::SeatSpritePrefix()) + std::to_string(code) + Utf8(game::session_texts::SeatSpriteSuffix());
        }

        // Table 204 with rows for these game types, loaded.
        void UseLayoutTable(FolderHost& host, const std::vector<LayoutRow>& rows)
        {
            // The bytes have to be in memory before the load asks for them, and the host must
            // still be alive at that moment, since its destructor removes the handler.
            host.Put(data_table_builder::DataTablePath(game::GameRoot::kTableFolder, 204), LayoutTable(rows));
            game::DataTables::Load(Str(game::GameRoot::kTableFolder), 204, true);
        }

        // The user in a room of four (slot 1 the user).
        Ref<RoomInfo> UseRoom(Ref<RoomInfo> room)
        {
            RoomSession::get_Instance()->CurrentRoom = room;
            return room;
        }
        Ref<RoomInfo> FourRoom()
        {
            // Seats equal slots here, so slot 1, the user, is also seat 1. Tests that need the two
            // to differ build their own room with MakeRoom.
            return MakeRoom("123456", { { 700, "Ann" }, { kMe, "Me" }, { 702, "Bo" }, { 703, "Cy" } }, { 0, 1, 2, 3 });
        }

        void Dispatch(int32_t code, const char* body, Ref<Array<int32_t>> args = nullptr)
        {
            // A null body arrives as a null string and not as an empty one, so both cases can be
            // tested.
            Ref<game::MsgHead> header = New<game::MsgHead>(kGame * 10000 + code);
            header->Args = args;
            try
            {
                controller->Dispatch(header, body != nullptr ? Str(body) : Ref<System::String>());
            }
            catch (const QuoraxExceptionWrapper& e)
            {
                // A managed exception becomes a test failure that names the code, and the test
                // goes on after it; other C++ exceptions pass through.
                ADD_FAILURE() << "Dispatch " << code << " raised " << Utf8(e.Exception()->ToString());
            }
        }

        // One slot for the whole class, filled anew by each SetUp, so a copy kept from an earlier
        // test refers to that test's scene.
        static inline Ref<SessionController> controller;
        static inline Ref<game::GameEntry> entry;
        std::unique_ptr<PrefabRegistry> prefabs;

    private:
        // Holds a live handle only while m_RootSaved is true.
        QuoraxGCHandle m_SavedRoot = kQuoraxGCHandleNone;
        bool m_RootSaved = false;
    };
}
