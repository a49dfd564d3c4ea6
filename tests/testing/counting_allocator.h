/*
 * Routes the replaceable forms of new through malloc or posix_memalign, and every delete through
 * free, which accepts memory from either. The count goes up before the memory is requested, so a
 * failed attempt counts too, while deletes are not counted. The operators are ordinary
 * definitions, so a second including file would define them twice at link time.
 */
#pragma once
// Replaces the global allocator with one that counts while `counting` is set, for the tests that
// prove a path doesn't allocate. Include it in exactly one file of a test program.

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

bool counting = false;
// Nothing here resets it; a test compares values or clears it itself.
long allocations = 0;

void* CountedAllocate(std::size_t size) {
  if (counting) ++allocations;
  // malloc(0) may return null, which would look like a failure, so an empty request asks for one
  // byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* CountedAllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (counting) ++allocations;
  void* p = nullptr;
  // posix_memalign refuses an alignment below a pointer's size: with 8-byte pointers, 4 becomes 8
  // and 64 stays.
  const auto a = std::max(sizeof(void*), static_cast<std::size_t>(alignment));
  if (posix_memalign(&p, a, size ? size : 1) != 0) throw std::bad_alloc();
  return p;
}

// Turns the exception into null, since one leaving a noexcept function ends the program. The
// helper has already counted.
void* CountedAllocateAlignedOrNull(std::size_t size, std::align_val_t alignment) noexcept {
  try {
    return CountedAllocateAligned(size, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) {
  return CountedAllocate(size);
}
// Calls the helper directly, so one new[] counts once.
void* operator new[](std::size_t size) {
  return CountedAllocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
  return CountedAllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return CountedAllocateAligned(size, a);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return CountedAllocateAlignedOrNull(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return CountedAllocateAlignedOrNull(size, a);
}
// Each delete frees what the new above took with malloc; GCC, inlining both into one function,
// takes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
// Called when a constructor throws after a nothrow new.
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop
