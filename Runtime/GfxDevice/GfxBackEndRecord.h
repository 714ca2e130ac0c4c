#pragma once
// [SECTION] The record of calls that reached the back ends' stand-ins.
// The OpenGL ES and Metal back ends of this build are recording stand-ins: each forward
// the shell's entry points make into them appends one entry, the function's name and its
// arguments in call order, integers in decimal, pointers in hexadecimal:
//   "GlesBackEndSurfaceCall(3, 7)"
//   "GlesBackEndCreateSurfaceFramebuffers(0x1000, 0x0, 2)"
//   "MetalBackEndRecreateSurfaceExtraBuffers(0x2000)"
// The newest 1024 entries are kept. Main thread (rendering is direct).

int GfxBackEndRecordCount();
// Null outside [0, count). Valid until the next entry or clear.
const char* GfxBackEndRecordAt(int index);
void GfxBackEndRecordClear();

// The back ends' stand-ins append with this (printf form; cut at 255 bytes).
void GfxBackEndRecordAdd(const char* format, ...) __attribute__((format(printf, 1, 2)));
