// Processor time of decoding one prompt at a fixed rate, as import-csv --verify does it,
// against a plain pass over the same file in the same run (its bytes read into memory and
// summed as 16-bit words): the ratio says how many such passes a decode costs, whatever the
// machine.
//   decode_cost FILE.wav [RUNS]
#include "Listen.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <vector>

namespace {

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

template <typename F> double medianSeconds(int runs, F&& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const double start = cpuSeconds();
        f();
        t.push_back(cpuSeconds() - start);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: decode_cost FILE.wav [RUNS]\n");
        return 2;
    }
    const char* path = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    try {
        listen::DecodeOptions options;
        options.rate = 45.45;
        size_t characters = 0;
        const double decode =
            medianSeconds(runs, [&] { characters = listen::decodeFile(path, options).characters; });
        volatile long sink = 0;
        const double pass = medianSeconds(runs, [&] {
            std::ifstream in(path, std::ios::binary | std::ios::ate);
            std::vector<char> bytes(static_cast<size_t>(in.tellg()));
            in.seekg(0);
            in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            long sum = 0;
            for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
                int16_t word;
                std::memcpy(&word, bytes.data() + i, sizeof word);
                sum += word;
            }
            sink = sum;
        });
        std::printf("%s: %zu characters, median of %d\n", path, characters, runs);
        std::printf("decode at 45.45 baud  %9.3f ms\n", decode * 1e3);
        std::printf("read and sum the file %9.3f ms\n", pass * 1e3);
        std::printf("ratio                 %9.2f\n", pass > 0 ? decode / pass : 0.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "decode_cost: %s\n", e.what());
        return 1;
    }
    return 0;
}
