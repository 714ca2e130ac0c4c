#pragma once
// [SECTION] The sign-in screen (scene 0): LoginController holds the prefab's UI references and
// adds LoginView when it wakes; LoginView is the logic; LoginDropdown is the screen's dropdown
// widget type.
//   - Awake: the shared objects, then three handlers: the registration reply (AppEvents
//     Reply50002Accepted), the connection's result (AppEvents RecordListsReady, its ok flag)
//     and the sign-in service's notification (the waiting mask); OnDestroy removes them.
//   - Start: the banner request (60006 [10701]) while the channel id is above 0, the
//     messaging-app button by BridgeWxIsInstalled, the lobby music, the saved account and
//     password, the remember switch (its preference made with 1 on the first start), the
//     client-number notice box, the chosen server (server 1 when none) and the version label.
//   - Clicks by the item's first name part (the base's first); the server toggles
//     ("<n>#tglServer") choose server n when switched on.
//   - The connection's result: a sent sign-in hides the mask 2 s later; otherwise at once,
//     with a notice when the connection failed.
//   - The registration's length checks (RequestApi.ReportError, through the sign-in
//     service's error handler, which the screen holds while it lives): a notice each.
// Main thread only.

#include "Game/Lobby/LoginPanelBase.h"
#include "Game/Common/ControllerBase.h"
#include "Managed/UI/Widgets/Dropdown.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
    }
}

namespace MorvaEngine::UI
{
    class InputField;
    class Toggle;
    class Text;
}

namespace game
{
    class PackHead;

    class LoginController : public ControllerBase
    {
        QUORAX_CLASS(LoginController, "", "LoginController", ControllerBase)

    public:
        LoginController() {}
        void Awake();

        Ref<MorvaEngine::Component> firstElement;
        Ref<MorvaEngine::UI::InputField> accountInput;
        Ref<MorvaEngine::UI::InputField> passwordInput;
        Ref<Array<Ref<MorvaEngine::UI::Toggle>>> serverToggles;  // toggle i stands for server i + 1
        Ref<MorvaEngine::Component> secondElement;
        Ref<MorvaEngine::UI::Toggle> rememberToggle;
        Ref<MorvaEngine::GameObject> registerForm;
        Ref<Array<Ref<MorvaEngine::UI::InputField>>> registerInputs;  // account, second text, password
        Ref<MorvaEngine::GameObject> wxButton;
        Ref<Array<Ref<MorvaEngine::UI::Toggle>>> registerChoices;
        Ref<MorvaEngine::UI::Text> versionLabel;
        Ref<MorvaEngine::GameObject> waitMask;
    };

    class LoginView : public LoginPanelBase
    {
        QUORAX_CLASS(LoginView, "", "LoginView", LoginPanelBase)

    public:
        using StringRef = Ref<System::String>;
        using Routine = Ref<System::Collections::IEnumerator>;

        LoginView();
        void Awake();
        void OnDestroy();
        void Start();
        void ClickHookA(Sender sender, Text argument) override;
        bool OnClick(Ref<System::Object> item, StringRef argument);
        bool OnToggle(Ref<System::Object> item, bool state);
        void OnConnectResult(bool ok);
        void OnRegistered();
        // A registration check's code (-4 to -7): its notice; other codes are left alone.
        void OnRegisterCheck(int32_t code);
        void ShowWaitMask();
        void OnBannerAddress(Ref<PackHead> header, StringRef text);
        static StringRef RandomText();

        Ref<MorvaEngine::UI::InputField> get_AccountInput();
        Ref<MorvaEngine::UI::InputField> get_PasswordInput();
        Ref<Array<Ref<MorvaEngine::UI::Toggle>>> get_ServerToggles();
        Ref<MorvaEngine::UI::Toggle> get_RememberToggle();
        Ref<MorvaEngine::GameObject> get_RegisterForm();
        Ref<Array<Ref<MorvaEngine::UI::InputField>>> get_RegisterInputs();
        Ref<MorvaEngine::GameObject> get_WxButton();
        Ref<Array<Ref<MorvaEngine::UI::Toggle>>> get_RegisterChoices();
        Ref<MorvaEngine::GameObject> get_WaitMask();

        int32_t serverIndex;  // the chosen server, 1-based

    private:
        void OnListsReady(bool hasRecords, bool ok) { (void)hasRecords, OnConnectResult(ok); }
        void SetWaitMask(bool shown);
        Routine MaskHideRoutine();
        static Routine BannerLoadRoutine(StringRef address);

        Ref<System::Action<>> registeredHandler;
        Ref<System::Action<bool, bool>> listsHandler;
        Ref<System::Action<>> noticeHandler;
        Ref<System::Action<int32_t>> checkHandler;
    };

    class LoginDropdown : public MorvaEngine::UI::Dropdown
    {
        QUORAX_CLASS(LoginDropdown, "", "LoginDropdown", MorvaEngine::UI::Dropdown)

    public:
        LoginDropdown() {}
    };
}
