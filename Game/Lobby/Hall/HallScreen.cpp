// HallScreen: fields and statics, the sub-panels, the accessors and the join form.
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Lobby/RoomTiers.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/ConfigTable.h"
#include "Game/Lobby/RoomTiers.h"
#include "Game/Common/GameImage.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/ListView.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/Services/GuideHooks.h"
#include "Game/UI/RecordPanel.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/ToggleItem.h"
#include "Game/Common/UiItem.h"
#include "Game/Requests/VariantChoice.h"
#include "Game/UI/MailBoxPanel.h"
#include "Game/UI/StatusPanel.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Lobby/LobbyMainScreen.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Lobby/LobbyPanels.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using MorvaEngine::Object;
    using StringRef = HallScreen::StringRef;
    namespace hall = lobby_texts::hall;

    // Fills the statics that instances share: the name format, the retry delays and the two hint
    // tables. It also hands the mail box panel the runner for link commands.
    void HallScreen::StaticConstructor()
    {
        nameFormat = game::Text(hall::kNameFormat);
        Instance = nullptr;
        // A static function is registered, not a bound instance, so the runner can stay in place
        // while halls come and go; it looks up Instance on each call.
        MailBoxPanel::SetLinkCommandRunner(&HallScreen::RunLinkCommand);
        // The constants are copied into managed arrays, the form in which the fields and
        // PickRandom take them.
        dailyRetryDelays = Array<int32_t>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            dailyRetryDelays->at(i) = hall::kDailyRetryDelays[i];
        // The order here ties the constants to the fields: row 0 of kHintTables goes to
        // hintTableA, row 1 to hintTableB.
        Ref<Array<int32_t>>* tables[2] = { &hintTableA, &hintTableB };
        for (int32_t t = 0; t < 2; ++t)
        {
            *tables[t] = Array<int32_t>::New(5);
            // Five numbers are read from each row, so every row of kHintTables must hold at least
            // five.
            for (int32_t i = 0; i < 5; ++i)
                (*tables[t])->at(i) = hall::kHintTables[t][i];
        }
    }

    // The panel indexes start at kNotCreated, which must be negative: PanelAt takes an index below
    // 0 as a panel still to be loaded. The count-down starts at 60 with its three switches off.
    HallScreen::HallScreen()
        : badgeCount(hall::kBadgeCount), optionFlag(false), toggleFlag(false), weekday(0), autoScrolling(false), scrollTarget(0.0f),
          scrollFrames(15.0f), scrollDistance(0.0f), guideActive(false), hintShown(false), hintCount(hall::kHintCount),
          recordPageSize(10), switch0(false), switch1(false), switch2(false), countdown(60), countdownStamp(0.0f), mode(0),
          panelIndex0(kNotCreated), panelIndex1(kNotCreated), panelIndex2(kNotCreated), panelIndex3(kNotCreated),
          panelIndex4(kNotCreated), panelIndex5(kNotCreated), panelIndex6(kNotCreated), panelIndex7(kNotCreated),
          panelIndex8(kNotCreated), panelIndex9(kNotCreated), sceneLoadBlocked(false), slideOut(false)
    {
        // Runs the static set-up before the instance is filled, in case this is the first use of
        // the type.
        TypeInit<HallScreen>();
        inputText = String::Empty();
        guideTable = New<ConfigTable>();
        recordDates = New<TextList>();
        recordsByDate = New<RecordTable>();
        recordTable = New<ConfigTable>();
        panelPathPrefix = game::Text(hall::kPanelPathPrefix);
        // The order must match kPanelNames and the slots in PanelIndex, since number k stands for
        // the same panel in all three.
        StringRef* names[kPanelCount] = { &panelName0, &panelName1, &panelName2, &panelName3, &panelName4,
                                          &panelName5, &panelName6, &panelName7, &panelName8, &panelName9 };
        for (int32_t k = 0; k < kPanelCount; ++k)
            *names[k] = game::Text(hall::kPanelNames[k]);
        panels = New<PanelList>();
    }

    // Returns false when there is no live hall to take the command. True means it was handed to
    // RunCommand, not that it had an effect.
    bool HallScreen::RunLinkCommand(StringRef text)
    {
        if (!MorvaEngine::Object::op_Implicit(Instance))
            return false;
        Instance->RunCommand(text);
        return true;
    }

    void HallScreen::ResetForTests()
    {
        // The static set-up is forced to run before the resets, so it cannot run later and undo
        // what a test has set since.
        TypeInit<HallScreen>();
        Instance = nullptr;
        dailyRetryCount = 0;
    }

    // [SECTION] Sub-panels
    int32_t& HallScreen::PanelIndex(int32_t k)
    {
        // Gives back a reference, so PanelAt can store the new index through it. k must be 0 to
        // kPanelCount - 1; it is not checked.
        int32_t* slots[kPanelCount] = { &panelIndex0, &panelIndex1, &panelIndex2, &panelIndex3, &panelIndex4,
                                        &panelIndex5, &panelIndex6, &panelIndex7, &panelIndex8, &panelIndex9 };
        return *slots[k];
    }

    // Same numbering and the same unchecked range as PanelIndex.
    StringRef HallScreen::PanelName(int32_t k)
    {
        const StringRef names[kPanelCount] = { panelName0, panelName1, panelName2, panelName3, panelName4,
                                               panelName5, panelName6, panelName7, panelName8, panelName9 };
        return names[k];
    }

    // Loads a panel on its first use and hands out the stored one afterwards. The getters for
    // single panels go through here, so merely asking for a panel can create it.
    Ref<PanelBase> HallScreen::PanelAt(int32_t k)
    {
        // A reference, not a copy: the assignment below has to reach the field, or the panel would
        // be loaded again on each call.
        int32_t& index = PanelIndex(k);
        if (index < 0)
            index = LoadPanel(PanelName(k));
        // The index counts panels in the order of loading, not by k. If panel 6 is asked for first
        // and panel 8 next, they sit at 0 and 1.
        return panels->get_Item(index);
    }

    // Creates the panel under the controller's panel root and returns its place in panels. The
    // caller has to keep that number, as nothing here looks for a panel loaded before.
    int32_t HallScreen::LoadPanel(StringRef name)
    {
        const StringRef path = String::Concat(panelPathPrefix, name, game::Text(hall::kPanelSuffix));
        Ref<MorvaEngine::Transform> root = get_Controller()->panelRoot;
        Ref<PanelBase> panel = AssetLoader::InstantiateChild(path, root, Ref<HallScreen>(this));
        // A failed load skips the set-up but is still added below. Its slot then counts as filled,
        // and PanelAt returns the same empty entry without another try.
        if (Object::op_Implicit(panel))
        {
            // Its items are heard by the hall from the start (the registry leaves a sub-panel
            // alone), and sub-panels cover the hall's pages: their parent goes to the front.
            panel->Screen = Ref<HallScreen>(this);
            // Raising the parent, not the panel, puts the whole group of sub-panels in front of
            // the root's siblings.
            if (Object::op_Implicit(root))
                root->SetAsLastSibling();
            // The games panel lists the hall's game entries: the hall shows their names and icons.
            if (Ref<GamePanel8> games = As<GamePanel8>(panel); Object::op_Implicit(games))
                BindList(games->listView, true);
        }
        // The count before Add is the new panel's place: with two panels in the list, the third
        // gets 2. Stored indexes stay right only as long as nothing is removed or reordered.
        const int32_t index = panels->get_Count();
        panels->Add(panel);
        return index;
    }

    // Adds the hall's DisplayItem to a list's binder or takes it off again, leaving other binders
    // alone. A null list is passed over.
    void HallScreen::BindList(Ref<ListView> list, bool on)
    {
        if (!Object::op_Implicit(list))
            return;
        // Delegates are equal when target and method match, so this new binder also removes one
        // made by an earlier call. Adding twice would call DisplayItem twice per item.
        Ref<ItemBinder> binder = ItemBinder::Bind<&HallScreen::DisplayItem>(Ref<HallScreen>(this));
        list->itemBinder = Cast<ItemBinder>(on ? System::Delegate::Combine(list->itemBinder, binder) : System::Delegate::Remove(list->itemBinder, binder));
    }

    // As gives null if the loaded panel is of another type or did not load, so the result can be
    // null even though the panel was asked for.
    Ref<StatusPanel> HallScreen::get_Panel5() { return As<StatusPanel>(PanelAt(5)); }
    Ref<RecordPanel> HallScreen::get_Panel6() { return As<RecordPanel>(PanelAt(6)); }
    Ref<NoticeListPanel> HallScreen::get_Panel7() { return As<NoticeListPanel>(PanelAt(7)); }
    Ref<MailBoxPanel> HallScreen::get_Panel9() { return As<MailBoxPanel>(PanelAt(9)); }

    // Creates the panel if need be and uses it untested, so the panel must load and be a
    // RecordPanel.
    void HallScreen::ForwardToPanel6(StringRef text, int32_t number) { get_Panel6()->Forward(text, number); }

    void HallScreen::RefreshAll() { GameUi::NotifyChildren(get_Controller()->gameListView->get_gameObject()); }

    // [SECTION] The hints and the join form
    HallScreen::GameObjectRef HallScreen::get_HintHolderObject()
    {
        // Gives null for a missing holder, which lets ShowHint stop before it reads the hint
        // array.
        Ref<HallHints> holder = get_Controller()->hintHolder;
        return Object::op_Implicit(holder) ? holder->get_gameObject() : GameObjectRef();
    }

    // Reads through the holder without a test; check get_HintHolderObject first, as ShowHint does.
    Ref<Array<HallScreen::GameObjectRef>> HallScreen::get_Hints() { return get_Controller()->hintHolder->hints; }

    StringRef HallScreen::GetFormText()
    {
        const StringRef text = get_Controller()->joinForm->textInput->get_text();
        // An empty input is turned into null, so callers have one case for "nothing entered".
        return String::IsNullOrEmpty(text) ? StringRef() : text;
    }

    // Gives 0 for an empty, malformed or overflowing input, so a 0 does not tell whether the
    // player typed it.
    int32_t HallScreen::GetFormNumber()
    {
        const StringRef text = get_Controller()->joinForm->numberInput->get_text();
        int32_t number = 0;
        // A leading sign is the one extra the style allows: "-5" gives -5, while " 5" and "1,000"
        // fail to parse and give 0.
        if (String::IsNullOrEmpty(text) || !System::TryParse<int32_t>(text, System::NumberStyles::AllowLeadingSign, number))
            return 0;
        return number;
    }

    // [SECTION] The controller's references
    Ref<ListView> HallScreen::get_GameListView() { return get_Controller()->gameListView; }
    // These getters read the controller afresh on each call and keep nothing in the hall, so a
    // reference replaced there shows at once. They need a live controller; the result itself may
    // be null.
    HallScreen::GameObjectRef HallScreen::get_ChooserAnchor() { return get_Controller()->chooserAnchor; }
    HallScreen::GameObjectRef HallScreen::get_VariantChooser() { return get_Controller()->variantChooser; }
    HallScreen::GameObjectRef HallScreen::get_FoldPanel() { return get_Controller()->foldPanel; }
    // The controller's own array is handed out, so writing to an element changes it for the other
    // users as well.
    Ref<Array<Ref<MorvaEngine::UI::Toggle>>> HallScreen::get_SoundToggles() { return get_Controller()->soundToggles; }
    Ref<Array<Ref<ToggleItem>>> HallScreen::get_Badges() { return get_Controller()->badges; }
    Ref<SettingsMenu> HallScreen::get_SettingsMenu() { return get_Controller()->settingsMenu; }
    HallScreen::GameObjectRef HallScreen::get_OverlayMarker() { return get_Controller()->overlayMarker; }
    HallScreen::GameObjectRef HallScreen::get_LevelHeader() { return get_Controller()->levelHeader; }
    Ref<GameImage> HallScreen::get_AvatarImage() { return get_Controller()->avatarImage; }
    Ref<MorvaEngine::CanvasGroup> HallScreen::get_EntryBanner() { return get_Controller()->entryBanner; }
    Ref<ListView> HallScreen::get_RoomListView() { return get_Controller()->roomListView; }
    HallScreen::GameObjectRef HallScreen::get_Mode0Root() { return get_Controller()->mode0Root; }
    HallScreen::GameObjectRef HallScreen::get_Mode1Extra() { return get_Controller()->mode1Extra; }
    HallScreen::GameObjectRef HallScreen::get_SharePanel() { return get_Controller()->sharePanel; }
    HallScreen::GameObjectRef HallScreen::get_AuxObject() { return get_Controller()->auxObject; }
    HallScreen::GameObjectRef HallScreen::get_Badge6Target() { return get_Controller()->badge6Target; }
    // ShowMainPage and ResetPages set this group's alpha to 1, ShowHallPage to 0.
    Ref<MorvaEngine::CanvasGroup> HallScreen::get_FadeGroup() { return get_Controller()->fadeGroup; }
    // This template and the blank one below share the room list view; the table's layout kind
    // decides which of them is used.
    HallScreen::GameObjectRef HallScreen::get_LevelRowTemplate() { return get_Controller()->levelRowTemplate; }
    HallScreen::GameObjectRef HallScreen::get_BlankRowTemplate() { return get_Controller()->blankRowTemplate; }
    Ref<MorvaEngine::RectTransform> HallScreen::get_SlidePanel() { return get_Controller()->slidePanel; }
    Ref<MorvaEngine::UI::InputField> HallScreen::get_FormInputA() { return get_Controller()->formInputA; }
    Ref<MorvaEngine::UI::InputField> HallScreen::get_FormInputB() { return get_Controller()->formInputB; }
    HallScreen::GameObjectRef HallScreen::get_SpecialPanel() { return get_Controller()->specialPanel; }
    Ref<Array<Ref<MorvaEngine::UI::Toggle>>> HallScreen::get_ModeToggles() { return get_Controller()->modeToggles; }
    Ref<MorvaEngine::Transform> HallScreen::get_PanelRoot() { return get_Controller()->panelRoot; }
    HallScreen::GameObjectRef HallScreen::get_UnreadDot() { return get_Controller()->unreadDot; }
    HallScreen::GameObjectRef HallScreen::get_HallRoot() { return get_Controller()->hallRoot; }
    HallScreen::GameObjectRef HallScreen::get_MainRoot() { return get_Controller()->mainRoot; }
    HallScreen::GameObjectRef HallScreen::get_InfoPanel() { return get_Controller()->infoPanel; }
    Ref<MorvaEngine::UI::Image> HallScreen::get_BannerImage() { return get_Controller()->bannerImage; }
    Ref<ItemPanel> HallScreen::get_ItemPanel() { return get_Controller()->itemPanel; }
    Ref<MorvaEngine::UI::Text> HallScreen::get_LocationLabel() { return get_Controller()->locationLabel; }
    Ref<GuideHooks> HallScreen::get_Guide() { return get_Controller()->guide; }
    // The holder itself, untested; get_HintHolderObject gives its game object and copes with a
    // missing one.
    Ref<HallHints> HallScreen::get_HintHolder() { return get_Controller()->hintHolder; }
    Ref<DailyRecordsView> HallScreen::get_RecordsPanel() { return get_Controller()->recordsPanel; }
    Ref<JoinForm> HallScreen::get_JoinForm() { return get_Controller()->joinForm; }
}

