/*
 * Routes OpenGL ES calls through a table of function pointers, so that the same caller code can
 * drive the real library or a recorder. GL() answers the table in use: kReal forwards to the
 * driver, while kRecording writes each call as a line of text and keeps just enough state to hand
 * out names and answer binding queries. UseRealGL and UseRecordingGL switch between them, and the
 * RecordingGL functions read, search and reset what was recorded. The recorder is one object for
 * the whole process and outlives a switch of table, so a caller that wants an empty log has to
 * reset it.
 */
#include "Platform/Graphics/GLFunctions.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include "Runtime/Core/Logging/LogAssert.h"

namespace host
{
    namespace
    {
        // [SECTION] Real functions: core entry points from the GLES library, extensions
        // through EGL (null when the driver lacks them: the call is logged and skipped).
        PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC s_StorageAPPLE = nullptr;
        PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC s_ResolveAPPLE = nullptr;
        PFNGLDISCARDFRAMEBUFFEREXTPROC s_DiscardEXT = nullptr;
        // Tells "not looked up yet" apart from "looked up and absent", since both leave the
        // pointers null.
        bool s_ExtensionsResolved = false;

        // Called at the head of each extension wrapper, so the lookup waits until an extension is
        // first used. It happens once: a pointer that came back null stays null for the rest of
        // the process.
        void ResolveExtensions()
        {
            if (s_ExtensionsResolved)
                return;
            s_ExtensionsResolved = true;
            s_StorageAPPLE = (PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC)eglGetProcAddress("glRenderbufferStorageMultisampleAPPLE");
            s_ResolveAPPLE = (PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC)eglGetProcAddress("glResolveMultisampleFramebufferAPPLE");
            s_DiscardEXT = (PFNGLDISCARDFRAMEBUFFEREXTPROC)eglGetProcAddress("glDiscardFramebufferEXT");
        }

        // The table holds this wrapper and not the extension pointer, because kReal is constant
        // and the pointer is known only after the first lookup. Without the extension the
        // renderbuffer gets no new storage from the call.
        void RealStorageAPPLE(uint32_t target, int32_t samples, uint32_t format, int32_t width, int32_t height)
        {
            ResolveExtensions();
            if (s_StorageAPPLE == nullptr)
            {
                ErrorString("OpenGL ES: glRenderbufferStorageMultisampleAPPLE is not available");
                return;
            }
            s_StorageAPPLE(target, samples, format, width, height);
        }

        // When the extension is absent nothing is resolved, and the target framebuffer keeps its
        // former content.
        void RealResolveAPPLE()
        {
            ResolveExtensions();
            if (s_ResolveAPPLE == nullptr)
            {
                ErrorString("OpenGL ES: glResolveMultisampleFramebufferAPPLE is not available");
                return;
            }
            s_ResolveAPPLE();
        }

        // Skipping a discard costs no correctness: it is only a hint that the attachments'
        // contents are no longer needed.
        void RealDiscardEXT(uint32_t target, int32_t count, const uint32_t* attachments)
        {
            ResolveExtensions();
            if (s_DiscardEXT == nullptr)
            {
                ErrorString("OpenGL ES: glDiscardFramebufferEXT is not available");
                return;
            }
            s_DiscardEXT(target, count, attachments);
        }

        void RealGetIntegerv(uint32_t name, int32_t* value) { glGetIntegerv(name, value); }
        void RealTexParameteri(uint32_t target, uint32_t name, int32_t value) { glTexParameteri(target, name, value); }
        void RealTexImage2D(uint32_t target, int32_t level, int32_t internalFormat, int32_t width, int32_t height,
                            int32_t border, uint32_t format, uint32_t type, const void* pixels)
        {
            glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
        }

