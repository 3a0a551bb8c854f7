set(FUZZ_LIBS sparlo_archive)
