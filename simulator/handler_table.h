// The handler of every instruction row and form, and the decoding of a word into what a cog
// runs.
#pragma once

#include <cstdint>
#include <span>

#include "simulator/cog.h"
#include "simulator/decoder.h"

namespace simulator {

// Whether an instruction acts only on its cog, or reaches hub memory, the pins, other cogs or
// events, and so runs in the chip's clock order with the other cogs' instructions of that kind.
enum class Reach : uint8_t { Cog, Chip };

struct NamedHandler {
  const char* Name;  // the mnemonic, as in the instruction table
  InstructionForm Form;
  Handler Run;
  Reach Scope = Reach::Cog;
};

// The handlers of each group of instructions (ops_*.cpp). Every instruction of the hub, FIFO,
// pin and smart pin groups reaches the chip.
std::span<const NamedHandler> ArithmeticHandlers();
std::span<const NamedHandler> LogicHandlers();
std::span<const NamedHandler> BitHandlers();
std::span<const NamedHandler> FieldHandlers();
std::span<const NamedHandler> AltHandlers();
std::span<const NamedHandler> BranchHandlers();
std::span<const NamedHandler> HubHandlers();
std::span<const NamedHandler> FifoHandlers();
std::span<const NamedHandler> EventHandlers();
std::span<const NamedHandler> SystemHandlers();
std::span<const NamedHandler> PinHandlers();
std::span<const NamedHandler> SmartPinHandlers();
std::span<const NamedHandler> CordicHandlers();
std::span<const NamedHandler> PixelHandlers();

// The handler of a decoded row and form; nullptr when there is none.
Handler HandlerOf(int16_t row, InstructionForm form);
Reach ReachOf(int16_t row, InstructionForm form);

void DecodeInto(uint32_t word, Decoded& code);
// What a cog runs when its program counter has left hub memory: a fault.
const Decoded& RunOffMemory();

}  // namespace simulator
