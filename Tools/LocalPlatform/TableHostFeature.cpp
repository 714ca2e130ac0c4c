// The table host as a feature of the platform: the catalogue's games on the game server, their
// rules from the kinds below, the seated players paid through the account store.
#include "Tools/LocalPlatform/Accounts.h"
#include "Tools/LocalPlatform/Features.h"
#include "Tools/LocalPlatform/Games/AiCard/AiCardTable.h"
#include "Tools/LocalPlatform/Games/CardGame2/CardGame2Table.h"
#include "Tools/LocalPlatform/Games/Bull/BullTable.h"
#include "Tools/LocalPlatform/Games/Chip/ChipBTable.h"
#include "Tools/LocalPlatform/Games/Chip/ChipTable.h"
#include "Tools/LocalPlatform/Games/JsonCard/JsonCardTable.h"
#include "Tools/LocalPlatform/Games/Climbing/ClimbingTable.h"
#include "Tools/LocalPlatform/Games/Game5/Game5Table.h"
#include "Tools/LocalPlatform/Games/Landlord/LandlordTable.h"
#include "Tools/LocalPlatform/Games/Mahjong136/Mahjong136Table.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTable.h"
#include "Tools/LocalPlatform/Games/TwoDeck/TwoDeckTable.h"
#include "Tools/LocalPlatform/Registry.h"
#include "Tools/LocalPlatform/TableHost/TableHost.h"

namespace localplatform
{
    namespace
    {
        // The table games the host can run: a catalogue row names one by its rules.
        const tablehost::RulesKind kTableRulesKinds[] = {
            {"shed", &shedhost::MakeShedTable, &shedhost::ShedSuits},
            {"landlord", &landlordhost::MakeLandlordTable, &landlordhost::LandlordSuits, &landlordhost::LandlordRoomSeats},
            {"landlord-wild", &landlordhost::MakeWildLandlordTable, &landlordhost::LandlordSuits, &landlordhost::LandlordRoomSeats},
            {"landlord-noshuffle", &landlordhost::MakeNoShuffleLandlordTable, &landlordhost::LandlordSuits, &landlordhost::LandlordRoomSeats},
            {"aicard", &aicardhost::MakeAiCardTable, &aicardhost::AiCardSuits},
            {"jsoncard", &jsoncardhost::MakeJsonCardTable, &jsoncardhost::JsonCardSuits},
            {"chip", &chiphost::MakeChipTable, &chiphost::ChipSuits},
            {"chip-banker", &chiphost::MakeChipBTable, &chiphost::ChipSuits},
            {"mahjong136-reveal", &mj136host::MakeMahjong136Kind<0>, &mj136host::Mahjong136Suits},
            {"mahjong136-a", &mj136host::MakeMahjong136Kind<1>, &mj136host::Mahjong136Suits},
            {"mahjong136-b", &mj136host::MakeMahjong136Kind<2>, &mj136host::Mahjong136Suits},
            {"mahjong136-d", &mj136host::MakeMahjong136Kind<3>, &mj136host::Mahjong136Suits},
            {"mahjong136-f", &mj136host::MakeMahjong136Kind<4>, &mj136host::Mahjong136Suits},
            {"mahjong136-c", &mj136host::MakeMahjong136Kind<5>, &mj136host::Mahjong136Suits},
            {"mahjong136-e", &mj136host::MakeMahjong136Kind<6>, &mj136host::Mahjong136Suits},
            {"climbing", &climbinghost::MakeClimbingTable, &climbinghost::ClimbingSuits, &climbinghost::ClimbingRoomSeats},
            {"game5", &game5host::MakeGame5Table, &game5host::Game5Suits},
            {"cardgame2", &cardgame2host::MakeCardGame2Table, &cardgame2host::CardGame2Suits},
            {"bull", &bullhost::MakeBullTable, &bullhost::BullSuits},
            {"twodeck", &twodeckhost::MakeTwoDeckTable, &twodeckhost::TwoDeckSuits},
        };

        // Adapts the platform's AccountStore to the interface the table host works against, so the
        // host needs no knowledge of the store. It keeps no account data of its own, and both
        // methods go straight through to the store.
        class TableAccountsOfStore final : public tablehost::TableAccounts
        {
        public:
            explicit TableAccountsOfStore(AccountStore& store) : m_Store(store) {}

            bool FindSignedIn(int32_t userId, std::string* account, std::string* playerJson) const override
            {
                return m_Store.FindSignedIn(userId, account, playerJson);
            }

