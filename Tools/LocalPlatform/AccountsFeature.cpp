// Sign-in, account check and registration at the web host, and the messaging sign-in: the
// messaging app's grant of a code (GET /messaging/grant, the code as text) and the code's
// exchange (GET /php/a.php?code=CODE: the login state, 403 for a code not granted, spent or
// stale). Account names are logged; passwords, codes and login states never.
#include "Game/Session/Pack/PackMemberNames.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Accounts.h"
#include "Tools/LocalPlatform/Features.h"
#include "Tools/LocalPlatform/PlatformData.h"
#include "Tools/LocalPlatform/PlatformTexts.h"
#include "Tools/LocalPlatform/Registry.h"

namespace localplatform
{
    namespace
    {
        struct Body
        {
            JsonDocument json;
            bool read = false;

            explicit Body(const std::string& text)
            {
                json.Parse(text.c_str(), text.size());
                read = !json.HasParseError() && json.IsObject();
            }
            std::string Text(const char* key) const
            {
                if (!read)
                    return std::string();
                const auto m = json.FindMember(key);
                return m != json.MemberEnd() && m->value.IsString() ? std::string(m->value.GetString(), m->value.GetStringLength()) : std::string();
            }
            int Int(const char* key) const
            {
                if (!read)
                    return 0;
                const auto m = json.FindMember(key);
                return m != json.MemberEnd() && m->value.IsInt() ? m->value.GetInt() : 0;
            }
        };

        constexpr const char kGrantPath[] = "/messaging/grant";
        constexpr const char kExchangePath[] = "/php/a.php";
        constexpr int32_t kMessagingKind = 100;  // the sign-in's external kind for the messaging app
        constexpr int kOk = 200, kForbidden = 403, kUnavailable = 404, kNotAllowed = 405;

        std::string PagePath(const httptest::Request& request) { return request.target.substr(0, request.target.find('?')); }

        void AnswerText(httptest::Route* answer, int status, const std::string& body)
        {
            answer->status = status;
            answer->headers = {{"Content-Type", "text/plain; charset=utf-8"}, {"Cache-Control", "no-store"}};
            answer->body = body;
        }

        httptest::GateAnswer Notice(int32_t id, const char* text) { return httptest::GateAnswer::Reply(id, "", HeaderMembers({}, {text})); }

        bool NameCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

        bool GoodName(const std::string& name)
        {
            if (name.size() < kNameShortest || name.size() > kNameLongest)
                return false;
            for (char c : name)
                if (!NameCharacter(c))
                    return false;
            return true;
        }

        bool GoodPassword(const std::string& password)
        {
            if (password.size() < kNameShortest || password.size() > kNameLongest)
                return false;
            for (char c : password)
                if (c <= ' ' || c > '~')
                    return false;
            return true;
        }

        // Characters of UTF-8 text, or -1 when it is not UTF-8 or holds a control character.
        long Characters(const std::string& text)
        {
            long count = 0;
            for (size_t i = 0; i < text.size();)
            {
                const unsigned char c = (unsigned char)text[i];
                const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
                if (length == 0 || i + length > text.size() || (length == 1 && c < ' '))
                    return -1;
                for (size_t k = 1; k < length; ++k)
                    if (((unsigned char)text[i + k] >> 6) != 2)
                        return -1;
                i += length;
                ++count;
            }
            return count;
        }
    }

