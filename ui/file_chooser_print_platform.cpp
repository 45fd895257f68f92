// The printing layer lives in platform/ (print_*.cpp), but platform/CMakeLists.txt names its
// sources one by one and does not list these yet. Until it does, they are built into the
// toolkit library here, beside the print window that uses them.
// TODO(platform/CMakeLists.txt): add print_deflate.cpp print_page.cpp print_file.cpp
// print_job.cpp to topo_platform, then delete this file.
#include "platform/print_deflate.cpp"
#include "platform/print_file.cpp"
#include "platform/print_job.cpp"
#include "platform/print_page.cpp"
