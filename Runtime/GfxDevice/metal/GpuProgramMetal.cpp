/*
 * Turns shader source into Metal functions and hands parameter values to them.
 * InstallMetalGpuProgramMaker keeps the device and registers CreateGpuProgramMetal, which takes
 * the entry name and source out of a blob and compiles them through CreateFromSource, Compile and
 * CompileMetalLibrary. A program that fails to compile still exists, with m_NotSupported set.
 * ApplyMetalProgramParameters walks a value stream from front to back and passes constants,
 * textures and buffers to a sink; each part begins where the one before it ended, so every reader
 * must consume exactly its own bytes.
 */
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include <string.h>

#include <atomic>

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/ConstantBlockRing.h"

namespace
{
    // The maker function has no device parameter, so the device reaches it through this variable.
    // Constant initialization makes it usable before any dynamic initializer runs, and being
    // atomic it can be read on another thread than the one that installs it.
    constinit std::atomic<mtl::Device*> s_ProgramDevice{nullptr};

    const uint32_t kSectionEnd = 0xFFFF;

    // Reads four bytes and moves the caller's pointer past them. memcpy is used because the stream
    // need not be aligned; the caller must know that four bytes are left.
    uint32_t ReadWord(const uint8_t*& p)
    {
        uint32_t value;
        memcpy(&value, p, 4);
        p += 4;
        return value;
    }
}

// [SECTION] Program
GpuProgramMetal::GpuProgramMetal(mtl::Device* device)
    : m_Device(device), m_Library(nullptr), m_Function(nullptr), m_MetalStage(0)
{
    m_Variant = 2;
}

GpuProgramMetal::~GpuProgramMetal()
{
    objc::Release(m_Library);
    objc::Release(m_Function);
}

bool GpuProgramMetal::CreateFromSource(int programType, const char* entryName, const char* source, size_t length)
{
    // Every type other than the vertex one is compiled as a fragment program.
    m_MetalStage = programType == kGpuProgramMetalVertex ? kShaderStageVertex : kShaderStageFragment;
    m_Stage = m_MetalStage;
    const bool ok = Compile(entryName, source, length);
    if (!ok)
        m_NotSupported = true;
    return ok;
}

bool GpuProgramMetal::CreateWithStage(int stage, const char* source, size_t length, const char* entryName)
{
    m_MetalStage = stage;
    // m_MetalStage keeps the stage exactly as given, while m_Stage knows only vertex and fragment,
    // so any other stage is counted as fragment there.
    m_Stage = stage == kShaderStageVertex ? kShaderStageVertex : kShaderStageFragment;
    const bool ok = Compile(entryName, source, length);
    if (!ok)
        m_NotSupported = true;
    return ok;
}

bool GpuProgramMetal::Compile(const char* entryName, const char* source, size_t length)
{
    if (m_Device == nullptr)
    {
        ErrorString("Metal: no device to compile programs with");
        return false;
    }
    // Collects temporary objects such as the entry name string, so compiling does not depend on a
    // pool of the caller.
    objc::AutoreleasePool pool;
    mtl::Library* library = CompileMetalLibrary(m_Device, source, length, true);
    if (library == nullptr)
        return false;
    m_Name = entryName;
    mtl::Function* function = library->NewFunctionWithName(objc::StringWithUTF8String(entryName));
    objc::Release(m_Function);
    m_Function = function;
    library->Release();  // the function keeps what it needs
    // The library has been released by now, so neither outcome leaves it behind. A null function
    // means that the source compiled but has no function of this name.
    if (function == nullptr)
    {
        PrintfConsole("Metal: Failed to get shader entry point '%s'\n", entryName);
        return false;
    }
    return true;
}

void InstallMetalGpuProgramMaker(mtl::Device* device)
{
    // The device is stored before the maker is registered, so a maker reached through the new
    // registration finds it. A null device removes the maker.
    s_ProgramDevice.store(device);
    SetMetalGpuProgramMaker(device != nullptr ? &CreateGpuProgramMetal : nullptr);
}

// The blob starts with a 4-byte offset to the source, followed by the zero-terminated entry name
// and then the source up to the end. With an offset of 16 in a blob of 100 bytes, the name lies in
// bytes 4 to 15 and the source takes 84. The caller owns the program and gets one even on failure.
GpuProgram* CreateGpuProgramMetal(int programType, const void* blob, size_t blobSize)
{
    GpuProgramMetal* program = new GpuProgramMetal(s_ProgramDevice.load());
    const uint8_t* bytes = static_cast<const uint8_t*>(blob);
    if (bytes == nullptr || blobSize < 4)
        return program;
    uint32_t sourceOffset;
    memcpy(&sourceOffset, bytes, 4);
    if (sourceOffset >= blobSize)
        return program;
    // The name must end inside the header: blobs come from assets.
    const void* terminator = sourceOffset > 4 ? memchr(bytes + 4, '\0', sourceOffset - 4) : nullptr;
    if (terminator == nullptr)
    {
        ErrorString("Metal: program blob has no entry point name");
        program->m_NotSupported = true;
        return program;
    }
    // The result can be ignored because CreateFromSource notes a failure in the program itself.
    program->CreateFromSource(programType, reinterpret_cast<const char*>(bytes + 4),
                              reinterpret_cast<const char*>(bytes + sourceOffset), blobSize - sourceOffset);
    return program;
}

