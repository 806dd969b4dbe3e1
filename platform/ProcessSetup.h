#pragma once

// What the process sets up for itself before anything else runs.
namespace ProcessSetup {

// Linux: raises the soft limit of open files to the hard limit (a desktop's usual soft limit,
// 1,024, is soon reached by many connections at once), and ignores SIGXFSZ, so that a
// write past a file-size limit fails with its reason instead of ending the program
// with the user's text.
void Prepare();

} // namespace ProcessSetup