        // Filled by position, so the entries must follow the member order of GLFunctions, and
        // kRecording must follow the same order. Neighbours with equal signatures, such as the
        // calls that generate renderbuffers and framebuffers, would compile when swapped and then
        // call the wrong function.
        const GLFunctions kReal = {
            [](int32_t n, uint32_t* names) { glGenRenderbuffers(n, names); },
            [](int32_t n, const uint32_t* names) { glDeleteRenderbuffers(n, names); },
            [](uint32_t target, uint32_t name) { glBindRenderbuffer(target, name); },
            [](uint32_t target, uint32_t format, int32_t w, int32_t h) { glRenderbufferStorage(target, format, w, h); },
            [](uint32_t target, int32_t samples, uint32_t format, int32_t w, int32_t h)
            { glRenderbufferStorageMultisample(target, samples, format, w, h); },
            &RealStorageAPPLE,
            &RealResolveAPPLE,
            [](int32_t n, uint32_t* names) { glGenFramebuffers(n, names); },
            [](int32_t n, const uint32_t* names) { glDeleteFramebuffers(n, names); },
            [](uint32_t target, uint32_t name) { glBindFramebuffer(target, name); },
            [](uint32_t target, uint32_t attachment, uint32_t rbTarget, uint32_t rb)
            { glFramebufferRenderbuffer(target, attachment, rbTarget, rb); },
            [](uint32_t target, uint32_t attachment, uint32_t texTarget, uint32_t texture, int32_t level)
            { glFramebufferTexture2D(target, attachment, texTarget, texture, level); },
            [](int32_t n, uint32_t* names) { glGenTextures(n, names); },
            [](int32_t n, const uint32_t* names) { glDeleteTextures(n, names); },
            [](uint32_t target, uint32_t name) { glBindTexture(target, name); },
            &RealTexParameteri,
            &RealTexImage2D,
            &RealGetIntegerv,
            [](uint32_t name) -> const uint8_t* { return glGetString(name); },
            &RealDiscardEXT,
            [](uint32_t target, int32_t count, const uint32_t* attachments) { glInvalidateFramebuffer(target, count, attachments); },
            [](int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1, int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1,
               uint32_t mask, uint32_t filter) { glBlitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter); },
            [](int32_t x, int32_t y, int32_t w, int32_t h) { glViewport(x, y, w, h); },
            [](float r, float g, float b, float a) { glClearColor(r, g, b, a); },
            [](uint32_t mask) { glClear(mask); },
            [](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t format, uint32_t type, void* pixels)
            { glReadPixels(x, y, w, h, format, type, pixels); },
            []() { glFinish(); },
        };

        // [SECTION] The recorder
        struct Recorder
        {
            // One line per call, oldest first; an index into it is what RecordingGLFind answers
            // and RecordingGLCallAt takes.
            std::vector<std::string> calls;
            // The scripted answer to glGetString(GL_EXTENSIONS); it survives RecordingGLReset.
            std::string extensions;
            // Names start at 1 because 0 means "no object" in OpenGL ES. Each kind counts for
            // itself, so a texture and a framebuffer can both be number 1.
            uint32_t nextRenderbuffer = 1;
            uint32_t nextFramebuffer = 1;
            uint32_t nextTexture = 1;
            // The bindings are remembered so that code which queries a binding, changes it and
            // puts it back gets its own value again.
            int32_t boundTexture2D = 0;
            int32_t boundDrawFramebuffer = 0;
            int32_t boundReadFramebuffer = 0;
            int32_t boundRenderbuffer = 0;
            // Counts generated names of all three kinds together; deleting does not lower it.
            int created = 0;
        };

        Recorder& Rec()
        {
            static Recorder recorder;
            return recorder;
        }

        // The attribute lets the compiler check each recorded call's arguments against its format
        // string.
        void Add(const char* format, ...) __attribute__((format(printf, 1, 2)));
        void Add(const char* format, ...)
        {
            // A line is cut at 255 characters, so a call with a very long list of names is
            // recorded only in part.
            char text[256];
            va_list args;
            va_start(args, format);
            vsnprintf(text, sizeof(text), format, args);
            va_end(args);
            Rec().calls.push_back(text);
        }

        // Joins the values with ", ": 1 and 2 give "1, 2", or "0x1, 0x2" in hex. A count of 0
        // gives an empty text.
        std::string List(int32_t count, const uint32_t* values, bool hex)
        {
            std::string text;
            for (int32_t i = 0; i < count; ++i)
            {
                // Large enough for any 32-bit value: ten characters in either form, plus the
                // terminator.
                char item[16];
                snprintf(item, sizeof(item), hex ? "0x%X" : "%u", values[i]);
                text += (i == 0 ? "" : ", ");
                text += item;
            }
            return text;
        }

        // Takes the counter by reference so that each kind of object advances its own. With next
        // at 1 and a count of 2, names becomes 1 and 2, next becomes 3, and the log gets
        // "glGenTextures(2) = 1, 2" when call is "glGenTextures".
        void Generate(const char* call, int32_t count, uint32_t* names, uint32_t& next)
        {
            for (int32_t i = 0; i < count; ++i)
                names[i] = next++;
            Rec().created += count;
            // The temporary string from List lives until the end of this statement, long enough
            // for Add to format it.
            Add("%s(%d) = %s", call, count, List(count, names, false).c_str());
        }

