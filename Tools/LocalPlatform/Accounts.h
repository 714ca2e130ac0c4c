#pragma once
// [SECTION] The local platform's accounts. The repository's accounts come from
// Data/accounts.json; accounts registered while the platform runs are written to the run
// folder's accounts.json (and read from it at the next start), never to the repository's.
//
//   { "accounts": [ { "account": "player1", "salt": "<hex>", "hash": "<hex>", "rounds": 10000,
//                     "player": { "UserId": 100001, "Nickname": "...", "Coins": 50000 } } ] }
//
// A password is kept only as its salted PBKDF2-HMAC-SHA256 (32 bytes, a 16-byte salt drawn
// for each account, 10,000 rounds for new ones); a sign-in derives the key again and
// compares in constant time, and an unknown account costs the same derivation, so the
// answer's timing does not tell which accounts exist. "player" is the player record the
// sign-in reply carries: its members must be the record's own (the generated member
// names), so a renamed member fails the load rather than reaching the client unread.
// Passwords are never logged or written. Thread-safe.

#include <stdint.h>

#include <mutex>
#include <string>
#include <vector>

namespace localplatform
{
    inline constexpr int kPasswordRounds = 10000;
    inline constexpr size_t kSaltBytes = 16;
    inline constexpr size_t kKeyBytes = 32;

    // PBKDF2-HMAC-SHA256 of the password with the salt, as lower-case hex; "" on failure.
    std::string DerivePasswordKey(const std::string& password, const std::string& salt, int rounds);
    std::string ToHex(const std::string& bytes);
    bool FromHex(const std::string& hex, std::string* bytes);

    struct Account
    {
        std::string name;
        std::string salt;  // bytes
        std::string key;   // bytes
        int rounds = kPasswordRounds;
        int32_t userId = 0;
        std::string playerJson;  // the record the sign-in reply carries
        bool registered = false; // made while the platform ran (lives in the run folder)
    };

    class AccountStore
    {
    public:
        // The repository's accounts, then those registered in earlier runs (when the run file
        // exists). False, with the file and the fault, when a file does not read.
        bool Load(const std::string& dataFile, const std::string& runFile, std::string* error);

        // The player record of the account when the password is its own.
        bool SignIn(const std::string& account, const std::string& password, std::string* playerJson) const;
        bool Exists(const std::string& account) const;

        enum class RegisterResult { kAdded, kTaken, kNotSaved };
        // A new account with a fresh salt and user id; the run file is written whole before
        // the account counts (kNotSaved, and nothing added, when it cannot be).
        RegisterResult Register(const std::string& account, const std::string& nickname, const std::string& password, int64_t coins);

        size_t Count() const;

    private:
        bool ReadFile(const std::string& path, bool registered, std::string* error);
        bool WriteRunFile(const std::vector<Account>& accounts) const;
        const Account* Find(const std::string& name) const;

        mutable std::mutex m_Lock;
        std::vector<Account> m_Accounts;
        std::string m_RunFile;
        std::string m_DecoySalt;  // an unknown account's derivation runs on this
    };
}
