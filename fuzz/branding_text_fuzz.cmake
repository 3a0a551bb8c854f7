set(FUZZ_LIBS SparloConfigCore)