// [SECTION] Compilation
mtl::Library* CompileMetalLibrary(mtl::Device* device, const char* source, size_t length, bool fastMath)
{
    mtl::CompileOptions options;
    options.fastMathEnabled = fastMath;
    objc::AutoreleasePool pool;
    objc::String* text = objc::NewStringWithBytes(source, length, objc::kASCIIStringEncoding);
    objc::Error* error = nullptr;
    mtl::Library* library = device->NewLibraryWithSource(text, &options, &error);
    // Text that cannot be read as ASCII gives a null string, possibly without an error from the
    // compiler, so one is made up to have something to print.
    if (text == nullptr && error == nullptr)
        error = objc::MakeError("Metal: program source is not ASCII text", nullptr);
    // Metal can also set an error for mere warnings. It is therefore only printed, and the
    // returned library alone tells whether compiling worked.
    if (error != nullptr)
    {
        const char* description = error->GetLocalizedDescription();
        const char* reason = error->GetLocalizedFailureReason();
        PrintfConsole("%s\n%s\n\n", description != nullptr ? description : "<unknown>", reason != nullptr ? reason : "");
        // The source comes with a length and may lack a terminator, so it is copied before being
        // printed as a C string.
        const core::string whole(source != nullptr ? source : "", source != nullptr ? length : 0);
        PrintfConsoleLines(whole.c_str(), -1);
    }
    objc::Release(text);
    // The caller owns the library and must release it, as Compile does.
    return library;
}

// [SECTION] Parameter values
namespace
{
    // Bytes of a record's data and the 32-bit values it writes.
    void RecordSizes(const GpuProgramValueParam& param, int count, size_t& dataBytes, int& valueCount)
    {
        if (param.IsMatrix())
        {
            dataBytes = (size_t)count * 64;
            valueCount = count * 16;
        }
        else if (param.columns == 1)
        {
            dataBytes = (size_t)count * 4;
            valueCount = count;
        }
        else
        {
            // Vectors take 16 bytes each in the stream whatever their width: three two-column
            // elements fill 48 bytes but hold 6 values. Three-column vectors are written as four
            // values.
            dataBytes = (size_t)count * 16;
            valueCount = count * (param.columns == 2 ? 2 : 4);
        }
    }

    // capacity: bytes of the destination buffer, or -1 when not known.
    const uint8_t* WriteSection(const uint8_t* p, const GpuProgramValueParams& list, uint8_t* destination, int64_t capacity)
    {
        for (;;)
        {
            // The low 16 bits are the parameter's position in the list and the high 16 bits its
            // element count: 0x00030002 means 3 elements of parameter 2.
            const uint32_t header = ReadWord(p);
            if ((header & 0xFFFF) == kSectionEnd)
                return p;
            const uint32_t position = header & 0xFFFF;
            const int count = (int)(header >> 16);
            if (position >= list.size())
            {
                ErrorString("Metal: parameter value stream names an unknown parameter");
                return p;
            }
            const GpuProgramValueParam& param = list[position];
            size_t dataBytes;
            int valueCount;
            RecordSizes(param, count, dataBytes, valueCount);
            const int64_t written = param.columns == 2 && !param.IsMatrix() ? (int64_t)count * 8 : (int64_t)valueCount * 4;
            uint8_t* target = destination;
            if (target != nullptr && capacity >= 0 && (param.index < 0 || param.index + written > capacity))
            {
                ErrorString("Metal: parameter values do not fit their constant buffer");
                // Drops the write but not the record: its data is still skipped below, so the next
                // header is read from the right place. A null destination is handled the same way.
                target = nullptr;
            }
            if (target != nullptr)
            {
                if (param.columns == 2 && !param.IsMatrix())
                {
                    // Two-column elements come padded to four values; in constants they
                    // are packed.
                    for (int e = 0; e < count; ++e)
                        WriteConstantValue(target, param.index + e * 8, param.baseType, 2, p + (size_t)e * 16);
                }
                else
                    WriteConstantValue(target, param.index, param.baseType, valueCount, p);
            }
            p += dataBytes;
        }
    }
}

const uint8_t* ApplyMetalProgramParameters(const GpuProgramMetal& program, const GpuProgramParameters& parameters,
                                           const uint8_t* valueStream, MetalParameterSink& sink)
{
    const int stage = program.GetStage();
    // The global constants come first and have no known size, so their writes are not checked
    // against one. One section per constant buffer follows, in the order of the list, and each
    // needs its end mark even when it holds no values.
    const uint8_t* p = WriteSection(valueStream, parameters.GetValueParams(), sink.GetGlobalConstants(stage), -1);
    for (int i = 0; i < parameters.GetConstantBufferCount(); ++i)
    {
        const GpuProgramConstantBuffer& buffer = parameters.GetConstantBuffer(i);
        p = WriteSection(p, buffer.valueParams, sink.GetConstantBufferMemory(stage, buffer.bindIndex), buffer.size);
    }
    const int32_t textureCount = (int32_t)ReadWord(p);
    if (textureCount > 0)
    {
        GfxTextureBinding bindings[64];
        const int n = textureCount < 64 ? textureCount : 64;
        memcpy(bindings, p, (size_t)n * sizeof(GfxTextureBinding));
        sink.SetTextures(stage, n, bindings);
        // Skips all the bindings, including those beyond the 64 that are passed on: with 70 in the
        // stream, 64 reach the sink and the pointer still moves by 70.
        p += (size_t)textureCount * sizeof(GfxTextureBinding);
    }
    const dynamic_array<GpuProgramBufferParam>& buffers = parameters.GetBufferParams();
    for (;;)
    {
        const int32_t position = (int32_t)ReadWord(p);
        if (position == -1)
            break;
        // The id is read before the pair is judged, so a pair with id 0 or an unknown position is
        // consumed and the next one is read correctly. After the closing -1 no id follows.
        const int32_t bufferId = (int32_t)ReadWord(p);
        if (bufferId != 0 && position >= 0 && (size_t)position < buffers.size())
            sink.BindBuffer(stage, buffers[position].binding, bufferId);
    }
    return p;
}
