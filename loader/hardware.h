// Finding the chip on a COM port, identifying its hardware version, and downloading a RAM image
// as base64 text; the signed loader's HMAC-SHA256 signature.
#pragma once

#include <cstdint>
#include <string>

namespace loader {

// The boot protocol's texts: the check command, which the chip answers with VersionReply of its
// version, and the download, the command followed by the image's base64 text and DownloadEnd.
constexpr char CheckCommand[] = "> Kest_Chk 0 0 0 0 ";
constexpr char TextDownloadCommand[] = "Kest_Txt 0 0 0 0 ";
constexpr char DownloadEnd = '~';
std::string VersionReply(char version);

constexpr uint32_t LoaderKeySize = 16;

struct HardwareState {
  char HardwareVersion = 0;
  bool CheckOnly = false;
  // Set by InitLoaderKey from the variable GORSAL_LOADER_KEY (32 hex digits) or the default.
  uint8_t LoaderKey[LoaderKeySize]{};
};
extern HardwareState Hardware;
void InitLoaderKey();

bool CheckHardware();
// Finds the chip or fails with "No hardware found on COM1 through COM9.", followed by a line for
// each port whose device could not be opened, in port order (OpenFailureDetail).
void FindHardware();
// Sends the first imageLength bytes of RamImage, at most the hardware's RAM limit.
void LoadRam(uint32_t imageLength);
void LoadLoader();
void ShowHardware();

// The description of a hardware version ("Unknown." for others) and its RAM limit (0 for none).
std::string HardwareDescription(char version);
uint32_t RamLimit(char version);

}  // namespace loader
