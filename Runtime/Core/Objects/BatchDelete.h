#pragma once
// [SECTION] Batch deletion: objects die in two steps on two threads.
// The main thread unregisters objects under the object lock (PrepareForDelete: they leave
// the instance-ID table, their clean-up runs, their ID becomes 0); a background thread,
// "BatchDeleteObjects" (below-normal priority), then runs their destructors and frees their
// memory without any lock. Batches travel to it through a 1 MiB stream buffer in label
// GarbageCollector; a batch holds at most 256 objects, and its pointer slots live in the
// stream, so filling a batch allocates nothing.
//
//   BatchDelete batch = CreateBatchDelete(count);
//   for (...) BatchDeleteObjectInternal(object, batch);  // commits and renews when full
//   CommitBatchDelete(batch);
//
// Main thread only (the stream has one writer). Without a running deleter (before
// InitializeBatchDelete or after CleanupBatchDelete), and for a batch reserved while
// another is still open, the same calls work and the commit destroys its objects on the
// calling thread.

#include <stddef.h>
#include <stdint.h>

class Object;

enum : uint64_t { kMaxBatchDeleteObjects = 256 };

// One batch, owned by the caller while it fills it.
struct BatchDelete
{
    uint64_t reservedCount = 0;  // slots reserved (at most 256)
    uint64_t objectCount = 0;    // slots filled so far
    Object** objects = nullptr;  // the reserved slots
    // Slots outside the stream (no deleter running, or another batch still open): the
    // commit destroys the objects on the calling thread.
    bool ownSlots = false;
};

// Starts the deleter thread (engine start-up, main thread). A second call does nothing.
void InitializeBatchDelete();
// Stops the deleter after every batch submitted before, and frees it. Nothing without one.
void CleanupBatchDelete();
// Whether the deleter thread runs.
bool IsBatchDeleteRunning();

// Reserves a batch of min(count, 256) slots, at least one, with no object yet.
BatchDelete CreateBatchDelete(size_t count);
// Unregisters every filled slot's object under the object lock, in slot order, nulls the
// unfilled slots and hands the batch to the deleter. The batch is spent afterwards.
void CommitBatchDelete(BatchDelete& batch);
// Appends one object (null ignored). A persistent object is first forgotten by the
// persistent manager. A full batch is committed and replaced by a new one of 256 slots.
void BatchDeleteObjectInternal(Object* object, BatchDelete& batch);
// Deletes the objects of count instance IDs in rounds of up to 256; unknown IDs are skipped.
// Every round is unregistered before any is destroyed (a clean-up may read an object of an
// earlier round); the first goes to the deleter, later ones die on the calling thread.
void BatchDeleteObjects(const int32_t* instanceIDs, size_t count);
