/*
 * Bone matrices go into a holder, a vertex program generated for that holder transforms the
 * vertices, and the results are captured into a buffer. Update picks and fills the holder,
 * SkinOnGPU finds or builds the matching program and queues a job, and RunSkinningJobs draws the
 * queue. Update has to come first, since a job whose pose has no holder is dropped. Jobs point
 * into the program cache, so the two are cleared together. Attribute locations and channel order
 * must agree between the source generator, the list of captured outputs and the draw loop.
 */
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"

#include <stdio.h>
#include <string.h>

#include <map>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"

// [SECTION] Bone holders
class TFMethod
{
public:
    // The type is one of the kTFMethod values; it selects the generated shader text and is part of
    // the program key.
    explicit TFMethod(int type) : m_Type(type) {}
    virtual ~TFMethod() = default;
    // An update calls Resize, fills the returned floats and calls Upload; each job then calls
    // Bind, draws and calls AfterDraw. The returned memory may be a mapped buffer with undefined
    // contents, and null ends the update.
    virtual float* Resize(uint32_t floatCount) = 0;
    virtual void Upload() = 0;
    virtual void Bind(int32_t location) = 0;
    virtual void AfterDraw() = 0;
    // Asked only of an existing holder when the rounded bone count changes. A pose that outgrew
    // uniforms therefore keeps its larger holder after shrinking, as long as that one still fits.
    virtual bool CanHold(uint32_t boneCount) const = 0;
    int GetType() const { return m_Type; }

protected:
    GLWrapperGLES& GL() const { return *GetActiveGLWrapper(); }

private:
    int m_Type;
};

namespace
{
    uint32_t UniformBoneLimit()
    {
        // Four components make one vec4, ten vec4s are set aside, and a bone takes three. With
        // 1024 components that is (256 - 10) / 3 = 82; callers compare with a strict less-than, so
        // 80 bones fit and 88 do not.
        return (uint32_t)(GetGraphicsCaps().gl.maxVertexUniformComponents / 4 - 10) / 3;
    }

