/*
 * Runs a store's save callback only while the configuration lock is held, then releases it.
 */
#include "programs/configurator/locked_save.h"

#include "shared/config/program_base.h"

bool SaveUnderLock(TProgramBase& config, const std::function<void()>& save) {
  if (!config.Lock(true)) return false;
  save();
  config.Lock(false);
  return true;
}
