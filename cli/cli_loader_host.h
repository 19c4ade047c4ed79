// The loader's window side for gorsalc: message boxes become lines, information on standard
// output and errors on standard error; the progress window has no counterpart.
#pragma once

#include <cstdio>
#include <string>

#include "loader/serial_link.h"

namespace cli {

class CliLoaderHost : public loader::LoaderHost {
 public:
  void ShowError(const std::string& message) override {
    std::fprintf(stderr, "gorsalc: %s\n", Lines(message).c_str());
  }
  void ShowInformation(const std::string& message) override {
    std::printf("%s\n", Lines(message).c_str());
  }
  void ShowProgress(const std::string&) override {}
  void SetProgressStatus(const std::string&) override {}
  void HideProgress() override {}

 private:
  // A box's CR line breaks as terminal lines.
  static std::string Lines(std::string text) {
    for (char& c : text) {
      if (c == '\r') c = '\n';
    }
    return text;
  }
};

}  // namespace cli
