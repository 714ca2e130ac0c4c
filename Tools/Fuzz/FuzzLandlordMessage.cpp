// The landlord table's server messages: the whole input is one message text (UTF-8) handed to
// the table's router, whose handlers record what reached them. Whatever came, the router may
// not raise; a text runs either no handler (it did not read) or the any-message handler once,
// first, followed by at most one type handler, and only for a routed type; nothing is left
// registered as the current game afterwards.
#include <string.h>

#include "Game/Session/GameBase.h"
#include "Game/Games/Landlord/WildCardRouter.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::New;
using quorax::Ref;

namespace
{
    using game::landlord::TableMessage;
    using game::landlord::WildCardRouter;

    constexpr int32_t kRoutedTypes[] = { 1001, 1002, 1003, 1004, 1006, 1008, 1009 };

    void IgnoreLog(int32_t, QuoraxObject*, QuoraxObject*) {}

    struct LandlordFuzzRecord
    {
        int32_t anyCalls = 0;
        int32_t typeCalls = 0;
        int32_t anyType = 0;
        bool typeBeforeAny = false;
    };

    LandlordFuzzRecord s_Record;

    bool IsRouted(int32_t type)
    {
        for (int32_t routed : kRoutedTypes)
            if (routed == type)
                return true;
        return false;
    }

    Ref<WildCardRouter> RecordingRouter()
    {
        Ref<WildCardRouter> router = New<WildCardRouter>();
        router->onAnyMessage = WildCardRouter::MessageHandler::Create([](Ref<TableMessage> m) {
            ++s_Record.anyCalls;
            s_Record.anyType = m->type;
        });
        Ref<WildCardRouter::MessageHandler> typed = WildCardRouter::MessageHandler::Create([](Ref<TableMessage>) {
            if (s_Record.anyCalls == 0)
                s_Record.typeBeforeAny = true;
            ++s_Record.typeCalls;
        });
        router->onDeal = router->onBid = router->onRedeal = router->onPlay = typed;
        router->onPass = router->onResume = router->onAnswer = typed;
        return router;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0]);
    QuoraxAddInternalCall("MorvaEngine.DebugLogHandler::Internal_Log(MorvaEngine.LogType,System.String,MorvaEngine.Object)",
                          reinterpret_cast<const void*>(&IgnoreLog));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    s_Record = LandlordFuzzRecord();
    const Ref<System::String> text = System::Text::Encoding::get_UTF8()->GetString(fuzz::ManagedBytes(data, size));
    Ref<WildCardRouter> router = RecordingRouter();
    try
    {
        router->OnTableData(text);
    }
    catch (const QuoraxExceptionWrapper&)
    {
        fuzz::Fail("the router raised on a message text");
    }
    if (s_Record.anyCalls > 1 || s_Record.typeCalls > 1)
        fuzz::Fail("a message ran a handler twice");
    if (s_Record.typeBeforeAny)
        fuzz::Fail("a type handler ran before the any-message handler");
    if (s_Record.typeCalls == 1 && !IsRouted(s_Record.anyType))
        fuzz::Fail("a type handler ran for a type that is not routed");
    if (s_Record.anyCalls == 1 && IsRouted(s_Record.anyType) && s_Record.typeCalls != 1)
        fuzz::Fail("a routed type did not reach its handler");
    if (game::GameBase::current.Get() != nullptr)
        fuzz::Fail("the router was left as the current game");
    return 0;
}
