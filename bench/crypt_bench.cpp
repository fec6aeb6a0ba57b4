// The enciphered file layer against plain RC4 over the same bytes.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/CryptHandle.h"

namespace fs = std::filesystem;
using namespace tolv;

namespace {

constexpr int64_t kFileSize = 64 << 20;

// The static makes the file on the first call only; later benchmarks and arguments read the same
// one.
const fs::path& EncipheredFile() {
    static const fs::path path = [] {
        std::string pattern = (fs::temp_directory_path() / "tolvcrypt-XXXXXX").string();
        fs::path dir = ::mkdtemp(pattern.data());
        fs::path file = dir / "data";
        // Every byte is 1, despite the vector's name. They are written through a plain stream, not
        // the cipher layer; the benchmarks time the reading and do not check what the bytes
        // decipher to.
        std::vector<char> zeros(kFileSize, 1);
        std::ofstream(file, std::ios::binary).write(zeros.data(), kFileSize);
        return file;
    }();
    return path;
}

// The limit: one RC4 stream over the same number of bytes.
void BM_PlainRc4(benchmark::State& state) {
    // OpenSSL 3 keeps RC4 in the legacy provider. Loading a provider explicitly stops the default
    // one from loading by itself, so both are loaded.
    OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER_load(nullptr, "default");
    EVP_CIPHER* rc4 = EVP_CIPHER_fetch(nullptr, "RC4", "provider=legacy");
    std::vector<unsigned char> buf(64 << 10);
    const unsigned char key[16] = {1, 2, 3};
    for (auto _ : state) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_CipherInit_ex2(ctx, rc4, key, nullptr, 1, nullptr);
        int n = 0;
        // The context carries the key stream from call to call, so these 1024 updates of 64 KiB,
        // done in place, form one stream under a single key setup.
        for (int64_t at = 0; at < kFileSize; at += static_cast<int64_t>(buf.size())) {
            EVP_CipherUpdate(ctx, buf.data(), &n, buf.data(), static_cast<int>(buf.size()));
        }
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(buf.data());
    }
    EVP_CIPHER_free(rc4);
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_PlainRc4)->MinTime(2)->Unit(benchmark::kMillisecond);

// Arg 0: block keys made afresh on every pass; 1: kept from pass to pass, as
// an engine keeps them for every file of its game.
void BM_CryptRead64K(benchmark::State& state) {
    const fs::path& file = EncipheredFile();
    std::vector<char> buf(64 << 10);
    IO::BlockKeyCache kept;
    for (auto _ : state) {
        // Declared ahead of the handle and destroyed after CryptClose, so an open handle never
        // outlives the cache it was given.
        IO::BlockKeyCache fresh;
        CryptHandle* h = CryptOpen(file, "rb", DefaultDataKey(), state.range(0) ? &kept : &fresh);
        while (CryptRead(buf.data(), static_cast<int64_t>(buf.size()), 1, h) > 0) {
        }
        CryptClose(h);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_CryptRead64K)->Arg(0)->Arg(1)->MinTime(2)->Unit(benchmark::kMillisecond);

void BM_CryptGetc(benchmark::State& state) {
    const fs::path& file = EncipheredFile();
    IO::BlockKeyCache kept;
    for (auto _ : state) {
        IO::BlockKeyCache fresh;
        CryptHandle* h = CryptOpen(file, "rb", DefaultDataKey(), state.range(0) ? &kept : &fresh);
        int64_t sum = 0;
        // One call for each byte, about 67 million a pass, so the cost of a call dominates here,
        // where BM_CryptRead64K spreads it over 64 KiB.
        for (int c = CryptGetc(h); c != -1; c = CryptGetc(h))
            sum += c;
        benchmark::DoNotOptimize(sum);
        CryptClose(h);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_CryptGetc)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
