/*
 * Takes the place of a GL driver in tests: entry points are resolved to functions that write each
 * call as a line of text and answer from values the test has set. A name goes through ResolveWith,
 * which finds its table row and hands back a scripted function, a plain recorder, or a recorder
 * that forwards to the real driver. Recorders, scripted answers and the public setters all work on
 * the one Script returned by S(), so settings that decide whether a name resolves must be made
 * before it is resolved.
 */
#include "Runtime/GfxDevice/opengles/Tests/Support/RecordingGLES.h"

#include <stdio.h>
#include <string.h>

#include <deque>
#include <map>
#include <set>
#include <type_traits>

#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"

namespace
{
    // The defaults describe a driver on which everything succeeds: complete framebuffers,
    // signalled fences, shaders that compile and link, no errors. A test sets just what should
    // differ.
    struct Script
    {
        std::vector<std::string> calls;
        // Names in here fail to resolve even when they are core or also listed as available.
        std::set<std::string> missing;
        // Needed for extension names only; core names resolve without being listed.
        std::set<std::string> available;
        // The same list in two forms, whole for glGetString and split for glGetStringi.
        // SetExtensions keeps them in step.
        std::string extensionString;
        std::vector<std::string> extensions;
        std::map<uint32_t, std::string> strings;
        // Shared by glGetIntegerv, glGetTexParameteriv and glGetInternalformativ, keyed by
        // parameter name alone, whatever the target or format.
        std::map<uint32_t, int32_t> integers;
        std::deque<uint32_t> errors;
        uint32_t framebufferStatus = GL_FRAMEBUFFER_COMPLETE;
        uint32_t clientWaitResult = GL_ALREADY_SIGNALED;
        bool compileOk = true;
        std::string compileLog;
        bool linkOk = true;
        std::string linkLog;
        std::map<std::string, int32_t> uniformLocations;
        bool isVertexArray = true;
        // One counter serves buffers, textures, shaders, programs and fences, so a number in the
        // log stands for one object only. It starts at 1 because GL uses 0 for no object.
        uint32_t nextName = 1;
        // Per shader: its source and type; per program: link status and log.
        std::map<uint32_t, std::pair<std::string, uint32_t>> shaders;
        std::map<uint32_t, std::pair<bool, std::string>> shaderStatus;
        std::map<uint32_t, std::pair<bool, std::string>> programs;
        // Extension names resolved per entry (the name the log uses).
        std::string resolvedAs[kGLEntryCount];
        // Driver functions by entry index, filled only by pass-through resolving.
        void* real[kGLEntryCount] = {};
    };

    // Built on first use and kept for the whole process, so whatever one test sets is seen by the
    // next unless Reset is called.
    Script& S()
    {
        static Script script;
        return script;
    }

    void Append(std::string& line, unsigned int value)
    {
        char text[32];
        // GLenum and GLuint are the same type here, so size decides the form: GL_TEXTURE_2D prints
        // as 0xDE1 and object 4 as 4. An object name of 512 or more comes out in hex too.
        snprintf(text, sizeof(text), value >= 0x200u ? "0x%X" : "%u", value);
        line += text;
    }
    void Append(std::string& line, int value) { line += std::to_string(value); }
    void Append(std::string& line, unsigned char value) { line += std::to_string((unsigned)value); }
    void Append(std::string& line, long value) { line += std::to_string(value); }
    void Append(std::string& line, unsigned long value) { line += std::to_string(value); }
    void Append(std::string& line, float value)
    {
        char text[32];
        // %g drops trailing zeros, so 1.0f is logged as 1 and 0.5f as 0.5.
        snprintf(text, sizeof(text), "%g", value);
        line += text;
    }
    void Append(std::string& line, double value) { Append(line, (float)value); }
    // Being no template, this overload wins over the pointer one below, so text is logged by
    // content and in quotes.
    void Append(std::string& line, const char* text)
    {
        if (text == nullptr)
        {
            line += "null";
            return;
        }
        line += '"';
        line += text;
        line += '"';
    }
    template <class T>
    void Append(std::string& line, T* pointer)
    {
        // Small values are buffer offsets or fence names passed as pointers and are worth
        // comparing: 16 is logged as 16, null as 0. Real addresses change from run to run, so they
        // all become ptr.
        const uintptr_t bits = (uintptr_t)pointer;
        line += bits < 0x10000u ? std::to_string(bits) : std::string("ptr");
    }

