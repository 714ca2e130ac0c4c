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
    inline constexpr const char* kEmptyMessagePrompt = "Please type a message first.";
}
