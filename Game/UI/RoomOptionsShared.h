#pragma once
// [SECTION] What the room options windows share: toggle queries, the free-period note, the
// opening and closing steps of ShowRoom and the score fields. Included by the windows'
// sources only.

#include "Game/Common/GameText.h"
#include "Game/Session/Room/RoomOptionHelper.h"
#include "Game/UI/RoomOptionsWindows.h"

#include <initializer_list>

namespace game::room_options
{
    using ToggleRef = RoomOptionsWindowBase::ToggleRef;
    using Toggles = RoomOptionsWindowBase::Toggles;
    using StringRef = Ref<System::String>;

    bool On(const ToggleRef& toggle);
    char16_t Bit(bool on);  // '1' on, '0' off
    int32_t FirstOn(const Toggles& toggles);  // -1 when none is on
    // The first toggle on at i gives (i + 1) x step; none: one step.
    int32_t RoundsFrom(const Toggles& toggles, int32_t step);
    // The input's text as an integer, 0 when it is none or negative, at most rounds.
    int32_t InputRounds(Ref<MorvaEngine::UI::InputField> input, int32_t rounds);
    // Before FreeUntil: reports cost 0 with the note of the last free day; true then.
    bool ReportFreePeriod(RoomOptionHelper* window);
    // rounds / the premium price, 0 for price 0.
    int32_t RoundsCost(int32_t rounds);
    // The panel lock, then: false (after a refresh when not in the room) while the pre-fill
    // is of another game; otherwise the pre-fill is used up and true.
    bool OpenShowRoom(RoomOptionHelper* window, Ref<RoomInfo> room, bool& inRoom);
    bool LockPanel(RoomOptionHelper* window, Ref<RoomInfo> room);  // inRoom
    // stopInRoom: the other game's pre-fill stops a room the user is in too (no refresh).
    bool UsePrefill(RoomOptionHelper* window, bool inRoom, bool stopInRoom);
    void CloseShowRoom(RoomOptionHelper* window, bool inRoom);  // the fixed note; a refresh when not in the room
    // [marker, second]
    Ref<Array<StringRef>> NewScoreFields(StringRef second);
    StringRef ScoreText(float score);
    char16_t CharAt(const StringRef& text, int32_t index);  // the index error outside
    void ShowInput(Ref<MorvaEngine::UI::InputField> input, StringRef text);
    // names[i] to first + i, added to table (a new one when null).
    Ref<RoomOptionsWindowBase::NameTable> AddNames(Ref<RoomOptionsWindowBase::NameTable> table, const char* const* names, int32_t count, int32_t first);
    // The event's first name part, null when the event is gone or has no usable name.
    StringRef FirstPart(Ref<UiItem> event);
    // The index of the event's first name part in table, -1 when not there.
    int32_t LookUp(Ref<UiItem> event, Ref<RoomOptionsWindowBase::NameTable> table);
    // OnInput of windows A to E: the score input's name refreshes the cost.
    bool ScoreInputChanged(RoomOptionHelper* window, Ref<UiItem> event);
    void Notice(StringRef text);
    StringRef Join(std::initializer_list<StringRef> parts);
    // Each tab's object active exactly for the variant's index.
    void ShowVariantTab(const Ref<Array<Ref<MorvaEngine::Component>>>& tabs, int32_t variant);
    // The options container's size: the frame's width, the frame's height + the tab's height.
    void SizeOptionsContainer(Ref<MorvaEngine::RectTransform> container, Ref<MorvaEngine::RectTransform> frame, Ref<MorvaEngine::Component> tab);
    // Rounds / step - 1; outside 0 to 3 an error line and 0 (threeToTwo: 3 becomes 2).
    int32_t RoundIndex(Ref<RoomInfo> room, bool inRoom, int32_t step, bool threeToTwo);
    // The cost of windows B to E: price x factor, the premium or standard price and kind.
    void ReportFactorCost(RoomOptionHelper* window, bool premium, int32_t factor);
}
