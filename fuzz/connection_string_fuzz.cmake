set(FUZZ_LIBS SparloDatabase)
