#pragma once
// [SECTION] The OpenGL ES back end's forwards (recording stand-in).
// What the shell's entry points ask of the OpenGL ES back end: the extension test, the
// framebuffers of a rendering surface and their installation, the surface operations by
// index and the context callback slot. In this build each call appends its entry to the
// back-end record (GfxBackEndRecord.h) and keeps what a later call reads back; nothing
// draws. Main thread.

// Whether the context reports the extension: answered from the set that
// GlesBackEndSetExtensions filled (exact, case-sensitive names). Null: false.
bool GlesBackEndHasExtension(const char* name);
// Tests: the extensions the context reports (copied; null names are skipped). Replaces the
// previous set; a count of 0 empties it.
void GlesBackEndSetExtensions(const char* const* names, int count);

void GlesBackEndCreateSurfaceFramebuffers(void* surface, void* secondSurface, int flags);
void GlesBackEndInstallSurface(void* surface);
void GlesBackEndSurfaceCall(int index, int value);

// The context callback slot; null until set.
void GlesBackEndSetContextCallback(void* function);
void* GlesBackEndGetContextCallback();
