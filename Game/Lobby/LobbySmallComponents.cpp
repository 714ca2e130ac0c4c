#include "Game/Lobby/LobbySmallComponents.h"

#include "Game/Common/GameRoot.h"
#include "Game/Common/GameText.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/Club/ClubController.h"
#include "Game/Lobby/Club/ClubListModel.h"
#include "Game/Lobby/Club/ClubScreen.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/UI/ClientUi.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/UI/DailyState.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace small = lobby_texts::small;
    using MorvaEngine::Debug;
    using MorvaEngine::Object;
    using System::String;

    namespace
    {
        // The first part of the item's name; null when it has none.
        Ref<String> ReliefNamePart(const Ref<UiItem>& item)
        {
            Ref<Array<Ref<String>>> parts = item.Get() != nullptr ? item->get_NameParts() : nullptr;
            return parts.Get() != nullptr && parts->get_Length() > 0 ? parts->at(0) : nullptr;
        }
        bool SmallIs(const Ref<String>& text, const char* fixed) { return String::op_Equality(text, Text(fixed)); }
    }

    // [SECTION] ReliefPanel
    bool ReliefPanel::OnClick(Ref<UiItem> item)
    {
        if (!get_gameObject()->get_activeInHierarchy())
            return false;
        Ref<String> first = ReliefNamePart(item);
        if (first.Get() == nullptr)
            return false;
        if (SmallIs(first, small::kReliefClose))
        {
            Close();
            return true;
        }
        if (SmallIs(first, small::kReliefButton))
        {
            RequestRelief();
            return true;
        }
        return false;
    }

    bool ReliefPanel::DisplayItem(Ref<UiItem> item)
    {
        if (!get_gameObject()->get_activeInHierarchy())
            return false;
        Ref<String> first = ReliefNamePart(item);
        if (first.Get() == nullptr)
            return false;
        if (SmallIs(first, small::kReliefUsedLabel))
        {
            GameUi::SetItemVisual(item, nullptr, System::ToString(DailyState::get_Instance()->GetReliefCountToday()), false, nullptr, 3);
            return true;
        }
        if (SmallIs(first, small::kReliefButton))
        {
            Ref<MorvaEngine::UI::Selectable> button = item->GetComponent<MorvaEngine::UI::Selectable>();
            if (Object::op_Implicit(button))
                button->set_interactable(DailyState::get_Instance()->CanClaimRelief());
            return true;
        }
        return false;
    }

    void ReliefPanel::RequestRelief()
    {
        if (!DailyState::get_Instance()->CanClaimRelief())
            return;
        HttpApi::get_Instance()->Send(New<MsgHead>(small::kReliefId), nullptr,
                                      HttpApi::ReplyCallback::Bind<&ReliefPanel::OnReliefReply>(Ref<ReliefPanel>(this)), true);
    }

    void ReliefPanel::OnReliefReply(Ref<PackHead> header, Ref<String> text)
    {
        if (String::op_Equality(text, Text(HttpApi::kFailureText)))
        {
            NoticeService::get_Instance()->Show(Text(small::kReliefFailed));
            return;
        }
        if (header.Get() == nullptr || header->Args.Get() == nullptr || header->Args->get_Length() != small::kReliefReplyLength)
            return;
        Ref<Array<int32_t>> v = header->Args;
        const int32_t result = v->at(0);
        const auto box = [](int32_t which) {
            GameUtil::ShowMessageBox(Text(small::kReliefBoxIds[which]), Text(small::kReliefBoxTitle), Text(small::kReliefBoxTexts[which]),
                                     small::kReliefBoxMode, small::kReliefBoxValue, nullptr);
        };
        Ref<DailyState> daily = DailyState::get_Instance();
        if (result == small::kReliefRefusedA)
            box(0);
        else if (result == small::kReliefRefusedB)
            box(1);
        else if (result == small::kReliefDayDone)
        {
            box(2);
            const System::DateTime today = System::DateTime::get_Now();
            daily->RecordRelief(today.get_Day(), today.get_Month(), today.get_Year(), small::kReliefClaimsADay);
        }
        if (result < 1)
            return;
        // The server granted it: the coins and the day's count are kept together, and only
        // the effect, which needs its screen, is left out without one.
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        if (me.Get() != nullptr)
            me->set_Coins(me->get_Coins() + v->at(4));
        else
            LevelLog::Error(Text(small::kReliefNoPlayer));
        if (MorvaEngine::Object::op_Implicit(reliefTarget))
        {
            Ref<Array<Ref<System::Object>>> rewards = Array<Ref<System::Object>>::New(1);
            rewards->at(0) = New<IntPair>(small::kReliefRewardKind, small::kReliefRewardValue);
            ClientUi::NotifyPanelAndLoadScene(reliefTarget, 0, Text(small::kReliefEffect), rewards);
        }
        else
            LevelLog::Error(Text(small::kReliefNoTarget));
        daily->RecordRelief(v->at(2), v->at(1), v->at(0), v->at(3));
        GameUtil::HideAllPanels();
    }

    // [SECTION] Club table rows and their pool
    void ClubTableRow::Set(Ref<ClubTablePlayer> shownEntry, bool best)
    {
        if (shownEntry.Get() == nullptr)
        {
            Debug::LogError(Text(small::kRowNoEntryLog), get_gameObject());
            return;
        }
        if (shownEntry.Get() == entry.Get())
            return;
        entry = shownEntry;
        nameText->set_text(shownEntry->name);
        bestMarker->set_enabled(best);
        Ref<String> number = System::ToString(shownEntry->number);
        numberText->set_text(shownEntry->number > 0 ? String::Concat(Text(small::kNumberPrefix), number) : number);
    }

    RowPool::RowPool() { rows = New<RowList>(); }

    Ref<RowTemplates> RowPool::FindTemplates()
    {
        Ref<ClubScreen> club = As<ClubScreen>(ClubListModel::currentView);
        if (Object::op_Implicit(club))
        {
            Ref<ClubController> controller = club->get_Controller();
            return controller.Get() != nullptr ? controller->rowTemplates : nullptr;
        }
        Ref<SessionController> session = SessionController::Instance;
        return Object::op_Implicit(session) ? session->rowTemplates : nullptr;
    }

    namespace
    {
        bool PoolHasOwner()
        {
            return Object::op_Implicit(As<Object>(ClubListModel::currentView)) || Object::op_Implicit(SessionController::Instance);
        }
    }

    void RowPool::Reset()
    {
        if (PoolHasOwner())
            used = 0;
    }

    Ref<ClubTableRow> RowPool::GetNext()
    {
        if (!PoolHasOwner())
            return nullptr;
        if (used < rows->get_Count())
            return rows->get_Item(used++);
        Ref<ClubTableRow> row = ClubTableDetailPanel::CreateRow(FindTemplates());
        if (row.Get() == nullptr)
            return nullptr;
        row->get_transform()->SetParent(get_transform());
        row->get_transform()->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
        rows->Add(row);
        used += 1;
        return row;
    }

    void RowPool::Trim()
    {
        if (PoolHasOwner())
            TrimUnused();
    }

    void RowPool::TrimUnused()
    {
        for (int32_t i = rows->get_Count() - 1; i >= used; --i)
        {
            ClubTableDetailPanel::DestroyRow(rows->get_Item(i));
            rows->RemoveAt(i);
        }
    }

    // [SECTION] ClubTableDetailPanel
    void ClubTableDetailPanel::Update()
    {
        frameCounter += 1;
        if (frameCounter < small::kDetailCheckFrames)
            return;
        if (Object::op_Implicit(source))
        {
            Ref<ClubTableDetail> value = As<ClubTableDetail>(source->GetValue());
            if (value.Get() != shown.Get())
            {
                shown = value;
                Refresh();
            }
        }
        frameCounter = 0;
    }

    void ClubTableDetailPanel::Refresh()
    {
        if (shown.Get() == nullptr || shown->players.Get() == nullptr)
            return;
        Ref<Array<Ref<ClubTablePlayer>>> players = shown->players;
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        bool member = false;
        for (int32_t i = 0; i < players->get_Length(); ++i)
            member = member || (players->at(i).Get() != nullptr && me.Get() != nullptr && players->at(i)->playerId == me->UserId);
        memberMarker->SetActive(member);
        valueTextA->set_text(System::ToString(shown->value, Text(small::kDetailFormatA)));
        valueTextB->set_text(System::ToString(shown->value, Text(small::kDetailFormatB)));
        Debug::Log(String::Concat(Text(small::kDetailRoomLog), System::ToString(shown->roomId)));
        if (shown->roomId == 0)
        {
            Debug::LogError(Text(small::kDetailNoRoomLog));
            return;
        }
        Ref<RoomEntry> room = RequestApi::get_Instance()->FindRoomById(shown->roomId);
        gameNameText->set_text(room.Get() != nullptr ? room->Name : nullptr);
        int32_t best = 0;
        for (int32_t i = 0; i < players->get_Length(); ++i)
            if (players->at(i).Get() != nullptr && players->at(i)->number > best)
                best = players->at(i)->number;
        Ref<System::Collections::Generic::Dictionary<int32_t, bool>> isBest = New<System::Collections::Generic::Dictionary<int32_t, bool>>();
        for (int32_t i = 0; i < players->get_Length(); ++i)
            if (players->at(i).Get() != nullptr)
                isBest->set_Item(players->at(i)->playerId, players->at(i)->number >= best);
        rowPool->Reset();
        for (int32_t i = 0; i < players->get_Length(); ++i)
        {
            Ref<ClubTablePlayer> entry = players->at(i);
            Ref<ClubTableRow> row = rowPool->GetNext();
            if (Object::op_Implicit(row))
                row->Set(entry, entry.Get() != nullptr && isBest->get_Item(entry->playerId));
        }
        rowPool->Trim();
    }

    Ref<ClubTableRow> ClubTableDetailPanel::CreateRow(Ref<RowTemplates> holder)
    {
        Debug::Log(Text(small::kRowCreateLog));
        if (!Object::op_Implicit(holder) || !Object::op_Implicit(holder->tableRow))
            return nullptr;
        Ref<MorvaEngine::GameObject> clone = Cast<MorvaEngine::GameObject>(Object::Instantiate(holder->tableRow));
        clone->SetActive(true);
        Ref<ClubTableRow> row = clone->GetComponent<ClubTableRow>();
        AttachRow(holder, row);
        return row;
    }

    void ClubTableDetailPanel::AttachRow(Ref<RowTemplates> holder, Ref<ClubTableRow> row)
    {
        if (!Object::op_Implicit(row) || !Object::op_Implicit(row->get_gameObject()))
            return;
        Ref<MorvaEngine::Transform> t = row->get_transform();
        t->SetParent(holder->get_transform());
        t->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
        t->set_localPosition(MorvaEngine::Vector3(0.0f, 0.0f, 0.0f));
    }

    bool ClubTableDetailPanel::DestroyRow(Ref<ClubTableRow> row)
    {
        Debug::Log(Text(small::kRowDestroyLog));
        if (Object::op_Implicit(row))
            Object::Destroy(row->get_gameObject());
        return true;
    }

    // [SECTION] TwoStateMarker and the seat bubble
    void TwoStateMarker::Show(int32_t state)
    {
        get_gameObject()->SetActive(true);
        stateZeroObject->SetActive(state == 0);
        stateOneObject->SetActive(state == 1);
    }

    void TwoStateMarker::Hide() { get_gameObject()->SetActive(false); }

    void SeatPlayerView::ShowBubble(Ref<String> text) { StartCoroutine(BubbleRoutine(text)); }

    Ref<System::Collections::IEnumerator> SeatPlayerView::BubbleRoutine(Ref<String> text)
    {
        bubble->SetActive(true);
        bubbleText->set_text(text);
        co_yield New<MorvaEngine::WaitForSeconds>(small::kBubbleSeconds);
        bubble->SetActive(false);
    }
}

