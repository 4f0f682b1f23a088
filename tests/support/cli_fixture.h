/*
 * Runs the command line inside the test process and hands back its exit code with the text of both
 * streams, so a test can check them without starting a program. The fixture adds a folder for
 * files, and write returns the full path, ready to pass as an argument.
 */
#pragma once

// Running the command line in process, in a folder of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli.h"
#include "io/bytes.h"
#include "io/file_io.h"

namespace plivora::testing {

struct CliResult {
    int code;
    std::string out;
    std::string err;
};

inline CliResult runCli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = cli::run(args, out, err);
    return {code, out.str(), err.str()};
}

// A fresh temporary folder per test, removed afterwards.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart and the test's name separates tests within one
        // process; leftovers under the same name are cleared first.
        dir_ =
            std::filesystem::temp_directory_path() / ("plivora-cli-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string write(const std::string& name, const Bytes& bytes) const {
        writeFileAtomically(path(name), bytes);
        return path(name);
    }
    std::filesystem::path dir_;
};

}  // namespace plivora::testing
