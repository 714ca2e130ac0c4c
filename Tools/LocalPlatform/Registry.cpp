/*
 * Routes web requests and game-server events to the handlers registered for them. A gate frame is
 * logged, its header is read by ReadGateRequest, and the handler for its first argument is tried
 * before the one for its id; pages go to the longest matching prefix. Game events enter through
 * GameDispatch, which runs the registered handlers in turn. The handler tables are read without a
 * lock and so must be complete before the threads start, while the log has its own mutex because
 * both sides write to it.
 */
#include "Tools/LocalPlatform/Registry.h"

#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Features.h"

namespace localplatform
{
    namespace
    {
        constexpr int32_t kSignedInElsewhereId = 8;  // the client closes its game connection and says so
        constexpr double kEndedConnectionSeconds = 5.0;  // an ended game connection's time to close itself
    }

    // Absent or null lists count as empty and leave headerRead true. A header that is not a JSON
    // object returns at once with headerRead false. The request is still passed on in that case,
    // so a handler that needs its arguments has to look at the flag.
    GateRequest ReadGateRequest(const loopback::Frame& frame)
    {
        GateRequest request;
        request.frame = frame;
        JsonDocument header;
        header.Parse(frame.headerJson.c_str(), frame.headerJson.size());
        if (header.HasParseError() || !header.IsObject())
            return request;
        request.headerRead = true;
        const auto args = header.FindMember(wire::kMemberArgs);
        if (args != header.MemberEnd() && !args->value.IsNull())
        {
            if (!args->value.IsArray())
                request.headerRead = false;
            else
                for (const auto& v : args->value.GetArray())
                {
                    // Reading stops at the first element that is not an int but keeps those before
                    // it: [7,"x",9] gives args {7} with headerRead false, and the 7 can still
                    // select a handler.
                    if (!v.IsInt())
                    {
                        request.headerRead = false;
                        break;
                    }
                    request.args.push_back(v.GetInt());
                }
        }
        const auto texts = header.FindMember(wire::kMemberTexts);
        if (texts != header.MemberEnd() && !texts->value.IsNull())
        {
            if (!texts->value.IsArray())
                request.headerRead = false;
            else
                for (const auto& v : texts->value.GetArray())
                    request.texts.push_back(v.IsString() ? std::string(v.GetString(), v.GetStringLength()) : std::string());
        }
        return request;
    }

    std::string HeaderMembers(const std::vector<int32_t>& args, const std::vector<std::string>& texts)
    {
        // Written as one object, so the texts are escaped; its braces are cut off after.
        JsonStringBuffer buffer;
        JsonCompactWriter w(buffer);
        w.StartObject();
        if (!args.empty())
        {
            w.Key(wire::kMemberArgs);
            w.StartArray();
            for (int32_t a : args)
                w.Int(a);
            w.EndArray();
        }
        if (!texts.empty())
        {
            w.Key(wire::kMemberTexts);
            w.StartArray();
            for (const std::string& t : texts)
                w.String(t.data(), (rapidjson::SizeType)t.size());
            w.EndArray();
        }
        w.EndObject();
        const std::string object(buffer.GetString(), buffer.GetSize());
        // With both lists empty the object is "{}", two characters, and the result is empty.
        // Otherwise {"Args":[1]} becomes ,"Args":[1] with a leading comma, ready to follow a
        // member already written.
        return object.size() <= 2 ? std::string() : "," + object.substr(1, object.size() - 2);
    }

    Registry::~Registry()
    {
        if (m_Log != nullptr)
            fclose(m_Log);
    }

    bool Registry::OpenRequestLog(const std::string& path)
    {
        // A log already open is closed before the new one starts. If the new file does not open,
        // m_Log is null and NoteRequest writes nothing.
        std::lock_guard<std::mutex> lock(m_LogLock);
        if (m_Log != nullptr)
            fclose(m_Log);
        m_Log = fopen(path.c_str(), "w");
        return m_Log != nullptr;
    }

    // Called from the web host's threads and the game server's thread; the lock keeps lines whole
    // and in one order.
    void Registry::NoteRequest(int32_t msgId, const char* kind) const
    {
        std::lock_guard<std::mutex> lock(m_LogLock);
        if (m_Log == nullptr)
            return;
        // Flushed at once: a play compares the log while the platform still runs.
        fprintf(m_Log, "%d %s\n", msgId, kind);
        fflush(m_Log);
    }

    void Registry::OnGate(int32_t msgId, GateHandler handler) { m_Gate[msgId] = std::move(handler); }

    void Registry::OnGateArgument(int32_t msgId, int32_t firstArgument, GateHandler handler)
    {
        m_GateByArgument[{msgId, firstArgument}] = std::move(handler);
    }

