#pragma once
// [SECTION] LobbyRoutines: coroutines the lobby's screens run.
//   - ClickLockRoutine: the screen's ready flag false for 5 s, then true; disposed early it
//     stays false.
//   - OwnAvatarRoutine: the user's own picture fetched once and put on the hall view's avatar
//     image as a 52 x 52 texture's sprite; a transfer error is only logged, a picture that
//     does not decode leaves the image.
//   - PresenceLoop: every 10 s, a presence report once more than 300 s passed since the last.
//   - ExternalFormPost: the user's external identity (its name cut to 16 UTF-8 bytes) and
//     three texts posted as a form; the two known replies and a transfer error open a box.
// Main thread only.

#include "Game/GameImages.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace game
{
    class HallScreenBase;
    class LobbyMainScreen;

    class LobbyRoutines final : public System::Object
    {
        QUORAX_CLASS(LobbyRoutines, "", "LobbyRoutines", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using StringRef = Ref<System::String>;
        using Routine = Ref<System::Collections::IEnumerator>;
        static constexpr float kClickLockSeconds = 5.0f;
        static constexpr float kPresenceCheckSeconds = 10.0f;
        static constexpr float kPresencePeriodSeconds = 300.0f;
        static constexpr int32_t kNameBytes = 16;
        static constexpr int32_t kAvatarSize = 52;
        static constexpr const char* kFormAddresses[2] = { "https://web.example.net/lobby/identity.php",
                                                           "https://web2.example.net/lobby/identity.php" };
        static constexpr const char* kKindField = "type";
        static constexpr const char* kUserIdField = "userid";
        static constexpr const char* kNameField = "nickname";
        static constexpr const char* kIdField = "openid";
        static constexpr const char* kTextFields[3] = { "text1", "text2", "text3" };
        static constexpr const char* kReplyOne = "ok";
        static constexpr const char* kReplyTwo = "exists";
        static constexpr const char* kBoxId = "identity";
        static constexpr const char* kBoxTitle = "Notice";
        static constexpr const char* kErrorText = "The identity could not be sent. Please try again later.";
        static constexpr const char* kReplyOneText = "身份信息已保存。";
        static constexpr const char* kReplyTwoText = "该身份信息已被绑定。";

        static Routine ClickLockRoutine(Ref<LobbyMainScreen> owner);
        static Routine OwnAvatarRoutine(Ref<HallScreenBase> owner);
        static Routine PresenceLoop();
        static Routine ExternalFormPost(StringRef t1, StringRef t2, StringRef t3);
        // The text's first 16 UTF-8 bytes, decoded back (a character cut inside decodes as
        // U+FFFD); shorter texts unchanged.
        static StringRef CutName(StringRef name);
    };
}
