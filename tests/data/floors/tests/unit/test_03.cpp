// one of too many tests
