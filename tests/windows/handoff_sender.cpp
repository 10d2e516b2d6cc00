// The launcher's half of a hand-off in a process of its own: creates the event named by its
// first argument, waits for the program, sends the second argument and writes the reply into
// the file named by the third ("none" when no reply came).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/handoff.h"
#include "platform/process.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  using namespace stampwise;
  const std::vector<std::string> arguments = platform::CommandLineArguments(argc, argv);
  if (arguments.size() != 3) return 2;
  std::string outcome = "none";
  try {
    auto event = platform::CreateHandoffEvent(FromUtf8(arguments[0]));
    if (event->WaitForSignal(std::chrono::seconds(60), {})) {
      outcome = std::to_string(event->SendText(FromUtf8(arguments[1]), std::chrono::seconds(60)));
    }
  } catch (const platform::HandoffError& error) {
    outcome = error.what();
  }
  std::ofstream(std::filesystem::path(FromUtf8(arguments[2]))) << outcome;
  return 0;
}
