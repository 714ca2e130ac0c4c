// The start-up yardstick's recorder: a library preloaded into the client
// (LD_PRELOAD=libmorva_gl_capture.so MORVA_GL_CAPTURE=FILE orlavo -frames 2 DATA) that
// writes the client's own GL work up to its first presented frame as a recipe for
// morva_bare_first_frame: each linked program with its stage sources and attribute
// locations, each texture image's size and format, each buffer's size and each draw with
// its program, texture, mode and vertex count. The client looks its GL entries up in its
// own image, so these definitions are found first and forward to the driver's.
//
// Recipe lines (text; a source is its byte length, a newline, then the bytes):
//   program ID                    a linked program; its stages and bindings follow
//   stage TYPE LENGTH\n<bytes>\n  a shader of GL type TYPE attached when it was linked
//   bind INDEX NAME               glBindAttribLocation before the link
//   link                          the end of the program's record
//   texture ID TARGET LEVEL INTERNAL W H FORMAT TYPE      glTexImage2D (and sub-images)
//   storage ID TARGET LEVELS INTERNAL W H                 glTexStorage2D
//   buffer TARGET SIZE            glBufferData
//   draw PROGRAM TEXTURE MODE COUNT BLEND SRC DST SRCA DSTA DEPTH STENCIL
//                                 glDrawArrays / glDrawElements with the bound program and
//                                 texture and the enables and blend factors the driver's
//                                 pipeline variants are keyed on
//   read W H                      glReadPixels: the headless shell's present reads the
//                                 frame back; the recipe ends at the first full-frame read
//                                 (or at the first eglSwapBuffers, in a window)
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <EGL/egl.h>
#include <GLES3/gl3.h>

enum
{
    kMaxNames = 65536,    // shader and texture names tracked; the client uses a few hundred
    kMaxAttached = 8,     // stages one program can hold
    kPresentsRecorded = 1 // the first frame the shell presents

};

typedef struct
{
    GLenum type;
    char* source;
    size_t length;
} ShaderRecord;

typedef struct
{
    GLuint shaders[kMaxAttached];
    int count;
} ProgramRecord;

static pthread_mutex_t s_Lock = PTHREAD_MUTEX_INITIALIZER;
static FILE* s_Out = NULL;
static int s_Opened = 0;
static int s_Presents = 0;
static ShaderRecord s_Shaders[kMaxNames];
static ProgramRecord s_Programs[kMaxNames];
static GLuint s_Program = 0;
static GLuint s_Texture = 0;
static int s_Blend = 0, s_Depth = 0, s_Stencil = 0;
static GLenum s_BlendFactors[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};

static void* Next(const char* name)
{
    return dlsym(RTLD_NEXT, name);
}

// The output, opened at the first call; NULL once the recipe is complete or when no file is named.
static FILE* Out(void)
{
    if (!s_Opened)
    {
        s_Opened = 1;
        const char* path = getenv("MORVA_GL_CAPTURE");
        if (path != NULL && path[0] != 0)
            s_Out = fopen(path, "w");
    }
    return s_Presents < kPresentsRecorded ? s_Out : NULL;
}

#define FORWARD(result, name, params) \
    typedef result(*name##Function) params; \
    static name##Function s_##name = NULL; \
    if (s_##name == NULL) \
        s_##name = (name##Function)Next(#name);

GLuint glCreateShader(GLenum type)
{
    FORWARD(GLuint, glCreateShader, (GLenum));
    const GLuint shader = s_glCreateShader(type);
    pthread_mutex_lock(&s_Lock);
    if (shader < kMaxNames)
        s_Shaders[shader].type = type;
    pthread_mutex_unlock(&s_Lock);
    return shader;
}

void glShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths)
{
    FORWARD(void, glShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*));
    s_glShaderSource(shader, count, strings, lengths);
    pthread_mutex_lock(&s_Lock);
    if (shader < kMaxNames)
    {
        ShaderRecord* record = &s_Shaders[shader];
        free(record->source);
        record->source = NULL;
        record->length = 0;
        for (GLsizei i = 0; i < count; ++i)
        {
            const size_t n = lengths != NULL && lengths[i] >= 0 ? (size_t)lengths[i] : strlen(strings[i]);
            char* grown = realloc(record->source, record->length + n + 1);
            if (grown == NULL)
                break;
            record->source = grown;
            memcpy(record->source + record->length, strings[i], n);
            record->length += n;
            record->source[record->length] = 0;
        }
    }
    pthread_mutex_unlock(&s_Lock);
}

