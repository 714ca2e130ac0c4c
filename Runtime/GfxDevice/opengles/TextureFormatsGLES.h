#pragma once
// The texture format rows of the GLES back end, made once from the caps and the level.

#include <stdint.h>

struct FormatRowGLES;
struct GraphicsCaps;

void BuildFormatRowsGLES(FormatRowGLES* rows, const GraphicsCaps& caps, uint32_t level);
