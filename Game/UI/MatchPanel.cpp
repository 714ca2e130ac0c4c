/*
 * Drives the match panel: it asks the server for matches, rankings and the server time, keeps the
 * replies, and shows them as four tabs (two rankings, prizes, schedule). SelectMatch sets the
 * match that later requests name; the reply handlers parse JSON, store it, and let ShowRankA or
 * ShowRankB fill the lists and rebind the items around them. Rankings, own places and the match
 * list are static, while the selection and the table of open matches belong to the instance.
 * EnsureCreated must have made the instance before ShowPanel is called. Clicks and bindings are
 * dispatched by the first part of an item's name.
 */
#include "Game/UI/MatchPanel.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/ListView.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/AvatarHolder.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/MallScreen.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Common/DataTables.h"
#include "Game/UI/MatchTexts.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Managed/Api/Events/MorvaAction.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Debug;
    using MorvaEngine::Object;
    using System::String;

    namespace
    {
        Ref<String> Number(int32_t value) { return System::ToString(value); }
    }

    // Gives the shared statics their first values. Static entry points such as IsFeatureEnabled
    // and EnsureCreated call TypeInit before they read these fields, and a new static entry point
    // should do the same.
    void MatchPanel::StaticConstructor()
    {
        featureEnabled = true;
        matches = New<MatchList>();
        rankAtlas = Text(match_texts::kRankAtlas);
        stateAtlas = Text(match_texts::kStateAtlas);
    }

    // A selectedMatchId of -1 means no match is selected, and IsMatchOpen treats it as unknown.
    // The four collections are made here because later code calls Clear, Add and TryGetValue on
    // them without a null check.
    MatchPanel::MatchPanel()
        : extraNumber(0), selectedMatchId(-1), myUserId(0), serverTimeReceivedAt(0.0f), serverTimeKnown(false), infoPopupPending(false)
    {
        TypeInit<MatchPanel>();
        prizeEntries = New<PrizeList>();
        scheduleEntries = New<ScheduleList>();
        requestSchedule = New<RequestList>();
        openStates = New<OpenStateTable>();
    }

    // Puts the static state back to its starting values. The instance reference is dropped but its
    // object is not destroyed, and the two name tables are set to null so that NameIndex builds
    // them again on the next lookup.
    void MatchPanel::ResetForTests()
    {
        TypeInit<MatchPanel>();
        featureEnabled = true;
        rankListA = nullptr;
        myRankA = -1;
        myScoreA = 0;
        rankListB = nullptr;
        myRankB = -1;
        myScoreB = 0;
        matches = New<MatchList>();
        instance = nullptr;
        bindNames = nullptr;
        clickNames = nullptr;
    }

    // [SECTION] The lobby's entries
    bool MatchPanel::IsFeatureEnabled()
    {
        TypeInit<MatchPanel>();
        return featureEnabled;
    }

    void MatchPanel::EnsureInitialised() { TypeInit<MatchPanel>(); }

    // Can be called repeatedly: while a live instance exists it returns at once. Otherwise it
    // clones the prefab under the UI root and hides the clone, so creating the panel does not show
    // it. If the prefab fails to load, instance stays unset and the next call tries again.
    void MatchPanel::EnsureCreated()
    {
        TypeInit<MatchPanel>();
        if (Object::op_Implicit(instance))
            return;
        Ref<MorvaEngine::GameObject> prefab =
            As<MorvaEngine::GameObject>(AssetLoader::Load(Text(match_texts::kPrefabName), Ref<String>(), 3, true));
        if (!Object::op_Implicit(prefab))
            return;  // logged by the loader; the panel stays absent
        Ref<MorvaEngine::GameObject> clone = Cast<MorvaEngine::GameObject>(Object::Instantiate(prefab));
        clone->get_transform()->SetParent(GameRoot::get_Instance()->uiRoot->get_transform(), false);
        instance = clone->GetComponent<MatchPanel>();
        instance->Hide();
    }

    // Gives null while the feature is off, even when the panel object exists, so callers must be
    // ready for null in both cases.
    Ref<MatchPanel> MatchPanel::get_Instance() { return IsFeatureEnabled() ? instance : Ref<MatchPanel>(); }

    // Uses instance directly rather than get_Instance, so the feature flag is not consulted here
    // and EnsureCreated must already have succeeded. The empty array means Show gets no arguments.
    void MatchPanel::ShowPanel() { instance->Show(Array<Ref<System::Object>>::New(0)); }

    int32_t MatchPanel::MyId() { return RequestApi::get_Instance()->get_MyPlayer()->UserId; }

    void MatchPanel::SetMyUserId() { myUserId = MyId(); }

    void MatchPanel::SelectMatch(int32_t matchId)
    {
        Debug::LogWarning(String::Concat(Text(match_texts::kLogSelect), Number(matchId)));
        // Both rankings and own places are dropped before the new requests go out, so the panel
        // does not show the previous match's lists under the new selection while the replies are
        // on their way.
        rankListA = nullptr;
        rankListB = nullptr;
        myRankA = -1;
        myRankB = -1;
        // Must be set before SendRanking, which reads selectedMatchId for its arguments.
        selectedMatchId = matchId;
        bool known = false;
        if (IsMatchOpen(matchId, known))
        {
            Debug::LogError(Text(match_texts::kLogSelectOpen));
            SendRanking(match_texts::kLiveRanking);
        }
        // The last ranking is asked for in either case; an open match gets the live one as well.
        // For an open match, two requests therefore go out and their replies arrive in separate
        // handlers.
        SendRanking(match_texts::kLastRanking);
    }

    // Tells an unknown match from a closed one: known is false for -1 and for ids not in
    // openStates, and the result is true only for a known, open match. With openStates holding 7
    // as false, id 7 gives known true and result false, while id 9 gives known false and result
    // false.
    bool MatchPanel::IsMatchOpen(int32_t matchId, bool& known)
    {
        bool open = false;
        known = matchId != -1 && openStates->TryGetValue(matchId, open);
        return known && open;
    }

    // [SECTION] Panel overrides
    void MatchPanel::Start()
    {
        ItemPanelBase::Start();
        CollectItems();
        // The bound handlers are kept in fields because OnDestroy has to hand the same ones back
        // to unregister them.
        tableBoundHandler = System::Action<>::Bind<&MatchPanel::OnTableBound>(Ref<MatchPanel>(this));
        tableReleasedHandler = System::Action<>::Bind<&MatchPanel::HideInfoPopup>(Ref<MatchPanel>(this));
        if (lobbyHooks.listenToTable == nullptr)
            LevelLog::Error(QUORAX_STR("Nothing registered gives the match panel the platform's table events."));
        else
            lobbyHooks.listenToTable(tableBoundHandler, tableReleasedHandler);
        DataTables::Load(Text(match_texts::kDataTableFolder), match_texts::kDataTable, true);
        DataTables::GetFloat(match_texts::kDataTable, match_texts::kPopupXColumn, match_texts::kStartRowKey);
        // The state is cleared before the requests are registered and the coroutines start, so
        // they begin with no match selected and empty tables. ResetState also sends the first
        // server time request when the time is not yet known.
        ResetState();
        RegisterRequests();
        StartCoroutine(WatcherRoutine());
        StartCoroutine(CountdownRoutine());
        StartCoroutine(SchedulerRoutine());
        infoPopup->GetComponent<MorvaEngine::UI::Button>()->get_onClick()->AddListener(
            MorvaEngine::Events::MorvaAction<>::Bind<&MatchPanel::HideInfoPopup>(Ref<MatchPanel>(this)));
        StartCoroutine(PopupRoutine());
        if (!Object::op_Implicit(linkSource))
            LevelLog::Error(Text(match_texts::kLogNoLink));
        linkHandler = System::Action<StringRef>::Bind<&MatchPanel::OnLinkClicked>(Ref<MatchPanel>(this));
        linkSource->add_LinkClicked(linkHandler);
    }

    // Undoes what Start hooked up. linkHandler is still null when Start never ran, and linkSource
    // may already be gone, so both are tested before the handler is removed.
    void MatchPanel::OnDestroy()
    {
        if (lobbyHooks.stopListening != nullptr)
            lobbyHooks.stopListening(tableBoundHandler, tableReleasedHandler);
        if (Object::op_Implicit(linkSource) && linkHandler.Get() != nullptr)
            linkSource->remove_LinkClicked(linkHandler);
        ItemPanelBase::OnDestroy();
    }

    void MatchPanel::Show(Ref<Array<Ref<System::Object>>> arguments)
    {
        // The base Show comes first, then the refresh. The first toggle is set on before
        // SwitchTab(0) so that the toggle row agrees with the tab; without a ranking A, SwitchTab
        // lands on the schedule instead.
        ItemPanelBase::Show(arguments);
        RefreshAll();
        tabToggles->at(0)->set_isOn(true);
        Debug::Log(Text(match_texts::kLogShow));
        SwitchTab(0);
    }

    // Does nothing in scene 0, so neither Show nor a click refreshes the items there. Direct calls
    // of BindItemsUnder are not affected by this test.
    void MatchPanel::RefreshAll()
    {
        if (RequestApi::get_Instance()->get_SceneIndex() != 0)
            ItemPanelBase::RefreshAll();
    }

    bool MatchPanel::RebindUnder(Ref<MorvaEngine::Component> component)
    {
        BindItemsUnder(component->get_gameObject());
        return true;
    }

    // [SECTION] Requests and replies
    void MatchPanel::SendRequest(int32_t kind)
    {
        // Filters a request by the state of the selected match. Kind 0 (live ranking) goes out
        // only while the match is open, kind 1 (last ranking) only when it is known and closed,
        // kind 2 (matches) without a condition, and kind 4 (server time) only until the time is
        // known. Other kinds, 3 among them, send nothing.
        bool known = false;
        const bool open = IsMatchOpen(selectedMatchId, known);
        switch (kind)
        {
        case 0:
            if (open)
            {
                SendRanking(match_texts::kLiveRanking);
                Debug::LogError(String::Concat(Text(match_texts::kLogLiveRequest), Number(myUserId)));
            }
            break;
        case 1:
            if (known && !open)
                SendRanking(match_texts::kLastRanking);
            break;
        case 2: SendMatches(); break;
        case 4:
            if (!serverTimeKnown)
                SendServerTime();
            break;
        default: break;
        }
    }

    // Sends {selected match, which} and picks the handler from the same value: live goes to
    // OnRankAReply, anything else to OnRankBReply. The handlers do not look at the reply's header,
    // so this pairing alone decides which ranking a reply fills.
    void MatchPanel::SendRanking(int32_t which)
    {
        Ref<MsgHead> head = New<MsgHead>();
        head->MsgId = match_texts::kRankingId;
        Ref<Array<int32_t>> args = Array<int32_t>::New(2);
        args->at(0) = selectedMatchId;
        args->at(1) = which;
        head->Args = args;
        Ref<HttpApi::ReplyCallback> callback = which == match_texts::kLiveRanking
                                                   ? HttpApi::ReplyCallback::Bind<&MatchPanel::OnRankAReply>(Ref<MatchPanel>(this))
                                                   : HttpApi::ReplyCallback::Bind<&MatchPanel::OnRankBReply>(Ref<MatchPanel>(this));
        HttpApi::get_Instance()->Send(head, Ref<System::Object>(), callback, true);
    }

    void MatchPanel::SendMatches()
    {
        Ref<MsgHead> head = New<MsgHead>();
        head->MsgId = match_texts::kMatchesId;
        Ref<Array<int32_t>> args = Array<int32_t>::New(1);
        args->at(0) = match_texts::kAllMatches;
        head->Args = args;
        HttpApi::get_Instance()->Send(head, Ref<System::Object>(), HttpApi::ReplyCallback::Bind<&MatchPanel::OnMatchesReply>(Ref<MatchPanel>(this)),
                                      true);
    }

    void MatchPanel::SendServerTime()
    {
        Ref<MsgHead> head = New<MsgHead>();
        head->MsgId = match_texts::kServerTimeId;
        HttpApi::get_Instance()->Send(head, Ref<System::Object>(),
                                      HttpApi::ReplyCallback::Bind<&MatchPanel::OnServerTimeReply>(Ref<MatchPanel>(this)), true);
    }

    namespace
    {
        // False (and the warning) for the empty reply; otherwise the reply is logged.
        bool Accept(const Ref<String>& reply)
        {
            if (String::op_Equality(reply, Text(match_texts::kEmptyReply)) || reply.Get() == nullptr)
            {
                Debug::LogWarning(Text(match_texts::kLogEmptyReply));
                return false;
            }
            Debug::Log(String::Concat(Text(match_texts::kLogReply), reply));
            return true;
        }
    }

    // Stores the list and works out places from the order of the array, as Place does not come
    // with the reply. For users 5, null, 9 with the own id 9, the entries get places 1 and 3 and
    // rank becomes 3: a null entry is skipped but still takes up a place. rank stays -1 when the
    // player is not listed, and score is written only when the player is found.
    bool MatchPanel::StoreRankList(Ref<RankArray> list, Ref<RankArray>& target, int32_t& rank, int32_t& score)
    {
        target = list;
        rank = -1;
        if (list.Get() == nullptr)
            return false;
        const int32_t me = MyId();
        for (int32_t i = 0; i < list->get_Length(); ++i)
        {
            Ref<RankEntry> entry = list->at(i);
            if (entry.Get() == nullptr)
                continue;
            entry->Place = i + 1;
            if (entry->UserId == me)
            {
                rank = i + 1;
                score = entry->Score;
            }
        }
        return true;
    }

    void MatchPanel::StoreRankListA(Ref<RankArray> list) { StoreRankList(list, rankListA, myRankA, myScoreA); }
    void MatchPanel::StoreRankListB(Ref<RankArray> list) { StoreRankList(list, rankListB, myRankB, myScoreB); }

    void MatchPanel::OnRankAReply(Ref<PackHead>, StringRef reply)
    {
        if (!Accept(reply))
            return;
        // A reply that does not read (a failure text) keeps the ranking shown.
        Ref<RankArray> list = PackUtil::FromJson<RankArray>(reply);
        if (list.Get() == nullptr)
            return;
        // Stored before ShowRankA, which fills the list and builds the prizes from rankListA.
        StoreRankListA(list);
        if (rankListA.Get() != nullptr)
            Debug::LogError(Text(match_texts::kLogRankA));
        ShowRankA();
    }

    void MatchPanel::OnRankBReply(Ref<PackHead>, StringRef reply)
    {
        if (!Accept(reply))
            return;
        // As with ranking A, a reply that gives no list leaves the stored ranking and the view as
        // they are.
        Ref<RankArray> list = PackUtil::FromJson<RankArray>(reply);
        if (list.Get() == nullptr)
            return;
        StoreRankListB(list);
        ShowRankB();
    }

    void MatchPanel::OnServerTimeReply(Ref<PackHead>, StringRef reply)
    {
        if (!Accept(reply))
            return;
        Ref<ServerTimeReply> time = PackUtil::FromJson<ServerTimeReply>(reply);
        if (time.Get() == nullptr)
            return;
        serverTime = time->Now;
        // The local clock is read in the same step as the server's time is stored, so the two
        // values form a pair; changing one without the other would break it. Once serverTimeKnown
        // is set, SendRequest and ResetState stop asking for the time.
        serverTimeReceivedAt = MorvaEngine::Time::get_realtimeSinceStartup();
        serverTimeKnown = true;
    }

    void MatchPanel::OnMatchesReply(Ref<PackHead>, StringRef reply)
    {
        if (!Accept(reply))
            return;
        Ref<Array<Ref<MatchInfo>>> list = PackUtil::FromJson<Array<Ref<MatchInfo>>>(reply);
        if (list.Get() == nullptr || list->get_Length() == 0)
            return;
        // A new list is filled first and replaces matches only when it holds at least one entry,
        // so an empty or all-null reply keeps the old matches. Null entries are left out here,
        // which is why the loops over matches read MatchId without a check.
        Ref<MatchList> fresh = New<MatchList>();
        for (const Ref<MatchInfo>& m : *list)
            if (m.Get() != nullptr)
                fresh->Add(m);
        if (fresh->get_Count() == 0)
            return;
        matches = fresh;
        if (fresh->get_Item(0)->Slots.Get() == nullptr)
            Debug::LogError(Text(match_texts::kLogNoSlots));
        Debug::Log(String::Concat(Text(match_texts::kLogMatches), reply));
        for (const Ref<MatchInfo>& m : *fresh)
            if (!openStates->ContainsKey(m->MatchId))
                openStates->Add(m->MatchId, false);
    }

    // Goes back to no selection and empty tables. matches is cleared in place, so anything else
    // holding the same list sees it become empty too. The server time survives the reset and is
    // asked for only when it is still unknown.
    void MatchPanel::ResetState()
    {
        Debug::LogWarning(Text(match_texts::kLogReset));
        rankListA = nullptr;
        myRankA = -1;
        selectedMatchId = -1;
        openStates->Clear();
        prizeEntries->Clear();
        matches->Clear();
        if (!serverTimeKnown)
            SendServerTime();
    }

    // [SECTION] Lists and tabs
    bool MatchPanel::IsToggleOn(int32_t index)
    {
        Debug::Log(String::Concat(Text(match_texts::kLogToggle), Number(index)));
        // The tabs have toggles 0 to 2 only; the schedule, tab 3, has none and is reached through
        // SwitchTab's fallback. A larger index is logged and counts as off, so the array is not
        // read past those three.
        if (index > 2)
        {
            Debug::LogError(String::Concat(Text(match_texts::kLogBadToggle), Number(index)));
            return false;
        }
        return tabToggles->at(index)->get_isOn();
    }

    void MatchPanel::FillList(Ref<ListView> view, Ref<Array<Ref<System::Object>>> items)
    {
        ListViewUtil::Fill(view, items, Ref<MorvaEngine::GameObject>(), 0);
    }

    namespace
    {
        template<class T>
        Ref<Array<Ref<System::Object>>> Objects(const Ref<Array<Ref<T>>>& array)
        {
            // The list view takes an array of plain objects, so the typed entries are copied one
            // by one into a new array. The entries themselves are shared, not cloned, and null
            // ones stay null at their index.
            Ref<Array<Ref<System::Object>>> out = Array<Ref<System::Object>>::New(array->get_Length());
            for (int32_t i = 0; i < array->get_Length(); ++i)
                out->at(i) = array->at(i);
            return out;
        }
        template<class T>
        Ref<Array<Ref<System::Object>>> Objects(const Ref<System::Collections::Generic::List<Ref<T>>>& list)
        {
            Ref<Array<Ref<System::Object>>> out = Array<Ref<System::Object>>::New(list->get_Count());
            for (int32_t i = 0; i < list->get_Count(); ++i)
                out->at(i) = list->get_Item(i);
            return out;
        }
    }

    void MatchPanel::ShowRankA()
    {
        // The tab changes only when its toggle is on, so a reply that arrives while the player
        // looks at another tab fills the list without pulling them away. SwitchTab runs before the
        // null test because it is what brings up the schedule when there is no ranking.
        if (IsToggleOn(0))
        {
            Debug::Log(Text(match_texts::kLogShow));
            SwitchTab(0);
        }
        if (rankListA.Get() == nullptr)
            return;
        FillList(listAView, Objects(rankListA));
        // Needs rankListA, so it runs after the test above. The popup and the extra items are
        // bound last, when the list and prizes are up to date.
        BuildPrizeList();
        BindItemsUnder(infoPopup);
        BindItemsUnder(listAExtra->get_gameObject());
    }

    void MatchPanel::ShowRankB()
    {
        if (IsToggleOn(1))
            SwitchTab(1);
        if (rankListB.Get() == nullptr)
            return;
        FillList(listBView, Objects(rankListB));
        const int32_t shown = UserInRankListB();
        for (int32_t i = 0; i < listBMarkers->get_Length(); ++i)
            listBMarkers->at(i)->SetActive(i == shown);
        BindItemsUnder(listBExtra->get_gameObject());
    }

    void MatchPanel::SwitchTab(int32_t k)
    {
        Debug::Log(String::Concat(Text(match_texts::kLogSwitch), Number(k)));
        // Tabs 0 and 1 need their ranking; without it the schedule takes their place. For k = 1
        // with no ranking B, the text for tab 1 is set, ShowSchedule runs, k becomes 3, and
        // currentTab ends as 3 rather than 1.
        if ((k == 0 && rankListA.Get() == nullptr) || (k == 1 && rankListB.Get() == nullptr))
        {
            Debug::Log(String::Concat(Text(match_texts::kLogNoRanking), Number(k)));
            // Has to come before ShowSchedule, which replaces this text with its header when it
            // finds entries and leaves it standing when it does not. It also has to come before k
            // changes, since k is the index of the text.
            statusText->set_text(Text(match_texts::kEmptyTexts[k]));
            ShowSchedule();
            k = 3;
        }
        for (int32_t i = 0; i < tabs->get_Length(); ++i)
        {
            // Runs on every switch, whichever tab is chosen, and before the prize tab's own active
            // state is set.
            if (i == 2)
                GameUi::NotifyChildren(prizeView->get_gameObject());
            tabs->at(i)->SetActive(i == k);
        }
        previousTab = currentTab;
        currentTab = k;
    }

    // Names one place or a range of places, with the end included. first 4 and count 1 give 4
    // alone; first 4 and count 3 give 4 to 6, since the end is 4 + 3 - 1.
    Ref<String> MatchPanel::PlaceText(int32_t first, int32_t count)
    {
        if (count == 1)
            return String::Concat(Text(match_texts::kPlacePrefix), Number(first), Text(match_texts::kPlaceSuffix));
        Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(5);
        parts->at(0) = Text(match_texts::kPlacePrefix);
        parts->at(1) = Number(first);
        parts->at(2) = Text(match_texts::kRangeSeparator);
        parts->at(3) = Number(first + count - 1);
        parts->at(4) = Text(match_texts::kPlaceSuffix);
        return String::Concat(parts);
    }

    // An amount of zero or less is left out. With both present, B comes first and A follows the
    // joiner without its own prefix: amountA 10 and amountB 5 read as B prefix, 5, joiner, 10.
    Ref<String> MatchPanel::PrizeText(int32_t amountA, int32_t amountB)
    {
        if (amountA > 0 && amountB > 0)
            return String::Concat(Text(match_texts::kPrizeBPrefix), Number(amountB), Text(match_texts::kPrizeJoiner), Number(amountA));
        if (amountA > 0)
            return String::Concat(Text(match_texts::kPrizeAPrefix), Number(amountA));
        if (amountB > 0)
            return String::Concat(Text(match_texts::kPrizeBPrefix), Number(amountB));
        return Text(match_texts::kNoPrize);
    }

    // Turns the tiers of the selected match's open slot into rows. Without a ranking A or an open
    // slot, the entries are cleared and the method returns before the view is filled again.
    void MatchPanel::BuildPrizeList()
    {
        prizeEntries->Clear();
        if (rankListA.Get() == nullptr)
            return;
        Ref<MatchSlot> slot = FindOpenSlot(selectedMatchId);
        if (slot.Get() == nullptr)
            return;
        int32_t r = 0;
        if (slot->Tiers.Get() != nullptr)
        {
            for (const Ref<PrizeTier>& tier : *slot->Tiers)
            {
                if (tier.Get() == nullptr)
                    continue;
                // r counts the places already given out, so each tier starts at r + 1. Tiers of 1,
                // 1 and 3 places give the rows 1, 2 and 3 to 5. A null tier adds no row and does
                // not move r.
                const int32_t c = tier->PlaceCount;
                prizeEntries->Add(New<PrizeEntry>(PlaceText(r + 1, c), PrizeText(tier->AmountA, tier->AmountB)));
                r += c;
            }
        }
        FillList(prizeView, Objects(prizeEntries));
    }

    void MatchPanel::ShowSchedule()
    {
        Debug::Log(String::Concat(Text(match_texts::kLogScheduleCount), Number(matches.Get() != nullptr ? matches->get_Count() : 0)));
        // The view is hidden first and shown again only when there are entries. Each early return
        // therefore leaves it hidden, with the status text as the caller set it.
        scheduleView->get_gameObject()->SetActive(false);
        if (matches.Get() == nullptr || matches->get_Count() == 0)
            return;
        scheduleEntries->Clear();
        for (const Ref<MatchInfo>& m : *matches)
        {
            Debug::Log(String::Concat(Text(match_texts::kLogScheduleMatch), Number(selectedMatchId), QUORAX_STR(" / "), Number(m->MatchId)));
            // Only the selected match contributes rows, and a match without slots is passed over.
            // With selectedMatchId at -1, no ordinary match id fits and the schedule normally
            // stays hidden.
            if (m->MatchId != selectedMatchId || m->Slots.Get() == nullptr)
                continue;
            for (const Ref<MatchSlot>& slot : *m->Slots)
            {
                if (slot.Get() == nullptr)
                    continue;
                StringRef day, time, prize;
                FormatSlot(slot, day, time, prize);
                scheduleEntries->Add(New<ScheduleEntry>(day, time, prize));
            }
        }
        if (scheduleEntries->get_Count() == 0)
            return;
        statusText->set_text(Text(match_texts::kScheduleHeader));
        scheduleView->get_gameObject()->SetActive(true);
        FillList(scheduleView, Objects(scheduleEntries));
    }

    // Acts only on links whose first part is the match link's name, and only in scenes 1 and 2.
    // Other links are ignored without a log line, since the source may raise clicks meant for
    // something else.
    void MatchPanel::OnLinkClicked(StringRef link)
    {
        if (link.Get() == nullptr)
            return;
        Ref<Array<StringRef>> parts = link->Split(match_texts::kLinkSeparator);
        if (!String::op_Equality(parts->at(0), Text(match_texts::kMatchLinkName)))
            return;
        Ref<RequestApi> api = RequestApi::get_Instance();
        const int32_t scene = api->get_SceneIndex();
        if (scene != 2 && scene != 1)
            return;
        api->ChangeScene(match_texts::kLinkScene, -1);
        Hide();
    }

    // [SECTION] Dispatch
    int32_t MatchPanel::NameIndex(Ref<UiItem> item, Ref<NameTable>& table, const char* const* names, int32_t count)
    {
        // Gives the position of the item's first name part in names, or -1 when there is no such
        // part or it is not listed. The table is built on first use and kept by the caller's
        // reference, so each table must always be passed with the same names and count; a
        // different array later would not be read.
        Ref<Array<StringRef>> parts = item->get_NameParts();
        if (parts.Get() == nullptr || parts->get_Length() == 0 || parts->at(0).Get() == nullptr)
            return -1;
        if (table.Get() == nullptr)
        {
            Ref<NameTable> built = New<NameTable>();
            for (int32_t i = 0; i < count; ++i)
                built->set_Item(Text(names[i]), i);
            table = built;
        }
        int32_t index = -1;
        return table->TryGetValue(parts->at(0), index) ? index : -1;
    }

    bool MatchPanel::OnItemClick(Ref<UiItem> item, Ref<System::Object> data)
    {
        ItemPanelBase::OnItemClick(item, data);
        // The case numbers are positions in kClickNames, so reordering that array changes what
        // each click does, and a new name also needs the count 5 raised.
        switch (NameIndex(item, clickNames, match_texts::kClickNames, 5))
        {
        case 0: Hide(); break;
        case 1: ShowRankA(); break;
        case 2: ShowRankB(); break;
        case 3:
            // The rows are built before the tab is shown, so it opens with the prizes of the
            // current selection.
            BuildPrizeList();
            SwitchTab(2);
            break;
        case 4: Show(Array<Ref<System::Object>>::New(0)); break;
        default: break;
        }
        // Runs after every click, known or not, so bound items pick up whatever the action
        // changed.
        RefreshAll();
        return true;
    }

    void MatchPanel::BindItem(Ref<UiItem> item)
    {
        ItemPanelBase::BindItem(item);
        // The first name part picks the case by its position in kBindNames, and the second, where
        // a row has several fields, picks the field. An unknown name, an unknown field or data of
        // another type returns before SetItemVisual, which leaves the item as it was.
        const int32_t action = NameIndex(item, bindNames, match_texts::kBindNames, 12);
        if (action < 0)
            return;
        Ref<Array<StringRef>> parts = item->get_NameParts();
        const StringRef sub = parts->get_Length() > 1 ? parts->at(1) : StringRef();
        const auto is = [&sub](const char* name) { return String::op_Equality(sub, Text(name)); };
        StringRef sprite, container, text;
        switch (action)
        {
        case 0:
        {
            Ref<ScheduleEntry> e = As<ScheduleEntry>(item->GetData());
            if (e.Get() == nullptr)
                return;
            if (is(match_texts::kSubWeekday))
                text = e->WeekdayText;
            else if (is(match_texts::kSubTime))
                text = e->TimeText;
            else if (is(match_texts::kSubPrize))
                text = e->PrizeText;
            else
                return;
            break;
        }
        case 1:
        {
            Ref<RankEntry> e = As<RankEntry>(item->GetData());
            if (e.Get() == nullptr)
                return;
            if (is(match_texts::kSubNickname))
                text = e->Nickname;
            else if (is(match_texts::kSubScore))
                text = Number(e->Score);
            else if (is(match_texts::kSubPlace))
                text = Number(e->Place);
            else if (is(match_texts::kSubMedal))
            {
                sprite = String::Concat(rankAtlas, Text(match_texts::kMedalSuffix));
                // Places 1 to 3 each have a sprite of their own, named by prefix and place, and
                // later ones share the plain sprite: place 2 gives prefix + 2, place 4 the plain
                // one.
                container = e->Place < 4 ? String::Concat(Text(match_texts::kMedalPrefix), Number(e->Place)) : Text(match_texts::kPlainPlaceSprite);
            }
            else
                return;
            break;
        }
        case 2:
        {
            Ref<PrizeEntry> e = As<PrizeEntry>(item->GetData());
            if (e.Get() == nullptr)
                return;
            if (is(match_texts::kSubRange))
                text = e->PlaceText;
            else if (is(match_texts::kSubPrize))
                text = e->PrizeText;
            else
                return;
            break;
        }
        case 3:
            // Shows start and end of the current slot in one time format, or the not-started text
            // while currentSlot is null.
            text = currentSlot.Get() != nullptr
                       ? String::Concat(currentSlot->StartTime.ToString(Text(match_texts::kTimeFormat)), Text(match_texts::kRangeSeparator),
                                        currentSlot->EndTime.ToString(Text(match_texts::kTimeFormat)))
                       : Text(match_texts::kNotStarted);
            break;
        case 4: text = Number(myScoreA); break;
        // Places count from 1 and -1 stands for not listed, so the sign test is enough to choose
        // between the number and the text.
        case 5: text = myRankA >= 0 ? Number(myRankA) : Text(match_texts::kNotRanked); break;
        case 6:
            text = myRankB >= 0 ? String::Concat(Text(match_texts::kLastPlacePrefix), Number(myRankB), Text(match_texts::kLastPlaceSuffix))
                                : Text(match_texts::kLastNotRanked);
            break;
        case 7: text = Number(myScoreB); break;
        case 8:
            // Writes to the panel's own avatarImage, not to the item, and returns so that
            // SetItemVisual is not called with empty values.
            avatarImage->set_sprite(AvatarHolder::GetSprite());
            return;
        case 9: text = RequestApi::get_Instance()->get_MyPlayer()->Nickname; break;
        case 10:
            // Three outcomes: no ranking gives a bare zero, a ranking without the player gives the
            // label and zero, and otherwise the label and the place. Case 5 shows a text for the
            // unranked player instead.
            text = rankListA.Get() != nullptr
                       ? String::Concat(Text(match_texts::kPlaceLabel), myRankA >= 0 ? Number(myRankA) : Text(match_texts::kZero))
                       : Text(match_texts::kZero);
            break;
        case 11:
            text = rankListA.Get() != nullptr ? String::Concat(Text(match_texts::kScoreLabel), Number(myScoreA)) : Text(match_texts::kZero);
            break;
        default: return;
        }
        // The shared end of the cases that fill sprite, container or text; whatever a case did not
        // set is passed as null.
        GameUi::SetItemVisual(item, sprite, text, false, container, 3);
    }
}

