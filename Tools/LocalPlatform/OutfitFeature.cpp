// The personal mall at the game server (80001 to 80006): a password opens it on a
// connection, then the catalogue of outfit parts (Data/mall.json's "outfits"), the own parts,
// the worn slots, bank transfers and coin gifts, purchases and a password change.
//   - Coins and the bank amount (the player record's ValueA) go through the account store,
//     so a purchase or transfer is written (the run file replaced whole) before it counts.
//     Owned parts, the worn slots and a changed mall password live for the run.
//   - The mall password is the account's own sign-in password until it is changed here; the
//     changed one is kept only as a derived key, never as text, and never logged.
//   - A frame before the mall is open on its connection, from a user who has not signed in,
//     or with a body that does not read is dropped with a log line and answers nothing.
// Everything runs on the game server's thread.
#include <stdint.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Session/Pack/PackMemberNames.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Accounts.h"
#include "Tools/LocalPlatform/Features.h"
#include "Tools/LocalPlatform/PlatformData.h"
#include "Tools/LocalPlatform/Registry.h"

namespace localplatform
{
    // Named, so that its names stay apart from the other features' in a batched build.
    namespace outfit_feature
    {
        constexpr const char kOutfitFile[] = "/mall.json";
        constexpr const char kOutfitList[] = "outfits";

        constexpr int32_t kOpenId = 80001, kTransferId = 80002, kPasswordId = 80003, kOrderId = 80004, kUseId = 80005, kWearId = 80006;
        constexpr int32_t kWornSlots = 4;
        constexpr int32_t kNothingWorn = -1;
        constexpr int32_t kSlotsPerKind = 10;  // a type code is kind * 10 + slot
        constexpr int32_t kLargestCount = 255;
        constexpr int32_t kLargestTransfer = 50000;  // below it, either way
        constexpr int32_t kLongestOrder = 32;        // lines of one order
        constexpr size_t kLongestPassword = 64;

        // 80003 reply kinds: 1 tells the screen the password changed.
        constexpr int32_t kResultFailed = 0, kResultPasswordChanged = 1;
        // 80004 reply states.
        constexpr int32_t kPurchaseFailed = 1, kPurchaseDone = 3;

        constexpr const char kWrongPassword[] = "商城密码错误。";
        constexpr const char kPasswordChanged[] = "商城密码已修改。";
        constexpr const char kBadNewPassword[] = "新密码须为1到64个字符。";
        constexpr const char kShortOfCoins[] = "金币不足。";
        constexpr const char kShortOfBank[] = "银行存款不足。";
        constexpr const char kNoReceiver[] = "接收者不存在。";
        constexpr const char kNotSaved[] = "暂时无法处理，请稍后再试。";
        constexpr const char kTooFewParts[] = "部件数量不足。";
        constexpr const char kBadTransfer[] = "数量须在1到49999之间。";

        namespace player_names = packnames::PlayerInfoBase;
        namespace entry_names = packnames::MallCatalogueEntry;
        namespace owned_names = packnames::MallOwnedEntry;
        namespace line_names = packnames::IdValuePair;

        struct Outfit
        {
            int32_t id = 0;
            int32_t style = 0;
            int32_t price = 0;
            int32_t typeCode = 0;
            std::string name;
        };

        struct Wardrobe
        {
            std::map<int32_t, int32_t> owned;  // part id to quantity
            int32_t worn[kWornSlots] = {kNothingWorn, kNothingWorn, kNothingWorn, kNothingWorn};
            std::string passwordSalt, passwordKey;  // set once the mall password is changed
        };

        struct OutfitState
        {
            std::vector<Outfit> catalogue;
            std::map<int32_t, Wardrobe> wardrobes;  // by user id
            std::map<int, int32_t> open;            // connection to the user who opened the mall there
            int32_t nextKey = 1;
        };

