/*
 * Runs the lobby's daily check-in panel, with its activity and notice tabs, detail pages and row
 * of day labels. Open hands the lobby's item binder to both lists; from then on BindItem fills the
 * list items and OnClick sends clicks to the matching action, both choosing by the item's name. A
 * check-in goes out through RequestApi, and OnCheckInReply turns the answer into a new streak,
 * coins or a notice. The streak lives in the shared DailyState, and the read marks of activities
 * in the shared defaults table, so neither belongs to the panel itself.
 */
#include "Game/Lobby/CheckInPanel.h"
#include "Game/Common/GameText.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameDefaults.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/ListView.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/PictureCatalog.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/UI/ClientUi.h"
#include "Game/Lobby/LobbyController.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/UI/DailyState.h"
#include "Game/UI/DialogTexts.h"
#include "Game/UI/NameDispatch.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Debug;
    using MorvaEngine::Object;
    using System::String;
    using StringRef = CheckInPanel::StringRef;

    namespace
    {
        void SetText(const Ref<UiItem>& item, StringRef text) { GameUi::SetItemVisual(item, StringRef(), text, false, StringRef(), 3); }
        // ListViewUtil::Fill takes an array of plain objects, so the typed array is copied element
        // by element. The elements are shared with the source, and items must not be null.
        template<class T> Ref<Array<Ref<System::Object>>> Objects(const Ref<Array<T>>& items)
        {
            Ref<Array<Ref<System::Object>>> out = Array<Ref<System::Object>>::New(items->get_Length());
            for (int32_t i = 0; i < items->get_Length(); ++i)
                out->at(i) = items->at(i);
            return out;
        }
    }

    // Fills the class-wide tables. An activity's position in the key list matters, because list
    // indexes serve as activity ids in the rest of the panel.
    void CheckInPanel::StaticConstructor()
    {
        dayTable = Array<int32_t>::New(7);
        for (int32_t i = 0; i < 7; ++i)
            dayTable->at(i) = kDayValues[i];
        activityKeyList = New<ListOf<StringRef>>();
        for (const char* key : dialog_texts::kActivityKeys)
            activityKeyList->Add(Text(key));
    }

    Ref<CheckInPanel::ListOf<StringRef>> CheckInPanel::get_ActivityKeys()
    {
        // Makes sure the static set-up has run, since activityKeyList does not exist before it.
        // The caller gets the shared list itself, not a copy.
        TypeInit<CheckInPanel>();
        return activityKeyList;
    }

    // The key is the click name of case 3 in OnClick followed by the id. Changing that name would
    // therefore also change the keys under which read marks are stored.
    StringRef CheckInPanel::ActivityKey(int32_t id) { return String::Concat(Text(dialog_texts::kCheckInClickNames[3]), System::ToString(id)); }

    // An activity with no stored value counts as unread, so new ones need no entry in advance. Any
    // value other than the unread mark means read.
    bool CheckInPanel::IsActivityUnread(int32_t id)
    {
        StringRef value = GameDefaults::get_SharedTable()->GetValue(ActivityKey(id));
        return String::IsNullOrEmpty(value) || String::op_Equality(value, Text(dialog_texts::kActivityUnread));
    }

    // Drops the two action tables that OnClick and BindItem hand to ItemActionOf.
    void CheckInPanel::ResetForTests()
    {
        clickActions = nullptr;
        bindActions = nullptr;
    }

    void CheckInPanel::Open()
    {
        Ref<LobbyController> lobby = As<LobbyController>(data);
        // The panel also opens without a lobby: the log then has no context object, and both lists
        // get a null binder.
        const bool hasLobby = Object::op_Implicit(lobby);
        Debug::Log(Text(dialog_texts::kLogOpen), hasLobby ? Ref<Object>(lobby->get_gameObject()) : Ref<Object>());
        Ref<ItemBinder> binder = hasLobby ? lobby->get_ItemBinder() : Ref<ItemBinder>();
        // Both lists have their binder before the first tab is switched on and the lists are
        // reset.
        activityList->itemBinder = binder;
        noticeList->itemBinder = binder;
        tabToggles->at(0)->set_isOn(true);
        activityList->SetValueAndReset(1);
        noticeList->SetValueAndReset(1);
        RefreshDays();
    }

    // Shows at most one page. An index outside the list hides them all.
    void CheckInPanel::ShowOnly(Ref<ListOf<Ref<MorvaEngine::GameObject>>> pages, int32_t index)
    {
        for (int32_t i = 0; i < pages->get_Count(); ++i)
            pages->get_Item(i)->SetActive(i == index);
    }

    void CheckInPanel::ShowActivities()
    {
        selectedTab = 0;
        ShowOnly(tabPages, 0);
        // The activity list is filled only once; later visits just show the page. ShowNotices, in
        // contrast, fills its list on each call.
        if (activityList->items->get_Count() > 0)
            return;
        // Keys already set on the panel win. Otherwise the class-wide keys are copied into a new
        // list, so a change to the panel's list leaves the shared one alone.
        if (activityKeys.Get() == nullptr || activityKeys->get_Count() == 0)
        {
            activityKeys = New<ListOf<StringRef>>();
            activityKeys->AddRange(get_ActivityKeys()->ToArray());
        }
        Debug::Log(String::Concat(Text(dialog_texts::kLogActivityCount), System::ToString(activityKeys->get_Count())));
        ListViewUtil::Fill(activityList, Objects(activityKeys->ToArray()), Ref<MorvaEngine::GameObject>(), 0);
    }

    void CheckInPanel::ShowNotices()
    {
        selectedTab = 1;
        ShowOnly(tabPages, 1);
        ListViewUtil::Fill(noticeList, Objects(PictureCatalog::get_Instance()->GetEntries()), Ref<MorvaEngine::GameObject>(), 0);
    }

    void CheckInPanel::ShowDetail(int32_t index) { ShowOnly(detailPages, index); }

    void CheckInPanel::ShowPicture(Ref<PictureEntry> item)
    {
        // A picture without a width has no height to scale to: leave the shown one.
        if (item->width <= 0)
        {
            Debug::LogError(String::Concat(Text(dialog_texts::kLogNoPictureWidth), item->name));
            return;
        }
        // The width is fixed and the height keeps the picture's proportions: an entry of 400 by
        // 200 gets a height of half kPictureWidth. The casts keep the division in floating point.
        const MorvaEngine::Vector2 size(kPictureWidth, kPictureWidth / (float)item->width * (float)item->height);
        Ref<MorvaEngine::RectTransform> picture = noticePicture->get_rectTransform();
        picture->set_sizeDelta(size);
        pictureFrame->set_sizeDelta(size);
        noticePicture->set_sprite(PictureCatalog::get_Instance()->GetSprite(item->name));
        picture->SetParent(pictureFrame);
        const float pictureHeight = picture->get_sizeDelta().y;
        const float frameHeight = pictureFrame->get_sizeDelta().y;
        // The offset lines up the top edges of picture and frame when both have centred pivots:
        // heights of 600 and 400 would give -100. With equal heights it is 0.
        picture->set_localPosition(MorvaEngine::Vector3(0.0f, -(pictureHeight / 2.0f - frameHeight / 2.0f), 0.0f));
    }

    void CheckInPanel::RefreshDays()
    {
        const int32_t streak = DailyState::get_Instance()->GetStreak();
        LevelLog::Info(String::Concat(Text(dialog_texts::kLogStreak), System::ToString(streak)));
        if (dayLabels.Get() == nullptr)
            return;
        // The first labels, as many as the streak, are marked as checked: a streak of 3 marks
        // indexes 0 to 2. A streak longer than the list marks them all.
        for (int32_t i = 0; i < dayLabels->get_Count(); ++i)
        {
            Ref<MorvaEngine::UI::Text> label = dayLabels->get_Item(i);
            const bool checked = i < streak;
            label->set_color(checked ? MorvaEngine::Color(1.0f, 0.8f, 0.09f, 1.0f) : MorvaEngine::Color(0.275f, 0.71f, 0.15f, 1.0f));
            label->set_text(Text(checked ? dialog_texts::kDayChecked : dialog_texts::kDayOpen));
        }
    }

    void CheckInPanel::RequestCheckIn()
    {
        // A day already recorded as done is answered locally, without a request to the server.
        if (DailyState::get_Instance()->IsCheckedInToday())
        {
            NoticeService::get_Instance()->ShowStyled(Text(dialog_texts::kAlreadyCheckedIn), 1);
            return;
        }
        Debug::Log(Text(dialog_texts::kLogRequest));
        RequestApi::get_Instance()->SendWithReply(
            kCheckInId, System::Action<Ref<PackHead>, Ref<String>>::Bind<&CheckInPanel::OnCheckInReply>(Ref<CheckInPanel>(this)), true);
    }

    void CheckInPanel::OnCheckInReply(Ref<PackHead> reply, Ref<String> status)
    {
        // The failure text is tested before the reply is looked at, and an empty reply is ruled
        // out next, so the first value can be read below.
        if (String::op_Equality(status, Text(HttpApi::kFailureText)))
        {
            NoticeService::get_Instance()->Show(Text(dialog_texts::kCheckInFailed));
            return;
        }
        if (reply.Get() == nullptr || reply->Args.Get() == nullptr || reply->Args->get_Length() == 0)
        {
            Debug::LogError(Text(dialog_texts::kLogNoValues));
            return;
        }
        Ref<DailyState> daily = DailyState::get_Instance();
        // The first value carries the outcome: negative means no check-in, a value below
        // kStreakLimit is the new streak, and a higher one is a finished week with the streak
        // inside it.
        const int32_t v = reply->Args->at(0);
        if (v < 0)
        {
            if (v == kRefusedValue)
            {
                Debug::LogError(Text(dialog_texts::kLogRefused));
                NoticeService::get_Instance()->Show(Text(dialog_texts::kCheckInRefused));
            }
            else
            {
                Debug::LogError(Text(dialog_texts::kLogAlreadyDone));
                NoticeService::get_Instance()->ShowStyled(Text(dialog_texts::kAlreadyCheckedIn), 1);
            }
            return;
        }
        if (v < kStreakLimit)
        {
            daily->Streak = v;
            // Without a reward the server's answer ends here (LastCheckIn stays).
            if (reply->Args->get_Length() < 2)
                return;
            const int32_t reward = reply->Args->at(1);
            Ref<Array<Ref<System::Object>>> pairs = Array<Ref<System::Object>>::New(1);
            // The reward goes to the reward call as the second half of one pair. The call is made
            // on the lobby's object if data is a component, otherwise on the panel's own.
            pairs->at(0) = New<IntPair>(0, reward);
            Ref<MorvaEngine::Component> ownerComponent = As<MorvaEngine::Component>(data);
            ClientUi::NotifyPanelAndLoadScene(ownerComponent.Get() != nullptr ? ownerComponent->get_gameObject() : get_gameObject(), 0,
                                              Text(dialog_texts::kRewardCall), pairs);
            Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
            // The balance shown on the client is raised here by the reward; the reply's values are
            // not read as a new total. With 100 coins and a reward of 50 it becomes 150.
            me->set_Coins(me->get_Coins() + reward);
        }
        else
        {
            // The streak is the value less 10, so 17 would be stored as 7. This branch shows a
            // notice and adds no coins.
            daily->Streak = v - 10;
            NoticeService::get_Instance()->Show(Text(dialog_texts::kWeekDone));
        }
        // Reached only after a rewarded day or a finished week; the other answers have returned
        // before this.
        daily->LastCheckIn = System::DateTime::get_Now();
        RefreshDays();
    }

    // Returns true only while input is locked, which stops the click here. After an action it
    // still returns false, as it does for an unknown name or a hidden panel.
    bool CheckInPanel::OnClick(Ref<UiItem> item)
    {
        if (!get_gameObject()->get_activeInHierarchy())
            return false;
        if (IsInputLockedB())
            return true;
        switch (ItemActionOf(item, clickActions, dialog_texts::kCheckInClickNames, 6))
        {
        case 0: Close(); break;
        case 1: ShowActivities(); break;
        case 2: ShowNotices(); break;
        case 3: MarkActivityRead(item); break;
        case 4: RequestCheckIn(); break;
        case 5:
        {
            Ref<PictureEntry> notice = As<PictureEntry>(item->GetData());
            // Item data of another type gives null, and the click then changes nothing.
            if (notice.Get() != nullptr)
                ShowPicture(notice);
            break;
        }
        default: break;
        }
        return false;
    }

    void CheckInPanel::MarkActivityRead(Ref<UiItem> item)
    {
        // The index in the list is the activity's id: it builds the storage key and also picks the
        // detail page to show.
        const int32_t id = item->listItem->entry->index;
        StringRef key = ActivityKey(id);
        Ref<ConfigTable> table = GameDefaults::get_SharedTable();
        // A key without a value has to be added as a whole line first; an existing one only has
        // its value replaced.
        if (String::IsNullOrEmpty(table->GetValue(key)))
            table->AddLine(String::Concat(key, Text(dialog_texts::kActivityLineSuffix)));
        else
            table->SetValue(key, Text(dialog_texts::kActivityRead));
        Ref<LobbyController> lobby = As<LobbyController>(data);
        // The lobby keeps its own unread display, so it is told of the key before it refreshes.
        if (Object::op_Implicit(lobby))
        {
            lobby->MarkRead(key);
            lobby->RefreshUnread();
        }
        ShowDetail(id);
        RefreshDays();
    }

    // Returns true if the item was handled or input is locked, and false for a hidden panel or a
    // name that is not one of the three.
    bool CheckInPanel::BindItem(Ref<UiItem> item)
    {
        if (!get_gameObject()->get_activeInHierarchy())
            return false;
        if (IsInputLockedA())
            return true;
        switch (ItemActionOf(item, bindActions, dialog_texts::kCheckInBindNames, 3))
        {
        case 0: BindActivity(item, item->get_NameParts()); break;
        case 1:
        {
            Ref<PictureEntry> notice = As<PictureEntry>(item->GetData());
            if (notice.Get() != nullptr)
                SetText(item, notice->name);
            break;
        }
        case 2: SetText(item, System::ToString(DailyState::get_Instance()->GetStreak())); break;
        default: return false;
        }
        return true;
    }

    void CheckInPanel::BindActivity(Ref<UiItem> item, Ref<Array<StringRef>> parts)
    {
        // The second part of the item's name picks what to fill; an item with a shorter name is
        // left as it is.
        if (parts->get_Length() < 2)
            return;
        StringRef part = parts->at(1);
        if (String::op_Equality(part, Text(dialog_texts::kActivityParts[0])))
        {
            StringRef text = As<String>(item->GetData());
            if (text.Get() != nullptr)
                SetText(item, text);
        }
        else if (String::op_Equality(part, Text(dialog_texts::kActivityParts[1])))
            item->image->set_enabled(item->listItem->entry->index == 0);
        else if (String::op_Equality(part, Text(dialog_texts::kActivityParts[2])))
            item->image->set_enabled(IsActivityUnread(item->listItem->entry->index));
    }
}

