// The archive tool on a generated 20 MB tree of text and random binaries:
// packing against zlib level 9 of the same bytes as one stream (goal: within
// 1.2x), unpacking against inflating that stream (goal: within 1.5x).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "archive/kelt_extracter.h"
#include "archive/kelt_maker.h"
#include "bench_ratio.h"
#include "framework6/rtl/init.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFolder = fs::temp_directory_path() / ("kelt_bench_" + std::to_string(getpid()));

// 40 files of 512 KiB in four folders, alternately words and random bytes;
// returns all their bytes as one string.
std::string MakeTree() {
  std::mt19937 random(7);
  const char* words[] = {"toner ", "page ", "savings ", "printer ", "level ", "check ", "line ", "ink\r\n"};
  std::string all;
  for (int i = 0; i < 40; ++i) {
    std::string data;
    data.reserve(512 * 1024);
    while (data.size() < 512 * 1024) {
      if (i % 2 == 0)
        data += words[random() % 8];
      else
        data += char(random());
    }
    data.resize(512 * 1024);
    const fs::path file = kFolder / "tree" / ("folder" + std::to_string(i % 4)) / ("file" + std::to_string(i) + ".bin");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << data;
    all += data;
  }
  return all;
}

std::string all, oneStream;

void Pack(benchmark::State& state) {
  for (auto _ : state) {
    fw6::TOwned<rumbo::CKeltMaker> maker(fw6::New<rumbo::CKeltMaker>(nullptr));
    maker->Archive.Folder = (kFolder / "tree").string();
    maker->Archive.FileName = (kFolder / "tree.rar").string();
    maker->Execute();
  }
}

void Zlib9(benchmark::State& state) {
  for (auto _ : state) {
    uLongf length = compressBound(uLong(all.size()));
    oneStream.assign(length, '\0');
    compress2(reinterpret_cast<Bytef*>(oneStream.data()), &length, reinterpret_cast<const Bytef*>(all.data()),
              all.size(), 9);
    oneStream.resize(length);
  }
}

void Unpack(benchmark::State& state) {
  for (auto _ : state) {
    fw6::TOwned<rumbo::CKeltExtracter> extracter(fw6::New<rumbo::CKeltExtracter>(nullptr));
    extracter->Archive.Folder = (kFolder / "out").string();
    extracter->Archive.FileName = (kFolder / "tree.rar").string();
    extracter->Execute();
  }
}

void Inflate(benchmark::State& state) {
  std::string out(all.size(), '\0');
  for (auto _ : state) {
    uLongf length = out.size();
    uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(oneStream.data()),
               oneStream.size());
    benchmark::DoNotOptimize(out.data());
  }
}

BENCHMARK(Pack)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Zlib9)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Unpack)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Inflate)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  fw6::CFrameworkSession session;
  all = MakeTree();
  benchmark::Initialize(&argc, argv);
  sparlo_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  sparlo_bench::PrintRatio("kelt_pack_vs_zlib9", reporter.Seconds("Pack/iterations:2") / reporter.Seconds("Zlib9/iterations:2"), 1.2);
  sparlo_bench::PrintRatio("kelt_unpack_vs_inflate",
                           reporter.Seconds("Unpack/iterations:3") / reporter.Seconds("Inflate/iterations:3"), 1.5);
  benchmark::Shutdown();
  fs::remove_all(kFolder);
  return 0;
}
