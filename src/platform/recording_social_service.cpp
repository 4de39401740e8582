// Social service for tests: the recording fake's answers.
#include "platform/recording_social_service.hpp"

#include <utility>

namespace platform {

bool RecordingSocialService::completeStart() {
  if (!onInitComplete_) return false;
  initialized = startSucceeds;
  auto done = std::exchange(onInitComplete_, {});
  done();
  return true;
}

bool RecordingSocialService::showGame(bool isGameShown) {
  if (!onHide_) return false;
  auto hide = onHide_;  // the callback may register again
  hide(isGameShown);
  return true;
}

}  // namespace platform
