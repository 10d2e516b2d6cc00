#pragma once
// A connected pair of loopback sockets: writing a byte to one end makes the other readable. It
// lets an event loop that watches descriptors (Qt's socket notifier) learn that a window
// message has arrived for the hand-off.
namespace stampwise::platform::win32 {

class WakeSockets {
 public:
  WakeSockets();
  ~WakeSockets();
  WakeSockets(const WakeSockets&) = delete;
  WakeSockets& operator=(const WakeSockets&) = delete;

  // The end to watch; -1 when the pair could not be made.
  int ReadDescriptor() const;
  void Wake();
  // Takes the byte of one Wake back.
  void Consume();

 private:
  bool started_ = false;
  unsigned long long reader_;
  unsigned long long writer_;
};

}  // namespace stampwise::platform::win32
