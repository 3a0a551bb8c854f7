set(FUZZ_LIBS sparlo_vcl_engines)
