#include "Tools/LoopbackGameServer/PackBodies.h"

#include "Game/Session/Pack/PackMemberNames.h"
#include "Runtime/Objects/Serialize/RapidJson.h"

namespace loopback
{
    std::string RoomInfoBody(const RoomSample& room)
    {
        namespace room_names = packnames::RoomInfo;
        JsonStringBuffer buffer;
        JsonCompactWriter w(buffer);
        w.StartObject();
        w.Key(room_names::RoomKey);
        w.String(room.roomKey.c_str());
        w.Key(room_names::RoomNumber);
        w.String(room.roomNumber.c_str());
        w.Key(room_names::Rules);
        w.StartObject();
        w.Key(packnames::RoomRule::TotalRounds);
        w.Int(room.totalRounds);
        w.Key(packnames::RoomRule::OptionText);
        w.String(room.optionText.c_str());
        w.EndObject();
        w.Key(room_names::State);
        w.Int(room.state);
        w.Key(room_names::OwnerId);
        w.Int(room.ownerId);
        w.Key(room_names::Members);
        w.StartArray();
        for (const auto& [userId, name] : room.members)
        {
            if (userId == 0)
            {
                w.Null();
                continue;
            }
            w.StartObject();
            w.Key(packnames::RoomMember::UserId);
            w.Int(userId);
            w.Key(packnames::RoomMember::Name);
            w.String(name.c_str());
            w.EndObject();
        }
        w.EndArray();
        w.Key(room_names::VoteOpen);
        w.Bool(room.voteOpen);
        w.Key(room_names::Rounds);
        w.StartArray();
        for (size_t i = 0; i < room.roundScores.size(); ++i)
        {
            w.StartObject();
            w.Key(packnames::RoundRecord::RoundNumber);
            w.Int((int)i + 1);
            w.Key(packnames::RoundRecord::Scores);
            w.StartArray();
            for (int32_t s : room.roundScores[i])
                w.Int(s);
            w.EndArray();
            w.EndObject();
        }
        w.EndArray();
        if (!room.startTime.empty())
        {
            w.Key(room_names::StartTime);
            w.String(room.startTime.c_str());
        }
        w.EndObject();
        return std::string(buffer.GetString(), buffer.GetSize());
    }

    bool ReadEnterRoom(const std::string& body, EnterRoomRequest* out)
    {
        namespace names = packnames::ReqG5013;
        JsonDocument d;
        d.Parse(body.c_str(), body.size());
        if (d.HasParseError() || !d.IsObject())
            return false;
        *out = EnterRoomRequest();
        if (auto m = d.FindMember(names::Text1); m != d.MemberEnd() && m->value.IsString())
            out->roomNumber = m->value.GetString();
        if (auto m = d.FindMember(names::Text2); m != d.MemberEnd() && m->value.IsString())
            out->second = m->value.GetString();
        if (auto m = d.FindMember(names::LocationInfo); m != d.MemberEnd() && m->value.IsObject())
        {
            out->hasLocation = true;
            if (auto k = m->value.FindMember(packnames::LocationInfo::Kind); k != m->value.MemberEnd() && k->value.IsInt())
                out->locationKind = k->value.GetInt();
        }
        return true;
    }
}