QUORAX_REGISTER(game::CheckInPanel, game::kBaseUiImage)
{
    QUORAX_FIELD(tabToggles);
    QUORAX_FIELD(activityList);
    QUORAX_FIELD(noticeList);
    QUORAX_FIELD(tabPages);
    QUORAX_FIELD(dayLabels);
    QUORAX_FIELD(detailPages);
    QUORAX_FIELD(noticePicture);
    QUORAX_FIELD(pictureFrame);
    QUORAX_FIELD(selectedTab);
    QUORAX_FIELD(activityKeys);
    // This table and activityKeyList are the two that StaticConstructor fills for the whole class.
    QUORAX_FIELD(dayTable);
    QUORAX_FIELD(activityKeyList);
    QUORAX_FIELD(clickActions);
    QUORAX_FIELD(bindActions);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Open);
    QUORAX_METHOD(RefreshDays);
    QUORAX_METHOD(ShowActivities);
    QUORAX_METHOD(ShowNotices);
    QUORAX_METHOD(ShowDetail);
    QUORAX_METHOD(ShowPicture);
    QUORAX_METHOD(RequestCheckIn);
    QUORAX_METHOD(OnCheckInReply);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(BindItem);
    QUORAX_METHOD(get_ActivityKeys);
    QUORAX_METHOD(ActivityKey);
    QUORAX_METHOD(IsActivityUnread);
}
