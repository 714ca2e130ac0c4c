/*
 * Turns a numeric context level and a clamped flag into a constant text suffix by looking it up in
 * a two-column table.
 */
#include "Runtime/GfxDevice/opengles/GLContextLevel.h"

namespace
{
    // Rows follow the GLContextLevel values, so a new level needs its row at the same position.
    // Level 0 reads the same in both columns.
    constexpr const char* kLabels[kGLContextLevelCount][2] = {
        {" <OpenGL>", " <OpenGL>"},
        {" <OpenGL ES 2.0>", " <OpenGL ES 2.0 (no extensions)>"},
        {" <OpenGL ES 3.0>", " <OpenGL ES 3.0 (no extensions)>"},
        {" <OpenGL ES 3.1>", " <OpenGL ES 3.1 (no extensions)>"},
        {" <OpenGL ES 3.1 AEP>", " <OpenGL ES 3.1 AEP (no extensions)>"},
        {" <OpenGL 3.2>", " <OpenGL 3.2 (no extensions)>"},
        {" <OpenGL 3.3>", " <OpenGL 3.3 (no extensions)>"},
        {" <OpenGL 4.0>", " <OpenGL 4.0 (no extensions)>"},
        {" <OpenGL 4.1>", " <OpenGL 4.1 (no extensions)>"},
        {" <OpenGL 4.2>", " <OpenGL 4.2 (no extensions)>"},
        {" <OpenGL 4.3>", " <OpenGL 4.3 (no extensions)>"},
        {" <OpenGL 4.4>", " <OpenGL 4.4 (no extensions)>"},
        {" <OpenGL 4.5>", " <OpenGL 4.5 (no extensions)>"},
    };
}

const char* GetGLContextLevelLabel(uint32_t level, bool clamped)
{
    // The level is unsigned, so a -1 cast to it also lands here; 13 gives " <OpenGL>".
    if (level >= kGLContextLevelCount)
        level = kGLContextLevelNone;
    return kLabels[level][clamped ? 1 : 0];
}
