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
    // The text data reader: a key-value line starting with kCommentMarker is skipped; the
    // escape kEscapeText stands for kEscapedText (also what joins the lines of a quoted
    // field); a doubled quote inside a quoted field stands for one.
    inline constexpr const char* kCommentMarker = "#";
    inline constexpr const char* kEscapeText = "\\n";
    inline constexpr const char* kEscapedText = "\n";
    inline constexpr const char* kDoubledQuote = "\"\"";
    inline constexpr const char* kQuote = "\"";
}

namespace game::deployment
{
    // The folder archive: F is packed into F/F + kArchiveSuffix; its debug and refusal lines.
    inline constexpr const char* kArchiveSuffix = ".farc";
    inline constexpr const char* kArchiveFolderLog = "FolderArchive: files in folder ";
    inline constexpr const char* kArchiveFileLog = "FolderArchive: writing ";
    inline constexpr const char* kArchiveProgressLog = "FolderArchive: progress was ";
    inline constexpr const char* kArchiveBadNameLog = "FolderArchive: skipped the unsafe name ";
    inline constexpr const char* kArchiveBadLengthLog = "FolderArchive: stopped at a block length out of range ";
    inline constexpr const char* kArchiveBadBlockLog = "FolderArchive: stopped at a block that does not inflate: ";
    inline constexpr const char* kArchiveBadTreeLog = "FolderArchive: stopped at a folder tree that does not read: ";
}

namespace game::deployment
{
    // The lazily made panel: its prefab, and the child kept as its part.
    inline constexpr const char* kLazyPanelPrefab = "panel_lazy_host";
    inline constexpr const char* kLazyPanelPart = "part";
    inline constexpr float kParkedX = -1000.0f;
    // The named records: the lookup's debug line, the text form's labels and line separator.
    inline constexpr const char* kRecordVisitLogA = "NamedRecordList: visiting ";
    inline constexpr const char* kRecordVisitLogB = " ";
    inline constexpr const char* kRecordIdLabel = "Id: ";
    inline constexpr const char* kRecordTitleLabel = ", Title: ";
    inline constexpr const char* kRecordDetailLabel = ", Detail: ";
    inline constexpr const char* kRecordLineSeparator = "\n- ";
    // The seat result badge: what comes before the amount won or lost.
    inline constexpr const char* kBadgeWinPrefix = "+";
    inline constexpr const char* kBadgeLosePrefix = "-";
}

namespace game::deployment
{
    // The animator state reset's parameters: an integer put back to 0, a flag to false.
    inline constexpr const char* kStateResetInt = "state";
    inline constexpr const char* kStateResetFlag = "busy";
}

namespace game::deployment
{
    // The slot buttons of the card table: object names for slots 1..6.
    inline constexpr int32_t kSlotNameCount = 6;
    inline constexpr const char* kSlotNames[kSlotNameCount] = { "slot1", "slot2", "slot3", "slot4", "slot5", "slot6" };
}

namespace game::deployment
{
    // The avatar parts: the nine part names, and an asset name's prefix, separator and the
    // texts for texture (flag true) and mesh names; the records' log line.
    inline constexpr int32_t kAvatarPartCount = 9;
    inline constexpr const char* kAvatarPartNames[kAvatarPartCount] = { "hair", "face", "body", "legs", "feet",
                                                                       "hands", "head", "back", "extra" };
    inline constexpr const char* kAvatarAssetPrefix = "avatar_";
    inline constexpr const char* kAvatarAssetSeparator = "_";
    inline constexpr const char* kAvatarTextureText = "_tex_";
    inline constexpr const char* kAvatarMeshText = "_mesh_";
    inline constexpr const char* kAvatarRecordsLog = "AvatarPartRegistry: first record ";
    inline constexpr const char* kAvatarNoRecordsLog = "AvatarPartRegistry: no avatar records in ";
}

namespace game::deployment
{
    // The character assembly: the texture format codes per platform folder, the paths of the
    // base model (kind kAvatarSpecialKind uses kAvatarSpecialBaseFormat with the base id),
    // part meshes and textures, the none-text of table 100, the shader, the second texture and
    // the two texture properties, the atlas size, and the log lines.
    inline constexpr int32_t kAndroidTextureFormat = 34;
    inline constexpr int32_t kAppleTextureFormat = 33;
    inline constexpr int32_t kDesktopTextureFormat = 4;
    inline constexpr const char* kAvatarBasePrefix = "avatar/base_";
    inline constexpr const char* kAvatarBaseSeparator = "_";
    inline constexpr const char* kAvatarBaseSuffix = ".prefab";
    inline constexpr const char* kAvatarSpecialKind = "mall";
    inline constexpr const char* kAvatarSpecialBaseFormat = "avatar/mall_base_{0}.prefab";
    inline constexpr const char* kAvatarMeshPrefix = "avatar/";
    inline constexpr const char* kAvatarMeshSuffix = ".prefab";
    inline constexpr const char* kAvatarTexturePrefix = "avatar/";
    inline constexpr const char* kAvatarTextureSeparator = "_";
    inline constexpr const char* kAvatarTextureSuffix = ".png";
    inline constexpr int32_t kAvatarPartTable = 100;
    inline constexpr const char* kAvatarNoneText = "none";
    inline constexpr const char* kAvatarShader = "Avatar/Skinned";
    inline constexpr const char* kAvatarSecondTexture = "avatar/shade.png";
    inline constexpr const char* kAvatarSecondProperty = "_ShadeTex";
    inline constexpr const char* kAvatarMainProperty = "_MainTex";
    inline constexpr int32_t kAvatarAtlasSize = 256;
    inline constexpr const char* kAvatarNoShaderLog = "CharacterAssemblyJob: no shader ";
    inline constexpr const char* kAvatarNoSecondLog = "CharacterAssemblyJob: no second texture ";
    inline constexpr const char* kAvatarNoTextureLog = "CharacterAssemblyJob: no part texture ";
}

namespace game::deployment
{
    // The resource service's packages: the special package (always slot 99, never in table
    // 185), the title of packages named after it, the main package, the load text's prefix.
    inline constexpr const char* kSpecialPackage = "update";  // six characters
    inline constexpr const char* kSpecialPackageTitle = "更新";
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
