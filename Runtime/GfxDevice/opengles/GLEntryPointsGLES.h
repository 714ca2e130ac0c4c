/*
 * Expands one macro list of GL functions twice, first into a struct of function pointers and then
 * into an enum that numbers the same rows. Both expansions walk the list from top to bottom, so
 * the position of a field and the value of its enumerator agree without being maintained by hand.
 * The enum's closing count gives the name array its length, so a new row widens all three. The
 * prototype switch has to be set before the GL headers are read, because they turn prototypes on
 * when it is undefined; with it at 0, a bare glClear(...) does not compile.
 */
#pragma once
// [SECTION] The GL entry points the back end calls, in table order: one row per entry with
// its result, name, parameter list and whether the loader looks the name up as a core name
// (0: the entry is only ever filled from extension names, or never). The loader, the
// wrapper's table and the tests' recorder are all made from this one list.
//
//   #define X(result, name, params, core) ...
//   MORVA_GLES_ENTRY_POINTS(X)

// Calls go through the table only: no prototypes.
#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

// Types ES headers lack.
typedef double GLdouble;

// The parameter list keeps its own parentheses so that its commas stay inside one macro argument;
// an entry without parameters still passes (). Every row but the last ends in a backslash, and a
// // comment inside the list would swallow the rows after it, since lines are joined before
// comments are removed. A signature has to match the driver's function exactly: a wrong type
// compiles here and passes bad arguments at the call. A 1 refers to the name as spelled, which is
// why glMapBufferOES and glLabelObjectEXT carry it too. The GLdouble typedef above serves
// glClearDepth.
#define MORVA_GLES_ENTRY_POINTS(X) \
    X(void, glBindAttribLocation, (GLuint program, GLuint index, const GLchar* name), 1) \
    X(void, glBlendEquation, (GLenum mode), 1) \
    X(void, glBlendEquationi, (GLuint buf, GLenum mode), 1) \
    X(void, glBlendEquationSeparate, (GLenum modeRGB, GLenum modeAlpha), 1) \
    X(void, glBlendEquationSeparatei, (GLuint buf, GLenum modeRGB, GLenum modeAlpha), 1) \
    X(void, glBlendFuncSeparate, (GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, GLenum dfactorAlpha), 1) \
    X(void, glBlendFuncSeparatei, (GLuint buf, GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha), 1) \
    X(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha), 1) \
    X(void, glColorMaski, (GLuint index, GLboolean r, GLboolean g, GLboolean b, GLboolean a), 1) \
    X(void, glDepthFunc, (GLenum func), 1) \
    X(void, glDepthMask, (GLboolean flag), 1) \
    X(void, glFinish, (), 1) \
    X(void, glFlush, (), 1) \
    X(void, glFramebufferRenderbuffer, (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer), 1) \
    X(void, glFramebufferTexture2D, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level), 1) \
    X(void, glFramebufferTexture3D, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level, GLint zoffset), 1) \
    X(void, glFramebufferTextureLayer, (GLenum target, GLenum attachment, GLuint texture, GLint level, GLint layer), 1) \
    X(void, glFramebufferTexture, (GLenum target, GLenum attachment, GLuint texture, GLint level), 1) \
    X(void, glFramebufferTextureMultiviewOVR, (GLenum target, GLenum attachment, GLuint texture, GLint level, GLint baseViewIndex, GLsizei numViews), 0) \
    X(void, glFramebufferTextureMultisampleMultiviewOVR, (GLenum target, GLenum attachment, GLuint texture, GLint level, GLsizei samples, GLint baseViewIndex, GLsizei numViews), 0) \
    X(void, glFrontFace, (GLenum mode), 1) \
    X(void, glGetActiveAttrib, (GLuint program, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size, GLenum* type, GLchar* name), 1) \
    X(void, glGetActiveUniform, (GLuint program, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size, GLenum* type, GLchar* name), 1) \
    X(GLint, glGetAttribLocation, (GLuint program, const GLchar* name), 1) \
    X(GLenum, glGetError, (), 1) \
    X(void, glGetIntegerv, (GLenum pname, GLint* data), 1) \
    X(void, glGetProgramiv, (GLuint program, GLenum pname, GLint* params), 1) \
    X(void, glGetTexParameteriv, (GLenum target, GLenum pname, GLint* params), 1) \
    X(void, glGetUniformiv, (GLuint program, GLint location, GLint* params), 1) \
    X(GLint, glGetUniformLocation, (GLuint program, const GLchar* name), 1) \
    X(void, glGetVertexAttribiv, (GLuint index, GLenum pname, GLint* params), 1) \
    X(void, glPolygonOffset, (GLfloat factor, GLfloat units), 1) \
    X(void, glReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels), 1) \
    X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), 1) \
    X(void, glUniform1fv, (GLint location, GLsizei count, const GLfloat* value), 1) \
    X(void, glUniform1i, (GLint location, GLint v0), 1) \
    X(void, glUniform1iv, (GLint location, GLsizei count, const GLint* value), 1) \
    X(void, glUniform1uiv, (GLint location, GLsizei count, const GLuint* value), 1) \
    X(void, glUniform2fv, (GLint location, GLsizei count, const GLfloat* value), 1) \
    X(void, glUniform2iv, (GLint location, GLsizei count, const GLint* value), 1) \
    X(void, glUniform2uiv, (GLint location, GLsizei count, const GLuint* value), 1) \
    X(void, glUniform3fv, (GLint location, GLsizei count, const GLfloat* value), 1) \
    X(void, glUniform3iv, (GLint location, GLsizei count, const GLint* value), 1) \
    X(void, glUniform3uiv, (GLint location, GLsizei count, const GLuint* value), 1) \
    X(void, glUniform4fv, (GLint location, GLsizei count, const GLfloat* value), 1) \
    X(void, glUniform4iv, (GLint location, GLsizei count, const GLint* value), 1) \
    X(void, glUniform4uiv, (GLint location, GLsizei count, const GLuint* value), 1) \
    X(void, glUniformMatrix3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value), 1) \
    X(void, glUniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value), 1) \
    X(void, glVertexAttrib4f, (GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w), 1) \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), 1) \
    X(void, glTexImage2D, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels), 1) \
    X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), 1) \
    X(void, glCompressedTexImage2D, (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border, GLsizei imageSize, const void* data), 1) \
    X(void, glCopyTexImage2D, (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width, GLsizei height, GLint border), 1) \
    X(void, glCopyTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height), 1) \
    X(void, glReadBuffer, (GLenum src), 1) \
    X(void, glTransformFeedbackVaryings, (GLuint program, GLsizei count, const GLchar* const* varyings, GLenum bufferMode), 1) \
    X(void, glGetActiveUniformsiv, (GLuint program, GLsizei uniformCount, const GLuint* uniformIndices, GLenum pname, GLint* params), 1) \
    X(GLuint, glGetUniformBlockIndex, (GLuint program, const GLchar* uniformBlockName), 1) \
    X(void, glGetActiveUniformBlockiv, (GLuint program, GLuint uniformBlockIndex, GLenum pname, GLint* params), 1) \
    X(void, glGetActiveUniformBlockName, (GLuint program, GLuint uniformBlockIndex, GLsizei bufSize, GLsizei* length, GLchar* uniformBlockName), 1) \
    X(void, glUniformBlockBinding, (GLuint program, GLuint uniformBlockIndex, GLuint uniformBlockBinding), 1) \
    X(void, glGetProgramBinary, (GLuint program, GLsizei bufSize, GLsizei* length, GLenum* binaryFormat, void* binary), 1) \
    X(void, glProgramBinary, (GLuint program, GLenum binaryFormat, const void* binary, GLsizei length), 1) \
    X(void, glProgramParameteri, (GLuint program, GLenum pname, GLint value), 1) \
    X(void, glInvalidateFramebuffer, (GLenum target, GLsizei numAttachments, const GLenum* attachments), 1) \
    X(void, glMemoryBarrier, (GLbitfield barriers), 1) \
    X(void, glBindImageTexture, (GLuint unit, GLuint texture, GLint level, GLboolean layered, GLint layer, GLenum access, GLenum format), 1) \
    X(void, glGetProgramInterfaceiv, (GLuint program, GLenum programInterface, GLenum pname, GLint* params), 1) \
    X(void, glGetProgramResourceName, (GLuint program, GLenum programInterface, GLuint index, GLsizei bufSize, GLsizei* length, GLchar* name), 1) \
    X(void, glGetProgramResourceiv, (GLuint program, GLenum programInterface, GLuint index, GLsizei propCount, const GLenum* props, GLsizei count, GLsizei* length, GLint* params), 1) \
    X(void, glProgramUniform1fv, (GLuint program, GLint location, GLsizei count, const GLfloat* value), 1) \
    X(void, glProgramUniform1iv, (GLuint program, GLint location, GLsizei count, const GLint* value), 1) \
    X(void, glProgramUniform2fv, (GLuint program, GLint location, GLsizei count, const GLfloat* value), 1) \
    X(void, glProgramUniform2iv, (GLuint program, GLint location, GLsizei count, const GLint* value), 1) \
    X(void, glProgramUniform3fv, (GLuint program, GLint location, GLsizei count, const GLfloat* value), 1) \
    X(void, glProgramUniform3iv, (GLuint program, GLint location, GLsizei count, const GLint* value), 1) \
    X(void, glProgramUniform4fv, (GLuint program, GLint location, GLsizei count, const GLfloat* value), 1) \
    X(void, glProgramUniform4iv, (GLuint program, GLint location, GLsizei count, const GLint* value), 1) \
    X(void, glProgramUniformMatrix2fv, (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* value), 1) \
    X(void, glProgramUniformMatrix3fv, (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* value), 1) \
    X(void, glProgramUniformMatrix4fv, (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* value), 1) \
    X(void, glProgramUniformMatrix2x3fv, (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* value), 1) \
    X(void, glProgramUniformMatrix3x2fv, (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* value), 1) \
    X(void, glProgramUniformMatrix2x4fv, (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* value), 1) \
    X(void, glProgramUniformMatrix4x2fv, (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* value), 1) \
    X(void, glProgramUniformMatrix3x4fv, (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* value), 1) \
    X(void, glProgramUniformMatrix4x3fv, (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* value), 1) \
    X(void, glProgramUniform1uiv, (GLuint program, GLint location, GLsizei count, const GLuint* value), 1) \
    X(void, glProgramUniform2uiv, (GLuint program, GLint location, GLsizei count, const GLuint* value), 1) \
    X(void, glProgramUniform3uiv, (GLuint program, GLint location, GLsizei count, const GLuint* value), 1) \
    X(void, glProgramUniform4uiv, (GLuint program, GLint location, GLsizei count, const GLuint* value), 1) \
    X(GLsync, glFenceSync, (GLenum condition, GLbitfield flags), 1) \
    X(GLenum, glClientWaitSync, (GLsync sync, GLbitfield flags, GLuint64 timeout), 1) \
    X(void, glDeleteSync, (GLsync sync), 1) \
    X(void, glGetShaderPrecisionFormat, (GLenum shadertype, GLenum precisiontype, GLint* range, GLint* precision), 1) \
    X(void, glFramebufferTexture2DMultisample, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level, GLsizei samples), 0) \
    X(void, glResolveMultisampleFramebuffer, (), 0) \
    X(void, glBlendBarrier, (), 1) \
    X(void, glObjectLabel, (GLenum identifier, GLuint name, GLsizei length, const GLchar* label), 1) \
    X(void, glGetObjectLabel, (GLenum identifier, GLuint name, GLsizei bufSize, GLsizei* length, GLchar* label), 1) \
    X(void, glPushDebugGroup, (GLenum source, GLuint id, GLsizei length, const GLchar* message), 1) \
    X(void, glPopDebugGroup, (), 1) \
    X(void, glLabelObjectEXT, (GLenum type, GLuint object, GLsizei length, const GLchar* label), 1) \
    X(void, glGetObjectLabelEXT, (GLenum type, GLuint object, GLsizei bufSize, GLsizei* length, GLchar* label), 1) \
    X(void, glPushGroupMarkerEXT, (GLsizei length, const GLchar* marker), 1) \
    X(void, glPopGroupMarkerEXT, (), 1) \
    X(void, glDebugMessageControl, (GLenum source, GLenum type, GLenum severity, GLsizei count, const GLuint* ids, GLboolean enabled), 1) \
    X(void, glDebugMessageCallback, (GLDEBUGPROC callback, const void* userParam), 1) \
    X(void, glDebugMessageInsert, (GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length, const GLchar* buf), 1) \
    X(void, glCopyImageSubData, (GLuint srcName, GLenum srcTarget, GLint srcLevel, GLint srcX, GLint srcY, GLint srcZ, GLuint dstName, GLenum dstTarget, GLint dstLevel, GLint dstX, GLint dstY, GLint dstZ, GLsizei srcWidth, GLsizei srcHeight, GLsizei srcDepth), 1) \
    X(void, glGetTextureParameteriv, (GLuint texture, GLenum pname, GLint* params), 1) \
    X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), 1) \
    X(void, glDrawArraysInstanced, (GLenum mode, GLint first, GLsizei count, GLsizei instancecount), 1) \
    X(void, glDrawArraysIndirect, (GLenum mode, const void* indirect), 1) \
    X(void, glDrawElementsIndirect, (GLenum mode, GLenum type, const void* indirect), 1) \
    X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices), 1) \
    X(void, glDrawElementsBaseVertex, (GLenum mode, GLsizei count, GLenum type, const void* indices, GLint basevertex), 1) \
    X(void, glDrawElementsInstanced, (GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instancecount), 1) \
    X(void, glDrawElementsInstancedBaseVertex, (GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instancecount, GLint basevertex), 1) \
    X(void, glClear, (GLbitfield mask), 1) \
    X(void, glClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), 1) \
    X(void, glClearDepthf, (GLfloat d), 1) \
    X(void, glClearStencil, (GLint s), 1) \
    X(void, glDispatchCompute, (GLuint num_groups_x, GLuint num_groups_y, GLuint num_groups_z), 1) \
    X(void, glDispatchComputeIndirect, (GLintptr indirect), 1) \
    X(GLuint, glCreateShader, (GLenum type), 1) \
    X(void, glShaderSource, (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length), 1) \
    X(void, glCompileShader, (GLuint shader), 1) \
    X(void, glDeleteShader, (GLuint shader), 1) \
    X(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint* params), 1) \
    X(void, glGetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog), 1) \
    X(void, glGetShaderSource, (GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* source), 1) \
    X(GLuint, glCreateProgram, (), 1) \
    X(void, glDeleteProgram, (GLuint program), 1) \
    X(void, glUseProgram, (GLuint program), 1) \
    X(void, glLinkProgram, (GLuint program), 1) \
    X(void, glAttachShader, (GLuint program, GLuint shader), 1) \
    X(void, glGetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog), 1) \
    X(void, glValidateProgram, (GLuint program), 1) \
    X(void, glGenFramebuffers, (GLsizei n, GLuint* framebuffers), 1) \
    X(void, glDeleteFramebuffers, (GLsizei n, const GLuint* framebuffers), 1) \
    X(void, glBindFramebuffer, (GLenum target, GLuint framebuffer), 1) \
    X(void, glBlitFramebuffer, (GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter), 1) \
    X(GLenum, glCheckFramebufferStatus, (GLenum target), 1) \
    X(void, glGetFramebufferAttachmentParameteriv, (GLenum target, GLenum attachment, GLenum pname, GLint* params), 1) \
    X(GLboolean, glIsFramebuffer, (GLuint framebuffer), 1) \
    X(void, glDrawBuffer, (GLenum buf), 1) \
    X(void, glDrawBuffers, (GLsizei n, const GLenum* bufs), 1) \
    X(void, glClearDepth, (GLdouble depth), 1) \
    X(void, glTexImage3D, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLsizei depth, GLint border, GLenum format, GLenum type, const void* pixels), 1) \
    X(void, glTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels), 1) \
    X(void, glTexSubImage3D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type, const void* pixels), 1) \
    X(void, glTexStorage2D, (GLenum target, GLsizei levels, GLenum internalformat, GLsizei width, GLsizei height), 1) \
    X(void, glTexStorage3D, (GLenum target, GLsizei levels, GLenum internalformat, GLsizei width, GLsizei height, GLsizei depth), 1) \
    X(void, glTexBuffer, (GLenum target, GLenum internalformat, GLuint buffer), 1) \
    X(void, glCompressedTexImage3D, (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLsizei depth, GLint border, GLsizei imageSize, const void* data), 1) \
    X(void, glCompressedTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLsizei imageSize, const void* data), 1) \
    X(void, glCompressedTexSubImage3D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLsizei imageSize, const void* data), 1) \
    X(void, glTexParameteriv, (GLenum target, GLenum pname, const GLint* params), 1) \
    X(void, glTexParameterf, (GLenum target, GLenum pname, GLfloat param), 1) \
    X(void, glGenerateMipmap, (GLenum target), 1) \
    X(void, glGenRenderbuffers, (GLsizei n, GLuint* renderbuffers), 1) \
    X(void, glDeleteRenderbuffers, (GLsizei n, const GLuint* renderbuffers), 1) \
    X(void, glBindRenderbuffer, (GLenum target, GLuint renderbuffer), 1) \
    X(void, glRenderbufferStorage, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height), 1) \
    X(void, glRenderbufferStorageMultisample, (GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height), 1) \
    X(void, glGenBuffers, (GLsizei n, GLuint* buffers), 1) \
    X(void, glDeleteBuffers, (GLsizei n, const GLuint* buffers), 1) \
    X(void, glBindBuffer, (GLenum target, GLuint buffer), 1) \
    X(void, glBindBufferBase, (GLenum target, GLuint index, GLuint buffer), 1) \
    X(void, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage), 1) \
    X(void, glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data), 1) \
    X(void*, glMapBufferOES, (GLenum target, GLenum access), 1) \
    X(void*, glMapBufferRange, (GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access), 1) \
    X(GLboolean, glUnmapBuffer, (GLenum target), 1) \
    X(void, glFlushMappedBufferRange, (GLenum target, GLintptr offset, GLsizeiptr length), 1) \
    X(void, glGetIntegeri_v, (GLenum target, GLuint index, GLint* data), 1) \
    X(void, glCopyBufferSubData, (GLenum readTarget, GLenum writeTarget, GLintptr readOffset, GLintptr writeOffset, GLsizeiptr size), 1) \
    X(void, glBindVertexArray, (GLuint array), 1) \
    X(GLboolean, glIsVertexArray, (GLuint array), 1) \
    X(void, glVertexAttribPointer, (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer), 1) \
    X(void, glVertexAttribIPointer, (GLuint index, GLint size, GLenum type, GLsizei stride, const void* pointer), 1) \
    X(void, glVertexAttribLPointer, (GLuint index, GLint size, GLenum type, GLsizei stride, const void* pointer), 0) \
    X(void, glDisableVertexAttribArray, (GLuint index), 1) \
    X(void, glEnableVertexAttribArray, (GLuint index), 1) \
    X(void, glDeleteVertexArrays, (GLsizei n, const GLuint* arrays), 1) \
    X(void, glGenVertexArrays, (GLsizei n, GLuint* arrays), 1) \
    X(void, glBindTransformFeedback, (GLenum target, GLuint id), 1) \
    X(void, glDeleteTransformFeedbacks, (GLsizei n, const GLuint* ids), 1) \
    X(void, glGenTransformFeedbacks, (GLsizei n, GLuint* ids), 1) \
    X(void, glBeginTransformFeedback, (GLenum primitiveMode), 1) \
    X(void, glEndTransformFeedback, (), 1) \
    X(void, glCullFace, (GLenum mode), 1) \
    X(void, glPatchParameteri, (GLenum pname, GLint value), 1) \
    X(void, glStencilMask, (GLuint mask), 1) \
    X(void, glStencilFuncSeparate, (GLenum face, GLenum func, GLint ref, GLuint mask), 1) \
    X(void, glStencilOpSeparate, (GLenum face, GLenum sfail, GLenum dpfail, GLenum dppass), 1) \
    X(GLboolean, glIsEnabled, (GLenum cap), 1) \
    X(void, glEnable, (GLenum cap), 1) \
    X(void, glDisable, (GLenum cap), 1) \
    X(void, glPixelStorei, (GLenum pname, GLint param), 1) \
    X(void, glPolygonMode, (GLenum face, GLenum mode), 1) \
    X(void, glBeginQuery, (GLenum target, GLuint id), 1) \
    X(void, glEndQuery, (GLenum target), 1) \
    X(void, glGenQueries, (GLsizei n, GLuint* ids), 1) \
    X(void, glDeleteQueries, (GLsizei n, const GLuint* ids), 1) \
    X(void, glGetQueryObjectui64v, (GLuint id, GLenum pname, GLuint64* params), 1) \
    X(void, glGenTextures, (GLsizei n, GLuint* textures), 1) \
    X(void, glActiveTexture, (GLenum texture), 1) \
    X(void, glBindTexture, (GLenum target, GLuint texture), 1) \
    X(void, glDeleteTextures, (GLsizei n, const GLuint* textures), 1) \
    X(void, glTexPageCommitment, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width, GLsizei height, GLsizei depth, GLboolean commit), 0) \
    X(void, glGenSamplers, (GLsizei count, GLuint* samplers), 1) \
    X(void, glDeleteSamplers, (GLsizei count, const GLuint* samplers), 1) \
    X(void, glBindSampler, (GLuint unit, GLuint sampler), 1) \
    X(void, glSamplerParameteri, (GLuint sampler, GLenum pname, GLint param), 1) \
    X(const GLubyte*, glGetStringi, (GLenum name, GLuint index), 1) \
    X(const GLubyte*, glGetString, (GLenum name), 1) \
    X(void, glGetInternalformativ, (GLenum target, GLenum internalformat, GLenum pname, GLsizei count, GLint* params), 1)

