// The start-up yardstick's recorder: a library preloaded into the client
// (LD_PRELOAD=libmorva_gl_capture.so MORVA_GL_CAPTURE=FILE orlavo -frames 2 DATA) that
// writes the client's GL work, from its context's start to its exit, as a recipe that
// morva_bare_first_frame replays. The client looks its GL entries up in its own image, so
// these definitions are found first and forward to the driver's.
//
// What is recorded is what decides the driver's work: programs (stage sources, attribute
// locations, link, or the binary a program was loaded from), uniform values, textures and
// renderbuffers (sizes, formats, samples), buffer contents, vertex layouts, framebuffers and their attachments, the pipeline state
// (enables, blend, depth, stencil, masks, viewport, scissor), clears, blits, draws and reads.
// Texture pixels are not recorded (the replay uploads zeros of the same size), nor are
// queries of state. Each line is a word and decimal numbers; a line that ends in a byte
// count is followed by that many bytes and a newline (sources, buffer contents, uniforms).
// Names are the client's: the replay makes its own and maps them.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <EGL/egl.h>
#include <GLES3/gl3.h>

// Bounds for the two lookup tables, which are indexed directly by GL name. Every access checks the
// name against kMaxNames first; a name at or above it is still forwarded to the driver but leaves
// nothing in the tables.
enum
{
    kMaxNames = 65536,  // shader names tracked; the client uses a few hundred
    kMaxAttached = 8,   // stages one program can hold
};

// What the link step needs to know about one shader. The record owns source, a heap copy that
// glShaderSource frees and rebuilds; it stays NULL until a source has been given.
typedef struct
{
    GLenum type;
    char* source;
    // Bytes in source without the terminating zero, so it can serve directly as the byte count in
    // the recipe.
    size_t length;
} ShaderRecord;

// The shaders attached to one program, in attach order. Entries 0 to count - 1 are valid, and
// count never passes kMaxAttached.
typedef struct
{
    GLuint shaders[kMaxAttached];
    int count;
} ProgramRecord;

// Only the GL thread calls in; the lock keeps the file whole should another thread do so.
static pthread_mutex_t s_Lock = PTHREAD_MUTEX_INITIALIZER;
static FILE* s_Out = NULL;
// Set on the first attempt to open the file, whether or not it worked, so a missing variable or a
// failed fopen is not retried on every GL call.
static int s_Opened = 0;
// Static storage starts zeroed, which is what makes an untouched entry read as "no source" here
// and "no stages" in s_Programs.
static ShaderRecord s_Shaders[kMaxNames];
static ProgramRecord s_Programs[kMaxNames];
// The program last passed to glUseProgram. The glUniform calls take no program argument, so their
// lines get the name from here.
static GLuint s_Program = 0;
static GLuint s_ArrayBuffer = 0, s_ElementBuffer = 0, s_CopyReadBuffer = 0, s_CopyWriteBuffer = 0,
              s_UniformBuffer = 0, s_Renderbuffer = 0;
// The latest mapping made by glMapBufferRange, kept until glUnmapBuffer, which is told only the
// target and so needs the range and pointer from here. There is room for one mapping; a new one
// replaces the old.
static struct
{
    GLenum target;
    GLintptr offset;
    GLsizeiptr length;
    GLbitfield access;
    void* pointer;
} s_Mapped;

// Opens the recipe on first use and returns NULL when capture is off, in which case the library
// only forwards. Call it with s_Lock held, as Record does, since it changes s_Opened and s_Out.
// The stream stays open for the life of the process, and stdio writes out its buffer at a normal
// exit.
static FILE* Out(void)
{
    if (!s_Opened)
    {
        s_Opened = 1;
        const char* path = getenv("MORVA_GL_CAPTURE");
        // An unset and an empty variable both mean no capture. Mode "w" empties a file left from
        // an earlier run.
        if (path != NULL && path[0] != 0)
            s_Out = fopen(path, "w");
    }
    return s_Out;
}

