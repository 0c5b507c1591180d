#pragma once
// The fixture of the tests that run the library in this process against the data-server
// stand-in.

#include <gtest/gtest.h>

#include <memory>

#include "Code/Switchboard/tests/support/FakeVault.h"
#include "Header/Switchboard/ISwitchboard.h"

namespace switchboardtest {

class FakeVaultTest : public ::testing::Test {
protected:
    std::unique_ptr<FakeVault> vault = std::make_unique<FakeVault>();
    ISwitchboard* sb = nullptr;

    void SetUp() override {
        ASSERT_TRUE(vault->Start());
        ISwitchboard::Initialize(-1);
        sb = &ISwitchboard::Instance();
    }
    void TearDown() override {
        ISwitchboard::Uninitialize();
        vault->Stop();
    }
};

}  // namespace switchboardtest
