// Shader and program operations of the wrapper: compile, report a failed compile with its
// source, link and check, delete.
#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"

#include <initializer_list>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
    // Inverts GLShaderStage by trying stage indices 0 to 5 until one maps to the given GL type; a
    // type that matches none of them gives -1.
    int StageOfType(GLint type)
    {
        for (int stage = 0; stage < 6; ++stage)
            if ((GLint)GLShaderStage(stage) == type)
                return stage;
        return -1;
    }

    // A scratch text of `length` bytes plus the terminator; freed by the caller.
    char* AllocateText(GLint length)
    {
        // GL counts the terminator in the log and source lengths it reports, so a reported length
        // of 200 allocates 201 bytes and leaves one spare.
        char* text = static_cast<char*>(AllocateWithLabel((size_t)length + 1, 1, kMemTempAlloc));
        // Starting as an empty string keeps the text readable if GL writes nothing; CheckProgram
        // tests the first byte to tell whether a log arrived.
        if (text != nullptr)
            text[0] = '\0';
        return text;
    }
}

// Returns the shader without looking at the outcome; CheckShader reads the compile status later.
// The null length array makes GL read up to the terminator, so the source must be null-terminated.
uint32_t GLWrapperGLES::CompileShader(int stage, const char* source)
{
    const GLuint shader = gl.glCreateShader(GLShaderStage(stage));
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    return shader;
}

// Success leaves the name alone. Failure prints what GL still holds for the shader, deletes it and
// returns false with the caller's variable set to kGLInvalidName.
bool GLWrapperGLES::CheckShader(uint32_t& shader)
{
    GLint status = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return true;

    GLint logLength = 0;
    gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength <= 0)
        ErrorString("GLSL compilation failed, no infolog provided");
    else if (char* log = AllocateText(logLength))
    {
        gl.glGetShaderInfoLog(shader, logLength, nullptr, log);
        GLint sourceLength = 0;
        // The source is read back from the shader object, since the caller's text is not passed
        // in. With a length of 0 only the log is printed.
        gl.glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &sourceLength);
        if (sourceLength > 0)
        {
            if (char* source = AllocateText(sourceLength))
            {
                gl.glGetShaderSource(shader, sourceLength, nullptr, source);
                GLint type = 0;
                gl.glGetShaderiv(shader, GL_SHADER_TYPE, &type);
                PrintfConsole("-------- Shader compilation failed\n");
                PrintfConsoleLines(source);
                PrintfConsole("-------- failed compiling:\n");
                PrintfConsole("%s\n", GLShaderStageName(StageOfType(type)));
                FreeWithLabel(source, kMemTempAlloc);
            }
        }
        // Printed through %s because a driver log may itself contain percent signs.
        PrintfConsole("%s\n", log);
        FreeWithLabel(log, kMemTempAlloc);
    }
    // Deletion comes last because the log, source and type queries above need a live shader name.
    DeleteShader(shader);
    return false;
}

// Zero and kGLInvalidName are ignored, so a second call on the same variable does nothing. GL
// keeps a shader that is still attached until its program lets go of it, so a linked program
// survives this call.
void GLWrapperGLES::DeleteShader(uint32_t& shader)
{
    if (shader == 0 || shader == kGLInvalidName)
        return;
    gl.glDeleteShader(shader);
    shader = kGLInvalidName;
}

uint32_t GLWrapperGLES::CreateProgram()
{
    return gl.glCreateProgram();
}

// A stage passed as 0 is absent and is not attached. The returned program is not linked yet:
// LinkProgram and then CheckProgram have to follow.
uint32_t GLWrapperGLES::CreateProgramWithShaders(uint32_t vertex, uint32_t control, uint32_t evaluation,
                                                 uint32_t geometry, uint32_t fragment)
{
    const GLuint program = gl.glCreateProgram();
    // The hint takes effect at the next link, so it has to be set before LinkProgram runs.
    if (g_GraphicsCapsGL != nullptr && g_GraphicsCapsGL->hasProgramBinaryRetrievableHint &&
        gl.glProgramParameteri != nullptr)
        gl.glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, 1);
    for (uint32_t shader : {vertex, control, evaluation, geometry, fragment})
        if (shader != 0)
            gl.glAttachShader(program, shader);
    return program;
}

// Links at once, unlike CreateProgramWithShaders, so CheckProgram can follow directly.
uint32_t GLWrapperGLES::CreateComputeProgram(uint32_t compute)
{
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, compute);
    gl.glLinkProgram(program);
    return program;
}

void GLWrapperGLES::LinkProgram(uint32_t program)
{
    gl.glLinkProgram(program);
}

