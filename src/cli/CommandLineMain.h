#pragma once

namespace brackenfold {

// Runs the command given on the command line; returns the exit code.
int RunCommandLine(int argc, char** argv);

} // namespace brackenfold
