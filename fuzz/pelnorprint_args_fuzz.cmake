set(FUZZ_LIBS sparlo_tools)
