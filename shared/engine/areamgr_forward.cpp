#include "shared/engine/mail_engine.h"

// Ordering from an uplink comes with the toss's area creation.
TArea* TMailEngine::ForwardToUplink(TLink*, const std::string&) {
  ReportTaskNotBuilt("ForwardToUplink");
  return nullptr;
}
