// The start-up yardstick: a bare program that does the headless client's graphics start (a
// surfaceless EGL display, an OpenGL ES 3 context, a 1280 x 720 two-sample colour and
// depth-stencil target, one clear, the resolve into a single-sample target, and a one-pixel
// read that waits for the frame), then exits. Timed from outside:
//   /usr/bin/time morva_bare_first_frame [RECIPE]
// With a recipe (written by libmorva_gl_capture.so from a run of the client, GLCapture.c) it
// does the client's own GL work instead, after the same EGL start: the same programs
// compiled and linked from the same sources with the same attribute locations (or loaded
// from the same program binaries, where the client loaded one) and uniform values, textures
// and renderbuffers of the same sizes and formats (texture pixels zero), buffers with the
// same contents, the same vertex layouts, framebuffers, pipeline state, clears, blits, draws
// and read-backs, in the client's order. Only the driver's work is repeated: nothing the
// client computes to make those calls.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl32.h>

// Runs one graphics start-up and reports success or failure only through its exit status and
// stderr. main reads the optional recipe whole, brings up EGL, then hands control to Replay or to
// FirstFrame, and checks for a GL error before tearing the context down. Replay walks a single
// cursor through the text: NextLine cuts a line, ReplayLine turns it into GL calls, and where the
// line announces a payload TakeBytes moves the same cursor past the raw bytes. Recorded object
// names go through per-kind tables, which, like the pending shaders and the bound renderbuffer,
// keep their state from line to line, so lines must be replayed in file order.
enum
{
    kWidth = 1280,
    kHeight = 720,
    kSamples = 2,
    kMaxNames = 65536,   // the recorded names of each kind
    kMaxStages = 8,
};

// [SECTION] The recipe
typedef struct
{
    // Text lines mixed with raw payload bytes, one terminating zero after them. Payloads may
    // contain zeros and newlines, so size, not strlen, marks the end.
    char* text;
    size_t size;
} Recipe;

static int ReadRecipe(const char* path, Recipe* recipe)
{
    FILE* file = fopen(path, "rb");
    if (file == NULL)
        return 0;
    fseek(file, 0, SEEK_END);
    const long size = ftell(file);
    fseek(file, 0, SEEK_SET);
    // The extra byte holds the terminator, which also gives NextLine a place to write when the
    // last line has no newline.
    recipe->text = malloc((size_t)size + 1);
    // The size is what fread delivered, so a short read shortens the replayed range instead of
    // exposing unread memory. An empty file still succeeds, with size 0 and a non-null text.
    recipe->size = recipe->text != NULL ? fread(recipe->text, 1, (size_t)size, file) : 0;
    fclose(file);
    if (recipe->text == NULL)
        return 0;
    recipe->text[recipe->size] = 0;
    return 1;
}

// One line from *at (its newline replaced by 0); NULL at the end.
static char* NextLine(char** at, char* end)
{
    // The text is cut in place, so that sscanf, strrchr and strcmp stop at the end of the line.
    // This destroys the newlines, so a recipe can be walked only once.
    if (*at >= end)
        return NULL;
    char* line = *at;
    char* newline = memchr(line, '\n', (size_t)(end - line));
    if (newline == NULL)
        newline = end;
    *newline = 0;
    *at = newline + 1;
    return line;
}

// The bytes after a line that ends in their count; NULL when the recipe is cut short.
static const char* TakeBytes(char** at, char* end, size_t size)
{
    // A payload is followed by one separator byte, which must be present too. For a count of 64
    // the cursor moves 65 bytes, to the start of the next line; a count of 0 still moves it by
    // one.
    if (size + 1 > (size_t)(end - *at))
        return NULL;
    // The result points into the recipe text and is not copied, so it lives until main frees the
    // text. It can start at any address, so it may not be aligned for floats or enums.
    const char* bytes = *at;
    *at += size + 1;
    return bytes;
}

// The count a line ends with.
static size_t TrailingCount(const char* line)
{
    // For "stage 3 35633 1200" the last space precedes 1200, which is the payload size. A line
    // without a space gives 0.
    const char* space = strrchr(line, ' ');
    return space != NULL ? (size_t)strtoull(space + 1, NULL, 10) : 0;
}

