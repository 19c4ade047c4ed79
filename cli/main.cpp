// gorsalc: the compiler and build driver for scripts, Makefiles, editors and CI.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/build_command.h"
#include "cli/exit_status.h"
#include "cli/load_command.h"
#include "cli/loader_commands.h"
#include "cli/lsp_server.h"
#include "cli/monitor_command.h"
#include "cli/rom_command.h"
#include "cli/sim_command.h"
#include "cli/sim_serve.h"
#include "cli/standard_output.h"

namespace {

using cli::ExitSuccess;
using cli::ExitUsage;

// Printed whole to standard output by --help, and to standard error after the message of a usage
// error. The defaults and limits in it are plain text, so a change to a constant such as
// MonitorBaudDefault has to be made here too.
constexpr const char* Usage =
    "usage: gorsalc build [--kasm] [--top TOPFILE] [--listing PATH] [--doc PATH] [--info] FILE\n"
    "       gorsalc ports\n"
    "       gorsalc hardware [--port N]\n"
    "       gorsalc load [--kasm] [--port N] [--monitor [--baud B]] FILE\n"
    "       gorsalc monitor [--port N] [--baud B]\n"
    "       gorsalc rom compose [BOOTER] | text | laker | interpreter [--bin PATH] FILE |\n"
    "                   font [FILE]\n"
    "       gorsalc sim [--kasm] [--hardware V] [--cycles N | --seconds S] [--serial PIN:BAUD]\n"
    "                   [--hub ADDR:LONGS] [--vars N] [--vcd PATH] FILE\n"
    "       gorsalc sim --serve [--hardware V] [--serial PIN:BAUD]\n"
    "       gorsalc lsp\n"
    "       gorsalc --help | --version\n"
    "\n"
    "  build      build FILE's tree of objects, writing X.obj and X.TXT beside every source\n"
    "             X.brel2 it compiles\n"
    "  --kasm     compile a KASM2-only program (no object header or PUB method)\n"
    "  --top      build TOPFILE's tree instead, with FILE as the current file\n"
    "  --listing  write the listing to PATH (- for standard output)\n"
    "  --doc      write the documentation to PATH (- for standard output)\n"
    "  --info     print what the object info window shows: the program, variable and\n"
    "             stack/free sizes in longs, the clock mode and frequencies\n"
    "  ports      list COM1..COM9 with the device behind each\n"
    "  hardware   search the chip, from COM N (default 1) on, and show its version\n"
    "  load       build FILE, compose its RAM image (--kasm: the KASM2 program alone; otherwise\n"
    "             the Brel2 program behind the interpreter, also written to X.BIN) and download\n"
    "             it, searching the chip from COM N (default 1) on; --monitor then goes on\n"
    "             into the monitor on the port the chip was found on\n"
    "  monitor    standard input to COM N (default 1) at B baud (default 115,200) and the\n"
    "             port to standard output; a terminal is in raw mode meanwhile and Ctrl+]\n"
    "             ends it, as does the end of standard input\n"
    "  rom        the ROM tools, writing their files in the working folder, CR LF line ends:\n"
    "             compose builds BOOTER (default: ROM_Booter.brel2 in the library folder), its\n"
    "             .obj and .TXT beside it, and writes ROM; text writes ROMCODE.TXT and laker\n"
    "             ROMCODE0.ASC..ROMCODE3.ASC from ROM_Booter.obj; interpreter builds FILE and\n"
    "             writes InterpreterUnit.pas (--bin: also its 5,024 bytes from $0E80 to PATH,\n"
    "             for an image that ends at $2220); font writes the data of FONT_8_12.BMP to\n"
    "             FILE or standard output\n"
    "  sim        build FILE, compose its RAM image as load does and run it on a simulated chip\n"
    "             of version V (default F) at 80 MHz until every cog stops, N clocks or S\n"
    "             seconds pass, or Ctrl+C; print what pin 62 sends at 115,200 baud (--serial:\n"
    "             another pin and rate), then LONGS longs from hub address ADDR (decimal or\n"
    "             $hex) and N longs of the top object's variables; --vcd writes every pin\n"
    "             change to PATH; a fault, or a Brel2 program that stopped on an error (an\n"
    "             abort that no trap caught too), is reported with exit status 4; --serve\n"
    "             prints the path of a pseudo-terminal and acts there as a chip of version V\n"
    "             on a serial port: it takes downloads and runs them in real time, pin 62\n"
    "             (--serial: PIN) sending and pin 63 receiving at the baud rate, until SIGINT\n"
    "             or SIGTERM\n"
    "  lsp        serve the Language Server Protocol on standard input and output\n";

// Returns the usage exit status so that a parser can print and leave in one statement, return
// UsageError(...). TakePortOrBaud is the exception: it drops the status and signals -1 instead.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "gorsalc: %s\n%s", message.c_str(), Usage);
  return ExitUsage;
}

