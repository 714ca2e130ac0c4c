// The hall's requests at the web host and the game server, over the hall's data (HallData.h):
//   - Game server: 5000 of a message game the table host does not seat answers 5002 with the
//     game's levels; its 5001 is recorded (logged, and told to the player: no tables yet);
//     30012, the list login, is accepted. The table host answers its own games.
//   - Web host: 60039 (no result), 60025 the daily information of today, 60022/60023/60024
//     the mail box (unread count, the list, read and claim: a claim adds the attachments'
//     coins through the account store, once), 50011 the account's join status, 60041 the
//     club form's code, 60050 the records of the seven days ending yesterday, 50021 the
//     code request, 50010 the code (100000 to 999999), 60017 the relief (a few a day while
//     the coins are low), GET /avatars/<userId>.png a drawn avatar.
// Every web request names its user in the header: one not signed in, or arguments naming
// another user, are refused with a text and change nothing. Mail and relief states live in
// RUN/hall.json. "Today" is taken once at start.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <map>
#include <memory>
#include <mutex>

#include "Game/Session/Pack/PackMemberNames.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/ArtBuilder/ArtBuilder.h"
#include "Tools/LocalPlatform/Accounts.h"
#include "Tools/LocalPlatform/Features.h"
#include "Tools/LocalPlatform/HallData.h"
#include "Tools/LocalPlatform/PngEncoding.h"
#include "Tools/LocalPlatform/PlatformData.h"
#include "Tools/LocalPlatform/PlatformTexts.h"
#include "Tools/LocalPlatform/Registry.h"

namespace localplatform
{
    namespace hall_feature
    {
        namespace hall_ids
        {
            constexpr int32_t kFirstEntry = 60039;
            constexpr int32_t kDailyInfo = 60025;
            constexpr int32_t kUnread = 60022;
            constexpr int32_t kMailList = 60023;
            constexpr int32_t kMailAction = 60024;
            constexpr int32_t kJoinStatus = 50011;
            constexpr int32_t kClubForm = 60041;
            constexpr int32_t kDayRecords = 60050;
            constexpr int32_t kCodeRequest = 50021;
            constexpr int32_t kCode = 50010;
            constexpr int32_t kRelief = 60017;
            constexpr int32_t kListLogin = 30012;
            constexpr int32_t kServerNotice = 1;
            // The next three are offsets inside one message game's block of codes, not whole ids.
            // RegisterHall adds them to messageGame * kCodesPerGame, so message game 12 logs in
            // with 125000, joins with 125001 and gets its levels as 125002.
            constexpr int32_t kGameLoginCode = 5000;
            constexpr int32_t kJoinCode = 5001;
            constexpr int32_t kTableEntryCode = 5002;
            constexpr int32_t kCodesPerGame = 10000;
        }

        namespace hall_texts
        {
            constexpr const char kNotSignedIn[] = "请先登录";
            constexpr const char kBadRequest[] = "请求无效";
            constexpr const char kStatusRead[] = "查询成功";
            constexpr const char kCodeSent[] = "验证码已发送";
            constexpr const char kBadForm[] = "请填写正确的号码";
            constexpr const char kBadCode[] = "验证码须为6位数字";
            constexpr const char kCodeTaken[] = "绑定成功";
            constexpr const char kNotSaved[] = "保存失败，请稍后再试";
            constexpr const char kNoTables[] = "该游戏的牌桌暂未开放";
        }

        // Argument shapes of the requests.
        constexpr int32_t kUnreadArgs[] = {0, 1};
        constexpr int32_t kListArgs[] = {1};
        constexpr int32_t kMailActionKind = 1;
        constexpr int32_t kMailRead = 1;
        constexpr int32_t kMailClaim = 3;
        constexpr int32_t kRecordsFirstPage = 1;
        constexpr int32_t kLargestPage = 100;
        constexpr int kRecordDays = 7;
        constexpr int32_t kCodeKind = 1;  // the third argument of 50021
        constexpr const char kCodeText[] = "code";
        constexpr int32_t kCodeMin = 100000;
        constexpr int32_t kCodeMax = 999999;
        // Counted in bytes, not characters: a Chinese character takes three bytes in UTF-8, so 21
        // of them fit and 22 do not.
        constexpr size_t kLongestFormText = 64;
        constexpr int32_t kLargestFormKind = 2;
        // These three share the reply's one number with the codes configured per club in
        // clubForms. The handler picks them in a fixed order: a form that does not read, then an
        // empty club number, then a club that is not listed.
        constexpr int32_t kFormFailed = -6;
        constexpr int32_t kFormIncomplete = -4;
        constexpr int32_t kFormNoClub = -1;
        // Mail states and claim answers, as the mail box reads them.
        constexpr int32_t kUnreadState = 0;
        constexpr int32_t kReadState = 1;
        constexpr int32_t kClaimedState = 2;
        // The same number as the answer to a plain read (kMailRead), so a reply of 1 means "done"
        // for both actions. The other claim answers are 0 or negative.
        constexpr int32_t kClaimGranted = 1;
        constexpr int32_t kClaimNothing = 0;
        constexpr int32_t kClaimRefused = -1;
        constexpr int32_t kClaimTaken = -3;
        constexpr int32_t kCoinsKind = 0;
        // Relief answers: granted as [year, month, day, claims today, amount].
        constexpr int32_t kReliefNotLow = -1;
        constexpr int32_t kReliefDayDone = -2;
        constexpr int32_t kDailyEnabled = 1;
        constexpr int32_t kDailyDisabled = 0;
        constexpr const char kMidnightText[] = "T00:00:00";  // days go as the client's sortable date and time
        // Avatars.
        constexpr const char kAvatarPrefix[] = "/avatars/";
        constexpr const char kAvatarSuffix[] = ".png";
        // Nine digits reach at most 999999999, below the int32_t limit of 2147483647, so
        // AvatarUserId can convert without an overflow check. Allowing ten digits would need one.
        constexpr size_t kLongestUserId = 9;
        constexpr int kAvatarSize = 96;
        constexpr float kAvatarGlyphSize = 52.0f;
        constexpr size_t kMostCachedAvatars = 512;
        // Tried in order, the first that opens is taken. The first one covers Chinese nicknames;
        // the second serves Latin letters and digits where the first is not installed.
        constexpr const char* kAvatarFonts[] = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                                "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
        constexpr const char kStateFile[] = "hall.json";

        // [SECTION] Small helpers
        httptest::GateAnswer HallNotice(const char* text) { return httptest::GateAnswer::Reply(ids::kNotice, "", HeaderMembers({}, {text})); }