static size_t BytesPerPixel(GLenum format, GLenum type)
{
    // These types pack a whole pixel into 16 bits, so the number of components in the format does
    // not matter.
    if (type == GL_UNSIGNED_SHORT_5_6_5 || type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1)
        return 2;
    // Size of one component, multiplied below by the components of the format: GL_RGB with
    // GL_HALF_FLOAT gives 3 * 2 = 6 bytes, GL_RGBA with GL_UNSIGNED_BYTE gives 4 * 1 = 4.
    const size_t component = type == GL_FLOAT ? 4 : type == GL_HALF_FLOAT || type == GL_UNSIGNED_SHORT ? 2 : 1;
    switch (format)
    {
        case GL_ALPHA: case GL_LUMINANCE: case GL_RED: case GL_RED_INTEGER: return component;
        case GL_LUMINANCE_ALPHA: case GL_RG: case GL_RG_INTEGER: return 2 * component;
        case GL_RGB: case GL_RGB_INTEGER: return 3 * component;
        default: return 4 * component;
    }
}

// A zero-filled scratch block of at least size bytes, kept between calls.
static void* Scratch(size_t size)
{
    static void* block = NULL;
    static size_t capacity = 0;
    // The block only grows, and growing replaces it, so a pointer from an earlier call must not be
    // kept. A 1280 x 720 image of 4 bytes per pixel needs 3686400 bytes; a smaller request after
    // it reuses that block.
    if (size > capacity)
    {
        free(block);
        block = calloc(1, size);
        // After a failed allocation the capacity returns to 0, so the next request of any non-zero
        // size tries again rather than trusting a null block.
        capacity = block != NULL ? size : 0;
    }
    return block;
}

// The client's names of one kind mapped to ours, made at first sight; 0 stays 0.
typedef void (*MakeNames)(GLsizei, GLuint*);
static GLuint Mapped(GLuint* table, GLuint name, MakeNames make)
{
    // Valid table indices are 1 to 65535; a larger name yields 0, just as name 0 does.
    if (name == 0 || name >= kMaxNames)
        return 0;
    // The driver picks its own names, so they need not equal the recorded ones. If recorded
    // texture 57 is first given driver name 3, table[57] holds 3 and each later line that names 57
    // gets 3.
    if (table[name] == 0)
        make(1, &table[name]);
    return table[name];
}

// One table per kind, because GL numbers the kinds separately and texture 5 and buffer 5 are
// different objects. Static storage starts at zero, which here means not made yet.
static GLuint s_Programs[kMaxNames];
static GLuint s_Textures[kMaxNames];
static GLuint s_Buffers[kMaxNames];
static GLuint s_VertexArrays[kMaxNames];
static GLuint s_Framebuffers[kMaxNames];
static GLuint s_Renderbuffers[kMaxNames];

// Does for programs what Mapped does for the other kinds. It is separate because glCreateProgram
// returns the name instead of filling an array as the glGen functions do.
static GLuint Program(GLuint name)
{
    if (name == 0 || name >= kMaxNames)
        return 0;
    if (s_Programs[name] == 0)
        s_Programs[name] = glCreateProgram();
    return s_Programs[name];
}

// Kinds 1 to 4 are float vectors, 5 to 8 integer vectors, 9 and 10 square matrices in column
// order. The count is in elements, not components: kind 4 with count 2 reads 8 floats, 32 bytes.
// The recorded location is used as it stands, without a lookup by name, so the program replayed
// here must have the same locations.
static void Uniform(int kind, GLint location, GLsizei count, const void* values)
{
    switch (kind)
    {
        case 1: glUniform1fv(location, count, values); break;
        case 2: glUniform2fv(location, count, values); break;
        case 3: glUniform3fv(location, count, values); break;
        case 4: glUniform4fv(location, count, values); break;
        case 5: glUniform1iv(location, count, values); break;
        case 6: glUniform2iv(location, count, values); break;
        case 7: glUniform3iv(location, count, values); break;
        case 8: glUniform4iv(location, count, values); break;
        case 9: glUniformMatrix3fv(location, count, GL_FALSE, values); break;
        case 10: glUniformMatrix4fv(location, count, GL_FALSE, values); break;
        default: break;
    }
}

