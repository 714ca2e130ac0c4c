// The linker: packages pushed into a handle, shuffled outputs over their outputs, a
// selection and constants, linked into one block.
#include <map>
#include <set>

#include "Platform/Substance/SubstanceKitInternal.h"
#include "Platform/Substance/SubstancePackage.h"

using namespace substance_kit;

// Merges pushed packages into one linked block that the engine can open. A push parses a package,
// gives each input and output a UID free in the handle and appends them to the pushed lists.
// Shuffled outputs, the selection and constants are then stored against those UIDs, and the link
// resolves them together at the end. Pushes and shuffled outputs draw on one set of used UIDs, so
// a UID names one thing per handle. Later calls take UIDs as linked, so callers must follow the
// renumbering callback. Each entry point first asks BeginCall and returns its nonzero code before
// looking at any argument.
struct SubstanceLinkerContext
{
    SubstanceLinkerRenumberCallback renumber = nullptr;
    void* renumberUserData = nullptr;
};

struct SubstanceLinkerHandle
{
    // Not owned. A push reads it when a UID is taken, so the context has to outlive the last push.
    SubstanceLinkerContext* context = nullptr;
    LinkedBlock pushed;  // every input and source output pushed, with their instances
    // The count before a push becomes that package's instance number, starting at 0.
    uint32_t instanceCount = 0;
    // UIDs of pushed inputs, pushed outputs and shuffled outputs together; none is given back
    // while the handle lives.
    std::set<uint32_t> used;
    uint32_t nextUID = 1;
    std::vector<BlockOutput> shuffled;
    // Holds no duplicates; its order decides the order of the linked outputs.
    std::vector<uint32_t> selection;
    // Keyed by the input's linked UID, so setting an input again replaces its value and the link
    // writes constants in ascending UID order.
    std::map<uint32_t, BlockConstant> constants;
    // Owns the bytes the last link handed out.
    std::vector<uint8_t> linked;
};

namespace
{
    // Counts up from 1 and skips used UIDs and 0, which a package may not use either. With 1 and 2
    // used it returns 3 and leaves nextUID at 4.
    uint32_t FreshUID(SubstanceLinkerHandle& handle)
    {
        while (handle.nextUID == 0 || handle.used.count(handle.nextUID) != 0)
            ++handle.nextUID;
        handle.used.insert(handle.nextUID);
        return handle.nextUID++;
    }

    // The UID as linked: kept when free, else a fresh one, reported through the
    // renumbering callback.
    uint32_t TakeUID(SubstanceLinkerHandle& handle, uint32_t uid, uint32_t kind)
    {
        // The insert both tests and reserves the UID. On a handle holding 11, a second 11 fails
        // here and becomes, say, 1; a later package's own 1 is then renumbered in turn.
        if (handle.used.insert(uid).second)
            return uid;
        const uint32_t taken = FreshUID(handle);
        if (handle.context->renumber != nullptr)
            handle.context->renumber(handle.context->renumberUserData, kind, uid, taken);
        return taken;
    }

    // Looks by linked UID, not by the one in the package. The pointer goes into a vector, so it
    // holds only until the next push.
    const BlockSource* FindSource(const SubstanceLinkerHandle& handle, uint32_t uid)
    {
        for (const BlockSource& source : handle.pushed.sources)
            if (source.uid == uid)
                return &source;
        return nullptr;
    }

    const BlockOutput* FindShuffled(const SubstanceLinkerHandle& handle, uint32_t uid)
    {
        for (const BlockOutput& output : handle.shuffled)
            if (output.uid == uid)
                return &output;
        return nullptr;
    }

    const BlockInput* FindInput(const SubstanceLinkerHandle& handle, uint32_t uid)
    {
        for (const BlockInput& input : handle.pushed.inputs)
            if (input.uid == uid)
                return &input;
        return nullptr;
    }
}

uint32_t substanceLinkerContextInit(SubstanceLinkerContext** context, uint32_t apiVersion, uint32_t platform)
{
    if (const uint32_t code = BeginCall(kSubstanceCallLinkerContextInit))
        return code;
    if (context == nullptr)
        return kSubstanceErrorInvalidArgument;
    *context = nullptr;
    // Both must match exactly. The caller's pointer is already null by now, so a refusal here
    // leaves no stale context behind.
    if (apiVersion != kSubstanceLinkerApiVersion || platform != kSubstanceLinkerPlatform)
        return kSubstanceErrorInvalidArgument;
    *context = new SubstanceLinkerContext();
    return kSubstanceOk;
}