// One recipe line, and its trailing bytes when bytes is not NULL.
static void Record(const void* bytes, size_t size, const char* format, ...)
{
    // Held from the opening of the file to the last newline, so a line and the bytes behind it
    // cannot be split by another thread's line.
    pthread_mutex_lock(&s_Lock);
    FILE* out = Out();
    if (out != NULL)
    {
        va_list args;
        va_start(args, format);
        vfprintf(out, format, args);
        va_end(args);
        // The format must not end in a space or newline, because the byte count is appended here.
        // A clear colour comes out as "clearcolor 16", a newline, 16 raw bytes and a newline. A
        // reader has to go by the count, as the bytes may themselves contain newlines.
        if (bytes != NULL)
        {
            fprintf(out, " %zu\n", size);
            fwrite(bytes, 1, size, out);
        }
        fputc('\n', out);
    }
    pthread_mutex_unlock(&s_Lock);
}

// Returns the address of the static that tracks a target, so that the caller can store through it.
// Targets outside these five give NULL, which the caller must test for.
static GLuint* BufferBinding(GLenum target)
{
    switch (target)
    {
        case GL_ARRAY_BUFFER: return &s_ArrayBuffer;
        case GL_ELEMENT_ARRAY_BUFFER: return &s_ElementBuffer;
        case GL_COPY_READ_BUFFER: return &s_CopyReadBuffer;
        case GL_COPY_WRITE_BUFFER: return &s_CopyWriteBuffer;
        case GL_UNIFORM_BUFFER: return &s_UniformBuffer;
        default: return NULL;
    }
}

// Declares a pointer type and a static pointer inside the calling function, then fills the pointer
// on the first call. RTLD_NEXT searches the libraries after this one; a plain lookup could find
// the definition here and recurse without end. It needs _GNU_SOURCE defined ahead of the includes.
// params is passed with its own parentheses, so its commas do not split the macro's arguments. Use
// it as the first statement of a function named exactly as the entry it forwards to.
#define FORWARD(result, name, params)                 \
    typedef result(*name##Function) params;           \
    static name##Function s_##name = NULL;            \
    if (s_##name == NULL)                             \
        s_##name = (name##Function)dlsym(RTLD_NEXT, #name);

// [SECTION] Programs
GLuint glCreateShader(GLenum type)
{
    FORWARD(GLuint, glCreateShader, (GLenum));
    const GLuint shader = s_glCreateShader(type);
    if (shader < kMaxNames)
        s_Shaders[shader].type = type;
    return shader;
}

// Joins the strings into one private copy, since GL lets the caller release its strings once the
// call returns. Nothing is written to the recipe until glLinkProgram.
void glShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths)
{
    FORWARD(void, glShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*));
    s_glShaderSource(shader, count, strings, lengths);
    if (shader >= kMaxNames)
        return;
    ShaderRecord* record = &s_Shaders[shader];
    // A new call replaces the shader's whole source in GL, so the old copy is dropped, not
    // appended to. With a count of 0 the source stays NULL and the link step skips this shader.
    free(record->source);
    record->source = NULL;
    record->length = 0;
    for (GLsizei i = 0; i < count; ++i)
    {
        // As in GL, a NULL lengths array or a negative entry means the string ends at its zero
        // byte. For the strings "ab" and "cde" with lengths -1 and 2, n is 2 both times, the
        // allocations are 3 and then 5 bytes, and the result is "abcd" with length 4.
        const size_t n = lengths != NULL && lengths[i] >= 0 ? (size_t)lengths[i] : strlen(strings[i]);
        // The result goes to a separate pointer because a failed realloc leaves the old block
        // allocated; the text joined so far is then still owned by the record.
        char* grown = realloc(record->source, record->length + n + 1);
        if (grown == NULL)
            break;
        record->source = grown;
        memcpy(record->source + record->length, strings[i], n);
        record->length += n;
        record->source[record->length] = 0;
    }
}

