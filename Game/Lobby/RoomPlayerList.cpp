#include "Game/Lobby/RoomPlayerList.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameUi.h"
#include "Game/Common/ListView.h"
#include "Game/Common/Panels/PanelTexts.h"
#include "Game/Common/UiItem.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace seat_texts = seat_row_texts;
    using System::String;
    using StringRef = Ref<System::String>;

    void SeatRow::StaticConstructor()
    {
        codeTexts = Array<StringRef>::New(seat_texts::kCodeCount);
        for (int32_t i = 0; i < seat_texts::kCodeCount; ++i)
            codeTexts->at(i) = Text(seat_texts::kCodeTexts[i]);
        stateTexts = Array<StringRef>::New(seat_texts::kStateCount);
        for (int32_t i = 0; i < seat_texts::kStateCount; ++i)
            stateTexts->at(i) = Text(seat_texts::kStateTexts[i]);
    }

    Ref<Array<StringRef>> SeatRow::get_codeTexts()
    {
        TypeInit<SeatRow>();
        return codeTexts;
    }

    Ref<Array<StringRef>> SeatRow::get_stateTexts()
    {
        TypeInit<SeatRow>();
        return stateTexts;
    }

    StringRef SeatRow::ToString()
    {
        Ref<Array<StringRef>> parts = Array<StringRef>::New(6);
        parts->at(0) = Text(seat_texts::kNameLabel);
        parts->at(1) = nickname;
        parts->at(2) = Text(seat_texts::kInfoLabel);
        parts->at(3) = infoText;
        parts->at(4) = Text(seat_texts::kDetailLabel);
        parts->at(5) = detailText;
        return String::Concat(parts);
    }

    void SeatRow::Fill(int32_t seat)
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<RequestApi::PlayerList> players = api ? api->get_Players() : Ref<RequestApi::PlayerList>();
        if (!players || seat < 0 || seat > players->get_Count() - 1)
            return;
        Ref<PlayerInfo> p = players->get_Item(seat);
        if (p && p->UserId > 0)
        {
            Ref<LocationInfo> extra = p->Extra;
            const int32_t code = extra ? extra->Kind : 0;
            StringRef extraText = extra ? extra->TextA : StringRef();
            Ref<Array<StringRef>> line = Array<StringRef>::New(8);
            line->at(0) = Text(seat_texts::kLogSeat);
            line->at(1) = p->Nickname;
            line->at(2) = Text(seat_texts::kLogSeparator);
            line->at(3) = System::ToString(code);
            line->at(4) = Text(seat_texts::kLogSeparator);
            line->at(5) = p->Text2;
            line->at(6) = Text(seat_texts::kLogSeparator);
            line->at(7) = extraText;
            MorvaEngine::Debug::Log(String::Concat(line));
            nickname = p->Nickname;
            detailCode = code;
            infoText = p->Text2;
            detailText = String::IsNullOrEmpty(extraText) ? Text(seat_texts::kDefaultDetail) : extraText;
        }
        else
        {
            nickname = nullptr;
            infoText = nullptr;
            detailText = nullptr;
        }
        if (String::IsNullOrEmpty(nickname))
        {
            detailCode = kEmptyCode;
            state = kEmptyState;
        }
        else
            state = kSeatedState;
    }

    namespace room_player_list
    {
        Ref<RoomInfo> CurrentRoom()
        {
            Ref<RoomSession> session = RoomSession::get_Instance();
            return session ? session->CurrentRoom : Ref<RoomInfo>();
        }
        int32_t MemberCount(Ref<RoomInfo> room) { return room && room->Members ? room->Members->get_Length() : 0; }
    }

    void RoomPlayerList::Start()
    {
        MorvaEngine::Debug::Log(Text(seat_texts::kLogStart));
        listView->itemBinder = ItemBinder::Bind<&RoomPlayerList::BindItem>(Ref<RoomPlayerList>(this));
        Refresh();
    }

    void RoomPlayerList::Refresh()
    {
        const int32_t n = room_player_list::MemberCount(room_player_list::CurrentRoom());
        rows = Array<Ref<SeatRow>>::New(n);
        Ref<Array<Ref<System::Object>>> items = Array<Ref<System::Object>>::New(n);
        for (int32_t i = 0; i < n; ++i)
        {
            rows->at(i) = New<SeatRow>();
            rows->at(i)->Fill(i);
            items->at(i) = rows->at(i);
        }
        ListViewUtil::Fill(listView, items, nullptr, 0);
    }

    void RoomPlayerList::FixedUpdate()
    {
        if (!get_gameObject()->get_activeInHierarchy())
            return;
        MorvaEngine::Debug::Log(Text(seat_texts::kLogPeriodic));
        Ref<RoomInfo> room = room_player_list::CurrentRoom();
        if (rows && room && room->MemberSeats)
        {
            // A changed member count rebuilds the rows rather than leaving them empty.
            if (room_player_list::MemberCount(room) == rows->get_Length())
            {
                for (int32_t i = 0; i < rows->get_Length(); ++i)
                    if (rows->at(i))
                        rows->at(i)->Fill(i);
            }
            else
                Refresh();
        }
        Ref<HallController> hall = HallController::get_Instance();
        if (MorvaEngine::Object::op_Implicit(hall))
            hall->RefreshItems(listView->get_gameObject());
    }

    void RoomPlayerList::BindItem(Ref<UiItem> item)
    {
        Ref<SeatRow> row = As<SeatRow>(item->GetData());
        if (!row)
            return;
        StringRef name = item->get_NameParts()->at(0);
        StringRef text;
        if (String::op_Equality(name, Text(seat_texts::kNicknameItem)))
            text = row->nickname;
        else if (String::op_Equality(name, Text(seat_texts::kInfoItem)))
            text = row->infoText;
        else if (String::op_Equality(name, Text(seat_texts::kDetailItem)))
            text = row->detailText;
        else if (String::op_Equality(name, Text(seat_texts::kCodeItem)))
            text = row->detailCode == 0 ? SeatRow::get_codeTexts()->at(0) : String::Empty();
        else if (String::op_Equality(name, Text(seat_texts::kStateItem)))
        {
            Ref<Array<StringRef>> states = SeatRow::get_stateTexts();
            text = row->state >= 0 && row->state < states->get_Length() ? states->at(row->state) : String::Empty();
        }
        else
            return;
        GameUi::SetItemVisual(item, nullptr, text, false, nullptr, 0);
    }
}

