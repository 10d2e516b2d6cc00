/*
 * Passes a text from one process to another over a Unix domain stream socket. The launcher calls
 * CreateHandoffEvent, waits in WaitForSignal until a connection has sent the ready mark, then
 * calls SendText, which writes one length-prefixed frame and waits for a four-byte reply. The
 * other program calls SignalHandoffEvent, which connects and sends the mark, and then calls Poll
 * until the frame is complete, the handler has run and its result has gone back. Both ends check
 * that the peer runs under the same user before they exchange data.
 */
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

#include "platform/handoff.h"
#include "platform/posix/handoff_folder.h"
#include "platform/posix/handoff_wire.h"
#include "platform/posix/unique_fd.h"

namespace stampwise::platform {

namespace {

using posix::UniqueFd;
using Clock = std::chrono::steady_clock;

// Connections that have not sent the ready mark yet; a flood of them must not grow forever.
constexpr std::size_t kMaxPendingConnections = 16;
// The longest single poll in WaitForSignal, and so roughly how long a changed answer from
// keep_waiting can go unnoticed.
constexpr std::chrono::milliseconds kWaitSlice{100};
// For the few bytes of the ready mark and the reply, which fit any socket buffer.
constexpr std::chrono::seconds kReplyTimeout{5};

// The path must already be known to fit, as HandoffSocketPath ensures, because the copy takes its
// terminating zero along and checks no length.
sockaddr_un SocketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// The kernel supplies these credentials, not the peer's own messages. A failed query counts as
// another user.
bool PeerIsThisUser(int fd) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == ::geteuid();
}

// Returns an empty descriptor on failure, without telling a missing name from a refused or
// timed-out connection.
UniqueFd ConnectTo(const std::string& path) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return {};
  // A listener that never accepts must not hold the connect (and the program) forever.
  const timeval limit{.tv_sec = kReplyTimeout.count(), .tv_usec = 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
  const sockaddr_un address = SocketAddress(path);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    return {};
  }
  return fd;
}

// The event's socket when it is live and held by this user.
UniqueFd ConnectToEvent(std::u16string_view name) {
  const auto folder = posix::ExistingPrivateHandoffFolder();
  if (!folder) return {};
  // A name too long for a socket address makes HandoffSocketPath throw; to a caller looking for an
  // event that simply means there is none.
  try {
    UniqueFd fd = ConnectTo(posix::HandoffSocketPath(*folder, name));
    if (!fd || !PeerIsThisUser(fd.get())) return {};
    return fd;
  } catch (const HandoffError&) {
    return {};
  }
}

// A deadline already past gives 0, since poll takes a negative timeout as endless. The upper bound
// of one hour, 3,600,000 ms, keeps the value within an int; callers loop, so a longer wait just
// takes more polls.
int RemainingMilliseconds(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
      left.count(), 0, std::chrono::milliseconds(std::chrono::hours(1)).count()));
}

std::string Seconds(std::chrono::milliseconds timeout) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
}

// Closed also covers errors of poll and of the transfer itself, not just an orderly end by the
// peer.
enum class Transfer { Done, Closed, TimedOut };