// The one FILE operand of a command: 0 when arg is taken as it, else the usage error for an
// unknown option or a second file.
int TakeOperand(const std::string& arg, std::string& file) {
  // A lone "-" is one character long and so passes as a file name. An option whose value is
  // missing also ends up here, because the callers match it only when an argument follows: "build
  // --top" reports --top as incomplete.
  if (arg.size() > 1 && arg[0] == '-') return UsageError("unknown or incomplete option " + arg);
  // An empty string means that no FILE has been taken yet, which is also what the callers test
  // after their loops.
  if (!file.empty()) return UsageError("more than one FILE given");
  file = arg;
  return 0;
}

// Parsing starts at argv[2], behind the program name and the command. Options and FILE may come in
// any order, and a repeated option keeps its last value.
int Build(int argc, char** argv) {
  cli::BuildOptions options;
  for (int i = 2; i < argc; i++) {
    std::string arg = argv[i];
    // Guards each argv[++i] below: on the last argument this is false, so the null pointer at
    // argv[argc] is not made into a string.
    bool hasValue = i + 1 < argc;
    if (arg == "--kasm") {
      options.Kasm = true;
    } else if (arg == "--info") {
      options.Info = true;
    } else if (arg == "--top" && hasValue) {
      // Moving i past the value keeps the loop from reading it again as FILE. The value itself is
      // not examined, so in "--top --info" the word --info becomes TOPFILE.
      options.Top = argv[++i];
    } else if ((arg == "--listing" || arg == "--doc") && hasValue) {
      (arg == "--listing" ? options.Listing : options.Doc) = argv[++i];
    } else if (int status = TakeOperand(arg, options.File); status != 0) {
      return status;
    }
  }
  // Tested after the loop, since FILE may stand behind the options.
  if (options.File.empty()) return UsageError("no FILE given");
  return cli::RunBuild(options);
}

// A port number from 1 to 9, or 0 for anything else.
int PortNumber(const std::string& value) {
  // The length is tested first, so value[0] exists, and "10" is refused instead of being read as
  // port 1.
  if (value.size() != 1 || value[0] < '1' || value[0] > '9') return 0;
  return value[0] - '0';
}

// Accepts two shapes by their argument count: the bare command (argc 2) and --port with its value
// (argc 4). "hardware --port" has three arguments and gets the usage error.
int Hardware(int argc, char** argv) {
  int port = 1;
  if (argc == 4 && std::string(argv[2]) == "--port") {
    port = PortNumber(argv[3]);
    if (port == 0) return UsageError("--port takes a number from 1 to 9");
  } else if (argc != 2) {
    return UsageError("hardware takes only --port N");
  }
  return cli::RunHardware(port);
}

// --port N or --baud B at argv[i], taking its value; 0 when it is neither, -1 when it is one of
// them and the usage error is printed.
int TakePortOrBaud(int argc, char** argv, int& i, int& port, uint32_t& baud) {
  const std::string arg = argv[i];
  // Without a value the result is 0 and i stays put. Load then offers the argument to TakeOperand,
  // which reports it as incomplete, and Monitor gives its own usage error.
  if ((arg != "--port" && arg != "--baud") || i + 1 >= argc) return 0;
  // i is the caller's loop index, so the caller goes on behind the value.
  const std::string value = argv[++i];
  // The assignment inside the condition stores 0 in port when the value is bad. That does no harm
  // as long as callers give up on -1 without using the options.
  if (arg == "--port" && (port = PortNumber(value)) == 0) {
    UsageError("--port takes a number from 1 to 9");
    return -1;
  }
  if (arg == "--baud" && (baud = cli::BaudRate(value)) == 0) {
    UsageError("--baud takes a baud rate from 1 to " + std::to_string(cli::MonitorBaudMax));
    return -1;
  }
  return 1;
}

// An argument is tried as a flag, then as --port or --baud, and last as FILE, so TakeOperand sees
// only what nothing else has claimed.
int Load(int argc, char** argv) {
  cli::LoadOptions options;
  bool baudGiven = false;
  for (int i = 2; i < argc; i++) {
    std::string arg = argv[i];
    // Remembered separately because options.Baud cannot show whether the user typed a rate or it
    // still has its initial value.
    baudGiven = baudGiven || arg == "--baud";
    if (arg == "--kasm") {
      options.Kasm = true;
    } else if (arg == "--monitor") {
      options.Monitor = true;
    } else if (int taken = TakePortOrBaud(argc, argv, i, options.Port, options.Baud); taken != 0) {
      // A positive result means that the option and its value are stored, and the loop simply goes
      // on.
      if (taken < 0) return ExitUsage;
    } else if (int status = TakeOperand(arg, options.File); status != 0) {
      return status;
    }
  }
  if (options.File.empty()) return UsageError("no FILE given");
  // Checked once all arguments are read, so that --baud may stand before --monitor, as in "load
  // --baud 9600 --monitor FILE".
  if (baudGiven && !options.Monitor) return UsageError("--baud needs --monitor");
  return cli::RunLoad(options);
}

