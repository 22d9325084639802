#pragma once
#include <memory>
#include <string>

#include "platform/system.h"

// The behaviour tests in system_contract_test.cpp run against every
// implementation of qxp::ISystem: the simulated Windows on the host and the
// real one under Wine. Each test program supplies the world they run in.
class ContractWorld {
public:
  virtual ~ContractWorld() = default;
  virtual qxp::ISystem& System() = 0;
  // An empty folder on C: that the world removes again, without a trailing
  // backslash.
  virtual std::string Scratch() const = 0;
  // A key below HKEY_CURRENT_USER\Software that the world removes again.
  virtual std::string ScratchKey() const = 0;
};

// The program's resource "QXS4" (type and name) holds exactly these bytes.
inline constexpr char kContractResource[] = "QXS4 test resource\n";

std::unique_ptr<ContractWorld> MakeContractWorld();
