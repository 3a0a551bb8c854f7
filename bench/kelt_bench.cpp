// The archive tool on a generated 20 MB tree of text and random binaries:
// packing against zlib level 9 of the same bytes as one stream (goal: within
// 1.2x), unpacking against inflating that stream (goal: within 1.5x); and
// unpacking a copy of the system's documentation (about 5 000 small files)
// against tar unpacking the same tree from a gzip'd tar (goal: within 1.2x).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <random>
#include <string>

#include "archive/kelt_extracter.h"
#include "archive/kelt_maker.h"
#include "bench_ratio.h"
#include "framework6/rtl/init.h"

namespace {

namespace fs = std::filesystem;

// The process id in the name keeps simultaneous runs apart; main removes the whole folder after
// the benchmarks.
const fs::path kFolder = fs::temp_directory_path() / ("kelt_bench_" + std::to_string(getpid()));

// 40 files of 512 KiB in four folders, alternately words and random bytes;
// returns all their bytes as one string.
std::string MakeTree() {
  // The word loop can pass 512 KiB by up to 7 bytes before resize trims it; even i gives words,
  // odd i random bytes, and i % 4 puts ten files in each of four folders, 40 × 512 KiB = 20 MiB in
  // all.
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
    // all holds the files' bytes in the order they were written, the single input Zlib9
    // compresses.
    all += data;
  }
  return all;
}

// oneStream is written by Zlib9 and read by Inflate, so Inflate needs Zlib9 to have run before it
// in the same process, as the registration order has it.
std::string all, oneStream;

// Regular files of /usr/share/doc (at most 5 000), copied with their folders.
int MakeDocTree() {
  const fs::path from = "/usr/share/doc", to = kFolder / "doc";
  int files = 0;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(from, error); !error && it != fs::recursive_directory_iterator() && files < 5000;
       it.increment(error)) {
    // is_regular_file follows links, so is_symlink is tested too to leave out links to regular
    // files; relative keeps each file's folders below doc.
    if (!it->is_regular_file() || it->is_symlink()) continue;
    const fs::path target = to / fs::relative(it->path(), from);
    fs::create_directories(target.parent_path());
    if (fs::copy_file(it->path(), target, error)) ++files;
  }
  return files;
}

void PrepareDocArchives() {
  fw6::TOwned<rumbo::CKeltMaker> maker(fw6::New<rumbo::CKeltMaker>(nullptr));
  maker->Archive.Folder = (kFolder / "doc").string();
  maker->Archive.FileName = (kFolder / "doc.rar").string();
  maker->Execute();
  // -C with the parent folder stores the tree under doc; a tar failure is only printed here, and
  // TarXzfSmallFiles then reports its own error.
  const std::string tar = "tar czf '" + (kFolder / "doc.tar.gz").string() + "' -C '" + kFolder.string() + "' doc";
  if (std::system(tar.c_str()) != 0) std::fprintf(stderr, "tar could not pack the tree\n");
}

// A fresh, empty destination for each run; making it is not timed.
fs::path FreshFolder(benchmark::State& state, const char* name) {
  state.PauseTiming();
  const fs::path folder = kFolder / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  state.ResumeTiming();
  return folder;
}

void UnpackSmallFiles(benchmark::State& state) {
  for (auto _ : state) {
    const fs::path out = FreshFolder(state, "doc-kelt");
    // A new extracter each iteration, so its construction is part of the time, as in Pack and
    // Unpack.
    fw6::TOwned<rumbo::CKeltExtracter> extracter(fw6::New<rumbo::CKeltExtracter>(nullptr));
    extracter->Archive.Folder = out.string();
    extracter->Archive.FileName = (kFolder / "doc.rar").string();
    extracter->Execute();
  }
}

void TarXzfSmallFiles(benchmark::State& state) {
  for (auto _ : state) {
    const fs::path out = FreshFolder(state, "doc-tar");
    const std::string tar = "tar xzf '" + (kFolder / "doc.tar.gz").string() + "' -C '" + out.string() + "'";
    if (std::system(tar.c_str()) != 0) state.SkipWithError("tar failed");
  }
}

void Pack(benchmark::State& state) {
  for (auto _ : state) {
    fw6::TOwned<rumbo::CKeltMaker> maker(fw6::New<rumbo::CKeltMaker>(nullptr));
    maker->Archive.Folder = (kFolder / "tree").string();
    maker->Archive.FileName = (kFolder / "tree.rar").string();
    maker->Execute();
  }
}

// compressBound sizes the buffer for the worst case; compress2 shrinks length to the bytes written
// and resize trims oneStream to them.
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
    // Unlike the small-files runs this folder is not made fresh, so later passes write over the
    // files of the first.
    extracter->Archive.Folder = (kFolder / "out").string();
    extracter->Archive.FileName = (kFolder / "tree.rar").string();
    extracter->Execute();
  }
}

void Inflate(benchmark::State& state) {
  // The buffer is sized to the original bytes once, outside the timed loop; length is reset each
  // pass because uncompress overwrites it with the bytes produced.
  std::string out(all.size(), '\0');
  for (auto _ : state) {
    uLongf length = out.size();
    uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(oneStream.data()),
               oneStream.size());
    benchmark::DoNotOptimize(out.data());
  }
}

// Fixed iteration counts put "/iterations:N" in each name, the names main looks up.
BENCHMARK(Pack)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Zlib9)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Unpack)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Inflate)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(UnpackSmallFiles)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(TarXzfSmallFiles)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The framework session spans all of main, from building the trees to the last extract.
  fw6::CFrameworkSession session;
  all = MakeTree();
  std::printf("documentation tree: %d files\n", MakeDocTree());
  PrepareDocArchives();
  benchmark::Initialize(&argc, argv);
  sparlo_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A ratio of 1.0 means equal time; Pack at 1.8 s against Zlib9 at 1.6 s gives 1.125, within the
  // goal of 1.2.
  sparlo_bench::PrintRatio("kelt_pack_vs_zlib9", reporter.Seconds("Pack/iterations:2") / reporter.Seconds("Zlib9/iterations:2"), 1.2);
  sparlo_bench::PrintRatio("kelt_unpack_vs_inflate",
                           reporter.Seconds("Unpack/iterations:3") / reporter.Seconds("Inflate/iterations:3"), 1.5);
  sparlo_bench::PrintRatio("kelt_unpack_vs_tar_xzf_small_files",
                           reporter.Seconds("UnpackSmallFiles/iterations:5") /
                               reporter.Seconds("TarXzfSmallFiles/iterations:5"),
                           1.2);
  benchmark::Shutdown();
  fs::remove_all(kFolder);
  return 0;
}
