find_package(ZLIB REQUIRED)
set(BENCH_LIBS sparlo_archive ZLIB::ZLIB)
