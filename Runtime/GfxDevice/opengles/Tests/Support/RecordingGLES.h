#pragma once
// [SECTION] The recording GL of the back end's tests: a resolver for GLWrapperGLES that
// answers every entry of the table with a function that logs the call and answers from a
// script (strings, integers, framebuffer status, a glGetError queue, glClientWaitSync,
// shader and program status and logs, uniform locations, rising glGen* names). The
// pass-through form logs the same way and forwards each call to the real GL of the image.
//
//   RecordingGLES::Reset();
//   RecordingGLES::SetExtensions("GL_OES_depth24 GL_EXT_debug_label");
//   wrapper.SetResolver(&RecordingGLES::Resolve, nullptr);
//   wrapper.LoadEntryPoints(kGLContextLevelES30);
//   ... RecordingGLES::Calls() == {"glBindBufferBase(0x8A11, 5, 0)", ...}
//
// Arguments print by type: unsigned values from 0x200 up in hexadecimal (enums, masks, the
// all-ones name), smaller ones and signed values in decimal, floats with %g, strings
// quoted, other pointers as their value in decimal below 0x10000 and "ptr" above.
// Single-threaded (tests).

#include <stdint.h>
#include <string>
#include <vector>

namespace RecordingGLES
{
    // For GLWrapperGLES::SetResolver. Core table names resolve, extension names only when
    // made available; names made missing never do.
    void* Resolve(const char* name, void* userData);
    // The same names, forwarding to the image's GL after logging.
    void* ResolvePassThrough(const char* name, void* userData);

    // Forgets calls, script and names.
    void Reset();
    void ClearCalls();
    const std::vector<std::string>& Calls();
    // Calls whose text starts with the prefix, in order.
    std::vector<std::string> CallsStartingWith(const char* prefix);
    // Index of the first call at or after `from` starting with the prefix; -1 when none.
    int Find(const char* prefix, int from = 0);

    // [SECTION] Script
    void SetMissing(const char* name);     // this table name resolves null
    void SetAvailable(const char* name);   // an extension name that resolves
    // GL_EXTENSIONS (the string at ES2; glGetStringi and GL_NUM_EXTENSIONS otherwise).
    void SetExtensions(const char* spaceSeparated);
    void SetString(uint32_t name, const char* text);  // GL_VENDOR, GL_RENDERER, GL_VERSION ...
    // glGetIntegerv, glGetTexParameteriv and glGetInternalformativ answer by parameter name.
    void SetInteger(uint32_t parameter, int32_t value);
    void QueueError(uint32_t error);
    int QueuedErrorCount();
    void SetFramebufferStatus(uint32_t status);
    void SetClientWaitResult(uint32_t result);
    // Shaders and programs made from now on compile/link as scripted; log null is empty.
    void SetCompileResult(bool ok, const char* log);
    void SetLinkResult(bool ok, const char* log);
    void SetUniformLocation(const char* name, int32_t location);
    void SetIsVertexArray(bool answer);
}