// Only notes the pair for glLinkProgram. The count test keeps the write inside the array: a ninth
// shader reaches the driver but is not noted.
void glAttachShader(GLuint program, GLuint shader)
{
    FORWARD(void, glAttachShader, (GLuint, GLuint));
    s_glAttachShader(program, shader);
    if (program < kMaxNames && s_Programs[program].count < kMaxAttached)
        s_Programs[program].shaders[s_Programs[program].count++] = shader;
}

void glBindAttribLocation(GLuint program, GLuint index, const GLchar* name)
{
    FORWARD(void, glBindAttribLocation, (GLuint, GLuint, const GLchar*));
    s_glBindAttribLocation(program, index, name);
    // Written at once, so it precedes the program's "stage" and "link" lines when the client binds
    // before linking, as GL requires for the location to take effect. The name ends the line and
    // has no byte count.
    Record(NULL, 0, "bind %u %u %s", program, index, name);
}

// Writes one "stage" line per attached shader, each with its full source, and then the "link" line
// that closes the group. Stages are listed under the program's name, so the recipe carries no
// shader names; a shader attached to two programs is written out twice.
void glLinkProgram(GLuint program)
{
    FORWARD(void, glLinkProgram, (GLuint));
    s_glLinkProgram(program);
    if (program >= kMaxNames)
        return;
    const ProgramRecord* record = &s_Programs[program];
    for (int i = 0; i < record->count; ++i)
    {
        const GLuint shader = record->shaders[i];
        // Skips shaders whose name is out of the table's range or whose source was never given, as
        // there would be no text to write.
        if (shader < kMaxNames && s_Shaders[shader].source != NULL)
            Record(s_Shaders[shader].source, s_Shaders[shader].length, "stage %u %u", program, s_Shaders[shader].type);
    }
    Record(NULL, 0, "link %u", program);
}

// The other way a program comes into being: the binary follows the line as raw bytes, and no
// "stage" or "link" line is written for this call.
void glProgramBinary(GLuint program, GLenum format, const void* binary, GLsizei length)
{
    FORWARD(void, glProgramBinary, (GLuint, GLenum, const void*, GLsizei));
    s_glProgramBinary(program, format, binary, length);
    Record(binary, (size_t)length, "programbinary %u %u", program, format);
}

void glUseProgram(GLuint program)
{
    FORWARD(void, glUseProgram, (GLuint));
    s_glUseProgram(program);
    // Must be kept in step with the driver's current program, or the uniform lines that follow
    // would name the wrong one. Zero is stored like any other name.
    s_Program = program;
    Record(NULL, 0, "use %u", program);
}

// Uniform kinds: 1-4 float vectors, 5-8 integer vectors, 9 3x3 and 10 4x4 matrices.
#define UNIFORM_VECTOR(name, type, kind, components)                          \
    void name(GLint location, GLsizei count, const type* values)              \
    {                                                                         \
        FORWARD(void, name, (GLint, GLsizei, const type*));                   \
        s_##name(location, count, values);                                    \
        Record(values, (size_t)count * (components) * sizeof(type), "uniform %u %d %d %d", s_Program, kind, \
               location, count);                                              \
    }
// Each line defines one complete entry point. The byte count is count times components times the
// element size: glUniform4fv with count 2 at location 3 of program 5 writes "uniform 5 4 3 2 32"
// and then 32 bytes. For the integer forms the kind is the number of components plus 4.
UNIFORM_VECTOR(glUniform1fv, GLfloat, 1, 1)
UNIFORM_VECTOR(glUniform2fv, GLfloat, 2, 2)
UNIFORM_VECTOR(glUniform3fv, GLfloat, 3, 3)
UNIFORM_VECTOR(glUniform4fv, GLfloat, 4, 4)
UNIFORM_VECTOR(glUniform1iv, GLint, 5, 1)
UNIFORM_VECTOR(glUniform2iv, GLint, 6, 2)
UNIFORM_VECTOR(glUniform3iv, GLint, 7, 3)
UNIFORM_VECTOR(glUniform4iv, GLint, 8, 4)