// Handles one line and returns 0 only when its payload is cut short. Each branch accepts a line
// when sscanf fills the expected number of fields. Keywords that share a beginning do not clash:
// "buffer %u" fails on "bufferbase" at the letter b, before any field is stored. A branch for a
// line with a payload must take those bytes, or they would be parsed as the next lines.
static int ReplayLine(char* line, char** at, char* end)
{
    // Shaders created since the last link line, kept across calls because each stage arrives on a
    // line of its own.
    static GLuint shaders[kMaxStages];
    static int stages = 0;
    static GLuint boundRenderbuffer = 0;
    unsigned a = 0, b = 0, c = 0, d = 0;
    int i = 0, j = 0, k = 0, l = 0, m = 0, n = 0, o = 0, p = 0;
    long long x = 0, y = 0, z = 0;
    size_t offset = 0;
    char name[128];
    // An attribute binding takes effect at the next link, so bind lines have to come before the
    // link line of their program.
    if (sscanf(line, "bind %u %u %127s", &a, &b, name) == 3)
        glBindAttribLocation(Program(a), b, name);
    else if (sscanf(line, "stage %u %u", &a, &b) == 2)
    {
        const size_t length = TrailingCount(line);
        const GLchar* source = TakeBytes(at, end, length);
        if (source == NULL)
            return 0;
        const GLint sourceLength = (GLint)length;
        // The payload is already taken at this point, so a stage beyond the eighth is dropped
        // without losing the place in the recipe.
        if (stages < kMaxStages)
        {
            shaders[stages] = glCreateShader(b);
            glShaderSource(shaders[stages], 1, &source, &sourceLength);
            glCompileShader(shaders[stages]);
            glAttachShader(Program(a), shaders[stages]);
            ++stages;
        }
    }
    else if (sscanf(line, "link %u", &a) == 1)
    {
        glLinkProgram(Program(a));
        // Deleting an attached shader only marks it; GL keeps it as long as the program holds it.
        // Resetting the count frees the slots for the next program.
        for (int s = 0; s < stages; ++s)
            glDeleteShader(shaders[s]);
        stages = 0;
        GLint linked = 0;
        // Asking for the status makes a driver that links in the background finish here. A failed
        // link is reported but does not stop the replay.
        glGetProgramiv(Program(a), GL_LINK_STATUS, &linked);
        if (!linked)
            fprintf(stderr, "bare first frame: recorded program %u does not link\n", a);
    }
    else if (sscanf(line, "programbinary %u %u", &a, &b) == 2)
    {
        const size_t length = TrailingCount(line);
        const void* binary = TakeBytes(at, end, length);
        if (binary == NULL)
            return 0;
        // Stands in for the stage and link lines of a program. Program binaries are specific to
        // the driver that made them, so such a recipe belongs with the same driver setup.
        glProgramBinary(Program(a), b, binary, (GLsizei)length);
    }
    else if (sscanf(line, "use %u", &a) == 1)
        glUseProgram(Program(a));
    else if (sscanf(line, "uniform %u %d %d %d", &a, &i, &j, &k) == 4)
    {
        const void* values = TakeBytes(at, end, TrailingCount(line));
        if (values == NULL)
            return 0;
        // Values go to the program in use, as the client's did.
        Uniform(i, j, k, values);
    }
    else if (sscanf(line, "unit %u", &a) == 1)
        glActiveTexture(a);
    else if (sscanf(line, "texture %u %u", &a, &b) == 2)
        glBindTexture(a, Mapped(s_Textures, b, glGenTextures));
    else if (sscanf(line, "image %u %d %d %d %d %u %u %d", &a, &i, &j, &k, &l, &b, &c, &m) == 8)
        glTexImage2D(a, i, j, k, l, 0, b, c, m ? Scratch((size_t)k * (size_t)l * BytesPerPixel(b, c)) : NULL);
    else if (sscanf(line, "subimage %u %d %d %d %d %d %u %u", &a, &i, &j, &k, &l, &m, &b, &c) == 8)
        glTexSubImage2D(a, i, j, k, l, m, b, c, Scratch((size_t)l * (size_t)m * BytesPerPixel(b, c)));
    else if (sscanf(line, "storage %u %d %u %d %d", &a, &i, &b, &j, &k) == 5)
        glTexStorage2D(a, i, b, j, k);
    else if (sscanf(line, "parameter %u %u %d", &a, &b, &i) == 3)
        glTexParameteri(a, b, i);
    else if (sscanf(line, "mipmap %u", &a) == 1)
        glGenerateMipmap(a);
    else if (sscanf(line, "renderbuffer %u %d %u %d %d", &a, &i, &b, &j, &k) == 5)
    {
        const GLuint renderbuffer = Mapped(s_Renderbuffers, a, glGenRenderbuffers);
        // Only this branch binds renderbuffers during a replay, so the remembered name stays true
        // and repeated lines for one renderbuffer skip the bind.
        if (renderbuffer != boundRenderbuffer)
            glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        boundRenderbuffer = renderbuffer;
        // A sample count of 0 selects plain single-sample storage.
        if (i > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, i, b, j, k);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, b, j, k);
    }
    else if (sscanf(line, "buffer %u %u", &a, &b) == 2)
        glBindBuffer(a, Mapped(s_Buffers, b, glGenBuffers));
    else if (sscanf(line, "data %u %u", &a, &b) == 2)
    {
        const size_t size = TrailingCount(line);
        const void* data = TakeBytes(at, end, size);
        if (data == NULL)
            return 0;
        glBufferData(a, (GLsizeiptr)size, data, b);
    }
    else if (sscanf(line, "reserve %u %u %lld", &a, &b, &x) == 3)
        glBufferData(a, (GLsizeiptr)x, NULL, b);
    else if (sscanf(line, "subdata %u %lld", &a, &x) == 2)
    {
        // In "subdata 34962 256 64" the second number is the offset in the buffer and the last is
        // the payload size: 64 bytes written from byte 256.
        const size_t size = TrailingCount(line);
        const void* data = TakeBytes(at, end, size);
        if (data == NULL)
            return 0;
        glBufferSubData(a, (GLintptr)x, (GLsizeiptr)size, data);
    }
    else if (sscanf(line, "copydata %u %u %lld %lld %lld", &a, &b, &x, &y, &z) == 5)
        glCopyBufferSubData(a, b, (GLintptr)x, (GLintptr)y, (GLsizeiptr)z);
    else if (sscanf(line, "bufferbase %u %u %u", &a, &b, &c) == 3)
        glBindBufferBase(a, b, Mapped(s_Buffers, c, glGenBuffers));
    else if (sscanf(line, "vertexarray %u", &a) == 1)
        glBindVertexArray(Mapped(s_VertexArrays, a, glGenVertexArrays));
    else if (sscanf(line, "attribute %u %d %u %d %d %zu", &a, &i, &b, &j, &k, &offset) == 6)
    {
        // The fifth field doubles as a selector: 2 means an integer attribute, passed to the
        // shader without conversion, while 0 and 1 are the normalized flag. The offset travels as
        // a pointer because GL reads it relative to the bound buffer.
        if (j == 2)
            glVertexAttribIPointer(a, i, b, k, (const void*)offset);
        else
            glVertexAttribPointer(a, i, b, (GLboolean)j, k, (const void*)offset);
    }
    else if (sscanf(line, "array %u %d", &a, &i) == 2)
    {
        if (i)
            glEnableVertexAttribArray(a);
        else
            glDisableVertexAttribArray(a);
    }
    else if (sscanf(line, "constant %u", &a) == 1)
    {
        const GLfloat* values = (const GLfloat*)TakeBytes(at, end, TrailingCount(line));
        if (values == NULL)
            return 0;
        GLfloat v[4];
        // Copied out because the payload may be unaligned for GLfloat. The values are raw bytes
        // rather than decimals, so they keep their exact bits.
        memcpy(v, values, sizeof(v));
        glVertexAttrib4f(a, v[0], v[1], v[2], v[3]);
    }
    else if (sscanf(line, "framebuffer %u %u", &a, &b) == 2)
        glBindFramebuffer(a, Mapped(s_Framebuffers, b, glGenFramebuffers));
    else if (sscanf(line, "attachrenderbuffer %u %u %u", &a, &b, &c) == 3)
        glFramebufferRenderbuffer(a, b, GL_RENDERBUFFER, Mapped(s_Renderbuffers, c, glGenRenderbuffers));
    else if (sscanf(line, "attachtexture %u %u %u %u %d", &a, &b, &c, &d, &i) == 5)
        glFramebufferTexture2D(a, b, c, Mapped(s_Textures, d, glGenTextures), i);
    else if (sscanf(line, "blit %d %d %d %d %d %d %d %d %u %u", &i, &j, &k, &l, &m, &n, &o, &p, &a, &b) == 10)
        glBlitFramebuffer(i, j, k, l, m, n, o, p, a, b);
    else if (sscanf(line, "invalidate %u", &a) == 1)
    {
        const size_t size = TrailingCount(line);
        const GLenum* attachments = (const GLenum*)TakeBytes(at, end, size);
        if (attachments == NULL)
            return 0;
        GLenum copy[16];
        // Bytes to entries, at most the 16 that fit in the copy: 8 bytes give 2 attachments.
        const size_t count = size / sizeof(GLenum) < 16 ? size / sizeof(GLenum) : 16;
        memcpy(copy, attachments, count * sizeof(GLenum));
        glInvalidateFramebuffer(a, (GLsizei)count, copy);
    }
    else if (sscanf(line, "clear %u", &a) == 1)
        glClear(a);
    else if (strncmp(line, "clearcolor", 10) == 0)
    {
        // The line carries no field besides its payload size, hence the plain prefix test above.
        // The earlier "clear %u" does not take it, since no number follows the word clear.
        const char* values = TakeBytes(at, end, TrailingCount(line));
        if (values == NULL)
            return 0;
        GLfloat v[4];
        memcpy(v, values, sizeof(v));
        glClearColor(v[0], v[1], v[2], v[3]);
    }
    else if (sscanf(line, "read %d %d %d %d %u %u", &i, &j, &k, &l, &a, &b) == 6)
        glReadPixels(i, j, k, l, a, b, Scratch((size_t)k * (size_t)l * BytesPerPixel(a, b)));
    else if (sscanf(line, "enable %u %d", &a, &i) == 2)
    {
        if (i)
            glEnable(a);
        else
            glDisable(a);
    }
    else if (sscanf(line, "blendfunc %u %u %u %u", &a, &b, &c, &d) == 4)
        glBlendFuncSeparate(a, b, c, d);
    else if (sscanf(line, "blendequation %u %u", &a, &b) == 2)
        glBlendEquationSeparate(a, b);
    else if (sscanf(line, "colormask %d %d %d %d", &i, &j, &k, &l) == 4)
        glColorMask((GLboolean)i, (GLboolean)j, (GLboolean)k, (GLboolean)l);
    else if (sscanf(line, "depthfunc %u", &a) == 1)
        glDepthFunc(a);
    else if (sscanf(line, "depthmask %d", &i) == 1)
        glDepthMask((GLboolean)i);
    else if (sscanf(line, "stencilfunc %u %u %d %u", &a, &b, &i, &c) == 4)
        glStencilFuncSeparate(a, b, i, c);
    else if (sscanf(line, "stencilop %u %u %u %u", &a, &b, &c, &d) == 4)
        glStencilOpSeparate(a, b, c, d);
    else if (sscanf(line, "stencilmask %u", &a) == 1)
        glStencilMask(a);
    else if (sscanf(line, "cullface %u", &a) == 1)
        glCullFace(a);
    else if (sscanf(line, "viewport %d %d %d %d", &i, &j, &k, &l) == 4)
        glViewport(i, j, k, l);
    else if (sscanf(line, "scissor %d %d %d %d", &i, &j, &k, &l) == 4)
        glScissor(i, j, k, l);
    else if (sscanf(line, "drawarrays %u %d %d %d", &a, &i, &j, &k) == 4)
        glDrawArraysInstanced(a, i, j, k);
    else if (sscanf(line, "drawelements %u %d %u %zu %d %d", &a, &i, &b, &offset, &j, &k) >= 5)
    {
        // The base vertex is optional in the line, which is why five fields suffice above; when
        // absent, k keeps its 0. The plain call is core in OpenGL ES 3.0, the base vertex call
        // only from 3.2.
        if (k != 0)
            glDrawElementsInstancedBaseVertex(a, i, b, (const void*)offset, j, k);
        else
            glDrawElementsInstanced(a, i, b, (const void*)offset, j);
    }
    else if (strcmp(line, "finish") == 0)
        glFinish();
    // Lines that match no branch also end here, and are skipped without a message.
    return 1;
}

