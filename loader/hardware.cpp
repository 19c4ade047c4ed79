#include "loader/hardware.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "loader/codecs.h"
#include "loader/ram_image.h"
#include "loader/serial_link.h"

namespace loader {

HardwareState Hardware;

namespace {

// "Kestrix2LoaderKy": the key used when GORSAL_LOADER_KEY is not set or not 32 hex digits.
constexpr uint8_t DefaultLoaderKey[LoaderKeySize] = {
    0x4B, 0x65, 0x73, 0x74, 0x72, 0x69, 0x78, 0x32, 0x4C, 0x6F, 0x61, 0x64, 0x65, 0x72, 0x4B, 0x79};

struct HardwareEntry {
  char version;
  uint32_t ramLimit;
  const char* description;
};

constexpr HardwareEntry HardwareTable[] = {
    {'A', 0xFFFC0, "Kestrix 2\r16 Cogs, 1024KB Hub, 8 Smart pins 63/62/33/32/3..0, 80MHz"},
    {'B', 0x3FFF0, "Kestrix 2\r4 Cogs, 256KB Hub, 24 Smart pins 63..56/15..0, 80MHz"},
    {'C', 0x7FFC, "Kestrix 2\r1 Cog, 32KB Hub, 8 Smart pins 63/62/5..0, 80MHz, No CORDIC"},
    {'D', 0x1FFFC, "Kestrix 2\r1 Cog, 128KB Hub, 8 Smart pins 63/62/5..0, 80MHz, No CORDIC"},
    {'E', 0x7FFF0, "Kestrix 2\r4 Cogs, 512KB Hub, 38 Smart pins 63/62/35..0, 80MHz"},
    {'F', 0x7FFE0, "Kestrix 2\r8 Cogs, 512KB Hub, 64 Smart pins, 80MHz"},
};

// Where the version stands in VersionReply.
constexpr size_t VersionIndex = 11;

// The signed loader: 2,016 bytes of code followed by a 32-byte signature.
constexpr uint32_t LoaderCodeSize = 2016;
constexpr uint32_t LoaderSignatureSize = 32;
constexpr char SignedVersionFirst = 32;
constexpr char SignedVersionLast = 34;

const HardwareEntry* FindEntry(char version) {
  for (const HardwareEntry& entry : HardwareTable) {
    if (entry.version == version) return &entry;
  }
  return nullptr;
}

bool ParseKey(const char* text, uint8_t key[LoaderKeySize]) {
  if (std::strlen(text) != 2 * LoaderKeySize) return false;
  for (uint32_t i = 0; i < LoaderKeySize; ++i) {
    int high = HexDigit(text[2 * i]);
    int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    key[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

void ShowStatus(const std::string& status) {
  if (LoaderHost* host = CurrentLoaderHost()) host->SetProgressStatus(status);
}

void HideProgressWindow() {
  if (LoaderHost* host = CurrentLoaderHost()) host->HideProgress();
}

void ProbeVersion() {
  OpenPort();
  ResetChip();
  SendString(CheckCommand);
  FlushTx();
  std::string reply(VersionReply(0).size(), 0);
  for (char& byte : reply) byte = static_cast<char>(ReceiveByte());
  Hardware.HardwareVersion = reply[VersionIndex];
  if (reply != VersionReply(Hardware.HardwareVersion)) HardwareLost();
  if (Hardware.CheckOnly) {
    ResetChip();
    ClosePort();
  }
}

// Probes ComPort; when it could not be opened, keeps the reason under its number.
bool ProbeNoting(std::map<int32_t, std::string>& unopened) {
  if (CheckHardware()) return true;
  if (std::string detail = OpenFailureDetail(); !detail.empty()) unopened[Link.ComPort] = detail;
  return false;
}

// The reasons in port order.
std::vector<std::string> Reasons(const std::map<int32_t, std::string>& unopened) {
  std::vector<std::string> reasons;
  for (const auto& [port, reason] : unopened) reasons.push_back(reason);
  return reasons;
}

[[noreturn]] void InvalidVersion() {
  HardwareError("Invalid Hardware Version " +
                std::to_string(static_cast<unsigned char>(Hardware.HardwareVersion)) + " Found on");
}

bool IsSignedLoaderVersion(char version) {
  return version >= SignedVersionFirst && version <= SignedVersionLast;
}

}  // namespace

void InitLoaderKey() {
  const char* text = std::getenv("GORSAL_LOADER_KEY");
  if (text != nullptr && ParseKey(text, Hardware.LoaderKey)) return;
  std::memcpy(Hardware.LoaderKey, DefaultLoaderKey, LoaderKeySize);
}

std::string VersionReply(char version) {
  return std::string("\r\nKest_Ver ") + version + "\r\n";
}

std::string HardwareDescription(char version) {
  const HardwareEntry* entry = FindEntry(version);
  return entry != nullptr ? entry->description : "Unknown.";
}

uint32_t RamLimit(char version) {
  const HardwareEntry* entry = FindEntry(version);
  return entry != nullptr ? entry->ramLimit : 0;
}

bool CheckHardware() {
  Link.ReportErrors = false;
  bool found = true;
  try {
    ProbeVersion();
  } catch (const HardwareAbort&) {
    found = false;
  }
  Link.ReportErrors = true;
  return found;
}

void FindHardware() {
  if (LoaderHost* host = CurrentLoaderHost()) {
    host->ShowProgress("Hardware");
    host->SetProgressStatus("");
  }
  const int32_t lastPort = Link.ComPort;
  std::map<int32_t, std::string> unopened;
  ShowStatus("Checking " + PortName());
  if (ProbeNoting(unopened)) return;
  for (int32_t port = ComPortMax; port >= ComPortMin; --port) {
    if (port == lastPort) continue;
    Link.ComPort = port;
    ShowStatus("Checking " + PortName());
    if (ProbeNoting(unopened)) return;
  }
  Link.ComPort = ComPortMax;
  HardwareError("No hardware found on COM1 through", Reasons(unopened));
}

void LoadRam(uint32_t imageLength) {
  Hardware.CheckOnly = false;
  FindHardware();
  // Only the RAM-download versions 'A' to 'F' have a RAM limit.
  const uint32_t limit = RamLimit(Hardware.HardwareVersion);
  if (limit == 0) InvalidVersion();
  ShowStatus("Loading Loader");
  const uint32_t count = imageLength < limit ? imageLength : limit;
  SendString(TextDownloadCommand);
  ShowStatus("Loading RAM");
  Base64Encoder encoder;
  auto send = [](char c) { SendByte(static_cast<uint8_t>(c)); };
  for (uint32_t i = 0; i < count; ++i) encoder.Add(RamImage[i], send);
  encoder.Finish(send);
  SendByte(DownloadEnd);
  FlushTx();
  // The text may fit in the driver's buffer whole: only a line still there afterwards means the
  // chip has taken it.
  AwaitSent();
  ClosePort();
  HideProgressWindow();
}

// The signed-loader hardware takes its loader through an exchange of its own, which this program
// does not speak: beside the check and the text download it knows no command to send the loader
// with. So the loader is prepared and not sent. Its signature is computed into the last 32 of its
// 2,048 bytes in the RAM image, which then holds the whole signed loader; the flush writes nothing,
// as nothing has been staged since the check, and the port is closed as after every exchange, the
// chip found and checked but not loaded.
void LoadLoader() {
  Hardware.CheckOnly = false;
  FindHardware();
  if (!IsSignedLoaderVersion(Hardware.HardwareVersion)) InvalidVersion();
  uint8_t* signature = RamImage + LoaderCodeSize;
  if (Hardware.HardwareVersion == SignedVersionFirst) {
    Sha256Digest digest = HmacSha256(Hardware.LoaderKey, LoaderKeySize, RamImage, LoaderCodeSize);
    std::memcpy(signature, digest.data(), LoaderSignatureSize);
  } else {
    // Eight 32-bit words of value 1, least significant byte first.
    for (uint32_t i = 0; i < LoaderSignatureSize; ++i) signature[i] = i % 4 == 0 ? 1 : 0;
  }
  ShowStatus("Loading Loader");
  FlushTx();
  ClosePort();
  HideProgressWindow();
}

void ShowHardware() {
  Hardware.CheckOnly = true;
  FindHardware();
  HideProgressWindow();
  const std::string description = HardwareDescription(Hardware.HardwareVersion);
  if (Link.PortOpen) ClosePort();
  if (LoaderHost* host = CurrentLoaderHost()) {
    host->ShowInformation("Hardware found on " + PortName() + ".\r\r" + description);
  }
}

}  // namespace loader
