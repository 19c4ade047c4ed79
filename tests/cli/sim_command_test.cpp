// gorsalc sim: its options, the real program's outputs and exit statuses, and a Brel2 image
// booted through the interpreter's entry.
#include "cli/sim_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "compiler/core/compiler_interface.h"
#include "loader/ram_image.h"
#include "tests/compiler/compile_support.h"
#include "tests/simulator/vcd_reader.h"

namespace {

namespace fs = std::filesystem;

struct ParseCase {
  std::vector<std::string> Args;
  std::string Error;
};

TEST(SimOptionsTest, UsageErrorsNameTheProblem) {
  // The --hub cases turn on the end of the range: $7FFFC plus two longs ends at $80004, and $8000
  // plus one long at $8004. The first of them names no version and is judged as version F, the
  // default. A count of 0 longs is refused as a malformed value, and 1e6 fails because the number
  // must be plain digits.
  const ParseCase cases[] = {
      {{}, "no FILE given"},
      {{"a", "b"}, "more than one FILE given"},
      {{"--hardware", "G", "a"}, "--hardware takes a version letter from A to F"},
      {{"--hardware"}, "unknown or incomplete option --hardware"},
      {{"--cycles", "0", "a"}, "--cycles takes a number of clocks above 0"},
      {{"--cycles", "1e6", "a"}, "--cycles takes a number of clocks above 0"},
      {{"--seconds", "-1", "a"}, "--seconds takes a number of seconds above 0, such as 0.1"},
      {{"--cycles", "5", "--seconds", "1", "a"}, "--cycles and --seconds exclude each other"},
      {{"--serial", "64:9600", "a"},
       "--serial takes PIN:BAUD, a pin from 0 to 63 and a baud rate from 1 to 40000000"},
      {{"--serial", "62", "a"},
       "--serial takes PIN:BAUD, a pin from 0 to 63 and a baud rate from 1 to 40000000"},
      {{"--hub", "$10000:0", "a"},
       "--hub takes ADDR:LONGS, an address (decimal or $hex) and a number of longs"},
      {{"--hub", "$7FFFC:2", "a"}, "--hub reaches beyond the hub memory of version F"},
      {{"--hardware", "C", "--hub", "$8000:1", "a"},
       "--hub reaches beyond the hub memory of version C"},
      {{"--kasm", "--vars", "3", "a"}, "--vars needs a Brel2 program, not --kasm"},
      {{"--vars", "x", "a"}, "--vars takes a number above 0"},
      {{"--fast", "a"}, "unknown or incomplete option --fast"},
      {{"--serve", "a"}, "--serve takes no FILE"},
      {{"--serve", "--cycles", "5"}, "--serve takes only --hardware and --serial"},
  };
  for (const ParseCase& c : cases) {
    // Fresh options for each case keep values read before an error from reaching the next one.
    cli::SimOptions options;
    EXPECT_EQ(cli::ParseSimOptions(c.Args, options), c.Error) << c.Error;
  }
}

TEST(SimOptionsTest, ValuesAreRead) {
  cli::SimOptions options;
  // An empty string means success. ASSERT stops here otherwise, since the fields below would mean
  // nothing.
  ASSERT_EQ(cli::ParseSimOptions({"--kasm", "--hardware", "B", "--seconds", "0.25", "--serial",
                                  "5:9600", "--hub", "$1F00:3", "--vcd", "out.vcd", "prog"},
                                 options),
            "");
  EXPECT_TRUE(options.Kasm);
  EXPECT_EQ(options.Hardware, 'B');
  // Seconds are stored as clocks at 80 MHz: 0.25 times 80,000,000 is 20,000,000.
  EXPECT_EQ(options.Cycles, 20'000'000u);
  EXPECT_EQ(options.SerialPin, 5u);
  EXPECT_EQ(options.Baud, 9600u);
  EXPECT_EQ(options.HubAddress, 0x1F00u);
  EXPECT_EQ(options.HubLongs, 3u);
  EXPECT_EQ(options.Vcd, "out.vcd");
  EXPECT_EQ(options.File, "prog");
  // Without a $ the hub address is decimal. The options not given here show the defaults, pin 62
  // at 115,200 baud and a Brel2 program.
  cli::SimOptions decimal;
  ASSERT_EQ(cli::ParseSimOptions({"--cycles", "123", "--hub", "4096:1", "p"}, decimal), "");
  EXPECT_EQ(decimal.Cycles, 123u);
  EXPECT_EQ(decimal.HubAddress, 4096u);
  EXPECT_FALSE(decimal.Kasm);
  EXPECT_EQ(decimal.SerialPin, 62u);
  EXPECT_EQ(decimal.Baud, 115200u);
}

struct Outcome {
  int Status;
  std::string Out;
  std::string Err;
};

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// alike to the caller.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SimCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("gorsalc_sim_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // The arguments pass through the shell, so an address such as $1000 needs single quotes or the
  // shell would expand it. The command runs in the test's own working folder, which is why callers
  // give full paths.
  Outcome Sim(const std::string& arguments) {
    const std::string err = (dir_ / "stderr").string();
    const std::string command = std::string(GORSALC_PATH) + " sim " + arguments + " 2>" + err;
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char chunk[4096];
    // The pipe is drained before pclose, so the program can finish writing however much it prints.
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, got);
    const int status = pclose(pipe);
    return {WEXITSTATUS(status), out, ReadText(err)};
  }

  fs::path dir_;
};