    bool UniformBufferHolds(uint32_t bones)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        // A bone is three vec4s, 48 bytes: a block of 16384 bytes holds 341 bones, which means 336
        // once counts are multiples of 8.
        return caps.gl.hasUniformBuffers && (uint32_t)(caps.gl.maxUniformBlockSize / 48) >= bones;
    }

    class UniformTFMethod : public TFMethod
    {
    public:
        UniformTFMethod() : TFMethod(kTFMethodUniforms), m_Floats(kMemGfxDevice) {}
        float* Resize(uint32_t floatCount) override
        {
            // The size is kept exact, not merely large enough, because Bind derives its vec4 count
            // from it.
            if (m_Floats.size() != floatCount)
                m_Floats.resize_without_fill(floatCount, true);
            return m_Floats.data();
        }
        void Upload() override {}
        void Bind(int32_t location) override
        {
            // Uniform values belong to the program in use, so the job's program must be applied
            // before this call, and each job sends the bones again. That is why Upload has nothing
            // to do here.
            GL().gl.glUniform4fv(location, (GLsizei)(m_Floats.size() / 4), m_Floats.data());
        }
        void AfterDraw() override {}
        bool CanHold(uint32_t boneCount) const override { return boneCount < UniformBoneLimit(); }

    private:
        dynamic_array<float> m_Floats;
    };

    class UniformBufferTFMethod : public TFMethod
    {
    public:
        UniformBufferTFMethod() : TFMethod(kTFMethodUniformBuffer) {}
        ~UniformBufferTFMethod() override
        {
            if (m_Buffer != nullptr)
                DataBufferPoolGLES::Get().Release(m_Buffer);
        }
        float* Resize(uint32_t floatCount) override
        {
            const uint64_t bytes = (uint64_t)floatCount * 4;
            // A buffer that is still in use or too small goes back to the pool and another takes
            // its place, so new bones are not written over those of an earlier draw.
            if (m_Buffer != nullptr && (m_Buffer->IsInUse() || m_Buffer->GetSize() < bytes))
            {
                DataBufferPoolGLES::Get().Release(m_Buffer);
                m_Buffer = nullptr;
            }
            if (m_Buffer == nullptr)
                m_Buffer = DataBufferPoolGLES::Get().Acquire(bytes, kDataBufferUsageConstant, false);
            m_Buffer->EnsureSize(bytes);
            // Invalidating discards the old contents, so matrices that Update does not write are
            // undefined rather than left over from the last pose.
            return static_cast<float*>(m_Buffer->Map(0, bytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
        }
        void Upload() override
        {
            if (m_Buffer != nullptr)
                m_Buffer->Unmap();
        }
        void Bind(int32_t) override
        {
            // Binding point 0 is the one FindOrBuildProgram assigns to MtxBlock; the location is
            // not needed.
            if (m_Buffer != nullptr)
                GL().BindUniformBuffer(0, m_Buffer->GetName());
        }
        void AfterDraw() override
        {
            // Marking the buffer after the draw is what the in-use test in the next Resize depends
            // on.
            if (m_Buffer != nullptr)
                m_Buffer->MarkUsed();
        }
        bool CanHold(uint32_t boneCount) const override { return UniformBufferHolds(boneCount); }

    private:
        DataBufferGLES* m_Buffer = nullptr;
    };

    class TextureTFMethod : public TFMethod
    {
    public:
        TextureTFMethod() : TFMethod(kTFMethodTexture), m_Floats(kMemGfxDevice)
        {
            for (uint32_t& texture : m_Textures)
                texture = GL().GenTexture();
        }
        ~TextureTFMethod() override
        {
            for (uint32_t& texture : m_Textures)
                GL().DeleteTexture(texture);
        }
        float* Resize(uint32_t floatCount) override
        {
            // Twelve floats make one bone. The array only grows, so Upload takes its row count
            // from here and not from the array's size.
            m_BoneCount = floatCount / 12;
            if (m_Floats.size() < floatCount)
                m_Floats.resize_without_fill(floatCount, true);
            return m_Floats.data();
        }
        void Upload() override
        {
            GLWrapperGLES& gl = GL();
            uint32_t& texture = m_Textures[m_Current];
            if (m_Rows[m_Current] < m_BoneCount)
            {
                gl.DeleteTexture(texture);
                texture = gl.GenTexture();
                gl.BindTextureOnUnit(0, texture, GL_TEXTURE_2D);
                // Each bone is one row of three RGBA texels, one texel per matrix row.
                gl.gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 3, (GLsizei)m_BoneCount, 0, GL_RGBA, GL_FLOAT, nullptr);
                // One level of float texels: sampled as such, never filtered.
                gl.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                gl.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                m_Rows[m_Current] = m_BoneCount;
            }
            else
                gl.BindTextureOnUnit(0, texture, GL_TEXTURE_2D);
            gl.gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3, (GLsizei)m_BoneCount, GL_RGBA, GL_FLOAT, m_Floats.data());
        }
        // The sampler uniform was set to unit 0 when the program was built, so the texture has to
        // be bound there.
        void Bind(int32_t) override { GL().BindTextureOnUnit(0, m_Textures[m_Current], GL_TEXTURE_2D); }
        void AfterDraw() override
        {
            GL().BindTextureOnUnit(0, 0, GL_TEXTURE_2D);
            m_Current = (m_Current + 1) % 3;
        }
        bool CanHold(uint32_t boneCount) const override
        {
            // One row per bone makes the texture's height the limit.
            return (uint32_t)GetGraphicsCaps().maxTextureSize >= boneCount;
        }

    private:
        dynamic_array<float> m_Floats;
        uint32_t m_BoneCount = 0;
        uint32_t m_Textures[3] = {};
        int m_Current = 0;
        // Rows of storage behind each texture; 0 makes the first upload allocate.
        uint64_t m_Rows[3] = {};
    };
}

// [SECTION] Pose buffers
TransformFeedbackSkinPoseBuffer::~TransformFeedbackSkinPoseBuffer()
{
    // Deleting a texture holder calls the active GL wrapper, so one must still exist at this
    // point.
    delete m_Method;
}

int TransformFeedbackSkinPoseBuffer::GetMethodType() const
{
    return m_Method != nullptr ? m_Method->GetType() : -1;
}