static int Replay(Recipe* recipe)
{
    char* end = recipe->text + recipe->size;
    char* at = recipe->text;
    char* line;
    // Both functions move the same cursor: NextLine past the line, ReplayLine past any payload, so
    // the next round starts on a line again.
    while ((line = NextLine(&at, end)) != NULL)
        if (!ReplayLine(line, &at, end))
        {
            fprintf(stderr, "bare first frame: the recipe is cut short\n");
            return 0;
        }
    return 1;
}

// [SECTION] The graphics start alone
static void FirstFrame(void)
{
    // In order: multisampled colour, multisampled depth-stencil, and the single-sample colour that
    // receives the resolve.
    GLuint buffers[3];
    glGenRenderbuffers(3, buffers);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, kSamples, GL_RGBA8, kWidth, kHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, kSamples, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[2]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    GLuint targets[2];
    glGenFramebuffers(2, targets);
    glBindFramebuffer(GL_FRAMEBUFFER, targets[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    glBindFramebuffer(GL_FRAMEBUFFER, targets[1]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[2]);

    // Setup left the second target bound, so the first must be bound again before the clear.
    glBindFramebuffer(GL_FRAMEBUFFER, targets[0]);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targets[0]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets[1]);
    // The blit does the resolve. From a multisampled source, OpenGL ES requires equal rectangles
    // and matching colour formats, which is why both colour buffers are GL_RGBA8 of one size.
    glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Reading pixels directly from a multisampled framebuffer is a GL error, so the read has to
    // come from the resolved target.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targets[1]);
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

int main(int argc, char** argv)
{
    Recipe recipe = {NULL, 0};
    // Read before EGL starts, so a bad path ends the program without touching the driver.
    if (argc > 1 && !ReadRecipe(argv[1], &recipe))
    {
        fprintf(stderr, "bare first frame: cannot read the recipe %s\n", argv[1]);
        return 1;
    }
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
        (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    EGLDisplay display = getPlatformDisplay != NULL ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, NULL)
                                                    : eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    // The order matters: the display must be initialised before use, and the bound API decides
    // which kind of context eglCreateContext makes.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) || !eglBindAPI(EGL_OPENGL_ES_API))
    {
        fprintf(stderr, "bare first frame: no EGL display\n");
        return 1;
    }
    // Without an explicit surface type EGL looks for window support, which a surfaceless display
    // does not offer. No pbuffer is ever created.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config;
    EGLint configs = 0;
    // eglChooseConfig also succeeds when nothing matches, so the number of configurations is
    // tested as well.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs == 0)
    {
        fprintf(stderr, "bare first frame: no OpenGL ES 3 configuration\n");
        return 1;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    // With no surface there is no default framebuffer to draw into; FirstFrame renders into
    // framebuffer objects of its own.
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    {
        fprintf(stderr, "bare first frame: no context\n");
        return 1;
    }

    int replayed = 1;
    // The test is on the text pointer, not the size, so an empty recipe replays nothing instead of
    // falling back to FirstFrame.
    if (recipe.text != NULL)
        replayed = Replay(&recipe);
    else
        FirstFrame();
    // Payload pointers lead into this text, so it is freed only after the replay. Without a recipe
    // it is null, which free accepts.
    free(recipe.text);
    // Must be read while the context is current. GL keeps an error until it is asked for, and
    // nothing asks earlier, so this one call covers the whole run.
    const GLenum error = glGetError();

    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglTerminate(display);
    // Replay has already printed its message; the exit status waits until here so that EGL is shut
    // down in this case too.
    if (!replayed)
        return 1;
    if (error != GL_NO_ERROR)
    {
        fprintf(stderr, "bare first frame: GL error 0x%x\n", error);
        return 1;
    }
    return 0;
}
