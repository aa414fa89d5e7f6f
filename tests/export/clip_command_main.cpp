// The clip subcommand alone in a process of its own, so that what it writes
// on standard error can be checked from a fresh libav* state.

int RunClipCommand(int argc, char** argv);

int main(int argc, char** argv) { return RunClipCommand(argc - 1, argv + 1); }