void TransformFeedbackSkinPoseBuffer::Update(GLWrapperGLES&, const Matrix4x4f* bones, uint32_t boneCount)
{
    // Rounding up to 8 lets nearby counts share a program, since the count is part of the program
    // key: 17 to 24 bones all become 24.
    const uint32_t n = (boneCount + 7) & ~7u;
    if (n != m_BoneCount && m_Method != nullptr && !m_Method->CanHold(n))
    {
        delete m_Method;
        m_Method = nullptr;
    }
    // SkinOnGPU builds its program key from this rounded count, so it has to match the size the
    // holder is given below.
    m_BoneCount = n;
    if (m_Method == nullptr)
    {
        // Plain uniforms are preferred, then a uniform block, and a texture takes what neither can
        // hold.
        if (n < UniformBoneLimit())
            m_Method = new UniformTFMethod();
        else if (UniformBufferHolds(n))
            m_Method = new UniformBufferTFMethod();
        else
            m_Method = new TextureTFMethod();
    }
    float* out = m_Method->Resize(n * 12);
    if (out == nullptr)
        return;
    // The rounded count is normally the larger one. Only when adding 7 wraps, as with 0xFFFFFFFF,
    // does n become 0, and then nothing is written past the holder's end. Padding matrices stay
    // unwritten, so vertex bone indices must stay below boneCount.
    const uint32_t written = boneCount < n ? boneCount : n;
    for (uint32_t b = 0; b < written && bones != nullptr; ++b)
    {
        // The source is column-major and the holder wants rows, so this transposes while copying:
        // the x translation in m[12] lands in row[3]. The fourth matrix row is left out because
        // the shader supplies it as 0, 0, 0, 1.
        const float* m = bones[b].GetPtr();
        float* row = out + (size_t)b * 12;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                row[r * 4 + c] = m[r + c * 4];
    }
    // For a uniform block this unmaps the buffer, which GL requires before a draw may read it.
    m_Method->Upload();
}

// [SECTION] Programs
namespace
{
    struct ProgramEntry
    {
        uint32_t program;
        // Kept beside the program so that the release can delete it too.
        uint32_t vertexShader;
        // Location of the bones uniform, or the block index when the bones are in a uniform block.
        int32_t location;
    };

    // The info is a copy, but the buffers and pose it points to are not owned and must live until
    // the queue is run. The entry pointer stays valid while other programs are added, because map
    // nodes do not move.
    struct SkinningJob
    {
        uint32_t program;
        GPUSkinningInfo info;
        ProgramEntry* entry;
    };

    struct TransformFeedbackState
    {
        std::map<uint64_t, ProgramEntry> programs;
        // Keyed by program name, so jobs that share a program run next to each other, in the order
        // they were queued.
        std::multimap<uint32_t, SkinningJob> jobs;
        uint32_t fragmentShader = 0;
    };

    TransformFeedbackState* s_State = nullptr;

    // Creates the state on first use. Functions that only run, count or release test s_State
    // directly, so they never create it.
    TransformFeedbackState& State()
    {
        if (s_State == nullptr)
            s_State = new TransformFeedbackState();
        return *s_State;
    }

    // At clean-up the context is gone: only the records go.
    void CleanupState(void*)
    {
        delete s_State;
        s_State = nullptr;
    }
    InitializeAndCleanupRegistrar s_TransformFeedbackSkinningGLESRegistrar(nullptr, &CleanupState);

    bool IsESLevel()
    {
        const int level = GetGraphicsCaps().gl.contextLevel;
        // Levels 1 to 4 get the "300 es" shader text; any other level gets the "150" text.
        return level >= 1 && level <= 4;
    }

    core::string Number(uint64_t value)
    {
        // The largest 64-bit value has 20 digits, so 24 characters leave room for the terminator.
        char text[24];
        snprintf(text, sizeof(text), "%llu", (unsigned long long)value);
        return core::string(text);
    }
}

