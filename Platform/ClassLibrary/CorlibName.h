// The image name of the class library's own classes ("mscorlib.dll"), for lookups by image.
#pragma once

inline constexpr const char* kCorlib = "mscorlib.dll";
