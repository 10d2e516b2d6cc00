// The launcher's half of a hand-off in a process of its own: creates the event named by its
// first argument, waits for the program, sends the second argument and writes the reply into
// the file named by the third ("none" when no reply came).
#include <chrono>
#include <fstream>
#include <string>

#include "platform/handoff.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  using namespace stampwise;
  if (argc != 4) return 2;
  std::string outcome = "none";
  try {
    auto event = platform::CreateHandoffEvent(FromUtf8(argv[1]));
    if (event->WaitForSignal(std::chrono::seconds(60), {})) {
      outcome = std::to_string(event->SendText(FromUtf8(argv[2]), std::chrono::seconds(60)));
    }
  } catch (const platform::HandoffError& error) {
    outcome = error.what();
  }
  std::ofstream(argv[3]) << outcome;
  return 0;
}