    void Registry::OnPage(const std::string& pathPrefix, PageHandler handler)
    {
        // Replacing in place keeps each prefix unique, so AnswerPage never meets two candidates of
        // equal length.
        for (auto& page : m_Pages)
            if (page.first == pathPrefix)
            {
                page.second = std::move(handler);
                return;
            }
        m_Pages.emplace_back(pathPrefix, std::move(handler));
    }

    void Registry::OnGameAccept(GameConnectionHandler handler) { m_Accept.push_back(std::move(handler)); }

    void Registry::OnGameClose(GameConnectionHandler handler) { m_Close.push_back(std::move(handler)); }

    // A multimap keeps equal keys in the order they were inserted, which gives handlers of one id
    // their running order.
    void Registry::OnGameFrame(int32_t msgId, GameFrameHandler handler) { m_Frames.emplace(msgId, std::move(handler)); }

    bool Registry::AnswerGate(const loopback::Frame& frame, httptest::GateAnswer* answer) const
    {
        // Noted before any lookup, so that frames without a handler are logged too.
        NoteRequest(frame.msgId, "http");
        const GateRequest request = ReadGateRequest(frame);
        // For id 60006 with args [3, 9], the pair (60006, 3) is tried first; without such a
        // handler the one for 60006 alone is used, if there is one.
        if (!request.args.empty())
        {
            const auto byArgument = m_GateByArgument.find({frame.msgId, request.args[0]});
            if (byArgument != m_GateByArgument.end())
            {
                *answer = byArgument->second(request);
                return true;
            }
        }
        const auto handler = m_Gate.find(frame.msgId);
        if (handler == m_Gate.end())
            return false;
        *answer = handler->second(request);
        return true;
    }

    bool Registry::AnswerPage(const httptest::Request& request, httptest::Route* answer) const
    {
        // The query is cut off first; without a '?' find returns npos and substr keeps the whole
        // target.
        const std::string path = request.target.substr(0, request.target.find('?'));
        const PageHandler* best = nullptr;
        size_t bestLength = 0;
        // The test on best lets an empty prefix, of length 0, match as a catch-all. Prefixes are
        // compared as plain characters, so "/pic" also matches "/picture". If the chosen handler
        // returns false, no shorter prefix is tried.
        for (const auto& page : m_Pages)
            if (path.compare(0, page.first.size(), page.first) == 0 && (best == nullptr || page.first.size() > bestLength))
            {
                best = &page.second;
                bestLength = page.first.size();
            }
        return best != nullptr && (*best)(request, answer);
    }

    void Registry::GameDispatch::OnAccept(loopback::ServerControl& server, int connection)
    {
        for (const auto& handler : m_Owner.m_Accept)
            handler(server, connection);
    }

    void Registry::GameDispatch::OnFrame(loopback::ServerControl& server, const loopback::Frame& frame)
    {
        m_Owner.NoteRequest(frame.msgId, "game");
        const auto range = m_Owner.m_Frames.equal_range(frame.msgId);
        for (auto it = range.first; it != range.second; ++it)
            it->second(server, frame);
    }

    // If user 42 is on connection 3 and logs in on 5, entry 3 is erased, told and given its timer,
    // then 5 is recorded for 42. A repeated login on the same connection ends nothing.
    void Registry::NoteGameLogin(loopback::ServerControl& server, int connection, int32_t userId)
    {
        for (auto it = m_GameLogins.begin(); it != m_GameLogins.end();)
        {
            if (it->first == connection || it->second != userId)
            {
                ++it;
                continue;
            }
            const int older = it->first;
            // Erasing now, not when the connection closes, keeps a third login from ending this
            // one again; erase returns the next entry, so the loop must not advance as well.
            it = m_GameLogins.erase(it);
            Log("user %d logged in to the game on connection %d: connection %d ends", userId, connection, older);
            // The client closes on message 8 itself: closing at once could drop the message
            // unread at its end. One that stays open is closed after a while.
            server.Send(older, loopback::FrameSpec(kSignedInElsewhereId, ""));
            // The timer runs after this call has returned, so it captures the connection number by
            // value and uses the ServerControl it is handed.
            server.SetTimer(kEndedConnectionSeconds, [older](loopback::ServerControl& later) { later.Close(older); });
        }
        m_GameLogins[connection] = userId;
    }

    void Registry::GameDispatch::OnClose(loopback::ServerControl& server, int connection)
    {
        // The login is forgotten before the close handlers run. For a connection that never logged
        // in, or was already replaced, the erase does nothing.
        m_Owner.m_GameLogins.erase(connection);
        for (const auto& handler : m_Owner.m_Close)
            handler(server, connection);
    }
}
