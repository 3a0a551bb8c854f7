set(FUZZ_LIBS sparlo_processor)
