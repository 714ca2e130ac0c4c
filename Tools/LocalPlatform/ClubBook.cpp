/*
 * Answers the club requests of a game client from a book of clubs held in memory and kept in a
 * JSON file. Load fills the book, Handle turns one request into zero or more replies, and Changed
 * writes the whole book back after an edit. Handle tells clients what is stale through version
 * counters: an edit raises the counters of the parts it touched, then saves, then answers. Load
 * must succeed before Handle is used, because it sets up the slot lists and the next free numbers.
 * Find and FindMember hand out pointers into the book's vectors, so adding or erasing an element
 * can invalidate them.
 */
#include "Tools/LocalPlatform/ClubBook.h"

#include <stdio.h>
#include <unistd.h>

#include <algorithm>

#include "Game/Session/Pack/PackMemberNames.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Features.h"
#include "Tools/LocalPlatform/PlatformData.h"

namespace localplatform
{
    namespace
    {
        // Message ids on the wire. A request and its direct answer share the same id, so each
        // value serves as a case label in Handle and as the id of the reply built there. The fixed
        // int32_t type matches the msgId that Handle switches on.
        enum : int32_t
        {
            kClubBookCreate = 70001,
            kClubBookTables = 70004,
            kClubBookClubList = 70005,
            kClubBookNotice = 70006,
            kClubBookTransfer = 70007,
            kClubBookMessages = 70009,
            kClubBookJoin = 70011,
            kClubBookLeave = 70012,
            kClubBookMemberChange = 70014,
            kClubBookCounts = 70015,
            kClubBookMembers = 70016,
            kClubBookApplications = 70017,
            kClubBookApplicationAnswer = 70018,
            kClubBookSlot = 70021,
            kClubBookClubState = 70024,
            kClubBookEnterClubs = 70027,
            kClubBookNumbers = 70032,
        };
        // MessageIds hands out this list, which repeats the enum by hand. An id added to the enum
        // and to Handle has to be added here too, or MessageIds will not report it.
        constexpr int32_t kClubBookAllIds[] = {kClubBookCreate, kClubBookTables,   kClubBookClubList,     kClubBookNotice,       kClubBookTransfer,          kClubBookMessages, kClubBookJoin,      kClubBookLeave,     kClubBookMemberChange,
                                       kClubBookCounts, kClubBookMembers, kClubBookApplications, kClubBookApplicationAnswer, kClubBookSlot, kClubBookClubState, kClubBookEnterClubs, kClubBookNumbers};

        // The two kinds of a leave request: the owner puts another member out (0), or the sender
        // leaves (1). As a missing member reads as 0, a request without a kind counts as a removal
        // and needs the owner's role.
        constexpr int32_t kClubBookLeaveRemove = 0;
        constexpr int32_t kClubBookLeaveSelf = 1;
        // The one kind of member change that Handle carries out; other kinds are refused with
        // kClubBookNoRemark.
        constexpr int32_t kClubBookRemarkKind = 3;
        // Result values for the leave, notice, member change and application answers, where 1 is
        // success.
        constexpr int32_t kClubBookDone = 1;
        constexpr int32_t kClubBookRefused = 0;
        // The join reply runs the other way round from kClubBookDone: 0 means the request went
        // through, whether the user joined at once or was put on the waiting list, and 1 means it
        // was refused.
        constexpr int32_t kClubBookJoinAnswered = 0;
        constexpr int32_t kClubBookJoinRefused = 1;
        constexpr int32_t kClubBookAccept = 1;
        // A page number with a meaning of its own in the members request: no paging, the whole
        // list. Other negative pages give an empty list.
        constexpr int32_t kClubBookAllMembers = -1;
        constexpr int32_t kClubBookSlotKinds = 3;
        // Counted per club. When the 51st message is appended, the oldest one is dropped.
        constexpr size_t kClubBookMessageLogLongest = 50;
        constexpr int32_t kClubBookEventMessageKind = 1;
        constexpr int32_t kClubBookShownState = 1;
        // Club numbers have six digits. Load refuses a club outside this range, and Create stops
        // handing out numbers once the last one is used.
        constexpr int32_t kClubBookFirstClubId = 100000;
        constexpr int32_t kClubBookLastClubId = 999999;

        // These texts go to the client as they stand, in UTF-8. Some travel in a server notice and
        // others in the text member of the request's own reply, depending on the case in Handle.
        constexpr const char kClubBookNoSuchClub[] = "没有这个俱乐部。";
        constexpr const char kClubBookNotMember[] = "您不在该俱乐部中。";
        constexpr const char kClubBookNotOwner[] = "只有群主可以这样做。";
        // The limit of 16 is written out in this text, while the check itself uses
        // ClubBook::kNameLongest, so the two have to be changed together.
        constexpr const char kClubBookBadName[] = "俱乐部名称需为 1 至 16 个字，且不能包含 ' 或 :。";
        constexpr const char kClubBookBadText[] = "内容过长或含有不允许的字符。";
        constexpr const char kClubBookTooManyClubs[] = "您创建的俱乐部已达上限。";
        constexpr const char kClubBookNoClubNumbers[] = "俱乐部编号已用完。";
        constexpr const char kClubBookAlreadyMember[] = "您已在该俱乐部中。";
        constexpr const char kClubBookJoined[] = "已加入俱乐部。";
        constexpr const char kClubBookApplied[] = "申请已发送，请等待群主同意。";
        constexpr const char kClubBookLeft[] = "已退出俱乐部。";
        constexpr const char kClubBookOwnerStays[] = "群主不能退出俱乐部。";
        constexpr const char kClubBookBadAmount[] = "数量不正确。";
        constexpr const char kClubBookNoApplication[] = "该申请已处理。";
        constexpr const char kClubBookNoRemark[] = "只能修改成员备注。";
        constexpr const char kClubBookBadNumbers[] = "号码不正确。";
        // The log texts start with a space because the member's nickname is put directly in front
        // of them.
        constexpr const char kClubBookJoinedLog[] = " 加入了俱乐部";
        constexpr const char kClubBookLeftLog[] = " 退出了俱乐部";
        constexpr const char kClubBookRemovedLog[] = " 被移出了俱乐部";
        constexpr const char kClubBookCreatedLog[] = " 创建了俱乐部";

        // ClubBookCharacters of UTF-8 text (continuation bytes are not counted).
        size_t ClubBookCharacters(const std::string& text)
        {
            // Each UTF-8 character has exactly one byte that is not of the form 10xxxxxx, so
            // counting those bytes counts characters. For "a没", the bytes 61 E6 B2 A1 give 2: B2
            // and A1 are continuation bytes.
            size_t n = 0;
            for (unsigned char c : text)
                if ((c & 0xC0) != 0x80)
                    ++n;
            return n;
        }

