// Runs a fuzz target once over its seeds, without libFuzzer: each file of the folder named
// on the command line goes to LLVMFuzzerTestOneInput, in name order. Built with the default
// compiler beside the tests, so that a target which aborts on its own seeds (a message it
// does not know, a record it should not hand on) fails the test run instead of waiting for
// a long run by hand.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> seeds;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], error))
        if (entry.is_regular_file())
            seeds.push_back(entry.path());
    if (error || seeds.empty()) {
        std::fprintf(stderr, "no seeds in %s\n", argv[1]);
        return 2;
    }
    std::sort(seeds.begin(), seeds.end());

    LLVMFuzzerInitialize(&argc, &argv);
    for (const auto& seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.eof() && in.fail()) {
            std::fprintf(stderr, "cannot read %s\n", seed.c_str());
            return 2;
        }
        // Printed first, so that the seed an abort ends on is the last line of the output.
        std::printf("%s\n", seed.filename().c_str());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu seeds, none failed\n", seeds.size());
    return 0;
}
