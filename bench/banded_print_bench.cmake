set(BENCH_LIBS sparlo_support sparlo_testing)
