// The blocks the editor's objects lie in, by size in steps of 8 bytes: a
// freed block waits in the list of its size for the next object of that
// size; new blocks are cut from chunks, which are never given back (the
// editor lives as long as the process). Under AddressSanitizer objects come
// from the system, so that a use after free is still caught. Blocks larger
// than kLargestPooledBlock come from the system too.
#pragma once

#include <cstddef>

namespace korvex {

inline constexpr size_t kPoolBlockAlignment = 8;
inline constexpr size_t kLargestPooledBlock = 4096;

// A block of size bytes, aligned to kPoolBlockAlignment.
void* TakeBlock(size_t size);
// Gives back a block TakeBlock gave for the same size.
void GiveBlock(void* p, size_t size);

}  // namespace korvex