bool GLWrapperGLES::CheckProgram(uint32_t& program)
{
    GLint status = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 1)
        return true;
    GLint logLength = 0;
    gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    char* log = logLength > 0 ? AllocateText(logLength) : nullptr;
    if (log != nullptr)
        gl.glGetProgramInfoLog(program, logLength, nullptr, log);
    // A log that has no length, could not be allocated or came back empty ends in the fallback
    // message.
    if (log != nullptr && log[0] != '\0')
    {
        core::string message = Format("-------- GLSL link error: %s\n\n", log);
        ErrorString(message.c_str());
    }
    else
        ErrorString("-------- GLSL link failed, no info log provided.");
    if (log != nullptr)
        FreeWithLabel(log, kMemTempAlloc);
    DeleteProgram(program);
    return false;
}

void GLWrapperGLES::DeleteProgram(uint32_t& program)
{
    if (program == 0 || program == kGLInvalidName)
        return;
    // GL merely postpones deleting a program that is in use, so it is unbound first. Clearing the
    // cache with it keeps a later program that receives the same name from being mistaken for the
    // current one.
    if (m_Cache.program == program)
    {
        m_Cache.program = 0;
        m_Cache.programHasTessellation = false;
        gl.glUseProgram(0);
    }
    gl.glDeleteProgram(program);
    program = kGLInvalidName;
}

// [SECTION] Errors and labels
namespace
{
    const char* ErrorText(GLenum error)
    {
        switch (error)
        {
            case GL_INVALID_ENUM: return "GL_INVALID_ENUM: enum argument out of range";
            case GL_INVALID_VALUE: return "GL_INVALID_VALUE: Numeric argument out of range";
            case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION: Operation illegal in current state";
            case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow";
            case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow";
            case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY: Not enough memory left to execute command";
            case GL_INVALID_FRAMEBUFFER_OPERATION:
                return "GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command";
            default: return "Unknown error";
        }
    }
}

// Drains the pending GL errors, since one glGetError call returns and clears a single flag. True
// means that none was pending or that glGetError is not loaded.
bool GLWrapperGLES::CheckErrors(const char* prefix, const char* file, int line)
{
    if (gl.glGetError == nullptr)
        return true;
    const int kMaxReports = 10;
    int reports = 0;
    for (;;)
    {
        const GLenum error = gl.glGetError();
        if (error == GL_NO_ERROR)
            return reports == 0;
        ReportError(prefix, ErrorText(error), file, line);
        // The count is raised before the test, so with a limit of 10 the eleventh error is still
        // reported and then the loop ends, even if GL keeps returning errors.
        if (++reports > kMaxReports)
        {
            PrintfConsole("GLES: error count exceeds %i, stop reporting errors\n", kMaxReports);
            return false;
        }
    }
}

void GLWrapperGLES::ReportError(const char* prefix, const char* text, const char* file, int line)
{
    if (prefix != nullptr)
    {
        core::string message = Format("%s: %s", prefix, text);
        LogMessage(message.c_str(), 0, file != nullptr ? file : "", line, kLogModeAssert);
    }
    else
        LogMessage(text, 0, file != nullptr ? file : "", line, kLogModeAssert);
}

void GLWrapperGLES::SetObjectLabel(int kind, uint32_t name, const char* label)
{
    if (g_GraphicsCapsGL == nullptr || !g_GraphicsCapsGL->hasDebugLabel || kind < 0 || kind >= kGLLabelKindCount)
        return;
    const GLenum identifier = translate.labelIdentifiers[kind];
    // The two entry points mark a null-terminated label differently: glObjectLabel takes a
    // negative length, glLabelObjectEXT takes 0.
    if (g_GraphicsCapsGL->hasDebugOutput && gl.glObjectLabel != nullptr)
        gl.glObjectLabel(identifier, name, -1, label);
    else if (gl.glLabelObjectEXT != nullptr)
        gl.glLabelObjectEXT(identifier, name, 0, label);
}

// When labels are unsupported or the kind is out of range, neither length nor text is written, so
// the caller should initialise both.
void GLWrapperGLES::GetObjectLabel(int kind, uint32_t name, int32_t bufferSize, int32_t* length, char* text)
{
    if (g_GraphicsCapsGL == nullptr || !g_GraphicsCapsGL->hasDebugLabel || kind < 0 || kind >= kGLLabelKindCount)
        return;
    const GLenum identifier = translate.labelIdentifiers[kind];
    if (g_GraphicsCapsGL->hasDebugOutput && gl.glGetObjectLabel != nullptr)
        gl.glGetObjectLabel(identifier, name, bufferSize, length, text);
    else if (gl.glGetObjectLabelEXT != nullptr)
        gl.glGetObjectLabelEXT(identifier, name, bufferSize, length, text);
}

void GLWrapperGLES::InsertDebugMessage(const char* text)
{
    if (g_GraphicsCapsGL == nullptr || !g_GraphicsCapsGL->hasDebugOutput || gl.glDebugMessageInsert == nullptr)
        return;
    // The length of -1 tells GL that the text is null-terminated.
    gl.glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 0, GL_DEBUG_SEVERITY_NOTIFICATION, -1, text);
}
