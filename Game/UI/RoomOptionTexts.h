#pragma once
// [SECTION] The fixed texts of the room options windows: the object names their click and
// input handlers compare (as ordered lists: a window's name table maps entry n to n), the
// score input's name, the marker of the rules' first score field, the default score text,
// the free-until note, the fixed note of ShowRoom and the notices. The data-folder builder
// names the windows' objects from the same lists, and so do the tests.

namespace game::room_option_texts
{
    // Window C's sixteen click names, in order; window E uses the same list.
    inline constexpr const char* kClickNamesC[16] = {
        "optChoice0", "optChoice1", "optChoice2", "optChoice3", "optRounds", "optModeA", "optFixed",    "optSubFirst",
        "optModeB",   "optSub1",    "optSub2",    "optSub3",    "optSub4",   "optFlag0", "optFlag1",    "optFlag2",
    };
    inline constexpr const char* const* kClickNamesE = kClickNamesC;
    // Window D: its own name (index 0), then window C's sixteen.
    inline constexpr const char* kClickNameD0 = "optExtra";
    // Window A's five names; the first is window C's third.
    inline constexpr const char* kClickNamesA[5] = { kClickNamesC[2], "optSubHide", "optSubShow", "optSubFirstOn", "optSubSecondOn" };
    // Window B's two names: show and hide the sub-panel.
    inline constexpr const char* kClickNamesB[2] = { "optSubShow", "optSubHide" };
    // Window J's seven names (indexes 0 to 6 of its click handler).
    inline constexpr const char* kClickNamesJ[7] = {
        "optGroupFirstOff", "optPos31", "optGroupOnly", "optGroup2", "optGroup3", "optGroup4", "optGroupA",
    };

    // The score input's object name (OnInput answers only for it).
    inline constexpr const char* kScoreInputName = "inputScore";
    // ScoreFields[0]: the table side reads it as an integer.
    inline constexpr const char* kScoreMarker = "0";
    // Put into an empty score or extra-count input; reads as 1.
    inline constexpr const char* kDefaultScore = "1";
    // What the windows put into their rounds input.
    inline constexpr const char* kRoundsInputText = "1";
    // The free-until note: month, kFreeNoteMiddle, day, kFreeNoteEnd.
    inline constexpr const char* kFreeNoteMiddle = "/";
    inline constexpr const char* kFreeNoteEnd = " 是最后一天免费";
    // The note of ShowRoom while a room's rules are shown.
    inline constexpr const char* kShownNote = "房间规则";
    // A's score field shown with this format.
    inline constexpr const char* kScoreFormat = "F1";

    // Notices.
    inline constexpr const char* kExtraEmptyNotice = "请输入局数，默认为 1。";
    inline constexpr const char* kExtraRangeStart = "局数必须在 ";
    inline constexpr const char* kExtraRangeMiddle = " to ";
    inline constexpr const char* kExtraRangeEnd = ".";
    inline constexpr const char* kExtraNotANumber = "局数必须是数字。";
    inline constexpr const char* kCountNotBelowRounds = "局数必须小于总轮数。";
}
