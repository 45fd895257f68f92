#pragma once
// Inputs of a few hundred KB for the file-reader fuzz targets. A picture of zeros that decodes
// to 256 MiB takes some 260 KB, so with libFuzzer's default of 4 KB (or the largest seed) the
// targets never try files whose pictures together pass what one file may hold. Unless the
// command line gives -max_len, the targets take inputs up to 1 MiB.
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return 0;
  static char maxLen[] = "-max_len=1048576";
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + (*argc > 0 ? 1 : 0), maxLen);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
  return 0;
}
