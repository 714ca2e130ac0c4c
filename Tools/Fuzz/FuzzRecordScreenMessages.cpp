// What the record screen is handed from the server: messages 80001 to 80007, each a JSON
// body. The input is chunks, each an id byte, a 16-bit length and that many bytes of body:
//   id % 8 == 0: an id the screen does not know (80000)   1..7: 80001..80007
//   id & 0x80:   no body at all (the bytes are skipped)
// The screen is hosted as the game's tests host it: the fake engine with its transforms (a
// result or a purchase opens a message box, which is laid out as it opens) and the fake GUI,
// an empty panel registry on a recording host that starts each panel as it is asked for (so
// boxes are laid out), and a user of my own with four balances.
// Whatever came, nothing may raise and my own record keeps its four balances.
#include <string>

#include "Game/Common/GameUi.h"
#include "Game/Session/RecordScreen.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Tests/RecordingHost.h"
#include "Game/Common/PanelRegistry.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/Api/Tests/FakeGui/FakeGui.h"
#include "Platform/ClassLibrary/String.h"
#include "Platform/Quorax/QuoraxException.h"
#include "Tools/Fuzz/FuzzSupport.h"

using game::RecordScreen;
using quorax::New;
using quorax::Ref;

namespace
{
    constexpr int32_t kFirstId = 80000;
    constexpr int32_t kIdChoices = 8;
    constexpr uint8_t kNoBody = 0x80;

    void IgnoreRecordLog(int32_t, QuoraxObject*, QuoraxObject*) {}

    void HostScreen()
    {
        fake_engine::FakeEngine::Get().Install();
        fake_engine::SpatialFakes::Get().Install();  // opening a box lays it out
        fake_gui::FakeGui::Get().Install();
        game::GameUi::Instance = nullptr;
        game::PanelRegistry::ResetForTests();
        game_test::RecordingHost::Install(game_test::RecordingHost::kSameCall);
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->myPlayer = New<game::PlayerInfo>();
        RecordScreen::set_Instance(New<RecordScreen>());
    }

    void ReleaseScreen()
    {
        RecordScreen::set_Instance(nullptr);
        game::RequestApi::get_Instance()->myPlayer = nullptr;
        game::GameUi::Instance = nullptr;
        game::PanelRegistry::ResetForTests();
        fake_gui::FakeGui::Get().Reset();
        fake_engine::SpatialFakes::Get().Reset();
        fake_engine::Recorder().Reset();  // the recorded calls would pile up over a run
        fake_engine::FakeEngine::Get().Reset();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // The engine's own heaps: the guard-page allocator's one mapping per allocation exhausts
    // the mapping limit within a few thousand hosted inputs.
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0], false);
    QuoraxAddInternalCall("MorvaEngine.DebugLogHandler::Internal_Log(MorvaEngine.LogType,System.String,MorvaEngine.Object)",
                          reinterpret_cast<const void*>(&IgnoreRecordLog));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    HostScreen();
    Ref<RecordScreen> screen = RecordScreen::get_Instance();
    while (input.Left() > 0)
    {
        const uint8_t idByte = input.Byte();
        const size_t length = input.Byte() | (size_t)input.Byte() << 8;
        size_t taken = 0;
        const uint8_t* bytes = input.Take(length, taken);
        Ref<System::String> body;
        if ((idByte & kNoBody) == 0)
            body = Ref<System::String>(QuoraxStringNewLength(reinterpret_cast<const char*>(bytes), taken));
        try
        {
            screen->HandleMessage(New<game::MsgHead>(kFirstId + idByte % kIdChoices), body);
        }
        catch (const QuoraxExceptionWrapper& raised)
        {
            char name[256];
            QuoraxClassGetFullName(raised.Exception()->QuoraxGetClass(), name, sizeof(name));
            const std::string what = std::string("the record screen raised an error on a message: ") + name;
            fuzz::Fail(what.c_str());
        }
        Ref<game::PlayerInfo> me = game::RequestApi::get_Instance()->myPlayer;
        if (me->Marks.Get() == nullptr || me->Marks->get_Length() != RecordScreen::kBalanceCount)
            fuzz::Fail("my own record lost its balances");
    }
    screen = nullptr;
    ReleaseScreen();
    fuzz::ReleaseFreedShadow();
    return 0;
}
