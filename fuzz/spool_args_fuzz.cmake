set(FUZZ_LIBS SparloSpoolCommandLine)
