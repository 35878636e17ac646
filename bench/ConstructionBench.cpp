// Building one prompt end to end (translation, encoding, the segjoin run) against the segjoin
// run alone with the same segments: what the construction adds to the join itself.
#include "ConsoleHost.h"
#include "Encoder.h"
#include "Process.h"
#include "ProgramFolder.h"
#include "frmMain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char kPrompt[] = "Thank you for calling the county help line. Our offices are open "
                       "Monday to Friday, 8 to 5. Please hold, or press 1 for extension 200 "
                       "and leave a message after the tone. For emergencies call 911.";

// The program folder beside the benchmark's build folder, and a scratch output in /tmp.
struct Setup {
    Setup() {
        const fs::path bench = fs::canonical("/proc/self/exe").parent_path();
        platform::setProgramFolder((bench.parent_path() / "bin").string());
        ::setenv("VELLORAN_REGISTRY", "/tmp/velloran-bench-registry.reg", 1);
        ::setenv("SEGJOIN_TRACE_INI", "/tmp/velloran-bench-trace.ini", 1);
    }
    std::string out = "/tmp/velloran-bench-out.wav";
};

void BM_Construction_Reference(benchmark::State& state) {
    Setup setup;
    short shift = construction::ShiftUndetermined;
    auto sequence = construction::EncodeTextToSegments(construction::PrepareInputText(kPrompt),
                                                       shift, [](const std::string&) {});
    std::vector<std::string> argv{platform::programFolder() + "/segjoin"};
    for (const std::string& name : sequence.names())
        argv.push_back(name);
    argv.push_back(setup.out);
    platform::changeFolder(platform::programFolder());
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::runHidden(argv));
}

void BM_Construction_BuildPrompt(benchmark::State& state) {
    Setup setup;
    std::ostream quiet(nullptr); // message boxes go nowhere
    cli::ConsoleHost host(quiet);
    construction::frmMain form(host);
    form.Form_Load(false);
    form.txtOutputFileName.Text = setup.out;
    form.txtInputText.Text = kPrompt;
    for (auto _ : state)
        form.cmdConstructWavFromString_Click();
}

BENCHMARK(BM_Construction_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Construction_BuildPrompt)->Unit(benchmark::kMillisecond);

} // namespace
