set(FUZZ_LIBS sparlo_fw6_data)
