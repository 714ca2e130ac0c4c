// The start-up yardstick: a bare program that does the headless client's graphics start (a
// surfaceless EGL display, an OpenGL ES 3 context, a 1280 x 720 two-sample colour and
// depth-stencil target, one clear, the resolve into a single-sample target, and a one-pixel
// read that waits for the frame), then exits. Timed from outside:
//   /usr/bin/time morva_bare_first_frame [RECIPE]
// With a recipe (written by libmorva_gl_capture.so from a run of the client, GLCapture.c) it
// also does the client's own GL work of its first presented frame: it compiles and links
// the same programs from the same sources with the same attribute locations, makes and fills
// textures and buffers of the same sizes and formats, makes each draw with the same program,
// texture, blend and depth-stencil enables, mode and vertex count, and reads the frame back
// as the client's present does. The client's vertices and values are not recorded: each
// program's matrices are the identity, its vectors (1, 1, 1, 1), and the draws' triangles
// together cover the target once, each draw a band of it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

enum
{
    kWidth = 1280,
    kHeight = 720,
    kSamples = 2,
    kMaxNames = 65536,      // the recorded program and texture names
    kMaxBindings = 32,      // attribute bindings one program takes
    kMaxStages = 8,
    kPositionLocation = 0,  // the client binds the position first whenever a program has one
    kConstantAttributes = 16,
};

// [SECTION] The recipe
typedef struct
{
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
    recipe->text = malloc((size_t)size + 1);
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

static size_t BytesPerPixel(GLenum format, GLenum type)
{
    if (type == GL_UNSIGNED_SHORT_5_6_5 || type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1)
        return 2;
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
static const void* Zeros(size_t size)
{
    static void* block = NULL;
    static size_t capacity = 0;
    if (size > capacity)
    {
        free(block);
        block = calloc(1, size);
        capacity = block != NULL ? size : 0;
    }
    return block;
}

// Every matrix of the linked program the identity, every vector (1, 1, 1, 1), samplers unit 0.
static void SetDefaultValues(GLuint program)
{
    static const GLfloat kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static const GLfloat kOnes[4] = {1, 1, 1, 1};
    glUseProgram(program);
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[256];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, (GLuint)i, sizeof(name), NULL, &size, &type, name);
        const GLint location = glGetUniformLocation(program, name);
        if (location < 0)
            continue;
        if (type == GL_FLOAT_MAT4)
            glUniformMatrix4fv(location, 1, GL_FALSE, kIdentity);
        else if (type == GL_FLOAT_VEC4)
            glUniform4fv(location, 1, kOnes);
    }
}

static GLuint BuildProgram(char** at, char* end, GLuint* bindings, char (*names)[64], int bindingCount)
{
    GLuint shaders[kMaxStages];
    int stages = 0;
    char* line;
    while ((line = NextLine(at, end)) != NULL && strcmp(line, "link") != 0)
    {
        unsigned type = 0;
        size_t length = 0;
        if (sscanf(line, "stage %u %zu", &type, &length) != 2 || length > (size_t)(end - *at))
            return 0;
        const GLchar* source = *at;
        const GLint sourceLength = (GLint)length;
        *at += length + 1;
        if (stages == kMaxStages)
            continue;
        shaders[stages] = glCreateShader(type);
        glShaderSource(shaders[stages], 1, &source, &sourceLength);
        glCompileShader(shaders[stages]);
        ++stages;
    }
    const GLuint program = glCreateProgram();
    for (int i = 0; i < stages; ++i)
        glAttachShader(program, shaders[i]);
    for (int i = 0; i < bindingCount; ++i)
        glBindAttribLocation(program, bindings[i], names[i]);
    glLinkProgram(program);
    for (int i = 0; i < stages; ++i)
        glDeleteShader(shaders[i]);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        fprintf(stderr, "bare first frame: a recorded program does not link\n");
        glDeleteProgram(program);
        return 0;
    }
    SetDefaultValues(program);
    return program;
}

