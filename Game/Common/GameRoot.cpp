/*
 * Runs the application's root object. Awake publishes the first instance, fills the panel registry
 * and starts the repeating tick. Work for the main thread is queued under a lock by
 * RunOnMainThread, then moved and run by Update. LoadScene fills the screen loader, closes the old
 * top screen where needed and opens the new one. The connection state is one atomic integer, which
 * ReportConnectionState turns into a log line and, for a lost or ended connection, a delayed
 * message box.
 */
#include "Game/Common/GameRoot.h"

#include "Game/Common/GameText.h"
#include "Game/Common/LobbyTexts.h"

#include "Game/Common/AppMain.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/StartupForm.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/DataTables.h"
#include "Game/Common/PanelBase.h"
#include "Game/Common/ScreenLoader.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/UI/Canvas.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/Threading/Interlocked.h"

namespace game
{
    using System::String;
    using System::Threading::Interlocked;

    namespace
    {
        // An unknown code is shown as its number, so the log still tells which one it was.
        Ref<String> StateName(int32_t code)
        {
            switch (code)
            {
            case GameRoot::kStateNone: return QUORAX_STR("none");
            case GameRoot::kStateDelayed: return QUORAX_STR("delayed action");
            case GameRoot::kStateLost: return QUORAX_STR("connection lost");
            case GameRoot::kStateEnded: return QUORAX_STR("connection ended");
            default: return System::ToString(code);
            }
        }
    }

    GameRoot::GameRoot() : registryMode(1), actionsPending(false), connectionState(kStateNone), connectionLost(false)
    {
        firstScreenName = Text(kFirstScreenName);
        actionLock = New<System::Object>();
        // incomingActions is shared between threads and is touched under actionLock;
        // runningActions belongs to Update and needs no lock.
        incomingActions = New<ActionList>();
        runningActions = New<ActionList>();
    }

    // The volatile read pairs with the volatile write in Awake: a thread that sees the instance
    // also sees what was written before it was published.
    Ref<GameRoot> GameRoot::get_Instance() { return System::Threading::Volatile::Read(s_Instance); }

    void GameRoot::SetInstanceForTests(Ref<GameRoot> root) { System::Threading::Volatile::Write(s_Instance, root); }

    void GameRoot::Awake()
    {
        MorvaEngine::Debug::Log(QUORAX_STR("GameRoot: awake"));
        Ref<GameRoot> self(this);
        // Set before the instance check, so a further root also becomes the coroutine runner and
        // resolves its own loader, but then returns without a tick or a change to the registry.
        BaseFun::coroutineRunner = self;
        screenLoader = As<ScreenLoader>(screenLoaderRef);
        if (System::Threading::Volatile::Read(s_Instance).Get() != nullptr)
            return;
        System::Threading::Volatile::Write(s_Instance, self);
        PanelRegistry::UiRoot = uiRoot;
        // The component is looked up only on a live UI root; otherwise the layer is null.
        PanelRegistry::rootLayer = MorvaEngine::Object::op_Implicit(uiRoot) ? uiRoot->GetComponent<MorvaEngine::Canvas>() : nullptr;
        PanelRegistry::RootMode = registryMode;
        // The tick and the action queue live on this object, so it has to survive scene changes.
        DontDestroyOnLoad(get_gameObject());
        // The method is found by this string, so renaming RaiseTick means changing the text here
        // as well.
        InvokeRepeating(QUORAX_STR("RaiseTick"), kTickDelay, kTickPeriod);
        // A voice manager made before the root gets its loop now.
        if (startVoiceLoop == nullptr)
            return LevelLog::Error(QUORAX_STR("Nothing registered starts the voice playback loop."));
        startVoiceLoop();
    }

    // Only queues the action, which runs in a later Update. Null throws here, where the caller can
    // still be seen, instead of failing when the queue is run.
    void GameRoot::RunOnMainThread(Ref<System::Action<>> action)
    {
        if (action.Get() == nullptr)
            ThrowArgumentNull("action");
        Lock lock(actionLock);
        incomingActions->Add(action);
        // Set under the same lock in which Update clears it, so the flag cannot end up false while
        // an action is still queued.
        __atomic_store_n(&actionsPending, true, __ATOMIC_SEQ_CST);
    }

    void GameRoot::Update()
    {
        // The idle frame takes no lock. The count matters after an action has thrown: those behind
        // it are still in runningActions although the flag is already false.
        if (!__atomic_load_n(&actionsPending, __ATOMIC_SEQ_CST) && runningActions->get_Count() == 0)
            return;
        {
            // The lock covers the move alone. Actions run after it is released, so a slow one does
            // not block threads that queue more, and an action queued by a running one waits for
            // the next Update.
            Lock lock(actionLock);
            for (int32_t i = 0; i < incomingActions->get_Count(); ++i)
                runningActions->Add(incomingActions->get_Item(i));
            incomingActions->Clear();
            __atomic_store_n(&actionsPending, false, __ATOMIC_SEQ_CST);
        }
        while (runningActions->get_Count() > 0)
        {
            Ref<System::Action<>> action = runningActions->get_Item(0);
            // Removed before it runs, so an action that throws is not run again and the rest stay
            // in order for the next Update.
            runningActions->RemoveAt(0);
            action->Invoke();
        }
    }