// One pointer per entry, null when the name did not resolve.
struct GLEntryPointsGLES
{
// Builds a pointer member from a row and ignores the core flag: X(void, glClear, (GLbitfield
// mask), 1) becomes void(*glClear) (GLbitfield mask); and a call then reads table.glClear(mask).
// The parentheses around *name matter, as without them the row would declare a member function
// returning a pointer. Some GL parameters are themselves called name, as in glGetString, but that
// does no harm, because text that arrives inside an argument is not substituted again. The
// semicolon belongs to the macro, so the expansion below has none.
#define MORVA_GLES_ENTRY_FIELD(result, name, params, core) result(*name) params;
    // Fields come out in row order, one pointer each, so with 8-byte pointers and the usual layout
    // glBlendEquationi, the third row, sits at byte 16. There are no default initialisers: a table
    // declared without {} holds indeterminate pointers, and a null test means something only after
    // the table was zeroed or filled. Desktop calls such as glPolygonMode stand beside ES ones, so
    // test an optional entry before calling it. On EGL a non-null address alone does not prove
    // support, because eglGetProcAddress may return one for a function the context lacks; check
    // the version or extension too.
    MORVA_GLES_ENTRY_POINTS(MORVA_GLES_ENTRY_FIELD)
#undef MORVA_GLES_ENTRY_FIELD
};

