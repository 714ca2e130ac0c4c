#pragma once
// [SECTION] System.Net.ServicePointManager: the web client layer's settings. The default
// number of connections open at once to one host (2 until set; at least 1, else
// ArgumentOutOfRangeException). Native transports read it through
// ServicePointManagerConnectionLimit() (a plain value, any thread): 0, no limit, until the
// managed side sets one, so that engine requests keep their own concurrency until then.

#include "Platform/Quorax/Quorax.h"

namespace System::Net
{
    class ServicePointManager final : public Object
    {
        QUORAX_CLASS(ServicePointManager, "System.Net", "ServicePointManager", Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract | kQuoraxClassSealed)
        static constexpr int32_t DefaultPersistentConnectionLimit = 2;

        static int32_t get_DefaultConnectionLimit();
        static void set_DefaultConnectionLimit(int32_t value);
    };
}

// The per-host connection limit the managed side set (0 until it sets one), for native transports.
int32_t ServicePointManagerConnectionLimit();