        // Tells whether text has at most longest characters, not bytes, and holds no control
        // character. Tabs and line breaks are refused too; an empty text passes, so callers that
        // need content must check for it themselves.
        bool ClubBookGoodText(const std::string& text, size_t longest)
        {
            if (ClubBookCharacters(text) > longest)
                return false;
            // The byte has to be unsigned: with a signed char, the bytes of Chinese characters
            // would be negative, fall below ' ' and be refused.
            for (unsigned char c : text)
                if (c < ' ' || c == 0x7F)
                    return false;
            return true;
        }

        // Takes spaces and tabs off both ends and leaves inner ones alone. A text made only of
        // blanks comes back empty, which ClubBookGoodName then refuses.
        std::string ClubBookTrimmed(const std::string& text)
        {
            size_t a = 0, b = text.size();
            while (a < b && (text[a] == ' ' || text[a] == '\t'))
                ++a;
            while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
                --b;
            return text.substr(a, b - a);
        }

        // The rule for club names, shared by Create and Load, so a name accepted from a client
        // also reads back from the run file. Create trims before asking; Load checks the stored
        // name as it is.
        bool ClubBookGoodName(const std::string& name)
        {
            if (name.empty() || !ClubBookGoodText(name, ClubBook::kNameLongest))
                return false;
            return name.find('\'') == std::string::npos && name.find(':') == std::string::npos;
        }

        // A request body's members. The client leaves out members at their default (0, an
        // empty text), so a missing member reads as that; a member of another kind, or a body
        // that is no object, reads as nothing.
        struct ClubBookBody
        {
            JsonDocument json;
            bool read = false;

            // A parse error or a body that is not an object only clears read. The requests that
            // take no members, such as the club list, therefore still work with an empty body.
            explicit ClubBookBody(const std::string& text)
            {
                json.Parse(text.c_str(), text.size());
                read = !json.HasParseError() && json.IsObject();
            }
            // False means the body is unusable or the member is not a 32-bit integer, and out then
            // keeps its old value. For example 5 reads as 5, a missing member as 0, while "5",
            // 5.5, null and 3000000000 give false.
            bool Int(const char* key, int32_t* out) const
            {
                if (!read)
                    return false;
                const auto m = json.FindMember(key);
                if (m == json.MemberEnd())
                {
                    *out = 0;
                    return true;
                }
                if (!m->value.IsInt())
                    return false;
                *out = m->value.GetInt();
                return true;
            }
            // Works like Int, but an explicit null also counts as missing and reads as an empty
            // text.
            bool Text(const char* key, std::string* out) const
            {
                if (!read)
                    return false;
                const auto m = json.FindMember(key);
                if (m == json.MemberEnd() || m->value.IsNull())
                {
                    out->clear();
                    return true;
                }
                if (!m->value.IsString())
                    return false;
                // The length is passed along because a JSON string may hold an escaped zero
                // character, at which a plain C string copy would stop.
                out->assign(m->value.GetString(), m->value.GetStringLength());
                return true;
            }
        };

        // Builds one JSON object as text. The constructor opens the object, Int and Text append
        // members in call order and return the builder for chaining, and Done closes it and hands
        // back a copy. Done is the last call on a builder; a nested object gets a builder of its
        // own.
        class ClubBookJson
        {
        public:
            ClubBookJson() : w(buffer) { w.StartObject(); }
            ClubBookJson& Int(const char* key, int64_t value)
            {
                w.Key(key);
                w.Int64(value);
                return *this;
            }
            ClubBookJson& Text(const char* key, const std::string& value)
            {
                w.Key(key);
                w.String(value.data(), (rapidjson::SizeType)value.size());
                return *this;
            }
            // Gives access to the same writer that Int and Text use, for arrays, doubles and raw
            // values. While an array is open here, Int and Text must not be called on this
            // builder, since they would write a key inside the array.
            JsonCompactWriter& Writer() { return w; }
            std::string Done()
            {
                w.EndObject();
                return std::string(buffer.GetString(), buffer.GetSize());
            }

        private:
            // Must stay declared before w: members are constructed in declaration order, and w is
            // built on this buffer.
            JsonStringBuffer buffer;
            JsonCompactWriter w;
        };

        ClubReply ClubBookReply(int32_t id, std::string body) { return ClubReply{id, std::move(body)}; }
        // A reply under the server notice id instead of the request's id. It serves the cases
        // whose own reply is not used to carry a refusal.
        ClubReply ClubBookServerNotice(const char* text) { return ClubBookReply(ClubBook::kServerNoticeId, ClubBookJson().Text(packnames::ServerText::Text, text).Done()); }

        // [SECTION] The data file
        using ClubBookJValue = JsonDocument::ValueType;

        // Null stands for a missing key. The value passed in must be a JSON object, and the
        // pointer returned lives only as long as the document behind it.
        const ClubBookJValue* ClubBookField(const ClubBookJValue& object, const char* key)
        {
            const auto m = object.FindMember(key);
            return m != object.MemberEnd() ? &m->value : nullptr;
        }
        // A missing value and one of another kind both give the fallback, with no error. Load
        // relies on this: an "id" written as "100001" in quotes becomes 0, which its range check
        // then refuses.
        int64_t ClubBookIntOf(const ClubBookJValue& object, const char* key, int64_t fallback)
        {
            const ClubBookJValue* v = ClubBookField(object, key);
            return v != nullptr && v->IsInt64() ? v->GetInt64() : fallback;
        }
        // Gives an empty text for a missing or differently typed value. For a club name, that
        // makes the load fail in ClubBookGoodName; for other texts it simply means empty.
        std::string ClubBookTextOf(const ClubBookJValue& object, const char* key)
        {
            const ClubBookJValue* v = ClubBookField(object, key);
            return v != nullptr && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
        }
        // Runs each over the objects of the list under key and stops at the first one it turns
        // down. A missing key counts as an empty list and succeeds, while a value that is no list,
        // or an element that is no object, fails.
        template<class F>
        bool ClubBookEachOf(const ClubBookJValue& object, const char* key, F each)
        {
            const ClubBookJValue* v = ClubBookField(object, key);
            if (v == nullptr)
                return true;
            if (!v->IsArray())
                return false;
            for (const auto& e : v->GetArray())
                if (!e.IsObject() || !each(e))
                    return false;
            return true;
        }
    }

    std::vector<int32_t> ClubBook::MessageIds() { return std::vector<int32_t>(std::begin(kClubBookAllIds), std::end(kClubBookAllIds)); }

