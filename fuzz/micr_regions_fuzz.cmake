set(FUZZ_LIBS sparlo_micr_regions)