        // No entry here reaches the driver, so the table works without a current context. Entries
        // that answer something fill in the caller's output as well as recording the call.
        const GLFunctions kRecording = {
            [](int32_t n, uint32_t* names) { Generate("glGenRenderbuffers", n, names, Rec().nextRenderbuffer); },
            [](int32_t n, const uint32_t* names) { Add("glDeleteRenderbuffers(%s)", List(n, names, false).c_str()); },
            [](uint32_t target, uint32_t name)
            {
                Rec().boundRenderbuffer = (int32_t)name;
                Add("glBindRenderbuffer(0x%X, %u)", target, name);
            },
            [](uint32_t target, uint32_t format, int32_t w, int32_t h)
            { Add("glRenderbufferStorage(0x%X, 0x%X, %d, %d)", target, format, w, h); },
            [](uint32_t target, int32_t samples, uint32_t format, int32_t w, int32_t h)
            { Add("glRenderbufferStorageMultisample(0x%X, %d, 0x%X, %d, %d)", target, samples, format, w, h); },
            [](uint32_t target, int32_t samples, uint32_t format, int32_t w, int32_t h)
            { Add("glRenderbufferStorageMultisampleAPPLE(0x%X, %d, 0x%X, %d, %d)", target, samples, format, w, h); },
            []() { Add("glResolveMultisampleFramebufferAPPLE()"); },
            [](int32_t n, uint32_t* names) { Generate("glGenFramebuffers", n, names, Rec().nextFramebuffer); },
            [](int32_t n, const uint32_t* names) { Add("glDeleteFramebuffers(%s)", List(n, names, false).c_str()); },
            [](uint32_t target, uint32_t name)
            {
                // GL_FRAMEBUFFER sets both bindings, while the draw and read targets set one each.
                // After binding 3 to GL_FRAMEBUFFER and 5 to GL_READ_FRAMEBUFFER, the draw query
                // answers 3 and the read query 5.
                if (target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER)
                    Rec().boundDrawFramebuffer = (int32_t)name;
                if (target == GL_FRAMEBUFFER || target == GL_READ_FRAMEBUFFER)
                    Rec().boundReadFramebuffer = (int32_t)name;
                Add("glBindFramebuffer(0x%X, %u)", target, name);
            },
            [](uint32_t target, uint32_t attachment, uint32_t rbTarget, uint32_t rb)
            { Add("glFramebufferRenderbuffer(0x%X, 0x%X, 0x%X, %u)", target, attachment, rbTarget, rb); },
            [](uint32_t target, uint32_t attachment, uint32_t texTarget, uint32_t texture, int32_t level)
            { Add("glFramebufferTexture2D(0x%X, 0x%X, 0x%X, %u, %d)", target, attachment, texTarget, texture, level); },
            [](int32_t n, uint32_t* names) { Generate("glGenTextures", n, names, Rec().nextTexture); },
            [](int32_t n, const uint32_t* names) { Add("glDeleteTextures(%s)", List(n, names, false).c_str()); },
            [](uint32_t target, uint32_t name)
            {
                // Only the 2D binding is tracked; binds to other targets are recorded but leave it
                // alone.
                if (target == GL_TEXTURE_2D)
                    Rec().boundTexture2D = (int32_t)name;
                Add("glBindTexture(0x%X, %u)", target, name);
            },
            [](uint32_t target, uint32_t name, int32_t value) { Add("glTexParameteri(0x%X, 0x%X, 0x%X)", target, name, value); },
            [](uint32_t target, int32_t level, int32_t internalFormat, int32_t w, int32_t h, int32_t border,
               uint32_t format, uint32_t type, const void* pixels)
            {
                // The log tells only whether pixels were passed, not what they hold, so uploads
                // that differ just in content give equal lines.
                Add("glTexImage2D(0x%X, %d, 0x%X, %d, %d, %d, 0x%X, 0x%X, %s)", target, level, internalFormat, w, h,
                    border, format, type, pixels != nullptr ? "data" : "null");
            },
            [](uint32_t name, int32_t* value)
            {
                // Four binding queries are answered from the tracked state and every other name
                // gives 0. The query is recorded too, so it counts in RecordingGLCallCount and
                // shifts the indexes of later calls.
                Recorder& r = Rec();
                *value = name == GL_TEXTURE_BINDING_2D      ? r.boundTexture2D
                         : name == GL_DRAW_FRAMEBUFFER_BINDING ? r.boundDrawFramebuffer
                         : name == GL_READ_FRAMEBUFFER_BINDING ? r.boundReadFramebuffer
                         : name == GL_RENDERBUFFER_BINDING  ? r.boundRenderbuffer
                                                            : 0;
                Add("glGetIntegerv(0x%X) = %d", name, *value);
            },
            [](uint32_t name) -> const uint8_t*
            {
                // The extension answer points into the recorder's own string, so it must not be
                // kept across RecordingGLSetExtensions or RecordingGLReset. Other names get an
                // empty string, which callers can search without a null check.
                Add("glGetString(0x%X)", name);
                return name == GL_EXTENSIONS ? reinterpret_cast<const uint8_t*>(Rec().extensions.c_str())
                                             : reinterpret_cast<const uint8_t*>("");
            },
            [](uint32_t target, int32_t count, const uint32_t* attachments)
            { Add("glDiscardFramebufferEXT(0x%X, %s)", target, List(count, attachments, true).c_str()); },
            [](uint32_t target, int32_t count, const uint32_t* attachments)
            { Add("glInvalidateFramebuffer(0x%X, %s)", target, List(count, attachments, true).c_str()); },
            [](int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1, int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1,
               uint32_t mask, uint32_t filter)
            {
                Add("glBlitFramebuffer(%d, %d, %d, %d, %d, %d, %d, %d, 0x%X, 0x%X)", sx0, sy0, sx1, sy1, dx0, dy0, dx1,
                    dy1, mask, filter);
            },
            [](int32_t x, int32_t y, int32_t w, int32_t h) { Add("glViewport(%d, %d, %d, %d)", x, y, w, h); },
            [](float r, float g, float b, float a) { Add("glClearColor(%g, %g, %g, %g)", r, g, b, a); },
            [](uint32_t mask) { Add("glClear(0x%X)", mask); },
            [](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t format, uint32_t type, void* pixels)
            {
                Add("glReadPixels(%d, %d, %d, %d, 0x%X, 0x%X)", x, y, w, h, format, type);
                // Gives the caller defined, all-zero pixels. The size is worked out only for RGBA
                // bytes, at 4 per pixel (2 by 2 takes 16); for other formats the buffer is left
                // untouched.
                if (pixels != nullptr && w > 0 && h > 0 && format == GL_RGBA && type == GL_UNSIGNED_BYTE)
                    memset(pixels, 0, (size_t)w * (size_t)h * 4);
            },
            []() { Add("glFinish()"); },
        };