QUORAX_REGISTER(game::SeatRow, game::kGameImage)
{
    QUORAX_FIELD(nickname);
    QUORAX_FIELD(infoText);
    QUORAX_FIELD(detailText);
    QUORAX_FIELD(detailCode);
    QUORAX_FIELD(state);
    QUORAX_FIELD(codeTexts, QUORAX_PRIVATE);
    QUORAX_FIELD(stateTexts, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_nickname);
    QUORAX_METHOD(set_nickname);
    QUORAX_METHOD(get_infoText);
    QUORAX_METHOD(set_infoText);
    QUORAX_METHOD(get_detailText);
    QUORAX_METHOD(set_detailText);
    QUORAX_METHOD(get_detailCode);
    QUORAX_METHOD(set_detailCode);
    QUORAX_METHOD(get_state);
    QUORAX_METHOD(set_state);
    QUORAX_METHOD(ToString);
    QUORAX_METHOD(Fill);
    QUORAX_METHOD(get_codeTexts);
    QUORAX_METHOD(get_stateTexts);
}

QUORAX_REGISTER(game::RoomPlayerList, game::kGameImage)
{
    QUORAX_FIELD(rows);
    QUORAX_FIELD(listView);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_listView);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(FixedUpdate);
    QUORAX_METHOD(BindItem);
}