// A byte sent bit by bit on a pin: start bit, 8 data bits, stop bit, each clocksPerBit long (the
// loop's SHR, DRVC and DJNZ take 8 clocks, its WAITX 2 more than its delay).
std::vector<std::string> BitBanged(int pin, int clocksPerBit) {
  // The delay long is what remains of a bit after the loop's 10 clocks, so 694 clocks a bit give a
  // delay of 684. clocksPerBit must therefore be at least 10.
  const std::string p = std::to_string(pin);
  // The pin first idles high for 10,000 clocks, so that the start bit is seen as a fall. "A" is
  // $41; shifted left by one and joined with $200 it is $282. SHR hands out its bits from the
  // lowest: a 0 as start bit, the eight data bits, and a 1 as stop bit, ten in all. Stopping its
  // own cog then ends the run.
  return {"DAT",
          "        ORG",
          "        DRVH    #" + p,
          "        WAITX   ##10000",
          "        MOV     bits, ##\"A\" << 1 | $200",
          "        MOV     count, #10",
          "loop    SHR     bits, #1 WC",
          "        DRVC    #" + p,
          "        WAITX   delay",
          "        DJNZ    count, #loop",
          "        COGID   count",
          "        COGSTOP count",
          "bits    LONG    0",
          "count   LONG    0",
          "delay   LONG    " + std::to_string(clocksPerBit - 10)};
}

TEST_F(SimCommandTest, SerialBytesOfAPinAppearOnStandardOutput) {
  // 694 clocks a bit: 115,274 baud; 8,333: 9,600 baud.
  const fs::path fast = Write("fast.brel2", BitBanged(62, 694));
  Outcome run = Sim("--kasm " + fast.string());
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "A");
  EXPECT_EQ(run.Err, "");

  // Pin 5 is not the default, so this output depends on --serial. At 80 MHz, 8,333 clocks a bit
  // are 9,600 baud.
  const fs::path slow = Write("slow.brel2", BitBanged(5, 8333));
  EXPECT_EQ(Sim("--kasm --serial 5:9600 " + slow.string()).Out, "A");
  // Read at the wrong rate, the bits make no byte.
  EXPECT_EQ(Sim("--kasm --serial 5:115200 " + slow.string()).Out, "");

  // Here the smart pin of pin 62 does the sending. The busy loop polls it until it reads zero;
  // without that wait the cog could stop, and the run end, before "k" has gone out.
  const fs::path smart =
      Write("smart.brel2",
            {"DAT", "        ORG", "        WRPIN   #%11110 << 1, #62",
             "        WXPIN   ##694 << 16 | 7, #62", "        DIRH    #62",
             "        WYPIN   #\"o\", #62", "        AKPIN   #62", "        WYPIN   #\"k\", #62",
             "busy    RQPIN   flag, #62", "        TJNZ    flag, #busy", "        COGID   flag",
             "        COGSTOP flag", "flag    LONG    0"});
  EXPECT_EQ(Sim("--kasm " + smart.string()).Out, "ok");
}

