/*
 * Keeps a platform's accounts in memory, lets users in by password or by an exchanged messaging
 * code, and changes the values in their player records. Load reads the data file first and the run
 * file over it; later changes go to the run file only. A change is made on a copy of the account
 * list, written out, and swapped in once the write has succeeded, so memory and disk stay in step;
 * only a messaging exchange also holds unsaved. One mutex guards the accounts, the signed-in users
 * and the granted codes, while Find and WriteRunFile rely on their caller holding it. Player
 * records travel as compact JSON text and are parsed again for each change.
 */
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
        // Limits what a file may ask for, since SignIn runs all of an account's rounds on every
        // try.
        constexpr int kMaxRounds = 10000000;

        // Names must match exactly, case included. ReadFile uses this to stop at a misspelt member
        // instead of carrying it along unnoticed.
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

        // A login-state part: no separator, no control character.
        bool GoodStatePart(const std::string& text)
        {
            // The bytes are taken as unsigned: UTF-8 bytes above 0x7F would be negative in a
            // signed char and be refused as control characters.
            for (unsigned char c : text)
                if (c == '|' || c < ' ' || c == 0x7F)
                    return false;
            return true;
        }

        // Checks the record and joins its texts into one login state: openId, nickname, number,
        // the details, then text, with "|" between them. For openId "ab", an empty nickname and
        // number 7 the state begins "ab||7|". The account is written only after every check has
        // passed.
        bool ReadMessaging(const JsonValue& value, Account* account, std::string* why)
        {
            // The comma operator sets the reason first and then returns false; the refusals below
            // use the same form.
            if (!value.IsObject())
                return *why = "\"messaging\" is not an object", false;
            std::vector<std::string> parts;
            const auto text = [&](const char* key, bool required) {
                const auto m = value.FindMember(key);
                if (m == value.MemberEnd() || !m->value.IsString())
                    return *why = std::string("\"messaging\" has no text \"") + key + "\"", false;
                parts.emplace_back(m->value.GetString(), m->value.GetStringLength());
                // A part that may be empty is still added, so its separators stay and the parts
                // after it keep their places.
                if (required && parts.back().empty())
                    return *why = std::string("\"messaging\" \"") + key + "\" is empty", false;
                return true;
            };
            if (!text("openId", true) || !text("nickname", false))
                return false;
            const auto number = value.FindMember("number");
            if (number == value.MemberEnd() || !number->value.IsInt())
                return *why = "\"messaging\" has no 32-bit \"number\"", false;
            parts.push_back(std::to_string(number->value.GetInt()));
            const auto details = value.FindMember("details");
            if (details == value.MemberEnd() || !details->value.IsArray() || details->value.Size() != kMessagingDetails)
                return *why = "\"messaging\" \"details\" is not a list of " + std::to_string(kMessagingDetails) + " texts", false;
            for (const auto& d : details->value.GetArray())
            {
                if (!d.IsString())
                    return *why = "\"messaging\" \"details\" is not a list of " + std::to_string(kMessagingDetails) + " texts", false;
                parts.emplace_back(d.GetString(), d.GetStringLength());
            }
            if (!text("text", true))
                return false;
            std::string state;
            for (const std::string& part : parts)
            {
                // A "|" inside a part would shift all later parts for whoever splits the state
                // again.
                if (!GoodStatePart(part))
                    return *why = "a \"messaging\" text holds \"|\" or a control character", false;
                if (&part != &parts.front())
                    state += '|';
                state += part;
            }
            account->messagingOpenId = parts.front();
            account->messagingState = state;
            // Kept as JSON beside the joined state, so that WriteRunFile can put the record back
            // and ReadFile can check it again.
            account->messagingJson = Compact(value);
            return true;
        }

        // An empty string means that the random source failed; no shorter result is ever returned.
        std::string RandomBytes(size_t count)
        {
            std::string bytes(count, '\0');
            if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), (int)count) != 1)
                return std::string();
            return bytes;
        }
    }

    // Gives two lower-case digits for each byte, so 0xAF becomes "af". Unsigned bytes keep the
    // shift from yielding a negative index.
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

    // Takes both cases of letters: "4f" and "4F" give 4 * 16 + 15 = 79. An empty text succeeds
    // with no bytes, so a caller that needs some must check. After a failure in the middle, the
    // bytes read so far remain in the output.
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

    // PBKDF2 with SHA-256. An empty string means failure, also for fewer than 1 round; a good key
    // is always kKeyBytes long.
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
            // The lock is held for this block only: ReadFile takes it too, and locking a
            // std::mutex twice in one thread is not allowed.
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Accounts.clear();
            m_RunFile = runFile;
            // Drawn anew at each load; SignIn uses it for names that have no password to check.
            m_DecoySalt = RandomBytes(kSaltBytes);
        }
        if (!ReadFile(dataFile, false, error))
            return false;
        // The run file may be absent, as before the first change, but one that exists must read.
        // It comes second because its records replace those of the data file.
        if (access(runFile.c_str(), F_OK) == 0 && !ReadFile(runFile, true, error))
            return false;
        return true;
    }

    // Works in three steps: parse every entry into a list of its own, look for duplicates within
    // the file, then merge into m_Accounts under the lock. A malformed entry thus fails before the
    // store is touched. The registered flag says whether this is the run file.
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
            // Counts from 1 and names the entry in messages until its account name is known.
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
            const auto messaging = entry.FindMember("messaging");
            if (messaging != entry.MemberEnd())
            {
                std::string why;
                if (!ReadMessaging(messaging->value, &account, &why))
                    return fail(account.name + ": " + why);
            }
            // A messaging account may have no password.
            const bool password = messaging == entry.MemberEnd() || entry.HasMember("salt") || entry.HasMember("hash");
            // Salt, hash and rounds belong together. An entry without a messaging record needs all
            // three; one with a messaging record needs them as soon as it has a salt or a hash.
            // With neither, the key stays empty, which marks an account without a password.
            if (password && (!text("salt", &saltHex) || !FromHex(saltHex, &account.salt) || account.salt.empty()))
                return fail(account.name + ": \"salt\" is not hex");
            if (password && (!text("hash", &keyHex) || !FromHex(keyHex, &account.key) || account.key.size() != kKeyBytes))
                return fail(account.name + ": \"hash\" is not " + std::to_string(kKeyBytes) + " bytes of hex");
            const auto rounds = entry.FindMember("rounds");
            if (password &&
                (rounds == entry.MemberEnd() || !rounds->value.IsInt() || rounds->value.GetInt() < 1 || rounds->value.GetInt() > kMaxRounds))
                return fail(account.name + ": \"rounds\" is not a count of rounds");
            account.rounds = password ? rounds->value.GetInt() : 0;
            const auto player = entry.FindMember("player");
            if (player == entry.MemberEnd() || !player->value.IsObject())
                return fail(account.name + ": no \"player\" record");
            for (const auto& member : player->value.GetObject())
                if (!IsPlayerMember(member.name.GetString()))
                    return fail(account.name + ": the player record has no member \"" + member.name.GetString() + "\"");
            const auto userId = player->value.FindMember(player_names::UserId);
            if (userId == player->value.MemberEnd() || !userId->value.IsInt() || userId->value.GetInt() <= 0)
                return fail(account.name + ": the player record has no positive " + player_names::UserId);
            // The id is kept beside the JSON text, so that lookups by user need not parse the
            // record.
            account.userId = userId->value.GetInt();
            account.playerJson = Compact(player->value);
            account.registered = registered;
            // Only the run folder's file says a messaging account was exchanged.
            const auto exchanged = entry.FindMember("exchanged");
            // A missing or non-boolean "exchanged" reads as false and does not fail the load.
            account.messagingExchanged = registered && !account.messagingOpenId.empty() && exchanged != entry.MemberEnd() &&
                                         exchanged->value.IsBool() && exchanged->value.GetBool();
            read.push_back(account);
        }
        // Compares each entry with those before it, so every pair is seen once. Accounts without
        // an open id do not clash over it.
        for (size_t i = 0; i < read.size(); ++i)
            for (size_t k = 0; k < i; ++k)
            {
                if (read[k].name == read[i].name)
                    return fail("\"" + read[i].name + "\" is there twice");
                if (!read[i].messagingOpenId.empty() && read[k].messagingOpenId == read[i].messagingOpenId)
                    return fail("\"" + read[i].name + "\": its messaging open id is \"" + read[k].name + "\"'s too");
            }
        std::lock_guard<std::mutex> guard(m_Lock);
        for (Account& account : read)
        {
            // Looks for an account of the same name from a file read earlier, or from this one.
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
            // The account still belongs to the data file, so it does not count as registered.
            // Marking it changed keeps it in later run files; without that the next write would
            // drop its record.
            account.registered = false;
            account.changed = true;
            *known = account;
        }
        return true;
    }

    // Takes no lock: the caller must hold m_Lock, and may use the pointer only while it does and
    // while m_Accounts is not changed.
    const Account* AccountStore::Find(const std::string& name) const
    {
        for (const Account& account : m_Accounts)
            if (account.name == name)
                return &account;
        return nullptr;
    }

    bool AccountStore::SignIn(const std::string& account, const std::string& password, std::string* playerJson)
    {
        // The account is copied out so that the slow key derivation runs without the lock, and
        // other calls need not wait for it.
        Account found;
        bool known;
        std::string decoy;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            // The key's length tells whether there is a password; an account with an empty key
            // goes the way of an unknown name.
            const Account* a = Find(account);
            // A messaging account without a password takes none.
            known = a != nullptr && a->key.size() == kKeyBytes;
            if (known)
                found = *a;
            decoy = m_DecoySalt;
        }
        // An unknown account derives as long as a known one, and fails the same comparison.
        const std::string salt = known ? found.salt : decoy;
        const int rounds = known ? found.rounds : kPasswordRounds;
        const std::string expected = known ? found.key : std::string(kKeyBytes, '\0');
        const std::string derived = DerivePasswordKey(password, salt, rounds);
        // The length is tested first, so a failed derivation, which gives an empty string, never
        // reaches the comparison. CRYPTO_memcmp takes the same time wherever the first difference
        // lies.
        const bool same = derived.size() == kKeyBytes && CRYPTO_memcmp(derived.data(), expected.data(), kKeyBytes) == 0;
        // The known flag is tested apart from the key, so a name without a password is refused
        // whatever was derived.
        if (!known || !same)
            return false;
        *playerJson = found.playerJson;
        std::lock_guard<std::mutex> guard(m_Lock);
        // A user is listed once however often they sign in, in the order of first sign-ins.
        if (std::find(m_SignedIn.begin(), m_SignedIn.end(), found.userId) == m_SignedIn.end())
            m_SignedIn.push_back(found.userId);
        return true;
    }

    std::vector<int32_t> AccountStore::SignedInUsers() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_SignedIn;
    }

    // The user must have signed in since the program began and still have an account; the outputs
    // are written only on success.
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

    // Applies all changes or none: an unknown user, an unreadable record or a failed write leaves
    // the accounts as they were. Changes run in order on the same copy, so a second one for a user
    // starts from the first one's result. The after values mean something only when this returns
    // true.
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
            // A missing coin member, or one that is not an integer, counts as 0.
            const int64_t before = coins != player.MemberEnd() && coins->value.IsInt64() ? coins->value.GetInt64() : 0;
            // A loss never takes more than the account holds; a gain never wraps.
            const int64_t room = INT64_MAX - (before > 0 ? before : 0);
            // With 100 coins a change of -250 gives 0. With 5 below INT64_MAX a gain of 10 exceeds
            // the room of 5 and stops at INT64_MAX; testing the room first avoids a sum that would
            // overflow.
            const int64_t after = change.delta > room ? INT64_MAX : before + change.delta < 0 ? 0 : before + change.delta;
            if (coins != player.MemberEnd())
                coins->value.SetInt64(after);
            else
                player.AddMember(rapidjson::StringRef(player_names::Coins), JsonValue(after), player.GetAllocator());
            account->playerJson = Compact(player);
            // Registered accounts are in the run file anyway; a data file account gets there only
            // through this mark.
            account->changed = account->changed || !account->registered;
            change.after = after;
        }
        // Saved before the swap, so a full disk leaves the old balances in force and no change is
        // granted that a restart would lose.
        if (!WriteRunFile(next))
            return false;
        m_Accounts.swap(next);
        return true;
    }

    // Changes several values of one signed-in user, all or none. Unlike ApplyCoins, a loss larger
    // than what is held refuses the whole list with kShort instead of stopping at 0.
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
            // Looked up afresh for each change, because adding a member may move the others and
            // make an earlier iterator invalid.
            const auto found = player.FindMember(change.member);
            const int64_t before = found != player.MemberEnd() && found->value.IsInt64() ? found->value.GetInt64() : 0;
            // Coins may fill 64 bits; every other member stops at the largest 32-bit value.
            const int64_t largest = strcmp(change.member, player_names::Coins) == 0 ? INT64_MAX : INT32_MAX;
            const int64_t room = largest - (before > 0 ? before : 0);
            // The order of changes matters: with 30 held, +20 and then -50 ends at 0, but -50
            // first is refused.
            if (change.delta < 0 && before + change.delta < 0)
                return ValuesResult::kShort;
            const int64_t after = change.delta > room ? largest : before + change.delta;
            // A new member's name is copied into the document, so the record does not depend on
            // the caller's text.
            if (found != player.MemberEnd())
                found->value.SetInt64(after);
            else
                player.AddMember(JsonValue(change.member, player.GetAllocator()), JsonValue(after), player.GetAllocator());
            change.after = after;
        }
        account->playerJson = Compact(player);
        account->changed = account->changed || !account->registered;
        // On failure the copy is dropped, and the user keeps the old values in memory as well as
        // on disk.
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

    // Adds an account with a fresh salt and the next free user id, and reports success only once
    // it is in the run file.
    AccountStore::RegisterResult AccountStore::Register(const std::string& name, const std::string& nickname, const std::string& password,
                                                        int64_t coins)
    {
        Account account;
        account.name = name;
        account.salt = RandomBytes(kSaltBytes);
        account.rounds = kPasswordRounds;
        // Derived before the lock is taken, as this is the slow part. A name already taken
        // therefore costs a derivation too.
        account.key = DerivePasswordKey(password, account.salt, account.rounds);
        account.registered = true;
        if (account.salt.empty() || account.key.empty())
            return RegisterResult::kNotSaved;
        std::lock_guard<std::mutex> guard(m_Lock);
        // Checked under the same lock as the insertion below, so two calls with one name cannot
        // both succeed.
        if (Find(name) != nullptr)
            return RegisterResult::kTaken;
        // Ids go on from the highest in use, data file accounts included: 7 and 100004 lead to
        // 100005, and a store with none above 100000 starts at kFirstUserId.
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
        // The writer escapes the nickname, so quotes in it cannot end the text early.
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

    // Grants a one-time code for the first account, in store order, that has a messaging open id.
    // An empty result means that no account has one or that no random bytes were to be had.
    std::string AccountStore::GrantMessagingCode()
    {
        const std::string code = ToHex(RandomBytes(kMessagingCodeBytes));
        if (code.empty())
            return std::string();
        std::lock_guard<std::mutex> guard(m_Lock);
        const Account* account = nullptr;
        for (const Account& a : m_Accounts)
            account = account == nullptr && !a.messagingOpenId.empty() ? &a : account;
        if (account == nullptr)
            return std::string();
        // Codes are added at the back, so the front one is the oldest; dropping it keeps the list
        // bounded when codes are never exchanged.
        if (m_MessagingCodes.size() == kMessagingCodesKept)
            m_MessagingCodes.erase(m_MessagingCodes.begin());
        // A steady clock measures the code's age, so setting the system time neither prolongs nor
        // ends it.
        m_MessagingCodes.push_back({code, account->name, std::chrono::steady_clock::now()});
        return code;
    }

    // Turns a granted code into its account's login state and marks the account as exchanged,
    // which SignInByMessaging requires.
    bool AccountStore::ExchangeMessagingCode(const std::string& code, std::string* loginState)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        for (size_t i = 0; i < m_MessagingCodes.size(); ++i)
        {
            const MessagingCode& granted = m_MessagingCodes[i];
            // Lengths are compared first, because CRYPTO_memcmp reads code.size() bytes from both
            // sides.
            if (code.size() != granted.code.size() || CRYPTO_memcmp(code.data(), granted.code.data(), code.size()) != 0)
                continue;
            // The age and the account are read before the erase below, which makes the granted
            // reference invalid.
            const bool fresh = std::chrono::steady_clock::now() - granted.granted <= std::chrono::seconds(kMessagingCodeSeconds);
            const Account* account = Find(granted.account);
            // Erased before the result is known, so a code works once and a stale one is used up
            // as well.
            m_MessagingCodes.erase(m_MessagingCodes.begin() + (long)i);
            if (!fresh || account == nullptr)
                return false;
            *loginState = account->messagingState;
            // A repeated exchange changes nothing on disk, so the write is skipped.
            if (account->messagingExchanged)
                return true;
            std::vector<Account> next = m_Accounts;
            for (Account& a : next)
                if (a.name == account->name)
                {
                    a.messagingExchanged = true;
                    a.changed = a.changed || !a.registered;
                }
            // Unsaved, it still holds for this run.
            const std::string name = account->name;
            // The code is already used up here, so the caller could not try again after a failure;
            // the flag is then set straight in the current list and the exchange still succeeds.
            if (WriteRunFile(next))
                m_Accounts.swap(next);
            else
                for (Account& a : m_Accounts)
                    a.messagingExchanged = a.messagingExchanged || a.name == name;
            return true;
        }
        return false;
    }

    bool AccountStore::SignInByMessaging(const std::string& openId, std::string* playerJson)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Accounts without a messaging record have an empty open id, so an empty one must not be
        // looked up.
        if (openId.empty())
            return false;
        // The open id alone is not enough: the account must have been through
        // ExchangeMessagingCode, in this run or in an earlier one whose run file says so.
        for (const Account& a : m_Accounts)
            if (a.messagingOpenId == openId && a.messagingExchanged)
            {
                *playerJson = a.playerJson;
                if (std::find(m_SignedIn.begin(), m_SignedIn.end(), a.userId) == m_SignedIn.end())
                    m_SignedIn.push_back(a.userId);
                return true;
            }
        return false;
    }

    // Writes the list it is given, which is the caller's proposed copy and not m_Accounts. Callers
    // hold m_Lock, which also keeps two writes from using the partial file at once.
    bool AccountStore::WriteRunFile(const std::vector<Account>& accounts) const
    {
        JsonStringBuffer buffer;
        JsonPrettyWriter w(buffer);
        w.StartObject();
        w.Key("accounts");
        w.StartArray();
        for (const Account& a : accounts)
        {
            // Unchanged data file accounts are left out; Load gets them from the data file again.
            if (!a.registered && !a.changed)
                continue;
            w.StartObject();
            const std::string salt = ToHex(a.salt), key = ToHex(a.key);
            w.Key("account");
            w.String(a.name.data(), (rapidjson::SizeType)a.name.size());
            // Without a password all three members are left out, since ReadFile would refuse an
            // empty salt or hash.
            if (!a.key.empty())
            {
                w.Key("salt");
                w.String(salt.c_str());
                w.Key("hash");
                w.String(key.c_str());
                w.Key("rounds");
                w.Int(a.rounds);
            }
            if (!a.messagingJson.empty())
            {
                w.Key("messaging");
                // Puts the stored text in as it stands, so it must already be one complete JSON
                // object, as Compact makes it.
                w.RawValue(a.messagingJson.data(), a.messagingJson.size(), rapidjson::kObjectType);
                w.Key("exchanged");
                w.Bool(a.messagingExchanged);
            }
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
        // The running result stands last in the condition, so the flush and the close happen even
        // after a failed write. The sync comes before the rename, so that the final name does not
        // point at data still waiting to reach the disk.
        ok = fflush(file) == 0 && fsync(fileno(file)) == 0 && ok;
        ok = fclose(file) == 0 && ok;
        // The partial file lies in the same folder, so the rename replaces the run file in one
        // step. If anything failed, the partial file is removed and the previous run file stays as
        // it was.
        if (!ok || rename(partial.c_str(), m_RunFile.c_str()) != 0)
        {
            remove(partial.c_str());
            return false;
        }
        return true;
    }
}
