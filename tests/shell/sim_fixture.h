#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "platform/sim/sim_system.h"

// A fresh simulated Windows per test, installed as the platform's services:
// C: is an empty temporary folder, the registry is empty.
class SimWindowsTest : public ::testing::Test {
protected:
  void SetUp() override { qxp::SetSystem(&sim); }
  void TearDown() override { qxp::SetSystem(nullptr); }

  void LoadRegistry(const char* fixture) {
    std::string error;
    ASSERT_TRUE(sim.Registry().Load(fixture, &error)) << error;
  }
  void MakeFolder(const char* path) {
    std::filesystem::create_directories(sim.Drives().HostPath(path));
  }
  bool IsFolder(const char* path) {
    return std::filesystem::is_directory(sim.Drives().HostPath(path));
  }

  qxsim::SimSystem sim;
};