    // Reads the run file, which holds the changes of earlier runs, and turns to dataFile only when
    // the run file cannot be read. A run file that reads but is malformed is an error and does not
    // fall back, so its contents are not passed over silently. On false, *error names the file at
    // fault; the book is complete only after true.
    bool ClubBook::Load(const std::string& dataFile, const std::string& runFile, std::string* error)
    {
        // Set first and kept whichever file is read, so that Changed writes to the run file even
        // when the book came from dataFile.
        m_RunFile = runFile;
        std::string file = runFile;
        std::string text;
        if (!ReadTextFile(runFile, &text))
        {
            file = dataFile;
            if (!ReadTextFile(dataFile, &text))
            {
                *error = dataFile + ": does not read";
                return false;
            }
        }
        JsonDocument json;
        json.Parse(text.c_str(), text.size());
        auto fail = [&](const std::string& fault) {
            *error = file + ": " + fault;
            return false;
        };
        if (json.HasParseError() || !json.IsObject())
            return fail("not a JSON object");
        m_Clubs.clear();
        // All three slot lists must exist even if the file names fewer or none, because Handle
        // indexes m_Slots with kind - 1.
        m_Slots.assign(kClubBookSlotKinds, {});
        // Starts one below the first valid number, so that an empty book yields 99999 + 1 = 100000
        // as its next club number.
        int32_t highestClub = kClubBookFirstClubId - 1;
        int32_t highestMessage = 0;
        int32_t highestApplication = 0;
        const bool clubsRead = ClubBookEachOf(json, "clubs", [&](const ClubBookJValue& c) {
            Club club;
            club.id = (int32_t)ClubBookIntOf(c, "id", 0);
            club.name = ClubBookTextOf(c, "name");
            club.second = ClubBookTextOf(c, "second");
            club.notice = ClubBookTextOf(c, "notice");
            club.balance = (int32_t)ClubBookIntOf(c, "balance", 0);
            const ClubBookJValue* approval = ClubBookField(c, "approval");
            club.approval = approval != nullptr && approval->IsBool() && approval->GetBool();
            club.clubVersion = ClubBookIntOf(c, "clubVersion", 1);
            club.tablesVersion = ClubBookIntOf(c, "tablesVersion", 1);
            club.messagesVersion = ClubBookIntOf(c, "messagesVersion", 1);
            club.applicationsVersion = ClubBookIntOf(c, "applicationsVersion", 1);
            // Find looks through the clubs accepted so far, so a second club with the same id
            // makes the load fail.
            if (club.id < kClubBookFirstClubId || club.id > kClubBookLastClubId || !ClubBookGoodName(club.name) || Find(club.id) != nullptr)
                return false;
            // The four lists are read in a chain of &&, so the first bad one ends the reading of
            // this club. Entries are appended before they are judged, which does no harm: a club
            // that fails is a local that is thrown away.
            const bool parts = ClubBookEachOf(c, "members", [&](const ClubBookJValue& m) {
                Member member;
                member.userId = (int32_t)ClubBookIntOf(m, "userId", 0);
                member.nickname = ClubBookTextOf(m, "nickname");
                member.role = (int32_t)ClubBookIntOf(m, "role", kMemberRole);
                member.remark = ClubBookTextOf(m, "remark");
                member.online = (int32_t)ClubBookIntOf(m, "online", 0);
                club.members.push_back(member);
                return member.userId > 0;
            }) && ClubBookEachOf(c, "tables", [&](const ClubBookJValue& t) {
                Table table;
                table.text = ClubBookTextOf(t, "text");
                table.roomId = (int32_t)ClubBookIntOf(t, "roomId", 0);
                table.gameId = (int32_t)ClubBookIntOf(t, "gameId", 0);
                table.totalRounds = (int32_t)ClubBookIntOf(t, "rounds", 0);
                table.ruleKey = ClubBookTextOf(t, "ruleKey");
                // In the file the table's fields are called "rounds" and "players" where the
                // struct has totalRounds and count; Changed writes the same names.
                table.seats = (int32_t)ClubBookIntOf(t, "seats", 0);
                table.count = (int32_t)ClubBookIntOf(t, "players", 0);
                club.tables.push_back(table);
                return true;
            }) && ClubBookEachOf(c, "messages", [&](const ClubBookJValue& m) {
                Message message;
                message.id = (int32_t)ClubBookIntOf(m, "id", 0);
                message.kind = (int32_t)ClubBookIntOf(m, "kind", kClubBookEventMessageKind);
                message.senderId = (int32_t)ClubBookIntOf(m, "senderId", 0);
                message.text = ClubBookTextOf(m, "text");
                // The highest number is tracked over all clubs together, as message numbers come
                // from a single counter.
                highestMessage = std::max(highestMessage, message.id);
                club.messages.push_back(message);
                return message.id > 0;
            }) && ClubBookEachOf(c, "applications", [&](const ClubBookJValue& a) {
                Application application;
                application.id = (int32_t)ClubBookIntOf(a, "id", 0);
                application.userId = (int32_t)ClubBookIntOf(a, "userId", 0);
                application.nickname = ClubBookTextOf(a, "nickname");
                highestApplication = std::max(highestApplication, application.id);
                club.applications.push_back(application);
                return application.id > 0 && application.userId > 0;
            });
            // Exactly one owner.
            const auto owners = std::count_if(club.members.begin(), club.members.end(), [](const Member& m) { return m.role == kOwnerRole; });
            // The owner count is checked after the member list has been read. Handle keeps this
            // rule later on: the owner can neither leave nor be removed, and the members it adds
            // by join or application are not made owners.
            if (!parts || owners != 1)
                return false;
            highestClub = std::max(highestClub, club.id);
            m_Clubs.push_back(std::move(club));
            return true;
        });
        if (!clubsRead)
            return fail("a club does not read (an id of six digits, a good name, one owner, members with user ids, numbered messages)");
        const ClubBookJValue* slots = ClubBookField(json, "slots");
        if (slots != nullptr)
        {
            // The outer list goes by position: its first inner list is slot kind 1. Fewer than
            // three lists are fine, as the rest stay empty, but a fourth would have no place in
            // m_Slots.
            if (!slots->IsArray() || slots->Size() > (rapidjson::SizeType)kClubBookSlotKinds)
                return fail("\"slots\" is not a list of at most three lists");
            for (rapidjson::SizeType k = 0; k < slots->Size(); ++k)
            {
                if (!(*slots)[k].IsArray())
                    return fail("a slot kind is not a list");
                for (const auto& r : (*slots)[k].GetArray())
                {
                    if (!r.IsObject())
                        return fail("a slot record is not an object");
                    SlotRecord record;
                    record.id = (int32_t)ClubBookIntOf(r, "id", 0);
                    record.title = ClubBookTextOf(r, "title");
                    record.detail = ClubBookTextOf(r, "detail");
                    record.count = (int32_t)ClubBookIntOf(r, "count", 0);
                    m_Slots[k].push_back(record);
                }
            }
        }
        m_CountsVersion = ClubBookIntOf(json, "countsVersion", 1);
        // The stored number is used unless it is too low to be free. With clubs 100000 and 100004
        // and a stored 100002, the result is 100005; a stored 100009 is kept. After club 999999
        // the result is 1000000, which Create refuses to hand out.
        m_NextClubId = std::max((int32_t)ClubBookIntOf(json, "nextClubId", highestClub + 1), highestClub + 1);
        // The message and application counters are not stored in the file. They continue just
        // above the highest number found in it.
        m_NextMessageId = highestMessage + 1;
        m_NextApplicationId = highestApplication + 1;
        return true;
    }