// Place is kept out of serialization because StoreRankList sets it from the entry's position in
// the reply.
QUORAX_REGISTER(game::RankEntry, game::kBaseUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(UserId);
    QUORAX_FIELD(Score);
    QUORAX_FIELD(Nickname);
    QUORAX_FIELD(Place, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t, int32_t, Ref<System::String>, int32_t);
}

// One step of a slot's prizes. PlaceCount is how many consecutive places share the two amounts,
// not a place number; BuildPrizeList adds the counts up to find where each tier begins.
QUORAX_REGISTER(game::PrizeTier, game::kBaseUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(PlaceCount);
    QUORAX_FIELD(AmountA);
    QUORAX_FIELD(AmountB);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t, int32_t, int32_t);
}

// Tiers may be null: BuildPrizeList then shows an empty prize list.
QUORAX_REGISTER(game::MatchSlot, game::kBaseUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(StartTime);
    QUORAX_FIELD(EndTime);
    QUORAX_FIELD(Weekdays);
    QUORAX_FIELD(Tiers);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(System::DateTime, System::DateTime, Ref<System::String>, Ref<Array<Ref<game::PrizeTier>>>);
}

// Slots may be null: OnMatchesReply logs it for the first match and still keeps the match, and
// ShowSchedule skips it.
QUORAX_REGISTER(game::MatchInfo, game::kBaseUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(MatchId);
    QUORAX_FIELD(Slots);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t, Ref<Array<Ref<game::MatchSlot>>>);
}

