/*
 * Holds the steps the room options windows have in common, from reading toggles and inputs to
 * opening and closing ShowRoom. A window's ShowRoom locks the panel and claims the pre-fill, sets
 * its own toggles, then calls CloseShowRoom, whose refresh reads those toggles. Clicks travel from
 * FirstPart to LookUp, which finds a name's index in a table built by AddNames. The state shared
 * between calls is the controller's PrefillGameId, used up by a successful opening, and the
 * windows' static name tables, which ResetForTests clears.
 */
#include "Game/UI/RoomOptionsShared.h"
#include "Game/Common/GameText.h"

#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/UI/RoomOptionTexts.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    // Clears static state that would otherwise outlive a test; a window that fills its table on
    // demand, as D and J do, builds a new one at the next lookup.
    void RoomOptionsWindowBase::ResetForTests()
    {
        RoomOptionsWindowA::ClickNameTable = nullptr;
        RoomOptionsWindowB::ClickNameTable = nullptr;
        RoomOptionsWindowC::ClickNameTable = nullptr;
        RoomOptionsWindowD::ClickNameTable = nullptr;
        RoomOptionsWindowE::ClickNameTable = nullptr;
        RoomOptionsWindowJ::ClickNameTable = nullptr;
    }
}

namespace game::room_options
{
    using System::String;

    bool On(const ToggleRef& toggle) { return toggle->get_isOn(); }
    char16_t Bit(bool on) { return on ? u'1' : u'0'; }

    int32_t FirstOn(const Toggles& toggles)
    {
        for (int32_t i = 0; i < toggles->get_Length(); ++i)
        {
            if (toggles->at(i)->get_isOn())
                return i;
        }
        return -1;
    }

    int32_t RoundsFrom(const Toggles& toggles, int32_t step)
    {
        const int32_t first = FirstOn(toggles);
        // With a step of 8, the third toggle gives 8 x (2 + 1) = 24; no toggle on gives 8, the
        // same as the first.
        return first < 0 ? step : step * (first + 1);
    }

    int32_t InputRounds(Ref<MorvaEngine::UI::InputField> input, int32_t rounds)
    {
        int32_t n = 0;
        // A failed parse and a negative number both end as 0, so for 8 rounds "abc" and "-3" give
        // 0, "5" gives 5 and "12" is cut to 8.
        if (!System::TryParse<int32_t>(input->get_text(), n) || n < 0)
            return 0;
        return n < rounds ? n : rounds;
    }

    bool ReportFreePeriod(RoomOptionHelper* window)
    {
        const System::DateTime until = window->FreeUntil();
        // The limit is exclusive: at the very moment of FreeUntil the free period is over.
        if (!(RequestApi::get_Instance()->GetNow() < until))
            return false;
        // Since FreeUntil itself is no longer free, the note names the day before: a limit of 1
        // May at midnight shows 4/30.
        const System::DateTime last = until.AddDays(-1);
        window->ReportCost(0, CostKind::Default,
                           String::Concat(System::ToString(last.get_Month()), Text(room_option_texts::kFreeNoteMiddle), System::ToString(last.get_Day()),
                                          Text(room_option_texts::kFreeNoteEnd)));
        return true;
    }

    int32_t RoundsCost(int32_t rounds)
    {
        const int32_t price = SessionController::Instance->get_PremiumPrice();
        // The zero check comes before the division, so an unset price costs nothing.
        return price == 0 ? 0 : RoomOptionHelper::SafeDivide(rounds, price);
    }

    bool LockPanel(RoomOptionHelper* window, Ref<RoomInfo> room)
    {
        const bool inRoom = SessionController::IsUserInRoom(room);
        // A user already in the room can look at the options but not click them, because the group
        // lets no pointer events through.
        window->FormGroup->set_blocksRaycasts(!inRoom);
        return inRoom;
    }

    bool OpenShowRoom(RoomOptionHelper* window, Ref<RoomInfo> room, bool& inRoom)
    {
        inRoom = LockPanel(window, room);
        return UsePrefill(window, inRoom, false);
    }

    bool UsePrefill(RoomOptionHelper* window, bool inRoom, bool stopInRoom)
    {
        Ref<SessionController> controller = SessionController::Instance;
        // The game check is skipped only when the user is in the room and stopInRoom is false;
        // OpenShowRoom passes false, window J passes true.
        if ((stopInRoom || !inRoom) && controller->PrefillGameId != controller->get_CurrentGameId())
        {
            if (!inRoom)
                window->RefreshCost();
            return false;
        }
        // Using up the pre-fill here means the next opening for an ordinary game id fails the
        // check above until someone sets PrefillGameId again.
        controller->PrefillGameId = -1;
        return true;
    }

    void CloseShowRoom(RoomOptionHelper* window, bool inRoom)
    {
        // The note goes out first, so outside the room the refresh that follows has the last word
        // with the real cost.
        window->ReportCost(0, CostKind::Default, Text(room_option_texts::kShownNote));
        if (!inRoom)
            window->RefreshCost();
    }

