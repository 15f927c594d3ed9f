// The bottom floor of the link check's fixture: defines what others call.
int FixtureLow() { return 1; }
