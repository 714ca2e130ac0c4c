#pragma once
// [SECTION] MorvaEngine.RemoteSettings: the notification that the remote settings were
// updated. The engine's remote-settings service calls CallOnUpdate by name; subscribing and
// unsubscribing use the event's compare-and-exchange loop.

#include "Managed/Api/ApiCommon.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine
{
    class RemoteSettings final : public System::Object
    {
        QUORAX_CLASS(RemoteSettings, "MorvaEngine", "RemoteSettings", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        class UpdateHandler final : public System::MulticastDelegate, public quorax::DelegateType<UpdateHandler, void()>
        {
            QUORAX_CLASS(UpdateHandler, "MorvaEngine", "UpdateHandler", System::MulticastDelegate)
        };

        static void add_updated(Ref<UpdateHandler> value);
        static void remove_updated(Ref<UpdateHandler> value);

        // Every handler in subscription order; a handler that throws ends the call with its
        // exception (the engine logs it). Nothing without handlers.
        static void CallOnUpdate();

    private:
        static inline quorax::Event<UpdateHandler> updated;
    };
}