        // [SECTION] Data
        bool LoadOutfits(const std::string& path, std::vector<Outfit>* out, std::string* error)
        {
            std::string text;
            if (!ReadTextFile(path, &text))
            {
                *error = path + ": cannot be read";
                return false;
            }
            JsonDocument d;
            d.Parse(text.c_str(), text.size());
            if (d.HasParseError() || !d.IsObject() || !d.HasMember(kOutfitList) || !d[kOutfitList].IsArray())
            {
                *error = path + ": not an object with an \"outfits\" list";
                return false;
            }
            for (const JsonValue& e : d[kOutfitList].GetArray())
            {
                const std::string which = path + ": outfit " + std::to_string(out->size() + 1);
                auto number = [&e](const char* key, int32_t* value) {
                    const auto m = e.FindMember(key);
                    if (m == e.MemberEnd() || !m->value.IsInt())
                        return false;
                    *value = m->value.GetInt();
                    return true;
                };
                Outfit o;
                if (!e.IsObject() || !number("id", &o.id) || !number("style", &o.style) || !number("price", &o.price) ||
                    !number("typeCode", &o.typeCode) || !e.HasMember("name") || !e["name"].IsString())
                {
                    *error = which + " lacks a member or has one of another kind";
                    return false;
                }
                o.name = e["name"].GetString();
                const int32_t slot = o.typeCode % kSlotsPerKind;
                if (o.id <= 0 || o.price <= 0 || o.style < 0 || o.typeCode < 0 || slot < 1 || slot > kWornSlots || o.name.empty())
                {
                    *error = which + ": an id and price above 0, a style of 0 or more, a slot of 1 to 4 and a name are needed";
                    return false;
                }
                for (const Outfit& other : *out)
                    if (other.id == o.id)
                    {
                        *error = which + ": the id " + std::to_string(o.id) + " is taken";
                        return false;
                    }
                out->push_back(o);
            }
            return true;
        }

        const Outfit* FindOutfit(const std::vector<Outfit>& catalogue, int32_t id)
        {
            for (const Outfit& o : catalogue)
                if (o.id == id)
                    return &o;
            return nullptr;
        }

        // [SECTION] Bodies
        std::string Finished(const JsonStringBuffer& buffer) { return std::string(buffer.GetString(), buffer.GetSize()); }

        void WriteText(JsonCompactWriter& w, const char* key, const std::string& text)
        {
            w.Key(key);
            w.String(text.data(), (rapidjson::SizeType)text.size());
        }

        // The account's player record with the worn slots as its four balances.
        void WritePlayer(JsonCompactWriter& w, const std::string& playerJson, const Wardrobe& wardrobe)
        {
            JsonDocument player;
            player.Parse(playerJson.c_str(), playerJson.size());
            if (!player.IsObject())
                player.SetObject();
            JsonValue marks(rapidjson::kArrayType);
            for (int32_t value : wardrobe.worn)
                marks.PushBack(value, player.GetAllocator());
            player.RemoveMember(player_names::Marks);
            player.AddMember(JsonValue(player_names::Marks, player.GetAllocator()), marks, player.GetAllocator());
            player.Accept(w);
        }

        void WriteOwned(JsonCompactWriter& w, const Wardrobe& wardrobe)
        {
            w.StartArray();
            for (const auto& [id, quantity] : wardrobe.owned)
            {
                w.StartObject();
                w.Key(owned_names::id);
                w.Int(id);
                w.Key(owned_names::quantity);
                w.Int(quantity);
                w.EndObject();
            }
            w.EndArray();
        }

        void WriteCatalogue(JsonCompactWriter& w, const std::vector<Outfit>& catalogue)
        {
            w.StartArray();
            for (const Outfit& o : catalogue)
            {
                w.StartObject();
                w.Key(entry_names::id);
                w.Int(o.id);
                w.Key(entry_names::style);
                w.Int(o.style);
                WriteText(w, entry_names::name, o.name);
                w.Key(entry_names::price);
                w.Int(o.price);
                w.Key(entry_names::typeCode);
                w.Int(o.typeCode);
                w.EndObject();
            }
            w.EndArray();
        }

        // 80001 and 80005: the information record (the catalogue only where asked).
        std::string InfoBody(int32_t key, const std::string& playerJson, const Wardrobe& wardrobe, const std::vector<Outfit>* catalogue)
        {
            namespace names = packnames::RecordInfo;
            JsonStringBuffer buffer;
            JsonCompactWriter w(buffer);
            w.StartObject();
            w.Key(names::Key);
            w.Int(key);
            w.Key(names::Player);
            WritePlayer(w, playerJson, wardrobe);
            if (catalogue != nullptr)
            {
                w.Key(names::ListA);
                WriteCatalogue(w, *catalogue);
            }
            w.Key(names::ListB);
            WriteOwned(w, wardrobe);
            w.EndObject();
            return Finished(buffer);
        }

