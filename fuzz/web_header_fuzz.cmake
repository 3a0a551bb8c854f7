set(FUZZ_LIBS SparloWeb)