void glAttachShader(GLuint program, GLuint shader)
{
    FORWARD(void, glAttachShader, (GLuint, GLuint));
    s_glAttachShader(program, shader);
    pthread_mutex_lock(&s_Lock);
    if (program < kMaxNames && s_Programs[program].count < kMaxAttached)
        s_Programs[program].shaders[s_Programs[program].count++] = shader;
    pthread_mutex_unlock(&s_Lock);
}

void glBindAttribLocation(GLuint program, GLuint index, const GLchar* name)
{
    FORWARD(void, glBindAttribLocation, (GLuint, GLuint, const GLchar*));
    s_glBindAttribLocation(program, index, name);
    pthread_mutex_lock(&s_Lock);
    if (Out() != NULL)
    {
        // Bindings come before the link; they are written ahead of the program's line and
        // the replay holds them until its "link".
        fprintf(s_Out, "bind %u %s\n", index, name);
    }
    pthread_mutex_unlock(&s_Lock);
}

void glLinkProgram(GLuint program)
{
    FORWARD(void, glLinkProgram, (GLuint));
    s_glLinkProgram(program);
    pthread_mutex_lock(&s_Lock);
    if (Out() != NULL && program < kMaxNames)
    {
        fprintf(s_Out, "program %u\n", program);
        const ProgramRecord* record = &s_Programs[program];
        for (int i = 0; i < record->count; ++i)
        {
            const GLuint shader = record->shaders[i];
            if (shader >= kMaxNames || s_Shaders[shader].source == NULL)
                continue;
            fprintf(s_Out, "stage %u %zu\n", s_Shaders[shader].type, s_Shaders[shader].length);
            fwrite(s_Shaders[shader].source, 1, s_Shaders[shader].length, s_Out);
            fputc('\n', s_Out);
        }
        fprintf(s_Out, "link\n");
    }
    pthread_mutex_unlock(&s_Lock);
}

void glUseProgram(GLuint program)
{
    FORWARD(void, glUseProgram, (GLuint));
    s_glUseProgram(program);
    s_Program = program;
}

void glBindTexture(GLenum target, GLuint texture)
{
    FORWARD(void, glBindTexture, (GLenum, GLuint));
    s_glBindTexture(target, texture);
    s_Texture = texture;
}

void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const void* pixels)
{
    FORWARD(void, glTexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*));
    s_glTexImage2D(target, level, internal, width, height, border, format, type, pixels);
    pthread_mutex_lock(&s_Lock);
    if (Out() != NULL)
        fprintf(s_Out, "texture %u %u %d %d %d %d %u %u\n", s_Texture, target, level, internal, width, height, format,
                type);
    pthread_mutex_unlock(&s_Lock);
}

void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                     GLenum type, const void* pixels)
{
    FORWARD(void, glTexSubImage2D, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*));
    s_glTexSubImage2D(target, level, x, y, width, height, format, type, pixels);
    pthread_mutex_lock(&s_Lock);
    if (Out() != NULL)
        fprintf(s_Out, "subimage %u %u %d %d %d %u %u\n", s_Texture, target, level, width, height, format, type);
    pthread_mutex_unlock(&s_Lock);
}

