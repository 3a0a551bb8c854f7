set(FUZZ_LIBS SparloCupsRoad)