static int CountDraws(const Recipe* recipe)
{
    int draws = 0;
    for (const char* at = recipe->text; (at = strstr(at, "\ndraw ")) != NULL; ++at)
        ++draws;
    return draws + (strncmp(recipe->text, "draw ", 5) == 0);
}

static void Enable(GLenum capability, int on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// Draw `index` of `draws`: count vertices of mode's triangles in a band of the target.
static void Draw(GLuint vertexBuffer, GLenum mode, GLsizei count, int index, int draws)
{
    const int triangles = mode == GL_TRIANGLES ? count / 3 : count > 2 ? count - 2 : 0;
    if (triangles == 0)
        return;
    const int quads = (triangles + 1) / 2;
    const float top = -1.0f + 2.0f * (float)index / (float)draws;
    const float bottom = -1.0f + 2.0f * (float)(index + 1) / (float)draws;
    float* vertices = malloc((size_t)quads * 6 * 2 * sizeof(float));
    if (vertices == NULL)
        return;
    for (int q = 0; q < quads; ++q)
    {
        const float left = -1.0f + 2.0f * (float)q / (float)quads;
        const float right = -1.0f + 2.0f * (float)(q + 1) / (float)quads;
        const float quad[12] = {left, top, right, top, right, bottom, left, top, right, bottom, left, bottom};
        memcpy(vertices + q * 12, quad, sizeof(quad));
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)((size_t)quads * 6 * 2 * sizeof(float)), vertices, GL_STREAM_DRAW);
    free(vertices);
    glEnableVertexAttribArray(kPositionLocation);
    glVertexAttribPointer(kPositionLocation, 2, GL_FLOAT, GL_FALSE, 0, NULL);
    glDrawArrays(GL_TRIANGLES, 0, triangles * 3);
}