    Ref<Array<StringRef>> NewScoreFields(StringRef second)
    {
        // The second field may be null: the FillRules of D and J pass null and fill in the score
        // only once their other checks have passed.
        Ref<Array<StringRef>> fields = Array<StringRef>::New(2);
        fields->at(0) = Text(room_option_texts::kScoreMarker);
        fields->at(1) = second;
        return fields;
    }

    StringRef ScoreText(float score) { return System::ToString(score); }

    char16_t CharAt(const StringRef& text, int32_t index) { return text->get_Chars(index); }

    void ShowInput(Ref<MorvaEngine::UI::InputField> input, StringRef text) { input->set_text(text); }

    Ref<RoomOptionsWindowBase::NameTable> AddNames(Ref<RoomOptionsWindowBase::NameTable> table, const char* const* names, int32_t count, int32_t first)
    {
        if (table.Get() == nullptr)
            table = New<RoomOptionsWindowBase::NameTable>();
        // Lists can be chained by passing the returned table back in with the next free index;
        // names must differ across them, because a dictionary's Add refuses a key it already has.
        for (int32_t i = 0; i < count; ++i)
            table->Add(Text(names[i]), first + i);
        return table;
    }

    StringRef FirstPart(Ref<UiItem> event)
    {
        // The engine's own conversion is used instead of a pointer test, so an item that was
        // destroyed counts as gone too.
        if (!MorvaEngine::Object::op_Implicit(event))
            return StringRef();
        Ref<Array<StringRef>> parts = event->get_NameParts();
        if (parts.Get() == nullptr || parts->get_Length() == 0)
            return StringRef();
        return parts->at(0);
    }

    int32_t LookUp(Ref<UiItem> event, Ref<RoomOptionsWindowBase::NameTable> table)
    {
        StringRef first = FirstPart(event);
        int32_t index = -1;
        // The null test must come first, since a dictionary lookup does not accept a null key.
        if (first.Get() == nullptr || !table->TryGetValue(first, index))
            return -1;
        return index;
    }

    bool ScoreInputChanged(RoomOptionHelper* window, Ref<UiItem> event)
    {
        StringRef first = FirstPart(event);
        if (first.Get() == nullptr || !String::op_Equality(first, Text(room_option_texts::kScoreInputName)))
            return false;
        window->RefreshCost();
        return true;
    }

    void Notice(StringRef text) { NoticeService::get_Instance()->Show(text); }

    StringRef Join(std::initializer_list<StringRef> parts)
    {
        Ref<Array<StringRef>> values = Array<StringRef>::New((int32_t)parts.size());
        int32_t i = 0;
        for (const StringRef& part : parts)
            values->at(i++) = part;
        return String::Concat(values);
    }

    int32_t RoundIndex(Ref<RoomInfo> room, bool inRoom, int32_t step, bool threeToTwo)
    {
        const int32_t rounds = room->Rules->TotalRounds;
        // With a step of 8, 16 rounds give index 1 and 32 give 3; 7 rounds give -1 and 40 give 4,
        // which are both logged and replaced by 0. Integer division lets 20 rounds pass as 1.
        int32_t index = rounds / step - 1;
        if (index < 0 || index > 3)
        {
            LevelLog::Error(Join({ QUORAX_STR("Room options: rounds off the toggles, in room "), System::ToString(inRoom), QUORAX_STR(", "),
                                   System::ToString(rounds), QUORAX_STR(", "), room->RoomNumber }));
            index = 0;
        }
        // For windows whose three toggles stand for 1, 2 and 4 steps: four steps compute to index
        // 3 but belong to the third toggle, index 2.
        return threeToTwo && index == 3 ? 2 : index;
    }

    void ReportFactorCost(RoomOptionHelper* window, bool premium, int32_t factor)
    {
        Ref<SessionController> controller = SessionController::Instance;
        const int32_t price = premium ? controller->get_PremiumPrice() : controller->get_StandardPrice();
        // Price and kind follow the same premium choice, so an amount is never reported in the
        // other kind's unit.
        const CostKind kind = premium ? controller->get_PremiumKind() : controller->get_StandardKind();
        window->ReportCost(price * factor, kind, String::Empty());
    }

    void ShowVariantTab(const Ref<Array<Ref<MorvaEngine::Component>>>& tabs, int32_t variant)
    {
        for (int32_t i = 0; i < tabs->get_Length(); ++i)
        {
            // Destroyed or unassigned tabs are skipped, which keeps one gap in the array from
            // stopping the switch of the others.
            if (MorvaEngine::Object::op_Implicit(tabs->at(i)))
                tabs->at(i)->get_gameObject()->SetActive(i == variant);
        }
    }

    void SizeOptionsContainer(Ref<MorvaEngine::RectTransform> container, Ref<MorvaEngine::RectTransform> frame, Ref<MorvaEngine::Component> tab)
    {
        const MorvaEngine::Rect frameRect = frame->get_rect();
        // The cast requires the tab to be laid out by a RectTransform. A frame of 300 x 400 with a
        // tab 60 high gives a container of 300 x 460.
        const MorvaEngine::Rect tabRect = Cast<MorvaEngine::RectTransform>(tab->get_transform())->get_rect();
        container->set_sizeDelta(MorvaEngine::Vector2(frameRect.get_width(), frameRect.get_height() + tabRect.get_height()));
    }
}
