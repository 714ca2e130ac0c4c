#pragma once
// [SECTION] HallScreen: the lobby hall's logic, attached by HallController and reaching the
// hall's UI through get_Controller (HallScreenBase). Sections and their files:
//   - Structure (HallScreen.cpp): the fields and statics, the ten sub-panels made on first
//     use from their prefabs under panelRoot (LoadPanel: the index is the count of panels
//     before the append; a failed load appends null and stays null; a made one has the hall
//     as its screen, so the hall hears its items, and brings panelRoot to the front of its
//     siblings, over the pages; the games panel's list is filled by the hall's display, as
//     the main game list is from Start until the hall goes), the accessors of the
//     controller's references, the join form's text and number.
//   - Badges and files (HallBadges.cpp): the shared settings file under settingsFilePath
//     (badge keys "0" to "6", the day stamp, the master badge, notice read-marks, four forced
//     keys), the guide file and the saved-record file. The daily reset compares the stored
//     date-and-time text with the current one, so it empties the file on each entry.
//   - Start-up and modes (HallStartup.cpp): Awake's subscriptions (each released again in
//     OnDestroy), Start, OnEnterHall (run by the screen's open hook, after the opener set the
//     pending call), SelectMode, the game list, the banner, the coroutines of LobbyRoutines
//     and the stored sign-in's account form post.
//   - Item display (HallDisplay.cpp): the order sub-panels, BindMyInfo, menu, chooser, mode
//     binder, then the hall's 15 rules by the item's first name part.
//   - Connection and joining (HallJoining.cpp): ConnectServer, EnterLevelRow, JoinLevel and
//     the form's results.
//   - Clicks and requests (HallClicks.cpp): OnClick (the menu, the item panel, the
//     sub-panels, the base, the badge group, the 45 actions by binding name, the guide step),
//     the user query (50011, 60050), the form request (60041), the game entry's use count.
//   - Commands and daily information (HallCommands.cpp): RunCommand by the text's first part
//     before '_', the daily-info request 60025 with its retries (the delays' count plus one
//     tries at most, run by AppMain), LoadSceneWithArgument.
//   - Daily records (HallDailyRecords.cpp): the 60050 answer's day texts by date key (the
//     first entry list of a key stays), shown from the request API, asked again unless they
//     reach yesterday, kept in the saved-record file.
//   - Pages (HallPages.cpp): the main and the hall page, level rows in threes or blank rows,
//     the slide menu's tween.
//   - Count-down, teardown and small handlers (HallHandlers.cpp): the once-a-second
//     count-down, OnDestroy (every handler Awake, Start and the entry added is removed; the
//     share event is emptied), the guide hints, the switches, toggles and the city check.
// Which handler serves which subscription: the city event OnCityChanged, the share event
// LogError, the scene change OnModeTab (the hall's scene serves kinds 1 to 3), the request
// API's slot OnGameListDirty and its event RefreshGameLists, the deferred call SlideMenu,
// the guide's timers ShowStartHint and HideHints, the session's close ResetPages, the game
// info panel's callback RefreshAll, 50011's answer OnSwitchChanged, 50010's ShowHallMessage 2.
// Clock: the idle watch reads real time since start-up, the count-down game time, dates the
// injected clock (DateTime.Now). Main thread only.

#include "Game/Lobby/HallScreenBase.h"
#include "Managed/Api/Math/Vector.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
    }
    namespace Collections::Generic
    {
        template<class T> class List;
        template<class K, class V> class Dictionary;
    }
}

namespace MorvaEngine
{
    class CanvasGroup;
}

namespace MorvaEngine::UI
{
    class Image;
    class InputField;
    class Text;
    class Toggle;
}

namespace game
{
    class ConfigTable;
    class GameImage;
    class GuideHooks;
    class HallHints;
    class DailyRecordsView;
    class ItemDisplaySource;
    class ItemPanel;
    class JoinForm;
    class LobbyMainScreen;
    class ListView;
    class MailBoxPanel;
    class NoticeListPanel;
    class PackHead;
    class RecordPanel;
    class RoomEntry;
    class SettingsMenu;
    class StatusPanel;
    class ToggleItem;
    class UiItem;

    namespace tiers
    {
        class RoomTier;
    }