QUORAX_REGISTER(game::ServerTimeReply, game::kBaseUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(Now);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(System::DateTime);
}

// A finished row of the prize list. It is built on the client from a tier, not read from a reply,
// so it holds ready texts that BindItem copies straight to the items.
QUORAX_REGISTER(game::PrizeEntry, game::kBaseUiImage)
{
    QUORAX_FIELD(PlaceText);
    QUORAX_FIELD(PrizeText);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<System::String>, Ref<System::String>);
}

// A finished row of the schedule, with the three texts that FormatSlot gives for one slot.
QUORAX_REGISTER(game::ScheduleEntry, game::kBaseUiImage)
{
    QUORAX_FIELD(WeekdayText);
    QUORAX_FIELD(TimeText);
    QUORAX_FIELD(PrizeText);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<System::String>, Ref<System::String>, Ref<System::String>);
}

QUORAX_REGISTER(game::ScheduledRequest, game::kBaseUiImage)
{
    QUORAX_FIELD(Kind);
    QUORAX_FIELD(Period);
    QUORAX_FIELD(Repeat);
    QUORAX_FIELD(Countdown);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t, int32_t, bool, int32_t);
}

// The widget fields from infoPopup to avatarImage are used by the methods above without being
// assigned there, so they must be filled before Start runs. The fields marked as not serialized
// hold state built at run time, by the constructor, the replies or the selection.
QUORAX_REGISTER(game::MatchPanel, game::kBaseUiImage)
{
    QUORAX_FIELD(infoPopup);
    QUORAX_FIELD(statusText);
    QUORAX_FIELD(tabToggles);
    QUORAX_FIELD(listBMarkers);
    QUORAX_FIELD(listAExtra);
    QUORAX_FIELD(listBExtra);
    QUORAX_FIELD(listAView);
    QUORAX_FIELD(listBView);
    QUORAX_FIELD(prizeView);
    QUORAX_FIELD(scheduleView);
    QUORAX_FIELD(linkSource);
    QUORAX_FIELD(tabs);
    QUORAX_FIELD(countdownTexts);
    QUORAX_FIELD(avatarImage);
    QUORAX_FIELD(extraNumber);
    QUORAX_FIELD(currentSlot, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(prizeEntries, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(scheduleEntries, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(openStates, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(selectedMatchId, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(myUserId, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(serverTime, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(serverTimeReceivedAt, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(serverTimeKnown, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(onOpenStateChanged, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(requestSchedule, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(infoPopupPending, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(featureEnabled);
    QUORAX_FIELD(rankListA);
    QUORAX_FIELD(myRankA);
    QUORAX_FIELD(myScoreA);
    QUORAX_FIELD(rankListB);
    QUORAX_FIELD(myRankB);
    QUORAX_FIELD(myScoreB);
    QUORAX_FIELD(matches);
    QUORAX_FIELD(instance, QUORAX_PRIVATE);
    QUORAX_FIELD(rankAtlas);
    QUORAX_FIELD(stateAtlas);
    QUORAX_FIELD(bindNames, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(EnsureCreated);
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(ShowPanel);
    QUORAX_METHOD(IsFeatureEnabled);
    QUORAX_METHOD(EnsureInitialised);
    QUORAX_METHOD(SetMyUserId);
    QUORAX_METHOD(SelectMatch);
    QUORAX_METHOD(ClearSelection);
    QUORAX_METHOD(get_OpenStates);
    QUORAX_METHOD(set_OpenStates);
    QUORAX_METHOD(get_RequestSchedule);
    QUORAX_METHOD(set_RequestSchedule);
    QUORAX_METHOD(get_ExtraNumber);
    QUORAX_METHOD(set_ExtraNumber);
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(OnDestroy, QUORAX_PRIVATE);
    QUORAX_METHOD(Show);
    QUORAX_METHOD(RefreshAll);
    QUORAX_METHOD(BindItem);
    QUORAX_METHOD(OnItemClick);
    QUORAX_METHOD(StartRoutine);
    QUORAX_METHOD(RebindUnder);
    QUORAX_METHOD(SendRequest);
    QUORAX_METHOD(OnRankAReply);
    QUORAX_METHOD(OnRankBReply);
    QUORAX_METHOD(OnServerTimeReply);
    QUORAX_METHOD(OnMatchesReply);
    QUORAX_METHOD(ShowRankA);
    QUORAX_METHOD(ShowRankB);
    QUORAX_METHOD(SwitchTab);
    QUORAX_METHOD(BuildPrizeList);
    QUORAX_METHOD(ShowSchedule);
    QUORAX_METHOD(OnLinkClicked);
    QUORAX_METHOD(IsSlotOpen);
    QUORAX_METHOD(OpenSlotIndex);
    QUORAX_METHOD(FindOpenSlot);
    QUORAX_METHOD(DayName);
    QUORAX_METHOD(FormatTopPrize);
    QUORAX_METHOD(MatchName);
    QUORAX_METHOD(UserInRankListB);
    QUORAX_METHOD(ScheduleRequest);
    QUORAX_METHOD(RegisterRequests);
    QUORAX_METHOD(OnTableBound);
    QUORAX_METHOD(HideInfoPopup);
    QUORAX_METHOD(RequestLastRanking);
    QUORAX_METHOD(FindMatchIndex);
    QUORAX_METHOD(ServerNow);
    QUORAX_METHOD(IsServerDayListed);
    QUORAX_METHOD(FormatCount);
    QUORAX_METHOD(FormatTriple);
}