uint32_t substanceLinkerContextSetCallback(SubstanceLinkerContext* context, uint32_t kind, void* function, void* userData)
{
    if (const uint32_t code = BeginCall(kSubstanceCallLinkerContextSetCallback))
        return code;
    if (context == nullptr || kind != kSubstanceLinkerCallbackUIDRenumbered)
        return kSubstanceErrorInvalidArgument;
    // The function arrives untyped, so it must really have the SubstanceLinkerRenumberCallback
    // signature. Null turns reporting off, since TakeUID tests for it.
    context->renumber = reinterpret_cast<SubstanceLinkerRenumberCallback>(function);
    context->renumberUserData = userData;
    return kSubstanceOk;
}

uint32_t substanceLinkerContextRelease(SubstanceLinkerContext* context)
{
    if (const uint32_t code = BeginCall(kSubstanceCallLinkerContextRelease))
        return code;
    if (context == nullptr)
        return kSubstanceErrorInvalidArgument;
    delete context;
    return kSubstanceOk;
}

uint32_t substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context)
{
    if (const uint32_t code = BeginCall(kSubstanceCallLinkerHandleInit))
        return code;
    if (handle == nullptr)
        return kSubstanceErrorInvalidArgument;
    *handle = nullptr;
    if (context == nullptr)
        return kSubstanceErrorInvalidArgument;
    *handle = new SubstanceLinkerHandle();
    (*handle)->context = context;
    return kSubstanceOk;
}

uint32_t substanceLinkerHandleRelease(SubstanceLinkerHandle* handle)
{
    if (const uint32_t code = BeginCall(kSubstanceCallLinkerHandleRelease))
        return code;
    if (handle == nullptr)
        return kSubstanceErrorInvalidArgument;
    delete handle;
    return kSubstanceOk;
}

uint32_t substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* bytes, size_t size)
{
    if (const uint32_t code = BeginCall(kSubstanceCallLinkerPushAssembly))
        return code;
    if (handle == nullptr)
        return kSubstanceErrorInvalidArgument;
    SubstancePackage package;
    // The whole package is parsed before the handle changes, so a refused one takes no UID and no
    // instance number.
    if (!ReadSubstancePackage(bytes, size, package))
        return kSubstanceErrorBadData;
    const uint32_t instance = handle->instanceCount++;
    for (const SubstancePackagePrototype& prototype : package.prototypes)
    {
        for (const SubstancePackageInput& input : prototype.inputs)
        {
            // Inputs are taken before outputs, prototype by prototype, which is also the order in
            // which the callback reports renumbered UIDs.
            BlockInput entry{TakeUID(*handle, input.uid, kSubstanceRenumberInput), input.type, input.identifier,
                             {input.defaultValue[0], input.defaultValue[1], input.defaultValue[2],
                              input.defaultValue[3]},
                             instance};
            handle->pushed.inputs.push_back(std::move(entry));
        }
        // A source keeps both its linked UID and the one its package gave it; the two differ only
        // after a renumbering.
        for (const SubstancePackageOutput& output : prototype.outputs)
            handle->pushed.sources.push_back(
                BlockSource{TakeUID(*handle, output.uid, kSubstanceRenumberOutput), output.uid, output.usage, instance});
    }
    return kSubstanceOk;
}

uint32_t substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, uint32_t selector, uint32_t value)
{
    if (const uint32_t code = BeginCall(kSubstanceCallLinkerSelectOutputs))
        return code;
    if (handle == nullptr)
        return kSubstanceErrorInvalidArgument;
    if (selector == kSubstanceSelectReset)
    {
        if (value != 0)
            return kSubstanceErrorInvalidArgument;
        handle->selection.clear();
        return kSubstanceOk;
    }
    if (selector != kSubstanceSelectOutput)
        return kSubstanceErrorInvalidArgument;
    // The UID must exist already, but which outputs it stands for is settled at the link, so a
    // shuffled output created after this call still counts.
    if (FindShuffled(*handle, value) == nullptr && FindSource(*handle, value) == nullptr)
        return kSubstanceErrorNotFound;
    for (uint32_t selected : handle->selection)
        if (selected == value)
            return kSubstanceOk;
    handle->selection.push_back(value);
    return kSubstanceOk;
}