// Registers the hall's fields, constructor and methods with the type system. The macros take the
// member's own name, so a member renamed in the class has to be renamed here too.
QUORAX_REGISTER(game::HallScreen, game::kGameImage)
{
    QUORAX_FIELD(badgeCount);
    QUORAX_FIELD(settingsFilePath);
    // Set by OnOptionToggle, while toggleFlag below is set by OnToggle once OnItemToggle has
    // declined the toggle.
    QUORAX_FIELD(optionFlag);
    QUORAX_FIELD(toggleFlag);
    // Holds the last accepted text that was not the placeholder; starts as an empty string, not
    // null.
    QUORAX_FIELD(inputText);
    // 1 for Monday to 7 for Sunday; 0 until ShowMainPage has run once.
    QUORAX_FIELD(weekday);
    QUORAX_FIELD(autoScrolling);
    QUORAX_FIELD(scrollTarget);
    QUORAX_FIELD(scrollFrames);
    QUORAX_FIELD(scrollDistance);
    QUORAX_FIELD(guideTable);
    QUORAX_FIELD(guideActive);
    // Kept by ShowHint: true after a hint was switched on, false after the hints were hidden.
    QUORAX_FIELD(hintShown);
    // Upper limit for hint numbers and the least length the hint array must have for ShowHint to
    // act.
    QUORAX_FIELD(hintCount);
    QUORAX_FIELD(recordPageSize);
    QUORAX_FIELD(recordDates);
    QUORAX_FIELD(recordsByDate);
    QUORAX_FIELD(recordTable);
    // While set, the count-down stands still and the join form shows its on icon.
    QUORAX_FIELD(switch0);
    QUORAX_FIELD(switch1);
    // Set while the count-down runs; Update clears it when the count passes 0.
    QUORAX_FIELD(switch2);
    QUORAX_FIELD(countdown);
    // Game time of the last count-down step, compared with the present time in Update.
    QUORAX_FIELD(countdownStamp);
    // The variant choice JoinLevel made last. A new one is created whenever a level needs the
    // chooser.
    QUORAX_FIELD(itemDisplay);
    // RefreshGameLists acts in mode 0 alone, and ShowStartHint has a fixed hint for mode 1.
    QUORAX_FIELD(mode);
    // Places in panels, or kNotCreated until the panel is first asked for. The digit is the
    // panel's fixed number, the value depends on the order of loading.
    QUORAX_FIELD(panelIndex0);
    QUORAX_FIELD(panelIndex1);
    QUORAX_FIELD(panelIndex2);
    QUORAX_FIELD(panelIndex3);
    QUORAX_FIELD(panelIndex4);
    QUORAX_FIELD(panelIndex5);
    QUORAX_FIELD(panelIndex6);
    QUORAX_FIELD(panelIndex7);
    QUORAX_FIELD(panelIndex8);
    QUORAX_FIELD(panelIndex9);
    // LoadPanel joins prefix, panel name and suffix as they are, so a path separator has to be
    // part of one of them.
    QUORAX_FIELD(panelPathPrefix);
    QUORAX_FIELD(panelName0);
    QUORAX_FIELD(panelName1);
    QUORAX_FIELD(panelName2);
    QUORAX_FIELD(panelName3);
    QUORAX_FIELD(panelName4);
    QUORAX_FIELD(panelName5);
    QUORAX_FIELD(panelName6);
    QUORAX_FIELD(panelName7);
    QUORAX_FIELD(panelName8);
    QUORAX_FIELD(panelName9);
    // Loaded sub-panels in loading order; the ten indexes above point into it.
    QUORAX_FIELD(panels);
    QUORAX_FIELD(sceneLoadBlocked);
    QUORAX_FIELD(slideOut);
    // The slide menu's rest position, from which SlideMenu works out its target.
    QUORAX_FIELD(slideOffset);
    // This field and the next three belong to the type, not to one hall, so their values outlive a
    // destroyed hall.
    QUORAX_FIELD(nameFormat);
    QUORAX_FIELD(Instance);
    QUORAX_FIELD(dailyRetryCount);
    QUORAX_FIELD(dailyRetryDelays);
    QUORAX_FIELD(ruleNames, QUORAX_PRIVATE);
    QUORAX_FIELD(mode0Names, QUORAX_PRIVATE);
    QUORAX_FIELD(mode1Names, QUORAX_PRIVATE);
    QUORAX_FIELD(actionNames, QUORAX_PRIVATE);
    QUORAX_FIELD(commandNames, QUORAX_PRIVATE);
    QUORAX_FIELD(dailyInfoCallback, QUORAX_PRIVATE);
    QUORAX_FIELD(dailyRetryAction, QUORAX_PRIVATE);
    // Numbers for ShowHint, filled by the static constructor. ShowStartHint draws from hintTableB
    // in order mode 0 and from this one otherwise.
    QUORAX_FIELD(hintTableA, QUORAX_PRIVATE);
    QUORAX_FIELD(hintTableB, QUORAX_PRIVATE);
    // The handlers from here on are held so Unsubscribe can remove the ones that were added. They
    // are marked as not serialized, being tied to a running hall.
    QUORAX_FIELD(cityHandler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(shareHandler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(connectHandler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(formHandler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(recordsHandler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(queryHandler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(clubFormHandler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(sceneHandler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    // Unsubscribe does not match this handler or the next one: the slots they belong to are set to
    // null instead.
    QUORAX_FIELD(deferredHandler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(lobbyCallbackHandler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(lobbyEventHandler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(guideHandlerA, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(guideHandlerB, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(sessionHandler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(gameInfoHandler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    // Unsubscribe casts this to SessionController to take sessionHandler off, then drops it.
    QUORAX_FIELD(sessionSource, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    // Internal helpers such as PanelIndex, PanelName, BindList, BoxOwner and Unsubscribe are not
    // in this list, so they cannot be looked up by name through it.
    QUORAX_METHOD(get_Panel0);
    QUORAX_METHOD(get_Panel1);
    QUORAX_METHOD(get_Panel2);
    QUORAX_METHOD(get_Panel3);
    QUORAX_METHOD(get_Panel4);
    QUORAX_METHOD(get_Panel5);
    QUORAX_METHOD(get_Panel6);
    QUORAX_METHOD(get_Panel7);
    QUORAX_METHOD(get_Panel8);
    QUORAX_METHOD(get_Panel9);
    QUORAX_METHOD(PanelAt);
    QUORAX_METHOD(LoadPanel);
    QUORAX_METHOD(ForwardToPanel6);
    QUORAX_METHOD(RefreshAll);
    QUORAX_METHOD(AlwaysTrue);
    QUORAX_METHOD(get_HintHolderObject);
    QUORAX_METHOD(get_Hints);
    QUORAX_METHOD(get_Mode);
    QUORAX_METHOD(set_Mode);
    QUORAX_METHOD(GetFormText);
    QUORAX_METHOD(GetFormNumber);
    QUORAX_METHOD(get_GameListView);
    QUORAX_METHOD(get_ChooserAnchor);
    QUORAX_METHOD(get_VariantChooser);
    QUORAX_METHOD(get_FoldPanel);
    QUORAX_METHOD(get_SoundToggles);
    QUORAX_METHOD(get_Badges);
    QUORAX_METHOD(get_SettingsMenu);
    QUORAX_METHOD(get_OverlayMarker);
    QUORAX_METHOD(get_LevelHeader);
    QUORAX_METHOD(get_AvatarImage);
    QUORAX_METHOD(get_EntryBanner);
    QUORAX_METHOD(get_RoomListView);
    QUORAX_METHOD(get_Mode0Root);
    QUORAX_METHOD(get_Mode1Extra);
    QUORAX_METHOD(get_SharePanel);
    QUORAX_METHOD(get_AuxObject);
    QUORAX_METHOD(get_Badge6Target);
    QUORAX_METHOD(get_FadeGroup);
    QUORAX_METHOD(get_LevelRowTemplate);
    QUORAX_METHOD(get_BlankRowTemplate);
    QUORAX_METHOD(get_SlidePanel);
    QUORAX_METHOD(get_FormInputA);
    QUORAX_METHOD(get_FormInputB);
    QUORAX_METHOD(get_SpecialPanel);
    QUORAX_METHOD(get_ModeToggles);
    QUORAX_METHOD(get_PanelRoot);
    QUORAX_METHOD(get_UnreadDot);
    QUORAX_METHOD(get_HallRoot);
    QUORAX_METHOD(get_MainRoot);
    QUORAX_METHOD(get_InfoPanel);
    QUORAX_METHOD(get_BannerImage);
    QUORAX_METHOD(get_ItemPanel);
    QUORAX_METHOD(get_LocationLabel);
    QUORAX_METHOD(get_Guide);
    QUORAX_METHOD(get_HintHolder);
    QUORAX_METHOD(get_RecordsPanel);
    QUORAX_METHOD(get_JoinForm);
    QUORAX_METHOD(LoadBadges);
    QUORAX_METHOD(ApplyBadges);
    QUORAX_METHOD(ApplyForcedBadges);
    QUORAX_METHOD(SaveBadges);
    QUORAX_METHOD(UpdateMasterBadge);
    QUORAX_METHOD(ResetDailyBadges);
    QUORAX_METHOD(GetGuideFilePath);
    QUORAX_METHOD(GetRecordFilePath);
    QUORAX_METHOD(LoadGuideFile);
    QUORAX_METHOD(LoadRecordFile);
    QUORAX_METHOD(SaveRecordFile);
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnEnterHall);
    QUORAX_METHOD(OnOpen);
    QUORAX_METHOD(SelectMode);
    QUORAX_METHOD(ShowGameList);
    QUORAX_METHOD(OnConnectResult);
    QUORAX_METHOD(OnGameListDirty);
    QUORAX_METHOD(ShowBanner);
    QUORAX_METHOD(NewLoadAvatar);
    QUORAX_METHOD(NewWatchIdle);
    QUORAX_METHOD(NewHoldFlag);
    QUORAX_METHOD(CheckStoredSignIn);
    QUORAX_METHOD(OnSignInChecked);
    QUORAX_METHOD(NewPostAccountForm);
    QUORAX_METHOD(OnItem);
    QUORAX_METHOD(DisplayItem);
    QUORAX_METHOD(DisplayMode0Item);
    QUORAX_METHOD(DisplayMode1Item);
    QUORAX_METHOD(ConnectServer);
    QUORAX_METHOD(EnterLevelRow);
    QUORAX_METHOD(JoinLevel);
    QUORAX_METHOD(OnFormResult);
    QUORAX_METHOD(ClickHookA);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(SendUserQuery);
    QUORAX_METHOD(SendFormRequest);
    QUORAX_METHOD(OpenPanel8);
    QUORAX_METHOD(EnterGameEntry);
    QUORAX_METHOD(RunCommand);
    QUORAX_METHOD(RequestDailyInfo);
    QUORAX_METHOD(OnDailyInfo);
    QUORAX_METHOD(ShowDailyPanelIfDue);
    QUORAX_METHOD(LoadSceneWithArgument);
    QUORAX_METHOD(ShowDailyRecords);
    QUORAX_METHOD(LoadDailyRecords);
    QUORAX_METHOD(ShowRecordDates);
    QUORAX_METHOD(ShowRecordsOfDate);
    QUORAX_METHOD(GetYesterdayKey);
    QUORAX_METHOD(OnDailyRecords);
    QUORAX_METHOD(ShowMainPage);
    QUORAX_METHOD(ShowHallPage);
    QUORAX_METHOD(ResetPages);
    QUORAX_METHOD(RefreshGameLists);
    QUORAX_METHOD(ShowLevelRows);
    QUORAX_METHOD(ShowBlankRows);
    QUORAX_METHOD(SlideMenu);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(ShowStartHint);
    QUORAX_METHOD(ShowHint);
    QUORAX_METHOD(HideHints);
    QUORAX_METHOD(PickRandom);
    QUORAX_METHOD(OnSwitchChanged);
    QUORAX_METHOD(RefreshJoinFormIcons);
    QUORAX_METHOD(RefreshJoinForm);
    QUORAX_METHOD(ShowHallMessage);
    QUORAX_METHOD(OnToggle);
    QUORAX_METHOD(OnOptionToggle);
    QUORAX_METHOD(OnInputEnd);
    QUORAX_METHOD(OnSettingToggle);
    QUORAX_METHOD(OnCityChanged);
    QUORAX_METHOD(OnListItemChosen);
    QUORAX_METHOD(OnModeTab);
    QUORAX_METHOD(OpenServiceUrl);
    QUORAX_METHOD(ShowSharePanel);
    QUORAX_METHOD(OnGroupToggle);
    QUORAX_METHOD(LogError);
    QUORAX_METHOD(EmptyHook);
    // Touches Instance and the daily retry count alone; hint tables, delays and the link runner
    // keep their values.
    QUORAX_METHOD(ResetForTests);
}
