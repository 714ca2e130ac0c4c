/*
 * Turns room samples into JSON message bodies and reads client request bodies back into plain
 * structs. Each builder opens one string buffer and one writer, emits a single object through
 * shared helpers that append to that writer, and returns a copy of the text. The helpers write a
 * key together with its value, so they may only be called while an object is open. The readers
 * parse the whole body, check that the root is an object, and look members up by the same name
 * constants the builders use. Nothing is shared between calls.
 */
#include "Tools/LoopbackGameServer/PackBodies.h"

#include "Game/Session/Pack/PackMemberNames.h"
#include "Runtime/Objects/Serialize/RapidJson.h"

namespace loopback
{
    namespace
    {
        using Writer = JsonCompactWriter;

        // The text is copied out with its length, so the result outlives the buffer, which is a
        // local of the calling builder.
        std::string Text(const JsonStringBuffer& buffer) { return std::string(buffer.GetString(), buffer.GetSize()); }

        // Passing the length keeps text with an embedded zero character whole; the writer would
        // otherwise stop at the first one.
        void WriteString(Writer& w, const std::string& text) { w.String(text.data(), (rapidjson::SizeType)text.size()); }

        // An empty vector gives an empty array rather than no member. Callers that want the member
        // left out test for that first.
        void WriteInts(Writer& w, const char* key, const std::vector<int32_t>& values)
        {
            w.Key(key);
            w.StartArray();
            for (int32_t v : values)
                w.Int(v);
            w.EndArray();
        }

        // Writes one array element per slot, in order, so a slot's index stays the same here and
        // in the seat, vote and extra arrays. Members (7, a), (0, ), (9, b) become an object,
        // null, an object, and user 9 is still at index 2.
        void WriteMembers(Writer& w, const RoomSample& room)
        {
            w.Key(packnames::RoomInfo::Members);
            w.StartArray();
            for (const auto& [userId, name] : room.members)
            {
                // User id 0 marks an empty slot. Skipping it instead of writing null would shift
                // every later slot down by one.
                if (userId == 0)
                {
                    w.Null();
                    continue;
                }
                w.StartObject();
                w.Key(packnames::RoomMember::UserId);
                w.Int(userId);
                w.Key(packnames::RoomMember::Name);
                WriteString(w, name);
                w.EndObject();
            }
            w.EndArray();
        }

        // The three further member arrays, each only when set.
        void WriteMemberArrays(Writer& w, const RoomSample& room)
        {
            // Empty means not set, and then the key itself is absent. The lengths are not compared
            // with the member list, so the caller has to keep the arrays aligned with it.
            if (!room.memberSeats.empty())
                WriteInts(w, packnames::RoomInfo::MemberSeats, room.memberSeats);
            if (!room.memberVotes.empty())
                WriteInts(w, packnames::RoomInfo::MemberVotes, room.memberVotes);
            if (!room.memberExtra.empty())
                WriteInts(w, packnames::RoomInfo::MemberExtra, room.memberExtra);
        }

        // Here i is the index from 0 and must be below roundScores.size(); the number sent is i +
        // 1, so index 0 goes out as round 1.
        void WriteRound(Writer& w, const RoomSample& room, size_t i)
        {
            w.StartObject();
            w.Key(packnames::RoundRecord::RoundNumber);
            w.Int((int)i + 1);
            WriteInts(w, packnames::RoundRecord::Scores, room.roundScores[i]);
            // roundSeats may be shorter than roundScores. With three score rows and one seat row,
            // only round 1 carries seats.
            if (i < room.roundSeats.size())
                WriteInts(w, packnames::RoundRecord::Seats, room.roundSeats[i]);
            w.EndObject();
        }

