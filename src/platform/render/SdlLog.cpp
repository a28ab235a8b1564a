#include "platform/render/SdlLog.h"

#include <SDL_log.h>

#include "platform/base/Log.h"

namespace rt {

namespace {

LogLevel levelOf(SDL_LogPriority priority) {
  switch (priority) {
    case SDL_LOG_PRIORITY_VERBOSE:
    case SDL_LOG_PRIORITY_DEBUG: return LogLevel::Debug;
    case SDL_LOG_PRIORITY_INFO: return LogLevel::Info;
    case SDL_LOG_PRIORITY_WARN: return LogLevel::Warning;
    default: return LogLevel::Error;
  }
}

void writeSdlLine(void*, int, SDL_LogPriority priority, const char* message) {
  writeProcessLog(levelOf(priority), message ? message : "");
}

}  // namespace

void routeSdlLog() { SDL_LogSetOutputFunction(&writeSdlLine, nullptr); }

}  // namespace rt
