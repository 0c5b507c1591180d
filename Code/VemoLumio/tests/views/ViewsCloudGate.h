#pragma once
// The views' scenario tests that also need the web-access program: the data server of
// ViewsVault, and CloudGate from build/bin against the web double (its HostBook configuration
// installed once for the suite), whose usage records the tests look for.

#include <map>
#include <memory>
#include <string>

#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "tests/harness/CloudGateProcess.h"
#include "tests/webservice/CloudGateWebDouble.h"

namespace views_test {

class ViewsWithCloudGate : public ViewsVault {
protected:
    // For the suite's SetUpTestSuite and TearDownTestSuite.
    static void InstallWebDouble(const std::map<std::string, std::string>& config = {}) {
        cloudgate::test::UseLogFolder();
        web = new vemo::test::CloudGateWebDouble;
        web->Install(config);
    }
    static void DropWebDouble() {
        delete web;
        web = nullptr;
    }
    void SetUp() override {
        // CloudGate first: the data server's harness then talks to the real one.
        gate = std::make_unique<cloudgate::test::CloudGateProgram>();
        ASSERT_TRUE(gate->Started());
        ASSERT_TRUE(gate->WaitReady());
        ViewsVault::SetUp();
    }
    void TearDown() override { gate.reset(); }
    // Whether a usage record whose body holds the text reaches the web double (waited for).
    bool UsageSeen(const std::string& body) {
        return cloudgate::test::Eventually([&] {
            for (const auto& r : web->RequestsTo("/PelagoAction"))
                if (r.body.find(body) != std::string::npos) return true;
            return false;
        });
    }

    static inline vemo::test::CloudGateWebDouble* web = nullptr;
    std::unique_ptr<cloudgate::test::CloudGateProgram> gate;
};

}  // namespace views_test