void glUniform1i(GLint location, GLint value)
{
    FORWARD(void, glUniform1i, (GLint, GLint));
    s_glUniform1i(location, value);
    // Takes the form of a glUniform1iv call with a count of 1, so both entries share one kind.
    // Setting 7 at location 3 of program 5 gives "uniform 5 5 3 1 4" and the four bytes of the
    // integer.
    Record(&value, sizeof(value), "uniform %u 5 %d 1", s_Program, location);
}

void glUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values)
{
    FORWARD(void, glUniformMatrix3fv, (GLint, GLsizei, GLboolean, const GLfloat*));
    s_glUniformMatrix3fv(location, count, transpose, values);
    // Nine floats per matrix, so 36 bytes each; a count of 2 writes 72.
    Record(values, (size_t)count * 9 * sizeof(GLfloat), "uniform %u 9 %d %d", s_Program, location, count);
}

void glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values)
{
    FORWARD(void, glUniformMatrix4fv, (GLint, GLsizei, GLboolean, const GLfloat*));
    s_glUniformMatrix4fv(location, count, transpose, values);
    // Sixteen floats per matrix, 64 bytes each.
    Record(values, (size_t)count * 16 * sizeof(GLfloat), "uniform %u 10 %d %d", s_Program, location, count);
}

// [SECTION] Textures and renderbuffers
void glActiveTexture(GLenum unit)
{
    FORWARD(void, glActiveTexture, (GLenum));
    s_glActiveTexture(unit);
    // The enum value is written, not the index: GL_TEXTURE0 is 33984, so the third unit appears as
    // 33986.
    Record(NULL, 0, "unit %u", unit);
}

void glBindTexture(GLenum target, GLuint texture)
{
    FORWARD(void, glBindTexture, (GLenum, GLuint));
    s_glBindTexture(target, texture);
    // GL binds to the active unit, which this line does not state. It depends on the "unit" line
    // before it, so the two must stay in call order.
    Record(NULL, 0, "texture %u %u", target, texture);
}

void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const void* pixels)
{
    FORWARD(void, glTexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*));
    s_glTexImage2D(target, level, internal, width, height, border, format, type, pixels);
    // The last number is 1 when the client passed a pixel pointer and 0 when it passed NULL, which
    // tells an upload from a bare allocation. The border is left out; GLES accepts only 0 for it.
    Record(NULL, 0, "image %u %d %d %d %d %u %u %d", target, level, internal, width, height, format, type,
           pixels != NULL);
}

void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                     GLenum type, const void* pixels)
{
    FORWARD(void, glTexSubImage2D, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*));
    s_glTexSubImage2D(target, level, x, y, width, height, format, type, pixels);
    Record(NULL, 0, "subimage %u %d %d %d %d %d %u %u", target, level, x, y, width, height, format, type);
}

void glTexStorage2D(GLenum target, GLsizei levels, GLenum internal, GLsizei width, GLsizei height)
{
    FORWARD(void, glTexStorage2D, (GLenum, GLsizei, GLenum, GLsizei, GLsizei));
    s_glTexStorage2D(target, levels, internal, width, height);
    Record(NULL, 0, "storage %u %d %u %d %d", target, levels, internal, width, height);
}

void glTexParameteri(GLenum target, GLenum name, GLint value)
{
    FORWARD(void, glTexParameteri, (GLenum, GLenum, GLint));
    s_glTexParameteri(target, name, value);
    Record(NULL, 0, "parameter %u %u %d", target, name, value);
}

void glGenerateMipmap(GLenum target)
{
    FORWARD(void, glGenerateMipmap, (GLenum));
    s_glGenerateMipmap(target);
    Record(NULL, 0, "mipmap %u", target);
}

// Writes no line. The name is kept because the storage calls act on the bound renderbuffer, and
// their lines give that name outright.
void glBindRenderbuffer(GLenum target, GLuint renderbuffer)
{
    FORWARD(void, glBindRenderbuffer, (GLenum, GLuint));
    s_glBindRenderbuffer(target, renderbuffer);
    s_Renderbuffer = renderbuffer;
}

