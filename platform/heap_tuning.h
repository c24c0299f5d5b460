#pragma once
// How the allocator hands freed memory back to the system. The toss frees
// and takes again several megabytes per batch (the gathered messages, the
// bases' write buffers); with the allocator's defaults the top of the heap
// is given back after each batch and every page of it is faulted in and
// cleared again for the next one, which cost the toss a fifth of its
// processor time. Called once at the start of a program that works in
// such batches; it changes no result, only where the memory comes from.
namespace platform {

// Keeps up to 64 MB freed at the top of the heap for reuse, and serves
// blocks of up to 32 MB from the heap rather than from mappings of their
// own that are made and dropped each time.
void KeepFreedHeapForReuse();

}  // namespace platform