uint32_t substanceLinkerHandleCreateShuffledOutput(SubstanceLinkerHandle* handle, uint32_t* newUID,
                                                   uint32_t engineFormat, uint32_t mipmaps, uint32_t mode,
                                                   const SubstanceShuffleDescriptor* descriptor)
{
    if (const uint32_t code = BeginCall(kSubstanceCallLinkerCreateShuffledOutput))
        return code;
    if (handle == nullptr || newUID == nullptr || descriptor == nullptr || mode != kSubstanceShuffleMode ||
        !IsValidOutputFormat(engineFormat))
        return kSubstanceErrorInvalidArgument;
    // Only pushed outputs can be read, not other shuffled ones. The checks come before FreshUID,
    // so a refused descriptor uses up no UID.
    for (const SubstanceShuffleChannel& channel : descriptor->channels)
        if (FindSource(*handle, channel.sourceUID) == nullptr || channel.sourceChannel > 3)
            return kSubstanceErrorNotFound;
    BlockOutput output{FreshUID(*handle), engineFormat, mipmaps, *descriptor};
    handle->shuffled.push_back(output);
    *newUID = output.uid;
    return kSubstanceOk;
}

uint32_t substanceLinkerHandleSetConstantInput(SubstanceLinkerHandle* handle, uint32_t inputUID, const int32_t values[4])
{
    if (const uint32_t code = BeginCall(kSubstanceCallLinkerSetConstantInput))
        return code;
    if (handle == nullptr || values == nullptr)
        return kSubstanceErrorInvalidArgument;
    const BlockInput* input = FindInput(*handle, inputUID);
    if (input == nullptr)
        return kSubstanceErrorNotFound;
    // Image inputs cannot become constants. For the other types four values are read whatever the
    // type's width, so the caller must supply all four.
    if (input->type == kSubstanceInputImage)
        return kSubstanceErrorInvalidArgument;
    handle->constants[inputUID] =
        BlockConstant{inputUID, input->identifier, {values[0], values[1], values[2], values[3]}, input->instance};
    return kSubstanceOk;
}

uint32_t substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** block, size_t* size)
{
    if (const uint32_t code = BeginCall(kSubstanceCallLinkerLink))
        return code;
    if (handle == nullptr || block == nullptr || size == nullptr)
        return kSubstanceErrorInvalidArgument;
    if (handle->instanceCount == 0)
        return kSubstanceErrorState;
    LinkedBlock linked;
    // An input set as a constant leaves the input list, so the inputs after it move down one index
    // in the block.
    for (const BlockInput& input : handle->pushed.inputs)
        if (handle->constants.count(input.uid) == 0)
            linked.inputs.push_back(input);
    for (const auto& entry : handle->constants)
        linked.constants.push_back(entry.second);
    linked.sources = handle->pushed.sources;
    // Two selected UIDs can lead to the same shuffled output; the first one places it and later
    // ones are dropped.
    auto add = [&linked](const BlockOutput& output) {
        for (const BlockOutput& held : linked.outputs)
            if (held.uid == output.uid)
                return;
        linked.outputs.push_back(output);
    };
    for (uint32_t uid : handle->selection)
    {
        if (const BlockOutput* shuffled = FindShuffled(*handle, uid))
        {
            add(*shuffled);
            continue;
        }
        // A pushed output brings the shuffled outputs that read it; without any it is
        // linked alone, its four channels as they are.
        bool read = false;
        // The break leaves only the channel loop, so an output reading uid in several channels is
        // added once and the remaining shuffled outputs are still searched.
        for (const BlockOutput& shuffled : handle->shuffled)
            for (const SubstanceShuffleChannel& channel : shuffled.descriptor.channels)
                if (channel.sourceUID == uid)
                {
                    add(shuffled);
                    read = true;
                    break;
                }
        if (read)
            continue;
        // The plain output keeps the pushed UID, so the engine is asked for it by the UID that was
        // selected.
        BlockOutput plain{uid, kSubstanceFormatRGBA8, 0, {}};
        for (uint32_t c = 0; c < 4; ++c)
            plain.descriptor.channels[c] = SubstanceShuffleChannel{uid, c, 0.0f, 1.0f};
        add(plain);
    }
    // The caller gets a pointer into the handle's own buffer, good until the next link or the
    // handle's release.
    handle->linked = WriteLinkedBlock(linked);
    *block = handle->linked.data();
    *size = handle->linked.size();
    return kSubstanceOk;
}