    class HallScreen : public HallScreenBase
    {
        QUORAX_CLASS(HallScreen, "", "HallScreen", HallScreenBase)
        QUORAX_CCTOR(HallScreen)

    public:
        using StringRef = Ref<System::String>;
        using GameObjectRef = Ref<MorvaEngine::GameObject>;
        using Routine = Ref<System::Collections::IEnumerator>;
        using TextList = System::Collections::Generic::List<StringRef>;
        using PanelList = System::Collections::Generic::List<Ref<PanelBase>>;
        using NameTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;
        using RecordTable = System::Collections::Generic::Dictionary<StringRef, Ref<System::Object>>;
        static constexpr int32_t kPanelCount = 10;
        static constexpr int32_t kNotCreated = -1;
        static constexpr int32_t kFromRequestApi = -1;  // SelectMode: the mode by the hall kind

        HallScreen();

        // [SECTION] Structure
        Ref<PanelBase> get_Panel0() { return PanelAt(0); }
        Ref<PanelBase> get_Panel1() { return PanelAt(1); }
        Ref<PanelBase> get_Panel2() { return PanelAt(2); }
        Ref<PanelBase> get_Panel3() { return PanelAt(3); }
        Ref<PanelBase> get_Panel4() { return PanelAt(4); }
        Ref<StatusPanel> get_Panel5();
        Ref<RecordPanel> get_Panel6();
        Ref<NoticeListPanel> get_Panel7();
        Ref<PanelBase> get_Panel8() { return PanelAt(8); }
        Ref<MailBoxPanel> get_Panel9();
        // Sub-panel k, made on first use; null when its prefab did not load.
        Ref<PanelBase> PanelAt(int32_t k);
        int32_t LoadPanel(StringRef name);
        void ForwardToPanel6(StringRef text, int32_t number);
        void RefreshAll();
        bool AlwaysTrue() { return true; }
        GameObjectRef get_HintHolderObject();
        Ref<Array<GameObjectRef>> get_Hints();
        int32_t get_Mode() { return mode; }
        void set_Mode(int32_t value) { mode = value; }
        StringRef GetFormText();  // null when empty
        int32_t GetFormNumber();  // 0 when empty or not a decimal integer

        // The controller's references, unchanged.
        Ref<ListView> get_GameListView();
        GameObjectRef get_ChooserAnchor();
        GameObjectRef get_VariantChooser();
        GameObjectRef get_FoldPanel();
        Ref<Array<Ref<MorvaEngine::UI::Toggle>>> get_SoundToggles();
        Ref<Array<Ref<ToggleItem>>> get_Badges();
        Ref<SettingsMenu> get_SettingsMenu();
        GameObjectRef get_OverlayMarker();
        GameObjectRef get_LevelHeader();
        Ref<GameImage> get_AvatarImage();
        Ref<MorvaEngine::CanvasGroup> get_EntryBanner();
        Ref<ListView> get_RoomListView();
        GameObjectRef get_Mode0Root();
        GameObjectRef get_Mode1Extra();
        GameObjectRef get_SharePanel();
        GameObjectRef get_AuxObject();
        GameObjectRef get_Badge6Target();
        Ref<MorvaEngine::CanvasGroup> get_FadeGroup();
        GameObjectRef get_LevelRowTemplate();
        GameObjectRef get_BlankRowTemplate();
        Ref<MorvaEngine::RectTransform> get_SlidePanel();
        Ref<MorvaEngine::UI::InputField> get_FormInputA();
        Ref<MorvaEngine::UI::InputField> get_FormInputB();
        GameObjectRef get_SpecialPanel();
        Ref<Array<Ref<MorvaEngine::UI::Toggle>>> get_ModeToggles();
        Ref<MorvaEngine::Transform> get_PanelRoot();
        GameObjectRef get_UnreadDot();
        GameObjectRef get_HallRoot();
        GameObjectRef get_MainRoot();
        GameObjectRef get_InfoPanel();
        Ref<MorvaEngine::UI::Image> get_BannerImage();
        Ref<ItemPanel> get_ItemPanel();
        Ref<MorvaEngine::UI::Text> get_LocationLabel();
        Ref<GuideHooks> get_Guide();
        Ref<HallHints> get_HintHolder();
        Ref<DailyRecordsView> get_RecordsPanel();
        Ref<JoinForm> get_JoinForm();