// The recipe's programs, textures, buffers and draws into the bound two-sample target; the
// reads it names are made after the resolve. Answers the largest read's size.
static int Replay(Recipe* recipe, GLsizei* readWidth, GLsizei* readHeight)
{
    static GLuint programs[kMaxNames];
    static GLuint textures[kMaxNames];
    static GLenum textureTargets[kMaxNames];  // what a name was made as: a cube's faces bind the cube
    GLuint bindings[kMaxBindings];
    char names[kMaxBindings][64];
    int bindingCount = 0;
    const int draws = CountDraws(recipe);
    int drawn = 0;
    GLuint vertexBuffer = 0, scratchBuffer = 0;
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &scratchBuffer);
    for (GLuint location = 0; location < kConstantAttributes; ++location)
        glVertexAttrib4f(location, 1.0f, 1.0f, 1.0f, 1.0f);
    char* end = recipe->text + recipe->size;
    char* at = recipe->text;
    char* line;
    while ((line = NextLine(&at, end)) != NULL)
    {
        unsigned id = 0, target = 0, internal = 0, format = 0, type = 0, mode = 0, program = 0, texture = 0;
        unsigned source = 0, destination = 0, sourceAlpha = 0, destinationAlpha = 0;
        int level = 0, width = 0, height = 0, count = 0, blend = 0, depth = 0, stencil = 0;
        long long size = 0;
        char name[64];
        if (sscanf(line, "bind %u %63s", &id, name) == 2)
        {
            if (bindingCount < kMaxBindings)
            {
                bindings[bindingCount] = id;
                memcpy(names[bindingCount], name, sizeof(name));
                ++bindingCount;
            }
        }
        else if (sscanf(line, "program %u", &id) == 1)
        {
            const GLuint built = BuildProgram(&at, end, bindings, names, bindingCount);
            if (id < kMaxNames)
                programs[id] = built;
            bindingCount = 0;
        }
        else if (sscanf(line, "texture %u %u %d %u %d %d %u %u", &id, &target, &level, &internal, &width, &height,
                        &format, &type) == 8)
        {
            if (id >= kMaxNames)
                continue;
            if (textures[id] == 0)
            {
                glGenTextures(1, &textures[id]);
                textureTargets[id] = target;
            }
            glBindTexture(textureTargets[id], textures[id]);
            glTexImage2D(target, level, (GLint)internal, width, height, 0, format, type,
                         Zeros((size_t)width * (size_t)height * BytesPerPixel(format, type)));
        }
        else if (sscanf(line, "subimage %u %u %d %d %d %u %u", &id, &target, &level, &width, &height, &format,
                        &type) == 7)
        {
            if (id >= kMaxNames || textures[id] == 0)
                continue;
            glBindTexture(textureTargets[id], textures[id]);
            glTexSubImage2D(target, level, 0, 0, width, height, format, type,
                            Zeros((size_t)width * (size_t)height * BytesPerPixel(format, type)));
        }
        else if (sscanf(line, "storage %u %u %d %u %d %d", &id, &target, &level, &internal, &width, &height) == 6)
        {
            if (id >= kMaxNames)
                continue;
            if (textures[id] == 0)
            {
                glGenTextures(1, &textures[id]);
                textureTargets[id] = target;
            }
            glBindTexture(textureTargets[id], textures[id]);
            glTexStorage2D(target, level, internal, width, height);
        }
        else if (sscanf(line, "buffer %u %lld", &target, &size) == 2)
        {
            glBindBuffer(target, scratchBuffer);
            glBufferData(target, (GLsizeiptr)size, Zeros((size_t)size), GL_DYNAMIC_DRAW);
            glBindBuffer(target, 0);
        }
        else if (sscanf(line, "draw %u %u %u %d %d %u %u %u %u %d %d", &program, &texture, &mode, &count, &blend,
                        &source, &destination, &sourceAlpha, &destinationAlpha, &depth, &stencil) == 11)
        {
            glUseProgram(program < kMaxNames ? programs[program] : 0);
            glActiveTexture(GL_TEXTURE0);
            if (texture < kMaxNames && textures[texture] != 0)
                glBindTexture(textureTargets[texture], textures[texture]);
            Enable(GL_BLEND, blend);
            Enable(GL_DEPTH_TEST, depth);
            Enable(GL_STENCIL_TEST, stencil);
            glBlendFuncSeparate(source, destination, sourceAlpha, destinationAlpha);
            Draw(vertexBuffer, mode, count, drawn++, draws);
        }
        else if (sscanf(line, "read %d %d", &width, &height) == 2 && width * height > *readWidth * *readHeight)
        {
            *readWidth = width;
            *readHeight = height;
        }
    }
    return drawn;
}

int main(int argc, char** argv)
{
    Recipe recipe = {NULL, 0};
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
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) || !eglBindAPI(EGL_OPENGL_ES_API))
    {
        fprintf(stderr, "bare first frame: no EGL display\n");
        return 1;
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config;
    EGLint configs = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs == 0)
    {
        fprintf(stderr, "bare first frame: no OpenGL ES 3 configuration\n");
        return 1;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    {
        fprintf(stderr, "bare first frame: no context\n");
        return 1;
    }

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

    glBindFramebuffer(GL_FRAMEBUFFER, targets[0]);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    GLsizei readWidth = 1, readHeight = 1;
    if (recipe.text != NULL)
        Replay(&recipe, &readWidth, &readHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targets[0]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets[1]);
    glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targets[1]);
    unsigned char* pixels = malloc((size_t)readWidth * (size_t)readHeight * 4);
    if (pixels != NULL)
        glReadPixels(0, 0, readWidth, readHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    free(pixels);
    free(recipe.text);
    const GLenum error = glGetError();

    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglTerminate(display);
    if (error != GL_NO_ERROR)
    {
        fprintf(stderr, "bare first frame: GL error 0x%x\n", error);
        return 1;
    }
    return 0;
}