        // Writes the room as one complete JSON value, without a key. It can therefore be a whole
        // body, as in RoomInfoBody, or the value after a key, as in RoomQueryReplyBody. Some
        // members are left out at 0 or empty while others, such as the state, owner and vote flag,
        // are written whatever their value.
        void WriteRoom(Writer& w, const RoomSample& room)
        {
            namespace room_names = packnames::RoomInfo;
            namespace rule_names = packnames::RoomRule;
            w.StartObject();
            w.Key(room_names::RoomKey);
            WriteString(w, room.roomKey);
            w.Key(room_names::RoomNumber);
            WriteString(w, room.roomNumber);
            w.Key(room_names::Rules);
            w.StartObject();
            if (!room.ruleKey.empty())
            {
                w.Key(rule_names::RuleKey);
                WriteString(w, room.ruleKey);
            }
            if (room.limitValue != 0)
            {
                w.Key(rule_names::LimitValue);
                w.Int(room.limitValue);
            }
            // Unlike the limit, game and mode members around it, the round total is written even
            // when it is 0.
            w.Key(rule_names::TotalRounds);
            w.Int(room.totalRounds);
            if (room.gameId != 0)
            {
                w.Key(rule_names::GameId);
                w.Int(room.gameId);
            }
            if (room.modeFlag != 0)
            {
                w.Key(rule_names::ModeFlag);
                w.Int(room.modeFlag);
            }
            if (!room.settings.empty())
            {
                w.Key(rule_names::Settings);
                w.StartArray();
                for (const std::string& setting : room.settings)
                    WriteString(w, setting);
                w.EndArray();
            }
            w.Key(rule_names::OptionText);
            WriteString(w, room.optionText);
            w.EndObject();
            if (room.currentRound != 0)
            {
                w.Key(room_names::CurrentRound);
                w.Int(room.currentRound);
            }
            if (room.finishedRounds != 0)
            {
                w.Key(room_names::FinishedRounds);
                w.Int(room.finishedRounds);
            }
            w.Key(room_names::State);
            w.Int(room.state);
            w.Key(room_names::OwnerId);
            w.Int(room.ownerId);
            WriteMembers(w, room);
            WriteMemberArrays(w, room);
            w.Key(room_names::VoteOpen);
            w.Bool(room.voteOpen);
            // The number of score rows decides how many rounds are written; seat rows beyond that
            // are ignored. With no scores the member is still there, as an empty array.
            w.Key(room_names::Rounds);
            w.StartArray();
            for (size_t i = 0; i < room.roundScores.size(); ++i)
                WriteRound(w, room, i);
            w.EndArray();
            if (!room.startTime.empty())
            {
                w.Key(room_names::StartTime);
                WriteString(w, room.startTime);
            }
            if (!room.endTime.empty())
            {
                w.Key(room_names::EndTime);
                WriteString(w, room.endTime);
            }
            w.EndObject();
        }

        // A member at its default (0, empty) is left out, as the client's records write them.
        bool ReadInt(const JsonValue& object, const char* key, int32_t* out)
        {
            // FindMember needs a JSON object, which the callers have checked. An absent or null
            // member counts as success and leaves *out untouched, so the caller must set the
            // default beforehand.
            const auto m = object.FindMember(key);
            if (m == object.MemberEnd() || m->value.IsNull())
                return true;
            // IsInt holds only for whole numbers that fit 32 signed bits, so 3000000000, 5.0 and
            // "5" all make the read fail.
            if (!m->value.IsInt())
                return false;
            *out = m->value.GetInt();
            return true;
        }

        // Follows the same rule as ReadInt: absent or null keeps the caller's value, and only a
        // value of another type fails.
        bool ReadText(const JsonValue& object, const char* key, std::string* out)
        {
            const auto m = object.FindMember(key);
            if (m == object.MemberEnd() || m->value.IsNull())
                return true;
            if (!m->value.IsString())
                return false;
            *out = std::string(m->value.GetString(), m->value.GetStringLength());
            return true;
        }
    }

    std::string RoomInfoBody(const RoomSample& room)
    {
        JsonStringBuffer buffer;
        Writer w(buffer);
        WriteRoom(w, room);
        return Text(buffer);
    }

    // Uses the same two member helpers as the full room, so slot order and null slots match what
    // RoomInfoBody sends for the same sample.
    std::string RoomMembersBody(int32_t mode, int32_t value, const std::string& text, const RoomSample& room)
    {
        namespace names = packnames::RoomMembersUpdate;
        JsonStringBuffer buffer;
        Writer w(buffer);
        w.StartObject();
        w.Key(names::Mode);
        w.Int(mode);
        w.Key(names::Value);
        w.Int(value);
        w.Key(names::Text);
        WriteString(w, text);
        WriteMembers(w, room);
        WriteMemberArrays(w, room);
        w.EndObject();
        return Text(buffer);
    }