        // [SECTION] Badges and files
        StringRef LoadBadges(int32_t keyNumber);
        void ApplyBadges();
        void ApplyForcedBadges();
        void SaveBadges(StringRef key);
        void UpdateMasterBadge(StringRef ignored);
        void ResetDailyBadges();
        static StringRef GetGuideFilePath();
        static StringRef GetRecordFilePath();
        // False when the guide is finished (Start stops there).
        bool LoadGuideFile();
        void LoadRecordFile();
        void SaveRecordFile();

        // [SECTION] Start-up and modes
        void Awake();
        void Start();
        void OnEnterHall();
        void OnOpen() override { OnEnterHall(); }
        void SelectMode(int32_t value);
        void ShowGameList(int32_t listMode, bool tick);
        void OnConnectResult(bool success);
        void OnGameListDirty();
        void ShowBanner();
        Routine NewLoadAvatar();
        Routine NewWatchIdle();
        static Routine NewHoldFlag(Ref<LobbyMainScreen> target);
        static void CheckStoredSignIn();
        void OnSignInChecked(int32_t code);
        static void SplitToken(StringRef token, StringRef& first, StringRef& second, StringRef& third);
        static Routine NewPostAccountForm(StringRef first, StringRef second, StringRef third);

        // [SECTION] Item display
        void OnItem(Ref<UiItem> item) override;
        void DisplayItem(Ref<UiItem> item);
        static bool DisplayMode0Item(Ref<UiItem> item);
        static bool DisplayMode1Item(Ref<UiItem> item);

        // [SECTION] Connection and joining
        static void ConnectServer();
        void EnterLevelRow(Ref<tiers::RoomTier> row);
        void JoinLevel(int32_t levelIndex);
        void OnFormResult(Ref<PackHead> response);

        // [SECTION] Clicks and the hall's requests
        void ClickHookA(Sender sender, Text argument) override;
        // True when a handler took the click.
        bool OnClick(Ref<UiItem> item, Ref<System::Object> data);
        void SendUserQuery(int32_t kind);  // 0: 50011, 1: 60050, other kinds nothing
        void SendFormRequest(int32_t kind);
        void OpenPanel8();
        void EnterGameEntry(Ref<RoomEntry> entry);

        // [SECTION] Commands and the daily information
        void RunCommand(StringRef text);
        // The mail box's link runner: the live hall's RunCommand (false without a live hall).
        static bool RunLinkCommand(StringRef text);
        static void RequestDailyInfo();
        static void OnDailyInfo(bool ok, StringRef text);
        void ShowDailyPanelIfDue(Ref<System::Object> ignored);
        // Only a name of the build's scenes loads; another is logged and ignored.
        void LoadSceneWithArgument(StringRef text);

        // [SECTION] Daily records
        void ShowDailyRecords();
        void LoadDailyRecords();
        void ShowRecordDates();
        void ShowRecordsOfDate(StringRef key);
        static StringRef GetYesterdayKey();
        void OnDailyRecords(Ref<Array<StringRef>> records);

        // [SECTION] Pages, level rows and the slide menu
        void ShowMainPage();
        void ShowHallPage();
        void ResetPages();
        void RefreshGameLists();
        void ShowLevelRows();
        void ShowBlankRows();
        void SlideMenu();

        // [SECTION] Count-down, teardown, hints and small handlers
        void Update();
        void OnDestroy();
        void ShowStartHint();
        void ShowHint(int32_t index);  // -1 hides every hint
        void HideHints() { ShowHint(-1); }
        static int32_t PickRandom(Ref<Array<int32_t>> values);  // -1 for none
        void OnSwitchChanged(int32_t kind, bool value);
        void RefreshJoinFormIcons();
        // The open join form's items shown again (its club name, the code button's count-down).
        void RefreshJoinForm();
        void ShowHallMessage(int32_t kind);
        // Toggles are UI items named by their note text, as the base reads them.
        void OnToggle(Ref<UiItem> toggle, bool state);
        void OnOptionToggle(Ref<UiItem> toggle, bool state);
        void OnInputEnd(bool accepted, StringRef text);
        void OnSettingToggle(bool state, Ref<UiItem> toggle);
        void OnCityChanged(StringRef province, StringRef city);
        void OnListItemChosen(Ref<UiItem> item, int32_t index);
        void OnModeTab(Ref<System::Object> sender, int32_t kind);
        void OpenServiceUrl();
        void ShowSharePanel();
        static void OnGroupToggle(Ref<ListView> group, bool state);
        static void LogError(Ref<System::Object> ignored, Ref<System::Object> value);
        void EmptyHook() {}