// Moves size bytes before the deadline, one step (a recv or a send) whenever the socket is ready.
template <typename Step>
Transfer TransferAll(int fd, short ready_for, std::size_t size, Clock::time_point deadline,
                     const Step& step) {
  std::size_t done = 0;
  // Each pass works out the remaining time afresh, so interruptions and partial transfers do not
  // extend the deadline. With a size of 4 and a first step that moves 3, the next call is step(3,
  // 1).
  while (done < size) {
    pollfd wanted{fd, ready_for, 0};
    const int ready = ::poll(&wanted, 1, RemainingMilliseconds(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return Transfer::TimedOut;
    if (ready < 0) return Transfer::Closed;
    const ssize_t moved = step(done, size - done);
    if (moved < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // For recv, 0 means that the peer has closed its end; left in the loop it would repeat until
    // the deadline.
    if (moved <= 0) return Transfer::Closed;
    done += static_cast<std::size_t>(moved);
  }
  return Transfer::Done;
}

Transfer ReceiveAll(int fd, std::uint8_t* out, std::size_t size, Clock::time_point deadline) {
  return TransferAll(fd, POLLIN, size, deadline, [&](std::size_t done, std::size_t left) {
    return ::recv(fd, out + done, left, 0);
  });
}

Transfer SendAll(int fd, const std::uint8_t* bytes, std::size_t size, Clock::time_point deadline) {
  return TransferAll(fd, POLLOUT, size, deadline, [&](std::size_t done, std::size_t left) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; without it SIGPIPE could
    // end the process.
    return ::send(fd, bytes + done, left, MSG_NOSIGNAL);
  });
}

// The launcher's end. WaitForSignal must have returned true before SendText, as it is what fills
// connection_. The device and inode recorded at creation let the destructor recognise its own
// socket file.
class SocketHandoffEvent final : public HandoffEvent {
 public:
  SocketHandoffEvent(UniqueFd listener, std::string path, dev_t device, ino_t inode)
      : listener_(std::move(listener)), path_(std::move(path)), device_(device), inode_(inode) {}

  ~SocketHandoffEvent() override {
    // Remove the name only while it is still ours: a later launcher may have replaced it.
    struct stat info {};
    if (::lstat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_) {
      ::unlink(path_.c_str());
    }
  }

  bool WaitForSignal(std::chrono::milliseconds timeout,
                     const std::function<bool()>& keep_waiting) override {
    const auto deadline = Clock::now() + timeout;
    // With a timeout of zero or less the loop is skipped and the result is false, without
    // keep_waiting being asked.
    while (Clock::now() < deadline) {
      if (!keep_waiting()) return false;
      std::vector<pollfd> wanted{{listener_.get(), POLLIN, 0}};
      for (const auto& candidate : pending_) wanted.push_back({candidate.fd.get(), POLLIN, 0});
      const int slice =
          std::min(RemainingMilliseconds(deadline), static_cast<int>(kWaitSlice.count()));
      const int ready = ::poll(wanted.data(), wanted.size(), slice);
      if (ready <= 0) continue;
      // Candidates first: their indexes in wanted match pending_ only before any accept.
      for (std::size_t i = pending_.size(); i-- > 0;) {
        // wanted[0] is the listener, so pending_[i] belongs to wanted[i + 1]. Going backwards
        // means that erasing entry i shifts only entries already visited.
        if (wanted[i + 1].revents == 0) continue;
        if (ReadMark(pending_[i])) {
          connection_ = std::move(pending_[i].fd);
          // The first connection to complete the mark wins; clearing the list closes the others.
          pending_.clear();
          return true;
        }
        // ReadMark empties the descriptor to say that the candidate is finished with; one that has
        // sent part of the mark keeps its place and its bytes.
        if (!pending_[i].fd) pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
      }
      if (wanted[0].revents != 0) AcceptCandidate();
    }
    return false;
  }

  std::int32_t SendText(std::u16string_view text, std::chrono::milliseconds timeout) override {
    if (!connection_) throw HandoffError("No program has asked for the selection yet");
    // One deadline covers both directions: with a timeout of 10 seconds, a send that takes 7
    // leaves 3 for the reply.
    const auto deadline = Clock::now() + timeout;
    const auto frame = posix::EncodeTextFrame(text);
    const Transfer sent = SendAll(connection_.get(), frame.data(), frame.size(), deadline);
    if (sent != Transfer::Done) {
      throw HandoffError(sent == Transfer::TimedOut
                             ? "The program did not take the selection within " + Seconds(timeout) +
                                   " seconds"
                             : "The program closed the hand-off before it took the selection");
    }
    std::array<std::uint8_t, 4> reply{};
    const Transfer answered = ReceiveAll(connection_.get(), reply.data(), reply.size(), deadline);
    if (answered != Transfer::Done) {
      throw HandoffError(answered == Transfer::TimedOut
                             ? "The program did not answer within " + Seconds(timeout) + " seconds"
                             : "The program closed the hand-off before it answered");
    }
    // The connection serves a single text, so another SendText throws until WaitForSignal has
    // succeeded again.
    connection_ = UniqueFd();
    return posix::DecodeReply(reply.data());
  }

 private:
  struct Candidate {
    UniqueFd fd;
    std::size_t received = 0;
    std::array<std::uint8_t, 4> mark{};
  };

  void AcceptCandidate() {
    UniqueFd fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    // Whatever a process of another user sends is never read.
    if (!fd || !PeerIsThisUser(fd.get())) return;
    // At 16 waiting connections the oldest is closed to make room, so silent ones cannot keep a
    // newcomer out.
    if (pending_.size() == kMaxPendingConnections) pending_.pop_front();
    pending_.push_back(Candidate{std::move(fd)});
  }

  // True when the candidate has sent the whole ready mark; closes it when it sent anything else
  // or went away.
  static bool ReadMark(Candidate& candidate) {
    // Asks for just the bytes still missing from the mark. The socket was accepted as
    // non-blocking, so a spurious wake-up ends in EAGAIN and not in a stall.
    const ssize_t got = ::recv(candidate.fd.get(), candidate.mark.data() + candidate.received,
                               candidate.mark.size() - candidate.received, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (got <= 0) {
      candidate.fd = UniqueFd();
      return false;
    }
    candidate.received += static_cast<std::size_t>(got);
    // Compares what has arrived so far, so a wrong first byte closes the connection without
    // waiting for the other three.
    if (!std::equal(candidate.mark.begin(),
                    candidate.mark.begin() + static_cast<std::ptrdiff_t>(candidate.received),
                    posix::kReadyMark.begin())) {
      candidate.fd = UniqueFd();
      return false;
    }
    return candidate.received == candidate.mark.size();
  }

  UniqueFd listener_;
  std::string path_;
  dev_t device_;
  ino_t inode_;
  std::deque<Candidate> pending_;
  UniqueFd connection_;
};

// The receiving program's end, created after the ready mark has been sent. The caller can watch
// PollDescriptor and call Poll when there is something to read; once the state has left Waiting,
// Poll just returns it.
class SocketHandoffReceiver final : public HandoffReceiver {
 public:
  explicit SocketHandoffReceiver(UniqueFd connection) : connection_(std::move(connection)) {}

  [[nodiscard]] int PollDescriptor() const override { return connection_.get(); }

  HandoffState Poll(const std::function<std::int32_t(std::u16string_view)>& handler) override {
    while (state_ == HandoffState::Waiting) {
      std::uint8_t chunk[65536];
      // This socket is in blocking mode, so MSG_DONTWAIT is what lets Poll return Waiting when
      // nothing more has arrived.
      const ssize_t got = ::recv(connection_.get(), chunk, sizeof(chunk), MSG_DONTWAIT);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (got <= 0) {
        Finish(HandoffState::Lost);
        break;
      }
      received_.insert(received_.end(), chunk, chunk + got);
      // The first four bytes give the length of the text in bytes and are decoded once. A length
      // of 10 means delivery when 14 bytes are there, however they were split; a length that
      // DecodeFrameLength rejects ends the hand-off as Lost.
      if (!expected_ && received_.size() >= 4) {
        expected_ = posix::DecodeFrameLength(received_.data());
        if (!expected_) {
          Finish(HandoffState::Lost);
          break;
        }
      }
      if (expected_ && received_.size() >= 4 + *expected_) Deliver(handler);
    }
    return state_;
  }

 private:
  // The text is decoded into its own string first, so the raw buffer can be freed before the
  // handler runs. The handler's result is the reply that SendText returns on the other side.
  void Deliver(const std::function<std::int32_t(std::u16string_view)>& handler) {
    const std::u16string text = posix::DecodeText(received_.data() + 4, *expected_);
    received_.clear();
    received_.shrink_to_fit();
    const auto reply = posix::EncodeReply(handler(text));
    // The sender waits for the reply; when it has gone there is nobody left to tell.
    SendAll(connection_.get(), reply.data(), reply.size(), Clock::now() + kReplyTimeout);
    Finish(HandoffState::Received);
  }

  // Leaving Waiting is what ends the loop in Poll; closing the connection lets a sender still
  // waiting see that it has ended.
  void Finish(HandoffState state) {
    state_ = state;
    connection_ = UniqueFd();
  }

  UniqueFd connection_;
  HandoffState state_ = HandoffState::Waiting;
  std::vector<std::uint8_t> received_;
  // Empty until the four length bytes have arrived.
  std::optional<std::uint32_t> expected_;
};

}  // namespace

std::unique_ptr<HandoffEvent> CreateHandoffEvent(std::u16string_view name) {
  const std::string path = posix::HandoffSocketPath(posix::PreparePrivateHandoffFolder(), name);
  struct stat existing {};
  // bind fails on a name that exists, so a leftover has to go first. Something other than a socket
  // is left alone and reported.
  if (::lstat(path.c_str(), &existing) == 0) {
    if (!S_ISSOCK(existing.st_mode)) {
      throw HandoffError(path + " exists and is not a hand-off socket");
    }
    // A connection that succeeds means that a launcher is listening. The probe closes at once, and
    // that launcher's ReadMark drops it as a connection that ended without a mark.
    if (ConnectTo(path)) throw HandoffError("Another selection is being handed over; try again");
    ::unlink(path.c_str());  // left behind by a launcher that ended abruptly
  }
  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener) throw HandoffError(std::string("Cannot create a socket: ") + std::strerror(errno));
  const sockaddr_un address = SocketAddress(path);
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    throw HandoffError("Cannot create the hand-off socket " + path + ": " + std::strerror(errno));
  }
  struct stat created {};
  // The mode is set before listen, and until listen connects are refused, so no connection is
  // taken under the wider mode. lstat then records the identity the destructor compares.
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(listener.get(), 8) != 0 ||
      ::lstat(path.c_str(), &created) != 0) {
    // Taken before unlink, which may overwrite errno.
    const std::string reason = std::strerror(errno);
    ::unlink(path.c_str());
    throw HandoffError("Cannot open the hand-off socket " + path + ": " + reason);
  }
  return std::make_unique<SocketHandoffEvent>(std::move(listener), path, created.st_dev,
                                              created.st_ino);
}

// Probes with a real connection that is closed again at once without sending the mark, so it does
// not count as a signal.
bool HandoffEventExists(std::u16string_view name) {
  return static_cast<bool>(ConnectToEvent(name));
}

// Null means that there is no live event of this user or that the mark could not be sent within
// kReplyTimeout. Otherwise the same connection goes to the receiver, as the text arrives on it.
std::unique_ptr<HandoffReceiver> SignalHandoffEvent(std::u16string_view name) {
  UniqueFd connection = ConnectToEvent(name);
  if (!connection) return nullptr;
  if (SendAll(connection.get(), posix::kReadyMark.data(), posix::kReadyMark.size(),
              Clock::now() + kReplyTimeout) != Transfer::Done) {
    return nullptr;
  }
  return std::make_unique<SocketHandoffReceiver>(std::move(connection));
}

}  // namespace stampwise::platform
