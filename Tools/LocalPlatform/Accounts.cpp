#include "Tools/LocalPlatform/Accounts.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "Game/Session/Pack/PackMemberNames.h"
#include "Tools/LocalPlatform/PlatformData.h"
#include "Runtime/Objects/Serialize/RapidJson.h"

namespace localplatform
{
    namespace
    {
        namespace player_names = packnames::PlayerInfoBase;
        constexpr int32_t kFirstUserId = 100001;
        constexpr int kMaxRounds = 10000000;

        bool IsPlayerMember(const char* name)
        {
            for (const char* member : player_names::kMembers)
                if (strcmp(member, name) == 0)
                    return true;
            return false;
        }

        std::string Compact(const JsonValue& value)
        {
            JsonStringBuffer buffer;
            JsonCompactWriter writer(buffer);
            value.Accept(writer);
            return std::string(buffer.GetString(), buffer.GetSize());
        }

        std::string RandomBytes(size_t count)
        {
            std::string bytes(count, '\0');
            if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), (int)count) != 1)
                return std::string();
            return bytes;
        }
    }

    std::string ToHex(const std::string& bytes)
    {
        static const char kDigits[] = "0123456789abcdef";
        std::string hex;
        for (unsigned char b : bytes)
        {
            hex += kDigits[b >> 4];
            hex += kDigits[b & 15];
        }
        return hex;
    }

    bool FromHex(const std::string& hex, std::string* bytes)
    {
        if (hex.size() % 2 != 0)
            return false;
        auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
        bytes->clear();
        for (size_t i = 0; i < hex.size(); i += 2)
        {
            const int high = digit(hex[i]), low = digit(hex[i + 1]);
            if (high < 0 || low < 0)
                return false;
            *bytes += (char)(high * 16 + low);
        }
        return true;
    }

    std::string DerivePasswordKey(const std::string& password, const std::string& salt, int rounds)
    {
        std::string key(kKeyBytes, '\0');
        if (rounds < 1 || PKCS5_PBKDF2_HMAC(password.data(), (int)password.size(), reinterpret_cast<const unsigned char*>(salt.data()),
                                            (int)salt.size(), rounds, EVP_sha256(), (int)key.size(),
                                            reinterpret_cast<unsigned char*>(key.data())) != 1)
            return std::string();
        return key;
    }

    bool AccountStore::Load(const std::string& dataFile, const std::string& runFile, std::string* error)
    {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Accounts.clear();
            m_RunFile = runFile;
            m_DecoySalt = RandomBytes(kSaltBytes);
        }
        if (!ReadFile(dataFile, false, error))
            return false;
        if (access(runFile.c_str(), F_OK) == 0 && !ReadFile(runFile, true, error))
            return false;
        return true;
    }

    bool AccountStore::ReadFile(const std::string& path, bool registered, std::string* error)
    {
        auto fail = [&](const std::string& why) {
            *error = path + ": " + why;
            return false;
        };
        std::string text;
        if (!ReadTextFile(path, &text))
            return fail(strerror(errno));
        JsonDocument document;
        document.Parse(text.c_str(), text.size());
        if (document.HasParseError() || !document.IsObject())
            return fail("not a JSON object");
        const auto list = document.FindMember("accounts");
        if (list == document.MemberEnd() || !list->value.IsArray())
            return fail("no \"accounts\" list");
        std::vector<Account> read;
        for (const auto& entry : list->value.GetArray())
        {
            const std::string at = "account " + std::to_string(read.size() + 1);
            if (!entry.IsObject())
                return fail(at + " is not an object");
            const auto text = [&](const char* key, std::string* out) {
                const auto m = entry.FindMember(key);
                if (m == entry.MemberEnd() || !m->value.IsString())
                    return false;
                out->assign(m->value.GetString(), m->value.GetStringLength());
                return true;
            };
            Account account;
            std::string saltHex, keyHex;
            if (!text("account", &account.name) || account.name.empty())
                return fail(at + ": no \"account\" name");
            if (!text("salt", &saltHex) || !FromHex(saltHex, &account.salt) || account.salt.empty())
                return fail(account.name + ": \"salt\" is not hex");
            if (!text("hash", &keyHex) || !FromHex(keyHex, &account.key) || account.key.size() != kKeyBytes)
                return fail(account.name + ": \"hash\" is not " + std::to_string(kKeyBytes) + " bytes of hex");
            const auto rounds = entry.FindMember("rounds");
            if (rounds == entry.MemberEnd() || !rounds->value.IsInt() || rounds->value.GetInt() < 1 || rounds->value.GetInt() > kMaxRounds)
                return fail(account.name + ": \"rounds\" is not a count of rounds");
            account.rounds = rounds->value.GetInt();
            const auto player = entry.FindMember("player");
            if (player == entry.MemberEnd() || !player->value.IsObject())
                return fail(account.name + ": no \"player\" record");
            for (const auto& member : player->value.GetObject())
                if (!IsPlayerMember(member.name.GetString()))
                    return fail(account.name + ": the player record has no member \"" + member.name.GetString() + "\"");
            const auto userId = player->value.FindMember(player_names::UserId);
            if (userId == player->value.MemberEnd() || !userId->value.IsInt() || userId->value.GetInt() <= 0)
                return fail(account.name + ": the player record has no positive " + player_names::UserId);
            account.userId = userId->value.GetInt();
            account.playerJson = Compact(player->value);
            account.registered = registered;
            read.push_back(account);
        }
        for (size_t i = 0; i < read.size(); ++i)
            for (size_t k = 0; k < i; ++k)
                if (read[k].name == read[i].name)
                    return fail("\"" + read[i].name + "\" is there twice");
        std::lock_guard<std::mutex> guard(m_Lock);
        for (Account& account : read)
        {
            Account* known = nullptr;
            for (Account& a : m_Accounts)
                known = a.name == account.name ? &a : known;
            if (known == nullptr)
            {
                m_Accounts.push_back(account);
                continue;
            }
            // The run folder keeps the repository's accounts whose record changed.
            if (!registered || known->registered || known->changed)
                return fail("\"" + account.name + "\" is there twice");
            account.registered = false;
            account.changed = true;
            *known = account;
        }
        return true;
    }

    const Account* AccountStore::Find(const std::string& name) const
    {
        for (const Account& account : m_Accounts)
            if (account.name == name)
                return &account;
        return nullptr;
    }

    bool AccountStore::SignIn(const std::string& account, const std::string& password, std::string* playerJson)
    {
        Account found;
        bool known;
        std::string decoy;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            const Account* a = Find(account);
            known = a != nullptr;
            if (known)
                found = *a;
            decoy = m_DecoySalt;
        }
        // An unknown account derives as long as a known one, and fails the same comparison.
        const std::string salt = known ? found.salt : decoy;
        const int rounds = known ? found.rounds : kPasswordRounds;
        const std::string expected = known ? found.key : std::string(kKeyBytes, '\0');
        const std::string derived = DerivePasswordKey(password, salt, rounds);
        const bool same = derived.size() == kKeyBytes && CRYPTO_memcmp(derived.data(), expected.data(), kKeyBytes) == 0;
        if (!known || !same)
            return false;
        *playerJson = found.playerJson;
        std::lock_guard<std::mutex> guard(m_Lock);
        if (std::find(m_SignedIn.begin(), m_SignedIn.end(), found.userId) == m_SignedIn.end())
            m_SignedIn.push_back(found.userId);
        return true;
    }

    std::vector<int32_t> AccountStore::SignedInUsers() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_SignedIn;
    }

    bool AccountStore::FindSignedIn(int32_t userId, std::string* account, std::string* playerJson) const
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (std::find(m_SignedIn.begin(), m_SignedIn.end(), userId) == m_SignedIn.end())
            return false;
        for (const Account& a : m_Accounts)
            if (a.userId == userId)
            {
                *account = a.name;
                *playerJson = a.playerJson;
                return true;
            }
        return false;
    }

    bool AccountStore::ApplyCoins(std::vector<CoinChange>* changes)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        std::vector<Account> next = m_Accounts;
        for (CoinChange& change : *changes)
        {
            Account* account = nullptr;
            for (Account& a : next)
                if (a.userId == change.userId)
                    account = &a;
            if (account == nullptr)
                return false;
            JsonDocument player;
            player.Parse(account->playerJson.c_str(), account->playerJson.size());
            if (player.HasParseError() || !player.IsObject())
                return false;
            const auto coins = player.FindMember(player_names::Coins);
            const int64_t before = coins != player.MemberEnd() && coins->value.IsInt64() ? coins->value.GetInt64() : 0;
            // A loss never takes more than the account holds; a gain never wraps.
            const int64_t room = INT64_MAX - (before > 0 ? before : 0);
            const int64_t after = change.delta > room ? INT64_MAX : before + change.delta < 0 ? 0 : before + change.delta;
            if (coins != player.MemberEnd())
                coins->value.SetInt64(after);
            else
                player.AddMember(rapidjson::StringRef(player_names::Coins), JsonValue(after), player.GetAllocator());
            account->playerJson = Compact(player);
            account->changed = account->changed || !account->registered;
            change.after = after;
        }
        if (!WriteRunFile(next))
            return false;
        m_Accounts.swap(next);
        return true;
    }

    AccountStore::ValuesResult AccountStore::ApplyValues(int32_t userId, std::vector<ValueChange>* changes)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (std::find(m_SignedIn.begin(), m_SignedIn.end(), userId) == m_SignedIn.end())
            return ValuesResult::kUnknown;
        std::vector<Account> next = m_Accounts;
        Account* account = nullptr;
        for (Account& a : next)
            if (a.userId == userId)
                account = &a;
        if (account == nullptr)
            return ValuesResult::kUnknown;
        JsonDocument player;
        player.Parse(account->playerJson.c_str(), account->playerJson.size());
        if (player.HasParseError() || !player.IsObject())
            return ValuesResult::kUnknown;
        for (ValueChange& change : *changes)
        {
            if (change.member == nullptr)
                return ValuesResult::kUnknown;
            const auto found = player.FindMember(change.member);
            const int64_t before = found != player.MemberEnd() && found->value.IsInt64() ? found->value.GetInt64() : 0;
            const int64_t largest = strcmp(change.member, player_names::Coins) == 0 ? INT64_MAX : INT32_MAX;
            const int64_t room = largest - (before > 0 ? before : 0);
            if (change.delta < 0 && before + change.delta < 0)
                return ValuesResult::kShort;
            const int64_t after = change.delta > room ? largest : before + change.delta;
            if (found != player.MemberEnd())
                found->value.SetInt64(after);
            else
                player.AddMember(JsonValue(change.member, player.GetAllocator()), JsonValue(after), player.GetAllocator());
            change.after = after;
        }
        account->playerJson = Compact(player);
        account->changed = account->changed || !account->registered;
        if (!WriteRunFile(next))
            return ValuesResult::kNotSaved;
        m_Accounts.swap(next);
        return ValuesResult::kApplied;
    }

    bool AccountStore::Exists(const std::string& account) const
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return Find(account) != nullptr;
    }

    size_t AccountStore::Count() const
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Accounts.size();
    }

    AccountStore::RegisterResult AccountStore::Register(const std::string& name, const std::string& nickname, const std::string& password,
                                                        int64_t coins)
    {
        Account account;
        account.name = name;
        account.salt = RandomBytes(kSaltBytes);
        account.rounds = kPasswordRounds;
        account.key = DerivePasswordKey(password, account.salt, account.rounds);
        account.registered = true;
        if (account.salt.empty() || account.key.empty())
            return RegisterResult::kNotSaved;
        std::lock_guard<std::mutex> guard(m_Lock);
        if (Find(name) != nullptr)
            return RegisterResult::kTaken;
        int32_t highest = kFirstUserId - 1;
        for (const Account& a : m_Accounts)
            highest = a.userId > highest ? a.userId : highest;
        account.userId = highest + 1;
        JsonStringBuffer buffer;
        JsonCompactWriter w(buffer);
        w.StartObject();
        w.Key(player_names::UserId);
        w.Int(account.userId);
        w.Key(player_names::Nickname);
        w.String(nickname.data(), (rapidjson::SizeType)nickname.size());
        w.Key(player_names::Coins);
        w.Int64(coins);
        w.EndObject();
        account.playerJson.assign(buffer.GetString(), buffer.GetSize());
        std::vector<Account> next = m_Accounts;
        next.push_back(account);
        if (!WriteRunFile(next))
            return RegisterResult::kNotSaved;
        m_Accounts.swap(next);
        return RegisterResult::kAdded;
    }

    bool AccountStore::WriteRunFile(const std::vector<Account>& accounts) const
    {
        JsonStringBuffer buffer;
        JsonPrettyWriter w(buffer);
        w.StartObject();
        w.Key("accounts");
        w.StartArray();
        for (const Account& a : accounts)
        {
            if (!a.registered && !a.changed)
                continue;
            w.StartObject();
            const std::string salt = ToHex(a.salt), key = ToHex(a.key);
            w.Key("account");
            w.String(a.name.data(), (rapidjson::SizeType)a.name.size());
            w.Key("salt");
            w.String(salt.c_str());
            w.Key("hash");
            w.String(key.c_str());
            w.Key("rounds");
            w.Int(a.rounds);
            w.Key("player");
            w.RawValue(a.playerJson.data(), a.playerJson.size(), rapidjson::kObjectType);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
        // Written whole under another name, then renamed: a crash leaves the old file.
        const std::string partial = m_RunFile + ".partial";
        FILE* file = fopen(partial.c_str(), "wb");
        if (file == nullptr)
            return false;
        bool ok = fwrite(buffer.GetString(), 1, buffer.GetSize(), file) == buffer.GetSize() && fputc('\n', file) != EOF;
        ok = fflush(file) == 0 && fsync(fileno(file)) == 0 && ok;
        ok = fclose(file) == 0 && ok;
        if (!ok || rename(partial.c_str(), m_RunFile.c_str()) != 0)
        {
            remove(partial.c_str());
            return false;
        }
        return true;
    }
}