QUORAX_REGISTER(game::ReliefPanel, game::kGameImage)
{
    QUORAX_FIELD(reliefTarget);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(DisplayItem);
    QUORAX_METHOD(RequestRelief);
    QUORAX_METHOD(OnReliefReply);
}

QUORAX_REGISTER(game::ClubTableRow, game::kGameImage)
{
    QUORAX_FIELD(nameText);
    QUORAX_FIELD(bestMarker);
    QUORAX_FIELD(numberText);
    QUORAX_FIELD(entry);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Set);
}

QUORAX_REGISTER(game::RowPool, game::kGameImage)
{
    QUORAX_FIELD(rows);
    QUORAX_FIELD(used);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Reset);
    QUORAX_METHOD(GetNext);
    QUORAX_METHOD(Trim);
    QUORAX_METHOD(TrimUnused);
}

QUORAX_REGISTER(game::ClubTableDetailPanel, game::kGameImage)
{
    QUORAX_FIELD(memberMarker);
    QUORAX_FIELD(valueTextA);
    QUORAX_FIELD(valueTextB);
    QUORAX_FIELD(gameNameText);
    QUORAX_FIELD(rowPool);
    QUORAX_FIELD(source);
    QUORAX_FIELD(shown);
    QUORAX_FIELD(frameCounter);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Update);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(CreateRow);
    QUORAX_METHOD(AttachRow);
    QUORAX_METHOD(DestroyRow);
}

QUORAX_REGISTER(game::TwoStateMarker, game::kGameImage)
{
    QUORAX_FIELD(stateZeroObject);
    QUORAX_FIELD(stateOneObject);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(Hide);
}

QUORAX_REGISTER(game::SeatPlayerView, game::kGameImage)
{
    QUORAX_FIELD(bubble);
    QUORAX_FIELD(bubbleText);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowBubble);
    QUORAX_METHOD(BubbleRoutine);
}
