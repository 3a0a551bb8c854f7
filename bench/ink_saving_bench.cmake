set(BENCH_LIBS sparlo_processor)
