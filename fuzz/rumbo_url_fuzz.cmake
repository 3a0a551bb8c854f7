set(FUZZ_LIBS sparlo_updater)
