set(BENCH_LIBS SparloPlatform sparlo_testing)
