// [SECTION] SessionController: the room panel's item binding. Each UI item names its key in
// name part 0; RefreshItem fills it from the room session by that key's number.

#include "Game/Session/Room/SessionController.h"

#include "Game/Common/GameUi.h"
#include "Game/Common/ListEntryRecord.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/TextLabel.h"
#include "Game/Common/AvatarCache.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomPanels.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Common/SessionTexts.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Object;
    using System::String;
    namespace texts = session_texts;

    namespace
    {
        // Numbered by position in texts::kItemKeys, as ClickName is by kClickNames; a key inserted
        // in one list alone would shift all later bindings.
        enum ItemKey : int32_t
        {
            kFinishedRounds,
            kTotalRounds,
            kRoomNumber,
            kCardCount,
            kVariantName,
            kSeatState,
            kSeatName,
            kSeatView,
            kSeatAvatar,
            kHandler,
            kSeatTotal,
            kDataText,
            kRoundNumber,
            kRoundAction,
            kRoundDirection,
            kRoundScore,
            kEntryFirst,
            kEntrySecond,
            kEntryNumber,
            kEntryStyle,
        };

        template<size_t N>
        Ref<SessionController::NameTable> MakeTable(const char* const (&names)[N])
        {
            // Each name's value is its index in the array. The names must differ, as Add refuses a
            // key the table already has.
            Ref<SessionController::NameTable> table = New<SessionController::NameTable>();
            for (size_t i = 0; i < N; ++i)
                table->Add(Ref<String>(QuoraxStringNew(names[i])), (int32_t)i);
            return table;
        }

        // The state sprite's code of a seat's slot state.
        int32_t SeatStateCode(int32_t state)
        {
            // Fill gives a taken seat state 0, which becomes code 3, and an empty one -2, which
            // becomes -1. State 1 gives 2, states above 2 give 1, and what is left, such as -1,
            // gives 0.
            switch (state)
            {
                case 0:
                case 2:
                    return 3;
                case 1:
                    return 2;
                case -2:
                    return -1;
                default:
                    return state > 2 ? 1 : 0;
            }
        }

        Ref<String> OrPlaceholder(Ref<String> text) { return String::IsNullOrEmpty(text) ? texts::ItemPlaceholder() : text; }
    }

    Ref<SessionController::NameTable> SessionController::ItemKeys()
    {
        // Built on the first call and kept in the field, so later lookups share one table.
        if (ItemKeyTable.Get() == nullptr)
            ItemKeyTable = MakeTable(texts::kItemKeys);
        return ItemKeyTable;
    }

    Ref<SessionController::NameTable> SessionController::ClickNames()
    {
        if (ClickNameTable.Get() == nullptr)
            ClickNameTable = MakeTable(texts::kClickNames);
        return ClickNameTable;
    }

    Ref<Array<SessionController::StringRef>> SessionController::LookUpFirstPart(Ref<UiItem> item, Ref<NameTable> table, int32_t& value)
    {
        Ref<Array<StringRef>> parts = item->get_NameParts();
        // Null stands both for an item without a usable part 0 and for a name the table doesn't
        // know; value may be read only after a non-null result. Clicks and refreshes share this
        // lookup, with a table each.
        if (parts.Get() == nullptr || parts->get_Length() == 0 || parts->at(0).Get() == nullptr)
            return nullptr;
        if (!table->TryGetValue(parts->at(0), value))
            return nullptr;
        return parts;
    }

    void SessionController::SetVisual(Ref<UiItem> item, StringRef sprite, StringRef text) { GameUi::SetItemVisual(item, sprite, text, false, nullptr, 3); }

    // Keys 14 and 15: the cell named by part 1 (0 when it is no number); past the cells the
    // placeholder.
    Ref<String> SessionController::RoundCellText(Ref<UiItem> item, Ref<System::Object> data, bool score)
    {
        // Null, returned for data of another type or a name without exactly two parts, makes
        // RefreshItem leave the item's text alone.
        Ref<RoundRow> row = As<RoundRow>(data);
        Ref<Array<StringRef>> parts = item->get_NameParts();
        if (row.Get() == nullptr || parts->get_Length() != 2)
            return nullptr;
        int32_t k;
        if (!System::TryParse<int32_t>(parts->at(1), k))
            k = 0;
        if (k >= row->Cells->get_Length())
            return texts::ItemPlaceholder();
        Ref<RoundCell> cell = row->Cells->at(k);
        if (score)
            return System::ToString(cell->Score);
        // With three seats SeatMap uses view slots 0, 1 and 4, so in a row of three cells slot 2
        // takes the name at 4; with four cells slot 2 stays 2.
        const int32_t slot = row->Cells->get_Length() == 3 && cell->ViewSlot == 2 ? 4 : cell->ViewSlot;
        return DirectionNames->at(slot);
    }

    void SessionController::RefreshItem(Ref<UiItem> item)
    {
        if (Object::op_Implicit(item->Handler) && item->Handler->HandleItem(item))
            return;
        int32_t key;
        Ref<Array<StringRef>> parts = LookUpFirstPart(item, ItemKeys(), key);
        if (parts.Get() == nullptr)
            return;
        Ref<RoomSession> session = RoomSession::get_Instance();
        // The data's type depends on the item: As gives null where it doesn't fit, and the cases
        // below treat a null score or entry as having none. The seat keys use score, the entry
        // keys use entry.
        Ref<System::Object> data = item->GetData();
        Ref<SeatScore> score = As<SeatScore>(data);
        Ref<ListEntryRecord> entry = As<ListEntryRecord>(data);
        StringRef text;  // null: no text to set
        // A case that ends in break hands its text to the shared SetVisual at the end; one that
        // ends in return has already done its own drawing.
        switch (key)
        {
            // Without a current room (the lookup page's refresh) the counts show the placeholder:
            // a refresh goes over every item of the screen, the room page's too.
            case kFinishedRounds:
                text = session->CurrentRoom.Get() != nullptr ? System::ToString(session->CurrentRoom->FinishedRounds) : texts::ItemPlaceholder();
                break;
            case kTotalRounds:
                text = session->CurrentRoom.Get() != nullptr && session->CurrentRoom->Rules.Get() != nullptr
                           ? System::ToString(session->CurrentRoom->Rules->TotalRounds)
                           : texts::ItemPlaceholder();
                break;
            case kRoomNumber:
                // Having a current room is not enough, since LoadSavedRoom makes one from the
                // saved rules alone; the number shows only if the user is in the room.
                SetVisual(item, String::Empty(),
                          IsUserInRoom(session->CurrentRoom) ? session->PadRoomNumber(nullptr) : texts::ItemPlaceholder());
                return;
            case kCardCount:
                SetVisual(item, nullptr, System::ToString(CardCount()));
                return;
            case kVariantName:
            {
                // The item must carry a boxed int32_t, which is unboxed even if no game panel is
                // there to use it.
                const int32_t value = Unbox<int32_t>(data);
                text = Object::op_Implicit(GameRoomPanel) ? GameVariantName(value, -1) : CurrentGameName();
                break;
            }
            case kSeatState:
            {
                // An item without a score gets the same code -1 as an empty seat; the grey tint
                // below tells the two apart.
                const int32_t code = score.Get() != nullptr ? SeatStateCode(score->SlotState) : -1;
                SetVisual(item, String::Concat(texts::SeatSpritePrefix(), System::ToString(code), texts::SeatSpriteSuffix()), nullptr);
                if (Object::op_Implicit(item->image))
                    item->image->set_color(score.Get() != nullptr ? MorvaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f)
                                                                  : MorvaEngine::Color(0.5f, 0.5f, 0.5f, 1.0f));
                return;
            }
            case kSeatName:
                // No score gives the no-seat text, a free seat or a member without a name gives
                // the placeholder, and otherwise the name shows.
                if (score.Get() == nullptr)
                    SetVisual(item, nullptr, texts::ItemNoSeat());
                else
                    SetVisual(item, nullptr, score->UserId > 0 && !String::IsNullOrEmpty(score->Name) ? score->Name : texts::ItemPlaceholder());
                return;
            case kSeatView:
                // Without a score the text comes from part 1 of the item's own name.
                text = score.Get() != nullptr ? System::ToString(score->ViewIndex) : parts->at(1);
                break;
            case kSeatAvatar:
            {
                Ref<MorvaEngine::UI::Image> image = item->image;
                // The seat button shares this key with the avatar and is told apart by its object
                // name. It is enabled only in member mode, page state -2, and on seats taken by
                // someone other than the current user.
                if (String::op_Equality(item->get_name(), texts::SeatButton()))
                {
                    image->set_enabled(score.Get() != nullptr && PageState == -2 && score->UserId > 0 && score->UserId != CurrentUserId());
                    return;
                }
                const bool shown = score.Get() != nullptr && score->UserId > 0;
                // The picture is asked for only when the seat is taken; on a free one the image is
                // switched off, so an earlier occupant's picture isn't seen.
                image->set_enabled(shown);
                if (shown)
                    image->set_sprite(
                        As<MorvaEngine::Sprite>(AvatarCache::get_Instance()->GetPicture(score->UserId, score->AvatarUrl, score->AvatarKind)));
                return;
            }
            case kHandler:
                if (Object::op_Implicit(item->Handler))
                    text = String::Concat(texts::HandlerPrefix(), System::ToString(item->Handler->Index + 1), texts::HandlerSuffix());
                break;
            case kSeatTotal:
                // The total goes straight to the item's TextLabel, so the item must have that
                // component.
                item->GetComponent<TextLabel>()->SetText(score.Get() != nullptr ? System::ToString(score->Total) : texts::TotalFiller());
                return;
            case kDataText:
            {
                // Missing data is an error here, while data that is not a string shows the prefix
                // alone.
                if (data.Get() == nullptr)
                    Throw(New<System::NullReferenceException>());
                Ref<String> attached = As<String>(data);
                text = attached.Get() != nullptr ? String::Concat(texts::DataPrefix(), attached) : texts::DataPrefix();
                break;
            }
            case kRoundNumber:
                if (Ref<RoundRow> row = As<RoundRow>(data))
                    text = System::ToString(row->Index + 1);
                break;
            case kRoundAction:
                if (Ref<RoundRow> row = As<RoundRow>(data))
                {
                    // The control's state matters only while the action is shown, and an item
                    // without a Selectable just has its image switched.
                    item->image->set_enabled(row->ShowAction);
                    if (row->ShowAction)
                        if (Ref<MorvaEngine::UI::Selectable> control = item->GetComponent<MorvaEngine::UI::Selectable>())
                            control->set_interactable(row->ActionEnabled);
                }
                return;
            case kRoundDirection:
            case kRoundScore:
                text = RoundCellText(item, data, key == kRoundScore);
                break;
            case kEntryFirst:
            case kEntrySecond:
                if (entry.Get() != nullptr)
                    text = OrPlaceholder(key == kEntryFirst ? entry->Text1 : entry->Text2);
                break;
            case kEntryNumber:
                // Number decides whether Text3 is used: -1 shows the unlimited text, 0 the first
                // of the number texts, and other values the entry's own Text3.
                if (entry.Get() != nullptr)
                    text = entry->Number == -1 ? texts::EntryUnlimited()
                           : entry->Number == 0 ? ListEntryRecord::get_NumberTexts()->at(0)
                                                : entry->Text3;
                break;
            case kEntryStyle:
            {
                if (entry.Get() == nullptr)
                    break;
                Ref<Array<StringRef>> styles = ListEntryRecord::get_StyleTexts();
                const int32_t index = entry->StyleIndex;
                // An index of -1 means no style and leaves the colour as it is.
                if (index == -1)
                {
                    text = texts::ItemPlaceholder();
                }
                else if (index >= 0 && index < styles->get_Length())
                {
                    // One index picks both the text and the colour, so ItemColours must run
                    // parallel to the style texts.
                    text = styles->at(index);
                    item->ColourGraphic->set_color(ItemColours->at(index));
                }
                else
                {
                    // The text stays null here, so the item keeps what it showed.
                    LevelLog::Error(String::Concat(QUORAX_STR("Room item: no style "), System::ToString(index)));
                }
                break;
            }
            default:
                break;
        }
        // Null means the case had no text to give, so the item is left as it is; an empty string
        // still counts as text and is set.
        if (text.Get() != nullptr)
            SetVisual(item, nullptr, text);
    }
}
