#pragma once
// The subcommands of orvana-export. Each gets the arguments after its own
// name, prints what it wrote on standard output and its complaints on
// standard error, and answers the exit status: 0 on success, 1 on an
// unreadable or refused input (or a failed write), 2 on a usage error.

#include <string>

// orvana-export clip FILE --from SECONDS --to SECONDS [-o OUT]
int RunClipCommand(int argc, char** argv);
// orvana-export evidence FILE... -o DIR [--zip]
int RunEvidenceCommand(int argc, char** argv);
// orvana-export repair CUT.MP4 [--reference GOOD.MP4] [-o OUT]
int RunRepairCommand(int argc, char** argv);

// The user's pictures folder (XDG_PICTURES_DIR of user-dirs.dirs, else
// ~/Pictures): the default outputs go below it, never beside a recording.
std::string PicturesFolder();
// Makes `path` and the folders above it; false when one cannot be made.
bool MakeFolders(const std::string& path);
