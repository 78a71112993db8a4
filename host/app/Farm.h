// Batch rendering of a saved scene and its frames on a Slurm cluster: the
// application's `--render` option and its `farm` subcommands.
#pragma once

namespace zinnor::app {

/// Runs `zinnor [--plugin-path DIR]... --render SCENE ...` or `zinnor
/// [--plugin-path DIR]... farm submit|status|check ...` and returns the exit
/// status; returns -1, having done nothing, for any other command line, which
/// the ordinary options then handle.
int runBatchOrFarm(int argc, char** argv);

/// The usage lines of the batch and farm commands, for the application's help.
extern const char kBatchUsage[];

}  // namespace zinnor::app
