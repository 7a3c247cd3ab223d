// The test process's own temporary folder: two test runs on one machine (two checkouts, a
// CI job beside a developer) never meet in it, so files in it may have fixed names.
#pragma once
#include <string>

namespace pqtest {

// A folder made (mkdtemp, under TMPDIR or /tmp) at the first call and removed with its
// contents when the process that made it exits; a forked child leaves it alone. Others
// may pass through it but not list it, so a server run as another user can live in a
// folder below it. Aborts the test program when no folder can be made.
const std::string& ProcessTempDir();

}  // namespace pqtest
