/*
 * Holds the lobby's small shared state and connects other parts of the client to the lobby's
 * services. Countdown, view and pending room are plain state with resets that notify a callback at
 * most once per run. The rest is one static object whose constructor fills the hook slots of the
 * request API, session controller, panels and table base with lambdas. Nothing is looked up while
 * wiring; each lambda fetches the bridge, club service or view when it is called, so those need to
 * exist only by then.
 */
#include "Game/Lobby/LobbyServices.h"

#include "Game/Common/AppMain.h"
#include "Game/Common/ClientData.h"
#include "Game/Common/ClientStatics.h"
#include "Game/Session/GameBase.h"
#include "Game/Requests/AppEvents.h"
#include "Game/Lobby/Club/ClubListModel.h"
#include "Game/Lobby/Club/ClubRecords.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Lobby/SavedLogin.h"
#include "Game/Requests/MallScreen.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/UI/MatchPanel.h"
#include "Game/UI/RequestPanels.h"

#include "Platform/ClassLibrary/Action.h"

#include "Game/Common/GameUi.h"
#include "Game/Common/Services/SmallShared.h"
#include "Game/Requests/RequestApi.h"
#include "Game/UI/DailyState.h"
#include "Game/Session/Pack/PackHead.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    // The numbers are cleared on every call, but the stop action runs only if the countdown was
    // still marked as running. A second Reset in a row therefore notifies nobody.
    void LobbyCountdown::Reset()
    {
        first = 0;
        second = 0;
        third = kStopped;
        if (marker == kStopped)
            return;
        // Set before the action is invoked, so an action that calls Reset again returns at the
        // test above instead of recursing.
        marker = kStopped;
        if (stopAction.Get() != nullptr)
            stopAction->Invoke();
    }

    // Both objects exist from construction on; SetEntry and the resetCountdown hook use them
    // without a null test.
    LobbyView::LobbyView()
    {
        countdown = New<LobbyCountdown>();
        entries = New<EntryList>();
    }

    // Keeps one entry per key: SetEntry(7, 1) followed by SetEntry(7, 4) leaves a single entry of
    // value 4 in its old place. The search is linear.
    void LobbyView::SetEntry(int32_t key, int32_t value)
    {
        for (int32_t i = 0; i < entries->get_Count(); ++i)
        {
            if (entries->get_Item(i)->key == key)
            {
                entries->get_Item(i)->value = value;
                return;
            }
        }
        entries->Add(New<IntEntry>(key, value));
    }

    // Sets the hint both ways, visible when today's share is not recorded and hidden when it is.
    // The children are notified whether or not there is a hint.
    void LobbyView::Refresh()
    {
        if (MorvaEngine::Object::op_Implicit(shareHint))
            shareHint->SetActive(!ShareDayRecord::get_Instance()->IsToday(RequestApi::get_Instance()->GetNow()));
        GameUi::NotifyChildren(get_gameObject());
    }

    // Unlike Refresh, this can only switch the hint on; once today's share is recorded it changes
    // nothing, and hiding is left to Refresh.
    void LobbyView::UpdateShareHint()
    {
        Ref<LobbyView> view = s_Instance;
        if (!MorvaEngine::Object::op_Implicit(view) || !MorvaEngine::Object::op_Implicit(view->shareHint))
            return;
        if (!ShareDayRecord::get_Instance()->IsToday(RequestApi::get_Instance()->GetNow()))
            view->shareHint->SetActive(true);
    }

    Ref<PendingRoom> PendingRoom::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<PendingRoom>();
        return s_Instance;
    }

    // The fields return to "no room", with -1 as the index because 0 could be a real one. The
    // callback runs only if the timer was armed, and it finds the fields already cleared.
    void PendingRoom::Reset()
    {
        Index = -1;
        ValueA = 0;
        ValueB = 0;
        Text = nullptr;
        if (!TimerArmed)
            return;
        // Disarmed before the callback, so a Reset made from inside it stops at the test above.
        // The callback itself stays stored for the next arming.
        TimerArmed = false;
        if (TimerCallback.Get() != nullptr)
            TimerCallback->Invoke();
    }

}

namespace game
{
    namespace
    {
        constexpr int32_t kShareScene = 1;  // the scene every room share is sent with

        // The platform bridge's table event, when someone listens.
        void InvokeIfSet(const Ref<System::Action<>>& callback)
        {
            if (callback.Get() != nullptr)
                callback->Invoke();
        }