void glRenderbufferStorageMultisample(GLenum target, GLsizei samples, GLenum internal, GLsizei width, GLsizei height)
{
    FORWARD(void, glRenderbufferStorageMultisample, (GLenum, GLsizei, GLenum, GLsizei, GLsizei));
    s_glRenderbufferStorageMultisample(target, samples, internal, width, height);
    Record(NULL, 0, "renderbuffer %u %d %u %d %d", s_Renderbuffer, samples, internal, width, height);
}

void glRenderbufferStorage(GLenum target, GLenum internal, GLsizei width, GLsizei height)
{
    FORWARD(void, glRenderbufferStorage, (GLenum, GLenum, GLsizei, GLsizei));
    s_glRenderbufferStorage(target, internal, width, height);
    // Uses the same word as the multisampled form with 0 in the place of samples, so one replay
    // case can serve both.
    Record(NULL, 0, "renderbuffer %u 0 %u %d %d", s_Renderbuffer, internal, width, height);
}

// [SECTION] Buffers and vertex layouts
void glBindBuffer(GLenum target, GLuint buffer)
{
    FORWARD(void, glBindBuffer, (GLenum, GLuint));
    s_glBindBuffer(target, buffer);
    GLuint* binding = BufferBinding(target);
    if (binding != NULL)
        *binding = buffer;
    Record(NULL, 0, "buffer %u %u", target, buffer);
}

// Splits into two words by whether there is content. With data the bytes follow the line; with
// NULL only the size is known, so reserving 1024 bytes gives a "reserve" line ending in 1024 with
// nothing behind it. The buffer itself is not named and follows from the last "buffer" line for
// the target.
void glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    FORWARD(void, glBufferData, (GLenum, GLsizeiptr, const void*, GLenum));
    s_glBufferData(target, size, data, usage);
    if (data != NULL)
        Record(data, (size_t)size, "data %u %u", target, usage);
    else
        Record(NULL, 0, "reserve %u %u %lld", target, usage, (long long)size);
}

void glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    FORWARD(void, glBufferSubData, (GLenum, GLintptr, GLsizeiptr, const void*));
    s_glBufferSubData(target, offset, size, data);
    // The casts to long long give the offset a fixed width for %lld, as the size of GLintptr
    // differs between platforms.
    Record(data, (size_t)size, "subdata %u %lld", target, (long long)offset);
}

// Records nothing yet, because the client fills the memory only after this returns. The range is
// noted so that glUnmapBuffer can write the content. If the driver fails, the pointer is NULL and
// the unmap finds nothing to record.
void* glMapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access)
{
    FORWARD(void*, glMapBufferRange, (GLenum, GLintptr, GLsizeiptr, GLbitfield));
    void* pointer = s_glMapBufferRange(target, offset, length, access);
    s_Mapped.target = target;
    s_Mapped.offset = offset;
    s_Mapped.length = length;
    s_Mapped.access = access;
    s_Mapped.pointer = pointer;
    return pointer;
}

// Turns a mapping into the "subdata" line that an equal glBufferSubData call would give, covering
// the whole mapped range. Mappings without GL_MAP_WRITE_BIT leave the content unchanged and are
// not written. Unlike most entries here it records before forwarding, since the pointer is invalid
// once the driver has unmapped.
GLboolean glUnmapBuffer(GLenum target)
{
    FORWARD(GLboolean, glUnmapBuffer, (GLenum));
    // What was written through the mapping is the buffer's new content: recorded before it goes.
    if (s_Mapped.pointer != NULL && s_Mapped.target == target && (s_Mapped.access & GL_MAP_WRITE_BIT) != 0)
        Record(s_Mapped.pointer, (size_t)s_Mapped.length, "subdata %u %lld", target, (long long)s_Mapped.offset);
    // Forgets the mapping so that a later unmap cannot read through a stale pointer.
    s_Mapped.pointer = NULL;
    return s_glUnmapBuffer(target);
}

