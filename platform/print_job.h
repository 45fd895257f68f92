#pragma once
#include <string>
#include <vector>

// Printing through CUPS: the printers come from "lpstat -e", a page goes to "lp" as a PDF.
// Both programs are started with fork and exec, never through a shell, so printer names and
// paths are passed as they are; each run is bounded in time and in the output read.
namespace topo::print {

// The programs used (tests point them at stand-ins).
struct PrintTools {
  std::string lp = "lp";
  std::string lpstat = "lpstat";
  int timeoutMs = 10000;
};

struct ProgramRun {
  bool started = false;   // the program could be executed
  bool timedOut = false;  // it was stopped after the time-out
  int exitStatus = -1;    // its exit status when it ended by itself
  std::string output;     // its standard output, at most 64 KB
};

// Runs argv[0] (looked up in PATH) with the arguments, standard input from /dev/null.
ProgramRun runProgram(const std::vector<std::string>& argv, int timeoutMs);

// The CUPS destinations, one per line of "lpstat -e"; names with characters other than
// printable ASCII are left out. Empty when CUPS is absent or has none.
std::vector<std::string> listPrinters(const PrintTools& tools = {});

// Queues the PDF file on the printer: one copy, job titled "Topolumina". False with a message.
bool sendToPrinter(const PrintTools& tools, const std::string& printer, const std::string& pdfPath,
                   std::string& error);

}  // namespace topo::print