    // Only kSwitchMode can close the top screen or change topScreen; other modes just open the
    // scene. With "lobby" on top, switching to "loading" with the follow-up "lobby" leaves both
    // the screen and topScreen alone. With the follow-up "game" it closes "lobby" and makes
    // "loading" the top screen.
    void GameRoot::LoadScene(StringRef sceneName, int32_t mode, StringRef followUpName)
    {
        Ref<ScreenLoader> loader = screenLoader;
        if (loader.Get() == nullptr)
        {
            LevelLog::Error(QUORAX_STR("GameRoot.LoadScene: no screen loader"));
            return;
        }
        // The one loader is reused, so these fields replace those of the previous request and must
        // be set before OpenScreen.
        loader->screenName = sceneName;
        loader->mode = mode;
        // An empty follow-up becomes the scene itself, which also rules out the case tested below.
        loader->followUpName = String::IsNullOrEmpty(followUpName) ? sceneName : followUpName;
        // A loading scene whose follow-up is the top screen already comes over it: the
        // screen it waits for stays, and stays the top screen.
        const bool overFollowUp = mode == kSwitchMode && !String::op_Equality(loader->followUpName, sceneName) &&
                                  String::op_Equality(loader->followUpName, topScreen);
        if (mode == kSwitchMode && !overFollowUp)
        {
            // Nothing is closed when the registry has no record of the top screen or when the same
            // screen is opened again.
            if (Ref<PanelRecord> open = PanelRegistry::Find(topScreen); open.Get() != nullptr && !String::op_Equality(topScreen, sceneName))
            {
                MorvaEngine::Debug::Log(String::Concat(QUORAX_STR("GameRoot.LoadScene: closing "), topScreen));
                PanelRegistry::Close(open, -1);
            }
            // Written before OpenScreen, so code that reads it during the opening finds the new
            // name.
            topScreen = sceneName;
        }
        MorvaEngine::Debug::Log(String::Concat(QUORAX_STR("GameRoot.LoadScene: opening "), sceneName));
        PanelRegistry::OpenScreen(loader);
        MorvaEngine::Debug::Log(String::Concat(QUORAX_STR("GameRoot.LoadScene: handed over "), sceneName));
    }

    void GameRoot::LoadStartupTables()
    {
        const Ref<String> folder = Text(kTableFolder);
        for (int32_t table : kStartupTables)
            DataTables::Load(folder, table, true);
        // Built after the loop, because both values of the version line are looked up in the data
        // tables.
        Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(4);
        parts->at(0) = QUORAX_STR("Version ");
        parts->at(1) = DataTables::GetTextByName(181, 2, Text(kFirstScreenName));
        parts->at(2) = QUORAX_STR(" build ");
        parts->at(3) = System::ToString(DataTables::GetIntByName(185, 2, Text(kVersionRowKey)));
        LevelLog::Info(String::Concat(parts));
    }

    void GameRoot::RaiseTick() { Tick.Invoke(); }

    // The store replaces whatever state was there, and EndDelayedAction later writes none. The
    // invoke finds that method by its string name.
    void GameRoot::BeginDelayedAction()
    {
        __atomic_store_n(&connectionState, kStateDelayed, __ATOMIC_SEQ_CST);
        Invoke(QUORAX_STR("EndDelayedAction"), kDelayedActionSeconds);
    }

    void GameRoot::EndDelayedAction() { __atomic_store_n(&connectionState, kStateNone, __ATOMIC_SEQ_CST); }

    void GameRoot::MarkConnectionLost() { __atomic_store_n(&connectionState, kStateLost, __ATOMIC_SEQ_CST); }

    // Changes the state only from none to ended. If the connection is already marked lost it stays
    // lost, and a delayed action in progress keeps its own state.
    void GameRoot::MarkConnectionEnded() { Interlocked::CompareExchange(connectionState, kStateEnded, kStateNone); }

    int32_t GameRoot::get_ConnectionState() { return __atomic_load_n(&connectionState, __ATOMIC_SEQ_CST); }