    // Filters the rounds while keeping their own numbers. With mode 1 and round 2 only index 1
    // passes, and it is sent as round 2. A round of 0 or past the last one gives an empty array,
    // not an error.
    std::string RoundsBody(int32_t mode, const RoomSample& room, size_t round)
    {
        namespace names = packnames::RoundsUpdate;
        JsonStringBuffer buffer;
        Writer w(buffer);
        w.StartObject();
        w.Key(names::Mode);
        w.Int(mode);
        w.Key(names::Rounds);
        w.StartArray();
        for (size_t i = 0; i < room.roundScores.size(); ++i)
            if (mode != 1 || i + 1 == round)
                WriteRound(w, room, i);
        w.EndArray();
        w.EndObject();
        return Text(buffer);
    }

    // A null room leaves the room member out altogether instead of writing null. The pointer is
    // only read during the call.
    std::string RoomQueryReplyBody(int32_t kind, int32_t gameId, const RoomSample* room)
    {
        namespace names = packnames::ReqG5020;
        JsonStringBuffer buffer;
        Writer w(buffer);
        w.StartObject();
        w.Key(names::Kind);
        w.Int(kind);
        w.Key(names::GameId);
        w.Int(gameId);
        if (room != nullptr)
        {
            w.Key(names::Room);
            WriteRoom(w, *room);
        }
        w.EndObject();
        return Text(buffer);
    }

    // Walks from the root to the room and then to its rules, and reads only the rules. The result
    // is gathered in a local struct, so *out stays unchanged when any member fails.
    bool ReadCreateRoom(const std::string& body, CreateRoomRequest* out)
    {
        namespace rule_names = packnames::RoomRule;
        JsonDocument d;
        d.Parse(body.c_str(), body.size());
        // The object test must come before FindMember, which may not be called on an array, a
        // number or other non-object value.
        if (d.HasParseError() || !d.IsObject())
            return false;
        const auto room = d.FindMember(packnames::ReqG5011::Room);
        if (room == d.MemberEnd() || !room->value.IsObject())
            return false;
        const auto rules = room->value.FindMember(packnames::RoomInfo::Rules);
        if (rules == room->value.MemberEnd() || !rules->value.IsObject())
            return false;
        const JsonValue& r = rules->value;
        CreateRoomRequest request;
        // Rules missing from the body keep the struct's defaults, 0 or empty. The first member of
        // a wrong type ends the chain and fails the request.
        if (!ReadText(r, rule_names::RuleKey, &request.ruleKey) || !ReadInt(r, rule_names::LimitValue, &request.limitValue) ||
            !ReadInt(r, rule_names::TotalRounds, &request.totalRounds) || !ReadInt(r, rule_names::GameId, &request.gameId) ||
            !ReadInt(r, rule_names::ModeFlag, &request.modeFlag) || !ReadText(r, rule_names::OptionText, &request.optionText))
            return false;
        // A missing or null list is accepted and leaves settings empty, the same result as an
        // empty array. One element that is not a string rejects the whole request.
        if (const auto settings = r.FindMember(rule_names::Settings); settings != r.MemberEnd() && !settings->value.IsNull())
        {
            if (!settings->value.IsArray())
                return false;
            for (const JsonValue& setting : settings->value.GetArray())
            {
                if (!setting.IsString())
                    return false;
                request.settings.emplace_back(setting.GetString(), setting.GetStringLength());
            }
        }
        *out = request;
        return true;
    }

    bool ReadRoomQuery(const std::string& body, int32_t* kind, int32_t* gameId)
    {
        JsonDocument d;
        d.Parse(body.c_str(), body.size());
        if (d.HasParseError() || !d.IsObject())
            return false;
        // Both values are read into locals and handed over together, so a bad game id does not
        // leave the caller with a new kind and an old game.
        int32_t k = 0, g = 0;
        if (!ReadInt(d, packnames::ReqG5020::Kind, &k) || !ReadInt(d, packnames::ReqG5020::GameId, &g))
            return false;
        *kind = k;
        *gameId = g;
        return true;
    }

    // More lenient than ReadCreateRoom: a member that is missing or of the wrong type is passed
    // over and keeps its default. Only a body that does not parse, or is not an object, gives
    // false, and *out is then left as it was.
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
            // Set as soon as the location is an object, even without a usable kind; locationKind
            // then stays 0.
            out->hasLocation = true;
            if (auto k = m->value.FindMember(packnames::LocationInfo::Kind); k != m->value.MemberEnd() && k->value.IsInt())
                out->locationKind = k->value.GetInt();
        }
        return true;
    }
}