        // The numbers and texts travel in the reply's header members; the body is separate and
        // stays empty unless given. The order of args and texts matters, since they are told apart
        // by position alone.
        httptest::GateAnswer HallAnswer(int32_t id, std::vector<int32_t> args, std::vector<std::string> texts = {}, const std::string& body = std::string())
        {
            return httptest::GateAnswer::Reply(id, body, HeaderMembers(args, texts));
        }

        // Holds when the header was read and the arguments equal the expected ones in count, order
        // and value. For {0, 1} the requests {0}, {1, 0} and {0, 1, 0} all fail. The array's
        // length comes from its type, so a new shape needs no separate count.
        template<size_t N>
        bool ArgsAre(const GateRequest& request, const int32_t (&expected)[N])
        {
            return request.headerRead && std::vector<int32_t>(std::begin(expected), std::end(expected)) == request.args;
        }

        // The coins in a player's JSON record. 0 also stands for text that does not parse, a
        // missing member and a value that is not a whole number, so a caller cannot tell these
        // from an empty purse.
        int64_t CoinsOf(const std::string& playerJson)
        {
            JsonDocument player;
            player.Parse(playerJson.c_str(), playerJson.size());
            if (player.HasParseError() || !player.IsObject())
                return 0;
            const auto coins = player.FindMember(packnames::PlayerInfoBase::Coins);
            return coins != player.MemberEnd() && coins->value.IsInt64() ? coins->value.GetInt64() : 0;
        }

        // The nickname in a player's JSON record, or "" when the record does not parse or holds no
        // such text. The avatar page passes the result to FirstCharacter, which takes "" as well.
        std::string NicknameOf(const std::string& playerJson)
        {
            JsonDocument player;
            player.Parse(playerJson.c_str(), playerJson.size());
            if (player.HasParseError() || !player.IsObject())
                return std::string();
            const auto name = player.FindMember(packnames::PlayerInfoBase::Nickname);
            return name != player.MemberEnd() && name->value.IsString() ? std::string(name->value.GetString(), name->value.GetStringLength()) : std::string();
        }

        // The first UTF-8 character of a text ("" when it does not start with one).
        std::string FirstCharacter(const std::string& text)
        {
            if (text.empty())
                return std::string();
            // The cast matters: where char is signed, bytes from 0x80 up would be negative and the
            // shifts below would not match.
            const unsigned char c = (unsigned char)text[0];
            // The lead byte's high bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is
            // 3, 11110xxx is 4. For example 0xE5 >> 4 is 14, so three bytes. A continuation byte
            // such as 0xB0 fits none of them and gives 0.
            const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
            // Also turns away a character cut off at the end of the text, which keeps the loop
            // below inside it, and control characters, which have nothing to draw.
            if (length == 0 || length > text.size() || (length == 1 && c < ' '))
                return std::string();
            // Each byte after the first must be a continuation byte, 10xxxxxx. Without this check
            // a broken sequence would reach the glyph drawing as if it were one character.
            for (size_t k = 1; k < length; ++k)
                if (((unsigned char)text[k] >> 6) != 2)
                    return std::string();
            return text.substr(0, length);
        }

        // A day "days" from the given local day, as its year, month and day.
        struct Day
        {
            int year = 0, month = 0, day = 0;
            // Zero-padded to a fixed width, such as 2024-03-01. HallState compares this text with
            // the saved day, so a change of format would make the saved relief counts look like
            // those of another day.
            std::string Text() const
            {
                char text[16];
                snprintf(text, sizeof(text), "%04d-%02d-%02d", year, month, day);
                return text;
            }
        };

        // Lets mktime carry the shift over month and year ends. From 3 March with days = -7 the
        // day of the month becomes -4, which mktime turns into 25 February in a leap year and 24
        // February in others.
        Day DayFrom(time_t now, int days)
        {
            tm local = {};
            localtime_r(&now, &local);
            local.tm_mday += days;
            local.tm_hour = 12;  // away from a daylight-saving edge
            // -1 asks mktime to work out daylight saving for the shifted day. The flag copied from
            // "now" could be the wrong one for a day on the other side of a clock change.
            local.tm_isdst = -1;
            mktime(&local);
            return Day{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
        }

        // [SECTION] What the hall keeps per user: mail states and the day's reliefs
        class HallState
        {
        public:
            // Keeps a reference to the games, which must therefore outlive this object. Load runs
            // in the body, after all members are initialised, and needs no lock because nobody
            // else can hold the object yet.
            HallState(const HallGames& games, std::string file, Day today) : m_Games(games), m_File(std::move(file)), m_Today(today) { Load(); }

            // The locking door to StateOf. The mutex is not recursive, so methods of this class
            // that already hold it call StateOf and must not come through here.
            int32_t MailState(int32_t userId, const std::string& mailId) const
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                return StateOf(userId, mailId);
            }

            // Unread mails, and read ones whose attachments wait to be claimed.
            int32_t UnreadCount(int32_t userId) const
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                int32_t count = 0;
                for (const HallMail& mail : m_Games.mails)
                {
                    const int32_t state = StateOf(userId, mail.id);
                    // Of three mails, one unread, one read with unclaimed coins and one claimed,
                    // two count. A read mail without attachments drops out, as nothing is left to
                    // do with it.
                    if (state == kUnreadState || (state == kReadState && !mail.attachments.empty()))
                        ++count;
                }
                return count;
            }

            void MarkRead(int32_t userId, const std::string& mailId)
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                // Reading may move a mail out of the unread state and nothing else. Without this
                // check, opening a claimed mail would set it back to read, and its attachments
                // could be claimed a second time.
                if (StateOf(userId, mailId) != kUnreadState)
                    return;
                m_Mails[userId][mailId] = kReadState;
                // The mark stays in memory even when the file cannot be written. Save writes the
                // whole state, so the next one that succeeds takes this mark along.
                if (!Save())
                    Log("hall: the read mark of mail \"%s\" is not saved", mailId.c_str());
            }