        // Null until a table is chosen, which GL() treats as the real one.
        constinit const GLFunctions* s_Table = nullptr;
    }

    // Fetch the table anew for each use: a reference kept across UseRealGL or UseRecordingGL goes
    // on calling the table it was taken from.
    const GLFunctions& GL()
    {
        return s_Table != nullptr ? *s_Table : kReal;
    }

    void UseRealGL()
    {
        s_Table = &kReal;
    }

    // Neither clears the log nor restarts the names, so recording goes on from where it last
    // stopped.
    void UseRecordingGL()
    {
        s_Table = &kRecording;
    }

    // Also false before any table was chosen, matching what GL() answers then. Code that calls the
    // driver directly asks this first.
    bool IsRecordingGL()
    {
        return s_Table == &kRecording;
    }

    int RecordingGLCallCount()
    {
        return (int)Rec().calls.size();
    }

    // An index outside the log gives null. The text belongs to the log and may move or vanish with
    // the next recorded call or a reset, so copy it to keep it.
    const char* RecordingGLCallAt(int index)
    {
        if (index < 0 || index >= RecordingGLCallCount())
            return nullptr;
        return Rec().calls[(size_t)index].c_str();
    }

    // Answers the index of the first call at or after from that begins with prefix, or -1; a
    // negative from means the start. To walk all matches, pass the last answer plus 1. The prefix
    // may end inside a name: "glRenderbufferStorage" also matches the multisample calls, and
    // "glRenderbufferStorage(" does not.
    int RecordingGLFind(const char* prefix, int from)
    {
        if (prefix == nullptr)
            return -1;
        const size_t length = strlen(prefix);
        for (int i = from < 0 ? 0 : from; i < RecordingGLCallCount(); ++i)
            if (Rec().calls[(size_t)i].compare(0, length, prefix) == 0)
                return i;
        return -1;
    }

    void RecordingGLReset()
    {
        // Copied out first because the assignment replaces the whole recorder. Calls, bindings and
        // the created count are cleared and names start at 1 again, so names handed out earlier
        // can come up a second time.
        std::string extensions = Rec().extensions;
        Rec() = Recorder();
        Rec().extensions = extensions;
    }

    // Null counts as no extensions. The log is left as it is.
    void RecordingGLSetExtensions(const char* extensions)
    {
        Rec().extensions = extensions != nullptr ? extensions : "";
    }

    // Counts since the last reset, so a test can compare two readings to see whether a step
    // generated new objects.
    int RecordingGLCreatedObjectCount()
    {
        return Rec().created;
    }
}
