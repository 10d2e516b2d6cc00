/*
 * Builds a connected pair of TCP sockets on the loopback address, since Windows has no pipe that a
 * socket watcher could wait on. The constructor either sets up both ends or leaves both invalid,
 * and the other methods then do nothing. Wake sends one byte and Consume takes one, so the two
 * calls must balance for the reading end to fall quiet.
 */
#include "platform/win32/wake_socket.h"

#include <winsock2.h>

namespace stampwise::platform::win32 {

namespace {

// Resets the variable as well, so closing again does nothing.
void Close(unsigned long long& socket) {
  if (socket != INVALID_SOCKET) closesocket(socket);
  socket = INVALID_SOCKET;
}

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace

WakeSockets::WakeSockets() : reader_(INVALID_SOCKET), writer_(INVALID_SOCKET) {
  WSADATA data;
  started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  if (!started_) return;
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof(address);
  sockaddr_in writer_address{};
  sockaddr_in peer{};
  int writer_length = sizeof(writer_address);
  int peer_length = sizeof(peer);
  // The order matters. The address has port 0, so bind picks a free port and getsockname must
  // fetch it before connect can use it. The connection waits in the listener's queue, which lets
  // one thread connect first and accept afterwards. The writer's own address is fetched for the
  // comparison with the accepted peer.
  const bool connected =
      bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      listen(listener, 1) == 0 &&
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
      (writer_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) != INVALID_SOCKET &&
      connect(writer_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      getsockname(writer_, reinterpret_cast<sockaddr*>(&writer_address), &writer_length) == 0 &&
      (reader_ = accept(listener, reinterpret_cast<sockaddr*>(&peer), &peer_length)) !=
          INVALID_SOCKET;
  closesocket(listener);
  // Another local process may have connected first: only our own writer is taken.
  if (!connected || !SameAddress(peer, writer_address)) {
    Close(reader_);
    Close(writer_);
  }
}

WakeSockets::~WakeSockets() {
  Close(reader_);
  Close(writer_);
  // Comes after both sockets are closed and balances only a WSAStartup that succeeded.
  if (started_) WSACleanup();
}

int WakeSockets::ReadDescriptor() const {
  return reader_ == INVALID_SOCKET ? -1 : static_cast<int>(reader_);
}

void WakeSockets::Wake() {
  if (writer_ != INVALID_SOCKET) send(writer_, "!", 1, 0);
}

void WakeSockets::Consume() {
  char byte = 0;
  // The sockets are blocking, so this waits when no byte is pending; call it once the descriptor
  // has become readable.
  if (reader_ != INVALID_SOCKET) recv(reader_, &byte, 1, 0);
}

}  // namespace stampwise::platform::win32
