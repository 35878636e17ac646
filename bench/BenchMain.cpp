// Runs the benchmarks and prints each one's time as a ratio to the reference it is measured
// against in the same run. Names read BM_<Group>_<What>; BM_<Group>_Reference is the group's
// reference.
//   build/bench/velloran_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            results_.emplace_back(r.benchmark_name(), r.GetAdjustedRealTime());
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatio to the reference measured in this run (lower is faster):\n");
        auto group = [](const std::string& name) { return name.substr(0, name.find('_', 3)); };
        for (const auto& [name, time] : results_) {
            double reference = 0;
            for (const auto& [other, otherTime] : results_)
                if (group(other) == group(name) && other == group(name) + "_Reference")
                    reference = otherTime;
            if (reference > 0)
                std::printf("  %-36s %.2f\n", name.c_str(), time / reference);
        }
    }

  private:
    std::vector<std::pair<std::string, double>> results_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
