#pragma once
// [SECTION] Engine version numbers: major.minor.patch, a release letter and a number,
// as in "5.8.2f4". Loaded data names the engine version that made it; data builders write
// kEngineReleaseString, the engine's own version.

#include <stdint.h>

// The engine's release, written by the data builders and parsed as GetEngineVersion().
inline constexpr char kEngineReleaseString[] = "5.8.2f4";
// The build revision the engine was built from: twelve lower-case hexadecimal digits, the
// start of the source commit the build was configured from (Runtime/Core/CMakeLists.txt;
// without a git checkout, the start of a SHA-1 of the release string). The start-up banner
// shows it after the release, "5.8.2f4 (<revision>)".
inline constexpr int kEngineBuildRevisionLength = 12;
extern const char kEngineBuildRevision[kEngineBuildRevisionLength + 1];

enum VersionReleaseType : int32_t
{
    kVersionAlpha = 0,         // 'a'
    kVersionBeta = 1,          // 'b'
    kVersionFinal = 2,         // 'f', also a version without a letter
    kVersionPatch = 3,         // 'p'
    kVersionExperimental = 4,  // 'x'
};

struct EngineVersion
{
    int32_t major;
    int32_t minor;
    int32_t patch;
    int32_t releaseType;
    int32_t releaseNumber;
};

// Never rejects a text: a malformed one is logged as an error and yields the fields read
// up to the fault, the rest 0.
EngineVersion ParseVersion(const char* text);
// Field by field; equal versions are not less.
bool VersionLess(const EngineVersion& a, const EngineVersion& b);
// kEngineReleaseString, parsed at compile time.
const EngineVersion& GetEngineVersion();
