// The two entry points and the order of their passes: the compiler's table of contents.
#include "compiler/pass_driver.h"

#include <cstring>

#include "compiler/assembler/clock_setting.h"
#include "compiler/assembler/con_blocks.h"
#include "compiler/assembler/dat_blocks.h"
#include "compiler/assembler/var_blocks.h"
#include "compiler/core/compiler_interface.h"
#include "compiler/core/element_cache.h"
#include "compiler/core/pub_con_list.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_table.h"
#include "compiler/core/symbol_types.h"
#include "compiler/core/text_output.h"
#include "compiler/methods/documentation.h"
#include "compiler/methods/methods.h"
#include "compiler/methods/objects.h"

namespace compiler {

namespace {

constexpr uint32_t BodyHeaderBytes = 4;

// Runs a pass sequence; an ErrorAbort anywhere inside ends it with ErrorFlag still 1. Compile2
// continues the compile that Compile1 began.
template <class Passes>
void RunEntryPoint(bool continuing, Passes passes) {
  Interface.ErrorFlag = 1;
  ElementCacheScope cache(continuing);
  try {
    passes();
  } catch (const CompileAbort&) {
    return;
  }
  Interface.ErrorStart = 0;
  Interface.ErrorFinish = 0;
  Interface.ErrorFlag = 0;
}

// The clock and debug checks point, with an empty span, at the first CON designator, or at the
// end of the source when there is none.
void PositionClockErrorSpan() {
  ResetElement();
  NextBlock(BlockCon);
  Interface.ErrorFinish = Interface.ErrorStart;
}

}  // namespace

void Compile1() {
  RunEntryPoint(false, [] {
    ResetSymbols();
    ResetPubConList();
    Interface.ListLength = 0;
    Interface.DocLength = 0;
    Scanner.DocEcho = false;
    Interface.InfoCount = 0;
    Interface.DistilledWides = 0;
    Interface.ObjLength = 0;
    if (Interface.KasmMode == 0) {
      std::memset(Interface.Obj, 0, BodyHeaderBytes);
      Interface.ObjLength = BodyHeaderBytes;
    }
    SetOutput(Interface.ListBuffer, Interface.ListLimit);
    ScanDevBlocks();
    CompileConBlocks(0);
    ScanMethods();
    ScanObjBlocks();
    ScanDatFiles();
  });
}

void Compile2() {
  RunEntryPoint(true, [] {
    ImportObjects();
    CompileConBlocks(1);
    CompileVarBlocks();
    AssembleDat();
    CompileMethods();
    AppendSubObjects();
    if (Interface.KasmMode == 0) {
      DistillObjects();
      FinishObject();
    }
    PositionClockErrorSpan();
    SetClock();
    SetDebug();
    ListObject();
    Interface.ListLength = OutputLength();
    SetOutput(Interface.DocBuffer, Interface.DocLimit);
    WriteDocumentation();
    Interface.DocLength = OutputLength();
  });
}

}  // namespace compiler