        std::string ResultBody(int32_t kind, const char* text)
        {
            namespace names = packnames::RecordResult;
            JsonStringBuffer buffer;
            JsonCompactWriter w(buffer);
            w.StartObject();
            w.Key(names::Kind);
            w.Int(kind);
            WriteText(w, names::Text, text);
            w.EndObject();
            return Finished(buffer);
        }

        // 80002: the sender's record, or (no record) the notice the screen shows.
        std::string PlayerUpdateBody(int32_t userId, const std::string* playerJson, const Wardrobe& wardrobe, const char* notice)
        {
            namespace names = packnames::RecordPlayerUpdate;
            JsonStringBuffer buffer;
            JsonCompactWriter w(buffer);
            w.StartObject();
            w.Key(names::Id);
            w.Int(userId);
            if (playerJson != nullptr)
            {
                w.Key(names::Player);
                WritePlayer(w, *playerJson, wardrobe);
            }
            else
                WriteText(w, names::Notice, notice);
            w.EndObject();
            return Finished(buffer);
        }

        struct Line
        {
            int32_t id = 0;
            int32_t count = 0;
        };

        std::string PurchaseBody(int32_t status, const std::string& name, int32_t amount, const std::vector<Line>& lines, const std::string* playerJson,
                                 const Wardrobe& wardrobe)
        {
            namespace names = packnames::RecordPurchase;
            namespace sub_names = packnames::RecordSubInfo;
            namespace count_names = packnames::RecordItemCount;
            JsonStringBuffer buffer;
            JsonCompactWriter w(buffer);
            w.StartObject();
            w.Key(names::Status);
            w.Int(status);
            WriteText(w, names::Name, name);
            w.Key(names::Amount);
            w.Int(amount);
            w.Key(names::Items);
            w.StartArray();
            for (const Line& line : lines)
            {
                w.StartObject();
                w.Key(count_names::ItemId);
                w.Int(line.id);
                w.Key(count_names::Count);
                w.Int(line.count);
                w.EndObject();
            }
            w.EndArray();
            if (playerJson != nullptr)
            {
                w.Key(names::Info);
                w.StartObject();
                w.Key(sub_names::Player);
                WritePlayer(w, *playerJson, wardrobe);
                w.Key(sub_names::ListB);
                WriteOwned(w, wardrobe);
                w.EndObject();
            }
            w.EndObject();
            return Finished(buffer);
        }

        std::string BalancesBody(const Wardrobe& wardrobe)
        {
            JsonStringBuffer buffer;
            JsonCompactWriter w(buffer);
            w.StartObject();
            w.Key(packnames::RecordBalances::Balances);
            w.StartArray();
            for (int32_t value : wardrobe.worn)
                w.Int(value);
            w.EndArray();
            w.EndObject();
            return Finished(buffer);
        }

        // [SECTION] Reading requests
        bool ReadObject(const loopback::Frame& frame, JsonDocument* d)
        {
            d->Parse(frame.body.c_str(), frame.body.size());
            return !d->HasParseError() && d->IsObject();
        }

        bool ReadNumber(const JsonValue& object, const char* key, int32_t* value)
        {
            const auto m = object.FindMember(key);
            if (m == object.MemberEnd() || !m->value.IsInt())
                return false;
            *value = m->value.GetInt();
            return true;
        }

        bool ReadString(const JsonValue& object, const char* key, std::string* value)
        {
            const auto m = object.FindMember(key);
            if (m == object.MemberEnd() || !m->value.IsString())
                return false;
            value->assign(m->value.GetString(), m->value.GetStringLength());
            return true;
        }

        // An order's lines: 1 to kLongestOrder of known parts, each counted 1 to kLargestCount,
        // a part at most once.
        bool ReadLines(const JsonValue& body, const std::vector<Outfit>& catalogue, std::vector<Line>* lines)
        {
            const auto m = body.FindMember(packnames::Req80004::lines);
            if (m == body.MemberEnd() || !m->value.IsArray() || m->value.Size() == 0 || m->value.Size() > (rapidjson::SizeType)kLongestOrder)
                return false;
            for (const JsonValue& entry : m->value.GetArray())
            {
                Line line;
                if (!entry.IsObject() || !ReadNumber(entry, line_names::Id, &line.id) || !ReadNumber(entry, line_names::Value, &line.count) ||
                    line.count < 1 || line.count > kLargestCount || FindOutfit(catalogue, line.id) == nullptr)
                    return false;
                for (const Line& other : *lines)
                    if (other.id == line.id)
                        return false;
                lines->push_back(line);
            }
            return true;
        }

