// The clubs as a feature of the platform: the club messages of game id 7 on the game server,
// each answered by the book (ClubBook.h) for the user the frame names, once that user is
// signed in at the web host. The book reads clubs.json from the data folder and writes a
// run's changes to clubs.json in the run folder.
#include <memory>
#include <mutex>

#include "Game/Session/Pack/PackMemberNames.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Accounts.h"
#include "Tools/LocalPlatform/ClubBook.h"
#include "Tools/LocalPlatform/Features.h"
#include "Tools/LocalPlatform/Registry.h"

namespace localplatform
{
    namespace
    {
        constexpr const char kClubFeatureFile[] = "/clubs.json";

        struct ClubFeatureBook
        {
            std::mutex lock;
            ClubBook book;
        };

        std::string ClubNicknameOf(const std::string& playerJson)
        {
            JsonDocument player;
            player.Parse(playerJson.c_str(), playerJson.size());
            if (player.HasParseError() || !player.IsObject())
                return std::string();
            const auto m = player.FindMember(packnames::PlayerInfoBase::Nickname);
            return m != player.MemberEnd() && m->value.IsString() ? std::string(m->value.GetString(), m->value.GetStringLength()) : std::string();
        }
    }

    void RegisterClubs(Registry& registry, const PlatformContext& context)
    {
        if (context.accounts == nullptr || context.dataFolder.empty())
            return;
        auto shared = std::make_shared<ClubFeatureBook>();
        std::string error;
        if (!shared->book.Load(context.dataFolder + kClubFeatureFile, context.runFolder.empty() ? std::string() : context.runFolder + kClubFeatureFile, &error))
        {
            Log("clubs: %s; the club messages go unanswered", error.c_str());
            return;
        }
        AccountStore* accounts = context.accounts;
        for (int32_t id : ClubBook::MessageIds())
            registry.OnGameFrame(id, [shared, accounts](loopback::ServerControl& server, const loopback::Frame& frame) {
                std::string account, player;
                if (!accounts->FindSignedIn(frame.userId, &account, &player))
                {
                    Log("clubs: message %d of user %d refused: not signed in at the web host", frame.msgId, frame.userId);
                    return;
                }
                std::vector<ClubReply> replies;
                {
                    std::lock_guard<std::mutex> hold(shared->lock);
                    replies = shared->book.Handle(frame.userId, ClubNicknameOf(player), frame.msgId, frame.body);
                }
                for (const ClubReply& r : replies)
                    server.Send(frame.connection, loopback::FrameSpec(r.msgId, r.body));
            });
        Log("clubs: %zu club(s)", shared->book.ClubCount());
    }
}
