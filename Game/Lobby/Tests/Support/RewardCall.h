#pragma once
// The reward panel's call as ClientUi.NotifyPanelAndLoadScene leaves it on the panel's record,
// read back as text: "<call>|<number>|<title>|<pair A>,<pair B>;..." ("?" for a part that is
// not what the call puts there).

#include <string>

#include "Game/Common/TableHelpers.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/UI/ClientUi.h"
#include "Game/Tests/GameTestSupport.h"
#include "Game/Common/PanelRegistry.h"

namespace game_test
{
    inline std::string RewardCallText(const Ref<game::PanelRecord>& record)
    {
        std::string out = record->Tag.Get() != nullptr ? Utf8(record->Tag) : "?";
        Ref<Array<Ref<System::Object>>> call = As<Array<Ref<System::Object>>>(record->Payload);
        if (call.Get() == nullptr || call->get_Length() != 3)
            return out + "|?";
        out += "|" + std::to_string(Unbox<int32_t>(call->at(0)));
        Ref<System::String> title = As<System::String>(call->at(1));
        out += "|" + (title.Get() != nullptr ? Utf8(title) : std::string("?")) + "|";
        Ref<Array<Ref<System::Object>>> pairs = As<Array<Ref<System::Object>>>(call->at(2));
        if (pairs.Get() == nullptr)
            return out + "?";
        for (int32_t i = 0; i < pairs->get_Length(); ++i)
        {
            Ref<game::IntPair> pair = As<game::IntPair>(pairs->at(i));
            out += pair.Get() != nullptr ? std::to_string(pair->A) + "," + std::to_string(pair->B) + ";" : std::string("?;");
        }
        return out;
    }
}