        bool PasswordMatches(AccountStore& accounts, const std::string& account, const Wardrobe& wardrobe, const std::string& password)
        {
            if (wardrobe.passwordKey.empty())
            {
                std::string player;
                return accounts.SignIn(account, password, &player);
            }
            return DerivePasswordKey(password, wardrobe.passwordSalt, kPasswordRounds) == wardrobe.passwordKey;
        }

        void Send(loopback::ServerControl& server, int connection, int32_t id, const std::string& body)
        {
            server.Send(connection, loopback::FrameSpec(id, body));
        }
        void Register(Registry& registry, const PlatformContext& context);
    }

    void RegisterOutfits(Registry& registry, const PlatformContext& context) { outfit_feature::Register(registry, context); }

    void outfit_feature::Register(Registry& registry, const PlatformContext& context)
    {
        auto state = std::make_shared<OutfitState>();
        std::string error;
        if (!LoadOutfits(context.dataFolder + kOutfitFile, &state->catalogue, &error))
        {
            // The mall opens with an empty shop; the rest of the platform serves on.
            Log("the mall's shop is empty: %s", error.c_str());
            state->catalogue.clear();
        }
        AccountStore& accounts = *context.accounts;

        // The user of a frame whose connection opened the mall, with that user's record.
        auto opened = [state, &accounts](const loopback::Frame& frame, const char* what, std::string* account, std::string* player) {
            const auto open = state->open.find(frame.connection);
            if (open == state->open.end() || open->second != frame.userId || !accounts.FindSignedIn(frame.userId, account, player))
            {
                Log("mall: %s of user %d on connection %d dropped: the mall is not open there", what, frame.userId, frame.connection);
                return false;
            }
            return true;
        };

        registry.OnGameFrame(kOpenId, [state, &accounts](loopback::ServerControl& server, const loopback::Frame& frame) {
            std::string account, player, password;
            JsonDocument d;
            if (!accounts.FindSignedIn(frame.userId, &account, &player))
                return Log("mall: opening by user %d dropped: not signed in", frame.userId);
            if (!ReadObject(frame, &d) || !ReadString(d, packnames::Req80001::password, &password))
                return Log("mall: opening by user %d dropped: the body does not read", frame.userId);
            Wardrobe& wardrobe = state->wardrobes[frame.userId];
            if (password.empty() || password.size() > kLongestPassword || !PasswordMatches(accounts, account, wardrobe, password))
            {
                Log("mall: opening by \"%s\" refused: the password is not the mall's", account.c_str());
                return Send(server, frame.connection, kPasswordId, ResultBody(kResultFailed, kWrongPassword));
            }
            state->open[frame.connection] = frame.userId;
            Log("mall: \"%s\" opened the mall on connection %d", account.c_str(), frame.connection);
            Send(server, frame.connection, kOpenId, InfoBody(state->nextKey++, player, wardrobe, &state->catalogue));
        });

        registry.OnGameFrame(kTransferId, [state, &accounts, opened](loopback::ServerControl& server, const loopback::Frame& frame) {
            std::string account, player;
            if (!opened(frame, "a transfer", &account, &player))
                return;
            JsonDocument d;
            int32_t amount = 0, receiver = 0;
            namespace names = packnames::Req80002;
            if (!ReadObject(frame, &d) || !ReadNumber(d, names::amount, &amount) || !ReadNumber(d, names::userId, &receiver))
                return Log("mall: a transfer of user %d dropped: the body does not read", frame.userId);
            const Wardrobe& wardrobe = state->wardrobes[frame.userId];
            auto refuse = [&](const char* notice) { Send(server, frame.connection, kTransferId, PlayerUpdateBody(frame.userId, nullptr, wardrobe, notice)); };
            if (amount == 0 || amount >= kLargestTransfer || amount <= -kLargestTransfer || (receiver != frame.userId && amount < 0))
                return refuse(kBadTransfer);
            if (receiver == frame.userId)
            {
                // Coins into the bank (amount above 0) or back out of it.
                std::vector<ValueChange> changes = {{player_names::Coins, -(int64_t)amount}, {player_names::ValueA, (int64_t)amount}};
                switch (accounts.ApplyValues(frame.userId, &changes))
                {
                    case AccountStore::ValuesResult::kShort: return refuse(amount > 0 ? kShortOfCoins : kShortOfBank);
                    case AccountStore::ValuesResult::kUnknown:
                    case AccountStore::ValuesResult::kNotSaved: return refuse(kNotSaved);
                    case AccountStore::ValuesResult::kApplied: break;
                }
                Log("mall: \"%s\" moved %d coins to the bank", account.c_str(), amount);
            }
            else
            {
                // A coin gift: the sender's coins first, the receiver's after; a receiver the
                // store does not know gives the coins back.
                std::string receiverAccount, receiverPlayer;
                if (receiver <= 0 || !accounts.FindSignedIn(receiver, &receiverAccount, &receiverPlayer))
                    return refuse(kNoReceiver);
                std::vector<ValueChange> paid = {{player_names::Coins, -(int64_t)amount}};
                switch (accounts.ApplyValues(frame.userId, &paid))
                {
                    case AccountStore::ValuesResult::kShort: return refuse(kShortOfCoins);
                    case AccountStore::ValuesResult::kUnknown:
                    case AccountStore::ValuesResult::kNotSaved: return refuse(kNotSaved);
                    case AccountStore::ValuesResult::kApplied: break;
                }
                std::vector<ValueChange> got = {{player_names::Coins, (int64_t)amount}};
                if (accounts.ApplyValues(receiver, &got) != AccountStore::ValuesResult::kApplied)
                {
                    std::vector<ValueChange> back = {{player_names::Coins, (int64_t)amount}};
                    if (accounts.ApplyValues(frame.userId, &back) != AccountStore::ValuesResult::kApplied)
                        Log("mall: %d coins of \"%s\" for user %d not given back: the accounts cannot be written", amount, account.c_str(), receiver);
                    return refuse(kNotSaved);
                }
                Log("mall: \"%s\" gave %d coins to user %d", account.c_str(), amount, receiver);
            }
            accounts.FindSignedIn(frame.userId, &account, &player);
            Send(server, frame.connection, kTransferId, PlayerUpdateBody(frame.userId, &player, wardrobe, nullptr));
        });

        registry.OnGameFrame(kPasswordId, [state, &accounts, opened](loopback::ServerControl& server, const loopback::Frame& frame) {
            std::string account, player, oldPassword, newPassword;
            if (!opened(frame, "a password change", &account, &player))
                return;
            JsonDocument d;
            namespace names = packnames::Req80003;
            if (!ReadObject(frame, &d) || !ReadString(d, names::oldPassword, &oldPassword) || !ReadString(d, names::newPassword, &newPassword))
                return Log("mall: a password change of user %d dropped: the body does not read", frame.userId);
            Wardrobe& wardrobe = state->wardrobes[frame.userId];
            if (!PasswordMatches(accounts, account, wardrobe, oldPassword))
                return Send(server, frame.connection, kPasswordId, ResultBody(kResultFailed, kWrongPassword));
            if (newPassword.empty() || newPassword.size() > kLongestPassword)
                return Send(server, frame.connection, kPasswordId, ResultBody(kResultFailed, kBadNewPassword));
            wardrobe.passwordSalt = "mall." + account;
            wardrobe.passwordKey = DerivePasswordKey(newPassword, wardrobe.passwordSalt, kPasswordRounds);
            Log("mall: \"%s\" changed the mall password", account.c_str());
            Send(server, frame.connection, kPasswordId, ResultBody(kResultPasswordChanged, kPasswordChanged));
        });

        registry.OnGameFrame(kOrderId, [state, &accounts, opened](loopback::ServerControl& server, const loopback::Frame& frame) {
            std::string account, player;
            if (!opened(frame, "an order", &account, &player))
                return;
            JsonDocument d;
            std::vector<Line> lines;
            int32_t receiver = 0;
            if (!ReadObject(frame, &d) || !ReadNumber(d, packnames::Req80004::userId, &receiver) || !ReadLines(d, state->catalogue, &lines))
                return Log("mall: an order of user %d dropped: the body does not read", frame.userId);
            std::string receiverAccount, receiverPlayer;
            const Wardrobe& mine = state->wardrobes[frame.userId];
            if (receiver <= 0 || !accounts.FindSignedIn(receiver, &receiverAccount, &receiverPlayer))
                return Send(server, frame.connection, kOrderId, PurchaseBody(kPurchaseFailed, std::string(), 0, {}, &player, mine));
            int64_t price = 0;
            int32_t pieces = 0;
            for (const Line& line : lines)
            {
                price += (int64_t)FindOutfit(state->catalogue, line.id)->price * line.count;
                pieces += line.count;
            }
            std::vector<ValueChange> paid = {{player_names::Coins, -price}};
            if (accounts.ApplyValues(frame.userId, &paid) != AccountStore::ValuesResult::kApplied)
            {
                Log("mall: an order of \"%s\" for %lld coins refused: short or not saved", account.c_str(), (long long)price);
                return Send(server, frame.connection, kOrderId, PurchaseBody(kPurchaseFailed, std::string(), 0, {}, &player, mine));
            }
            Wardrobe& theirs = state->wardrobes[receiver];
            for (const Line& line : lines)
                theirs.owned[line.id] += line.count;
            accounts.FindSignedIn(frame.userId, &account, &player);
            const std::string name = lines.size() == 1 ? FindOutfit(state->catalogue, lines[0].id)->name : std::string();
            Log("mall: \"%s\" bought %d parts for %lld coins for user %d", account.c_str(), pieces, (long long)price, receiver);
            Send(server, frame.connection, kOrderId, PurchaseBody(kPurchaseDone, name, pieces, lines, &player, state->wardrobes[frame.userId]));
        });

        registry.OnGameFrame(kUseId, [state, opened](loopback::ServerControl& server, const loopback::Frame& frame) {
            std::string account, player;
            if (!opened(frame, "a use", &account, &player))
                return;
            JsonDocument d;
            std::vector<Line> lines;
            if (!ReadObject(frame, &d) || !ReadLines(d, state->catalogue, &lines) || lines.size() != 1)
                return Log("mall: a use of user %d dropped: the body does not read", frame.userId);
            Wardrobe& wardrobe = state->wardrobes[frame.userId];
            const auto owned = wardrobe.owned.find(lines[0].id);
            if (owned == wardrobe.owned.end() || owned->second < lines[0].count)
            {
                Log("mall: a use of part %d by \"%s\" refused: not that many owned", lines[0].id, account.c_str());
                return Send(server, frame.connection, kPasswordId, ResultBody(kResultFailed, kTooFewParts));
            }
            owned->second -= lines[0].count;
            if (owned->second == 0)
            {
                // A used-up part comes off.
                const Outfit* part = FindOutfit(state->catalogue, lines[0].id);
                int32_t& slot = wardrobe.worn[part->typeCode % kSlotsPerKind - 1];
                if (slot == part->style)
                    slot = kNothingWorn;
                wardrobe.owned.erase(owned);
            }
            Send(server, frame.connection, kUseId, InfoBody(state->nextKey++, player, wardrobe, nullptr));
        });

        registry.OnGameFrame(kWearId, [state, opened](loopback::ServerControl& server, const loopback::Frame& frame) {
            std::string account, player;
            if (!opened(frame, "a wear", &account, &player))
                return;
            JsonDocument d;
            if (!ReadObject(frame, &d) || !d.HasMember(packnames::Req80006::slots) || !d[packnames::Req80006::slots].IsArray() ||
                d[packnames::Req80006::slots].Size() != (rapidjson::SizeType)kWornSlots)
                return Log("mall: a wear of user %d dropped: the body does not read", frame.userId);
            Wardrobe& wardrobe = state->wardrobes[frame.userId];
            int32_t worn[kWornSlots];
            for (int32_t i = 0; i < kWornSlots; ++i)
            {
                const JsonValue& value = d[packnames::Req80006::slots][(rapidjson::SizeType)i];
                if (!value.IsInt())
                    return Log("mall: a wear of user %d dropped: the body does not read", frame.userId);
                worn[i] = value.GetInt();
                // A slot takes nothing or the style of an owned part of that slot.
                bool allowed = worn[i] == kNothingWorn;
                for (const auto& [id, quantity] : wardrobe.owned)
                {
                    const Outfit* part = FindOutfit(state->catalogue, id);
                    allowed = allowed || (quantity > 0 && part->typeCode % kSlotsPerKind == i + 1 && part->style == worn[i]);
                }
                if (!allowed)
                    return Log("mall: a wear of user %d dropped: slot %d holds no owned part of style %d", frame.userId, i + 1, worn[i]);
            }
            std::copy(worn, worn + kWornSlots, wardrobe.worn);
            Send(server, frame.connection, kWearId, BalancesBody(wardrobe));
        });

        registry.OnGameClose([state](loopback::ServerControl&, int connection) { state->open.erase(connection); });
    }
}
