#pragma once
// [SECTION] The deployment's fixed texts and values that the data tables, the resource
// service, the game components and the round state compare, build paths from or look up
// (plain constants: the data-folder builder and the tests share them).
//   The data tables' path parts and absent-key text are the data-table format's own.

#include <stdint.h>

#include "Game/Common/baseFun/DataTableFormat.h"

namespace game::deployment
{
    // Data tables: folder + kTableSeparator + n + kTableSuffix; a missing key reads kAbsentKey.
    inline constexpr const char* kTableSeparator = data_table::kSeparator;
    inline constexpr const char* kTableSuffix = data_table::kSuffix;
    inline constexpr const char* kAbsentKey = data_table::kFallbackText;
}

namespace game::deployment
{
    // The round state's dice: the candidate faces the third pair's total is split by, and the
    // levelled log's prefix for a wall start found from the first pair.
    inline constexpr int32_t kDiceSplitCount = 6;
    inline constexpr int32_t kDiceSplitTable[kDiceSplitCount] = { 3, 4, 2, 5, 1, 6 };
    inline constexpr const char* kWallStartLogPrefix = "round state: wall start ";
}

namespace game::deployment
{
    // The resource service's packages: the special package (always slot 99, never in table
    // 185), the title of packages named after it, the main package, the load text's prefix.
    inline constexpr const char* kSpecialPackage = "update";  // six characters
    inline constexpr const char* kSpecialPackageTitle = "Update";
    inline constexpr const char* kMainPackage = "lobby";
    inline constexpr const char* kPartLoadPrefix = "part";
    inline constexpr int32_t kSpecialPackageSlot = 99;
    inline constexpr int32_t kPackageTable = 185;
    inline constexpr int32_t kPartRowOffset = 10000;
    // The base services' platform folders: macOS, iPhone and tvOS; Windows; Android.
    inline constexpr const char* kAppleFolder = "ios";
    inline constexpr const char* kWindowsFolder = "windows";
    inline constexpr const char* kAndroidFolder = "android";
}

namespace game::deployment
{
    // The resource service's log texts.
    inline constexpr const char* kNoTypeLog = "ResourceService: no type to read ";
    inline constexpr const char* kTimingLogA = "ResourceService: ";
    inline constexpr const char* kTimingLogB = " took ms ";
    inline constexpr const char* kCopyLog = "ResourceService: copying ";
    inline constexpr const char* kNoPackageLog = "ResourceService: no package ";
    inline constexpr const char* kBadPartLog = "ResourceService: a part outside the slots in ";
    inline constexpr const char* kBusyLog = "ResourceService: still opening ";
    inline constexpr const char* kPendingGameLog = "ResourceService: pending game ";
    inline constexpr const char* kSizeALog = "ResourceService: size A ";
    inline constexpr const char* kSizeBLog = "ResourceService: size B ";
    inline constexpr const char* kDoneLogA = "ResourceService: package ";
    inline constexpr const char* kDoneLogB = " ends with ";
    inline constexpr const char* kSetupLog = "ResourceService: set up for ";
    inline constexpr const char* kPlatformLog = "ResourceService: platform ";
    inline constexpr const char* kFolderLogA = "ResourceService: platform folder ";
    inline constexpr const char* kFolderLogB = " for ";
}

namespace game::deployment
{
    // The start-up component: the data-path marker of a developer build (every part reloads),
    // its log line, the created panel's log text, and the four pick objects' names (1 to 4).
    inline constexpr const char* kDeveloperPathMarker = "/DevData";
    inline constexpr const char* kDeveloperLog = "PanelHost: developer data, every part reloads";
    inline constexpr const char* kPanelCreatedLog = "PanelHost: panel created, active ";
    inline constexpr const char* kPickNames[4] = { "pick1", "pick2", "pick3", "pick4" };
    inline constexpr const char* kErrorNote = "ErrorNote: reached";
    inline constexpr const char* kErrorLoggerText = "ErrorLogger: reached";
}

namespace game::deployment
{
    // The small UI helpers: the tag of the carousel dots' parent, the wrapper's line break,
    // the fade's missing-group log.
    inline constexpr const char* kDotParentTag = "CarouselDots";
    inline constexpr const char* kLineBreak = "\n";
    inline constexpr const char* kNoCanvasGroupLog = "UiTimers: no canvas group to fade on ";
}

namespace game::deployment
{
    // The integer parameter of the game's animator controllers that ResetIntOnState clears.
    inline constexpr const char* kResetIntParameter = "state";
}
