#pragma once
// [SECTION] The OpenGL ES function table. The shell's GL code calls only through GL(), so
// tests can swap the real functions for a recorder that logs every call and answers names,
// bindings and extension strings itself. Enum values are GL's own numbers.
//
//   host::UseRecordingGL();
//   host::GL().GenFramebuffers(1, &name);     // logged "glGenFramebuffers(1) = 1"
//
// The table is process-wide; the recorder is single-threaded (tests).

#include <stdint.h>

namespace host
{
    struct GLFunctions
    {
        void (*GenRenderbuffers)(int32_t count, uint32_t* names);
        void (*DeleteRenderbuffers)(int32_t count, const uint32_t* names);
        void (*BindRenderbuffer)(uint32_t target, uint32_t name);
        void (*RenderbufferStorage)(uint32_t target, uint32_t format, int32_t width, int32_t height);
        void (*RenderbufferStorageMultisample)(uint32_t target, int32_t samples, uint32_t format, int32_t width,
                                               int32_t height);
        void (*RenderbufferStorageMultisampleAPPLE)(uint32_t target, int32_t samples, uint32_t format, int32_t width,
                                                    int32_t height);
        void (*ResolveMultisampleFramebufferAPPLE)();
        void (*GenFramebuffers)(int32_t count, uint32_t* names);
        void (*DeleteFramebuffers)(int32_t count, const uint32_t* names);
        void (*BindFramebuffer)(uint32_t target, uint32_t name);
        void (*FramebufferRenderbuffer)(uint32_t target, uint32_t attachment, uint32_t renderbufferTarget,
                                        uint32_t renderbuffer);
        void (*FramebufferTexture2D)(uint32_t target, uint32_t attachment, uint32_t textureTarget, uint32_t texture,
                                     int32_t level);
        void (*GenTextures)(int32_t count, uint32_t* names);
        void (*DeleteTextures)(int32_t count, const uint32_t* names);
        void (*BindTexture)(uint32_t target, uint32_t name);
        void (*TexParameteri)(uint32_t target, uint32_t name, int32_t value);
        void (*TexImage2D)(uint32_t target, int32_t level, int32_t internalFormat, int32_t width, int32_t height,
                           int32_t border, uint32_t format, uint32_t type, const void* pixels);
        void (*GetIntegerv)(uint32_t name, int32_t* value);
        const uint8_t* (*GetString)(uint32_t name);
        void (*DiscardFramebufferEXT)(uint32_t target, int32_t count, const uint32_t* attachments);
        void (*InvalidateFramebuffer)(uint32_t target, int32_t count, const uint32_t* attachments);
        void (*BlitFramebuffer)(int32_t srcX0, int32_t srcY0, int32_t srcX1, int32_t srcY1, int32_t dstX0,
                                int32_t dstY0, int32_t dstX1, int32_t dstY1, uint32_t mask, uint32_t filter);
        void (*Viewport)(int32_t x, int32_t y, int32_t width, int32_t height);
        void (*ClearColor)(float r, float g, float b, float a);
        void (*Clear)(uint32_t mask);
        void (*ReadPixels)(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t format, uint32_t type,
                           void* pixels);
        void (*Finish)();
    };

    // The table in use: the real functions unless a test chose the recorder.
    const GLFunctions& GL();
    void UseRealGL();
    void UseRecordingGL();
    bool IsRecordingGL();

    // [SECTION] The recorder
    // Calls in order, as "glName(arguments)" with enums in hexadecimal and the other numbers
    // in decimal; generated names are added as " = n". Names count up from 1 per kind.
    int RecordingGLCallCount();
    // Null outside [0, count).
    const char* RecordingGLCallAt(int index);
    // Index of the first call at or after `from` that starts with `prefix`; -1 when none.
    int RecordingGLFind(const char* prefix, int from = 0);
    // Forgets the calls, the bindings and the name counters.
    void RecordingGLReset();
    // The text GetString(GL_EXTENSIONS) answers (space separated); empty at first.
    void RecordingGLSetExtensions(const char* extensions);
    // Calls the recorder has seen since the reset that create an object (Gen*).
    int RecordingGLCreatedObjectCount();
}
