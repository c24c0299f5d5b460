#include "shared/msgbase/file_mark.h"

#include "platform/file.h"
#include "platform/os_error.h"

int TFileMark::Write() const {
  platform::File file;
  int rc = file.Open(path, platform::OpenMode::kReadWrite);
  if (rc == platform::kOsOk) rc = file.WriteAt(offset, bytes.data(), bytes.size());
  const int closed = file.Close();
  return rc != platform::kOsOk ? rc : closed;
}
