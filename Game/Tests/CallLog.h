#pragma once
// The tests' own record of calls that their stand-ins (a view subclass, a rules hook, a
// handler) were asked to make: one UTF-8 text per call, oldest first. Production code never
// records here; a test clears it in its set-up. Main thread only.

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/ClassLibrary/String.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace game_test
{
    class CallLog
    {
    public:
        static void Add(const std::string& call) { Calls().push_back(call); }
        static void Add(quorax::Ref<System::String> call) { Add(quorax_test::Utf8(call)); }
        static int Count(const std::string& call) { return (int)std::count(Calls().begin(), Calls().end(), call); }
        static int Count(quorax::Ref<System::String> call) { return Count(quorax_test::Utf8(call)); }
        static int Size() { return (int)Calls().size(); }
        static void Clear() { Calls().clear(); }
        static std::vector<std::string>& Calls()
        {
            static std::vector<std::string> calls;
            return calls;
        }
    };
}