    void RegisterAccounts(Registry& registry, const PlatformContext& context)
    {
        AccountStore& accounts = *context.accounts;
        const int64_t coins = context.data->newAccountCoins;
        registry.OnGate(ids::kSignIn, [&accounts](const GateRequest& request) {
            namespace names = packnames::Req50001;
            const Body body(request.frame.body);
            const int kind = body.Int(names::externalKind);
            if (kind == kMessagingKind)
            {
                std::string player;
                if (!accounts.SignInByMessaging(body.Text(names::externalId), &player))
                {
                    Log("messaging sign-in of an open id no exchange answered refused");
                    return Notice(ids::kNotice, texts::kWrongPassword);
                }
                Log("a messaging account signed in");
                return httptest::GateAnswer::Reply(ids::kSignInReply, std::string("{\"") + packnames::SignInReply::Player + "\":" + player + "}");
            }
            if (kind > 0)
            {
                Log("sign-in through another service refused");
                return Notice(ids::kNotice, texts::kUnsupportedSignIn);
            }
            const std::string account = body.Text(names::account);
            std::string player;
            if (!accounts.SignIn(account, body.Text(names::password), &player))
            {
                Log("sign-in of \"%s\" refused", account.c_str());
                return Notice(ids::kNotice, texts::kWrongPassword);
            }
            Log("\"%s\" signed in", account.c_str());
            return httptest::GateAnswer::Reply(ids::kSignInReply, std::string("{\"") + packnames::SignInReply::Player + "\":" + player + "}");
        });
        registry.OnPage(kGrantPath, [&accounts](const httptest::Request& request, httptest::Route* answer) {
            if (PagePath(request) != kGrantPath)
                return false;
            if (request.method != "GET")
                return AnswerText(answer, kNotAllowed, ""), true;
            const std::string code = accounts.GrantMessagingCode();
            if (code.empty())
            {
                Log("messaging grant asked, but no account signs in by the messaging app");
                return AnswerText(answer, kUnavailable, ""), true;
            }
            Log("messaging sign-in granted");
            return AnswerText(answer, kOk, code), true;
        });
        registry.OnPage(kExchangePath, [&accounts](const httptest::Request& request, httptest::Route* answer) {
            if (PagePath(request) != kExchangePath)
                return false;
            if (request.method != "GET")
                return AnswerText(answer, kNotAllowed, ""), true;
            std::string code, state;
            if (!request.QueryValue("code", &code) || !accounts.ExchangeMessagingCode(code, &state))
            {
                Log("messaging code exchange refused (a code not granted, spent or stale)");
                return AnswerText(answer, kForbidden, ""), true;
            }
            Log("messaging code exchanged");
            return AnswerText(answer, kOk, state), true;
        });
        registry.OnGate(ids::kAccountCheck, [&accounts](const GateRequest& request) {
            const std::string account = Body(request.frame.body).Text(packnames::AccountCheckBody::account);
            return Notice(ids::kAccountCheck, accounts.Exists(account) ? texts::kAccountTaken : texts::kAccountFree);
        });
        registry.OnGate(ids::kRegister, [&accounts, coins](const GateRequest& request) {
            // The client's registration form: account, nickname (its second text), password.
            namespace names = packnames::RegisterBody;
            const Body body(request.frame.body);
            const std::string account = body.Text(names::account), nickname = body.Text(names::secondText), password = body.Text(names::password);
            auto refuse = [&](const char* text) {
                Log("registration of \"%s\" refused", account.c_str());
                return httptest::GateAnswer::Reply(ids::kRegister, "", HeaderMembers({ids::kRegisterRefused}, {text}));
            };
            if (!GoodName(account) || !GoodPassword(password))
                return refuse(texts::kBadAccountForm);
            const long characters = Characters(nickname);
            if (characters < 1 || characters > (long)kNicknameLongest)
                return refuse(texts::kBadNickname);
            switch (accounts.Register(account, nickname, password, coins))
            {
                case AccountStore::RegisterResult::kTaken: return refuse(texts::kAccountTaken);
                case AccountStore::RegisterResult::kNotSaved: return refuse(texts::kNotSaved);
                case AccountStore::RegisterResult::kAdded: break;
            }
            Log("\"%s\" registered", account.c_str());
            return httptest::GateAnswer::Reply(ids::kRegister, "", HeaderMembers({ids::kRegisterAdded}));
        });
    }
}
