#pragma once
#include <cstddef>
#include <new>

#include "foundation/alloc.h"
#include "foundation/error_manager.h"

// The common root of the framework's classes; always destroyed through its
// virtual destructor, since owners often hold framework objects by base pointer.
//
// Framework objects come from qxf::Allocate: the framework does not throw, so
// `new` of a framework object yields null when memory runs out, and owners
// check for it and report code 17.
class CQXF_FrameWork : public CQXF_ErrorManager {
public:
  ~CQXF_FrameWork() override = default;

  static void* operator new(std::size_t size) noexcept { return qxf::Allocate(size); }
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void* block) noexcept { qxf::Release(block); }
  static void operator delete(void*, void*) noexcept {}
};
