// A main window and the progress window in a program folder of their own, with a registry
// file of their own, for the batch tests.
#pragma once

#include "BatchRun.h"
#include "BatchState.h"
#include "ProgramFolder.h"
#include "ScriptedHost.h"
#include "TestSupport.h"
#include "frmMain.h"
#include "frmSplashScreen.h"

#include <gtest/gtest.h>

#include <memory>

namespace batchtest {

using namespace testsupport;

class BatchFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        main = std::make_unique<construction::frmMain>(host);
        main->Form_Load(false);
        host.messages.clear();
    }
    void TearDown() override {
        main.reset();
        batch::CloseBatchLog();
    }

    std::string log(const char* name) { return readFile(program.file(name)); }

    // Puts the stand-in segjoin of the fixtures into the program folder, the real one beside it
    // as segjoin.real.
    void useStandInSegjoin() {
        fs::rename(program.path() / "segjoin", program.path() / "segjoin.real");
        fs::copy_file(fixturesDir() + "/segjoin-standin.sh", program.path() / "segjoin");
        fs::permissions(program.path() / "segjoin",
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
    }

    PrivateProgramFolder program;
    TempDir work; // where the prompts go
    ScriptedHost host;
    std::unique_ptr<construction::frmMain> main;
    batch::frmSplashScreen splash;
};

} // namespace batchtest
