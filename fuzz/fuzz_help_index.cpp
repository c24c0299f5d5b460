// Fuzz target: a help index of arbitrary bytes is read; when it reads, every
// topic is looked up and laid out from a help source made of the same bytes,
// and the index is written and read back. Nothing may loop or read outside
// the data.
#include <cstdint>
#include <string>

#include "programs/configurator/help_index.h"
#include "programs/configurator/help_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  THelpIndex index;
  std::string error;
  if (!DecodeHelpIndex(bytes, index, error)) return 0;
  for (const THelpTopic& topic : index.topics) {
    index.Find(topic.number);
    HelpTopicTitle(bytes, topic.position);
    LayoutHelpTopic(bytes, topic.position, index);
  }
  THelpIndex again;
  DecodeHelpIndex(EncodeHelpIndex(index), again, error);
  return 0;
}