    template <class... A>
    void Log(int index, A... args)
    {
        Script& s = S();
        // An entry reached through an extension name is logged under that name, so a test can tell
        // which variant was called.
        std::string line = s.resolvedAs[index].empty() ? kGLEntryNamesGLES[index] : s.resolvedAs[index];
        line += '(';
        // The fold below handles the arguments from left to right, and n puts a comma before all
        // but the first: 0x8892 and 3 give glBindBuffer(0x8892, 3).
        int n = 0;
        ((line += (n++ ? ", " : ""), Append(line, args)), ...);
        line += ')';
        s.calls.push_back(line);
    }

    template <class F, int I>
    struct Recorder;
    template <class R, class... A, int I>
    struct Recorder<R (*)(A...), I>
    {
        // Logs and returns a zero value: 0, null or false. Output parameters are left untouched,
        // which is why the queries that fill them have scripted functions.
        static R Call(A... args)
        {
            Log(I, args...);
            if constexpr (!std::is_void_v<R>)
                return R{};
        }
        static R Pass(A... args)
        {
            Log(I, args...);
            // The driver function is looked up at each call, not bound at resolve time. Once Reset
            // has emptied the table, the call is still logged but answers like Call.
            auto real = reinterpret_cast<R (*)(A...)>(S().real[I]);
            if (real == nullptr)
            {
                if constexpr (!std::is_void_v<R>)
                    return R{};
                else
                    return;
            }
            return real(args...);
        }
    };