// Attribute locations are handed out in the order RunSkinningJobs binds them. With normals,
// tangents and four bones they are position 0, normal 1, indices 2, weights 3 and tangent 4;
// without normals the last three move down to 1, 2 and 3. A single bone has no weights, so its
// tangent directly follows the index.
core::string TransformFeedbackVertexSourceGLES(int methodType, int bonesPerVertex, uint32_t channelFlags,
                                               uint32_t boneCount, bool es)
{
    const bool normals = (channelFlags & kTFChannelNormals) != 0;
    const bool tangents = (channelFlags & kTFChannelTangents) != 0;
    const char* p = es ? " highp " : " ";
    const int c = normals ? 2 : 1;
    core::string s;
    s += "#version ";
    s += es ? "300 es\n" : "150\n";
    s += "\n";
    if (!es)
        s += "#extension GL_ARB_explicit_attrib_location : enable\n";
    // The count sizes the bone array, and the two floats turn a bone number into the centre of a
    // texture row: with 32 rows, bone 5 is sampled at 5/32 + 0.5/32 = 0.171875.
    s += "const int max_bone_count = " + Number(boneCount) + ";\nconst" + p +
         "float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst" + p +
         "float half_texel = 0.5 * max_bone_count_inv; \nlayout(location=" + "0" + ") in vec3 in_vertex;\n";
    if (normals)
        s += core::string("layout(location=") + "1" + ") in vec3 in_normal;\n";
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        const char* vec = bonesPerVertex == 2 ? "vec2" : "vec4";
        s += "layout(location=" + Number((uint64_t)c) + ") in " + vec + " in_boneIndices;\n";
        s += "layout(location=" + Number((uint64_t)c + 1) + (bonesPerVertex == 2 ? ") in vec2 in_boneWeights;\n"
                                                                                 : ") in vec4 in_boneWeights;\n");
    }
    else
        s += "layout(location=" + Number((uint64_t)c) + ") in " + (es ? "highp float" : "float") +
             " in_boneIndices;\n";
    if (tangents)
        s += "layout(location=" + Number((uint64_t)c + (bonesPerVertex == 2 || bonesPerVertex == 4 ? 2 : 1)) +
             ") in vec4 in_tangent;\n";
    s += "out vec3 out_pos;\n";
    if (normals)
        s += "out vec3 out_normal;\n";
    if (tangents)
        s += "out vec4 out_tangent;\n";
    s += "\n";
    // The names MtxBlock and bones are looked up after linking, so they must match the strings in
    // FindOrBuildProgram.
    if (methodType == kTFMethodUniformBuffer)
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
    else if (methodType == kTFMethodTexture)
        s += "uniform sampler2D bones;\n";
    else
        s += "uniform vec4 bones[max_bone_count*3];\n";
    // Each variant fetches three stored rows and passes them as the columns of a mat4. The texture
    // coordinates 0.166, 0.5 and 0.833 are the centres of three texels across. All variants leave
    // the constructor open, and the text added after them closes it with the fourth row.
    s += "#define GET_MATRIX(idx) ";
    if (methodType == kTFMethodUniformBuffer)
        s += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
    else if (methodType == kTFMethodTexture)
        s += "mat4("
             "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    else
        s += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    s += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        // The first weight is applied without a test, while the others are skipped at zero to save
        // their fetches. Nothing normalises the weights, so they must already sum to one.
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        s += "\tif(in_boneWeights[1] > 0.0)\n";
        s += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (bonesPerVertex == 4)
        {
            s += "\tif(in_boneWeights[2] > 0.0)\n";
            s += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n ";
            s += "\tif(in_boneWeights[3] > 0.0)\n";
            s += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
        }
    }
    else
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    // The vector stands on the left because the matrix holds rows as columns: x becomes the dot
    // product of the position with the first stored row, translation included. Swapping the
    // operands would apply the transpose.
    s += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // A w of 0 keeps the translation out of directions. The result is not renormalised, so scale
    // in the bones changes its length.
    if (normals)
        s += "\tout_normal = ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix).xyz;\n";
    // The tangent's own w passes through unchanged.
    if (tangents)
        s += "\tout_tangent = vec4( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix).xyz, in_tangent.w);\n";
    s += "}\n";
    return s;
}