        // Lent to the application's start-up, the request API, the room screen, the client data
        // and the tables' base before they run.
        struct LobbyServicesHooks
        {
            // Runs during static initialisation, before any screen exists, so it may only store
            // lambdas. A hook that used a service here directly would create it too early.
            LobbyServicesHooks()
            {
                // Read on each call, so a later change of the flag is seen; storing the value here
                // would freeze it at its start-up state.
                AppMain::hooks.overlayShown = [] { return ClientStatics::alternateServer; };
                // Zero counts as home: 0 and 3 give true, -1 gives false.
                RequestApi::lobbyHooks.hallIsHome = [] { return ClientStatics::buildSetting >= 0; };
                // The result tells whether a refresh was requested, not whether a new position has
                // arrived; false means there was no live bridge to ask.
                RequestApi::lobbyHooks.refreshLocation = [] {
                    Ref<PlatformBridge> bridge = PlatformBridge::get_Instance();
                    if (!MorvaEngine::Object::op_Implicit(bridge))
                        return false;
                    bridge->RefreshLocation();
                    return true;
                };
                RequestApi::lobbyHooks.location = [] { return PlatformBridge::get_location(); };
                RequestApi::lobbyHooks.testMarkerPath = [] { return SavedLogin::get_MarkerPath(); };
                // The pending room goes first, and its reset may run the timer callback, which
                // therefore still sees the old club model.
                RequestApi::lobbyHooks.forgetLobbyState = [] {
                    PendingRoom::get_Instance()->Reset();
                    ClubService::get_Instance()->clubModel->Reset();
                };
                // No selected club gives 0, which the caller cannot tell from a selected club
                // whose ValueA is 0.
                SessionController::lobbyHooks.selectedClubCards = [] {
                    Ref<ClubEntry> club = ClubService::get_Instance()->clubModel->SelectedClub();
                    return club.Get() != nullptr ? club->ValueA : 0;
                };
                SessionController::lobbyHooks.location = [] { return PlatformBridge::get_location(); };
                SessionController::lobbyHooks.selectedClubId = [] { return ClubService::get_Instance()->get_SelectedClubId(); };
                // Room shares use the fixed scene and an empty last argument; the reward panel's
                // hook further down passes its own scene and tag instead.
                SessionController::lobbyHooks.share = [](int32_t kind, Ref<System::String> title, Ref<System::String> description, Ref<System::String> link) {
                    PlatformBridge::get_Instance()->WxShare(kind, title, description, link, kShareScene, System::String::Empty());
                };
                SessionController::lobbyHooks.shareLink = [] { return PlatformBridge::get_ShareLink(); };
                // RoomStateCallback is a single slot, so the latest screen replaces the one
                // before, while the two events are added to. Every bind needs a releasePlatform
                // with the same screen, or the bridge keeps handlers bound to a closed one.
                SessionController::lobbyHooks.bindPlatform = [](Ref<SessionController> screen) {
                    Ref<PlatformBridge> bridge = PlatformBridge::get_Instance();
                    bridge->RoomStateCallback = System::Action<>::Bind<&SessionController::OnRoomState>(screen);
                    bridge->add_FirstEvent(System::Action<>::Bind<&SessionController::OnBridgeEvent>(screen));
                    bridge->add_TableBound(System::Action<>::Bind<&SessionController::OnTableBound>(screen));
                };
                // Unlike binding, releasing accepts a missing bridge, since a screen may close
                // after the bridge has gone.
                SessionController::lobbyHooks.releasePlatform = [](Ref<SessionController> screen) {
                    Ref<PlatformBridge> bridge = PlatformBridge::get_Instance();
                    if (bridge.Get() == nullptr)
                        return;
                    // This step and the next do not look at the screen passed in: they clear the
                    // slot and the event whoever filled them.
                    bridge->RoomStateCallback = nullptr;
                    bridge->TableBound.Clear();
                    // Each on its own: one event that cannot take the removal leaves the other unwired.
                    try
                    {
                        // This delegate is a new object, not the one that was added. The removal
                        // relies on delegates with the same target and method comparing equal, so
                        // both Bind calls must name the same method.
                        bridge->remove_FirstEvent(System::Action<>::Bind<&SessionController::OnBridgeEvent>(screen));
                    }
                    catch (const QuoraxExceptionWrapper&)
                    {
                    }
                    try
                    {
                        bridge->remove_TableBound(System::Action<>::Bind<&SessionController::OnTableBound>(screen));
                    }
                    catch (const QuoraxExceptionWrapper&)
                    {
                    }
                };
                // Without a lobby view there is no countdown to stop, and the call does nothing.
                AppEvents::lobbyHooks.resetCountdown = [] {
                    if (Ref<LobbyView> lobby = LobbyView::get_Instance(); lobby.Get() != nullptr)
                        lobby->countdown->Reset();
                };
                AppEvents::lobbyHooks.joinRoom = [](Ref<System::String> roomId) { PlatformBridge::get_Instance()->JoinRoom(roomId, nullptr); };
                AppEvents::lobbyHooks.keepSignInJson = [](Ref<System::String> json) { PlatformBridge::get_Instance()->signInJson = json; };
                AppEvents::lobbyHooks.forgetClubs = [] { ClubService::get_Instance()->ResetForUser(); };
                // Combine returns a new delegate and leaves its inputs alone, so the result has to
                // be stored back. Earlier listeners are kept, and an empty field simply becomes
                // the new listener.
                MatchPanel::lobbyHooks.listenToTable = [](Ref<System::Action<>> bound, Ref<System::Action<>> released) {
                    Ref<PlatformBridge> bridge = PlatformBridge::get_Instance();
                    bridge->onTableBound = Cast<System::Action<>>(System::Delegate::Combine(bridge->onTableBound, bound));
                    bridge->onTableReleased = Cast<System::Action<>>(System::Delegate::Combine(bridge->onTableReleased, released));
                };
                // Takes the same pair that was given to listenToTable. Either may be null and is
                // then skipped. When the last listener goes, the field becomes null again, which
                // InvokeIfSet accepts.
                MatchPanel::lobbyHooks.stopListening = [](Ref<System::Action<>> bound, Ref<System::Action<>> released) {
                    Ref<PlatformBridge> bridge = PlatformBridge::get_Instance();
                    if (bound.Get() != nullptr)
                        bridge->onTableBound = Cast<System::Action<>>(System::Delegate::Remove(bridge->onTableBound, bound));
                    if (released.Get() != nullptr)
                        bridge->onTableReleased = Cast<System::Action<>>(System::Delegate::Remove(bridge->onTableReleased, released));
                };
                // The link is fetched at the moment of sharing, so it is the bridge's current one.
                ShareRewardPanel::lobbyHooks.shareLink = [](int32_t kind, Ref<System::String> title, Ref<System::String> description, int32_t scene,
                                                            Ref<System::String> tag) {
                    PlatformBridge::get_Instance()->WxShare(kind, title, description, PlatformBridge::get_ShareLink(), scene, tag);
                };
                ShareRewardPanel::lobbyHooks.updateShareHint = [] { LobbyView::UpdateShareHint(); };
                // This hook and the next read and write one number kept on the bridge,
                // joinCooldown, so the mall screen needs no copy of it.
                MallScreen::lobbyHooks.resendCountdown = [] { return PlatformBridge::get_Instance()->joinCooldown; };
                MallScreen::lobbyHooks.restartResendCountdown = [](int32_t value) { PlatformBridge::get_Instance()->joinCooldown = value; };
                MallScreen::lobbyHooks.openScenePage = [](Ref<MorvaEngine::GameObject> target, int32_t argument) {
                    HallController::OpenScenePage(target, argument);
                };
                SocketClient::restartSignIn = [](Ref<System::String> serverId) { PlatformBridge::get_Instance()->ConnectAndLogin(serverId); };
                ClientData::autoSignIn = [](int32_t code) { SavedLogin::get_Instance()->TryAutoSignIn(code); };
                // The first two raise the fields that listenToTable adds to. The bridge itself
                // must exist whenever a table raises one of the three; only the listener may be
                // missing.
                GameBase::tableEventHooks.bound = [] { InvokeIfSet(PlatformBridge::get_Instance()->onTableBound); };
                GameBase::tableEventHooks.released = [] { InvokeIfSet(PlatformBridge::get_Instance()->onTableReleased); };
                GameBase::tableEventHooks.closing = [] { InvokeIfSet(PlatformBridge::get_Instance()->onTableClosing); };
            }
        } s_LobbyServicesHooks;
    }
}

QUORAX_REGISTER(game::LobbyCountdown, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(first);
    QUORAX_FIELD(second);
    QUORAX_FIELD(third);
    QUORAX_FIELD(marker);
    QUORAX_FIELD(stopAction);
    QUORAX_METHOD(Reset);
}

QUORAX_REGISTER(game::LobbyView, game::kGameImage)
{
    QUORAX_FIELD(countdown);
    QUORAX_FIELD(entries);
    QUORAX_FIELD(shareHint);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(set_Instance);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(UpdateShareHint);
    QUORAX_METHOD(SetEntry);
}

QUORAX_REGISTER(game::PendingRoom, game::kGameImage)
{
    QUORAX_FIELD(Index);
    QUORAX_FIELD(ValueA);
    QUORAX_FIELD(ValueB);
    QUORAX_FIELD(Text);
    QUORAX_FIELD(TimerArmed);
    QUORAX_FIELD(TimerCallback);
    // Only a getter goes with this instance, as it is made on first use; LobbyView also registers
    // a setter, because its getter's result may be null until a view is set.
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(Reset);
}
