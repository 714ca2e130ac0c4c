/*
 * Runs the program's own reactions to clicks, typed texts and message box answers, each after the
 * optional handler installed for that event. A box answer is looked up by the box's id: KeyIndex
 * turns the id into a number, and the switch in OnDialogResult picks the action for it. Longer
 * actions sit in the ui_hooks helpers, which work through shared services for requests, scenes,
 * the platform and assets. The key table is built at the first lookup and shared by all instances.
 */
#include "Game/Lobby/UiHooks.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameText.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/Services/AppTexts.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/WaitingDisplay.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Requests/SupportFiles.h"
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/ChannelConfig.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/UI/ResourceService.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    // Named: the batched build puts other files' helpers beside these.
    namespace ui_hooks
    {
        namespace app = app_texts;
        using System::String;
        using StringRef = Ref<String>;

        // Value and mode of the box that JoinOrSay shows when no room has the wanted id.
        constexpr int32_t kNoRoomBoxValue = -1;
        constexpr int32_t kNoRoomBoxMode = 2;

        void Log(StringRef text) { MorvaEngine::Debug::Log(text); }

        // Null stands for three cases: no argument array, an empty one, or a first argument that
        // is not a text. Callers therefore test only the result and need not look at the array.
        StringRef FirstText(const Ref<MessageBoxArgs>& box)
        {
            if (box->arguments.Get() == nullptr || box->arguments->get_Length() == 0)
                return StringRef();
            return As<String>(box->arguments->at(0));
        }

        // Without arguments the index error ends the hook after the first line.
        void LogBox(const char* line, const Ref<MessageBoxArgs>& box)
        {
            Log(Text(line));
            // Five pairs of label and value: labels at even indexes, values at odd ones. The size
            // and the indexes have to change together when a line is added.
            Ref<Array<StringRef>> parts = Array<StringRef>::New(10);
            parts->at(0) = Text(app::kBoxMode);
            parts->at(1) = System::ToString(box->mode);
            parts->at(2) = Text(app::kBoxTitle);
            parts->at(3) = box->title;
            parts->at(4) = Text(app::kBoxKey);
            parts->at(5) = box->boxId;
            parts->at(6) = Text(app::kBoxArgument);
            Ref<System::Object> first = box->arguments->at(0);
            // A null first argument is allowed and leaves its part null; only a missing one raises
            // the error.
            parts->at(7) = first.Get() != nullptr ? first->ToString() : StringRef();
            parts->at(8) = Text(app::kBoxText);
            parts->at(9) = box->text;
            Log(String::Concat(parts));
        }

        // Ends the process through the platform bridge, unlike the quit key, which calls
        // Application::Quit.
        void Terminate() { PlatformBridge::get_Instance()->ExitProcess(); }

        void ToLobbyAndTerminate()
        {
            // The scene change is requested first, because nothing after the exit call can be
            // relied on to run.
            RequestApi::get_Instance()->ChangeScene(UiHooks::kLobbyScene, -1);
            Terminate();
        }

        void OpenWebAddress(const StringRef& address)
        {
            // For addresses that come in with a box. The fixed addresses of the text table go to
            // OpenURL directly and do not pass through here.
            if (!UiHooks::IsWebAddress(address))
            {
                Log(String::Concat(Text(app::kRefusedAddress), address));
                return;
            }
            MorvaEngine::Application::OpenURL(address);
        }

        void JoinOrSay(const Ref<MessageBoxArgs>& box)
        {
            // The argument must be a boxed int32. An empty array raises the index error, while a
            // missing array hands Unbox a null reference.
            const int32_t n = Unbox<int32_t>(box->arguments.Get() != nullptr ? box->arguments->at(0) : Ref<System::Object>());
            Ref<RequestApi> api = RequestApi::get_Instance();
            // This number is not looked up as a room: 4 leads straight to scene 6. Any other
            // number, say 12, must be the id of a known room.
            if (n == UiHooks::kOtherTopSceneRoom)
            {
                api->ChangeScene(UiHooks::kOtherTopScene, -1);
                return;
            }
            Ref<RoomEntry> room = api->FindRoomById(n);
            if (room.Get() == nullptr)
            {
                // Shown under the plain key, for which OnDialogResult does nothing, so answering
                // this box has no further effect.
                GameUtil::ShowMessageBox(Text(app::kBoxKeys[app::kKeyPlain]), Text(app::kNoRoomTitle), Text(app::kNoRoomText), kNoRoomBoxMode,
                                         kNoRoomBoxValue, Array<Ref<System::Object>>::New(0));
                return;
            }
            // The bridge takes the id as decimal text, so room 12 is joined as "12".
            PlatformBridge::get_Instance()->JoinRoom(System::ToString(room->Id), nullptr);
        }

        void NextServer(const StringRef& roomText)
        {
            LevelLog::Info(Text(app::kNextServerLine));
            // The new address is stored before the package is opened, so code reached from
            // OpenPackage already finds it in BundleManager. roomText is null when the box carried
            // no text as its first argument.
            BundleManager::serverAddress = AddressRotation::get_Instance()->NextAddress(roomText);
            ResourceService::OpenPackage(roomText);
        }

        void DisableBusyWhileWaiting()
        {
            Ref<MorvaEngine::GameObject> panel = WaitingDisplay::displayObject;
            // The order matters: the object test keeps get_activeInHierarchy from being called on
            // a missing panel.
            if (!MorvaEngine::Object::op_Implicit(panel) || !panel->get_activeInHierarchy())
                return;
            Ref<GameRoot> root = GameRoot::get_Instance();
            // Only the indicator component is switched off; its game object stays as it is.
            if (MorvaEngine::Object::op_Implicit(root->busyIndicator))
                root->busyIndicator->set_enabled(false);
        }

        void SendDailyCheck()
        {
            // Runs before the request is filled in, since Text3 below reads lastDailyDate and a
            // date stored by the check has to be the one sent.
            SupportFiles::RunDailyCheck(UiHooks::kDailyCheckCode);
            Ref<RequestApi> api = RequestApi::get_Instance();
            Ref<Req60040> body = New<Req60040>();
            body->Int1 = 1;
            body->Int2 = api->get_MyPlayer()->PlayerId;
            // Text A and B are the values OnText last stored from the tagged input items, unless
            // something else has set them since.
            body->Text1 = api->get_TextA();
            body->Text2 = api->get_TextB();
            body->Text3 = SupportFiles::lastDailyDate;
            HttpApi::get_Instance()->Send(New<MsgHead>(UiHooks::kDailyCheckRequest), body, nullptr, true);
        }

        void SubmitHallForm()
        {
            Ref<HallScreen> hall = HallScreen::Instance;
            // Without a live hall screen the answer is dropped silently.
            if (MorvaEngine::Object::op_Implicit(hall))
                hall->SendFormRequest(UiHooks::kFormSubmitCode);
        }
    }

    void UiHooks::OnClick(Ref<UiItem> item, ObjectRef argument)
    {
        using namespace ui_hooks;
        // The item must not be null even when no handler is installed, because its name is read
        // below in either case.
        if (clickHandler.Get() != nullptr)
            clickHandler->Invoke(item, argument);
        if (String::op_Equality(item->get_name(), Text(app::kServiceItem)))
            MorvaEngine::Application::OpenURL(Text(app::kServiceAddress));
    }

    void UiHooks::OnText(Ref<UiItem> item, StringRef text)
    {
        using namespace ui_hooks;
        if (textHandler.Get() != nullptr)
            textHandler->Invoke(item, text);
        Ref<Array<StringRef>> tags = item->parameters;
        // Items without parameters are ordinary inputs: only the handler hears of them. Of the
        // parameters only the first is compared, and a tag other than A or B stores nothing.
        if (tags.Get() == nullptr || tags->get_Length() == 0)
            return;
        Ref<RequestApi> api = RequestApi::get_Instance();
        if (String::op_Equality(tags->at(0), Text(app::kTextTagA)))
            api->set_TextA(text);
        else if (String::op_Equality(tags->at(0), Text(app::kTextTagB)))
            api->set_TextB(text);
    }

    void UiHooks::OnEvent(ObjectRef element, ObjectRef argument)
    {
        // The cast happens only when a handler is installed, so an element of the wrong type goes
        // unnoticed without one.
        if (eventHandler.Get() != nullptr)
            eventHandler->Invoke(Cast<UiItem>(element), argument);
    }

    void UiHooks::OnValue(ObjectRef element, float value)
    {
        // Same rule as in OnEvent: no handler, no cast.
        if (valueHandler.Get() != nullptr)
            valueHandler->Invoke(Cast<UiItem>(element), value);
    }

    int32_t UiHooks::KeyIndex(StringRef key)
    {
        using namespace ui_hooks;
        // A null key never reaches the dictionary, which does not accept one for a lookup.
        if (key.Get() == nullptr)
            return -1;
        if (s_Keys.Get() == nullptr)
        {
            // Filled under a local name and stored in s_Keys only when complete. If Add throws,
            // for instance on a duplicate key, the next call starts afresh and does not find half
            // a table.
            Ref<KeyTable> keys = New<KeyTable>();
            // The position in kBoxKeys becomes the number, and OnDialogResult compares it with the
            // app::kKey constants. Reordering the table without them would attach actions to the
            // wrong boxes.
            for (int32_t i = 0; i < app::kBoxKeyCount; ++i)
                keys->Add(Text(app::kBoxKeys[i]), i);
            s_Keys = keys;
        }
        int32_t index = -1;
        return s_Keys->TryGetValue(key, index) ? index : -1;
    }

    bool UiHooks::IsWebAddress(StringRef text)
    {
        using namespace ui_hooks;
        if (text.Get() == nullptr)
            return false;
        for (const char* scheme : app::kWebSchemes)
            if (text->StartsWith(Text(scheme), System::StringComparison::OrdinalIgnoreCase))
                return true;
        return false;
    }

    void UiHooks::OnDialogResult(Ref<MessageBoxArgs> box, int32_t button)
    {
        using namespace ui_hooks;
        if (dialogHandler.Get() != nullptr)
            dialogHandler->Invoke(box, button);
        // Any button other than 0 takes the else branches below, so a third button acts like the
        // second one unless kSecondButton is tested by name.
        const bool first = button == kFirstButton;
        Ref<RequestApi> api = RequestApi::get_Instance();
        switch (KeyIndex(box->boxId))
        {
        case app::kKeyInfo: LogBox(app::kInfoBoxLine, box); break;
        case app::kKeyDebug: LogBox(app::kDebugBoxLine, box); break;
        // Every answer but the first button closes the socket, so this box cannot be dismissed
        // without an effect.
        case app::kKeyReconnect:
            if (first)
                api->SendService3();
            else
                SocketClient::get_Instance()->Close(false);
            break;
        // The one key that tests for the second button: a third one does nothing. The null test
        // comes first so that a box without a text is not logged as a refused address.
        case app::kKeyUpdate:
            if (first)
                AssetLoader::InstantiateChild(Text(app::kUpdatePrefab), GameRoot::get_Instance()->uiRoot->get_transform(), nullptr);
            else if (button == kSecondButton && FirstText(box).Get() != nullptr)
                OpenWebAddress(FirstText(box));
            break;
        case app::kKeyRoomJoin:
            if (first)
                JoinOrSay(box);
            break;
        // The button is not looked at: any answer leads to the lobby.
        case app::kKeyToLobby:
            LevelLog::Info(Text(app::kToLobbyLine));
            api->ChangeScene(kLobbyScene, -1);
            break;
        case app::kKeyPageA:
            if (first)
                MorvaEngine::Application::OpenURL(Text(app::kPageAddressA));
            break;
        case app::kKeyLobbyQuit:
            if (first)
                ToLobbyAndTerminate();
            break;
        case app::kKeyTerminate: Terminate(); break;
        // The braces give roomText a scope of its own, as later case labels may not jump over its
        // initialisation. A button other than the first ends the program only if the text contains
        // the fragment; with a null text nothing happens.
        case app::kKeyNextServer:
        {
            StringRef roomText = FirstText(box);
            if (first)
                NextServer(roomText);
            else if (roomText.Get() != nullptr && roomText->Contains(Text(app::kNextServerFragment)))
                Terminate();
            break;
        }
        // Differs from kKeyLobbyQuit in the other buttons, which here switch off the busy
        // indicator.
        case app::kKeyLobbyQuitB:
            if (first)
                ToLobbyAndTerminate();
            else
                DisableBusyWhileWaiting();
            break;
        // Both answers are sent: true for the first button, false for any other.
        case app::kKeyTableReply: SessionController::SendRoomFlag5015(first); break;
        case app::kKeyLeave:
            if (first)
                api->SendLeave();
            break;
        case app::kKeyPlain: break;
        // The two keys share the refusal: any button but the first sends message 60043 without a
        // body. The second KeyIndex call tells them apart, since the first button opens the page
        // for page B only and does nothing for the service key.
        case app::kKeyPageB:
        case app::kKeyService:
            if (first && KeyIndex(box->boxId) == app::kKeyPageB)
                MorvaEngine::Application::OpenURL(Text(app::kPageAddressB));
            else if (!first)
                HttpApi::get_Instance()->Send(New<MsgHead>(kNoResultReply), nullptr, nullptr, false);
            break;
        case app::kKeyQuit:
            if (first)
                MorvaEngine::Application::Quit();
            break;
        case app::kKeyFormSubmit:
            if (first)
                SubmitHallForm();
            break;
        case app::kKeyDailyCheck:
            if (first)
                SendDailyCheck();
            break;
        // Reached with -1 from KeyIndex, for a null or unknown box id.
        default: break;
        }
    }

    Ref<MorvaEngine::GameObject> UiHooks::GameObjectOf(Ref<MorvaEngine::Component> component) { return component->get_gameObject(); }
}

QUORAX_REGISTER(game::UiHooks, game::kGameImage)
{
    QUORAX_FIELD(clickHandler);
    QUORAX_FIELD(textHandler);
    QUORAX_FIELD(eventHandler);
    QUORAX_FIELD(valueHandler);
    QUORAX_FIELD(dialogHandler);
    // Filled by KeyIndex on demand, unlike the handlers above, which are set from outside.
    QUORAX_FIELD(s_Keys, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnText);
    QUORAX_METHOD(OnEvent);
    QUORAX_METHOD(OnValue);
    QUORAX_METHOD(OnDialogResult);
    QUORAX_METHOD(GameObjectOf);
    QUORAX_METHOD(KeyIndex);
    QUORAX_METHOD(IsWebAddress);
}