namespace
{
    // Returns a cached entry, or null after reporting a compile or link failure. Failures are not
    // cached, so the next job with the same key tries again.
    ProgramEntry* FindOrBuildProgram(GLWrapperGLES& gl, int methodType, int bonesPerVertex, uint32_t channelFlags,
                                     uint32_t boneCount)
    {
        TransformFeedbackState& state = State();
        // Flags fill the low 16 bits, bones per vertex start at bit 16, the method at bit 19 and
        // the bone count at bit 25. Flags 0x83, four bones, a uniform block and 24 bones give
        // 0x300C0083. The parts are added, so a value outgrowing its field would run into the next
        // one.
        const uint64_t key = (uint64_t)channelFlags + ((uint64_t)bonesPerVertex << 16) + ((uint64_t)methodType << 19) +
                             ((uint64_t)boneCount << 25);
        const auto found = state.programs.find(key);
        if (found != state.programs.end())
            return &found->second;
        const bool es = IsESLevel();
        if (state.fragmentShader == 0)
        {
            core::string fragment = core::string("#version ") + (es ? "300 es" : "150") + "\n\n";
            // ES fragment shaders have no default float precision, so the output declaration needs
            // this line.
            if (es)
                fragment += "precision lowp float;\n";
            fragment += "out vec4 outcol;\n";
            fragment += "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
            uint32_t shader = gl.CompileShader(4, fragment.c_str());
            if (!gl.CheckShader(shader))
            {
                PrintfConsole("ERROR: Unable to compile Transform Feedback fragment shader!\n");
                gl.DeleteShader(shader);
                return nullptr;
            }
            state.fragmentShader = shader;
        }
        const core::string source = TransformFeedbackVertexSourceGLES(methodType, bonesPerVertex, channelFlags,
                                                                      boneCount, es);
        uint32_t vertex = gl.CompileShader(0, source.c_str());
        if (!gl.CheckShader(vertex))
        {
            PrintfConsole("ERROR: Unable to compile Transform Feedback vertex shader!\n");
            gl.DeleteShader(vertex);
            return nullptr;
        }
        uint32_t program = gl.CreateProgramWithShaders(vertex, 0, 0, 0, state.fragmentShader);
        // This order fixes the interleaved layout in the destination: position, normal, tangent,
        // leaving out channels not asked for.
        const char* names[3];
        GLsizei count = 0;
        if ((channelFlags & kTFChannelPositions) != 0)
            names[count++] = "out_pos";
        if ((channelFlags & kTFChannelNormals) != 0)
            names[count++] = "out_normal";
        if ((channelFlags & kTFChannelTangents) != 0)
            names[count++] = "out_tangent";
        // The captured outputs take effect at link time, so they must be named before LinkProgram.
        gl.gl.glTransformFeedbackVaryings(program, count, names, GL_INTERLEAVED_ATTRIBS);
        gl.LinkProgram(program);
        if (!gl.CheckProgram(program))
        {
            PrintfConsole("ERROR: Unable to link Transform Feedback shader!\n");
            // Only this program's own objects are deleted; the fragment shader stays for later
            // programs.
            gl.DeleteProgram(program);
            gl.DeleteShader(vertex);
            return nullptr;
        }
        ProgramEntry entry = {program, vertex, -1};
        if (methodType == kTFMethodUniformBuffer)
        {
            entry.location = (int32_t)gl.gl.glGetUniformBlockIndex(program, "MtxBlock");
            gl.gl.glUniformBlockBinding(program, (GLuint)entry.location, 0);
        }
        else
        {
            entry.location = gl.gl.glGetUniformLocation(program, "bones");
            if (methodType == kTFMethodTexture)
            {
                // glUniform1i writes to the program in use, so the new program is made current
                // first, through the device state where there is one.
                if (DeviceStateGLES* device = GetActiveDeviceStateGLES())
                    device->ApplyProgram(gl, program, false, 0, 0);
                else
                    gl.UseProgram(program, false);
                gl.gl.glUniform1i(entry.location, 0);
            }
        }
        return &state.programs.emplace(key, entry).first->second;
    }
}

