#pragma once
// [SECTION] The OpenGL ES back end's forwards to the shell (recording stand-in).

#include <stdint.h>
// What the shell's entry points ask of the OpenGL ES back end: the framebuffers of a
// rendering surface and their installation, the surface operations by index and the
// context callback slot. In this build each call appends its entry to the back-end record
// (GfxBackEndRecord.h) and keeps what a later call reads back; nothing draws. The
// extension test is the active GL wrapper's (GLWrapperGLES.h). Main thread.

void GlesBackEndCreateSurfaceFramebuffers(void* surface, void* secondSurface, int flags);
void GlesBackEndInstallSurface(void* surface);
void GlesBackEndSurfaceCall(int index, int value);

// The context callback slot; null until set.
void GlesBackEndSetContextCallback(void* function);
void* GlesBackEndGetContextCallback();

// [SECTION] Surfaces over the shell's GL objects (recording stand-in: the records are made
// and kept, each call is logged; nothing draws).
struct RenderSurfaceBase;
struct GlesNativeSurface;  // RenderSurfaceBase head, then the GL names
// texture or renderbuffer names the storage; a non-null surface is updated in place.
RenderSurfaceBase* GLESCreateRenderSurface(RenderSurfaceBase* surface, bool isColor, int dim, uint32_t texture,
                                           uint32_t renderbuffer, uint32_t format, int width, int height, int samples);
RenderSurfaceBase* GLESCreateStoragelessSurface(RenderSurfaceBase* surface, bool isColor, int width, int height,
                                                int samples);
void GLESDestroyRenderSurface(RenderSurfaceBase* surface);
void GLESAttachFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
// The framebuffer a surface renders into (0: none or not a GL surface); its GL names.
uint32_t GLESSurfaceFramebuffer(const RenderSurfaceBase* surface);
uint32_t GLESSurfaceTexture(const RenderSurfaceBase* surface);
uint32_t GLESSurfaceRenderbuffer(const RenderSurfaceBase* surface);
void GLESBlitToBackBuffer(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth);
int GLESLiveSurfaceCount();
