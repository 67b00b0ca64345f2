// A library without any server export.
extern "C" int fixture_nothing() { return 0; }
