set(BENCH_LIBS sparlo_processor sparlo_testing)
