#pragma once
// The calls the first cuts recorded (CallRecord), oldest first, as UTF-8 texts.

#include <string>
#include <vector>

#include "Game/Common/CallRecord.h"
#include "Game/Tests/GameTestSupport.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game_test
{
    inline std::vector<std::string> RecordedCalls()
    {
        std::vector<std::string> out;
        Ref<game::CallRecord::TextList> calls = game::CallRecord::get_Calls();
        for (int32_t i = 0; calls.Get() != nullptr && i < calls->get_Count(); ++i)
            out.push_back(Utf8(calls->get_Item(i)));
        return out;
    }
}