// There is no operand here, so whatever TakePortOrBaud does not take, a file name included, is a
// usage error.
int Monitor(int argc, char** argv) {
  cli::MonitorOptions options;
  for (int i = 2; i < argc; i++) {
    const int taken = TakePortOrBaud(argc, argv, i, options.Port, options.Baud);
    if (taken < 0) return ExitUsage;
    if (taken == 0) return UsageError("monitor takes only --port N and --baud B");
  }
  return cli::RunMonitor(options);
}

// What Rom needs to check a tool's arguments without knowing the tool. NeedsFile makes sense only
// together with TakesFile.
struct RomToolName {
  const char* Name;
  cli::RomTool Tool;
  bool TakesFile;
  bool NeedsFile;
  bool TakesImage;  // --bin PATH
};

// compose and font take a FILE but do without one, as an empty name selects their default. A new
// row also needs a case in RunTool, and its name belongs in Usage and in the message for a missing
// tool.
constexpr RomToolName RomTools[] = {
    {"compose", cli::RomTool::Compose, true, false, false},
    {"text", cli::RomTool::Text, false, false, false},
    {"laker", cli::RomTool::Laker, false, false, false},
    {"interpreter", cli::RomTool::Interpreter, true, true, true},
    {"font", cli::RomTool::Font, true, false, false},
};

// Finds the tool first, as its table row decides which of the remaining arguments are allowed.
int Rom(int argc, char** argv) {
  if (argc < 3) return UsageError("rom needs compose, text, laker, interpreter or font");
  const std::string name = argv[2];
  const RomToolName* tool = nullptr;
  for (const RomToolName& known : RomTools) {
    // The names in the table differ, so at most one row matches and the loop needs no early exit.
    if (name == known.Name) tool = &known;
  }
  if (tool == nullptr) return UsageError("unknown rom tool " + name);
  cli::RomOptions options;
  options.Tool = tool->Tool;
  for (int i = 3; i < argc; i++) {
    // For a tool without an image, --bin fails this test and TakeOperand reports it as an unknown
    // option.
    if (tool->TakesImage && std::string(argv[i]) == "--bin" && i + 1 < argc) {
      options.Image = argv[++i];
      // An empty Image means that no image is wanted, so an empty path would otherwise drop the
      // request silently.
      if (options.Image.empty()) return UsageError("--bin takes a PATH");
    } else if (int status = TakeOperand(argv[i], options.File); status != 0) {
      return status;
    }
  }
  // "rom text X" is refused here: TakeOperand accepts X for any tool, and the row then says that
  // text takes none.
  if (!tool->TakesFile && !options.File.empty()) return UsageError(name + " takes no FILE");
  if (tool->NeedsFile && options.File.empty()) return UsageError("no FILE given");
  return cli::RunRom(options);
}

int Sim(int argc, char** argv) {
  cli::SimOptions options;
  // RunCommand has made sure that argc is at least 2, so the range is valid. For a bare "gorsalc
  // sim" it is empty, which is answered with "no FILE given".
  const std::string error = cli::ParseSimOptions({argv + 2, argv + argc}, options);
  if (!error.empty()) return UsageError(error);
  return options.Serve ? cli::ServeSim(options) : cli::RunSim(options);
}

// Compares argv[1] with the command names and returns the exit status of the one that matches.
// Commands with arguments of their own get the whole argv and parse from index 2.
int RunCommand(int argc, char** argv) {
  if (argc < 2) return UsageError("no command given");
  std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    std::fputs(Usage, stdout);
    return ExitSuccess;
  }
  if (command == "--version") {
    std::printf("gorsalc %s\n", GORSAL_VERSION);
    return ExitSuccess;
  }
  if (command == "build") return Build(argc, argv);
  if (command == "ports" && argc == 2) return cli::RunPorts();
  if (command == "hardware") return Hardware(argc, argv);
  if (command == "load") return Load(argc, argv);
  if (command == "monitor") return Monitor(argc, argv);
  if (command == "rom") return Rom(argc, argv);
  if (command == "sim") return Sim(argc, argv);
  // 0 and 1 are the descriptors of standard input and output.
  if (command == "lsp" && argc == 2) return cli::RunLanguageServer(0, 1);
  return UsageError("unknown command " + command);
}

}  // namespace

// The command has returned, its output written, before FinishStandardOutput gets its status and
// gives the exit status of the process.
int main(int argc, char** argv) {
  return cli::FinishStandardOutput(RunCommand(argc, argv));
}
