#pragma once
// [SECTION] The fixed texts of the chat, table chat and check-in dialogs: deployment data,
// shared with the data-folder builder and the tests. The dispatch names are in action order
// (name i is action i); the table views parse the chat frame with the same separators.

namespace game::dialog_texts
{
    // Private chat: the two default pictures (folder prefix + file name, asset kind 3).
    inline constexpr const char* kAvatarFolder = "ui/avatar/";
    inline constexpr const char* kDefaultAvatarFiles[2] = { "default_avatar_0", "default_avatar_1" };
    inline constexpr const char* kLogPageMessage = "PrivateChat: new message ";
    inline constexpr const char* kLogTooManyMessages = "PrivateChat: more than 500 messages, the oldest are dropped";
    inline constexpr const char* kLogSendResult = "PrivateChat: send result";
    inline constexpr const char* kLogStoredCount = "PrivateChat: stored messages ";
    inline constexpr const char* kLogRefusedAddress = "PrivateChat: picture address refused: ";
    inline constexpr const char* kLogUndecodable = "PrivateChat: picture does not decode: ";
    inline constexpr const char* kLogDownloadFailed = "PrivateChat: picture download failed: ";
}

namespace game::dialog_texts
{
    // Text list: the labels of kinds -4, -3, -2, -1 and of every other kind.
    inline constexpr const char* kKindLabels[4] = { "[system]", "[table]", "[team]", "[private]" };
    inline constexpr const char* kOtherKindLabel = "[all]";
}

namespace game::dialog_texts
{
    // Chat window: the notice for an empty message.
    inline constexpr const char* kEmptyMessagePrompt = "请先输入内容。";
}

namespace game::dialog_texts
{
    // Table chat panel. Click actions 0..16 (5 is recognised and does nothing), binding
    // actions in their order.
    inline constexpr const char* kTableClickNames[17] = {
        "chat_phrase", "chat_panel", "chat_send", "chat_phrases", "chat_view", "chat_none", "chat_status_show",
        "chat_status_hide", "chat_phrases_close", "chat_colour", "chat_settings", "chat_settings_close", "chat_effects",
        "chat_second", "chat_options", "chat_extra", "chat_exit",
    };
    inline constexpr const char* kTableBindNames[5] = { "bind_level", "bind_account", "bind_score", "bind_phrase", "bind_extra" };
    // The chat frame: text S1 kind S2 sender S3; S4 is reserved. The table views parse them.
    inline constexpr const char* kChatS1 = "\x01";
    inline constexpr const char* kChatS2 = "\x02";
    inline constexpr const char* kChatS3 = "\x03";
    inline constexpr const char* kChatS4 = "\x04";
    inline constexpr const char* kChatNotices[3] = { "请先输入内容。", "该内容无法发送。",
                                                     "您发送得太快了。" };
    inline constexpr const char* kOptionTexts[2] = { "option_a", "option_b" };
    inline constexpr const char* kSoundNames[2] = { "sound_options", "sound_extra" };
    inline constexpr const char* kExtraSpriteNames[2] = { "extra_open", "extra_closed" };
    inline constexpr const char* kLogCameraView = "TableChat: camera view";
    inline constexpr const char* kLogStatus = "TableChat: status ";
    inline constexpr const char* kLogScoreFailed = "TableChat: seat score unavailable";
    // The 30 quick phrases, keys 0..29; phrases 0 and 2 are the same text.
    inline constexpr const char* kPhrases[30] = {
        "你好！", "很高兴认识你。", "你好！", "快点吧，等得花儿都谢了。", "打得漂亮！", "祝你好运！", "哎呀。",
        "谢谢！", "不好意思，我要走了。", "再来一局？", "等等我。", "好牌！", "又来了……",
        "我回来了。", "交个朋友吧。", "这手牌真不错！", "我网速有点慢。", "慢慢来。",
        "就差一点！", "哈哈！", "运气不好。", "你真厉害。", "别走啊！", "下次见。",
        "专心点！", "让我想想。", "真好玩。", "时机正好。", "加油！", "再见！",
    };
}

namespace game::dialog_texts
{
    // Daily check-in and relief.
    inline constexpr const char* kDailyTag = "daily";
    inline constexpr const char* kLogCheckedInToday = "Daily: checked in today";
    inline constexpr const char* kLogNoRelief = "Daily: no relief record";
    inline constexpr const char* kLogReliefMismatch = "Daily: the relief count differs from the server's";
}

namespace game::dialog_texts
{
    // Check-in panel.
    inline constexpr const char* kDayChecked = "已签到";
    inline constexpr const char* kDayOpen = "签到";
    inline constexpr const char* kLogStreak = "CheckIn: streak ";
    inline constexpr const char* kLogRequest = "CheckIn: request";
    inline constexpr const char* kLogOpen = "CheckIn: open";
    inline constexpr const char* kLogNoValues = "CheckIn: the reply has no values";
    inline constexpr const char* kLogRefused = "CheckIn: refused by the server";
    inline constexpr const char* kLogAlreadyDone = "CheckIn: the server says already checked in";
    inline constexpr const char* kAlreadyCheckedIn = "您今天已经签到过了。";
    inline constexpr const char* kCheckInFailed = "签到未成功，请重试。";
    inline constexpr const char* kCheckInRefused = "暂时无法签到。";
    inline constexpr const char* kWeekDone = "签到成功，本周奖励已全部领取。";
    inline constexpr const char* kRewardCall = "CheckInReward";
}

namespace game::dialog_texts
{
    // Check-in panel dispatch: click actions 0..5 and binding actions 0..2 in their order, and
    // the activity item's sub-key parts (text, new mark, unread mark).
    inline constexpr const char* kCheckInClickNames[6] = { "checkin_close",    "checkin_activities", "checkin_notices",
                                                           "checkin_activity", "checkin_sign",       "checkin_notice" };
    inline constexpr const char* kCheckInBindNames[3] = { "checkin_activity", "checkin_notice", "checkin_streak" };
    inline constexpr const char* kActivityParts[3] = { "text", "new", "unread" };
    // The activities the panel lists; the lobby counts their unread marks.
    inline constexpr const char* kActivityKeys[1] = { "每日签到" };
    // Read marks: key = activity item name + activity id; a missing key gets its line as
    // key + kActivityLineSuffix.
    inline constexpr const char* kActivityRead = "read";
    inline constexpr const char* kActivityUnread = "new";
    inline constexpr const char* kActivityLineSuffix = "=read";
    inline constexpr const char* kLogActivityCount = "CheckIn: activities ";
    inline constexpr const char* kLogNoPictureWidth = "CheckIn: the notice picture has no width: ";
}