void glCopyBufferSubData(GLenum readTarget, GLenum writeTarget, GLintptr readOffset, GLintptr writeOffset,
                         GLsizeiptr size)
{
    FORWARD(void, glCopyBufferSubData, (GLenum, GLenum, GLintptr, GLintptr, GLsizeiptr));
    s_glCopyBufferSubData(readTarget, writeTarget, readOffset, writeOffset, size);
    Record(NULL, 0, "copydata %u %u %lld %lld %lld", readTarget, writeTarget, (long long)readOffset,
           (long long)writeOffset, (long long)size);
}

void glBindBufferBase(GLenum target, GLuint index, GLuint buffer)
{
    FORWARD(void, glBindBufferBase, (GLenum, GLuint, GLuint));
    s_glBindBufferBase(target, index, buffer);
    Record(NULL, 0, "bufferbase %u %u %u", target, index, buffer);
}

void glBindVertexArray(GLuint array)
{
    FORWARD(void, glBindVertexArray, (GLuint));
    s_glBindVertexArray(array);
    Record(NULL, 0, "vertexarray %u", array);
}

// GL ties the attribute to the buffer bound to GL_ARRAY_BUFFER at this moment, so the line has
// meaning only after the matching "buffer" and "vertexarray" lines.
void glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                           const void* offset)
{
    FORWARD(void, glVertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*));
    s_glVertexAttribPointer(index, size, type, normalized, stride, offset);
    // With a buffer bound, GL treats the pointer argument as a byte offset, hence the cast to a
    // number.
    Record(NULL, 0, "attribute %u %d %u %d %d %zu", index, size, type, normalized, stride, (size_t)offset);
}

void glVertexAttribIPointer(GLuint index, GLint size, GLenum type, GLsizei stride, const void* offset)
{
    FORWARD(void, glVertexAttribIPointer, (GLuint, GLint, GLenum, GLsizei, const void*));
    s_glVertexAttribIPointer(index, size, type, stride, offset);
    // Shares the "attribute" word with glVertexAttribPointer. The fourth number tells them apart:
    // 0 or 1 is that call's normalized flag, 2 marks an integer attribute.
    Record(NULL, 0, "attribute %u %d %u 2 %d %zu", index, size, type, stride, (size_t)offset);
}

void glEnableVertexAttribArray(GLuint index)
{
    FORWARD(void, glEnableVertexAttribArray, (GLuint));
    s_glEnableVertexAttribArray(index);
    Record(NULL, 0, "array %u 1", index);
}

void glDisableVertexAttribArray(GLuint index)
{
    FORWARD(void, glDisableVertexAttribArray, (GLuint));
    s_glDisableVertexAttribArray(index);
    Record(NULL, 0, "array %u 0", index);
}

void glVertexAttrib4f(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    FORWARD(void, glVertexAttrib4f, (GLuint, GLfloat, GLfloat, GLfloat, GLfloat));
    s_glVertexAttrib4f(index, x, y, z, w);
    const GLfloat values[4] = {x, y, z, w};
    // The floats go out as 16 raw bytes, which keeps their exact bits where decimal text could
    // round them.
    Record(values, sizeof(values), "constant %u", index);
}

// [SECTION] Framebuffers
void glBindFramebuffer(GLenum target, GLuint framebuffer)
{
    FORWARD(void, glBindFramebuffer, (GLenum, GLuint));
    s_glBindFramebuffer(target, framebuffer);
    // Name 0 is GL's default framebuffer, not an object the client made, so it cannot be mapped
    // like the other names.
    Record(NULL, 0, "framebuffer %u %u", target, framebuffer);
}

void glFramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget, GLuint renderbuffer)
{
    FORWARD(void, glFramebufferRenderbuffer, (GLenum, GLenum, GLenum, GLuint));
    s_glFramebufferRenderbuffer(target, attachment, renderbufferTarget, renderbuffer);
    Record(NULL, 0, "attachrenderbuffer %u %u %u", target, attachment, renderbuffer);
}

void glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level)
{
    FORWARD(void, glFramebufferTexture2D, (GLenum, GLenum, GLenum, GLuint, GLint));
    s_glFramebufferTexture2D(target, attachment, textureTarget, texture, level);
    Record(NULL, 0, "attachtexture %u %u %u %u %d", target, attachment, textureTarget, texture, level);
}

void glBlitFramebuffer(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,
                       GLbitfield mask, GLenum filter)
{
    FORWARD(void, glBlitFramebuffer, (GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum));
    s_glBlitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
    Record(NULL, 0, "blit %d %d %d %d %d %d %d %d %u %u", sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
}

void glInvalidateFramebuffer(GLenum target, GLsizei count, const GLenum* attachments)
{
    FORWARD(void, glInvalidateFramebuffer, (GLenum, GLsizei, const GLenum*));
    s_glInvalidateFramebuffer(target, count, attachments);
    // The attachments are a raw array of 4-byte enums with no separate count: two of them give a
    // byte count of 8, and a reader divides to get the number back.
    Record(attachments, (size_t)count * sizeof(GLenum), "invalidate %u", target);
}

void glClear(GLbitfield mask)
{
    FORWARD(void, glClear, (GLbitfield));
    s_glClear(mask);
    // The mask is written as one decimal number: colour (16384) with depth (256) gives "clear
    // 16640".
    Record(NULL, 0, "clear %u", mask);
}

void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    FORWARD(void, glClearColor, (GLfloat, GLfloat, GLfloat, GLfloat));
    s_glClearColor(r, g, b, a);
    const GLfloat values[4] = {r, g, b, a};
    Record(values, sizeof(values), "clearcolor");
}

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
{
    FORWARD(void, glReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*));
    s_glReadPixels(x, y, width, height, format, type, pixels);
    // Only the request is written; neither the pixels read nor their destination goes into the
    // recipe.
    Record(NULL, 0, "read %d %d %d %d %u %u", x, y, width, height, format, type);
}

// [SECTION] Pipeline state
void glEnable(GLenum capability)
{
    FORWARD(void, glEnable, (GLenum));
    s_glEnable(capability);
    Record(NULL, 0, "enable %u 1", capability);
}

void glDisable(GLenum capability)
{
    FORWARD(void, glDisable, (GLenum));
    s_glDisable(capability);
    // Shares its word with glEnable; the last number, 1 or 0, carries the state.
    Record(NULL, 0, "enable %u 0", capability);
}

void glBlendFuncSeparate(GLenum source, GLenum destination, GLenum sourceAlpha, GLenum destinationAlpha)
{
    FORWARD(void, glBlendFuncSeparate, (GLenum, GLenum, GLenum, GLenum));
    s_glBlendFuncSeparate(source, destination, sourceAlpha, destinationAlpha);
    Record(NULL, 0, "blendfunc %u %u %u %u", source, destination, sourceAlpha, destinationAlpha);
}

void glBlendEquationSeparate(GLenum color, GLenum alpha)
{
    FORWARD(void, glBlendEquationSeparate, (GLenum, GLenum));
    s_glBlendEquationSeparate(color, alpha);
    Record(NULL, 0, "blendequation %u %u", color, alpha);
}

void glColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a)
{
    FORWARD(void, glColorMask, (GLboolean, GLboolean, GLboolean, GLboolean));
    s_glColorMask(r, g, b, a);
    // GLboolean arguments are promoted to int when passed through the variable argument list,
    // which is why %d fits here and in the other flag fields.
    Record(NULL, 0, "colormask %d %d %d %d", r, g, b, a);
}

void glDepthFunc(GLenum function)
{
    FORWARD(void, glDepthFunc, (GLenum));
    s_glDepthFunc(function);
    Record(NULL, 0, "depthfunc %u", function);
}

void glDepthMask(GLboolean on)
{
    FORWARD(void, glDepthMask, (GLboolean));
    s_glDepthMask(on);
    Record(NULL, 0, "depthmask %d", on);
}