            // Runs in three steps: copy each user id and delta into the store's own record type,
            // let the store apply the whole list in one call, then copy the resulting balances
            // back.
            bool ApplyCoins(std::vector<CoinChange>* changes) override
            {
                // The namespace has to be spelled out: inside this class the plain name CoinChange
                // means the type inherited from TableAccounts, a different type from the store's.
                std::vector<localplatform::CoinChange> store;
                for (const CoinChange& c : *changes)
                {
                    localplatform::CoinChange s;
                    s.userId = c.userId;
                    s.delta = c.delta;
                    store.push_back(s);
                }
                // On failure the caller's list is left exactly as it came in, since the after
                // values are written only past this point.
                if (!m_Store.ApplyCoins(&store))
                    return false;
                // Results are matched to requests by position, so this relies on the store leaving
                // the list's order and length as they were passed. Two changes for the same user
                // therefore still get their own after values.
                for (size_t i = 0; i < store.size(); ++i)
                    (*changes)[i].after = store[i].after;
                return true;
            }

        private:
            // Held by reference, so the store must outlive this object and with it the table host.
            AccountStore& m_Store;
        };

        // The accounts' view lives as long as the host that uses it.
        struct TableHostWithAccounts
        {
            // The host is handed a reference to the accounts member beside it, which is why the
            // two are built together and why an object of this type must stay where it was
            // constructed.
            TableHostWithAccounts(const tablehost::TableCatalogue& catalogue, AccountStore& store, const tablehost::TableHostOptions& options)
                : accounts(store), host(catalogue, TableRulesKinds(), accounts, options)
            {
            }
            // Must stay declared before host: members are constructed in declaration order and
            // destroyed in reverse, so the host finds the accounts ready when it starts and still
            // there while it is torn down.
            TableAccountsOfStore accounts;
            tablehost::TableHost host;
        };
    }

    // Each call copies the table above into a new vector, so a caller may change its copy without
    // touching the kinds others get. A new kind of table needs only a row in that table.
    std::vector<tablehost::RulesKind> TableRulesKinds() { return std::vector<tablehost::RulesKind>(std::begin(kTableRulesKinds), std::end(kTableRulesKinds)); }

    // Builds a host together with its accounts view, hooks it to the registry through the overload
    // below and returns it.
    std::shared_ptr<tablehost::TableHost> AttachTableHost(Registry& registry, const tablehost::TableCatalogue& catalogue, AccountStore& accounts,
                                                          const tablehost::TableHostOptions& options)
    {
        // The caller's options are const, so the login hook goes into a copy. A loggedIn callback
        // the caller had set is replaced by the one below.
        tablehost::TableHostOptions withLogins = options;
        // Captures the registry by reference, so the registry must still exist whenever the host
        // reports a login.
        withLogins.loggedIn = [&registry](loopback::ServerControl& server, int connection, int32_t userId) {
            registry.NoteGameLogin(server, connection, userId);
        };
        auto owner = std::make_shared<TableHostWithAccounts>(catalogue, accounts, withLogins);
        // This pointer refers to the host member but shares the count of owner. Whoever holds it
        // keeps the whole struct alive, so the accounts view cannot go away under a host still in
        // use.
        std::shared_ptr<tablehost::TableHost> host(owner, &owner->host);
        AttachTableHost(registry, host);
        return host;
    }

    // Registers one handler for each message id the host names, and one for closed connections.
    // Every handler captures its own copy of the shared pointer, so the host lives at least as
    // long as any of them.
    void AttachTableHost(Registry& registry, const std::shared_ptr<tablehost::TableHost>& host)
    {
        for (int32_t id : host->MessageIds())
            registry.OnGameFrame(id, [host](loopback::ServerControl& server, const loopback::Frame& frame) { host->OnFrame(server, frame); });
        registry.OnGameClose([host](loopback::ServerControl& server, int connection) { host->OnClose(server, connection); });
    }

    void RegisterTableHost(Registry& registry, const PlatformContext& context)
    {
        // With no catalogue, or one without games, nothing is registered and no host is made.
        if (context.tables == nullptr || context.tables->games.empty())
            return;
        tablehost::TableHostOptions options = context.tableOptions;
        // The line is passed as an argument and not as the format, so a percent sign in it is
        // printed as it stands.
        options.log = [](const std::string& line) { Log("%s", line.c_str()); };
        // The accounts pointer is dereferenced here, so a context that has games must also have an
        // account store. The returned pointer can be dropped because the registered handlers hold
        // the host.
        AttachTableHost(registry, *context.tables, *context.accounts, options);
        Log("table host: %zu table game(s), seed %llu, bot think time %.2f s", context.tables->games.size(),
            (unsigned long long)options.seed, options.botDelay);
    }
}
