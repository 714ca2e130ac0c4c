// The platform bridge's receivers of the shell's messages on arbitrary UTF-8 texts, as the
// shell's messages arrive: the sign-in answer, the share answer and the location record, then
// the list-entry parser over the same text. Each must take any text: the location record
// keeps its kind, and the entry store never holds more entries than slots, is full exactly
// when every slot is taken, and then holds them by number.
#include "Game/UI/EntryStore.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::Ref;

namespace
{
    constexpr int32_t kSlots = 4;

    // The engine calls the receivers reach, answered as a device would.
    QuoraxString* DataPath() { return QuoraxStringNew("/nonexistent/fuzz-data"); }
    QuoraxString* DeviceIdentifier() { return QuoraxStringNew("fuzz-device"); }
    void IgnoreLog(int32_t, QuoraxObject*, QuoraxObject*) {}
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0]);
    QuoraxAddInternalCall("MorvaEngine.Application::get_persistentDataPath()", reinterpret_cast<const void*>(&DataPath));
    QuoraxAddInternalCall("MorvaEngine.SystemInfo::get_deviceUniqueIdentifier()", reinterpret_cast<const void*>(&DeviceIdentifier));
    QuoraxAddInternalCall("MorvaEngine.DebugLogHandler::Internal_Log(MorvaEngine.LogType,System.String,MorvaEngine.Object)",
                          reinterpret_cast<const void*>(&IgnoreLog));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Ref<System::String> text(QuoraxStringNewLength(reinterpret_cast<const char*>(data), size));
    const Ref<game::PlatformBridge> bridge = game::PlatformBridge::get_Instance();
    fuzz::Managed([&] { bridge->wx_login_state(text); });
    fuzz::Managed([&] { bridge->wx_share_state(text); });
    fuzz::Managed([&] { bridge->get_hardware_info_callback(text); });
    const Ref<game::LocationInfo> location = bridge->location;
    if (location->Kind != 2)
        fuzz::Fail("the location record changed its kind");

    game::EntryStore::Prepare(kSlots);
    for (int pass = 0; pass < kSlots + 1; ++pass)
        fuzz::Managed([&] { game::EntryStore::AddFromText(text); });
    const int32_t count = game::EntryStore::count;
    if (count < 0 || count > kSlots)
        fuzz::Fail("the entry store holds more entries than slots");
    if (game::EntryStore::full != (count == kSlots))
        fuzz::Fail("the entry store's full flag disagrees with its count");
    for (int32_t i = 0; i < count; ++i)
        if (game::EntryStore::slots->at(i).Get() == nullptr)
            fuzz::Fail("an entry slot below the count is empty");
    if (game::EntryStore::full)
        for (int32_t i = 1; i < count; ++i)
            if (game::EntryStore::slots->at(i - 1)->number > game::EntryStore::slots->at(i)->number)
                fuzz::Fail("a full entry store is not in order of number");
    return 0;
}
