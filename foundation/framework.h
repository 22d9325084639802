#pragma once
#include "foundation/error_manager.h"

// The common root of the framework's classes; always destroyed through its
// virtual destructor, since owners often hold framework objects by base pointer.
class CQXF_FrameWork : public CQXF_ErrorManager {
public:
  ~CQXF_FrameWork() override = default;
};
