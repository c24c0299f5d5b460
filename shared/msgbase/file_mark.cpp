#include "shared/msgbase/file_mark.h"

#include "platform/file.h"
#include "platform/os_error.h"

int TFileMark::Write() {
  int rc = handle.IsOpen() ? platform::kOsOk : handle.Open(path, platform::OpenMode::kReadWrite);
  if (rc == platform::kOsOk) rc = handle.WriteAt(offset, bytes.data(), bytes.size());
  const int closed = handle.Close();
  return rc != platform::kOsOk ? rc : closed;
}