    // Writes the whole book to the run file. Every edit in Handle calls it once all fields,
    // versions and messages are in place, since what is changed afterwards would miss the file. A
    // failed write is only logged, so the client still gets its normal answer.
    void ClubBook::Changed()
    {
        // Without a run file the book lives in memory only.
        if (m_RunFile.empty())
            return;
        JsonStringBuffer buffer;
        JsonPrettyWriter w(buffer);
        // These two helpers write a key and its value. The keys must match those Load looks up: a
        // renamed key would read back as a missing one, without an error in most places.
        auto text = [&](const char* key, const std::string& value) {
            w.Key(key);
            w.String(value.data(), (rapidjson::SizeType)value.size());
        };
        auto number = [&](const char* key, int64_t value) {
            w.Key(key);
            w.Int64(value);
        };
        w.StartObject();
        number("countsVersion", m_CountsVersion);
        // Stored so that the numbering carries on from here after a restart; Load raises it if the
        // clubs in the file need more.
        number("nextClubId", m_NextClubId);
        w.Key("clubs");
        w.StartArray();
        for (const Club& c : m_Clubs)
        {
            w.StartObject();
            number("id", c.id);
            text("name", c.name);
            text("second", c.second);
            text("notice", c.notice);
            number("balance", c.balance);
            w.Key("approval");
            w.Bool(c.approval);
            number("clubVersion", c.clubVersion);
            number("tablesVersion", c.tablesVersion);
            number("messagesVersion", c.messagesVersion);
            number("applicationsVersion", c.applicationsVersion);
            w.Key("members");
            w.StartArray();
            for (const Member& m : c.members)
            {
                w.StartObject();
                number("userId", m.userId);
                text("nickname", m.nickname);
                number("role", m.role);
                text("remark", m.remark);
                number("online", m.online);
                w.EndObject();
            }
            w.EndArray();
            w.Key("tables");
            w.StartArray();
            for (const Table& t : c.tables)
            {
                w.StartObject();
                text("text", t.text);
                number("roomId", t.roomId);
                number("gameId", t.gameId);
                number("rounds", t.totalRounds);
                text("ruleKey", t.ruleKey);
                number("seats", t.seats);
                number("players", t.count);
                w.EndObject();
            }
            w.EndArray();
            w.Key("messages");
            w.StartArray();
            for (const Message& m : c.messages)
            {
                w.StartObject();
                number("id", m.id);
                number("kind", m.kind);
                number("senderId", m.senderId);
                text("text", m.text);
                w.EndObject();
            }
            w.EndArray();
            w.Key("applications");
            w.StartArray();
            for (const Application& a : c.applications)
            {
                w.StartObject();
                number("id", a.id);
                number("userId", a.userId);
                text("nickname", a.nickname);
                w.EndObject();
            }
            w.EndArray();
            w.EndObject();
        }
        w.EndArray();
        w.Key("slots");
        w.StartArray();
        // The lists are written without a name, in index order, because Load assigns them to slot
        // kinds by position. Empty lists are written too and hold the place of their kind.
        for (const auto& kind : m_Slots)
        {
            w.StartArray();
            for (const SlotRecord& r : kind)
            {
                w.StartObject();
                number("id", r.id);
                text("title", r.title);
                text("detail", r.detail);
                number("count", r.count);
                w.EndObject();
            }
            w.EndArray();
        }
        w.EndArray();
        w.EndObject();
        // Written whole under another name, then renamed: a crash leaves the old file.
        const std::string partial = m_RunFile + ".partial";
        FILE* file = fopen(partial.c_str(), "wb");
        // The chain stops at the first step that fails: a file that did not open is not written
        // to, and a short write counts as a failure.
        bool ok = file != nullptr && fwrite(buffer.GetString(), 1, buffer.GetSize(), file) == buffer.GetSize() && fputc('\n', file) != EOF;
        if (file != nullptr)
        {
            // The calls stand to the left of ok, so they run even after a failed write. fsync
            // comes before the rename so that the data is on disk before the run file's name
            // points to it.
            ok = fflush(file) == 0 && fsync(fileno(file)) == 0 && ok;
            // Here too the call comes first: with ok in front, a failed write would skip fclose
            // and leak the handle.
            ok = fclose(file) == 0 && ok;
        }
        // When ok is false, rename is not reached, so an incomplete file does not replace the last
        // good one.
        if (!ok || rename(partial.c_str(), m_RunFile.c_str()) != 0)
        {
            remove(partial.c_str());
            Log("clubs: the run file %s could not be written; the change lives until the platform stops", m_RunFile.c_str());
        }
    }

    // Returns a pointer into m_Clubs, or null. It holds until a club is added, as growing the
    // vector may move all clubs.
    ClubBook::Club* ClubBook::Find(int32_t clubId)
    {
        for (Club& c : m_Clubs)
            if (c.id == clubId)
                return &c;
        return nullptr;
    }

    // The pointer returned points into club.members, so adding or erasing a member can invalidate
    // it. Callers take what they need from it beforehand.
    ClubBook::Member* ClubBook::FindMember(Club& club, int32_t userId)
    {
        for (Member& m : club.members)
            if (m.userId == userId)
                return &m;
        return nullptr;
    }

    // An unknown club reads as not being a member. It searches for itself because Find is not
    // const, while ClubListBody, which calls it, is.
    bool ClubBook::IsMember(int32_t clubId, int32_t userId) const
    {
        for (const Club& c : m_Clubs)
            if (c.id == clubId)
                return std::any_of(c.members.begin(), c.members.end(), [&](const Member& m) { return m.userId == userId; });
        return false;
    }

    // Builds the list of the clubs the user belongs to, as owner or as member. A user without
    // clubs gets an empty list, not a missing one.
    std::string ClubBook::ClubListBody(int32_t userId) const
    {
        namespace n = packnames::ClubInfo;
        ClubBookJson out;
        JsonCompactWriter& w = out.Writer();
        w.Key(packnames::ClubListReply::Clubs);
        w.StartArray();
        for (const Club& c : m_Clubs)
        {
            if (!IsMember(c.id, userId))
                continue;
            ClubBookJson club;
            // The client holds no table list or message log yet: its versions start at 0.
            club.Int(n::Tag, 1).Int(n::ClubValue, c.clubVersion).Int(n::CodeA, 0).Int(n::CodeB, 0).Int(n::ClubId, c.id);
            club.Text(n::Name, c.name).Text(n::TextB, c.second).Text(n::TextC, c.notice);
            club.Int(n::ValueA, c.balance).Int(n::ValueB, (int64_t)c.members.size());
            // Each club is finished as a text of its own and then put into the open array as a raw
            // value. RapidJSON does not check raw text, so it has to be a complete object.
            const std::string text = club.Done();
            w.RawValue(text.data(), text.size(), rapidjson::kObjectType);
        }
        w.EndArray();
        return out.Done();
    }

