set(FUZZ_LIBS sparlo_wend_network)