    struct EntryFunctions
    {
        void* call;
        void* pass;
    };
    // Expanded from the entry point list, one pair per entry in list order, and read with
    // kGLEntry_ values, so both must follow the same order.
    const EntryFunctions kEntries[kGLEntryCount] = {
#define MORVA_GLES_RECORDER(result, name, params, core) \
    {(void*)&Recorder<decltype(GLEntryPointsGLES::name), kGLEntry_##name>::Call, \
     (void*)&Recorder<decltype(GLEntryPointsGLES::name), kGLEntry_##name>::Pass},
        MORVA_GLES_ENTRY_POINTS(MORVA_GLES_RECORDER)
#undef MORVA_GLES_RECORDER
    };

    // [SECTION] Scripted answers
    void GenNames(int index, GLsizei count, GLuint* names)
    {
        for (GLsizei i = 0; i < count; ++i)
            names[i] = S().nextName++;
        // Written by hand instead of through Log so that the new names appear as well: two buffers
        // on a fresh script give glGenBuffers(2) = 1 2.
        std::string line = std::string(kGLEntryNamesGLES[index]) + "(" + std::to_string(count) + ") =";
        for (GLsizei i = 0; i < count; ++i)
            line += " " + std::to_string(names[i]);
        S().calls.push_back(line);
    }
// The GL signature has no room for an entry index, so each kind of object gets a small function
// that supplies its own.
#define MORVA_GEN(name) \
    void name(GLsizei n, GLuint* out) { GenNames(kGLEntry_gl##name, n, out); }
    MORVA_GEN(GenBuffers)
    MORVA_GEN(GenTextures)
    MORVA_GEN(GenFramebuffers)
    MORVA_GEN(GenRenderbuffers)
    MORVA_GEN(GenVertexArrays)
    MORVA_GEN(GenSamplers)
    MORVA_GEN(GenQueries)
    MORVA_GEN(GenTransformFeedbacks)
#undef MORVA_GEN

    GLenum GetError()
    {
        Log(kGLEntry_glGetError);
        // One queued error is handed out per call, oldest first, and then GL_NO_ERROR, so a loop
        // that drains the errors comes to an end.
        if (S().errors.empty())
            return GL_NO_ERROR;
        const GLenum error = S().errors.front();
        S().errors.pop_front();
        return error;
    }

    const GLubyte* GetString(GLenum name)
    {
        Log(kGLEntry_glGetString, name);
        // The returned text belongs to the script and lasts until SetExtensions or Reset changes
        // it.
        if (name == GL_EXTENSIONS)
            return reinterpret_cast<const GLubyte*>(S().extensionString.c_str());
        auto found = S().strings.find(name);
        // A name that was never set answers null, which differs from one set to an empty text.
        return found != S().strings.end() ? reinterpret_cast<const GLubyte*>(found->second.c_str()) : nullptr;
    }

    const GLubyte* GetStringi(GLenum name, GLuint index)
    {
        // Not logged: the extension search would fill the log.
        if (name != GL_EXTENSIONS || index >= S().extensions.size())
            return nullptr;
        return reinterpret_cast<const GLubyte*>(S().extensions[index].c_str());
    }

    void GetIntegerv(GLenum name, GLint* value)
    {
        // Answered from the split list, so a loop up to this count matches GetStringi, and left
        // out of the log for the same reason.
        if (name == GL_NUM_EXTENSIONS)
        {
            *value = (GLint)S().extensions.size();
            return;
        }
        Log(kGLEntry_glGetIntegerv, name);
        auto found = S().integers.find(name);
        *value = found != S().integers.end() ? found->second : 0;
    }

    // Parameter queries answer the scripted integer of the parameter name.
    void GetTexParameteriv(GLenum target, GLenum name, GLint* value)
    {
        Log(kGLEntry_glGetTexParameteriv, target, name);
        auto found = S().integers.find(name);
        *value = found != S().integers.end() ? found->second : 0;
    }

    void GetInternalformativ(GLenum target, GLenum format, GLenum name, GLsizei count, GLint* values)
    {
        Log(kGLEntry_glGetInternalformativ, target, format, name, count);
        auto found = S().integers.find(name);
        // With a count of 0 the caller may have no room for a value, so nothing is written.
        if (count > 0)
            values[0] = found != S().integers.end() ? found->second : 0;
    }

    GLenum CheckFramebufferStatus(GLenum target)
    {
        Log(kGLEntry_glCheckFramebufferStatus, target);
        return S().framebufferStatus;
    }

    GLenum ClientWaitSync(GLsync sync, GLbitfield flags, GLuint64 timeout)
    {
        Log(kGLEntry_glClientWaitSync, sync, flags, (unsigned long)timeout);
        return S().clientWaitResult;
    }

    GLsync FenceSync(GLenum condition, GLbitfield flags)
    {
        Log(kGLEntry_glFenceSync, condition, flags);
        // The fence is a small number dressed as a pointer, so Append prints it: waiting on fence
        // 5 is logged with 5, not ptr.
        return reinterpret_cast<GLsync>((uintptr_t)S().nextName++);
    }

    GLuint CreateShader(GLenum type)
    {
        const GLuint name = S().nextName++;
        S().shaders[name] = {std::string(), type};
        // The compile result is copied when the shader is created. SetCompileResult must therefore
        // come before glCreateShader, and changing it between two creations gives one good and one
        // failing shader.
        S().shaderStatus[name] = {S().compileOk, S().compileLog};
        // to_string writes the type in decimal, unlike Append: a first vertex shader is logged as
        // glCreateShader(35633) = 1.
        S().calls.push_back("glCreateShader(" + std::to_string(type) + ") = " + std::to_string(name));
        return name;
    }

    void ShaderSource(GLuint shader, GLsizei count, const GLchar* const* text, const GLint*)
    {
        Log(kGLEntry_glShaderSource, shader, count);
        // A new source replaces the old one. The pieces are joined in order, and as the length
        // array is ignored, each must end in a zero byte.
        std::string& source = S().shaders[shader].first;
        source.clear();
        for (GLsizei i = 0; i < count; ++i)
            source += text[i];
    }

    void CopyText(const std::string& text, GLsizei size, GLsizei* length, GLchar* out)
    {
        if (size <= 0 || out == nullptr)
            return;
        // Leaves room for the terminator, which the reported length doesn't count: "error" with a
        // size of 4 gives "err" and 3.
        const size_t n = text.size() < (size_t)size - 1 ? text.size() : (size_t)size - 1;
        memcpy(out, text.data(), n);
        out[n] = '\0';
        if (length != nullptr)
            *length = (GLsizei)n;
    }

    void GetShaderiv(GLuint shader, GLenum name, GLint* value)
    {
        Log(kGLEntry_glGetShaderiv, shader, name);
        // Looking up an unknown shader adds an entry with false and an empty log, so it reads as
        // not compiled.
        const auto& status = S().shaderStatus[shader];
        switch (name)
        {
            case GL_COMPILE_STATUS: *value = status.first ? 1 : 0; break;
            // The length includes the terminator, as in GL: a log of "bad" answers 4, and an empty
            // log answers 0.
            case GL_INFO_LOG_LENGTH: *value = status.second.empty() ? 0 : (GLint)status.second.size() + 1; break;
            case GL_SHADER_SOURCE_LENGTH:
                *value = S().shaders[shader].first.empty() ? 0 : (GLint)S().shaders[shader].first.size() + 1;
                break;
            case GL_SHADER_TYPE: *value = (GLint)S().shaders[shader].second; break;
            default: *value = 0;
        }
    }

    void GetShaderInfoLog(GLuint shader, GLsizei size, GLsizei* length, GLchar* out)
    {
        Log(kGLEntry_glGetShaderInfoLog, shader, size);
        CopyText(S().shaderStatus[shader].second, size, length, out);
    }

    void GetShaderSource(GLuint shader, GLsizei size, GLsizei* length, GLchar* out)
    {
        Log(kGLEntry_glGetShaderSource, shader, size);
        CopyText(S().shaders[shader].first, size, length, out);
    }

    GLuint CreateProgram()
    {
        const GLuint name = S().nextName++;
        // Fixed at creation like the compile result, so SetLinkResult affects only programs
        // created later.
        S().programs[name] = {S().linkOk, S().linkLog};
        S().calls.push_back("glCreateProgram() = " + std::to_string(name));
        return name;
    }

    void GetProgramiv(GLuint program, GLenum name, GLint* value)
    {
        Log(kGLEntry_glGetProgramiv, program, name);
        const auto& status = S().programs[program];
        if (name == GL_LINK_STATUS)
            *value = status.first ? 1 : 0;
        else if (name == GL_INFO_LOG_LENGTH)
            *value = status.second.empty() ? 0 : (GLint)status.second.size() + 1;
        else
            *value = 0;
    }

    void GetProgramInfoLog(GLuint program, GLsizei size, GLsizei* length, GLchar* out)
    {
        Log(kGLEntry_glGetProgramInfoLog, program, size);
        CopyText(S().programs[program].second, size, length, out);
    }

    GLint GetUniformLocation(GLuint program, const GLchar* name)
    {
        Log(kGLEntry_glGetUniformLocation, program, name);
        // Locations are kept by name for all programs together; a name without one answers -1, as
        // GL does for an inactive uniform.
        auto found = S().uniformLocations.find(name);
        return found != S().uniformLocations.end() ? found->second : -1;
    }

    GLboolean IsVertexArray(GLuint name)
    {
        Log(kGLEntry_glIsVertexArray, name);
        return S().isVertexArray ? GL_TRUE : GL_FALSE;
    }

    const std::map<std::string, void*>& Specials()
    {
        // The casts to void* switch off type checking, so each function here must match its GL
        // prototype exactly.
        static const std::map<std::string, void*> specials = {
            {"glGenBuffers", (void*)&GenBuffers},
            {"glGenTextures", (void*)&GenTextures},
            {"glGenFramebuffers", (void*)&GenFramebuffers},
            {"glGenRenderbuffers", (void*)&GenRenderbuffers},
            {"glGenVertexArrays", (void*)&GenVertexArrays},
            {"glGenSamplers", (void*)&GenSamplers},
            {"glGenQueries", (void*)&GenQueries},
            {"glGenTransformFeedbacks", (void*)&GenTransformFeedbacks},
            {"glGetError", (void*)&GetError},
            {"glGetString", (void*)&GetString},
            {"glGetStringi", (void*)&GetStringi},
            {"glGetIntegerv", (void*)&GetIntegerv},
            {"glCheckFramebufferStatus", (void*)&CheckFramebufferStatus},
            {"glGetTexParameteriv", (void*)&GetTexParameteriv},
            {"glGetInternalformativ", (void*)&GetInternalformativ},
            {"glClientWaitSync", (void*)&ClientWaitSync},
            {"glFenceSync", (void*)&FenceSync},
            {"glCreateShader", (void*)&CreateShader},
            {"glShaderSource", (void*)&ShaderSource},
            {"glGetShaderiv", (void*)&GetShaderiv},
            {"glGetShaderInfoLog", (void*)&GetShaderInfoLog},
            {"glGetShaderSource", (void*)&GetShaderSource},
            {"glCreateProgram", (void*)&CreateProgram},
            {"glGetProgramiv", (void*)&GetProgramiv},
            {"glGetProgramInfoLog", (void*)&GetProgramInfoLog},
            {"glGetUniformLocation", (void*)&GetUniformLocation},
            {"glIsVertexArray", (void*)&IsVertexArray},
        };
        return specials;
    }

    // The entry an extension name stands for: its own table row, or the row of the name
    // without its vendor suffix, or one of the slots filled only from extension names.
    int EntryForName(const std::string& name)
    {
        // Full names are tried first, so a name with its own row is never shortened.
        for (int i = 0; i < kGLEntryCount; ++i)
            if (name == kGLEntryNamesGLES[i])
                return i;
        // Matched by prefix, so any vendor suffix will do. glDiscardFramebufferEXT lands on
        // glInvalidateFramebuffer, which removing the suffix couldn't find.
        static const struct { const char* prefix; int index; } kSlots[] = {
            {"glFramebufferTexture2DMultisample", kGLEntry_glFramebufferTexture2DMultisample},
            {"glResolveMultisampleFramebuffer", kGLEntry_glResolveMultisampleFramebuffer},
            {"glDiscardFramebuffer", kGLEntry_glInvalidateFramebuffer},
            {"glUnmapBuffer", kGLEntry_glUnmapBuffer},
        };
        for (const auto& slot : kSlots)
            if (name.rfind(slot.prefix, 0) == 0)
                return slot.index;
        for (const char* suffix : {"ARB", "EXT", "OES", "KHR", "NV", "IMG", "APPLE"})
        {
            const size_t length = strlen(suffix);
            // The name must be longer than the suffix, so at least one character is left to look
            // up: glGenQueriesEXT becomes glGenQueries.
            if (name.size() > length && name.compare(name.size() - length, length, suffix) == 0)
            {
                const std::string base = name.substr(0, name.size() - length);
                for (int i = 0; i < kGLEntryCount; ++i)
                    if (base == kGLEntryNamesGLES[i])
                        return i;
            }
        }
        return -1;
    }

    bool IsCoreName(int index, const std::string& name)
    {
        // The flags come from the last column of the entry list. A row marked 0 counts as an
        // extension even under its own name, so it needs SetAvailable.
        static constexpr bool kCore[kGLEntryCount] = {
#define MORVA_GLES_ENTRY_CORE(result, entry, params, core) core != 0,
            MORVA_GLES_ENTRY_POINTS(MORVA_GLES_ENTRY_CORE)
#undef MORVA_GLES_ENTRY_CORE
        };
        return kCore[index] && name == kGLEntryNamesGLES[index];
    }

    void* ResolveWith(const char* name, bool pass)
    {
        if (name == nullptr)
            return nullptr;
        Script& s = S();
        const std::string text = name;
        if (s.missing.count(text) != 0)
            return nullptr;
        const int index = EntryForName(text);
        if (index < 0)
            return nullptr;
        const bool core = IsCoreName(index, text);
        // An extension resolves only when the test has listed it, so code probing for it sees
        // null, as on a driver without it.
        if (!core && s.available.count(text) == 0)
            return nullptr;
        if (pass)
        {
            // The script is consulted before the driver, so SetMissing can hide an entry the real
            // driver has.
            void* real = ResolveGLEntryPointFromImage(name, nullptr);
            if (real == nullptr)
                return nullptr;
            s.real[index] = real;
        }
        // Reached only once the lookup has succeeded, so a failed one keeps the earlier name.
        // Several names can share a row, and the last one resolved is what the log shows.
        s.resolvedAs[index] = core ? std::string() : text;
        if (!pass)
        {
            auto special = Specials().find(kGLEntryNamesGLES[index]);
            // Scripted answers serve core names only. An extension name falls through to the plain
            // recorder, which logs it under that name.
            if (special != Specials().end() && core)
                return special->second;
        }
        return pass ? kEntries[index].pass : kEntries[index].call;
    }
}

namespace RecordingGLES
{
    void* Resolve(const char* name, void*) { return ResolveWith(name, false); }
    void* ResolvePassThrough(const char* name, void*) { return ResolveWith(name, true); }

    // Drops the log, the settings, the resolved names and the driver functions together, so
    // pass-through entries have to be resolved again before they reach the driver.
    void Reset() { S() = Script(); }
    // Empties the log but keeps the settings and object names, which suits the point between
    // preparing a test and the calls it checks.
    void ClearCalls() { S().calls.clear(); }
    const std::vector<std::string>& Calls() { return S().calls; }

    std::vector<std::string> CallsStartingWith(const char* prefix)
    {
        std::vector<std::string> found;
        // Finding the prefix at position 0 means the line starts with it. "glClear" also matches
        // glClearColor, while "glClear(" doesn't.
        for (const std::string& call : S().calls)
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }

    int Find(const char* prefix, int from)
    {
        // A negative start counts as 0. Passing the last result plus 1 continues the search, which
        // lets a test check the order of calls.
        for (int i = from < 0 ? 0 : from; i < (int)S().calls.size(); ++i)
            if (S().calls[i].rfind(prefix, 0) == 0)
                return i;
        return -1;
    }

    void SetMissing(const char* name) { S().missing.insert(name); }
    void SetAvailable(const char* name) { S().available.insert(name); }

    void SetExtensions(const char* spaceSeparated)
    {
        Script& s = S();
        s.extensionString = spaceSeparated != nullptr ? spaceSeparated : "";
        s.extensions.clear();
        std::string word;
        // The added space closes the last word, and empty words are skipped, so doubled spaces
        // leave no blank extension.
        for (char c : s.extensionString + " ")
        {
            if (c == ' ')
            {
                if (!word.empty())
                    s.extensions.push_back(word);
                word.clear();
            }
            else
                word += c;
        }
    }

    // Null is stored as an empty text. GL_EXTENSIONS set here has no effect, since GetString takes
    // that one from SetExtensions.
    void SetString(uint32_t name, const char* text) { S().strings[name] = text != nullptr ? text : ""; }
    void SetInteger(uint32_t parameter, int32_t value) { S().integers[parameter] = value; }
    void QueueError(uint32_t error) { S().errors.push_back(error); }
    int QueuedErrorCount() { return (int)S().errors.size(); }
    void SetFramebufferStatus(uint32_t status) { S().framebufferStatus = status; }
    void SetClientWaitResult(uint32_t result) { S().clientWaitResult = result; }

    void SetCompileResult(bool ok, const char* log)
    {
        S().compileOk = ok;
        S().compileLog = log != nullptr ? log : "";
    }

    void SetLinkResult(bool ok, const char* log)
    {
        S().linkOk = ok;
        S().linkLog = log != nullptr ? log : "";
    }

    void SetUniformLocation(const char* name, int32_t location) { S().uniformLocations[name] = location; }
    void SetIsVertexArray(bool answer) { S().isVertexArray = answer; }
}
