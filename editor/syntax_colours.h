// Syntax colours of Brel2 and KASM2 text, a line at a time: what each byte of a line is (a block
// designator, a keyword, an instruction, a number, a comment, ...), with the state that block
// comments and the current block carry from one line to the next.
#pragma once

#include <cstdint>

namespace editor {

enum class SyntaxClass : uint8_t {
  Plain,
  Block,        // CON, VAR, DAT, OBJ, PUB, PRI, DEV
  Keyword,      // the language's words: IF, REPEAT, BYTE, STRING, NOT, ...
  Instruction,  // instructions, their conditions and flag effects, directives
  Register,
  Number,
  String,
  Comment,     // ' to the line end and { } blocks
  DocComment,  // '' to the line end and {{ }} blocks
  Count,
};

// What a line start inherits from the lines before it.
struct ColourState {
  int32_t CommentDepth = 0;   // open { levels
  bool InDocComment = false;  // inside {{ }}
  bool InDatBlock = false;    // in a DAT block, where instruction names come first
  bool operator==(const ColourState&) const = default;
};

// Classifies the length bytes of one line (without its CR) starting in state; classes, when
// given, receives a class for every byte. Returns the state at the next line's start.
ColourState ColourLine(ColourState state, const uint8_t* line, int32_t length,
                       SyntaxClass* classes);

}  // namespace editor