void ReleaseTransformFeedbackPrograms(GLWrapperGLES& gl)
{
    if (s_State == nullptr)
        return;
    if (s_State->fragmentShader != 0)
        gl.DeleteShader(s_State->fragmentShader);
    s_State->fragmentShader = 0;
    for (auto& entry : s_State->programs)
    {
        gl.DeleteProgram(entry.second.program);
        gl.DeleteShader(entry.second.vertexShader);
    }
    s_State->programs.clear();
    // Queued jobs point at the entries just erased, so they are dropped without being run.
    s_State->jobs.clear();
}

int TransformFeedbackProgramCount()
{
    return s_State != nullptr ? (int)s_State->programs.size() : 0;
}

// [SECTION] The device's skinning operations
GPUSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
    // SkinOnGPU treats the resulting null pose as not ready and queues nothing.
    if (!GetGraphicsCaps().gl.hasTransformFeedbackSkinning)
        return nullptr;
    return MORVA_NEW(TransformFeedbackSkinPoseBuffer, kMemGfxDevice)();
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    if (buffer != nullptr)
        MORVA_DELETE(static_cast<TransformFeedbackSkinPoseBuffer*>(buffer), kMemGfxDevice);
}

void GfxDeviceGLES::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const GPUSkinPoseData* bones)
{
    if (buffer == nullptr || bones == nullptr)
        return;
    // The matrices may still be being written by the job behind this fence, so they are read only
    // after it completes.
    WaitForJobFence(bones->fence);
    static_cast<TransformFeedbackSkinPoseBuffer*>(buffer)->Update(m_GL, bones->boneMatrices, bones->boneCount);
}

uint32_t TransformFeedbackOutputStride(uint32_t channelFlags)
{
    // Flags 0x83 give 12 + 12 + 16 = 40 bytes.
    return ((channelFlags & kTFChannelPositions) != 0 ? 12u : 0u) + ((channelFlags & kTFChannelNormals) != 0 ? 12u : 0u) +
           ((channelFlags & kTFChannelTangents) != 0 ? 16u : 0u);
}

bool TransformFeedbackLayoutMatches(const GPUSkinningInfo& info)
{
    // The program reads the source as packed floats, position always, then the normal and
    // the tangent it skins, and writes the captured channels interleaved.
    const uint32_t read = TransformFeedbackOutputStride(info.channelFlags | kTFChannelPositions);
    const uint32_t written = TransformFeedbackOutputStride(info.channelFlags);
    // With flags 0x83 and 1000 vertices the source stride must be 40 and the destination at least
    // 40000 bytes; the product is taken in 64 bits so it cannot wrap. With normals alone the
    // source is still read with its position, 24 bytes, while 12 are written. The destination must
    // not be null.
    return written != 0 && info.sourceStride == read &&
           info.destination->GetDesc().size >= (uint64_t)written * info.vertexCount;
}

void GfxDeviceGLES::SkinOnGPU(const GPUSkinningInfo& info)
{
    TransformFeedbackSkinPoseBuffer* pose = static_cast<TransformFeedbackSkinPoseBuffer*>(info.poseBuffer);
    const bool bones = info.bonesPerVertex == 1 || info.bonesPerVertex == 2 || info.bonesPerVertex == 4;
    // A job missing any of these is dropped without a message; only a layout mismatch is reported.
    const bool ready = pose != nullptr && pose->GetMethod() != nullptr && bones && info.sourceBuffer != nullptr &&
                       info.skinData != nullptr && info.destination != nullptr;
    if (ready && !TransformFeedbackLayoutMatches(info))
        PrintfConsole("ERROR: Transform Feedback skinning skipped: source stride %u, captured channels 0x%x\n",
                      info.sourceStride, info.channelFlags);
    else if (ready)
    {
        // A program that cannot be made has been reported; its job is dropped.
        if (ProgramEntry* entry = FindOrBuildProgram(m_GL, pose->GetMethodType(), (int)info.bonesPerVertex,
                                                     info.channelFlags, pose->GetBoneCount()))
            State().jobs.emplace(entry->program, SkinningJob{entry->program, info, entry});
    }
    // The flush runs even when this job was dropped, because earlier jobs may be waiting for it.
    if (info.flushNow)
        RunSkinningJobs();
}

