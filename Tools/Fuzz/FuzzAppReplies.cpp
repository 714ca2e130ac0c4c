// The platform's HTTP replies: a header id (a byte picks a known id or a raw one), a count
// byte of header integers with their values, a count byte of header texts (each a length
// byte and its bytes), then the body. The body goes through the reply handler, the
// record-list intake and the table's coded-text path; none of them may end in anything but
// a managed error, and the record lists stay paired (both stored or neither changed).
#include "Game/Requests/AppEvents.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Lobby/LobbyMessages.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::Array;
using quorax::New;
using quorax::Ref;

namespace
{
    constexpr int32_t kKnownIds[] = { 1, 2, 3, 7, 8, 50001, 50002, 50003, 50004, 50007, 50009, 50010, 50011, 50021,
                                      60014, 60017, 60018, 60023, 60025, 60026, 60037, 60040, 60041, 60043,
                                      60044, 60045, 60050, 60052, 60053, 70029, 70030, 70031 };
    constexpr uint8_t kRawId = 0xff;
    constexpr int32_t kMaxArgs = 4;
    constexpr int32_t kMaxTexts = 4;

    void IgnoreLog(int32_t, QuoraxObject*, QuoraxObject*) {}

    Ref<System::String> TextOf(const uint8_t* bytes, size_t size)
    {
        return Ref<System::String>(QuoraxStringNewLength(reinterpret_cast<const char*>(bytes), size));
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0]);
    QuoraxAddInternalCall("MorvaEngine.DebugLogHandler::Internal_Log(MorvaEngine.LogType,System.String,MorvaEngine.Object)",
                          reinterpret_cast<const void*>(&IgnoreLog));
    game::RequestApi::get_Instance()->set_MyPlayer(New<game::PlayerInfo>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const uint8_t pick = input.Byte();
    const int32_t id = pick == kRawId ? (int32_t)input.U32() : kKnownIds[pick % (sizeof(kKnownIds) / sizeof(kKnownIds[0]))];
    Ref<game::MsgHead> header = New<game::MsgHead>(id);
    const int32_t args = input.Byte() % (kMaxArgs + 1);
    header->Args = Array<int32_t>::New(args);
    for (int32_t i = 0; i < args; ++i)
        header->Args->at(i) = (int32_t)input.U32();
    const int32_t texts = input.Byte() % (kMaxTexts + 1);
    header->Texts = Array<Ref<System::String>>::New(texts);
    for (int32_t i = 0; i < texts; ++i)
    {
        size_t taken = 0;
        const uint8_t* bytes = input.Take(input.Byte(), taken);
        header->Texts->at(i) = TextOf(bytes, taken);
    }
    Ref<System::String> body = TextOf(input.Rest(), input.Left());

    Ref<game::RequestApi> api = game::RequestApi::get_Instance();
    api->listEntries = nullptr;
    api->listGroups = nullptr;
    fuzz::Managed([&] { game::AppEvents::OnHttpReply(header, body); });
    fuzz::Managed([&] { game::AppEvents::TakeRecordLists(body); });
    if ((api->listEntries.Get() == nullptr) != (api->listGroups.Get() == nullptr))
        fuzz::Fail("one record list stored without the other");
    fuzz::Managed([&] { game::LobbyMessages::OnCodedText(body); });
    fuzz::ReleaseFreedShadow();
    return 0;
}