void glStencilFuncSeparate(GLenum face, GLenum function, GLint reference, GLuint mask)
{
    FORWARD(void, glStencilFuncSeparate, (GLenum, GLenum, GLint, GLuint));
    s_glStencilFuncSeparate(face, function, reference, mask);
    // The reference is signed and the mask unsigned, as in GL; a mask with all bits set appears as
    // 4294967295.
    Record(NULL, 0, "stencilfunc %u %u %d %u", face, function, reference, mask);
}

void glStencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail, GLenum pass)
{
    FORWARD(void, glStencilOpSeparate, (GLenum, GLenum, GLenum, GLenum));
    s_glStencilOpSeparate(face, fail, depthFail, pass);
    Record(NULL, 0, "stencilop %u %u %u %u", face, fail, depthFail, pass);
}

void glStencilMask(GLuint mask)
{
    FORWARD(void, glStencilMask, (GLuint));
    s_glStencilMask(mask);
    Record(NULL, 0, "stencilmask %u", mask);
}

void glCullFace(GLenum face)
{
    FORWARD(void, glCullFace, (GLenum));
    s_glCullFace(face);
    Record(NULL, 0, "cullface %u", face);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    FORWARD(void, glViewport, (GLint, GLint, GLsizei, GLsizei));
    s_glViewport(x, y, width, height);
    Record(NULL, 0, "viewport %d %d %d %d", x, y, width, height);
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    FORWARD(void, glScissor, (GLint, GLint, GLsizei, GLsizei));
    s_glScissor(x, y, width, height);
    Record(NULL, 0, "scissor %d %d %d %d", x, y, width, height);
}

// [SECTION] Draws
void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    FORWARD(void, glDrawArrays, (GLenum, GLint, GLsizei));
    s_glDrawArrays(mode, first, count);
    // The fixed 1 is the instance count, so plain and instanced draws share one line form.
    Record(NULL, 0, "drawarrays %u %d %d 1", mode, first, count);
}

void glDrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances)
{
    FORWARD(void, glDrawArraysInstanced, (GLenum, GLint, GLsizei, GLsizei));
    s_glDrawArraysInstanced(mode, first, count, instances);
    Record(NULL, 0, "drawarrays %u %d %d %d", mode, first, count, instances);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    FORWARD(void, glDrawElements, (GLenum, GLsizei, GLenum, const void*));
    s_glDrawElements(mode, count, type, indices);
    // The indices argument is written as a number, which is a byte offset when an element buffer
    // is bound. Drawing 36 unsigned short indices as triangles from the start gives "drawelements
    // 4 36 5123 0 1".
    Record(NULL, 0, "drawelements %u %d %u %zu 1", mode, count, type, (size_t)indices);
}

void glDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices, GLint base)
{
    FORWARD(void, glDrawElementsBaseVertex, (GLenum, GLsizei, GLenum, const void*, GLint));
    s_glDrawElementsBaseVertex(mode, count, type, indices, base);
    // Adds a sixth number, the base vertex, after an instance count of 1. The other "drawelements"
    // lines stop at five, so a reader must accept the line with or without it.
    Record(NULL, 0, "drawelements %u %d %u %zu 1 %d", mode, count, type, (size_t)indices, base);
}

void glDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances)
{
    FORWARD(void, glDrawElementsInstanced, (GLenum, GLsizei, GLenum, const void*, GLsizei));
    s_glDrawElementsInstanced(mode, count, type, indices, instances);
    Record(NULL, 0, "drawelements %u %d %u %zu %d", mode, count, type, (size_t)indices, instances);
}

void glFinish(void)
{
    FORWARD(void, glFinish, (void));
    s_glFinish();
    Record(NULL, 0, "finish");
}

// A swap is written as "finish", the same word glFinish uses, so the recipe marks the end of a
// frame without referring to a display or surface. The line goes out before the driver is called,
// and the driver's result is handed back unchanged.
EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface)
{
    FORWARD(EGLBoolean, eglSwapBuffers, (EGLDisplay, EGLSurface));
    Record(NULL, 0, "finish");
    return s_eglSwapBuffers(display, surface);
}
