#pragma once
// The storage layer of one test process: a copy of the template data folder and the embedded
// server started on it, or (built with VEMO_STORAGE_REMOTE) a standalone mariadbd on
// 127.0.0.1 that the same DBClient reaches over TCP because "ZyClient.ini" names it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Code/RecordVault/Storage/DBClient.h"

namespace storage_test {

// Once per process; false with the reason when the storage could not be started.
bool StartStorage(std::string& error);
bool IsRemote();

// A user id of the running test (tests of one process never share rows).
std::wstring TestUser(const std::wstring& suffix = L"");

// Runs fn on a thread of its own (database work is meant for worker threads) and waits.
void OnWorker(const std::function<void()>& fn);

// Direct statements for arranging and checking rows (UTF-8 cells; "NULL" for NULL).
std::vector<std::vector<std::string>> Rows(const std::wstring& sql);
std::string Cell(const std::wstring& sql);
int Exec(const std::wstring& sql);

// Runs the template maker with a fresh root; its exit code.
int RunTemplateMaker(const std::string& root, const std::string& target);

}  // namespace storage_test

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(storage_test::StartStorage(error)) << error;
    }
    DBClient* db() { return DBClient::Instance(); }
};
