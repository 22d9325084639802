#include <cstring>

#include "platform/sim/sim_system.h"
#include "tests/platform/contract_world.h"

namespace {

class SimWorld : public ContractWorld {
public:
  SimWorld() {
    m_sim.MakeDirectory("C:\\scratch");
    m_sim.MakeDirectory("C:\\Tests");
    std::fclose(m_sim.OpenFile("C:\\Tests\\contract.exe", "wb"));
    m_sim.SetOwnPath("C:\\Tests\\contract.exe");
    m_sim.SetResource("QXS4", "QXS4",
                      std::vector<uint8_t>(kContractResource, kContractResource + std::strlen(kContractResource)));
  }
  qxp::ISystem& System() override { return m_sim; }
  std::string Scratch() const override { return "C:\\scratch"; }
  std::string ScratchKey() const override { return "Software\\QX Contract"; }

private:
  qxsim::SimSystem m_sim;
};

}  // namespace

std::unique_ptr<ContractWorld> MakeContractWorld() { return std::make_unique<SimWorld>(); }
