#pragma once
// [SECTION] Transform-feedback skinning of the OpenGL ES device: a generated vertex program
// multiplies each vertex by its bones' matrices and writes the result into the destination
// buffer through transform feedback, rasterisation off. A pose buffer holds its bones in
// one of three ways: a uniform array, a uniform block, or a float texture (three textures
// in turn). Programs are made once per key (channels, bones per vertex, method, bone
// count) and kept process-wide; jobs queue until a flush runs them, grouped by program.
// Off unless the capability hasTransformFeedbackSkinning is set. GL thread only.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/GfxDevice/GfxBuffer.h"

class GLWrapperGLES;
class TFMethod;

enum
{
    kTFMethodUniforms = 0,
    kTFMethodUniformBuffer = 1,
    kTFMethodTexture = 2,
    // Channel flags of a skinning job.
    kTFChannelPositions = 0x01,
    kTFChannelNormals = 0x02,
    kTFChannelTangents = 0x80,
};

class TransformFeedbackSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    ~TransformFeedbackSkinPoseBuffer() override;

    // Bones are kept in a multiple of 8; only min(that, boneCount) of them are written.
    void Update(GLWrapperGLES& gl, const Matrix4x4f* bones, uint32_t boneCount);
    // -1 before the first update.
    int GetMethodType() const;
    TFMethod* GetMethod() const { return m_Method; }

private:
    TFMethod* m_Method = nullptr;
};

// The generated vertex text of a program (es: an ES context level).
core::string TransformFeedbackVertexSourceGLES(int methodType, int bonesPerVertex, uint32_t channelFlags,
                                               uint32_t boneCount, bool es);

// Bytes per vertex the program captures for the channel flags (positions, normals, tangents
// as floats). A job runs only when its source is packed as the program reads it (position,
// then the normal and tangent it skins) and its destination holds every captured vertex;
// otherwise it is reported and dropped.
uint32_t TransformFeedbackOutputStride(uint32_t channelFlags);
bool TransformFeedbackLayoutMatches(const GPUSkinningInfo& info);

// Deletes the shared fragment shader and every cached program (the device's destructor and
// resource reload).
void ReleaseTransformFeedbackPrograms(GLWrapperGLES& gl);
int TransformFeedbackProgramCount();
