#pragma once
// What a sign-in of the remembered account "alice" (password "pw-a") reaches in the tests: the
// account and web-API doubles, and the real web-access program (CloudGate) on the test's port
// configured for them. Start it before the data server, which holds its mutexes only while no
// web-access program runs.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "tests/harness/CloudGateProcess.h"
#include "tests/webservice/AccountDouble.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/WebApiDouble.h"

namespace vemo::lumio::test {

struct SignInServices {
    void Start() {
        api = std::make_unique<vemo::test::WebApiDouble>();
        accounts = std::make_unique<vemo::test::AccountDouble>();
        web = std::make_unique<vemo::test::CloudGateWebDouble>();
        accounts->AddAccount("alice", "pw-a", 7);
        config = accounts->Configuration();
        config["WebApiIp"] = api->BaseUrl();
        web->Install(config);
        program = std::make_unique<cloudgate::test::CloudGateProgram>();
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(program->WaitReady());
    }

    std::unique_ptr<vemo::test::WebApiDouble> api;
    std::unique_ptr<vemo::test::AccountDouble> accounts;
    std::unique_ptr<vemo::test::CloudGateWebDouble> web;
    std::map<std::string, std::string> config;
    std::unique_ptr<cloudgate::test::CloudGateProgram> program;
};

}  // namespace vemo::lumio::test