    void GameRoot::ReportConnectionState()
    {
        // Read once, so the log line and the decisions below use the same code even if another
        // thread changes the state meanwhile.
        const int32_t code = get_ConnectionState();
        MorvaEngine::Debug::LogError(String::Concat(QUORAX_STR("GameRoot: disconnected, state "), StateName(code)));
        // The none and delayed states get the log line but no message box.
        if (code != kStateLost && code != kStateEnded)
            return;
        // Kept in a field because the box opens later, when the state may have changed.
        connectionLost = code == kStateLost;
        Ref<AppMain> app = AppMain::get_Instance();
        if (app.Get() == nullptr)
            return;
        // The callback holds a reference to the root while it waits, not a bare pointer.
        Ref<GameRoot> self(this);
        app->DelayCall(System::Action<>::Create([self] { self->ShowConnectionMessage(); }), kConnectionMessageDelay);
    }

    void GameRoot::ShowConnectionMessage()
    {
        // The player's texts, in the screens' one language.
        GameUi::ShowMessageBox(QUORAX_STR("connection"), StringRef(QuoraxStringNew(lobby_texts::kBoxTitle)),
                               connectionLost ? StringRef(QuoraxStringNew(lobby_texts::kConnectionLostText)) : StringRef(QuoraxStringNew(lobby_texts::kConnectionEndedText)), -1, 1,
                               Array<Ref<System::Object>>::New(0));
    }

    // Holds one message: a second call before the sending replaces the first.
    void GameRoot::SetDelayedMessage(StringRef objectName, StringRef argument)
    {
        messageTarget = objectName;
        messageArgument = argument;
    }

    void GameRoot::SendDelayedMessageLater() { Invoke(QUORAX_STR("SendDelayedMessage"), kDelayedMessageSeconds); }

    // The target is looked up by name only now, so it may be created after SetDelayedMessage. A
    // missing object or receiver ends the call without a log line.
    void GameRoot::SendDelayedMessage()
    {
        Ref<MorvaEngine::GameObject> target = MorvaEngine::GameObject::Find(messageTarget);
        if (!MorvaEngine::Object::op_Implicit(target))
            return;
        Ref<MessageReceiver> receiver = target->GetComponent<MessageReceiver>();
        if (MorvaEngine::Object::op_Implicit(receiver))
            receiver->OnMessage(messageArgument);
    }

    void GameRoot::StartApplyLaunchSettings() { StartCoroutine(ApplyLaunchSettingsRoutine()); }

    Ref<System::Collections::IEnumerator> GameRoot::ApplyLaunchSettingsRoutine()
    {
        StartupForm::get_Instance()->ApplyLaunchSettings();
        // Makes the function an iterator that StartCoroutine can run; the body has no yield, so it
        // finishes in a single step.
        co_return;
    }
}

// RaiseTick, EndDelayedAction and SendDelayedMessage are started by string above, so their names
// there and in this list must agree.
QUORAX_REGISTER(game::GameRoot, game::kGameImage)
{
    QUORAX_FIELD(screenLoader);
    QUORAX_FIELD(topScreen);
    QUORAX_FIELD(Tick);
    QUORAX_FIELD(screenLoaderRef);
    QUORAX_FIELD(uiRoot);
    QUORAX_FIELD(startupCover);
    QUORAX_FIELD(mainPrefab);
    QUORAX_FIELD(busyIndicator);
    QUORAX_FIELD(startupPanel);
    QUORAX_FIELD(firstScreenName);
    QUORAX_FIELD(registryMode);
    QUORAX_FIELD(uiCamera);
    QUORAX_FIELD(actionLock, QUORAX_PRIVATE);
    QUORAX_FIELD(incomingActions, QUORAX_PRIVATE);
    QUORAX_FIELD(runningActions, QUORAX_PRIVATE);
    QUORAX_FIELD(actionsPending, QUORAX_PRIVATE);
    QUORAX_FIELD(messageTarget, QUORAX_PRIVATE);
    QUORAX_FIELD(messageArgument, QUORAX_PRIVATE);
    QUORAX_FIELD(connectionState, QUORAX_PRIVATE);
    QUORAX_FIELD(connectionLost, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
    QUORAX_METHOD(RunOnMainThread);
    QUORAX_METHOD(LoadScene);
    QUORAX_METHOD(LoadStartupTables);
    QUORAX_METHOD(add_Tick);
    QUORAX_METHOD(remove_Tick);
    QUORAX_METHOD(RaiseTick);
    QUORAX_METHOD(BeginDelayedAction);
    QUORAX_METHOD(EndDelayedAction);
    QUORAX_METHOD(MarkConnectionLost);
    QUORAX_METHOD(MarkConnectionEnded);
    QUORAX_METHOD(get_ConnectionState);
    QUORAX_METHOD(ReportConnectionState);
    QUORAX_METHOD(ShowConnectionMessage);
    QUORAX_METHOD(SetDelayedMessage);
    QUORAX_METHOD(SendDelayedMessageLater);
    QUORAX_METHOD(SendDelayedMessage);
    QUORAX_METHOD(StartApplyLaunchSettings);
    QUORAX_METHOD(ApplyLaunchSettingsRoutine, QUORAX_PRIVATE);
}
