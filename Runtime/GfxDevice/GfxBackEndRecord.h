#pragma once
// [SECTION] The record of calls that reached the back ends' stand-ins.
// The Metal back end's shell functions, and the OpenGL ES device's two shell forwards it
// has no operation for (a surface call by index, the context callback), each append one
// entry, the function's name and its
// arguments in call order, integers in decimal, pointers in hexadecimal:
//   "GlesBackEndSurfaceCall(3, 7)"
//   "MetalBackEndRecreateSurfaceExtraBuffers(0x2000)"
// The newest 1024 entries are kept. Main thread.

int GfxBackEndRecordCount();
// Null outside [0, count). Valid until the next entry or clear.
const char* GfxBackEndRecordAt(int index);
void GfxBackEndRecordClear();

// The back ends' stand-ins append with this (printf form; cut at 255 bytes).
void GfxBackEndRecordAdd(const char* format, ...) __attribute__((format(printf, 1, 2)));
