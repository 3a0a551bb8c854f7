set(FUZZ_LIBS sparlo_fw7_data)