// Numbers the rows from 0, which lets code handle entries by index where the struct offers them
// only by field name. The enum is unscoped, so its values convert to integers and can be used
// directly as array subscripts. kGLEntryCount follows the last row and therefore equals the number
// of rows; it is a bound and not an entry, so a loop runs while the index is below it. The name
// array must list its strings in this same order: one with too few initialisers would still
// compile and leave null pointers at its end.
enum GLEntryIndexGLES
{
// Only the name is used here; pasting it behind the prefix turns the glClear row into
// kGLEntry_glClear. The prefix is needed because unscoped enumerators land in the surrounding
// namespace, where a plain glClear would clash with the GL prototype in a build that enables
// prototypes. Pasting takes the name exactly as the row spells it, while the field macro above
// lets it expand first. If a GL function name were itself defined as a macro before this header,
// the field would be renamed and the enumerator would not. The comma after each name lets
// kGLEntryCount follow directly.
#define MORVA_GLES_ENTRY_INDEX(result, name, params, core) kGLEntry_##name,
    // Values come from position alone: glBindAttribLocation is 0, glBlendEquation 1 and
    // glBlendEquationi 2. A row inserted between the last two would move glBlendEquationi to 3 and
    // shift everything below it, so refer to entries by enumerator, do not store the numbers
    // outside the program, and rebuild all code that includes this header after changing the list.
    // Removing or swapping rows has the same effect. Listing a function twice fails to compile,
    // since both the field and the enumerator would be declared again. The helper macro is
    // undefined afterwards, as its sibling is, so neither reaches the including file.
    MORVA_GLES_ENTRY_POINTS(MORVA_GLES_ENTRY_INDEX)
#undef MORVA_GLES_ENTRY_INDEX
    kGLEntryCount
};

// The entry names by index.
extern const char* const kGLEntryNamesGLES[kGLEntryCount];
