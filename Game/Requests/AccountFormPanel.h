#pragma once
// [SECTION] AccountFormPanel: the lobby's account form (the password change): input 0 the
// current password, inputs 1 and 2 the new one and its repetition.
//   - Submit: inputs 1 and 2 must match kPattern (input 0 is not tested) and be equal;
//     otherwise a notice says which. Then request kRequestId goes over HttpApi (the web host,
//     "https://" unless a build or test says otherwise) with the user id, the session text and
//     the texts of inputs 0 and 1, and one fixed line is logged.
//   - HandleReply: a reply code picks a notice; success returns to the sign-in scene and
//     empties the saved password file. The request goes without a callback, so its reply is
//     the default reply handler's account status (AppEvents.OnHttpReply); nothing calls this.
//   - The inputs are credentials: no log line, notice or file holds what was typed.
// The texts are AccountFormTexts.h's. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine::UI
{
    class InputField;
}

namespace System::Text::RegularExpressions
{
    class Regex;
}

namespace game
{
    class AccountFormPanel : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(AccountFormPanel, "", "AccountFormPanel", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        static constexpr int32_t kRequestId = 50007;
        static constexpr int32_t kInvalid = 0;
        static constexpr int32_t kDiffer = 1;
        static constexpr int32_t kValid = -1;
        static constexpr int32_t kNoticeStyle = 1;
        static constexpr int32_t kPlainNoticeStyle = 0;

        AccountFormPanel() {}
        void OnEnable();
        void ClearInputs();
        int32_t Validate();  // kInvalid, kDiffer or kValid
        void Submit();
        static void HandleReply(StringRef code);
        // False while the panel is hidden or for a name it does not know.
        bool OnClick(Ref<MorvaEngine::Object> clicked);
        // The close button's action: the panel hides.
        virtual void OnCloseButton(StringRef name);

        Ref<Array<Ref<MorvaEngine::UI::InputField>>> inputs;  // at least three

    private:
        static Ref<System::Text::RegularExpressions::Regex> Pattern();
        static inline Ref<System::Text::RegularExpressions::Regex> s_Pattern;
    };
}
