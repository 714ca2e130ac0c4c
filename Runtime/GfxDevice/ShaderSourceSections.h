#pragma once
// [SECTION] Stage sections of a combined GLSL source. Each stage's code sits in blocks
// opened by "#ifdef <STAGE>" and closed by the matching "#endif"; the split matches
// directives literally (nesting counted by "#if"/"#endif"), evaluates nothing, and leaves
// every other directive to the GLSL compiler.

#include "Runtime/Core/Utilities/CoreString.h"

// The bodies of every "#ifdef <sectionName>" block of `source`, in source order (each body
// starts with the white space after the name and ends before its "#endif"); in the label
// of `source`. `rest`, when given, receives the source without those blocks (each block's
// "#endif" and the one character after it go too). A block without its "#endif" is not
// taken, and neither is anything after it.
core::string ExtractShaderSection(const char* sectionName, const core::string& source, core::string* rest);
