// Archive speed: lookups in a large index, building it, and the decoders.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/Surface.h"
#include "engine/Engine.h"
#include "files/Archive.h"
#include "files/Codecs.h"
#include "files/CryptHandle.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tolv;
namespace fs = std::filesystem;

namespace {

// Appends the low `bytes` bytes of v, highest first: 50000 in two bytes becomes C3 50. Higher bits
// that do not fit are dropped.
void Number(std::string& out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// An archive of `count` one-byte entries named "dir\fileN.bmp".
std::string ArchiveOf(int first, int count) {
    std::string index, data;
    for (int i = first; i < first + count; ++i) {
        index += "dir\\file" + std::to_string(i) + ".bmp";
        index.push_back('\0');
        Number(index, 0, 1);
        // The offset counts from the start of the data, not of the archive. It is taken before
        // this entry's byte is appended, so the first entry gets 0 and the next 1.
        Number(index, static_cast<uint32_t>(data.size()), 4);
        Number(index, 1, 4);
        Number(index, 1, 4);
        data.push_back('x');
    }
    std::string out;
    // Two bytes count to 65,535 at most. That is enough for 50,000 entries but not for 100,000,
    // which is why BigArchives spreads them over two files.
    Number(out, static_cast<uint32_t>(count), 2);
    Number(out, static_cast<uint32_t>(6 + index.size()), 4);
    return out + index + data;
}

// A game folder with 100,000 entries in arc.tva and arc1.tva, enciphered.
struct BigArchives {
    fs::path folder;
    BigArchives() {
        std::string pattern = (fs::temp_directory_path() / "tolvbench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        const std::string key = DefaultDataKey();
        for (int n = 0; n < 2; ++n) {
            const fs::path path = folder / (n == 0 ? "arc.tva" : "arc1.tva");
            // The first archive holds file0 to file49999 and the second file50000 to file99999, so
            // no name occurs twice.
            const std::string bytes = ArchiveOf(n * 50000, 50000);
            IO::FileIO file;
            file.OpenReadWrite(&path, key.data(), key.size(), 1024);
            file.Write(bytes.data(), static_cast<int64_t>(bytes.size()), 1);
        }
    }
    ~BigArchives() { fs::remove_all(folder); }
};

void BM_BuildArchiveIndex(benchmark::State& state) {
    // Declared before the engine and so destroyed after it: the folder is still there for as long
    // as the engine exists.
    BigArchives archives;
    HeadlessPlatform platform;
    Engine e(platform, archives.folder, archives.folder);
    e.defs.archives.on = true;
    for (auto _ : state) {
        // Each pass has to start from an empty index. Freeing the previous one, with its many
        // entries, is kept out of the measured time.
        state.PauseTiming();
        e.archiveIndex = ArchiveIndex{};
        state.ResumeTiming();
        BuildArchiveIndex(e.ArchiveFiles());
        benchmark::DoNotOptimize(e.archiveIndex.entries.size());
    }
}
BENCHMARK(BM_BuildArchiveIndex)->Unit(benchmark::kMillisecond);

void BM_FindEntry(benchmark::State& state) {
    BigArchives archives;
    HeadlessPlatform platform;
    Engine e(platform, archives.folder, archives.folder);
    e.defs.archives.on = true;
    // Built once before the loop, so that only the lookups are timed.
    BuildArchiveIndex(e.ArchiveFiles());
    int i = 0;
    std::vector<std::string> names;
    // The highest number is 999 * 97 = 96903, below 100,000, so each name has a counterpart in the
    // archives: the first 516 in arc.tva, the rest in arc1.tva. The spelling differs from the
    // stored one in case and slash, which brings the matching of both into the measurement.
    for (int n = 0; n < 1000; ++n)
        names.push_back("DIR/File" + std::to_string(n * 97) + ".BMP");
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            FindEntry(e.ArchiveFiles(), names[static_cast<size_t>(i++ % 1000)]));
    }
}
BENCHMARK(BM_FindEntry);

// Copying a 64 MiB stored entry out of an enciphered archive; compare with
// BM_CryptRead64K/1, the file layer alone over as many bytes.
void BM_ExtractStored64M(benchmark::State& state) {
    constexpr uint32_t kSize = 64 << 20;
    std::string pattern = (fs::temp_directory_path() / "tolvbench-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    {
        // This block ends before the engine is made, which releases the 64 MiB string and the file
        // object before anything is timed.
        std::string index = std::string("big.dat") + '\0';
        Number(index, 0, 1);
        Number(index, 0, 4);
        // Kind 0 means stored as it is, so the packed and unpacked sizes are the same number.
        Number(index, kSize, 4);
        Number(index, kSize, 4);
        std::string bytes;
        Number(bytes, 1, 2);
        Number(bytes, static_cast<uint32_t>(6 + index.size()), 4);
        bytes += index;
        bytes.append(kSize, 'x');
        const fs::path path = folder / "arc.tva";
        const std::string key = DefaultDataKey();
        IO::FileIO file;
        file.OpenReadWrite(&path, key.data(), key.size(), 1024);
        file.Write(bytes.data(), static_cast<int64_t>(bytes.size()), 1);
    }
    HeadlessPlatform platform;
    Engine e(platform, folder, folder);
    e.defs.archives.on = true;
    BuildArchiveIndex(e.ArchiveFiles());
    for (auto _ : state) {
        const auto copy = ExtractToTemp(e.ArchiveFiles(), "big.dat");
        // Each pass leaves a 64 MiB copy on disk. It is removed at once so that copies do not pile
        // up, with the clock stopped because only the extraction is of interest.
        state.PauseTiming();
        fs::remove(*copy);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kSize});
    fs::remove_all(folder);
}
BENCHMARK(BM_ExtractStored64M)->MinTime(2)->Unit(benchmark::kMillisecond);