void GfxDeviceGLES::RunSkinningJobs()
{
    if (s_State == nullptr || s_State->jobs.empty())
        return;
    m_GL.Enable(kGLCapRasterizerDiscard);
    const int maxAttributes = GetGraphicsCaps().gl.maxVertexAttribs < kGLVertexAttributes
                                  ? GetGraphicsCaps().gl.maxVertexAttribs
                                  : kGLVertexAttributes;
    for (auto& queued : s_State->jobs)
    {
        const SkinningJob& job = queued.second;
        const GPUSkinningInfo& info = job.info;
        DataBufferGLES* destination = BufferStorage(info.destination, true);
        DataBufferGLES* source = BufferStorage(info.sourceBuffer, false);
        DataBufferGLES* skin = BufferStorage(info.skinData, false);
        // Missing storage skips this job alone; the rest of the queue still runs.
        if (destination == nullptr || source == nullptr || skin == nullptr)
            continue;
        m_GL.BindTransformFeedbackBuffer(0, destination->GetName());
        // The program has to be current before the holder's Bind, which may set uniforms on it.
        m_State.ApplyProgram(m_GL, job.program, false, 0, 0);
        TransformFeedbackSkinPoseBuffer* pose = static_cast<TransformFeedbackSkinPoseBuffer*>(info.poseBuffer);
        // The holder is taken from the pose now and not at queue time, so the job uses whatever
        // the latest Update left there.
        pose->GetMethod()->Bind(job.entry->location);

        // Locations in channel order: position, normal, bone indices, weights, tangent. Bone
        // indices feed float inputs: unsigned integers converted, not normalised.
        const bool normals = (info.channelFlags & kTFChannelNormals) != 0;
        const bool tangents = (info.channelFlags & kTFChannelTangents) != 0;
        const int32_t stride = (int32_t)info.sourceStride;
        const uint64_t base = info.sourceOffset;
        uint32_t location = 0;
        m_GL.SetVertexAttribute(location++, source->GetName(), 0, 3, kChannelFormatFloat, stride, base);
        if (normals)
            m_GL.SetVertexAttribute(location++, source->GetName(), 0, 3, kChannelFormatFloat, stride, base + 12);
        const int n = (int)info.bonesPerVertex;
        // One bone is a bare 4-byte index. Otherwise the float weights come first and the indices
        // follow at n * 4: offset 8 of 16 bytes for two bones, offset 16 of 32 for four.
        const int32_t skinStride = n == 1 ? 4 : n == 2 ? 16 : 32;
        m_GL.SetVertexAttribute(location++, skin->GetName(), 0, n, kChannelFormatUInt32, skinStride,
                                n == 1 ? 0 : (uint64_t)n * 4);
        if (n > 1)
            m_GL.SetVertexAttribute(location++, skin->GetName(), 0, n, kChannelFormatFloat, skinStride, 0);
        if (tangents)
            m_GL.SetVertexAttribute(location++, source->GetName(), 0, 4, kChannelFormatFloat, stride,
                                    base + (normals ? 24 : 12));
        // Attributes left enabled by earlier draws would otherwise still be fetched from their old
        // buffers.
        for (int at = (int)location; at < maxAttributes; ++at)
            m_GL.DisableVertexAttribute((uint32_t)at);
        m_GL.DrawCaptured(5, (int32_t)info.vertexCount);
        pose->GetMethod()->AfterDraw();
        destination->MarkWritten();
        source->MarkUsed();
        skin->MarkUsed();
    }
    s_State->jobs.clear();
    m_GL.Disable(kGLCapRasterizerDiscard);
    // A GPU without uniform buffer bindings has no point 0 to clear.
    if (GetGraphicsCaps().gl.maxUniformBufferBindings > 0)
        m_GL.BindUniformBuffer(0, 0);
    // Detaches the last destination, so later draws can read it as vertex data while it is no
    // longer a capture target.
    m_GL.BindTransformFeedbackBuffer(0, 0);
    // The device's program is no longer the one GL has current.
    m_State.m_Program = nullptr;
    m_State.m_ProgramParams = nullptr;
}
