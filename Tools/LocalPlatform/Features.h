#pragma once
// [SECTION] The local platform's features: each registers its handlers (Registry.h) at
// start, with what the platform holds. The list in Features.cpp is where a new one (the
// hall's data, rooms, the table host, fault words) plugs in.

#include <stdarg.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/TableHost/TableHost.h"

namespace localplatform
{
    class AccountStore;
    class Registry;
    struct HallGames;
    struct PlatformData;

    struct PlatformContext
    {
        const PlatformData* data = nullptr;
        AccountStore* accounts = nullptr;
        int gamePort = 0;
        std::string runFolder;   // what a run changes goes here
        std::string dataFolder;  // where a feature's own data file lies (read only)
        // The web host's port once it listens (0 before): addresses the client fetches are
        // made with it when asked.
        std::function<int()> webPort;
        const tablehost::TableCatalogue* tables = nullptr;
        const HallGames* games = nullptr;  // the hall's games and data (HallData.h)
        tablehost::TableHostOptions tableOptions;
    };

    // One line on standard error ("local platform: ..."); never a password or a secret.
    void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

    typedef void (*FeatureRegistration)(Registry& registry, const PlatformContext& context);
    struct Feature
    {
        const char* name;
        FeatureRegistration registration;
    };

    // The web host's start-up configuration (60006), the client's document, the public
    // address and the pictures.
    void RegisterConfiguration(Registry& registry, const PlatformContext& context);
    // Sign-in (50001), account check (50003) and registration (50002).
    void RegisterAccounts(Registry& registry, const PlatformContext& context);
    // The game connection's start (30007, 30001); heartbeats are the game server's own.
    void RegisterSession(Registry& registry, const PlatformContext& context);
    // The table games of the catalogue (TableHost.h): game login, seats, hands, settlement.
    void RegisterTableHost(Registry& registry, const PlatformContext& context);
    // The hall's requests (HallFeature.cpp): the other games' levels, mails, the hall's forms,
    // records, relief and avatars.
    void RegisterHall(Registry& registry, const PlatformContext& context);

    // The exchange's goods, addresses, orders and records (60006 [10011], 60009 to 60016) and
    // the goods pictures, from Data/mall.json.
    void RegisterMall(Registry& registry, const PlatformContext& context);
    // The personal mall at the game server (80001 to 80006): outfit parts from Data/mall.json,
    // bank transfers, coin gifts and the mall password.
    void RegisterOutfits(Registry& registry, const PlatformContext& context);
    // The club messages of game id 7 (clubs.json; a run's changes in the run folder).
    void RegisterClubs(Registry& registry, const PlatformContext& context);

    // The rules kinds the table host runs, and the host on a registry (as RegisterTableHost
    // puts it there; tests keep the host to read its counts).
    std::vector<tablehost::RulesKind> TableRulesKinds();
    std::shared_ptr<tablehost::TableHost> AttachTableHost(Registry& registry, const tablehost::TableCatalogue& catalogue, AccountStore& accounts,
                                                          const tablehost::TableHostOptions& options);
    // A host of its own (over accounts of the caller's) on the registry.
    void AttachTableHost(Registry& registry, const std::shared_ptr<tablehost::TableHost>& host);

    // Every feature, in registration order.
    const Feature* GetFeatures(int* count);
}
