set(FUZZ_LIBS SparloIpc)
