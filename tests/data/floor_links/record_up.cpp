// A record-floor member that calls the terminal floor through a declaration
// written by hand: no include shows it, the link check must.
int FixtureHigh();
int FixtureUp() { return FixtureHigh(); }
