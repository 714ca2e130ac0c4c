#pragma once
// [SECTION] The local platform's accounts. The repository's accounts come from
// Data/accounts.json; accounts registered while the platform runs, and repository accounts
// whose coins a table changed, are written to the run folder's accounts.json (and read from
// it at the next start, where an account of the repository's name replaces the repository's
// one), never to the repository's.
//
//   { "accounts": [ { "account": "player1", "salt": "<hex>", "hash": "<hex>", "rounds": 10000,
//                     "player": { "UserId": 100001, "Nickname": "...", "Coins": 50000 } } ] }
//
// A password is kept only as its salted PBKDF2-HMAC-SHA256 (32 bytes, a 16-byte salt drawn
// for each account, 10,000 rounds for new ones); a sign-in derives the key again and
// compares in constant time, and an unknown account costs the same derivation, so the
// answer's timing does not tell which accounts exist. The user ids that signed in while the
// platform runs are kept: the game server serves only those. "player" is the player record the
// sign-in reply carries: its members must be the record's own (the generated member
// names), so a renamed member fails the load rather than reaching the client unread.
// Passwords are never logged or written.
//
// A messaging account signs in through the messaging app instead of a password (its salt,
// hash and rounds may be left out): its "messaging" member holds what the sign-in's code
// exchange answers, the 8-part login state "openId|nickname|number|d1|d2|d3|d4|text":
//   "messaging": { "openId": "...", "nickname": "...", "number": 1, "details": [4 texts], "text": "..." }
// No part may hold "|" or a control character; openId and text may not be empty. The platform
// grants a code for the first messaging account (the messaging app's side), the exchange takes
// a code once, within kMessagingCodeSeconds, and only an open id an exchange answered signs in
// (the run folder's accounts.json keeps that as the account's "exchanged": true). Thread-safe.

#include <stdint.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace localplatform
{
    inline constexpr int kPasswordRounds = 10000;
    inline constexpr size_t kSaltBytes = 16;
    inline constexpr size_t kKeyBytes = 32;
    inline constexpr int kMessagingCodeSeconds = 300;
    inline constexpr size_t kMessagingCodesKept = 64;  // the oldest unused code goes first
    inline constexpr size_t kMessagingCodeBytes = 16;
    inline constexpr size_t kMessagingDetails = 4;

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
        bool changed = false;    // a repository account whose record changed (lives there too)
        std::string messagingJson;   // the "messaging" member as read; "" for a password account
        std::string messagingOpenId;
        std::string messagingState;  // the code exchange's answer
        // An exchange answered its state (kept in the run folder: a saved sign-in of the
        // client signs in again after a restart).
        bool messagingExchanged = false;
    };

    // A change of one account's coins, and what they came to.
    struct CoinChange
    {
        int32_t userId = 0;
        int64_t delta = 0;
        int64_t after = 0;  // filled by ApplyCoins
    };

    // A change of one integer member of a player record (the exchange's points, card
    // balance or coins), and what it came to.
    struct ValueChange
    {
        const char* member = nullptr;  // a member name of the player record
        int64_t delta = 0;
        int64_t after = 0;  // filled by ApplyValues
    };

    class AccountStore
    {
    public:
        // The repository's accounts, then those registered in earlier runs (when the run file
        // exists). False, with the file and the fault, when a file does not read.
        bool Load(const std::string& dataFile, const std::string& runFile, std::string* error);

        // The player record of the account when the password is its own; the account's user
        // id counts as signed in from then on.
        bool SignIn(const std::string& account, const std::string& password, std::string* playerJson);
        bool Exists(const std::string& account) const;
        // The account and player record of a user id that signed in.
        bool FindSignedIn(int32_t userId, std::string* account, std::string* playerJson) const;
        // The user ids that signed in, in the order they first did.
        std::vector<int32_t> SignedInUsers() const;

        // Every change in one write of the run file: coins change by their delta, never below
        // 0. False, with nothing changed, when the file cannot be written (or a user id is
        // unknown).
        bool ApplyCoins(std::vector<CoinChange>* changes);

        enum class ValuesResult { kApplied, kShort, kUnknown, kNotSaved };
        // Every change of one signed-in account in one write of the run file, or none:
        // kShort when a value would fall below 0, kUnknown for a user id that has not signed
        // in, kNotSaved when the file cannot be written. Coins never wrap; the record's other
        // members are 32-bit and stop at their largest value.
        ValuesResult ApplyValues(int32_t userId, std::vector<ValueChange>* changes);

        enum class RegisterResult { kAdded, kTaken, kNotSaved };
        // A new account with a fresh salt and user id; the run file is written whole before
        // the account counts (kNotSaved, and nothing added, when it cannot be).
        RegisterResult Register(const std::string& account, const std::string& nickname, const std::string& password, int64_t coins);

        size_t Count() const;

        // A fresh code for the first messaging account; "" when there is none.
        std::string GrantMessagingCode();
        // The login state of the code's account when the code was granted, is unused and not
        // older than kMessagingCodeSeconds; the code is spent either way.
        bool ExchangeMessagingCode(const std::string& code, std::string* loginState);
        // The player record of the messaging account with that open id, when an exchange
        // answered its login state (in this run or an earlier one of the run folder); it
        // counts as signed in from then on.
        bool SignInByMessaging(const std::string& openId, std::string* playerJson);

    private:
        bool ReadFile(const std::string& path, bool registered, std::string* error);
        bool WriteRunFile(const std::vector<Account>& accounts) const;
        const Account* Find(const std::string& name) const;

        mutable std::mutex m_Lock;
        std::vector<Account> m_Accounts;
        std::vector<int32_t> m_SignedIn;
        std::string m_RunFile;
        std::string m_DecoySalt;  // an unknown account's derivation runs on this
        struct MessagingCode
        {
            std::string code;
            std::string account;
            std::chrono::steady_clock::time_point granted;
        };
        std::vector<MessagingCode> m_MessagingCodes;
    };
}
