/*
 * Lets an IFile be used through a FileSystemEntry by passing each call on to the wrapped file.
 * CreateMemoryFileEntry builds the adapter and plugs it into an entry, Open publishes the file
 * pointer there, and Close takes everything down, the adapter included.
 */
#include "Runtime/Files/IFileAdapter.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Files/IFile.h"

// Only Open and Close can cope with a null file; the other calls use the pointer unchecked.
IFileAdapter::IFileAdapter(MemLabelIdentifier label, IFile* file, bool ownsFile)
    : m_File(file), m_Label(label), m_OwnsFile(ownsFile)
{
}

bool IFileAdapter::Open(FileSystemEntry& entry, int, uint32_t)
{
    // Nothing is opened here: the pointer in the entry is the mark of an open file.
    entry.m_File = m_File;
    return true;
}

bool IFileAdapter::ReadAt(FileSystemEntry&, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_File->ReadAt(position, size, buffer, bytesRead);
}

bool IFileAdapter::Read(FileSystemEntry&, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_File->Read(size, buffer, bytesRead);
}

bool IFileAdapter::WriteAt(FileSystemEntry&, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_File->WriteAt(position, size, data, bytesWritten);
}

bool IFileAdapter::Write(FileSystemEntry&, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_File->Write(size, data, bytesWritten);
}

bool IFileAdapter::Close(FileSystemEntry& entry)
{
    bool closed = true;
    if (m_OwnsFile && m_File != nullptr)
    {
        // The file is closed before it is deleted, as its answer becomes the result of the whole
        // call.
        closed = m_File->Close();
        MORVA_DELETE(m_File, m_Label);
    }
    m_File = nullptr;
    entry.m_File = nullptr;
    entry.m_AccessorHandler = nullptr;
    // One open/close cycle: the adapter goes with its file.
    IFileAdapter* self = this;
    MORVA_DELETE(self, m_Label);
    // closed is a local, so it can still be returned now that the object and its members are gone.
    return closed;
}

bool IFileAdapter::Seek(FileSystemEntry&, int64_t offset, int origin)
{
    return m_File->Seek(offset, origin);
}

uint64_t IFileAdapter::GetPosition(FileSystemEntry&)
{
    return m_File->GetPosition();
}

bool IFileAdapter::SetLength(FileSystemEntry&, uint64_t size)
{
    return m_File->SetLength(size);
}

uint64_t IFileAdapter::GetSize(FileSystemEntry&)
{
    return m_File->GetSize();
}

FileSystemEntry CreateMemoryFileEntry(MemLabelIdentifier label, IFile* file, bool ownsFile)
{
    FileSystemEntry entry;
    entry.m_AccessorHandler = MORVA_NEW(IFileAdapter, label)(label, file, ownsFile);
    return entry;
}
