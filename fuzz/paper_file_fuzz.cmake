set(FUZZ_LIBS SparloCups)
