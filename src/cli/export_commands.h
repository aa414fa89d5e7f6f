#pragma once
// The subcommands of orvana-export. Each gets the arguments after its own
// name, prints what it wrote on standard output and its complaints on
// standard error, and answers the exit status: 0 on success, 1 on an
// unreadable or refused input (or a failed write), 2 on a usage error.

// orvana-export clip FILE --from SECONDS --to SECONDS [-o OUT]
int RunClipCommand(int argc, char** argv);
// orvana-export evidence FILE... -o DIR [--zip]
int RunEvidenceCommand(int argc, char** argv);
