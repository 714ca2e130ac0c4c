#pragma once
// [SECTION] The fixed texts of the downloaders and the picture loader, chosen once: the
// cache-bypassing separator, the size units and number formats, the figure keys and their
// suffixes, the log lines.

#include <stdint.h>

namespace game::service_texts
{
    inline constexpr const char* kDateSeparator = "?t=";        // before the date text that bypasses caches
    inline constexpr const char* kUnits[] = { "B", "KB", "MB", "GB", "TB" };  // steps of 1024
    inline constexpr int32_t kUnitCount = 5;
    inline constexpr const char* kFormatA = "F0";                // sizes of 0 and below
    inline constexpr const char* kFormatB = "F2";             // sizes above 0
    inline constexpr const char* kFigureFormat = "F2";        // the ratio and the elapsed time
    inline constexpr const char* kPerSecond = "/s";
    inline constexpr const char* kFigureSuffix = "s";
    inline constexpr const char* kShortDateFormat = "d";

    // GetText's keys.
    inline constexpr const char* kSpeedKey = "speed";
    inline constexpr const char* kTotalKey = "total";
    inline constexpr const char* kDownloadedKey = "downloaded";
    inline constexpr const char* kRemainingKey = "remaining";
    inline constexpr const char* kRatioKey = "ratio";
    inline constexpr const char* kElapsedKey = "elapsed";

    inline constexpr const char* kLogRequest = "Download: ";
    inline constexpr const char* kLogError = "Download error: ";
    inline constexpr const char* kLogTotal = "Download size: ";
    inline constexpr const char* kLogFigures = "Download progress: ";
    inline constexpr const char* kLogWaiting = "Download: waiting for progress";
    inline constexpr const char* kLogNoProgress = "Download: no progress, given up";
    inline constexpr const char* kLogSize = "FormatSize: ";
    inline constexpr const char* kLogSaveError = "SaveFile: ";
    inline constexpr const char* kPartSuffix = ".part";          // the file being written
    inline constexpr const char* kLogPictureError = "SpriteLoader: ";
    inline constexpr const char* kLogNoRoot = "no root object to run on";
}
