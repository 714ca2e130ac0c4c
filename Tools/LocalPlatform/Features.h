#pragma once
// [SECTION] The local platform's features: each registers its handlers (Registry.h) at
// start, with what the platform holds. The list in Features.cpp is where a new one (the
// hall's data, rooms, the table host, fault words) plugs in.

#include <stdarg.h>

#include <memory>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/TableHost/TableHost.h"

namespace localplatform
{
    class AccountStore;
    class Registry;
    struct PlatformData;

    struct PlatformContext
    {
        const PlatformData* data = nullptr;
        AccountStore* accounts = nullptr;
        int gamePort = 0;
        std::string dataFolder;  // read only
        std::string runFolder;   // what a run changes goes here
        const tablehost::TableCatalogue* tables = nullptr;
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