void BM_LzssDecode(benchmark::State& state) {
    std::string data;
    uint32_t seed = 3;
    // A turn can add a letter and a space, so the text may end one byte past 1 MiB; the later
    // steps therefore use data.size() and not the constant.
    while (data.size() < (1u << 20)) {
        seed = seed * 1103515245u + 12345u;
        // Text-like: words from a small alphabet, so that copies are common.
        data.push_back(static_cast<char>('a' + (seed >> 16) % 12));
        if ((seed >> 8) % 7 == 0) data.push_back(' ');
    }
    const std::string packed = LzssEncode(data);
    for (auto _ : state)
        benchmark::DoNotOptimize(LzssDecode(packed, data.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_LzssDecode)->Unit(benchmark::kMillisecond);

void BM_LzssEncode(benchmark::State& state) {
    std::string data;
    uint32_t seed = 3;
    // A quarter of the decoder's input, from the same generator but without spaces.
    while (data.size() < (1u << 18)) {
        seed = seed * 1103515245u + 12345u;
        data.push_back(static_cast<char>('a' + (seed >> 16) % 12));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(LzssEncode(data));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_LzssEncode)->Unit(benchmark::kMillisecond);

// A 640 x 480 SPB picture with 4-bit deltas throughout.
void BM_SpbDecode(benchmark::State& state) {
    std::string bits;
    // Collects the bit stream as the characters 0 and 1, highest bit first: put(2, 3) appends
    // "010".
    auto put = [&](uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i)
            bits.push_back((v >> i & 1) ? '1' : '0');
    };
    put(640, 16);
    put(480, 16);
    for (int channel = 0; channel < 3; ++channel) {
        put(128, 8);
        // Each group codes four pixels in 3 + 4 * 4 = 19 bits, and 640 * 480 / 4 gives 76,800
        // groups for each channel.
        for (int g = 0; g < 640 * 480 / 4; ++g) {
            put(2, 3);  // 4 bits a pixel
            for (int p = 0; p < 4; ++p)
                put(static_cast<uint32_t>((g + p) % 16), 4);
        }
    }
    std::string data;
    // Packs eight characters into a byte and would drop an incomplete tail. There is none here: 32
    // + 3 * (8 + 76,800 * 19) = 4,377,656 bits, exactly 547,207 bytes.
    for (size_t i = 0; i + 8 <= bits.size(); i += 8)
        data.push_back(static_cast<char>(std::stoi(bits.substr(i, 8), nullptr, 2)));
    Surface s;
    for (auto _ : state) {
        SpbDecode(data, s);
        benchmark::DoNotOptimize(s.pixels.data());
    }
    // Items are pixels, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_SpbDecode)->Unit(benchmark::kMillisecond);

}  // namespace