            // Marks the claim before the coins move, so a claim is paid at most once; false
            // (nothing changed) when it was claimed already or the mark cannot be saved.
            enum class Claim { kMarked, kTaken, kNotSaved };
            Claim MarkClaimed(int32_t userId, const std::string& mailId)
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                // Kept so that a failed save can put it back. The check and the mark happen under
                // one lock, so of two claims of the same mail arriving together one gets kMarked
                // and the other kTaken.
                const int32_t before = StateOf(userId, mailId);
                if (before == kClaimedState)
                    return Claim::kTaken;
                m_Mails[userId][mailId] = kClaimedState;
                if (Save())
                    return Claim::kMarked;
                // For a mail with no entry before, this leaves an explicit unread entry, which
                // StateOf reports the same way as a missing one.
                m_Mails[userId][mailId] = before;
                return Claim::kNotSaved;
            }

            // For a claim that was marked but whose coins could not be added. The mail becomes
            // read whatever it was before; as its attachments still wait, UnreadCount goes on
            // counting it and the user can claim again.
            void UndoClaim(int32_t userId, const std::string& mailId)
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                m_Mails[userId][mailId] = kReadState;
                Save();
            }

            // One more relief today: false when the day's are used up or it cannot be saved.
            enum class Relief { kCounted, kDayDone, kNotSaved };
            // Takes one of the day's reliefs before the coins are paid; if the payment then fails,
            // the caller must give it back with UndoRelief. *claims is set on kCounted alone and
            // includes this relief. With reliefPerDay 3, the third call gives 3 and the fourth
            // gives kDayDone.
            Relief CountRelief(int32_t userId, int* claims)
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                // The lookup creates the count at 0 for a user's first relief. It is a reference,
                // so the steps below change the stored count itself, which Save then writes out.
                int& count = m_Reliefs[userId];
                if (count >= m_Games.reliefPerDay)
                    return Relief::kDayDone;
                ++count;
                if (!Save())
                {
                    // Memory goes back to what it was, so a relief that could not be recorded does
                    // not use up one of the day's.
                    --count;
                    return Relief::kNotSaved;
                }
                *claims = count;
                return Relief::kCounted;
            }

            // Gives back what CountRelief took when the payment failed. The check keeps the count
            // from falling below 0, which would otherwise allow more reliefs than the daily limit.
            void UndoRelief(int32_t userId)
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                if (m_Reliefs[userId] > 0)
                    --m_Reliefs[userId];
                Save();
            }

        private:
            // The caller must hold m_Lock. It uses find rather than [], which would add an empty
            // entry for each user and mail merely asked about, and could not be used in a const
            // method. What has no entry is unread.
            int32_t StateOf(int32_t userId, const std::string& mailId) const
            {
                const auto user = m_Mails.find(userId);
                if (user == m_Mails.end())
                    return kUnreadState;
                const auto mail = user->second.find(mailId);
                return mail != user->second.end() ? mail->second : kUnreadState;
            }

            // {"day": "yyyy-mm-dd", "mails": {"<user>": {"<mail>": state}}, "reliefs": {"<user>": n}}
            // Reliefs of another day count from 0 again.
            void Load()
            {
                std::string text;
                // A file that cannot be read, as on a first start, leaves both maps empty: every
                // mail is unread and no relief is counted. The first change then writes the file.
                if (!ReadTextFile(m_File, &text))
                    return;
                JsonDocument d;
                d.Parse(text.c_str(), text.size());
                if (d.HasParseError() || !d.IsObject())
                {
                    Log("hall: %s does not read; mail and relief states start afresh", m_File.c_str());
                    return;
                }
                const auto mails = d.FindMember("mails");
                if (mails != d.MemberEnd() && mails->value.IsObject())
                    for (const auto& user : mails->value.GetObject())
                        if (user.value.IsObject())
                            for (const auto& mail : user.value.GetObject())
                                if (mail.value.IsInt() && mail.value.GetInt() >= kUnreadState && mail.value.GetInt() <= kClaimedState)
                                    m_Mails[atoi(user.name.GetString())][mail.name.GetString()] = mail.value.GetInt();
                const auto day = d.FindMember("day");
                const auto reliefs = d.FindMember("reliefs");
                // Mail states hold across days, while relief counts are taken over only if the
                // file was written on the same day. Restarting within a day therefore does not
                // hand out fresh reliefs.
                if (day != d.MemberEnd() && day->value.IsString() && m_Today.Text() == day->value.GetString() && reliefs != d.MemberEnd() &&
                    reliefs->value.IsObject())
                    for (const auto& user : reliefs->value.GetObject())
                        if (user.value.IsInt() && user.value.GetInt() >= 0)
                            m_Reliefs[atoi(user.name.GetString())] = user.value.GetInt();
            }

            // Written whole to a side file, then moved over the old one.
            bool Save() const
            {
                // Called with m_Lock held by each of the methods that change state, so the maps
                // cannot move while they are written and two saves cannot share the side file.
                JsonStringBuffer buffer;
                JsonPrettyWriter w(buffer);
                w.StartObject();
                w.Key("day");
                const std::string today = m_Today.Text();
                w.String(today.c_str());
                w.Key("mails");
                w.StartObject();
                for (const auto& user : m_Mails)
                {
                    const std::string id = std::to_string(user.first);
                    w.Key(id.c_str());
                    w.StartObject();
                    for (const auto& mail : user.second)
                    {
                        w.Key(mail.first.c_str());
                        w.Int(mail.second);
                    }
                    w.EndObject();
                }
                w.EndObject();
                w.Key("reliefs");
                w.StartObject();
                for (const auto& user : m_Reliefs)
                {
                    const std::string id = std::to_string(user.first);
                    w.Key(id.c_str());
                    w.Int(user.second);
                }
                w.EndObject();
                w.EndObject();
                // The side file lies beside the real one, because rename works only within one
                // file system. One left over from a failed save does no harm: "wb" empties it
                // first.
                const std::string side = m_File + ".new";
                FILE* file = fopen(side.c_str(), "wb");
                if (file == nullptr)
                    return false;
                const bool written = fwrite(buffer.GetString(), 1, buffer.GetSize(), file) == buffer.GetSize();
                // Closed whether or not the write succeeded. Its result counts too, since buffered
                // bytes may reach the disk only here and a full disk can show up this late.
                const bool closed = fclose(file) == 0;
                // The rename comes last and only after a complete write, so after any failure the
                // previous hall.json is still in place, and false tells the caller to act on it.
                return written && closed && rename(side.c_str(), m_File.c_str()) == 0;
            }

            const HallGames& m_Games;
            const std::string m_File;
            const Day m_Today;
            // Guards both maps and the file. It is mutable so that the const queries can lock it.
            mutable std::mutex m_Lock;
            // User id, then mail id, then state. Entries appear when a mail is first read or
            // claimed.
            std::map<int32_t, std::map<std::string, int32_t>> m_Mails;
            std::map<int32_t, int> m_Reliefs;
        };

        // [SECTION] Avatars: a circle coloured by the user id with the nickname's initial
        art_builder::Rgba AvatarColour(int32_t userId)
        {
            // Hues spread by a multiplicative step, so neighbouring ids differ clearly.
            const float hue = (float)((uint32_t)userId * 2654435761u % 360u);
            // From here it is the usual HSV to RGB conversion with fixed saturation and
            // brightness. User 1 gets hue 241, so h is about 4.02 and case 4 applies: c = 0.44, x
            // is about 0.007 and m = 0.36, giving roughly (0.37, 0.36, 0.80), a blue.
            const float s = 0.55f, v = 0.80f;
            const float c = v * s, h = hue / 60.0f;
            const float x = c * (1.0f - fabsf(fmodf(h, 2.0f) - 1.0f));
            float r = 0, g = 0, b = 0;
            // One case for each 60 degrees of hue: c goes to the strongest channel, x to the
            // middle one, and the third stays 0. The hue is below 360, so h is below 6 and default
            // stands for sector 5.
            switch ((int)h)
            {
                case 0: r = c, g = x; break;
                case 1: r = x, g = c; break;
                case 2: g = c, b = x; break;
                case 3: g = x, b = c; break;
                case 4: r = x, b = c; break;
                default: r = c, b = x; break;
            }
            // Lifts all three channels by the same amount, so the strongest reaches v and the
            // weakest sits at 0.25.
            const float m = v - c;
            return art_builder::Rgba{r + m, g + m, b + m, 1.0f};
        }

        // The path of the first font in the list that can be opened, or "" when there is none.
        // Opening it, not just looking for the name, also proves that this process may read it.
        std::string AvatarFont()
        {
            for (const char* path : kAvatarFonts)
                if (FILE* file = fopen(path, "rb"))
                {
                    fclose(file);
                    return path;
                }
            return std::string();
        }

        class AvatarPainter
        {
        public:
            // "" when the picture cannot be drawn.
            std::string Picture(int32_t userId, const std::string& initial)
            {
                std::lock_guard<std::mutex> lock(m_Lock);  // the glyph library is single-threaded
                // The initial is part of the key, so a changed nickname gets a new picture instead
                // of the cached one. The id is all digits, so the first slash ends it even when
                // the initial is itself a slash.
                const std::string key = std::to_string(userId) + "/" + initial;
                const auto cached = m_Cache.find(key);
                if (cached != m_Cache.end())
                    return cached->second;
                art_builder::SpriteDescription sprite;
                sprite.name = "avatar";
                sprite.width = sprite.height = kAvatarSize;
                art_builder::Layer circle;
                circle.shape.kind = art_builder::ShapeKind::kCircle;
                circle.shape.cx = circle.shape.cy = kAvatarSize / 2.0f;
                // With a 96 pixel picture the centre is at 48 and the radius 46, which leaves two
                // pixels free on each side so that the edge is not cut.
                circle.shape.radius = kAvatarSize / 2.0f - 2.0f;
                circle.fillPaint.color = AvatarColour(userId);
                sprite.layers.push_back(circle);
                // Without a font the plain coloured circle is still a valid avatar, so this is not
                // treated as a failure.
                if (!initial.empty() && !m_Font.empty())
                {
                    art_builder::Layer glyph;
                    glyph.shape.kind = art_builder::ShapeKind::kText;
                    glyph.shape.x = glyph.shape.y = 0;
                    glyph.shape.width = glyph.shape.height = (float)kAvatarSize;
                    glyph.shape.text = initial;
                    glyph.shape.fontFile = m_Font;
                    glyph.shape.fontSize = kAvatarGlyphSize;
                    glyph.fillPaint.color = art_builder::Rgba{1.0f, 1.0f, 1.0f, 1.0f};
                    // Pushed after the circle so that the letter is drawn over it; the other order
                    // would hide it.
                    sprite.layers.push_back(glyph);
                }
                std::vector<uint8_t> rgba;
                std::string error, png;
                if (!art_builder::DrawSprite(sprite, rgba, error) || !EncodePngRgba(rgba, kAvatarSize, kAvatarSize, &png))
                {
                    Log("hall: the avatar of user %d is not drawn: %s", userId, error.empty() ? "the picture does not encode" : error.c_str());
                    // A failure is not cached, so the next request for this avatar tries again.
                    return std::string();
                }
                // At the limit the whole cache goes, which costs some redrawing but needs no
                // record of use. Callers hold their own copies of the pictures, so clearing takes
                // nothing from them.
                if (m_Cache.size() >= kMostCachedAvatars)
                    m_Cache.clear();
                m_Cache[key] = png;
                return png;
            }

        private:
            std::mutex m_Lock;
            // Chosen once when the painter is made; a font installed later is not seen until the
            // next start.
            const std::string m_Font = AvatarFont();
            std::map<std::string, std::string> m_Cache;
        };

        // The user id of "/avatars/<digits>.png", or 0 when the path is not one.
        int32_t AvatarUserId(const std::string& path)
        {
            const size_t prefix = sizeof(kAvatarPrefix) - 1, suffix = sizeof(kAvatarSuffix) - 1;
            // The length check comes first, as the suffix comparison subtracts from the size and
            // would wrap round on a short path. It also means that at least one character lies
            // between the two parts.
            if (path.size() <= prefix + suffix || path.compare(0, prefix, kAvatarPrefix) != 0 ||
                path.compare(path.size() - suffix, suffix, kAvatarSuffix) != 0)
                return 0;
            // For "/avatars/123.png" the prefix is 9 long and the suffix 4, so 16 - 9 - 4 = 3
            // characters are taken from position 9.
            const std::string digits = path.substr(prefix, path.size() - prefix - suffix);
            if (digits.empty() || digits.size() > kLongestUserId || digits.find_first_not_of("0123456789") != std::string::npos)
                return 0;
            // Leading zeros are accepted, so "007" is user 7. "0" gives 0, which callers take as
            // no user.
            return (int32_t)atol(digits.c_str());
        }

        // [SECTION] Replies' bodies
        std::string TableEntry(const HallLevelGame& game)
        {
            namespace names = packnames::TableConfig;
            namespace level_names = packnames::LevelRecord;
            namespace variant_names = packnames::VariantRecord;
            JsonStringBuffer buffer;
            JsonCompactWriter w(buffer);
            w.StartObject();
            w.Key(names::levelMode);
            w.Int(0);
            w.Key(names::levelRecords);
            w.StartArray();
            for (const HallLevel& level : game.levels)
            {
                w.StartObject();
                // The rate is what the client multiplies a round's units by: the stake the
                // table host settles them at.
                w.Key(level_names::rate);
                // The rate goes out as an int while baseAmount below carries the same stake in 64
                // bits, so a level's stake has to fit an int for the two to agree.
                w.Int((int)level.stake);
                w.Key(level_names::fee);
                w.Int(0);
                w.Key(level_names::minCoins);
                w.Int64(level.minCoins);
                w.Key(level_names::maxCoins);
                w.Int64(level.maxCoins);
                w.Key(level_names::openCode);
                w.Int(1);
                w.Key(level_names::baseAmount);
                w.Int64(level.stake);
                w.Key(level_names::variantIds);
                w.StartArray();
                // Ids start at 1 because place 0 of the variants list below is the blank entry.
                // Two variants give the ids 1 and 2 here and three entries there; changing one
                // loop without the other would shift each name by one.
                for (size_t v = 1; v <= game.variants.size(); ++v)
                    w.Int((int)v);
                w.EndArray();
                w.EndObject();
            }
            w.EndArray();
            w.Key(names::roomCount);
            w.Int(0);
            w.Key(names::entryCount);
            w.Int(0);
            w.Key(names::tableValue);
            w.Int(0);
            w.Key(names::ruleText);
            w.String("");
            // A variant is named by its id's place in the list: id 0 has none.
            w.Key(names::variants);
            w.StartArray();
            // The blank entry for id 0. It must come before the loop, or id 1 would name the
            // second variant.
            w.StartObject();
            w.Key(variant_names::count);
            w.Int(0);
            w.Key(variant_names::name);
            w.String("");
            w.EndObject();
            for (const HallVariant& variant : game.variants)
            {
                w.StartObject();
                w.Key(variant_names::count);
                w.Int(variant.seats);
                w.Key(variant_names::name);
                // The length is passed along, so the writer takes the text's full size instead of
                // stopping at a zero byte.
                w.String(variant.name.c_str(), (rapidjson::SizeType)variant.name.size());
                w.EndObject();
            }
            w.EndArray();
            w.Key(names::layoutKind);
            w.Int(0);
            w.Key(names::gameId);
            w.Int(game.gameId);
            w.Key(names::excludeLastLevel);
            w.Int(0);
            w.Key(names::tableSwitch);
            w.Int(1);
            w.EndObject();
            return std::string(buffer.GetString(), buffer.GetSize());
        }

        std::string NoticeBody(const std::string& text)
        {
            JsonStringBuffer buffer;
            JsonCompactWriter w(buffer);
            w.StartObject();
            w.Key(packnames::ServerText::Text);
            w.String(text.c_str(), (rapidjson::SizeType)text.size());
            w.EndObject();
            return std::string(buffer.GetString(), buffer.GetSize());
        }

        // All mails in the order of the hall's data, each with this user's own state. The mails
        // are the same for everybody; the state alone differs. MailState locks once per mail, so a
        // claim running at the same time may show in this list or not until the next.
        std::string MailList(const HallGames& games, const HallState& state, int32_t userId)
        {
            namespace names = packnames::MailItem;
            namespace attachment_names = packnames::MailAttachment;
            JsonStringBuffer buffer;
            JsonCompactWriter w(buffer);
            w.StartArray();
            for (const HallMail& mail : games.mails)
            {
                w.StartObject();
                w.Key(names::id);
                w.String(mail.id.c_str(), (rapidjson::SizeType)mail.id.size());
                w.Key(names::title);
                w.String(mail.title.c_str(), (rapidjson::SizeType)mail.title.size());
                w.Key(names::body);
                w.String(mail.body.c_str(), (rapidjson::SizeType)mail.body.size());
                w.Key(names::attachments);
                w.StartArray();
                for (const HallAttachment& a : mail.attachments)
                {
                    w.StartObject();
                    w.Key(attachment_names::kind);
                    w.Int(a.kind);
                    w.Key(attachment_names::amount);
                    w.Int64(a.amount);
                    w.EndObject();
                }
                w.EndArray();
                w.Key(names::state);
                w.Int(state.MailState(userId, mail.id));
                w.Key(names::date);
                w.String(mail.date.c_str(), (rapidjson::SizeType)mail.date.size());
                w.EndObject();
            }
            w.EndArray();
            return std::string(buffer.GetString(), buffer.GetSize());
        }

        // Builds one day's record with its entries as JSON text inside a string member, not as a
        // nested array. A reader has to parse that string a second time.
        std::string DayRecordText(const Day& day, const std::vector<HallDayEntry>& entries)
        {
            namespace names = packnames::DayRecord;
            namespace entry_names = packnames::DayRecordEntry;
            JsonStringBuffer items;
            JsonCompactWriter i(items);
            i.StartArray();
            for (const HallDayEntry& e : entries)
            {
                i.StartObject();
                i.Key(entry_names::title);
                i.String(e.title.c_str(), (rapidjson::SizeType)e.title.size());
                i.Key(entry_names::amount);
                i.Int64(e.amount);
                i.Key(entry_names::timeText);
                i.String(e.timeText.c_str(), (rapidjson::SizeType)e.timeText.size());
                i.EndObject();
            }
            i.EndArray();
            JsonStringBuffer buffer;
            JsonCompactWriter w(buffer);
            w.StartObject();
            w.Key(names::date);
            const std::string date = day.Text() + kMidnightText;
            w.String(date.c_str());
            w.Key(names::itemsJson);
            // The writer escapes the quotes of the inner JSON, so items goes in as it is; escaping
            // it beforehand would double the escapes.
            w.String(items.GetString(), (rapidjson::SizeType)items.GetSize());
            w.EndObject();
            return std::string(buffer.GetString(), buffer.GetSize());
        }

        // The club form record of 60041, every member of its kind.
        struct ClubForm
        {
            std::string number, second, client;
            int32_t playerId = 0;
        };

        // Fills the form from the request body and returns true only when all four members are
        // there with the right kinds. On false some fields may already be filled, so the caller
        // must not use the form.
        bool ReadClubForm(const std::string& body, ClubForm* form)
        {
            namespace names = packnames::HallFormRecord;
            JsonDocument d;
            d.Parse(body.c_str(), body.size());
            if (d.HasParseError() || !d.IsObject())
                return false;
            // Reads one text member. A missing one, one of another kind and one over the length
            // limit are all refused, but "" passes: the handler answers an empty club number with
            // a code of its own.
            auto text = [&](const char* key, std::string* out) {
                const auto m = d.FindMember(key);
                if (m == d.MemberEnd() || !m->value.IsString() || m->value.GetStringLength() > kLongestFormText)
                    return false;
                out->assign(m->value.GetString(), m->value.GetStringLength());
                return true;
            };
            const auto id = d.FindMember(names::Int1);
            if (id == d.MemberEnd() || !id->value.IsInt())
                return false;
            form->playerId = id->value.GetInt();
            return text(names::Text1, &form->number) && text(names::Text2, &form->second) && text(names::Text3, &form->client);
        }

        // [SECTION] The game server's side
        struct GameSide
        {
            // Written by a game login, checked by a join and erased on close. It has no lock, so
            // the handlers that share it must run one at a time.
            std::map<int, int32_t> users;  // connection -> the user of its game login
        };
    }

    void RegisterHall(Registry& registry, const PlatformContext& context)
    {
        using namespace hall_feature;
        // Without hall data nothing is registered here at all, so the hall's ids stay free of
        // handlers from this feature.
        if (context.games == nullptr)
            return;
        const HallGames& games = *context.games;
        // The handlers below keep references to the account store, the games and, for game logins,
        // the registry. All three must outlive the registered handlers; the pointer to the
        // accounts is used without a null check, so it must be set.
        AccountStore& accounts = *context.accounts;
        // Read once and used for today and for the record days, so that a start close to midnight
        // cannot give a list that skips or repeats a day.
        const time_t now = time(nullptr);
        const Day today = DayFrom(now, 0);
        std::vector<Day> recordDays;
        // Newest first, starting with yesterday. For a start on 2024-03-03 the list runs from
        // 2024-03-02 back to 2024-02-25.
        for (int k = 1; k <= kRecordDays; ++k)
            recordDays.push_back(DayFrom(now, -k));
        auto state = std::make_shared<HallState>(games, context.runFolder + "/" + kStateFile, today);
        Log("hall: %zu listed game(s), %zu mail(s); today is %s", games.gameIds.size(), games.mails.size(), today.Text().c_str());

        // Who the request is for: the header's user, signed in at this platform.
        auto signedIn = [&accounts](const GateRequest& request, std::string* account, std::string* player) {
            // The id is checked first, so 0 and negative ids do not reach the store. On success
            // the account's name and the player's JSON record are filled in for the handler.
            return request.frame.userId > 0 && accounts.FindSignedIn(request.frame.userId, account, player);
        };

        registry.OnGate(hall_ids::kFirstEntry, [](const GateRequest&) { return httptest::GateAnswer::Reply(hall_ids::kFirstEntry, ""); });

        registry.OnGate(hall_ids::kDailyInfo, [signedIn, state, today, &games](const GateRequest& request) {
            namespace names = packnames::DailyInfo;
            std::string account, player;
            if (!signedIn(request, &account, &player))
                return HallNotice(hall_texts::kNotSignedIn);
            JsonStringBuffer buffer;
            JsonCompactWriter w(buffer);
            w.StartObject();
            w.Key(names::dayValue);
            w.Int(today.day);
            w.Key(names::dayText);
            const std::string day = today.Text() + kMidnightText;
            w.String(day.c_str());
            w.Key(names::count);
            w.Int((int)games.mails.size());
            w.Key(names::noticeCount);
            // The same count that the unread request answers, so the two agree as long as nothing
            // is read or claimed in between.
            w.Int(state->UnreadCount(request.frame.userId));
            w.Key(names::enabled);
            // On for everybody except the accounts listed in dailyOff, which is searched by
            // account name and not by user id.
            w.Int(games.dailyOff.count(account) != 0 ? kDailyDisabled : kDailyEnabled);
            w.EndObject();
            return httptest::GateAnswer::Reply(hall_ids::kDailyInfo, std::string(buffer.GetString(), buffer.GetSize()));
        });

        // [SECTION] The mail box
        registry.OnGate(hall_ids::kUnread, [signedIn, state](const GateRequest& request) {
            std::string account, player;
            if (!signedIn(request, &account, &player))
                return HallNotice(hall_texts::kNotSignedIn);
            if (!ArgsAre(request, kUnreadArgs))
                return HallNotice(hall_texts::kBadRequest);
            return HallAnswer(hall_ids::kUnread, {state->UnreadCount(request.frame.userId)});
        });
        registry.OnGate(hall_ids::kMailList, [signedIn, state, &games](const GateRequest& request) {
            std::string account, player;
            if (!signedIn(request, &account, &player))
                return HallNotice(hall_texts::kNotSignedIn);
            if (!ArgsAre(request, kListArgs))
                return HallNotice(hall_texts::kBadRequest);
            return httptest::GateAnswer::Reply(hall_ids::kMailList, MailList(games, *state, request.frame.userId));
        });
        registry.OnGate(hall_ids::kMailAction, [signedIn, state, &games, &accounts](const GateRequest& request) {
            const int32_t userId = request.frame.userId;
            std::string account, player;
            if (!signedIn(request, &account, &player))
                return HallNotice(hall_texts::kNotSignedIn);
            const std::vector<int32_t>& a = request.args;
            // The shape is [user, user, 1, 1 for read or 3 for claim] with the mail's id as the
            // single text. Both user arguments must equal the header's user, or one user could act
            // on another's mail.
            const bool shaped = request.headerRead && a.size() == 4 && a[0] == userId && a[1] == userId && a[2] == kMailActionKind &&
                                (a[3] == kMailRead || a[3] == kMailClaim) && request.texts.size() == 1;
            const HallMail* mail = nullptr;
            for (const HallMail& m : games.mails)
                if (shaped && m.id == request.texts[0])
                    mail = &m;
            if (mail == nullptr)
            {
                Log("hall: a mail action of user %d refused: it names no mail of the user's", userId);
                // The mail's id is sent back when there was exactly one text, so the client can
                // tell which action was refused.
                return HallAnswer(hall_ids::kMailAction, {kClaimRefused}, request.texts.size() == 1 ? request.texts : std::vector<std::string>());
            }
            if (a[3] == kMailRead)
            {
                state->MarkRead(userId, mail->id);
                return HallAnswer(hall_ids::kMailAction, {kMailRead}, {mail->id});
            }
            std::vector<CoinChange> coins;
            for (const HallAttachment& attachment : mail->attachments)
                if (attachment.kind == kCoinsKind)
                {
                    // Each coin attachment becomes its own change for the same user, so a mail
                    // with 500 and 200 adds 700. They all go to one ApplyCoins call below.
                    // Attachments of other kinds add no change.
                    CoinChange change;
                    change.userId = userId;
                    change.delta = attachment.amount;
                    coins.push_back(change);
                }
            // Answered before MarkClaimed, so a mail with nothing to claim does not end up in the
            // claimed state.
            if (mail->attachments.empty())
                return HallAnswer(hall_ids::kMailAction, {kClaimNothing}, {mail->id});
            // From here the mail is marked as claimed on disk before any coins move, and each way
            // out either pays or takes the mark back.
            switch (state->MarkClaimed(userId, mail->id))
            {
                case HallState::Claim::kTaken: return HallAnswer(hall_ids::kMailAction, {kClaimTaken}, {mail->id});
                case HallState::Claim::kNotSaved: return HallAnswer(hall_ids::kMailAction, {kClaimRefused}, {mail->id});
                case HallState::Claim::kMarked: break;
            }
            // The empty check comes first: a mail whose attachments hold no coins has nothing to
            // apply and still counts as claimed.
            if (!coins.empty() && !accounts.ApplyCoins(&coins))
            {
                state->UndoClaim(userId, mail->id);
                Log("hall: the claim of mail \"%s\" by \"%s\" is not saved", mail->id.c_str(), account.c_str());
                return HallAnswer(hall_ids::kMailAction, {kClaimRefused}, {mail->id});
            }
            Log("hall: \"%s\" claimed mail \"%s\"%s", account.c_str(), mail->id.c_str(),
                coins.empty() ? "" : (", coins now " + std::to_string(coins.back().after)).c_str());
            return HallAnswer(hall_ids::kMailAction, {kClaimGranted}, {mail->id});
        });

        // [SECTION] The hall's own requests
        registry.OnGate(hall_ids::kJoinStatus, [signedIn, &games](const GateRequest& request) {
            std::string account, player;
            if (!signedIn(request, &account, &player))
                return HallNotice(hall_texts::kNotSignedIn);
            if (!request.headerRead || request.args.size() != 1 || request.args[0] != request.frame.userId)
                return HallAnswer(hall_ids::kJoinStatus, {-1}, {hall_texts::kBadRequest});
            const auto status = games.joinStatus.find(account);
            // Accounts without an entry of their own get the common status. The reply carries the
            // same text for both.
            return HallAnswer(hall_ids::kJoinStatus, {status != games.joinStatus.end() ? status->second : games.otherJoinStatus}, {hall_texts::kStatusRead});
        });
        registry.OnGate(hall_ids::kClubForm, [signedIn, &games](const GateRequest& request) {
            std::string account, player;
            if (!signedIn(request, &account, &player))
                return HallNotice(hall_texts::kNotSignedIn);
            ClubForm form;
            // The checks run from left to right, so args[0] is read only once its presence is
            // known and form.playerId only after the form has been read. The player in the body
            // must be the user in the header.
            const bool read = request.headerRead && request.args.size() == 1 && request.args[0] >= 0 && request.args[0] <= kLargestFormKind &&
                              ReadClubForm(request.frame.body, &form) && form.playerId == request.frame.userId;
            if (!read)
            {
                Log("hall: a club form of user %d does not read", request.frame.userId);
                return HallAnswer(hall_ids::kClubForm, {kFormFailed});
            }
            if (form.number.empty())
                return HallAnswer(hall_ids::kClubForm, {kFormIncomplete});
            const auto club = games.clubForms.find(form.number);
            const int32_t code = club != games.clubForms.end() ? club->second : kFormNoClub;
            Log("hall: club form of \"%s\" for club %s: code %d", account.c_str(), form.number.c_str(), code);
            // One particular code comes with the hall's reply text; with the others the number
            // stands alone.
            return code == kFormReplyCode ? HallAnswer(hall_ids::kClubForm, {code}, {games.clubReply}) : HallAnswer(hall_ids::kClubForm, {code});
        });
        registry.OnGate(hall_ids::kDayRecords, [signedIn, recordDays, &games](const GateRequest& request) {
            std::string account, player;
            if (!signedIn(request, &account, &player))
                return HallNotice(hall_texts::kNotSignedIn);
            if (!request.headerRead || request.args.size() != 2 || request.args[0] != kRecordsFirstPage || request.args[1] < 1 ||
                request.args[1] > kLargestPage)
                return HallNotice(hall_texts::kBadRequest);
            std::vector<std::string> days;
            // The second argument is the page size, from 1 to 100, and the list has seven days. A
            // size of 3 gives yesterday and the two days before it; 100 gives all seven.
            for (size_t k = 0; k < recordDays.size() && (int32_t)k < request.args[1]; ++k)
                days.push_back(DayRecordText(recordDays[k], games.dayRecords));
            return HallAnswer(hall_ids::kDayRecords, {}, days);
        });
        registry.OnGate(hall_ids::kCodeRequest, [signedIn](const GateRequest& request) {
            std::string account, player;
            if (!signedIn(request, &account, &player))
                return HallNotice(hall_texts::kNotSignedIn);
            const std::vector<int32_t>& a = request.args;
            const std::vector<std::string>& t = request.texts;
            // The counts are checked before any element is read. The second argument must be the
            // header's user; the first argument and the first text are not looked at.
            if (!request.headerRead || a.size() != 3 || a[1] != request.frame.userId || a[2] != kCodeKind || t.size() != 3 || t[2] != kCodeText)
                return HallAnswer(hall_ids::kCodeRequest, {-1}, {hall_texts::kBadRequest});
            if (t[1].empty() || t[1].size() > kLongestFormText)
                return HallAnswer(hall_ids::kCodeRequest, {-1}, {hall_texts::kBadForm});
            // The line names the account but leaves out what was typed into the form, which keeps
            // that text out of the log.
            Log("hall: a code was asked for by \"%s\"", account.c_str());
            return HallAnswer(hall_ids::kCodeRequest, {0}, {hall_texts::kCodeSent});
        });
        registry.OnGate(hall_ids::kCode, [signedIn](const GateRequest& request) {
            std::string account, player;
            if (!signedIn(request, &account, &player))
                return HallNotice(hall_texts::kNotSignedIn);
            const std::vector<int32_t>& a = request.args;
            const std::vector<std::string>& t = request.texts;
            if (!request.headerRead || a.size() != 3 || a[1] != request.frame.userId || t.size() != 3)
                return HallAnswer(hall_ids::kCode, {-1}, {hall_texts::kBadRequest});
            if (t[1].empty() || t[1].size() > kLongestFormText)
                return HallAnswer(hall_ids::kCode, {-1}, {hall_texts::kBadForm});
            // The code arrives as a number and so cannot carry leading zeros: "012345" would come
            // in as 12345 and be refused. The range is exactly the numbers with six digits.
            if (a[2] < kCodeMin || a[2] > kCodeMax)
                return HallAnswer(hall_ids::kCode, {-1}, {hall_texts::kBadCode});
            Log("hall: a code was taken from \"%s\"", account.c_str());
            return HallAnswer(hall_ids::kCode, {0}, {hall_texts::kCodeTaken});
        });
        registry.OnGate(hall_ids::kRelief, [signedIn, state, today, &games, &accounts](const GateRequest& request) {
            const int32_t userId = request.frame.userId;
            std::string account, player;
            if (!signedIn(request, &account, &player))
                return HallNotice(hall_texts::kNotSignedIn);
            // Checked before CountRelief, so asking with enough coins does not use up one of the
            // day's reliefs. Having exactly reliefBelow coins is not low.
            if (CoinsOf(player) >= games.reliefBelow)
                return HallAnswer(hall_ids::kRelief, {kReliefNotLow, 0, 0, 0, 0});
            int claims = 0;
            switch (state->CountRelief(userId, &claims))
            {
                case HallState::Relief::kDayDone: return HallAnswer(hall_ids::kRelief, {kReliefDayDone, 0, 0, 0, 0});
                case HallState::Relief::kNotSaved: return HallNotice(hall_texts::kNotSaved);
                case HallState::Relief::kCounted: break;
            }
            // The relief is already counted and saved at this point. If the payment fails it is
            // given back, so the user loses nothing and may ask again.
            std::vector<CoinChange> coins(1);
            coins[0].userId = userId;
            coins[0].delta = games.reliefAmount;
            if (!accounts.ApplyCoins(&coins))
            {
                state->UndoRelief(userId);
                return HallNotice(hall_texts::kNotSaved);
            }
            Log("hall: relief %d of today for \"%s\", coins now %lld", claims, account.c_str(), (long long)coins[0].after);
            // claims includes the relief just paid. The second of 2024-03-01 with an amount of
            // 2000 answers [2024, 3, 1, 2, 2000]. The amount is narrowed to 32 bits here, so it
            // has to fit.
            return HallAnswer(hall_ids::kRelief, {today.year, today.month, today.day, claims, (int32_t)games.reliefAmount});
        });

        // [SECTION] Avatars
        auto painter = std::make_shared<AvatarPainter>();
        registry.OnPage(kAvatarPrefix, [painter, &accounts](const httptest::Request& request, httptest::Route* answer) {
            // Cuts off a query such as "?v=2" before the path is read. Without a '?' find gives
            // npos and substr keeps the whole target.
            const int32_t userId = AvatarUserId(request.target.substr(0, request.target.find('?')));
            if (request.method != "GET" || userId <= 0)
                return false;
            std::string account, player;
            // The nickname is used only while the user is signed in. Otherwise, or when it has no
            // usable first character, the last digit of the id is drawn, so user 10027 shows 7.
            std::string initial = accounts.FindSignedIn(userId, &account, &player) ? FirstCharacter(NicknameOf(player)) : std::string();
            if (initial.empty())
                initial = std::to_string(userId % 10);
            const std::string png = painter->Picture(userId, initial);
            if (png.empty())
                return false;
            answer->status = 200;
            answer->headers = {{"Content-Type", "image/png"}};
            answer->body = png;
            return true;
        });

        // [SECTION] The game server: the message games the table host does not seat
        auto side = std::make_shared<GameSide>();
        for (const HallLevelGame& game : games.levelGames)
        {
            const int32_t base = game.messageGame * hall_ids::kCodesPerGame;
            // Built once at registration and copied into the login handler, so each login sends
            // the same text without building it again. The loop's locals are captured by value
            // because the handlers run long after the loop.
            const std::string entry = TableEntry(game);
            const int32_t messageGame = game.messageGame;
            registry.OnGameFrame(base + hall_ids::kGameLoginCode, [side, entry, base, messageGame, &accounts,
                                                                   &registry](loopback::ServerControl& server, const loopback::Frame& frame) {
                std::string account, player;
                if (!accounts.FindSignedIn(frame.userId, &account, &player))
                {
                    Log("hall: game login of user %d to message game %d refused: not signed in", frame.userId, messageGame);
                    server.Send(frame.connection, loopback::FrameSpec(wire::kSessionStartId, std::string("{\"") + packnames::SessionReply::Type + "\":-1}"));
                    server.Close(frame.connection);
                    return;
                }
                // Remembers who logged in on this connection, which a join is checked against. A
                // second login on the same connection replaces the first.
                side->users[frame.connection] = frame.userId;
                Log("hall: \"%s\" logged in to message game %d on connection %d", account.c_str(), messageGame, frame.connection);
                server.Send(frame.connection, loopback::FrameSpec(base + hall_ids::kTableEntryCode, entry));
                registry.NoteGameLogin(server, frame.connection, frame.userId);
            });
            registry.OnGameFrame(base + hall_ids::kJoinCode, [side, messageGame](loopback::ServerControl& server, const loopback::Frame& frame) {
                const auto user = side->users.find(frame.connection);
                // A join counts only on a connection whose latest login was by the same user. Any
                // other is logged and gets no answer.
                if (user == side->users.end() || user->second != frame.userId)
                {
                    Log("hall: a join of message game %d on connection %d dropped: no game login of that user", messageGame, frame.connection);
                    return;
                }
                namespace names = packnames::ReqG5001;
                JsonDocument d;
                d.Parse(frame.body.c_str(), frame.body.size());
                auto number = [&](const char* key) {
                    const auto m = d.IsObject() ? d.FindMember(key) : d.MemberEnd();
                    return d.IsObject() && m != d.MemberEnd() && m->value.IsInt() ? std::to_string(m->value.GetInt()) : std::string("?");
                };
                Log("hall: join of user %d recorded: message game %d, level %s, variant %s, extra %s (no tables of it here)", frame.userId, messageGame,
                    number(names::level).c_str(), number(names::mode).c_str(), number(names::extra).c_str());
                // The notice goes out under its plain id, without the game's base, unlike the
                // levels sent at login.
                server.Send(frame.connection, loopback::FrameSpec(hall_ids::kServerNotice, NoticeBody(hall_texts::kNoTables)));
            });
        }
        registry.OnGameFrame(hall_ids::kListLogin, [&games, &accounts](loopback::ServerControl&, const loopback::Frame& frame) {
            const GateRequest request = ReadGateRequest(frame);
            std::string account, player;
            // The checks are ordered so that args[0] is read only when there is exactly one
            // argument. Nothing is sent back in either case; the outcome shows in the log.
            if (!accounts.FindSignedIn(frame.userId, &account, &player) || !request.headerRead || request.args.size() != 1 ||
                !games.HasQueryValue(request.args[0]))
            {
                Log("hall: a list login of user %d refused", frame.userId);
                return;
            }
            Log("hall: list login of \"%s\" for entry %d accepted", account.c_str(), request.args[0]);
        });
        // Forgets the login with its connection, so that a later connection given the same number
        // does not count as logged in. Erasing one that never logged in does nothing.
        registry.OnGameClose([side](loopback::ServerControl&, int connection) { side->users.erase(connection); });
    }
}
