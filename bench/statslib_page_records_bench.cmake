find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
set(BENCH_LIBS SparloPlatform SparloDatabase PkgConfig::SQLITE3 sparlo_statslib)