void glTexStorage2D(GLenum target, GLsizei levels, GLenum internal, GLsizei width, GLsizei height)
{
    FORWARD(void, glTexStorage2D, (GLenum, GLsizei, GLenum, GLsizei, GLsizei));
    s_glTexStorage2D(target, levels, internal, width, height);
    pthread_mutex_lock(&s_Lock);
    if (Out() != NULL)
        fprintf(s_Out, "storage %u %u %d %u %d %d\n", s_Texture, target, levels, internal, width, height);
    pthread_mutex_unlock(&s_Lock);
}

void glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    FORWARD(void, glBufferData, (GLenum, GLsizeiptr, const void*, GLenum));
    s_glBufferData(target, size, data, usage);
    pthread_mutex_lock(&s_Lock);
    if (Out() != NULL)
        fprintf(s_Out, "buffer %u %lld\n", target, (long long)size);
    pthread_mutex_unlock(&s_Lock);
}

static void SetEnable(GLenum capability, int on)
{
    if (capability == GL_BLEND)
        s_Blend = on;
    else if (capability == GL_DEPTH_TEST)
        s_Depth = on;
    else if (capability == GL_STENCIL_TEST)
        s_Stencil = on;
}

void glEnable(GLenum capability)
{
    FORWARD(void, glEnable, (GLenum));
    s_glEnable(capability);
    SetEnable(capability, 1);
}

void glDisable(GLenum capability)
{
    FORWARD(void, glDisable, (GLenum));
    s_glDisable(capability);
    SetEnable(capability, 0);
}

void glBlendFuncSeparate(GLenum source, GLenum destination, GLenum sourceAlpha, GLenum destinationAlpha)
{
    FORWARD(void, glBlendFuncSeparate, (GLenum, GLenum, GLenum, GLenum));
    s_glBlendFuncSeparate(source, destination, sourceAlpha, destinationAlpha);
    s_BlendFactors[0] = source;
    s_BlendFactors[1] = destination;
    s_BlendFactors[2] = sourceAlpha;
    s_BlendFactors[3] = destinationAlpha;
}

static void RecordDraw(GLenum mode, GLsizei count)
{
    pthread_mutex_lock(&s_Lock);
    if (Out() != NULL)
        fprintf(s_Out, "draw %u %u %u %d %d %u %u %u %u %d %d\n", s_Program, s_Texture, mode, count, s_Blend,
                s_BlendFactors[0], s_BlendFactors[1], s_BlendFactors[2], s_BlendFactors[3], s_Depth, s_Stencil);
    pthread_mutex_unlock(&s_Lock);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    FORWARD(void, glDrawArrays, (GLenum, GLint, GLsizei));
    s_glDrawArrays(mode, first, count);
    RecordDraw(mode, count);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    FORWARD(void, glDrawElements, (GLenum, GLsizei, GLenum, const void*));
    s_glDrawElements(mode, count, type, indices);
    RecordDraw(mode, count);
}

void glDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices, GLint base)
{
    FORWARD(void, glDrawElementsBaseVertex, (GLenum, GLsizei, GLenum, const void*, GLint));
    s_glDrawElementsBaseVertex(mode, count, type, indices, base);
    RecordDraw(mode, count);
}

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
{
    FORWARD(void, glReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*));
    s_glReadPixels(x, y, width, height, format, type, pixels);
    pthread_mutex_lock(&s_Lock);
    if (Out() != NULL)
    {
        fprintf(s_Out, "read %d %d\n", width, height);
        if (width > 1 && height > 1 && ++s_Presents == kPresentsRecorded)
            fflush(s_Out);
    }
    pthread_mutex_unlock(&s_Lock);
}

EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface)
{
    FORWARD(EGLBoolean, eglSwapBuffers, (EGLDisplay, EGLSurface));
    pthread_mutex_lock(&s_Lock);
    if (Out() != NULL)
    {
        fprintf(s_Out, "present\n");
        if (++s_Presents == kPresentsRecorded)
            fflush(s_Out);
    }
    pthread_mutex_unlock(&s_Lock);
    return s_eglSwapBuffers(display, surface);
}