// The example toggles pin 56 every CLOCK_HZ / BLINK_HZ / 2 clocks of WAITX, plus the 10 clocks
// of its loop's DRVNOT, WAITX, ADD and JMP.
TEST_F(SimCommandTest, BlinkTogglesPin56AtItsPeriodInTheVcd) {
  // Working on a copy keeps files written beside the source out of the examples folder.
  fs::copy_file(fs::path(EXAMPLES_DIR) / "blink.brel2", dir_ / "blink.brel2");
  const fs::path vcd = dir_ / "blink.vcd";
  Outcome run =
      Sim("--kasm --seconds 0.1 --vcd " + vcd.string() + " " + (dir_ / "blink.brel2").string());
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "");
  const std::string text = ReadText(vcd);
  const auto changes = test::WireChanges(text, "p56");
  // The run lasts 8,000,000 clocks. After the first toggle the others follow at 2,000,010,
  // 4,000,020 and 6,000,030 clocks, and a fifth would come at 8,000,040, past the end.
  ASSERT_EQ(changes.size(), 4u) << text;
  // 80,000,000 / 20 / 2 is 2,000,000 clocks of waiting, plus 10 for the loop.
  for (uint64_t period : test::Periods(changes)) EXPECT_EQ(period, 80'000'000u / 20 / 2 + 10);
  // The pin becomes an output once and stays one.
  EXPECT_EQ(test::WireChanges(text, "p56_dir").size(), 1u);
  // One clock is 12.5 ns and takes 125 time steps of 100 ps in the file, so 8,000,000 clocks end
  // at 1,000,000,000.
  EXPECT_NE(text.find("#1000000000\n"), std::string::npos) << "the run's end, 8,000,000 clocks";
}

TEST_F(SimCommandTest, DumpsFaultsAndLimits) {
  // $1000 is left unwritten so that the dump shows a zero there, and -2 shows that values print as
  // unsigned hex.
  const fs::path writes =
      Write("writes.brel2",
            {"DAT", "        ORG", "        WRLONG  ##$DEADBEEF, ##$1004",
             "        WRLONG  ##-2, ##$1008", "        COGID   $100", "        COGSTOP $100"});
  Outcome run = Sim("--kasm --hub '$1000:3' " + writes.string());
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "$01000: $00000000\n$01004: $DEADBEEF\n$01008: $FFFFFFFE\n");

  // The NOP moves the faulting instruction to cog address 1, which shows that the report counts in
  // longs. A NOP is encoded as zero, hence the dumped long at hub address 0. The dump is still
  // printed when the program faults.
  const fs::path analog = Write(
      "analog.brel2", {"DAT", "        ORG", "        NOP", "        WRPIN   #%00010 << 1, #7"});
  run = Sim("--kasm --hub 0:1 " + analog.string());
  EXPECT_EQ(run.Status, 4);
  EXPECT_EQ(run.Out, "$00000: $00000000\n");
  EXPECT_EQ(run.Err, "fault: cog 0 at $00001: $FC0C0807: smart pin mode %00010 is not simulated\n");

  // The doubled backslash reaches the assembler as one and makes the jump absolute, so the fault
  // can name $90000 as its target.
  const fs::path jump = Write("jump.brel2", {"DAT", "        ORG", "        JMP     #\\$90000"});
  run = Sim("--kasm " + jump.string());
  EXPECT_EQ(run.Status, 4);
  EXPECT_EQ(run.Err, "fault: cog 0 at $00000: $FD890000: jump to $90000, outside hub memory\n");

  // This program does not end by itself. Reaching the --cycles limit counts as a normal end, with
  // status 0.
  const fs::path endless = Write("endless.brel2", {"DAT", "        ORG", "loop    JMP     #loop"});
  run = Sim("--kasm --cycles 1000 --hardware A " + endless.string());
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "");

  // The three failures have their own statuses: 2 for wrong usage, 1 for a compile error, 4 for a
  // fault in the simulated program.
  EXPECT_EQ(Sim("--kasm --cycles 1e3 " + endless.string()).Status, 2);
  const fs::path bad = Write("bad.brel2", {"DAT", "        ORG", "        MOV     x, #512"});
  run = Sim("--kasm " + bad.string());
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("error: "), std::string::npos) << run.Err;
}

