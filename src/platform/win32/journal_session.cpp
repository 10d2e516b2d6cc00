#include "platform/journal_session.h"

namespace stampwise::platform {

// Each journalled write keeps a note of its own here, as without a session.
struct JournalSession::State {};

JournalSession::JournalSession() : state_(std::make_unique<State>()) {}

JournalSession::~JournalSession() = default;

}  // namespace stampwise::platform
