// A main window and the progress window in a program folder of their own, with a registry
// file of their own, for the batch tests.
#pragma once

#include "BatchState.h"
#include "ProgramFolder.h"
#include "ScriptedHost.h"
#include "TestSupport.h"
#include "frmMain.h"
#include "frmSplashScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace batchtest {

using namespace testsupport;

class BatchFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        copyProgramFolder(program.path().string());
        platform::setProgramFolder(program.path().string());
        ::setenv("VELLORAN_REGISTRY", program.file("registry.reg").c_str(), 1);
        ::setenv("SEGJOIN_TRACE_INI", program.file("trace.ini").c_str(), 1);
        main = std::make_unique<construction::frmMain>(host);
        main->Form_Load(false);
        host.messages.clear();
    }
    void TearDown() override {
        main.reset();
        platform::setProgramFolder("");
        construction::bBatchMode = false;
        construction::nBatchLogFile = nullptr;
        ::chdir("/");
    }

    std::string log(const char* name) { return readFile(program.file(name)); }

    TempDir program; // the program folder
    TempDir work;    // where the prompts go
    ScriptedHost host;
    std::unique_ptr<construction::frmMain> main;
    batch::frmSplashScreen splash;
};

} // namespace batchtest