// Runs the simulation of the composed image in this process with standard output and standard
// error into one file, and returns what they wrote there, in order.
std::string SimulateCapturingOutput(const cli::SimOptions& options, uint32_t length, int& status,
                                    const fs::path& file) {
  // Text still buffered from before the call would otherwise be written into the file once the
  // descriptors are switched.
  std::fflush(stdout);
  std::fflush(stderr);
  const int savedOut = dup(STDOUT_FILENO);
  const int savedErr = dup(STDERR_FILENO);
  const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Both descriptors are duplicates of one open file and share its position, so what goes to
  // standard error follows standard output and does not overwrite it.
  dup2(out, STDOUT_FILENO);
  dup2(out, STDERR_FILENO);
  close(out);
  status = cli::SimulateImage(options, length);
  // This flush has to come before the descriptors are put back, or buffered output of the
  // simulation would go to the test's own standard output and be missing from the file.
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(savedOut, STDOUT_FILENO);
  dup2(savedErr, STDERR_FILENO);
  close(savedOut);
  close(savedErr);
  return ReadText(file);
}

// Composes the Brel2 program of a top object with two variables behind the interpreter that the
// lines after its four longs at $0E80 make; the image's length.
uint32_t ComposeBehind(const std::vector<std::string>& interpreterCode) {
  // The four longs take $0E80 to $0E8F, so the given code starts at $0E90. The lines end in a
  // carriage return because the text goes straight to the compiler, not through a file.
  std::vector<std::string> lines = {"DAT", "        ORGH    $0E80", "        LONG    0, 0, 0, 0"};
  lines.insert(lines.end(), interpreterCode.begin(), interpreterCode.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\r";
  EXPECT_FALSE(test::Compile(text, 1));
  const uint8_t* code = compiler::Interface.Obj + loader::InterpreterAddress;
  // The compiler has one shared output buffer, compiler::Interface.Obj. The interpreter is copied
  // out here because the next Compile writes the Brel2 program into that buffer.
  const std::vector<uint8_t> interpreter(code, code + loader::InterpreterSize);
  EXPECT_FALSE(test::Compile(test::Lines({"VAR", "  LONG a, b", "PUB go"}), 0));
  // The image is composed in the shared buffer and the caller gets just its length. SimulateImage
  // takes no image, so another compile must not come between composing and simulating.
  return loader::ComposeRAMBrel(compiler::Interface.Obj, interpreter.data());
}

// The library folder's interpreter runs a Brel2 program: a REPEAT FROM loop summing into VAR.
TEST_F(SimCommandTest, RunsABrel2ProgramBehindTheLibraryInterpreter) {
  const fs::path program =
      Write("sum.brel2", {"VAR", "  LONG total, last", "PUB go | i", "  REPEAT i FROM 1 TO 10",
                          "    total += i", "  last := i"});
  const Outcome run = Sim("--vars 2 " + program.string());
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The sum of 1 to 10 is 55. The loop leaves i at 11, one past its last value. The variables
  // print in the order of their declaration.
  EXPECT_EQ(run.Out, "var[0] = 55 ($00000037)\nvar[1] = 11 ($0000000B)\n");
}

// An interpreter whose entry writes two variables of the top object: the image's first long
// must jump there, and the variables follow the object's body.
TEST_F(SimCommandTest, ABrel2ImageStartsTheInterpreterAndShowsTheVariables) {
  // The long at $0E80 serves as the address of the variables: the code reads it, stores -5 there
  // and 7 four bytes further on.
  const uint32_t length = ComposeBehind({
      "        RDLONG  $100, ##$0E80",
      "        WRLONG  ##-5, $100",
      "        ADD     $100, #4",
      "        WRLONG  #7, $100",
      "        COGID   $101",
      "        COGSTOP $101",
  });
  cli::SimOptions options;
  // The program declares two variables; the third line shows the long behind them, which is still
  // zero.
  options.Vars = 3;
  int status = -1;
  EXPECT_EQ(SimulateCapturingOutput(options, length, status, dir_ / "out.txt"),
            "var[0] = -5 ($FFFFFFFB)\nvar[1] = 7 ($00000007)\nvar[2] = 0 ($00000000)\n");
  EXPECT_EQ(status, 0);
}

// An interpreter that leaves a status, a value and a bytecode address in the status block and
// stops its cog: after the dumps, each error ending is reported as a fault.
TEST_F(SimCommandTest, HowTheProgramEndedFollowsTheDumps) {
  struct EndCase {
    uint32_t Status;
    std::string Reported;  // after the variable's line
    int Exit;
  };
  // Status 1 is a normal end and reports nothing. Status 2 prints the value, 3 to 6 print the
  // bytecode address, and 9 stands for a number without a meaning, which is reported along with
  // the address of the status long.
  const EndCase cases[] = {
      {1, "", 0},
      {2, "gorsalc: the program aborted with -3 ($FFFFFFFD)\n", 4},
      {3, "gorsalc: the program stopped: stack overflow at $0A2F4\n", 4},
      {4, "gorsalc: the program stopped: call through a method pointer to no method at $0A2F4\n",
       4},
      {5, "gorsalc: the program stopped: write to a cog register the interpreter keeps at $0A2F4\n",
       4},
      {6, "gorsalc: the program stopped: undefined bytecode at $0A2F4\n", 4},
      {9,
       "gorsalc: the program stopped: the status long at $00E70 holds 9, which names no ending\n",
       4},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.Status);
    // The status block lies just below the interpreter: the status at $0E70, the value at $0E74
    // and the bytecode address at $0E78. All three are written in each case, so the report must
    // pick the one that fits the status.
    const uint32_t length = ComposeBehind({
        "        WRLONG  ##-3, ##$0E74",
        "        WRLONG  ##$A2F4, ##$0E78",
        "        WRLONG  #" + std::to_string(c.Status) + ", ##$0E70",
        "        COGID   $100",
        "        COGSTOP $100",
    });
    cli::SimOptions options;
    options.Vars = 1;
    int status = -1;
    EXPECT_EQ(SimulateCapturingOutput(options, length, status, dir_ / "out.txt"),
              "var[0] = 0 ($00000000)\n" + c.Reported);
    EXPECT_EQ(status, c.Exit);
  }
  // Still running at the limit, the program has no ending to report; the status block of a
  // KASM2 program is none.
  const uint32_t endless = ComposeBehind({"loop    JMP     #loop"});
  cli::SimOptions limited;
  // Vars is left unset here, so no variable lines are expected either.
  limited.Cycles = 1000;
  int status = -1;
  EXPECT_EQ(SimulateCapturingOutput(limited, endless, status, dir_ / "out.txt"), "");
  EXPECT_EQ(status, 0);
  const uint32_t stopped = ComposeBehind(
      {"        WRLONG  #6, ##$0E70", "        COGID   $100", "        COGSTOP $100"});
  // The same status 6 is a fault in the cases above. With Kasm set, that long is ordinary memory,
  // so nothing is reported and the exit status is 0.
  cli::SimOptions kasm;
  kasm.Kasm = true;
  EXPECT_EQ(SimulateCapturingOutput(kasm, stopped, status, dir_ / "out.txt"), "");
  EXPECT_EQ(status, 0);
}

}  // namespace
