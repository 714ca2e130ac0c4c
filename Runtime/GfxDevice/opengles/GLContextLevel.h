#pragma once
// [SECTION] The feature level an OpenGL context was made for. Level-dependent decisions test
// ranges: ES levels are 1 to 4, desktop levels 5 to 12.

#include <stdint.h>

enum GLContextLevel : uint32_t
{
    kGLContextLevelNone = 0,
    kGLContextLevelES20 = 1,
    kGLContextLevelES30 = 2,
    kGLContextLevelES31 = 3,
    kGLContextLevelES31AEP = 4,
    kGLContextLevelGL32 = 5,
    kGLContextLevelGL33 = 6,
    kGLContextLevelGL40 = 7,
    kGLContextLevelGL41 = 8,
    kGLContextLevelGL42 = 9,
    kGLContextLevelGL43 = 10,
    kGLContextLevelGL44 = 11,
    kGLContextLevelGL45 = 12,
    kGLContextLevelCount = 13,
};

inline bool IsGLESLevel(uint32_t level) { return level >= kGLContextLevelES20 && level <= kGLContextLevelES31AEP; }
inline bool IsGLDesktopLevel(uint32_t level) { return level >= kGLContextLevelGL32 && level <= kGLContextLevelGL45; }
inline bool IsGLES3Level(uint32_t level) { return level >= kGLContextLevelES30 && level <= kGLContextLevelES31AEP; }

// The device name's suffix (" <OpenGL ES 3.0>"); with "force-clamped" levels 1 to 12 read
// " <OpenGL ES 3.0 (no extensions)>". Out-of-range levels read as level 0.
const char* GetGLContextLevelLabel(uint32_t level, bool clamped);