        static void ResetForTests();

        // [SECTION] Fields
        int32_t badgeCount;
        StringRef settingsFilePath;
        bool optionFlag;
        bool toggleFlag;
        StringRef inputText;
        int32_t weekday;
        bool autoScrolling;
        float scrollTarget;
        float scrollFrames;
        float scrollDistance;
        Ref<ConfigTable> guideTable;
        bool guideActive;
        bool hintShown;
        int32_t hintCount;
        int32_t recordPageSize;
        Ref<TextList> recordDates;
        Ref<RecordTable> recordsByDate;
        Ref<ConfigTable> recordTable;
        bool switch0;
        bool switch1;
        bool switch2;
        int32_t countdown;
        float countdownStamp;
        Ref<ItemDisplaySource> itemDisplay;
        int32_t mode;
        int32_t panelIndex0;
        int32_t panelIndex1;
        int32_t panelIndex2;
        int32_t panelIndex3;
        int32_t panelIndex4;
        int32_t panelIndex5;
        int32_t panelIndex6;
        int32_t panelIndex7;
        int32_t panelIndex8;
        int32_t panelIndex9;
        StringRef panelPathPrefix;
        StringRef panelName0;
        StringRef panelName1;
        StringRef panelName2;
        StringRef panelName3;
        StringRef panelName4;
        StringRef panelName5;
        StringRef panelName6;
        StringRef panelName7;
        StringRef panelName8;
        StringRef panelName9;
        Ref<PanelList> panels;
        bool sceneLoadBlocked;
        bool slideOut;
        MorvaEngine::Vector3 slideOffset;

        static inline StringRef nameFormat;
        static inline Ref<HallScreen> Instance;
        static inline int32_t dailyRetryCount;
        static inline Ref<Array<int32_t>> dailyRetryDelays;
        static inline Ref<NameTable> ruleNames;
        static inline Ref<NameTable> mode0Names;
        static inline Ref<NameTable> mode1Names;
        static inline Ref<NameTable> actionNames;   // the 45 binding names, made on first use
        static inline Ref<NameTable> commandNames;  // the 13 command texts, made on first use
        // The daily-info request's answer callback and its retry, made on first use.
        static inline Ref<System::Action<Ref<PackHead>, StringRef>> dailyInfoCallback;
        static inline Ref<System::Action<>> dailyRetryAction;
        // The hints drawn from at the guide's start: game-list mode 0 the second table.
        static inline Ref<Array<int32_t>> hintTableA;
        static inline Ref<Array<int32_t>> hintTableB;

    private:
        int32_t& PanelIndex(int32_t k);
        StringRef PanelName(int32_t k);
        Ref<UiItem> BoxOwner();
        bool DisplayByRule(Ref<UiItem> item);
        void RunAction(int32_t action, Ref<UiItem> item);
        static Ref<NameTable> ActionNames();  // actionNames, made on first use
        void Subscribe();
        void Unsubscribe();
        // The hall's display as the list's item binder (on), or taken off again.
        void BindList(Ref<ListView> list, bool on);

        // The handlers this hall added, kept to remove the same ones.
        Ref<System::Action<StringRef, StringRef>> cityHandler;
        Ref<System::Action<StringRef, int32_t>> shareHandler;
        Ref<System::Action<bool, bool>> connectHandler;
        Ref<System::Action<Ref<PackHead>>> formHandler;
        Ref<System::Action<Ref<Array<StringRef>>>> recordsHandler;
        Ref<System::Action<int32_t, bool>> queryHandler;
        Ref<System::Action<>> clubFormHandler;
        Ref<System::Action<int32_t, int32_t>> sceneHandler;
        Ref<System::Action<>> deferredHandler;
        Ref<System::Action<>> lobbyCallbackHandler;
        Ref<System::Action<>> lobbyEventHandler;
        Ref<System::Action<>> guideHandlerA;
        Ref<System::Action<>> guideHandlerB;
        Ref<System::Action<>> sessionHandler;
        Ref<System::Action<>> gameInfoHandler;
        Ref<System::Object> sessionSource;  // the session controller whose event it joined
    };
}