    std::string ClubBook::CountsBody(int32_t userId) const
    {
        namespace n = packnames::ClubCountEntry;
        ClubBookJson out;
        JsonCompactWriter& w = out.Writer();
        // Has to be written before the first array is opened, as out and w are the same writer.
        out.Int(packnames::ClubCountsReply::Version, m_CountsVersion);
        // The clubs the user owns, then those the user joined.
        for (int list = 0; list < 2; ++list)
        {
            w.Key(list == 0 ? packnames::ClubCountsReply::First : packnames::ClubCountsReply::Second);
            w.StartArray();
            for (const Club& c : m_Clubs)
                for (const Member& m : c.members)
                    if (m.userId == userId && (m.role == kOwnerRole) == (list == 0))
                    {
                        // The condition compares two truths: in pass 0 it lets through entries
                        // where the user is the owner, in pass 1 those where the user is not. Each
                        // membership thus lands in exactly one of the two lists.
                        const std::string entry = ClubBookJson().Int(n::ClubId, c.id).Int(n::Int2, (int64_t)c.members.size()).Int(n::Role, m.role).Done();
                        w.RawValue(entry.data(), entry.size(), rapidjson::kObjectType);
                    }
            w.EndArray();
        }
        return out.Done();
    }

    // Carries out one request of userId and returns the replies in the order they are to be sent.
    // A body that lacks the right kind of value for a needed member gives no reply at all, while a
    // request that is understood but not allowed gets a refusal. Checks come before edits, so a
    // refused request leaves the book as it was.
    std::vector<ClubReply> ClubBook::Handle(int32_t userId, const std::string& nickname, int32_t msgId, const std::string& bodyText)
    {
        std::vector<ClubReply> out;
        const ClubBookBody body(bodyText);
        // Appends a line to the club's log in the sender's name; when the owner removes or admits
        // somebody, the sender is the owner. It raises only messagesVersion and does not save, so
        // the caller has to call Changed afterwards.
        auto addMessage = [&](Club& club, const std::string& text) {
            Message m;
            m.id = m_NextMessageId++;
            m.kind = kClubBookEventMessageKind;
            m.senderId = userId;
            m.text = text;
            club.messages.push_back(m);
            // Numbers only rise and new messages go to the end, so the front of the list is the
            // oldest one.
            if (club.messages.size() > kClubBookMessageLogLongest)
                club.messages.erase(club.messages.begin());
            ++club.messagesVersion;
        };
        // The club a request names when the sender is in it; else the refusal is in out.
        auto memberClub = [&](int32_t clubId) -> Club* {
            // The caller only has to leave its case on null, since the notice to the user is
            // already in out. A non-null result also guarantees that FindMember finds the sender
            // in that club.
            Club* club = Find(clubId);
            if (club == nullptr)
                out.push_back(ClubBookServerNotice(kClubBookNoSuchClub));
            else if (FindMember(*club, userId) == nullptr)
            {
                out.push_back(ClubBookServerNotice(kClubBookNotMember));
                club = nullptr;
            }
            return club;
        };
        // Shared by the cases below. The answer helpers capture it by reference and so report the
        // number that was read from the body.
        int32_t clubId = 0;
        switch (msgId)
        {
        // Acknowledged with an empty body; the book is not consulted.
        case kClubBookEnterClubs: out.push_back(ClubBookReply(kClubBookEnterClubs, std::string())); break;
        case kClubBookClubList: out.push_back(ClubBookReply(kClubBookClubList, ClubListBody(userId))); break;
        case kClubBookCounts: out.push_back(ClubBookReply(kClubBookCounts, CountsBody(userId))); break;
        case kClubBookClubState:
        {
            if (!body.Int(packnames::Req70024::Int1, &clubId))
                break;
            namespace n = packnames::ClubStateReply;
            // Carries the version counters but none of the data behind them. The counters are the
            // ones the other cases raise; the one for applications is not among them and goes out
            // with the applications reply.
            ClubBookJson reply;
            reply.Int(n::ClubId, clubId).Int(n::CountsVersion, m_CountsVersion);
            // A club the user is not in reads as unchanged: its versions are 0.
            const Club* club = IsMember(clubId, userId) ? Find(clubId) : nullptr;
            reply.Int(n::ClubVersion, club != nullptr ? club->clubVersion : 0).Int(n::TablesVersion, club != nullptr ? club->tablesVersion : 0);
            reply.Int(n::MessagesVersion, club != nullptr ? club->messagesVersion : 0);
            out.push_back(ClubBookReply(kClubBookClubState, reply.Done()));
            break;
        }
        case kClubBookCreate:
        {
            std::string name, second;
            if (!body.Text(packnames::Req70001::Text1, &name))
                break;
            // The second text is optional, so the outcome is ignored: if it is of another kind, it
            // stays empty and the club is still created.
            body.Text(packnames::Req70001::Text2, &second);
            // Trimmed before the check, so that surrounding blanks neither count towards the
            // length nor end up in the stored name.
            name = ClubBookTrimmed(name);
            if (!ClubBookGoodName(name))
            {
                out.push_back(ClubBookServerNotice(kClubBookBadName));
                break;
            }
            if (!ClubBookGoodText(second, kTextLongest))
            {
                out.push_back(ClubBookServerNotice(kClubBookBadText));
                break;
            }
            // Only clubs the user owns count towards the limit; clubs merely joined do not.
            int32_t owned = 0;
            for (Club& c : m_Clubs)
                if (Member* m = FindMember(c, userId); m != nullptr && m->role == kOwnerRole)
                    ++owned;
            if (owned >= kClubsPerUser)
            {
                out.push_back(ClubBookServerNotice(kClubBookTooManyClubs));
                break;
            }
            // Load and the increment below can both leave the counter at 1000000, which means that
            // no number is left.
            if (m_NextClubId > kClubBookLastClubId)
            {
                out.push_back(ClubBookServerNotice(kClubBookNoClubNumbers));
                break;
            }
            Club club;
            // The number is taken after the last check, so a refused request does not use one up.
            club.id = m_NextClubId++;
            club.name = name;
            club.second = second;
            Member owner;
            owner.userId = userId;
            owner.nickname = nickname;
            owner.role = kOwnerRole;
            owner.online = 1;
            club.members.push_back(owner);
            m_Clubs.push_back(club);
            // The message has to go to the element inside m_Clubs. push_back stored a copy, so
            // writing to the local club would lose it.
            addMessage(m_Clubs.back(), nickname + kClubBookCreatedLog);
            // Both lists of the counts reply depend on who is in which club, so this counter rises
            // whenever a membership comes or goes.
            ++m_CountsVersion;
            Log("clubs: user %d created club %d", userId, club.id);
            Changed();
            // Creating costs no room cards here: the platform keeps no card balance.
            out.push_back(ClubBookReply(kClubBookCreate, ClubBookJson().Int(packnames::ClubCreated::Amount, 0).Done()));
            break;
        }
        case kClubBookJoin:
        {
            namespace n = packnames::ClubJoinReply;
            if (!body.Int(packnames::Req70011::Int1, &clubId))
                break;
            // memberClub does not fit here, because the sender is normally not in the club yet.
            // Refusals travel in the join reply itself.
            Club* club = Find(clubId);
            auto answer = [&](int32_t kind, const char* text) { out.push_back(ClubBookReply(kClubBookJoin, ClubBookJson().Int(n::Int1, clubId).Int(n::Kind, kind).Text(n::Text1, text).Done())); };
            if (club == nullptr)
            {
                answer(kClubBookJoinRefused, kClubBookNoSuchClub);
                break;
            }
            if (FindMember(*club, userId) != nullptr)
            {
                answer(kClubBookJoinRefused, kClubBookAlreadyMember);
                break;
            }
            if (club->approval)
            {
                // Asking again while an application is waiting adds no second entry and writes no
                // file; the user gets the same answer as the first time.
                const bool waiting = std::any_of(club->applications.begin(), club->applications.end(), [&](const Application& a) { return a.userId == userId; });
                if (!waiting)
                {
                    club->applications.push_back(Application{m_NextApplicationId++, userId, nickname});
                    ++club->applicationsVersion;
                    Changed();
                }
                answer(kClubBookJoinAnswered, kClubBookApplied);
                break;
            }
            // The role is left at the default of Member. Unlike a member admitted through an
            // application, this user sent the request just now and is marked as online.
            Member member;
            member.userId = userId;
            member.nickname = nickname;
            member.online = 1;
            club->members.push_back(member);
            ++club->clubVersion;
            ++m_CountsVersion;
            // The version counters and the log line are all in place before Changed, so the run
            // file holds the join as a whole.
            addMessage(*club, nickname + kClubBookJoinedLog);
            Log("clubs: user %d joined club %d", userId, clubId);
            Changed();
            answer(kClubBookJoinAnswered, kClubBookJoined);
            // The joined club is not in the client's list yet: the list and counts follow.
            out.push_back(ClubBookReply(kClubBookClubList, ClubListBody(userId)));
            out.push_back(ClubBookReply(kClubBookCounts, CountsBody(userId)));
            break;
        }
        case kClubBookLeave:
        {
            namespace n = packnames::ClubLeaveReply;
            int32_t target = 0, kind = 0;
            if (!body.Int(packnames::Req70012::Int1, &clubId) || !body.Int(packnames::Req70012::Int2, &target) || !body.Int(packnames::Req70012::Int3, &kind))
                break;
            // The reply repeats club, target and kind from the request next to the result, so that
            // it stands on its own.
            auto answer = [&](int32_t result, const char* text) {
                out.push_back(ClubBookReply(kClubBookLeave, ClubBookJson().Int(n::ClubId, clubId).Int(n::UserId, target).Int(n::Kind, kind).Int(n::Result, result).Text(n::Text1, text).Done()));
            };
            // Looked up by hand and not through memberClub, because this case reports refusals in
            // its own reply. With an unknown club both member pointers stay null.
            Club* club = Find(clubId);
            Member* me = club != nullptr ? FindMember(*club, userId) : nullptr;
            Member* them = club != nullptr ? FindMember(*club, target) : nullptr;
            if (me == nullptr || them == nullptr)
            {
                answer(kClubBookRefused, club == nullptr ? kClubBookNoSuchClub : kClubBookNotMember);
                break;
            }
            // Leaving is only possible for oneself, and not for the owner, whose club would
            // otherwise break the rule of one owner that Load checks. Naming somebody else under
            // this kind gets the text that only the owner may do that.
            if (kind == kClubBookLeaveSelf && (target != userId || me->role == kOwnerRole))
            {
                answer(kClubBookRefused, target != userId ? kClubBookNotOwner : kClubBookOwnerStays);
                break;
            }
            // The owner may remove others but not themselves, which keeps the club's one owner in
            // place on this path as well.
            if (kind == kClubBookLeaveRemove && (me->role != kOwnerRole || target == userId))
            {
                answer(kClubBookRefused, kClubBookNotOwner);
                break;
            }
            // An unknown kind gets no reply. This has to stand before the erase, which would
            // otherwise run for it.
            if (kind != kClubBookLeaveSelf && kind != kClubBookLeaveRemove)
                break;
            // The nickname is copied before the erase, because afterwards them points to another
            // member or past the end, and the log line still needs the name.
            const std::string who = them->nickname;
            // The distance from the start of the array turns the pointer into an index: for the
            // third member it is 2. me may also be stale from here on and is not used again.
            club->members.erase(club->members.begin() + (them - club->members.data()));
            ++club->clubVersion;
            ++m_CountsVersion;
            addMessage(*club, who + (kind == kClubBookLeaveSelf ? kClubBookLeftLog : kClubBookRemovedLog));
            Log("clubs: user %d left club %d (kind %d)", target, clubId, kind);
            Changed();
            answer(kClubBookDone, kind == kClubBookLeaveSelf ? kClubBookLeft : "");
            break;
        }
        case kClubBookNotice:
        {
            namespace n = packnames::ClubNoticeReply;
            std::string text;
            if (!body.Int(packnames::Req70006::Int1, &clubId) || !body.Text(packnames::Req70006::Text1, &text))
                break;
            // The text from the request is sent back even on a refusal, along with the reason for
            // it.
            auto answer = [&](int32_t result, const char* failure) {
                out.push_back(ClubBookReply(kClubBookNotice, ClubBookJson().Int(n::ClubId, clubId).Text(n::Notice, text).Int(n::Result, result).Text(n::Failure, failure).Done()));
            };
            Club* club = Find(clubId);
            Member* me = club != nullptr ? FindMember(*club, userId) : nullptr;
            // An unknown club and a club the sender is not in get the same refusal here.
            if (me == nullptr || me->role != kOwnerRole)
            {
                answer(kClubBookRefused, me == nullptr ? kClubBookNotMember : kClubBookNotOwner);
                break;
            }
            if (!ClubBookGoodText(text, kTextLongest))
            {
                answer(kClubBookRefused, kClubBookBadText);
                break;
            }
            // An empty text passes the check and clears the notice. The notice is part of the club
            // list, so it is clubVersion that rises.
            club->notice = text;
            ++club->clubVersion;
            Changed();
            answer(kClubBookDone, "");
            break;
        }
        case kClubBookTransfer:
        {
            int32_t amount = 0;
            if (!body.Int(packnames::Req70007::Int1, &clubId) || !body.Int(packnames::Req70007::Int2, &amount))
                break;
            Club* club = memberClub(clubId);
            if (club == nullptr)
                break;
            // FindMember cannot return null here, as memberClub has just found the same user in
            // this club.
            if (FindMember(*club, userId)->role != kOwnerRole)
            {
                out.push_back(ClubBookServerNotice(kClubBookNotOwner));
                break;
            }
            // The order matters: the first two tests bound amount, so the subtraction cannot
            // overflow. With a balance of 2147483600 and an amount of 100, the limit is 2147483547
            // and the request is refused, where adding first would have overflowed.
            if (amount < 1 || amount > kLongestTransfer || club->balance > INT32_MAX - amount)
            {
                out.push_back(ClubBookServerNotice(kClubBookBadAmount));
                break;
            }
            club->balance += amount;
            ++club->clubVersion;
            Changed();
            // The reply uses the member names of the request and gives the amount added, not the
            // new balance.
            out.push_back(ClubBookReply(kClubBookTransfer, ClubBookJson().Int(packnames::Req70007::Int1, clubId).Int(packnames::Req70007::Int2, amount).Done()));
            break;
        }
        case kClubBookMemberChange:
        {
            namespace n = packnames::ClubMemberReply;
            int32_t target = 0, kind = 0;
            std::string value;
            if (!body.Int(packnames::Req70014::Int1, &clubId) || !body.Int(packnames::Req70014::Int2, &target) || !body.Int(packnames::Req70014::Int3, &kind) ||
                !body.Text(packnames::Req70014::Text1, &value))
                break;
            auto answer = [&](int32_t result, const char* failure) {
                out.push_back(ClubBookReply(kClubBookMemberChange, ClubBookJson().Int(n::ClubId, clubId).Int(n::UserId, target).Int(n::Kind, kind).Text(n::Value, value).Int(n::Result, result)
                                                       .Text(n::Failure, failure).Done()));
            };
            Club* club = Find(clubId);
            Member* me = club != nullptr ? FindMember(*club, userId) : nullptr;
            Member* them = club != nullptr ? FindMember(*club, target) : nullptr;
            // Membership is tested before the role, because me may only be dereferenced when it is
            // not null. The owner may also name themselves as the target.
            if (me == nullptr || them == nullptr || me->role != kOwnerRole)
                answer(kClubBookRefused, me == nullptr || them == nullptr ? kClubBookNotMember : kClubBookNotOwner);
            else if (kind != kClubBookRemarkKind)
                answer(kClubBookRefused, kClubBookNoRemark);
            else if (!ClubBookGoodText(value, kTextLongest))
                answer(kClubBookRefused, kClubBookBadText);
            else
            {
                // The remark is not part of the club list, so no version rises; it goes out with
                // the next members reply.
                them->remark = value;
                Changed();
                answer(kClubBookDone, "");
            }
            break;
        }
        case kClubBookMembers:
        {
            namespace n = packnames::ClubMembersReply;
            namespace r = packnames::ClubMemberRecord;
            namespace i = packnames::ClubMemberInfo;
            int32_t page = 0, size = kPageSize;
            if (!body.Int(packnames::Req70016::Int1, &clubId) || !body.Int(packnames::Req70016::Int2, &page))
                break;
            body.Int(packnames::Req70016::Int3, &size);
            Club* club = memberClub(clubId);
            if (club == nullptr)
                break;
            // A size of at least 1 lets the page number move the window, and the upper bound
            // limits the length of a numbered page.
            size = std::clamp(size, 1, kPageSize);
            // Page 0 is the first; -1 asks for every member.
            const size_t total = club->members.size();
            // The range first to end, with end excluded, starts out as the whole list, which is
            // what page -1 gets.
            size_t first = 0, end = total;
            if (page != kClubBookAllMembers)
            {
                // With 25 members and a size of 10, page 2 covers 20 to 25 and page 3 gives 25 to
                // 25, an empty list. The casts come before the multiplication, so it is not done
                // in 32-bit int, where a large page number could overflow.
                first = page < 0 ? total : std::min(total, (size_t)page * (size_t)size);
                end = std::min(total, first + (size_t)size);
            }
            ClubBookJson reply;
            // The count is that of the whole club, not of this page, so the client can tell how
            // many pages there are.
            reply.Int(n::ClubId, clubId).Int(n::Int2, page).Int(n::MemberCount, (int64_t)total);
            JsonCompactWriter& w = reply.Writer();
            w.Key(n::Members);
            w.StartArray();
            for (size_t k = first; k < end; ++k)
            {
                const Member& m = club->members[k];
                ClubBookJson info;
                // Written as doubles, so they appear as 0.0 and not as 0; the book keeps no value
                // for them.
                info.Writer().Key(i::Number1);
                info.Writer().Double(0.0);
                info.Writer().Key(i::Number2);
                info.Writer().Double(0.0);
                info.Int(i::Role, m.role).Int(i::Flag, m.online).Text(i::Remark, m.remark);
                // The info object is finished first, since its text goes into the record as a raw
                // value, and the record in turn goes into the open array.
                const std::string infoText = info.Done();
                ClubBookJson record;
                record.Int(r::UserId, m.userId).Text(r::Nickname, m.nickname);
                record.Writer().Key(r::Info);
                record.Writer().RawValue(infoText.data(), infoText.size(), rapidjson::kObjectType);
                const std::string recordText = record.Done();
                w.RawValue(recordText.data(), recordText.size(), rapidjson::kObjectType);
            }
            w.EndArray();
            out.push_back(ClubBookReply(kClubBookMembers, reply.Done()));
            break;
        }
        case kClubBookTables:
        {
            namespace n = packnames::ClubTablesReply;
            namespace t = packnames::ClubTableRecord;
            namespace ru = packnames::RoomRule;
            if (!body.Int(packnames::Req70004::Int1, &clubId))
                break;
            // Any member may see the tables. They come from the loaded file, and no case in Handle
            // edits them.
            Club* club = memberClub(clubId);
            if (club == nullptr)
                break;
            ClubBookJson reply;
            reply.Int(n::TablesVersion, club->tablesVersion).Int(n::ClubId, clubId);
            JsonCompactWriter& w = reply.Writer();
            w.Key(n::Tables);
            w.StartArray();
            for (const Table& table : club->tables)
            {
                // The rules are an object nested in each table's record; the number of seats goes
                // out as its limit value.
                const std::string rules = ClubBookJson()
                                                .Text(ru::RuleKey, table.ruleKey)
                                                .Int(ru::LimitValue, table.seats)
                                                .Int(ru::TotalRounds, table.totalRounds)
                                                .Int(ru::GameId, table.gameId)
                                                .Done();
                ClubBookJson record;
                record.Text(t::Text1, table.text).Int(t::ClubId, clubId).Int(t::RoomId, table.roomId);
                record.Writer().Key(t::Rules);
                record.Writer().RawValue(rules.data(), rules.size(), rapidjson::kObjectType);
                record.Int(t::Count, table.count).Int(t::Long1, 0);
                const std::string text = record.Done();
                w.RawValue(text.data(), text.size(), rapidjson::kObjectType);
            }
            w.EndArray();
            out.push_back(ClubBookReply(kClubBookTables, reply.Done()));
            break;
        }
        case kClubBookMessages:
        {
            namespace n = packnames::Req70009;
            namespace m = packnames::ClubMessage;
            int32_t after = 0;
            if (!body.Int(n::Int1, &clubId))
                break;
            // The number of the last message the client has. If it is missing it reads as 0, and
            // as message numbers start above 0, the whole kept log is sent.
            body.Int(n::Int2, &after);
            Club* club = memberClub(clubId);
            if (club == nullptr)
                break;
            // Starts from the client's own number, so that the reply does not take it backwards
            // when there is nothing new. With messages 7, 8 and 9 and after at 7, the reply lists
            // 9 and 8 and gives 9 as newest; with after at 12 it lists none and gives 12.
            int32_t newest = after;
            for (const Message& message : club->messages)
                newest = std::max(newest, message.id);
            ClubBookJson reply;
            reply.Int(n::Int1, clubId).Int(n::Long1, club->messagesVersion).Int(n::Int2, newest);
            JsonCompactWriter& w = reply.Writer();
            w.Key(n::Messages);
            w.StartArray();
            // Newest first: the client appends from the list's end.
            for (auto it = club->messages.rbegin(); it != club->messages.rend(); ++it)
            {
                if (it->id <= after)
                    continue;
                const std::string text =
                    ClubBookJson().Int(m::Id, it->id).Int(m::State, kClubBookShownState).Int(m::Kind, it->kind).Int(m::SenderId, it->senderId).Text(m::Text1, it->text).Int(m::Long1, 0).Done();
                w.RawValue(text.data(), text.size(), rapidjson::kObjectType);
            }
            w.EndArray();
            out.push_back(ClubBookReply(kClubBookMessages, reply.Done()));
            break;
        }
        case kClubBookApplications:
        {
            namespace n = packnames::ClubApplicationsReply;
            namespace a = packnames::PackRecordA;
            if (!body.Int(packnames::Req70017::Int1, &clubId))
                break;
            Club* club = memberClub(clubId);
            if (club == nullptr)
                break;
            // A plain member is not refused but gets the version with an empty list.
            const bool owner = FindMember(*club, userId)->role == kOwnerRole;
            ClubBookJson reply;
            reply.Int(n::ClubId, clubId).Int(n::Version, club->applicationsVersion);
            JsonCompactWriter& w = reply.Writer();
            w.Key(n::Applications);
            w.StartArray();
            // Only the owner sees who asked to join.
            for (size_t k = 0; owner && k < club->applications.size(); ++k)
            {
                const Application& app = club->applications[k];
                const std::string text = ClubBookJson().Int(a::Int1, app.id).Int(a::Int2, app.userId).Text(a::Text1, app.nickname).Done();
                w.RawValue(text.data(), text.size(), rapidjson::kObjectType);
            }
            w.EndArray();
            out.push_back(ClubBookReply(kClubBookApplications, reply.Done()));
            break;
        }
        case kClubBookApplicationAnswer:
        {
            namespace n = packnames::ClubApplicationResult;
            int32_t id = 0, accept = 0;
            if (!body.Int(packnames::Req70018::Int1, &id) || !body.Int(packnames::Req70018::Int2, &accept))
                break;
            auto answer = [&](int32_t result, const char* text) { out.push_back(ClubBookReply(kClubBookApplicationAnswer, ClubBookJson().Int(n::Id, id).Int(n::Result, result).Text(n::Text1, text).Done())); };
            // The request names an application but no club, so all clubs are searched. This works
            // because application numbers come from one counter shared by all clubs.
            Club* club = nullptr;
            size_t index = 0;
            for (Club& c : m_Clubs)
                for (size_t k = 0; k < c.applications.size(); ++k)
                    if (c.applications[k].id == id)
                        club = &c, index = k;
            if (club == nullptr)
            {
                answer(kClubBookRefused, kClubBookNoApplication);
                break;
            }
            // The right to decide is checked against the club that holds the application, so the
            // owner of another club is refused.
            Member* me = FindMember(*club, userId);
            if (me == nullptr || me->role != kOwnerRole)
            {
                answer(kClubBookRefused, kClubBookNotOwner);
                break;
            }
            // Copied before the erase, because the fields are needed below and a reference would
            // then point to another entry or past the end.
            const Application app = club->applications[index];
            club->applications.erase(club->applications.begin() + index);
            ++club->applicationsVersion;
            // Any value other than 1 turns the applicant down. The second test prevents a
            // duplicate when the user has become a member in the meantime; in each case the
            // application itself is used up.
            if (accept == kClubBookAccept && FindMember(*club, app.userId) == nullptr)
            {
                Member member;
                member.userId = app.userId;
                member.nickname = app.nickname;
                club->members.push_back(member);
                ++club->clubVersion;
                ++m_CountsVersion;
                addMessage(*club, app.nickname + kClubBookJoinedLog);
            }
            // Called on both paths, since a refusal has also removed an entry from the list.
            Changed();
            answer(kClubBookDone, "");
            break;
        }
        case kClubBookSlot:
        {
            namespace n = packnames::ClubSlotReply;
            namespace s = packnames::ClubSlotRecord;
            int32_t kind = 0;
            // Kinds count from 1 to 3 on the wire. The range check is what keeps the index kind -
            // 1 below inside m_Slots; a kind outside it gets no reply.
            if (!body.Int(packnames::Req70021::Int1, &clubId) || !body.Int(packnames::Req70021::Int2, &kind) || kind < 1 || kind > kClubBookSlotKinds)
                break;
            // The club serves only as a check that the sender belongs to it: the slot records are
            // kept once for the whole book, so each club gets the same ones.
            if (memberClub(clubId) == nullptr)
                break;
            ClubBookJson reply;
            reply.Int(n::ClubId, clubId).Int(n::Kind, kind);
            JsonCompactWriter& w = reply.Writer();
            w.Key(n::Records);
            w.StartArray();
            for (const SlotRecord& r : m_Slots[kind - 1])
            {
                const std::string text = ClubBookJson().Int(s::Id, r.id).Text(s::Text1, r.title).Text(s::Text2, r.detail).Int(s::Count, r.count).Done();
                w.RawValue(text.data(), text.size(), rapidjson::kObjectType);
            }
            w.EndArray();
            out.push_back(ClubBookReply(kClubBookSlot, reply.Done()));
            break;
        }
        case kClubBookNumbers:
        {
            namespace n = packnames::Req70032;
            // The second number of the request is read into b and the third into a, and the reply
            // gives a first. A request with 3 and 5 is thus answered with 5 and 3.
            int32_t b = 0, a = 0;
            if (!body.Int(n::Int1, &clubId) || !body.Int(n::Int2, &b) || !body.Int(n::Int3, &a))
                break;
            if (memberClub(clubId) == nullptr)
                break;
            // Zero is refused as well, which also covers a number left out of the request, since
            // that reads as 0.
            if (a <= 0 || b <= 0)
            {
                out.push_back(ClubBookServerNotice(kClubBookBadNumbers));
                break;
            }
            // Answered as the session shows it: the two numbers back.
            out.push_back(ClubBookReply(kClubBookNumbers, ClubBookJson().Int(packnames::ValuePair::First, a).Int(packnames::ValuePair::Second, b).Done()));
            break;
        }
        // An id without a case gives an empty list of replies, the same as a body that cannot be
        // used.
        default: break;
        }
        return out;
    }
}
