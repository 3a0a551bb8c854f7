find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
set(BENCH_LIBS sparlo_dbsetup sparlo_testing sparlo_testing_usage SparloPlatform PkgConfig::SQLITE3)
